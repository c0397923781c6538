/*
 * Builds the interval that chart sides must show by folding curve values into two maps, one for x
 * and one for y. A graph goes through mergeCurves to mergeCurve, which finds the curve's two sides
 * and reduces its points to ranges; these pass through mergeInto, which orders the ends and fixes
 * polar x. Simple kinds are reduced in one pass, the others point by point, and bars, histograms
 * and areas then get a zero baseline written straight to the map. Ranges accumulate until clear,
 * and curve order matters once a time axis is held.
 */
#include "charts/rangecalculator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "canvasbase/graphicsutil.h"

namespace {

// The i-th value of a data array; an array with a count and no values
// stands for 1, 2, 3, ...
double valueAt(const void* data, uint64_t i) {
    if (!data) return double(i + 1);
    return static_cast<const double*>(data)[i];
}

double zAt(const qwtCurve* c, uint64_t i) {
    // A missing z becomes NaN, so that the error-bar and area branches of mergeCurve can detect it
    // with isfinite and fall back to y alone.
    return i < c->zLength && c->zData ? c->zData[i] : std::nan("");
}

// While the held x range starts with one of these types, mergeCurve skips the x data of curves of
// other kinds.
bool isTimeType(int graphType) {
    return graphType == GRAPH_TIME_SERIES || graphType == GRAPH_TIME_SERIES_LOG ||
           graphType == GRAPH_TIME_SERIES_HF;
}

// These kinds are walked by their number of heights, take their x values as bin centres and get a
// zero baseline on y.
bool isHistogram(int graphType) {
    return graphType == GRAPH_HIST_PERCENT || graphType == GRAPH_HIST ||
           graphType == GRAPH_HIST_FREQUENCY;
}

const char* sideName(bool xSide, bool first) {
    if (xSide) return first ? "Bottom" : "Top";
    return first ? "Left" : "Right";
}

} // namespace

RangeCalculator::RangeCalculator(const qwtGraph* graph) {
    mergeCurves(graph);
}

bool RangeCalculator::isXAlignment(Qt::Alignment alignment) {
    return GraphicsUtil::X_AXIS_ALIGNMENTS.contains(alignment);
}

// A side that is not held yields a default Range and stays absent; use xExists to tell the two
// apart.
Range RangeCalculator::x(Qt::Alignment alignment) const {
    return m_x.value(int(alignment));
}

Range RangeCalculator::y(Qt::Alignment alignment) const {
    return m_y.value(int(alignment));
}

bool RangeCalculator::xExists(Qt::Alignment alignment) const {
    return m_x.contains(int(alignment));
}

bool RangeCalculator::yExists(Qt::Alignment alignment) const {
    return m_y.contains(int(alignment));
}

bool RangeCalculator::contains(Qt::Alignment alignment) const {
    return yExists(alignment) || xExists(alignment);
}

bool RangeCalculator::isEmpty() const {
    return m_x.isEmpty() && m_y.isEmpty();
}

void RangeCalculator::clear() {
    m_x.clear();
    m_y.clear();
}

QMap<int, Range>& RangeCalculator::store(Qt::Alignment alignment) {
    return isXAlignment(alignment) ? m_x : m_y;
}

// Unlike x(), this creates the entry when the side is absent, so xExists is true afterwards.
// Writes through the reference bypass the end ordering and the polar rule of mergeInto.
Range& RangeCalculator::rx(Qt::Alignment alignment) {
    return m_x[int(alignment)];
}

Range& RangeCalculator::ry(Qt::Alignment alignment) {
    return m_y[int(alignment)];
}

Range RangeCalculator::mergeInto(QMap<int, Range>& map, const Range& range, Qt::Alignment alignment,
                                 bool xSide) {
    // A side not yet held takes the new range as it is. Merging into a default Range instead would
    // let the default's ends influence the result.
    Range result = range;
    auto held = map.constFind(int(alignment));
    if (held != map.constEnd()) {
        result = *held;
        result.merge(range);
    }
    // Inverted ends are exchanged with their graph types, so a range given as 5..2 is stored as
    // 2..5.
    if (GraphicsUtil::safeMoreThan(result.minValue(), result.maxValue()))
        result = Range(result.max(), result.min());
    // Polar x is an angle: once either end is polar, the side shows the full circle whatever the
    // data covers. Y on a polar chart keeps its merged extent.
    if (xSide && (result.min().graphType == GRAPH_POLAR || result.max().graphType == GRAPH_POLAR))
        result.setMinMax(0.0, 360.0, GRAPH_POLAR);
    map.insert(int(alignment), result);
    return result;
}

