// One data point that ChartsSeriesManager::dataPointPos has looked up, with
// the series found for it. Points are equal when x and y agree to about
// twelve significant digits and the axis selectors are the same.
#pragma once

#include <QtCharts/QAbstractSeries>

class SeriesPoint {
  public:
    SeriesPoint() = default;
    SeriesPoint(QtCharts::QAbstractSeries* series, double x, double y, int whichXAxis,
                int whichYAxis)
        : series(series), x(x), y(y), whichXAxis(whichXAxis), whichYAxis(whichYAxis) {}
    virtual ~SeriesPoint() = default;
    SeriesPoint(const SeriesPoint&) = default;
    SeriesPoint& operator=(const SeriesPoint&) = default;

    virtual bool operator==(const SeriesPoint& other) const;
    // |a - b| within a relative 1e-12 of the smaller magnitude; within 1e-12
    // absolute when either is exactly 0.
    static bool fuzzyEqual(double a, double b);

    QtCharts::QAbstractSeries* series = nullptr;
    double x = 0.0;
    double y = 0.0;
    int whichXAxis = 0;
    int whichYAxis = 0;
};
