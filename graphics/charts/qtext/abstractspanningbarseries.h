// Spanning-bar series, which the published Qt Charts lacks: bands across the
// whole plot area between the two values of each span of one set, vertical
// (an x range from top to bottom) or horizontal (a y range from left to
// right); a span of two equal values is a line. The series is a line series
// without points, so it joins the chart, its axes and its legend as any
// series does; an overlay item of the chart draws the set.
#pragma once

#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCore/QPointer>

#include "charts/qtext/spanningbarset.h"

class AbstractSpanningBarSeries : public QtCharts::QLineSeries {
    Q_OBJECT

  public:
    explicit AbstractSpanningBarSeries(Qt::Orientation orientation);

    Qt::Orientation orientation() const { return m_orientation; }
    // Takes the set; a set held before is deleted.
    void setSet(SpanningBarSet* set);
    SpanningBarSet* set() const { return m_set; }
    // Draws the series in `chart`, which holds it already.
    void showIn(QtCharts::QChart* chart);
    // The band of span `index` in chart coordinates, across the plot area.
    QRectF bandRect(QtCharts::QChart* chart, int index) const;

  private:
    Qt::Orientation m_orientation;
    SpanningBarSet* m_set = nullptr;
};

class SpanningBarSeries : public AbstractSpanningBarSeries {
    Q_OBJECT

  public:
    SpanningBarSeries() : AbstractSpanningBarSeries(Qt::Vertical) {}
};

class HorizontalSpanningBarSeries : public AbstractSpanningBarSeries {
    Q_OBJECT

  public:
    HorizontalSpanningBarSeries() : AbstractSpanningBarSeries(Qt::Horizontal) {}
};
