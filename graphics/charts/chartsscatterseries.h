// Scatter curves (graph type 13): one marker per finite point, drawn as the
// curve's symbol picture; text x labels find or open categories, and a
// jitter range spreads the points sideways reproducibly.
#pragma once

#include "charts/abstractchartsseries.h"

class ChartsScatterSeries : public AbstractChartsSeries {
    Q_OBJECT

  public:
    ChartsScatterSeries();
    void process() override;
};
