// Box-plot curves (graph type 2): one box per curve, the boxes of one group
// id side by side in one series; quartiles, whiskers at the extreme values
// inside the 1.5 IQR fences, and the values beyond them as a jittered
// outlier scatter series.
#pragma once

#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCore/QVector>

#include "charts/abstractchartsseries.h"

class ChartsBoxSeries : public AbstractChartsSeries {
    Q_OBJECT

  public:
    ChartsBoxSeries();
    void process() override;

    // The lower quartile, median and upper quartile of at least two values:
    // the median of the sorted values and the medians of their halves
    // without the middle value. Reorders `values`.
    struct Quartiles {
        double lower, median, upper;
    };
    static Quartiles quartiles(QVector<double>& values);

  private:
    // Moves the whiskers in to the extreme kept values inside the fences
    // and hands the values beyond them to an outlier series; `values` keeps
    // only those.
    void addOutliers(QtCharts::QBoxPlotSeries* series, QtCharts::QBoxSet* box,
                     QVector<double>& values);
};