Range RangeCalculator::mergeX(const Range& range, Qt::Alignment alignment) {
    return mergeInto(m_x, range, alignment, true);
}

Range RangeCalculator::mergeX(double value, int graphType, Qt::Alignment alignment) {
    return mergeX(Range(value, graphType), alignment);
}

Range RangeCalculator::mergeY(const Range& range, Qt::Alignment alignment) {
    return mergeInto(m_y, range, alignment, false);
}

Range RangeCalculator::mergeY(double value, int graphType, Qt::Alignment alignment) {
    return mergeY(Range(value, graphType), alignment);
}

void RangeCalculator::padAxisMin(double padding, Qt::Alignment alignment) {
    QMap<int, Range>& map = store(alignment);
    // An absent side starts from a default Range here, and the insert below makes it exist.
    Range r = map.value(int(alignment));
    r.setMinPadding(padding);
    map.insert(int(alignment), r);
}

void RangeCalculator::padAxisMax(double padding, Qt::Alignment alignment) {
    QMap<int, Range>& map = store(alignment);
    Range r = map.value(int(alignment));
    r.setMaxPadding(padding);
    map.insert(int(alignment), r);
}

void RangeCalculator::merge(const RangeCalculator& other) {
    // Sides the other calculator lacks are skipped, so they are not created here. Going through
    // mergeX and mergeY keeps the ordering and polar rules for the combined result.
    for (Qt::Alignment a : {Qt::AlignLeft, Qt::AlignRight, Qt::AlignTop, Qt::AlignBottom}) {
        if (other.xExists(a)) mergeX(other.x(a), a);
        if (other.yExists(a)) mergeY(other.y(a), a);
    }
}

QList<Qt::Alignment> RangeCalculator::alignments() const {
    QList<Qt::Alignment> result;
    for (int key : m_x.keys()) result.append(Qt::Alignment(key));
    for (int key : m_y.keys()) result.append(Qt::Alignment(key));
    return result;
}

void RangeCalculator::mergeCurves(const qwtGraph* graph) {
    // A null graph or one without curves leaves the held ranges untouched, so constructing from it
    // gives an empty calculator.
    if (!graph || !graph->curves) return;
    for (int i = 0; i < graph->curveCount; ++i) mergeCurve(graph, &graph->curves[i]);
}

