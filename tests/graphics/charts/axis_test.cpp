// Chart axes and the axis manager: the kind of Qt axis each first curve
// gets, date tokens, tick intervals, logarithmic decades, fixed ranges and
// the axes added to a chart that already had curves.
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>

#include "chartfixture.h"
#include "charts/chartsaxismanager.h"
#include "charts/chartsaxisx.h"
#include "charts/chartsaxisy.h"
#include "charts/qtext/axisext.h"
#include "charts/rangecalculator.h"
#include "qttest.h"

using namespace chartfixture;
using namespace QtCharts;

namespace {
// Checks axes at two levels. The first test class builds an X or Y wrapper straight from one
// plotAxis record and one curve, then casts the wrapper's Qt axis to its concrete kind to read
// ticks and bounds. The second passes whole graph records to a chart's axis manager through
// updateAxes() and compares the wrappers it keeps per alignment with the axes the chart holds. In
// both, a record has to be filled before the constructor or updateAxes() reads it, while ranges
// taken from data arrive later through updateRange() or modifyRange().
const Qt::Alignment B = Qt::AlignBottom, T = Qt::AlignTop, L = Qt::AlignLeft, R = Qt::AlignRight;

// The curve carries no data, since the axis constructors are tested here on type, label flags and
// time unit. Unit 2 counts calendar months, and dateTimeAxis() relies on that default for its
// monthly curve.
qwtCurve curveOf(int type, int labelsX = 0, int labelsY = 0) {
    qwtCurve c{};
    c.graphType = type;
    c.useStringLabelsX = labelsX;
    c.useStringLabelsY = labelsY;
    c.tsTimeUnit = 2;
    return c;
}

// Midnight is taken in UTC so that the expected values do not shift with the time zone of the
// machine running the tests.
qint64 utcMsecs(int y, int mo, int d) {
    return QDateTime(QDate(y, mo, d), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
}
} // namespace

// These tests need no chart or manager. Records and curves are declared ahead of the wrappers that
// receive their addresses, so they are destroyed after them.
class ChartsAxisTest : public QObject {
    Q_OBJECT

  private slots:
    void kindsByFirstCurve() {
        struct Case {
            int type, labelsX, labelsY, x, y;
        };
        using A = AbstractChartsAxis;
        // String labels win over a logarithmic scale, but only on their own axis: GRAPH_LOG_X with
        // labelsX set gets categories on X and keeps plain values on Y. Horizontal bars swap the
        // two kinds that GRAPH_BAR gets.
        const Case cases[] = {
            {GRAPH_XY, 0, 0, A::Value, A::Value},
            {GRAPH_BAR, 0, 0, A::BarCategory, A::Value},
            {GRAPH_BOX, 0, 0, A::BarCategory, A::Value},
            {GRAPH_HORIZONTAL_BAR, 0, 0, A::Value, A::BarCategory},
            {GRAPH_LOG_LOG, 0, 0, A::LogValue, A::LogValue},
            {GRAPH_LOG_X, 0, 0, A::LogValue, A::Value},
            {GRAPH_LOG_X, 1, 0, A::BarCategory, A::Value},
            {GRAPH_LOG_Y, 0, 0, A::Value, A::LogValue},
            {GRAPH_LOG_Y, 0, 1, A::Value, A::BarCategory},
            {GRAPH_TIME_SERIES, 0, 0, A::DateTime, A::Value},
            {GRAPH_TIME_SERIES_HF, 0, 0, A::DateTime, A::Value},
            {GRAPH_TIME_SERIES_LOG, 0, 0, A::DateTime, A::LogValue},
            {GRAPH_POLAR, 0, 0, A::Value, A::Value},
            {GRAPH_SCATTER, 0, 0, A::Value, A::Value},
        };
        for (const Case& c : cases) {
            plotAxis record{};
            const qwtCurve curve = curveOf(c.type, c.labelsX, c.labelsY);
            ChartsAxisX x(&record, &curve);
            ChartsAxisY y(&record, &curve);
            // The text shown on failure is the number of the curve type alone, so the rows that
            // differ only in their label flags print the same one.
            const QByteArray what = QByteArray::number(c.type);
            QVERIFY2(x.type() == c.x, what);
            QVERIFY2(y.type() == c.y, what);
            QCOMPARE(x.orientation(), AbstractChartsAxis::Horizontal);
            QCOMPARE(y.orientation(), AbstractChartsAxis::Vertical);
        }
    }

