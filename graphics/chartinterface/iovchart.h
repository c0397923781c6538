// What a two-dimensional graph window needs of the chart it holds: whole
// graph records in, single settings in, data positions out.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QRectF>
#include <QtCore/QVariant>

#include "canvasbase/graphsettingsfield.h"
#include "graph_records.h"

namespace QtCharts {
class QLegend;
}

class IOVChart {
  public:
    // Virtual, so that deleting a chart through an IOVChart pointer runs the destructor of the
    // derived class.
    virtual ~IOVChart() = default;

    virtual QRectF graphArea() { return QRectF(); }
    virtual int graphCount(int graphType) = 0;
    virtual QtCharts::QLegend* graphLegend() = 0;
    virtual void loadGraph(const qwtGraph* graph) = 0;
    virtual void addCurves(const qwtGraph* graph, const QList<const qwtCurve*>& curves) = 0;
    virtual void applySetting(GraphSettings::GraphSettingsField field, const QVariant& value,
                              const int& index) = 0;
    virtual QPointF dataPointPos(const QPointF& point, const QPair<int, int>& axes,
                                 const QPair<int, int>& formats) = 0;
    // Virtual, unlike its setter: a chart may answer from another source than the stored flag.
    virtual bool isLegendVisible() const { return m_legendVisible; }
    // The defaults of this and resetZoom suit a chart without zoom; one that can zoom overrides
    // both.
    virtual bool canResetZoom() { return false; }
    virtual void resetZoom() {}

    // Just stores the flag; the legend object itself is not touched here.
    void setLegendVisible(bool visible) { m_legendVisible = visible; }

  protected:
    bool m_legendVisible = false;
};
