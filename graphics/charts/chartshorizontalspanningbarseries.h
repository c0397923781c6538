// Horizontal spanning bars and lines (graph types 28 and 30): bands from the
// left to the right of the plot between the y and z values of each point.
#pragma once

#include "charts/chartsspanningbarseries.h"

class ChartsHorizontalSpanningBarSeries : public ChartsSpanningBarSeries {
    Q_OBJECT

  public:
    ChartsHorizontalSpanningBarSeries();
    void process() override;
};
