// Box-plot operations the published Qt Charts lacks: the spacing of grouped
// boxes and an outlier series per box. The spacing is kept as the series'
// dynamic property "boxGroupSpacing". The box series of a chart share each
// category: box i of every series stands in category i, the series side by
// side in the order the chart holds them, each box as wide as its series'
// box width, and the gap between the boxes of two neighbouring series the
// mean of their spacings (both in category widths). When boxes and gaps
// together are wider than a category, all of them shrink by one factor so
// that the boxes of one category stay within it. A box layer of our own
// draws the boxes at these places; Qt Charts' own box items are hidden.
//
// An outlier series holds its points as (offset from the box centre in
// category widths, value); it keeps them as its property "outlierOffsets"
// and is shown at its box: layoutOutliers places every outlier series of a
// chart at the centre of its box, which moves when box series join the
// chart.
#pragma once

#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QChart>
#include <QtCharts/QScatterSeries>

class BoxOverlayItem;

class BoxExt {
  public:
    static void setBoxGroupSpacing(QtCharts::QBoxPlotSeries* series, double spacing);
    static double boxGroupSpacing(const QtCharts::QBoxPlotSeries* series);
    // The scatter series takes its current points as offsets.
    static void setOutlierSeries(QtCharts::QBoxSet* set, QtCharts::QScatterSeries* outliers);
    static QtCharts::QScatterSeries* outlierSeries(const QtCharts::QBoxSet* set);
    static QVector<QPointF> outlierOffsets(const QtCharts::QScatterSeries* outliers);

    // The factor by which the boxes and gaps of the chart's categories are
    // shrunk to fit one category (1 when they fit).
    static double groupScale(const QtCharts::QChart* chart);
    // The x of the centre of box `index` of a box series, and the width it
    // is drawn with, in data units (category widths).
    static double boxCentre(const QtCharts::QChart* chart, const QtCharts::QBoxPlotSeries* series,
                            int index);
    static double drawnBoxWidth(const QtCharts::QChart* chart,
                                const QtCharts::QBoxPlotSeries* series);
    static void layoutOutliers(QtCharts::QChart* chart);

    // Makes the box layer draw the series' boxes; the series must be in
    // `chart` already. Safe to call again for a series that has it.
    static void useLayer(QtCharts::QChart* chart, QtCharts::QBoxPlotSeries* series);
    static BoxOverlayItem* layer(const QtCharts::QChart* chart,
                                 const QtCharts::QBoxPlotSeries* series);
    // Hides the box items that Qt Charts made for the chart's box series.
    static void hideQtBoxes(QtCharts::QChart* chart);
};
