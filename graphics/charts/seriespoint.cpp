/*
 * Compares points by tolerant x and y and exact axis selectors, ignoring their series.
 */
#include "charts/seriespoint.h"

#include <algorithm>
#include <cmath>

bool SeriesPoint::fuzzyEqual(double a, double b) {
    // Against 0 the relative test would demand an exact match, since the smaller magnitude is 0.
    if (a == 0.0 || b == 0.0) return std::fabs(a - b) <= 1e-12;
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

bool SeriesPoint::operator==(const SeriesPoint& other) const {
    return fuzzyEqual(x, other.x) && fuzzyEqual(y, other.y) && whichXAxis == other.whichXAxis &&
           whichYAxis == other.whichYAxis;
}
