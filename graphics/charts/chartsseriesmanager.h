// Every series a chart shows, filed by series type, axis alignment, group id
// and graph type: builds the series of curve records, attaches them to their
// axes, toggles whole groups from the legend, widens ranges for stacked bars
// and maps data points onto the chart.
#pragma once

#include <QtCharts/QAbstractSeries>
#include <QtCore/QHash>
#include <QtCore/QMultiHash>
#include <QtCore/QObject>

#include "charts/abstractchartsseries.h"
#include "charts/seriespoint.h"
#include "graph_records.h"

class ChartsManager;
class RangeCalculator;

class ChartsSeriesManager : public QObject {
    Q_OBJECT

  public:
    enum SeriesKey { AlignmentKey = 0, GroupIdKey = 1, GraphTypeKey = 2 };

    explicit ChartsSeriesManager(ChartsManager* manager);
    ~ChartsSeriesManager() override;

    // The series built for the curve; null for a graph type without one.
    QtCharts::QAbstractSeries* addSeries(const qwtCurve* curve);
    QtCharts::QAbstractSeries* series(int id, SeriesKey key) const;
    QList<QtCharts::QAbstractSeries*> allSeries(int id, SeriesKey key) const;
    QList<QtCharts::QAbstractSeries*> allSeries(SeriesKey key) const;
    bool containsType(AbstractChartsSeries::SeriesType type) const;
    QList<int> seriesGroupIds() const;
    QList<int> seriesTypes() const;
    QList<Qt::Alignment> seriesAlignments() const;
    QList<QtCharts::QAbstractSeries*> similarSeries(int graphType) const;

    // Appends the bar sets that joined a series while curves were added
    // (BarSetExt::deferAppend), one call per series, and shows the legend
    // markers of those that have a label.
    void appendDeferredBarSets();
    void attachSeriesAxes();
    void detachSeriesAxes();
    void updateRange(RangeCalculator& calculator) const;
    QPointF dataPointPos(const QPointF& point, const QPair<int, int>& axes,
                         const QPair<int, int>& formats);
    void clear();
    // How many points dataPointPos has cached.
    int cachedPoints() const { return m_pointCache.size(); }

  private slots:
    void addChartsSeries();
    void saveSeriesInfo(AbstractChartsSeries* wrapper);
    void connectMarkers();
    void handleMarkerClicked();

  private:
    ChartsManager* m_manager;
    QList<SeriesPoint> m_pointCache;
    QMultiHash<int, QtCharts::QAbstractSeries*> m_seriesByType;
    QHash<int, QList<QtCharts::QAbstractSeries*>> m_seriesByAlignment;
    QMultiHash<int, QtCharts::QAbstractSeries*> m_seriesByGroup;
    QMultiHash<int, QtCharts::QAbstractSeries*> m_seriesByGraphType;
};
