// The chart interface over a Qt Charts chart: turns graph records into
// series, axes and value ranges, and applies single settings to the chart,
// its legend and its axes. The concrete charts derive from a Qt chart class
// and from this class at once.
#pragma once

#include <QtCharts/QAbstractAxis>
#include <QtCharts/QChart>
#include <QtCharts/QXYSeries>
#include <QtCore/QScopedPointer>

#include "charts/abstractchartsaxis.h"
#include "chartinterface/iovchart.h"
#include "charts/rangecalculator.h"

class ChartsAxisManager;
class ChartsSeriesManager;

class ChartsManager : public IOVChart {
  public:
    explicit ChartsManager(QtCharts::QChart* chart);
    ~ChartsManager() override;

    QRectF graphArea() override;
    int graphCount(int graphType) override;
    QtCharts::QLegend* graphLegend() override;
    void loadGraph(const qwtGraph* graph) override;
    void addCurves(const qwtGraph* graph, const QList<const qwtCurve*>& curves) override;
    void applySetting(GraphSettings::GraphSettingsField field, const QVariant& value,
                      const int& index) override;
    QPointF dataPointPos(const QPointF& point, const QPair<int, int>& axes,
                         const QPair<int, int>& formats) override;

    virtual void addChartAxis(QtCharts::QAbstractAxis* axis, Qt::Alignment alignment);
    virtual void addLateAxis(AbstractChartsAxis::AxisOrientation orientation,
                             Qt::Alignment alignment, const plotAxis* axis) = 0;
    virtual void handleBackgroundChanged(const QColor& color) = 0;
    virtual void handleXYSeriesAdded(QtCharts::QXYSeries* series);

    const qwtGraph* graph() const { return m_graph; }
    QtCharts::QChart* chart() const { return m_chart; }
    ChartsSeriesManager* seriesManager() const { return m_seriesManager; }
    ChartsAxisManager* axisManager() const { return m_axisManager; }
    const RangeCalculator& rangeCalculator() const { return *m_rangeCalculator; }
    void clearSeries();
    void clearAxes();
    QtCharts::QAbstractAxis* chartAxis(Qt::Alignment alignment) const;

  private:
    void applyChartSetting(GraphSettings::GraphSettingsField field, const QVariant& value);
    // False when the field is no axis field.
    bool applyAxisSetting(GraphSettings::GraphSettingsField field, const QVariant& value,
                          int index);
    void repaint();

    ChartsSeriesManager* m_seriesManager;
    ChartsAxisManager* m_axisManager;
    QScopedPointer<RangeCalculator> m_rangeCalculator;
    QtCharts::QChart* m_chart;
    const qwtGraph* m_graph = nullptr;
};
