// Area curves (graph type 21): the region between a lower line through the
// y values and an upper line through the z values, one series per curve.
#pragma once

#include "charts/abstractchartsseries.h"

class ChartsAreaSeries : public AbstractChartsSeries {
    Q_OBJECT

  public:
    ChartsAreaSeries();
    void process() override;
};