    void polarAndValueTicks() {
        plotAxis record{};
        record.ticMajor = -1;
        const qwtCurve polar = curveOf(GRAPH_POLAR);
        ChartsAxisX angle(&record, &polar);
        // The cast is unchecked and relies on the kinds proved in kindsByFirstCurve(): a polar
        // curve gets a value axis on X. If that table changes, the casts in the other tests have
        // to follow.
        QCOMPARE(static_cast<QValueAxis*>(angle.axis())->tickCount(), 9);
        QCOMPARE(static_cast<QValueAxis*>(angle.axis())->labelFormat(), QStringLiteral("%d"));
        QVERIFY(!angle.testAxisAttribute(AbstractChartsAxis::NiceNumbers));

        // The same record with ticMajor -1 gives an ordinary curve 6 ticks and nice numbers, so
        // the polar 9 comes from the curve type and not from the record.
        const qwtCurve xy = curveOf(GRAPH_XY);
        ChartsAxisY automatic(&record, &xy);
        QCOMPARE(static_cast<QValueAxis*>(automatic.axis())->tickCount(), 6);
        QVERIFY(automatic.testAxisAttribute(AbstractChartsAxis::NiceNumbers));

        // With ticMajor 0 the axis keeps Qt's own tick counts, and the 3 minor ticks asked for are
        // not applied either. Comparing with a fresh QValueAxis avoids writing Qt's defaults into
        // the test.
        plotAxis left{};
        left.ticMajor = 0;
        left.ticMinor = 3;
        ChartsAxisY qtDefault(&left, &xy);
        const QValueAxis fresh;
        QCOMPARE(static_cast<QValueAxis*>(qtDefault.axis())->tickCount(), fresh.tickCount());
        QCOMPARE(static_cast<QValueAxis*>(qtDefault.axis())->minorTickCount(),
                 fresh.minorTickCount());

        // An explicit interval turns nice numbers off and anchors dynamic ticks at the first
        // labelled value. On the range 0.13 to 9.7 set below, the ticks therefore fall at 1, 3.5,
        // 6 and 8.5.
        plotAxis interval{};
        interval.ticInterval = 2.5;
        interval.firstLabeled = 1.0;
        ChartsAxisY stepped(&interval, &xy);
        QVERIFY(!stepped.testAxisAttribute(AbstractChartsAxis::NiceNumbers));
        auto* value = static_cast<QValueAxis*>(stepped.axis());
        QCOMPARE(value->tickInterval(), 2.5);
        QCOMPARE(AxisExt::firstValueShown(value), 1.0);
        QCOMPARE(value->tickAnchor(), 1.0);
        QCOMPARE(value->tickType(), QValueAxis::TicksDynamic);
        stepped.setRange(0.13, 9.7);
        QCOMPARE(value->min(), 0.13); // no nice numbers: the range stays
        QCOMPARE(value->tickType(), QValueAxis::TicksDynamic);
        // An interval that would lay out millions of ticks gives way to the fixed count.
        stepped.setRange(0.0, 1e7);
        QCOMPARE(value->tickType(), QValueAxis::TicksFixed);
        // The fixed count is not permanent: 100 / 2.5 is only 40 steps, so the same axis goes back
        // to its interval. At 1e7 it would have been 4 million.
        stepped.setRange(0.0, 100.0);
        QCOMPARE(value->tickType(), QValueAxis::TicksDynamic);
    }

