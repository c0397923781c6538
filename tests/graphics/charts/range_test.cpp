// Value ranges and the range calculator. Every expected range is worked out
// by hand from the curve tables.
#include <cmath>
#include <limits>

#include "chartfixture.h"
#include "chartinterface/range.h"
#include "charts/rangecalculator.h"
#include "qttest.h"

using namespace chartfixture;

namespace {
// Sides of the chart as the calculator keys its ranges: x ranges are asked for by bottom or top, y
// ranges by left or right.
const Qt::Alignment B = Qt::AlignBottom, T = Qt::AlignTop, L = Qt::AlignLeft, R = Qt::AlignRight;
const double INF = std::numeric_limits<double>::infinity();

// NaN never equals itself, so two unset values are matched through isnan. The rest is compared
// exactly, so callers must expect the very value, type and padding that were stored.
bool samePoint(const RangePoint& p, double value, int type, double padding) {
    return (p.value == value || (std::isnan(p.value) && std::isnan(value))) &&
           p.graphType == type && p.padding == padding;
}
} // namespace

class RangeTest : public QObject {
    Q_OBJECT

  private slots:
    void constructorsAndFix() {
        Range empty;
        QVERIFY(empty.isEmpty());
        QVERIFY(samePoint(empty.min(), NaN, -1, 0.025));
        QCOMPARE(empty.toString(), QStringLiteral("nan [-0.025] -> nan [+0.025]"));
        // fix() turns the unset ends into a drawable range, 0 at the lower end and 1 at the upper.
        empty.fix();
        QCOMPARE(empty.minValue(), 0.0);
        QCOMPARE(empty.maxValue(), 1.0);

        Range one(4.0, 8);
        QVERIFY(samePoint(one.min(), 4.0, 8, 0.025) && samePoint(one.max(), 4.0, 8, 0.025));
        Range r(1.0, 2.5, 8);
        // The sign belongs to the end, not to the stored padding: both ends hold 0.025. That
        // padding does not move the padded bounds checked below, which stay at 1 and 2.5.
        QCOMPARE(r.toString(), QStringLiteral("1 [-0.025] -> 2.5 [+0.025]"));
        QCOMPARE(r.range(), 1.5);
        QCOMPARE(r.paddedMin(), 1.0);
        QCOMPARE(r.paddedMax(), 2.5);
        Range points(RangePoint{1, 3, 0.1}, RangePoint{2, 4, 0.2});
        QVERIFY(samePoint(points.min(), 1, 3, 0.1) && samePoint(points.max(), 2, 4, 0.2));
    }

    // Each row merges an incoming range into a held one. The graph types 8 and 13 show which side
    // each end came from.
    void mergeTable() {
        struct Case {
            const char* name;
            Range held;
            Range incoming;
            double min, max;
            int minType, maxType;
        };
        // Only the lower end is set here, so the upper one is still NaN and has to give way to
        // whatever finite maximum comes in.
        Range halfSet;
        halfSet.setMin(4.0, 8);
        // In the tie row the ends differ by 1e-13, which merge() treats as equal. The incoming 3 +
        // 1e-13 replaces the held 3 although it is larger, while the held 7 stays although 7 +
        // 1e-13 is larger. NaN and infinite ends leave the held ones alone.
        const Case cases[] = {
            {"into empty", Range(), Range(3, 7, 8), 3, 7, 8, 8},
            {"inside", Range(3, 7, 8), Range(5, 6, 13), 3, 7, 8, 8},
            {"around", Range(3, 7, 8), Range(2, 9, 13), 2, 9, 13, 13},
            {"tie takes incoming min, keeps held max", Range(3, 7, 8),
             Range(3 + 1e-13, 7 + 1e-13, 13), 3 + 1e-13, 7, 13, 8},
            {"unset max", halfSet, Range(2, 9, 13), 2, 9, 13, 13},
            {"NaN incoming", Range(3, 7, 8), Range(NaN, NaN, 13), 3, 7, 8, 8},
            {"infinite incoming", Range(3, 7, 8), Range(-INF, INF, 13), 3, 7, 8, 8},
        };
        for (const Case& c : cases) {
            Range r = c.held;
            r.merge(c.incoming);
            // The comparison is exact on purpose: with a tolerance, 3 and 3 + 1e-13 would look
            // alike and the tie row would prove nothing about the values.
            QVERIFY2(r.minValue() == c.min && r.maxValue() == c.max, c.name);
            QVERIFY2(r.min().graphType == c.minType && r.max().graphType == c.maxType, c.name);
        }
    }

