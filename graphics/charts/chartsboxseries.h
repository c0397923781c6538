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

    // The median of the sorted values at [begin, end); end - begin >= 1.
    static double findMedian(QVector<double> values, int begin, int end);

  private:
    // Moves the whiskers in to the extreme kept values inside the fences
    // and hands the values beyond them, sorted `values`, to an outlier
    // series.
    void addOutliers(QtCharts::QBoxPlotSeries* series, QtCharts::QBoxSet* box,
                     QVector<double> values);
};