    void rangesByKind() {
        plotAxis record{};
        const qwtCurve xy = curveOf(GRAPH_XY);
        ChartsAxisY value(&record, &xy);
        // A range of no width is opened by a half on either side, 5..5 becoming 4.5..5.5, while a
        // range with a width is taken as it is.
        value.updateRange(Range(5, 5, 8));
        auto* v = static_cast<QValueAxis*>(value.axis());
        QCOMPARE(v->min(), 4.5);
        QCOMPARE(v->max(), 5.5);
        value.updateRange(Range(-1, 3, 8));
        QCOMPARE(v->min(), -1.0);
        QCOMPARE(v->max(), 3.0);

        const qwtCurve loglog = curveOf(GRAPH_LOG_LOG);
        ChartsAxisY log(&record, &loglog);
        auto* l = static_cast<QLogValueAxis*>(log.axis());
        struct LogCase {
            double lo, hi, min, max;
        };
        // Whole decades; bounds of zero or less give way to the positive one.
        const LogCase logs[] = {
            {3, 250, 1, 1000}, {0, 250, 100, 1000}, {-5, 0, 1, 10}, {0.02, 0.5, 0.01, 1}};
        // One axis serves all the cases, so no result may depend on the range before it. For
        // 0..250 the lower bound is replaced by 250, whose decade is 100..1000; for -5..0 there is
        // no positive bound to use and the axis falls back to 1..10.
        for (const LogCase& c : logs) {
            log.updateRange(Range(c.lo, c.hi, 14));
            // qFuzzyCompare() is relative and would be useless against zero, which is why it suits
            // these bounds: none of the expected ones is zero.
            QVERIFY2(qFuzzyCompare(l->min(), c.min) && qFuzzyCompare(l->max(), c.max),
                     qPrintable(QStringLiteral("%1..%2 -> %3..%4")
                                    .arg(c.lo)
                                    .arg(c.hi)
                                    .arg(l->min())
                                    .arg(l->max())));
        }

        const qwtCurve bar = curveOf(GRAPH_BAR);
        ChartsAxisX category(&record, &bar);
        auto* cat = static_cast<QBarCategoryAxis*>(category.axis());
        category.updateRange(Range(0, 2, 1)); // no categories: left alone
        QVERIFY(cat->min().isEmpty());
        cat->append({"North", "South", "East"});
        // The axis is narrowed to one category first, so the update has something to undo. The
        // numbers -10..10 are not positions here: the axis simply shows its whole list again, from
        // North to East.
        cat->setRange("South", "South");
        category.updateRange(Range(-10, 10, 1));
        QCOMPARE(cat->min(), QStringLiteral("North"));
        QCOMPARE(cat->max(), QStringLiteral("East"));
    }

    void fixedRanges() {
        plotAxis record{};
        const qwtCurve xy = curveOf(GRAPH_XY);
        ChartsAxisY axis(&record, &xy);
        // Equal bounds do not fix a range. A zeroed record, with both its bounds at 0, thus leaves
        // the axis free to follow the data.
        axis.setFixedRange(3.0, 3.0);
        QVERIFY(!axis.isFixedRange());
        axis.setFixedRange(0.0, 10.0);
        QVERIFY(axis.isFixedRange());
        QCOMPARE(axis.range().minValue(), 0.0);
        QCOMPARE(axis.range().maxValue(), 10.0);
    }

