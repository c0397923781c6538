/*
 * Keeps the two ends of an axis interval and widens them as curves are merged in. The merge
 * functions pass through compare, which picks the winning point whole, so its graph type and
 * padding travel with its value. The setters overwrite instead and leave the padding alone.
 */
#include "chartinterface/range.h"

#include <cmath>

#include "canvasbase/graphicsutil.h"

Range::Range(double value, int graphType) : Range(value, value, graphType) {}

Range::Range(double min, double max, int graphType)
    : m_min{min, graphType, DEFAULT_PADDING}, m_max{max, graphType, DEFAULT_PADDING} {}

Range::Range(const RangePoint& min, const RangePoint& max) : m_min(min), m_max(max) {}

void Range::setMin(double value, int graphType) {
    m_min.value = value;
    // A curve type of -1 changes the value alone.
    if (graphType >= 0) m_min.graphType = graphType;
}

void Range::setMax(double value, int graphType) {
    m_max.value = value;
    if (graphType >= 0) m_max.graphType = graphType;
}

void Range::setMinMax(const Range& other) {
    setMin(other.m_min.value, other.m_min.graphType);
    setMax(other.m_max.value, other.m_max.graphType);
}

void Range::setMinMax(double min, double max, int graphType) {
    setMinMax(Range(min, max, graphType));
}

// Infinite values count as unset, like NaN. With 2 held and 5 incoming, the lower end stays 2 and
// the upper end becomes 5.
RangePoint Range::compare(const RangePoint& a, const RangePoint& b, bool lowerEnd) {
    const bool aSet = std::isfinite(a.value);
    const bool bSet = std::isfinite(b.value);
    if (!aSet && bSet) return b;
    if (aSet && !bSet) return a;
    if (aSet && bSet) {
        const bool heldBelow = GraphicsUtil::safeLessThan(b.value, a.value);
        if (lowerEnd) return heldBelow ? b : a;
        return heldBelow ? a : b;
    }
    // Neither point is set: the result is a real bound, 0 or 1, no longer NaN.
    return RangePoint{lowerEnd ? 0.0 : 1.0, -1, DEFAULT_PADDING};
}

void Range::mergeMin(const RangePoint& point) {
    m_min = rMin(point);
}

void Range::mergeMin(double value, int graphType) {
    mergeMin(RangePoint{value, graphType, DEFAULT_PADDING});
}

void Range::mergeMax(const RangePoint& point) {
    m_max = rMax(point);
}

void Range::mergeMax(double value, int graphType) {
    mergeMax(RangePoint{value, graphType, DEFAULT_PADDING});
}

void Range::merge(const Range& other) {
    // Taken whole, because merging end by end would turn two unset ends into 0 and 1.
    if (isEmpty()) {
        *this = other;
        return;
    }
    mergeMin(other.m_min);
    mergeMax(other.m_max);
}

void Range::merge(const RangePoint& min, const RangePoint& max) {
    merge(Range(min, max));
}

bool Range::isEmpty() const {
    // One set end, or an infinite one, is enough to make the range count as not empty.
    return std::isnan(m_min.value) && std::isnan(m_max.value);
}

void Range::fix() {
    if (!std::isfinite(m_min.value)) m_min.value = 0.0;
    if (!std::isfinite(m_max.value)) m_max.value = 1.0;
}

QString Range::toString() const {
    return QStringLiteral("%1 [-%2] -> %3 [+%4]")
        .arg(m_min.value, 0, 'g')
        .arg(m_min.padding, 0, 'g')
        .arg(m_max.value, 0, 'g')
        .arg(m_max.padding, 0, 'g');
}

bool Range::operator==(const Range& other) const {
    return GraphicsUtil::safeEquals(m_min.value, other.m_min.value) &&
           GraphicsUtil::safeEquals(m_max.value, other.m_max.value);
}
