// Graph records of the container's screen tests, as the engine's plot
// commands hand them over: a picture of the independent picture writer in
// a layout cell, and a small surface.
#pragma once

#include <QtCore/QFile>
#include <QtCore/QRectF>

#include <cstring>
#include <vector>

#include "graph_records.h"
#include "screentest.h"

// A picture record of a file of the writer, in a layout cell.
struct PictureRecord {
    qwtGraph graph{};
    qwtCurve curve{};
    std::vector<uint64_t> words;
    PictureRecord(const QString& file, const QRectF& cell) {
        QFile f(file);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        screentest::expect(!bytes.isEmpty(), "no picture in " + file);
        words.assign((bytes.size() + 7) / 8, 0);
        memcpy(words.data(), bytes.data(), bytes.size());
        curve.graphType = GRAPH_SURFACE_2D;
        curve.xLength = words.size();
        curve.xData = words.data();
        graph.curves = &curve;
        graph.curveCount = 1;
        graph.layoutMode = 1;
        graph.layoutX = cell.x();
        graph.layoutY = cell.y();
        graph.layoutWidth = cell.width();
        graph.layoutHeight = cell.height();
    }
};

// A flat 3 x 2 surface rising along x, seen from above, on a dark
// background with a white title.
struct SurfaceRecord {
    qwtGraph graph{};
    qwtCurve curve{};
    double xs[2] = {0, 10};
    double ys[2] = {0, 1};
    double zs[6] = {4.5, 5, 5.5, 4.5, 5, 5.5};
    SurfaceRecord() {
        curve.graphType = GRAPH_SURFACE;
        curve.xLength = 3;
        curve.yLength = 2;
        curve.zLength = 6;
        curve.xData = xs;
        curve.yData = ys;
        curve.zData = zs;
        graph.curves = &curve;
        graph.curveCount = 1;
        graph.xAxis[0].rangeMax = 10;
        graph.yAxis[0].rangeMax = 1;
        graph.zAxis.rangeMin = 4.5;
        graph.zAxis.rangeMax = 5.5;
        strcpy(graph.title.text, "Heights");
        strcpy(graph.title.color, "#ffffff");
        graph.title.font.size = 16;
        strcpy(graph.bkgColor, "#203040");
        graph.surfaceCameraAngle = 16;
        graph.surfaceZoomLevel = 100;
    }
};
