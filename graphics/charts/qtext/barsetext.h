// Positioned bars, which the published Qt Charts lacks: a bar set given
// points (x the bar's position, y its value). The points are kept as the
// set's dynamic property "orvikPoints" and the set holds no plain values,
// since Qt would stand those at their indexes; an overlay item in the chart
// draws every bar at its own position, side by side or stacked by the
// series' kind.
#pragma once

#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>

class BarOverlayItem;

class BarSetExt {
  public:
    static void append(QtCharts::QBarSet* set, const QVector<QPointF>& points);
    static QVector<QPointF> points(const QtCharts::QBarSet* set);
    // Makes the series draw its sets at their positions; the series must be
    // in `chart` already. Safe to call again for a series that has it.
    static void usePositions(QtCharts::QChart* chart, QtCharts::QAbstractBarSeries* series);
    static BarOverlayItem* overlay(const QtCharts::QChart* chart,
                                   const QtCharts::QAbstractBarSeries* series);
    // Sets that join a series already in a chart wait on the series until
    // appendDeferred puts them into it in one call: for every append the
    // chart's legend makes markers for all the series' sets again, so sets
    // appended one by one cost time with the square of their number. The
    // series holds a waiting set meanwhile.
    static void deferAppend(QtCharts::QAbstractBarSeries* series, QtCharts::QBarSet* set);
    // Appends the waiting sets, in the order they came; true when there were
    // any.
    static bool appendDeferred(QtCharts::QAbstractBarSeries* series);
    // The rectangle, in data coordinates (position along x for vertical
    // series, along y for horizontal ones), of bar `index` of set `set`.
    static QRectF barRect(const QtCharts::QAbstractBarSeries* series, int set, int index);
    // Every bar's rectangle, set by set, in one pass over the sets: a
    // stacked bar's base is the running sum of the earlier sets at its
    // position, kept per position rather than summed again for each bar.
    static QVector<QVector<QRectF>> barRects(const QtCharts::QAbstractBarSeries* series);
};