    // A winning end brings its value, type and padding along together, unlike the setters, which
    // leave the held padding in place.
    void mergeKeepsWholePoints() {
        Range empty;
        Range padded(RangePoint{3, 8, 0.1}, RangePoint{7, 8, 0.2});
        empty.merge(padded);
        QVERIFY(samePoint(empty.min(), 3, 8, 0.1) && samePoint(empty.max(), 7, 8, 0.2));

        Range held(RangePoint{3, 8, 0.1}, RangePoint{7, 8, 0.2});
        held.mergeMin(RangePoint{3.0, 13, 0.5}); // a tie: incoming wins at the lower end
        QVERIFY(samePoint(held.min(), 3.0, 13, 0.5));
        held.mergeMax(RangePoint{7.0, 13, 0.5}); // a tie: held stays at the upper end
        QVERIFY(samePoint(held.max(), 7.0, 8, 0.2));

        // One set end is enough for a range not to be empty, even when its value is 0 and the
        // other end is still NaN.
        Range onlyMin;
        onlyMin.mergeMin(0.0, 1);
        QVERIFY(samePoint(onlyMin.min(), 0.0, 1, 0.025));
        QVERIFY(std::isnan(onlyMin.maxValue()));
        QVERIFY(!onlyMin.isEmpty());
    }

    // The last argument picks the end: true for the lower, false for the upper. With no finite
    // value on either side the result is a default point, 0 or 1 with type -1 and padding 0.025,
    // and the 5 and 0.3 passed in are dropped. A single finite point wins whole, from either
    // position.
    void compareUnsetPoints() {
        const RangePoint unset{NaN, 5, 0.3};
        QVERIFY(samePoint(Range::compare(unset, unset, true), 0.0, -1, 0.025));
        QVERIFY(samePoint(Range::compare(unset, RangePoint{INF, 5, 0.3}, false), 1.0, -1, 0.025));
        QVERIFY(samePoint(Range::compare(unset, RangePoint{2, 5, 0.3}, true), 2, 5, 0.3));
        QVERIFY(samePoint(Range::compare(RangePoint{2, 5, 0.3}, unset, false), 2, 5, 0.3));
    }

    void settersKeepWhatTheyShould() {
        Range r(RangePoint{1, 8, 0.1}, RangePoint{2, 8, 0.2});
        // Type -1 means no type: the held 8 survives, whereas the 13 given to setMax below
        // replaces it.
        r.setMin(0.5, -1);
        QVERIFY(samePoint(r.min(), 0.5, 8, 0.1));
        r.setMax(3.0, 13);
        QVERIFY(samePoint(r.max(), 3.0, 13, 0.2));
        // Values and types are taken over, but the incoming padding of 0.9 is ignored and the held
        // 0.1 and 0.2 remain.
        r.setMinMax(Range(RangePoint{-1, 20, 0.9}, RangePoint{9, 21, 0.9}));
        QVERIFY(samePoint(r.min(), -1, 20, 0.1) && samePoint(r.max(), 9, 21, 0.2));
        // Equality allows for rounding and ignores the graph type, here 8 against 3. A difference
        // of 1e-9 is already too large.
        QVERIFY(Range(1, 2, 8) == Range(1 + 1e-13, 2, 3));
        QVERIFY(Range(1, 2, 8) != Range(1 + 1e-9, 2, 8));
    }
};

class RangeCalculatorTest : public QObject {
    Q_OBJECT

    static void checkRange(const Range& r, double min, double max, const char* what) {
        // The tolerance absorbs rounding in sums such as 3 + 0.4. An unset end fails the check,
        // because a comparison with NaN is false.
        QVERIFY2(std::fabs(r.minValue() - min) < 1e-9 && std::fabs(r.maxValue() - max) < 1e-9,
                 qPrintable(QStringLiteral("%1: got %2").arg(what, r.toString())));
    }

  private slots:
    // The point at x 1 has no y value, yet its x still counts, so the x range starts at 1 and not
    // at 2.
    void xyCurves() {
        GraphRecord g;
        g.xy(0, GRAPH_XY, {3, 1, 2}, {5, NaN, 7});
        RangeCalculator calc(g.graph());
        checkRange(calc.x(B), 1, 3, "x with a NaN y");
        checkRange(calc.y(L), 5, 7, "y");
        QCOMPARE(calc.alignments(), (QList<Qt::Alignment>{B, L}));
    }

    void nullAndEmptyArrays() {
        GraphRecord g;
        qwtCurve& c = g.xy(0, GRAPH_XY, {}, {1, 2, 3, 4});
        c.xData = nullptr;
        // With no array behind it the length still counts, and the positions run from 1 to 4.
        c.xLength = 4;
        RangeCalculator counted(g.graph());
        checkRange(counted.x(B), 1, 4, "a count without values");
        c.xLength = 0;
        RangeCalculator none(g.graph());
        QVERIFY(!none.xExists(B));
        QVERIFY(none.yExists(L));
    }