void RangeCalculator::mergeCurve(const qwtGraph* graph, const qwtCurve* curve) {
    if (!curve) return;
    const int t = curve->graphType;
    const Qt::Alignment ax = GraphicsUtil::curveAlignmentX(curve);
    const Qt::Alignment ay = GraphicsUtil::curveAlignmentY(curve);

    // A contour takes the ranges set on its axes and ignores its data arrays. Index 0 is the
    // bottom or left axis, 1 the top or right. Without a graph nothing is merged.
    if (t == GRAPH_CONTOUR) {
        if (graph) {
            const plotAxis& xa = graph->xAxis[ax == Qt::AlignTop ? 1 : 0];
            const plotAxis& ya = graph->yAxis[ay == Qt::AlignRight ? 1 : 0];
            mergeX(Range(xa.rangeMin, xa.rangeMax, t), ax);
            mergeY(Range(ya.rangeMin, ya.rangeMax, t), ay);
        }
        return;
    }

    // Labelled points sit at 0, 1, 2, ..., so an absent side is seeded with 0 and has a range even
    // when the curve has no points.
    if (curve->useStringLabelsX && !xExists(ax)) mergeX(0.0, t, ax);
    if (curve->useStringLabelsY && !yExists(ay)) mergeY(0.0, t, ay);

    const uint64_t nx = curve->xLength;
    const uint64_t ny = curve->yLength;
    // A histogram has one bin per height, and its position array may be longer or shorter. Other
    // kinds run to the longer array, and each side is then guarded by its own length.
    const uint64_t n = isHistogram(t) ? ny : std::max(nx, ny);
    const bool xPositions = curve->useStringLabelsX || t == GRAPH_HORIZONTAL_SPAN_BAR ||
                            t == GRAPH_HORIZONTAL_SPAN_LINE;
    const bool yPositions =
        curve->useStringLabelsY || t == GRAPH_VERTICAL_SPAN_BAR || t == GRAPH_VERTICAL_SPAN_LINE;

    // The total of the present values: a missing count takes no share.
    double total = 0.0;
    // The shares need the finished total, so it is summed before the loop over the points.
    if (t == GRAPH_HIST_PERCENT)
        for (uint64_t i = 0; i < ny; ++i)
            if (std::isfinite(valueAt(curve->yData, i))) total += valueAt(curve->yData, i);

    // The array the bin positions come from (y for type 12) and its count.
    const void* binData = t == GRAPH_HIST_FREQUENCY ? curve->yData : curve->xData;
    const uint64_t binCount = t == GRAPH_HIST_FREQUENCY ? ny : nx;

    // Kinds whose every point gives one x and one y value (lines, scatters,
    // box plots, ...): their extremes are found in one pass and merged into
    // the held ranges once, not looked up and stored again at every point.
    const bool plain = !xPositions && !yPositions && !isHistogram(t) && t != GRAPH_ERROR_BAR &&
                       t != GRAPH_HORIZONTAL_SPAN_BAR && t != GRAPH_VERTICAL_SPAN_BAR &&
                       t != GRAPH_AREA && t != GRAPH_BAR;
    if (plain) {
        // A time axis held takes no values of other kinds; the values of
        // this curve do not change the kind of the held ends.
        const bool takeX = t != GRAPH_BOX && (isTimeType(t) || !isTimeType(x(ax).min().graphType));
        const auto extremes = [&](const void* data, uint64_t count, bool filtered, Qt::Alignment a,
                                  bool xSide) {
            // The limits start inverted. Data of 3, NaN, 1 ends as 1..3, while data with no finite
            // value leaves lo above hi, and nothing is merged, so the side is not created.
            double lo = INFINITY, hi = -INFINITY;
            for (uint64_t i = 0; i < count; ++i) {
                double v = valueAt(data, i);
                if (!std::isfinite(v)) continue;
                // Only x goes through the curve's filter; y values are taken as they are.
                if (filtered) v = GraphicsUtil::filterCurveValue(v, curve);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            if (lo > hi) return;
            if (xSide)
                mergeX(Range(lo, hi, t), a);
            else
                mergeY(Range(lo, hi, t), a);
        };
        if (takeX) extremes(curve->xData, std::min(nx, n), true, ax, true);
        extremes(curve->yData, std::min(ny, n), false, ay, false);
    }

    for (uint64_t i = 0; i < n && !plain; ++i) {
        // A side placed by index merges the index here and leaves its valid flag false below, so
        // its data values are not merged as well.
        if (xPositions && i < nx) mergeX(double(i), t, ax);
        if (yPositions && i < ny) mergeY(double(i), t, ay);

        double X = 0.0, Y = 0.0;
        bool xValid = false, yValid = false;
        if (!xPositions && i < nx) {
            X = valueAt(curve->xData, i);
            xValid = std::isfinite(X);
        }
        if (!yPositions && i < ny) {
            Y = valueAt(curve->yData, i);
            // Heights of 1 and 3 have a total of 4 and become 0.25 and 0.75.
            if (t == GRAPH_HIST_PERCENT) Y /= total;
            // A percentage of a zero total is no value.
            yValid = std::isfinite(Y);
        }
        // This kind keeps its positions in y and its heights in x. Exchanging both values and
        // flags lets the code below treat X as the position for every histogram.
        if (t == GRAPH_HIST_FREQUENCY) {
            std::swap(X, Y);
            std::swap(xValid, yValid);
        }

        const Range heldX = x(ax);
        const bool timeHeld = isTimeType(heldX.min().graphType);
        if (xValid && t != GRAPH_BOX && (isTimeType(t) || !timeHeld)) {
            if (isHistogram(t) && binCount >= 2) {
                // Half the spacing to the next bin; the last bin, which has
                // none after it when the positions are as many as the
                // heights, uses the spacing of the pair before it.
                const uint64_t lo = i + 1 < binCount ? i : binCount - 2;
                // Positions 0, 10, 20 with three heights give h = 5: the first bin merges -5..5
                // and the last merges 25, so the side covers -5..25. Bins between them add nothing
                // to x.
                const double h = (valueAt(binData, lo + 1) - valueAt(binData, lo)) / 2.0;
                if (i == 0)
                    mergeX(Range(X - h, X + h, t), ax);
                else if (i == n - 1)
                    mergeX(X + h, t, ax);
            } else if (isHistogram(t)) {
                // A single position has no spacing to take a half width from, so only the position
                // itself is merged.
                mergeX(X, t, ax);
            } else {
                const double fx = GraphicsUtil::filterCurveValue(X, curve);
                if (t == GRAPH_VERTICAL_SPAN_BAR)
                    mergeX(Range(fx, zAt(curve, i), t), ax);
                else if (t == GRAPH_BAR) {
                    // Both edges of the bar must fit: a filtered x of 3 with a bar width of 0.8
                    // covers 2.6..3.4.
                    mergeX(fx - curve->barWidth / 2.0, t, ax);
                    mergeX(fx + curve->barWidth / 2.0, t, ax);
                } else
                    mergeX(fx, t, ax);
            }
        }

        if (yValid) {
            if (t == GRAPH_ERROR_BAR) {
                const double z = zAt(curve, i);
                if (std::isfinite(z)) {
                    // z is the downward error and v the upward one. With y = 10, z = 2 and v = 3
                    // the range is 8..13; without a v array z serves both ways, giving 8..12. A v
                    // array too short for this point gives NaN, and only y is merged.
                    const bool hasV = curve->vData && curve->vLength > 0;
                    double v = z;
                    if (hasV) v = i < curve->vLength ? curve->vData[i] : std::nan("");
                    if (std::isfinite(v))
                        mergeY(Range(Y - std::fabs(z), Y + std::fabs(v), t), ay);
                    else
                        mergeY(Y, t, ay);
                } else {
                    mergeY(Y, t, ay);
                }
            } else if (t == GRAPH_HORIZONTAL_SPAN_BAR || t == GRAPH_AREA) {
                const double z = zAt(curve, i);
                // The bar or area reaches from y to z in either direction, so the two are sorted
                // first: y = 5 and z = 2 give 2..5.
                if (std::isfinite(z))
                    mergeY(Range(std::min(Y, z), std::max(Y, z), t), ay);
                else
                    mergeY(Y, t, ay);
            } else {
                mergeY(Y, t, ay);
            }
        }
    }

    // These shapes are drawn from zero, so zero is merged as a minimum once all points are in. The
    // insert makes the side exist even when no point had a valid y.
    if (t == GRAPH_BAR || isHistogram(t) || t == GRAPH_AREA) {
        Range r = y(ay);
        r.mergeMin(0.0, t);
        m_y.insert(int(ay), r);
    } else if (t == GRAPH_HORIZONTAL_BAR) {
        Range r = x(ax);
        r.mergeMin(0.0, t);
        m_x.insert(int(ax), r);
    }
}

QString RangeCalculator::toString() const {
    QString text;
    for (auto it = m_x.constBegin(); it != m_x.constEnd(); ++it) {
        const int side = m_x.key(it.value());
        text += QStringLiteral("X [%1] %2\n")
                    .arg(QLatin1String(sideName(true, side == int(Qt::AlignBottom))),
                         it.value().toString());
    }
    for (auto it = m_y.constBegin(); it != m_y.constEnd(); ++it) {
        const int side = m_y.key(it.value());
        text += QStringLiteral("Y [%1] %2\n")
                    .arg(QLatin1String(sideName(false, side == int(Qt::AlignLeft))),
                         it.value().toString());
    }
    return text;
}
