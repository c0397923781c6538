// Histogram curves (graph types 10, 11 and 12): one bar series of its own
// per curve, bars as wide as the distance of the first two positions; type
// 10 shows shares of the total, type 12 takes its positions from y.
#pragma once

#include "charts/abstractchartsseries.h"

class ChartsHistSeries : public AbstractChartsSeries {
    Q_OBJECT

  public:
    ChartsHistSeries();
    void process() override;
};