    void graphTypeTable() {
        struct Case {
            const char* name;
            int type;
            // The lists only refer to arrays that live as long as the table, so the rows are read
            // in place and must not outlive it.
            std::initializer_list<double> x, y, z, v;
            double barWidth;
            double xMin, xMax, yMin, yMax;
        };
        // Bars reach half their width past the outer positions: 1 - 0.4 and 3 + 0.4. Histogram
        // bins do the same with half a bin, and a fifth edge or the spacing 3 to 4 gives the last
        // bin the same width. Percentages divide by the sum of the counts present: 3 / (1 + 3) is
        // 0.75. Error bars use magnitudes, with v as the upper length when given: 10 - 2 is 8 and
        // 20 + 4 is 24. A point without its z counts bare, as the 30 does. Polar x is 0 to 360
        // whatever the angles.
        const Case cases[] = {
            {"bar", GRAPH_BAR, {1, 2, 3}, {2, 5, 4}, {}, {}, 0.8, 0.6, 3.4, 0, 5},
            {"histogram with a closing edge",
             GRAPH_HIST,
             {1, 2, 3, 4, 5},
             {2, 3, 1, 4},
             {},
             {},
             0,
             0.5,
             4.5,
             0,
             4},
            {"histogram, last bin from the pair before",
             GRAPH_HIST,
             {1, 2, 3, 4},
             {2, 3, 1, 4},
             {},
             {},
             0,
             0.5,
             4.5,
             0,
             4},
            {"percentage histogram",
             GRAPH_HIST_PERCENT,
             {1, 2, 3},
             {1, 1, 2},
             {},
             {},
             0,
             0.5,
             3.5,
             0,
             0.5},
            {"percentage histogram, a missing count",
             GRAPH_HIST_PERCENT,
             {1, 2, 3},
             {1, NaN, 3},
             {},
             {},
             0,
             0.5,
             3.5,
             0,
             0.75},
            {"error bar without v", GRAPH_ERROR_BAR, {1}, {10}, {2}, {}, 0, 1, 1, 8, 12},
            {"error bar, negative z", GRAPH_ERROR_BAR, {1}, {10}, {-2}, {}, 0, 1, 1, 8, 12},
            {"error bar with v",
             GRAPH_ERROR_BAR,
             {1, 2},
             {10, 20},
             {2, 1},
             {3, -4},
             0,
             1,
             2,
             8,
             24},
            {"error bar, z shorter than y",
             GRAPH_ERROR_BAR,
             {1, 2},
             {10, 30},
             {2},
             {},
             0,
             1,
             2,
             8,
             30},
            {"area from z to y", GRAPH_AREA, {1, 2}, {5, 6}, {7, NaN}, {}, 0, 1, 2, 0, 7},
            {"polar", GRAPH_POLAR, {10, 20}, {1, 2}, {}, {}, 0, 0, 360, 1, 2},
            {"vertical spanning bar",
             GRAPH_VERTICAL_SPAN_BAR,
             {2, 3},
             {1, 1},
             {5, 6},
             {},
             0,
             2,
             6,
             0,
             1},
        };
        for (const Case& c : cases) {
            GraphRecord g;
            qwtCurve& curve = g.xy(0, c.type, c.x, c.y);
            curve.barWidth = c.barWidth;
            // Arrays a row leaves empty are not attached, so the curve is calculated as one
            // without them.
            if (c.z.size()) g.z(0, c.z);
            if (c.v.size()) g.v(0, c.v);
            RangeCalculator calc(g.graph());
            checkRange(calc.x(B), c.xMin, c.xMax, c.name);
            checkRange(calc.y(L), c.yMin, c.yMax, c.name);
        }
    }

    // A lone bin has no neighbour to take a width from, so its x range stays the single value 2,
    // while the height still starts from 0.
    void singleHistogramBin() {
        GraphRecord g;
        g.xy(0, GRAPH_HIST, {2}, {3});
        RangeCalculator calc(g.graph());
        checkRange(calc.x(B), 2, 2, "one bin");
        checkRange(calc.y(L), 0, 3, "one bin's height");
    }

    void frequencyHistogramSwapsRoles() {
        // Type 12 keeps its bin positions in y and its heights in x.
        GraphRecord g;
        // All three positions count although there are two heights: 1 - 0.5 to 3 + 0.5.
        g.xy(0, GRAPH_HIST_FREQUENCY, {4, 6}, {1, 2, 3});
        RangeCalculator calc(g.graph());
        checkRange(calc.x(B), 0.5, 3.5, "bin positions from y");
        checkRange(calc.y(L), 0, 6, "heights from x");
    }

