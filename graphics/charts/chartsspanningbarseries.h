// Vertical spanning bars and lines (graph types 27 and 29): bands from the
// top to the bottom of the plot between the x and z values of each point;
// equal values give a line.
#pragma once

#include "charts/abstractchartsseries.h"

class ChartsSpanningBarSeries : public AbstractChartsSeries {
    Q_OBJECT

  public:
    ChartsSpanningBarSeries();
    void process() override;

  protected:
    explicit ChartsSpanningBarSeries(SeriesType type);
};
