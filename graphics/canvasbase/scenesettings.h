// The saved placement of one graph read from a graph file: its item's
// rectangle and its legend's as canvas fractions, its pair id and z order.
#pragma once

#include <cstdint>

struct SceneSettings {
    double x = 0;
    double y = 0;
    double w = 1;
    double h = 1;
    double legendX = 0;
    double legendY = 0;
    double legendW = -1;
    double legendH = -1;
    int32_t pairId = 0;
    // Negative: the scene places the item by its collision check.
    double zOrder = -1;
};
