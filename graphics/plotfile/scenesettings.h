// Where a graph read from a graph file goes on its canvas: its item's
// rectangle and its legend item's, as fractions of the canvas, its pairing
// id and its stacking value. The defaults are those of a graph object
// without a "scene".
#pragma once

#include <cstdint>

struct SceneSettings {
    double x = 0;
    double y = 0;
    double w = 1;
    double h = 1;
    double legendX = 0;
    double legendY = 0;
    double legendW = -1; // -1: not given
    double legendH = -1;
    int32_t pairId = 0;
    double zOrder = -1; // -1: not given
};