    void dateFormatsAndIntervals() {
        // Month and minute tokens are easily mixed up: MO has to become Qt's MM and MI its mm, as
        // Qt tells the two apart by case alone.
        QCOMPARE(ChartsAxisX::dateFormat("YYYY-MO-DD:HH:MI:SS"),
                 QStringLiteral("yyyy-MM-dd:hh:mm:ss"));
        QCOMPARE(ChartsAxisX::dateFormat("DD/MO/YR"), QStringLiteral("dd/MM/yy"));

        struct Case {
            int unit;
            qint64 n;
            int interval;
        };
        // In the rows worked out below, k is n / 8 in whole numbers, 2500 / 8 giving 312, and the
        // interval is the first suitable multiple not below it. Over the whole table the intervals
        // leave between about 4 steps (100 by 24) and about 12 (35 by 3).
        const Case cases[] = {
            {2, 100, 24},   {2, 3000, 480}, {2, 5, 1},      {2, 18, 2}, {2, 1920, 240},
            {2, 2500, 360}, {5, 400, 50},   {5, 181, 25},   {1, 44, 5}, {9, 90, 10},
            {3, 839, 120},  {3, 840, 120},  {3, 4000, 500}, {0, 35, 3}, {4, 5, 1},
        };
        // 2500 months: k = 312, multiples 360 (of 120) and 600 (of 300).
        // 840 quarters: k = 105, multiples 120 (of 40) and 200 (of 100).
        // 4000 quarters: k = 500, already a multiple of 100.
        for (const Case& c : cases)
            QVERIFY2(ChartsAxisX::autoTickInterval(c.unit, c.n) == c.interval,
                     qPrintable(QStringLiteral("unit %1, %2 ticks").arg(c.unit).arg(c.n)));
    }

    void dateTimeAxis() {
        plotAxis record{};
        std::strcpy(record.ticLabelFormat, "MO/YYYY");
        // The first label is a date packed into the digits of a number, year first and seconds
        // last. Fourteen digits are still exact in a double.
        record.firstLabeled = 20200115000000.0;
        qwtCurve monthly = curveOf(GRAPH_TIME_SERIES);
        ChartsAxisX axis(&record, &monthly);
        auto* date = static_cast<QDateTimeAxis*>(axis.axis());
        QCOMPARE(AxisExt::dateFormat(date), QStringLiteral("MM/yyyy"));
        QCOMPARE(axis.timeSeriesUnit(), 2);
        // The record's ticInterval is 0, which leaves the interval to be worked out from the range
        // on each updateRange().
        QVERIFY(axis.timeSeriesAutoInterval());
        QCOMPARE(AxisExt::intervalType(date), 2);
        QCOMPARE(AxisExt::firstDisplayDate(date), utcMsecs(2020, 1, 15));

        // January 2000 to April 2008: 100 calendar months counted inclusively.
        axis.updateRange(Range(double(utcMsecs(2000, 1, 1)), double(utcMsecs(2008, 4, 1)), 20));
        QCOMPARE(AxisExt::dateTickCount(date), 100);
        // This is the first row of the table in dateFormatsAndIntervals(): unit 2 with 100 ticks
        // gives 24.
        QCOMPARE(AxisExt::tickInterval(date), 24);
        QCOMPARE(date->min().toMSecsSinceEpoch(), utcMsecs(2000, 1, 1));
        // A range set from numbers reaches the axis as the date-times they count.
        axis.setRange(double(utcMsecs(2001, 1, 1)), double(utcMsecs(2002, 1, 1)));
        QCOMPARE(date->min().toMSecsSinceEpoch(), utcMsecs(2001, 1, 1));
        QCOMPARE(date->max().toMSecsSinceEpoch(), utcMsecs(2002, 1, 1));

        // Milliseconds over ten years: the count handed to the axis is bounded.
        plotAxis fine{};
        fine.ticInterval = 7;
        qwtCurve hf = curveOf(GRAPH_TIME_SERIES_HF);
        hf.tsTimeUnit = 9;
        // For the high-frequency type the first label is read as seconds and not as a packed date,
        // so 1.5 becomes 1500 milliseconds.
        fine.firstLabeled = 1.5;
        ChartsAxisX ms(&fine, &hf);
        auto* msAxis = static_cast<QDateTimeAxis*>(ms.axis());
        QCOMPARE(AxisExt::firstDisplayDate(msAxis), qint64(1500));
        ms.updateRange(Range(0.0, double(utcMsecs(1980, 1, 1)), 24));
        // The ten years hold 315,532,800,000 milliseconds, far more than an int can count, so the
        // bound has to be applied before the value is narrowed to a tick count. The interval of 7
        // given in the record stays as it is.
        QCOMPARE(AxisExt::dateTickCount(msAxis), 1000);
        QCOMPARE(AxisExt::tickInterval(msAxis), 7);
    }
};

// The chart is the test fixture's TestChart, whose lateAxes list records the axes reported as
// added after the first graph.
class ChartsAxisManagerTest : public QObject {
    Q_OBJECT

