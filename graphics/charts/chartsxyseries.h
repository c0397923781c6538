// The line series of a line-like curve (XY, the logarithmic types, time
// series and error bars): one series for the whole curve, or one per run of
// present values when the curve breaks its line at missing ones.
#pragma once

#include "charts/abstractchartsseries.h"

class ChartsXYSeries : public AbstractChartsSeries {
    Q_OBJECT

  public:
    ChartsXYSeries();

    void process() override;
    // One series of the points start .. start + count - 1 without the
    // missing ones.
    void createCurve(int start, int count);
};
