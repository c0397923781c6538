// The line series of a polar curve: angles folded into the angular period
// of the chart's angle axis (negative ones a turn on), radii as they are;
// a curve that runs on past a whole turn is one line in several runs.
#pragma once

#include "charts/abstractchartsseries.h"

class ChartsPolarSeries : public AbstractChartsSeries {
    Q_OBJECT

  public:
    ChartsPolarSeries();

    void process() override;
    // The angle at which x is drawn in a period of `period` degrees: whole
    // turns of the integer part are taken off, keeping its sign.
    static double foldAngle(double x, double period);
};
