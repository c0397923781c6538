// Horizontal bar curves (graph type 26): bars along the y axis at the y
// positions, their lengths the x values; one shared series as for bars.
#pragma once

#include "charts/abstractchartsseries.h"

class ChartsBarHSeries : public AbstractChartsSeries {
    Q_OBJECT

  public:
    ChartsBarHSeries();
    void process() override;
};