  private slots:
    void oneWrapperPerAlignment() {
        TestChart chart;
        GraphRecord g(2);
        g.xy(0, GRAPH_XY, {1, 2}, {1, 2});
        g.xy(1, GRAPH_XY, {1, 2}, {3, 4});
        ChartsAxisManager* axes = chart.axisManager();
        // Both curves use the bottom and left sides, so they share two wrappers instead of getting
        // four.
        axes->updateAxes(g.graph());
        QCOMPARE(axes->axes().size(), 2);
        QVERIFY(axes->axisX(B) && axes->axisY(L));
        // axisX() and axisY() also check the direction: the bottom side has a wrapper, yet asking
        // for it as a Y axis gives null.
        QVERIFY(!axes->axisY(B) && !axes->axis(T));
        QCOMPARE(chart.chartAxis(B), axes->axis(B)->axis());
        QVERIFY(axes->containsType(AbstractChartsAxis::Value));
        QVERIFY(!axes->containsType(AbstractChartsAxis::DateTime));
        QVERIFY(axes->containsAxis(axes->axis(L)->axis()));
        QVERIFY(chart.lateAxes.empty());
        axes->clear();
        QVERIFY(!axes->axis(B) && !axes->isInitialized());
        QVERIFY(chart.axes().isEmpty());
    }

    void selectorsAboveOneNameTheSecondRecord() {
        TestChart chart;
        GraphRecord g;
        qwtCurve& c = g.xy(0, GRAPH_XY, {1}, {1});
        // Neither selector is used as an index: 7 leads to the top axis and -3 to the right one.
        // The bounds 2..4 set in xAxis[1] show up on the top axis, which proves which record was
        // read.
        c.whichXAxis = 7;
        c.whichYAxis = -3;
        g.graph()->xAxis[1].rangeMin = 2;
        g.graph()->xAxis[1].rangeMax = 4;
        chart.axisManager()->updateAxes(g.graph());
        AbstractChartsAxis* top = chart.axisManager()->axis(T);
        QVERIFY(top && chart.axisManager()->axis(R));
        QVERIFY(top->isFixedRange());
        QCOMPARE(top->range().maxValue(), 4.0);
    }

    void lateAxesCopyTheOppositeLook() {
        TestChart chart;
        GraphRecord first;
        first.xy(0, GRAPH_XY, {1}, {1});
        ChartsAxisManager* axes = chart.axisManager();
        axes->updateAxes(first.graph());
        // A red pen of width 3 and green labels stand out from the usual look, so finding them on
        // the top axis shows they were copied from the bottom one.
        QPen grid(Qt::red, 3);
        axes->axis(B)->axis()->setGridLinePen(grid);
        axes->axis(B)->axis()->setLabelsColor(Qt::green);

        GraphRecord second;
        qwtCurve& c = second.xy(0, GRAPH_XY, {1}, {1});
        c.whichXAxis = 1;
        axes->updateAxes(second.graph());
        QCOMPARE(chart.lateAxes.size(), size_t(1));
        QCOMPARE(chart.lateAxes[0].alignment, T);
        QCOMPARE(chart.lateAxes[0].orientation, 0);
        QCOMPARE(axes->axis(T)->axis()->gridLinePen(), grid);
        QCOMPARE(axes->axis(T)->axis()->labelsColor(), QColor(Qt::green));

        // With settings applied on add, the axis is not late.
        TestChart other;
        // A new chart is needed because the first one already has its top axis. Loading the first
        // graph again gives this one bottom and left axes, so that the top axis is once more an
        // addition.
        other.axisManager()->updateAxes(first.graph());
        second.graph()->applySettingsOnAdd = 1;
        other.axisManager()->updateAxes(second.graph());
        QVERIFY(other.lateAxes.empty());
        QVERIFY(other.axisManager()->axis(T)->axis()->gridLinePen() != grid);
    }

