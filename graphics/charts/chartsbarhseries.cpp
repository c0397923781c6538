/*
 * Hands the curve to the shared bar code with x and y swapped.
 */
#include "charts/chartsbarhseries.h"

#include "charts/chartsbarseries.h"

ChartsBarHSeries::ChartsBarHSeries() : AbstractChartsSeries(BarSeries) {}

void ChartsBarHSeries::process() {
    ChartsBarSeries::processBars(this, true);
}
