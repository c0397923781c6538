// Bar curves (graph type 1): every curve is one set of bars at their own x
// positions; the curves of the type share one series, side by side or
// stacked as the first curve says.
#pragma once

#include "charts/abstractchartsseries.h"

class ChartsBarSeries : public AbstractChartsSeries {
    Q_OBJECT

  public:
    ChartsBarSeries();
    void process() override;

    // The bar curve of `wrapper` joins the series of its graph type or
    // starts it; horizontal bars swap the roles of x and y.
    static void processBars(AbstractChartsSeries* wrapper, bool horizontal);
};
