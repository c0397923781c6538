// The chart behind a 2-D graph window: a Qt chart, or the picture widget of
// an HRX window. The window owns it and deletes it through this interface.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QVariant>

#include "canvas/graphsettingsfield.h"
#include "graph_records.h"

class QGraphicsWidget;

class IOVChart {
  public:
    virtual ~IOVChart() = default;

    // The plot area in the window's pixels.
    virtual QRectF graphArea() const = 0;
    // The number of series of a graph type; a negative type counts all.
    virtual int graphCount(int graphType) const = 0;
    virtual QGraphicsWidget* graphLegend() const = 0;
    // Rebuilds the chart from the window's record.
    virtual void loadGraph(const qwtGraph* graph) = 0;
    virtual void addCurves(const qwtGraph* graph, const QList<const qwtCurve*>& curves) = 0;
    // Applies a setting of StartFullRefreshSettings or below to the live chart.
    virtual void applySetting(GraphSettings::GraphSettingsField field, const QVariant& value,
                              const int& index) = 0;
    // A data point of the axes (x 0 bottom, else top; y 0 left, else right)
    // in the chart widget's pixels.
    virtual QPointF dataPointPos(const QPointF& point, const QPair<int, int>& axes,
                                 const QPair<int, int>& kinds) const = 0;
    virtual bool isLegendVisible() const { return legendVisible; }
    virtual bool canResetZoom() const { return false; }
    virtual void resetZoom() {}

    void setLegendVisible(bool visible) { legendVisible = visible; }

  private:
    bool legendVisible = false;
};
