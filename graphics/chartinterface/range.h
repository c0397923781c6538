// The value interval of one chart axis. Each end remembers the graph type of
// the curve that set it and a padding fraction; a NaN value is unset. A small
// value type, copied freely.
#pragma once

#include <QtCore/QString>

#include <limits>

struct RangePoint {
    double value = std::numeric_limits<double>::quiet_NaN();
    int graphType = -1;
    double padding = 0.025;
};

class Range {
  public:
    static constexpr double DEFAULT_PADDING = 0.025;

    Range() = default;
    Range(double value, int graphType);
    Range(double min, double max, int graphType);
    Range(const RangePoint& min, const RangePoint& max);

    // A graph type below 0 keeps the one the end had.
    void setMin(double value, int graphType);
    void setMax(double value, int graphType);
    // Values and graph types only; this range keeps its paddings.
    void setMinMax(const Range& other);
    void setMinMax(double min, double max, int graphType);
    void setMinPadding(double padding) { m_min.padding = padding; }
    void setMaxPadding(double padding) { m_max.padding = padding; }

    // The winner of an incoming point `a` against the held point `b`: a set
    // point beats an unset one; at the lower end a tie within 1e-12 takes the
    // incoming point, at the upper end it keeps the held one.
    static RangePoint compare(const RangePoint& a, const RangePoint& b, bool lowerEnd);
    RangePoint rMin(const RangePoint& a) const { return compare(a, m_min, true); }
    RangePoint rMax(const RangePoint& a) const { return compare(a, m_max, false); }

    void mergeMin(const RangePoint& point);
    void mergeMin(double value, int graphType);
    void mergeMax(const RangePoint& point);
    void mergeMax(double value, int graphType);
    // An empty range takes the other whole, paddings included.
    void merge(const Range& other);
    void merge(const RangePoint& min, const RangePoint& max);

    bool isEmpty() const;
    double range() const { return m_max.value - m_min.value; }
    // The bounds as axes show them: padding is kept, not applied.
    double paddedMin() const { return m_min.value; }
    double paddedMax() const { return m_max.value; }
    double paddedRange() const { return paddedMax() - paddedMin(); }
    // Unset bounds become 0 and 1.
    void fix();
    QString toString() const;

    const RangePoint& min() const { return m_min; }
    const RangePoint& max() const { return m_max; }
    double minValue() const { return m_min.value; }
    double maxValue() const { return m_max.value; }

    // Equal bounds within 1e-12; graph types and paddings do not count.
    bool operator==(const Range& other) const;
    bool operator!=(const Range& other) const { return !(*this == other); }

  private:
    RangePoint m_min;
    RangePoint m_max;
};
