// Box-plot operations the published Qt Charts lacks: the spacing of grouped
// boxes and an outlier series per box. The spacing is kept as the series'
// dynamic property "boxGroupSpacing" (the published build lays the groups of
// a category out in equal columns). An outlier series holds its points as
// (offset from the box centre in category widths, value); it keeps them as
// its property "outlierOffsets" and is shown at its box: layoutOutliers
// places every outlier series of a chart at the centre of its box, which
// moves when box series join the chart.
#pragma once

#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QChart>
#include <QtCharts/QScatterSeries>

class BoxExt {
  public:
    static void setBoxGroupSpacing(QtCharts::QBoxPlotSeries* series, double spacing);
    static double boxGroupSpacing(const QtCharts::QBoxPlotSeries* series);
    // The scatter series takes its current points as offsets.
    static void setOutlierSeries(QtCharts::QBoxSet* set, QtCharts::QScatterSeries* outliers);
    static QtCharts::QScatterSeries* outlierSeries(const QtCharts::QBoxSet* set);
    static QVector<QPointF> outlierOffsets(const QtCharts::QScatterSeries* outliers);
    // The x of the centre of box `index` of a box series, in data units.
    static double boxCentre(const QtCharts::QChart* chart, const QtCharts::QBoxPlotSeries* series,
                            int index);
    static void layoutOutliers(QtCharts::QChart* chart);
};