    void fixedRangesFromRecords() {
        TestChart chart;
        GraphRecord g;
        g.xy(0, GRAPH_XY, {1, 50}, {1, 50});
        g.graph()->yAxis[0].rangeMin = 0;
        g.graph()->yAxis[0].rangeMax = 10;
        // Equal bounds on the X record leave the bottom axis unfixed, so one graph covers both a
        // fixed and a free axis.
        g.graph()->xAxis[0].rangeMin = 5;
        g.graph()->xAxis[0].rangeMax = 5;
        ChartsAxisManager* axes = chart.axisManager();
        axes->updateAxes(g.graph());
        QVERIFY(axes->axis(L)->isFixedRange());
        QVERIFY(!axes->axis(B)->isFixedRange());
        const RangeCalculator calc(g.graph());
        // The flag decides whether fixed ranges give way. With false the left axis stays at 10
        // although the data run to 50; with true, below, it has to reach the data. The checks ask
        // for at least 50, which leaves room for rounding outwards.
        axes->modifyRange(calc, false);
        auto* left = static_cast<QValueAxis*>(axes->axis(L)->axis());
        auto* bottom = static_cast<QValueAxis*>(axes->axis(B)->axis());
        QCOMPARE(left->max(), 10.0);
        QVERIFY(bottom->max() >= 50.0);
        axes->modifyRange(calc, true);
        QVERIFY(left->max() >= 50.0);
    }

    void dateFixedRangeInMilliseconds() {
        TestChart chart;
        GraphRecord g;
        g.xy(0, GRAPH_TIME_SERIES, {20200101000000.0}, {1}).tsTimeUnit = 5;
        // The bounds are packed dates, while a date axis counts milliseconds, so they have to be
        // converted one by one. Their plain difference is 10,000,000, but the ten days between
        // them last 864,000,000 milliseconds.
        g.graph()->xAxis[0].rangeMin = 20200101000000.0;
        g.graph()->xAxis[0].rangeMax = 20200111000000.0;
        chart.axisManager()->updateAxes(g.graph());
        AbstractChartsAxis* x = chart.axisManager()->axis(B);
        QCOMPARE(x->type(), int(AbstractChartsAxis::DateTime));
        QVERIFY(chart.axisManager()->containsType(AbstractChartsAxis::DateTime));
        QCOMPARE(x->range().minValue(), double(utcMsecs(2020, 1, 1)));
        QCOMPARE(x->range().maxValue(), double(utcMsecs(2020, 1, 11)));
    }

    void heldAxisMakesWayForTheWrapper() {
        TestChart chart;
        auto* stray = new QValueAxis;
        // The axis goes to the chart behind the manager's back, so the manager has no wrapper for
        // it. The chart takes ownership, and the test must not delete it.
        chart.addAxis(stray, Qt::AlignBottom);
        // A QPointer turns null if the axis is deleted during the update, so the check below holds
        // whether the axis was destroyed or only taken off the chart.
        QPointer<QValueAxis> watch(stray);
        GraphRecord g;
        g.xy(0, GRAPH_XY, {1}, {1});
        chart.axisManager()->updateAxes(g.graph());
        QVERIFY(!chart.axes().contains(watch.data()));
        QCOMPARE(chart.chartAxis(B), chart.axisManager()->axis(B)->axis());
    }
};

// Both classes carry Q_OBJECT inside a source file, so the generated moc code has to be included
// here, after their definitions.
ORVIK_QT_TEST(ChartsAxisTest)
ORVIK_QT_TEST(ChartsAxisManagerTest)
#include "axis_test.moc"