    void categoryPositions() {
        GraphRecord g;
        g.xy(0, GRAPH_XY, {}, {1, 2, 3, 4, 5});
        // Labels are placed by index from 0, so five of them end at 4; a count without values
        // starts at 1 instead.
        g.xLabels(0, {"a", "b", "c", "d", "e"});
        RangeCalculator labels(g.graph());
        checkRange(labels.x(B), 0, 4, "five labels");

        GraphRecord span;
        // The x values, 9 among them, play no part: the three bars stand at indexes 0 to 2. The
        // other axis covers both y and z.
        span.xy(0, GRAPH_HORIZONTAL_SPAN_BAR, {0, 0, 9}, {1, 1, 5});
        span.z(0, {1, 1, 3});
        RangeCalculator hs(span.graph());
        checkRange(hs.x(B), 0, 2, "positions on x");
        checkRange(hs.y(L), 1, 5, "3..5 from index 2");
    }

    void contourTakesAxisRecords() {
        GraphRecord g(2);
        // The point at 100 would stretch both ranges if the curve's own data were read.
        g.xy(0, GRAPH_CONTOUR, {100}, {100});
        g.graph()->xAxis[0].rangeMin = -1;
        g.graph()->xAxis[0].rangeMax = 2;
        g.graph()->yAxis[0].rangeMin = 3;
        g.graph()->yAxis[0].rangeMax = 4;
        RangeCalculator calc(g.graph());
        checkRange(calc.x(B), -1, 2, "contour x");
        checkRange(calc.y(L), 3, 4, "contour y");
    }

    void timeSeriesOwnsTheXAxis() {
        GraphRecord g(2);
        g.xy(0, GRAPH_TIME_SERIES_HF, {1, 2}, {1, 2});
        // This curve's x values lie far outside the time series, so they would show at once if
        // they were merged; its y values do widen the shared y range.
        g.xy(1, GRAPH_XY, {5000, 9000}, {-1, 3});
        RangeCalculator calc(g.graph());
        checkRange(calc.x(B), 1000, 2000, "seconds as milliseconds, XY x ignored");
        checkRange(calc.y(L), -1, 3, "y of both");
    }

    void mergeRuleAndSides() {
        RangeCalculator calc;
        // The bounds come in the wrong order and are exchanged, giving 2 to 9.
        calc.mergeX(Range(9, 2, 8), B);
        checkRange(calc.x(B), 2, 9, "exchanged");
        calc.mergeY(Range(1, 2, 8), R);
        calc.mergeX(Range(0, 1, 8), T);
        calc.mergeY(Range(0, 1, 8), L);
        // The order is fixed as top, bottom, left, right and does not follow the order of the
        // merges above.
        QCOMPARE(calc.alignments(), (QList<Qt::Alignment>{T, B, L, R}));
        // Padding is set on one end of one side, and the text below shows the other ends still at
        // 0.025.
        calc.padAxisMin(0.1, B);
        calc.padAxisMax(0.2, R);
        QCOMPARE(calc.x(B).min().padding, 0.1);
        QCOMPARE(calc.y(R).max().padding, 0.2);
        QCOMPARE(calc.toString(), QStringLiteral("X [Top] 0 [-0.025] -> 1 [+0.025]\n"
                                                 "X [Bottom] 2 [-0.1] -> 9 [+0.025]\n"
                                                 "Y [Left] 0 [-0.025] -> 1 [+0.025]\n"
                                                 "Y [Right] 1 [-0.025] -> 2 [+0.2]\n"));

        RangeCalculator other;
        other.mergeX(Range(-5, 0, 8), B);
        other.mergeY(Range(0, 10, 8), R);
        // Sides are merged pairwise: bottom 2 to 9 with -5 to 0, right 1 to 2 with 0 to 10.
        calc.merge(other);
        checkRange(calc.x(B), -5, 9, "merged x");
        checkRange(calc.y(R), 0, 10, "merged y");
        // contains() also finds a side that holds only a y range, while xExists() looks for an x
        // range there.
        QVERIFY(calc.contains(R) && !calc.xExists(R));
        calc.clear();
        QVERIFY(calc.isEmpty());
        // Asking for a side that has no range yields an empty one.
        QVERIFY(calc.x(B).isEmpty());
    }
};

ORVIK_QT_TEST(RangeTest)
ORVIK_QT_TEST(RangeCalculatorTest)
#include "range_test.moc"
