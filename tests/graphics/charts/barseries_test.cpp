// Bar, histogram and horizontal bar curves: where each bar stands (category
// assignment on fresh and filled axes, duplicates, blanks), which curves
// share a series and what the first one fixes, histogram heights and widths,
// and the bars drawn at their positions, side by side and stacked.
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QStackedBarSeries>
#include <QtCore/QElapsedTimer>

#include <cstring>
#include <ctime>

#include "chartfixture.h"
#include "charts/qtext/barsetext.h"
#include "qttest.h"

using namespace chartfixture;
using namespace QtCharts;

namespace {

QList<QAbstractBarSeries*> barSeries(QChart* chart) {
    QList<QAbstractBarSeries*> result;
    for (QAbstractSeries* s : chart->series())
        if (auto* b = qobject_cast<QAbstractBarSeries*>(s)) result.append(b);
    return result;
}

QList<double> positions(const QBarSet* set) {
    QList<double> result;
    for (const QPointF& p : BarSetExt::points(set)) result.append(p.x());
    return result;
}

QList<double> heights(const QBarSet* set) {
    QList<double> result;
    for (const QPointF& p : BarSetExt::points(set)) result.append(p.y());
    return result;
}

QStringList categories(QChart* chart, Qt::Orientation o = Qt::Horizontal) {
    for (QAbstractAxis* a : chart->axes(o))
        if (auto* c = qobject_cast<QBarCategoryAxis*>(a)) return c->categories();
    return {};
}

void fill(qwtCurve& c, const char* colour) {
    c.fillPattern = 1;
    c.fillOpacity = 100;
    c.lineThick = 0;
    std::strcpy(c.fillColor, colour);
    std::strcpy(c.lineColor, colour);
    c.barWidth = 0.8;
}

bool near(QRgb pixel, QColor wanted) {
    const QColor p(pixel);
    return std::abs(p.red() - wanted.red()) < 30 && std::abs(p.green() - wanted.green()) < 30 &&
           std::abs(p.blue() - wanted.blue()) < 30;
}

} // namespace

class BarSeriesTest : public QObject {
    Q_OBJECT

  private slots:
    void freshCategoryAxisTakesThePositionsAsTexts() {
        TestChart chart;
        GraphRecord g(2);
        g.xy(0, GRAPH_BAR, {1, 2, 3}, {4, 5, 6});
        g.xy(1, GRAPH_BAR, {1, 2, 3}, {1, 2, 3});
        chart.loadGraph(g.graph());
        QCOMPARE(categories(&chart), (QStringList{"1", "2", "3"}));
        const QList<QAbstractBarSeries*> series = barSeries(&chart);
        QCOMPARE(series.size(), 1);
        QCOMPARE(series.first()->count(), 2);
        QCOMPARE(positions(series.first()->barSets().at(0)), (QList<double>{0, 1, 2}));
        QCOMPARE(positions(series.first()->barSets().at(1)), (QList<double>{0, 1, 2}));
        QCOMPARE(heights(series.first()->barSets().at(0)), (QList<double>{4, 5, 6}));
    }

    void duplicatesOnAFreshAxisGetBlanks() {
        TestChart chart;
        GraphRecord g;
        g.xy(0, GRAPH_BAR, {5, 5}, {1, 2});
        chart.loadGraph(g.graph());
        QCOMPARE(categories(&chart), (QStringList{"5", "5 "}));
        QCOMPARE(positions(barSeries(&chart).first()->barSets().first()), (QList<double>{0, 1}));
    }

    void zeroOnAFilledAxisOpensABlankCategory() {
        TestChart chart;
        GraphRecord g(2);
        g.xy(0, GRAPH_BAR, {1, 2, 3}, {4, 5, 6});
        g.xy(1, GRAPH_BAR, {0, 2}, {1, 1});
        chart.loadGraph(g.graph());
        QCOMPARE(categories(&chart), (QStringList{"1", "2", "3", " "}));
        QCOMPARE(positions(barSeries(&chart).first()->barSets().at(1)), (QList<double>{3, 1}));
    }

    void textLabelsFindTheirCategories() {
        TestChart chart;
        GraphRecord g(2);
        g.xy(0, GRAPH_BAR, {}, {3});
        g.xLabels(0, {"B"});
        g.xy(1, GRAPH_BAR, {}, {1, 2});
        g.xLabels(1, {"A", "B"});
        chart.loadGraph(g.graph());
        QCOMPARE(categories(&chart), (QStringList{"B", "A"}));
        QCOMPARE(positions(barSeries(&chart).first()->barSets().at(1)), (QList<double>{1, 0}));
    }

    void shortPositionsFallBackToTheIndex() {
        TestChart chart;
        GraphRecord g;
        g.xy(0, GRAPH_BAR, {7}, {1, 2, 3});
        chart.loadGraph(g.graph());
        QCOMPARE(positions(barSeries(&chart).first()->barSets().first()), (QList<double>{0, 1, 2}));
        QCOMPARE(categories(&chart), (QStringList{"7"}));
    }

    void theFirstCurveFixesStackingAndWidth_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("first stacked") << 1 << 0 << true;
        QTest::newRow("only the later stacked") << 0 << 1 << false;
    }
    void theFirstCurveFixesStackingAndWidth() {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, stacked);
        TestChart chart;
        GraphRecord g(2);
        g.xy(0, GRAPH_BAR, {1, 2}, {1, 2}).barStacked = int16_t(first);
        g.xy(1, GRAPH_BAR, {1, 2}, {3, 4}).barStacked = int16_t(second);
        g.curve(0).barWidth = 0.5;
        g.curve(1).barWidth = 0.9;
        chart.loadGraph(g.graph());
        const QList<QAbstractBarSeries*> series = barSeries(&chart);
        QCOMPARE(series.size(), 1);
        QCOMPARE(qobject_cast<QStackedBarSeries*>(series.first()) != nullptr, stacked);
        QCOMPARE(series.first()->barWidth(), 0.5);
        QCOMPARE(series.first()->count(), 2);
    }

    void histogramHeightsAndWidths_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<double>>("x");
        QTest::addColumn<QList<double>>("y");
        QTest::addColumn<QList<double>>("wantPositions");
        QTest::addColumn<QList<double>>("wantHeights");
        QTest::addColumn<double>("width");
        QTest::newRow("percent") << int(GRAPH_HIST_PERCENT) << QList<double>{0.5, 1.5, 2.5}
                                 << QList<double>{1, 1, 2} << QList<double>{0.5, 1.5, 2.5}
                                 << QList<double>{0.25, 0.25, 0.5} << 1.0;
        QTest::newRow("counts") << int(GRAPH_HIST) << QList<double>{0, 2, 4}
                                << QList<double>{3, 1, 2} << QList<double>{0, 2, 4}
                                << QList<double>{3, 1, 2} << 2.0;
        QTest::newRow("swapped") << int(GRAPH_HIST_FREQUENCY) << QList<double>{5, 6, 7}
                                 << QList<double>{10, 13, 16} << QList<double>{10, 13, 16}
                                 << QList<double>{5, 6, 7} << 3.0;
        // A zero total gives no infinite heights.
        QTest::newRow("percent of nothing")
            << int(GRAPH_HIST_PERCENT) << QList<double>{1, 2} << QList<double>{0, 0}
            << QList<double>{1, 2} << QList<double>{0, 0} << 1.0;
    }
    void histogramHeightsAndWidths() {
        QFETCH(int, type);
        QFETCH(QList<double>, x);
        QFETCH(QList<double>, y);
        QFETCH(QList<double>, wantPositions);
        QFETCH(QList<double>, wantHeights);
        QFETCH(double, width);
        TestChart chart;
        GraphRecord g(2);
        qwtCurve& c = g.curve(0);
        c.graphType = type;
        std::vector<double> xs(x.begin(), x.end()), ys(y.begin(), y.end());
        c.xData = xs.data();
        c.xLength = xs.size();
        c.yData = ys.data();
        c.yLength = ys.size();
        qwtCurve& d = g.curve(1);
        d = c;
        chart.loadGraph(g.graph());
        // Every histogram has a series of its own.
        const QList<QAbstractBarSeries*> series = barSeries(&chart);
        QCOMPARE(series.size(), 2);
        QCOMPARE(series.first()->barWidth(), width);
        QCOMPARE(positions(series.first()->barSets().first()), wantPositions);
        QCOMPARE(heights(series.first()->barSets().first()), wantHeights);
    }

    void horizontalBarsStandOnTheYAxis() {
        TestChart chart;
        GraphRecord g;
        g.xy(0, GRAPH_HORIZONTAL_BAR, {4, 5}, {1, 2});
        chart.loadGraph(g.graph());
        const QList<QAbstractBarSeries*> series = barSeries(&chart);
        QCOMPARE(series.size(), 1);
        QVERIFY(qobject_cast<QHorizontalBarSeries*>(series.first()));
        QCOMPARE(categories(&chart, Qt::Vertical), (QStringList{"1", "2"}));
        QCOMPARE(positions(series.first()->barSets().first()), (QList<double>{0, 1}));
        QCOMPARE(heights(series.first()->barSets().first()), (QList<double>{4, 5}));
        const QRectF r = BarSetExt::barRect(series.first(), 0, 1);
        QCOMPARE(r.left(), 0.0);
        QCOMPARE(r.right(), 5.0);
        QVERIFY(qAbs(r.center().y() - 1.0) < 1e-12);
    }

    void curvesWithoutValuesAddEmptySets() {
        TestChart chart;
        GraphRecord g;
        g.curve(0).graphType = GRAPH_BAR;
        chart.loadGraph(g.graph());
        const QList<QAbstractBarSeries*> series = barSeries(&chart);
        QCOMPARE(series.size(), 1);
        QVERIFY(BarSetExt::points(series.first()->barSets().first()).isEmpty());
    }
};

// The time a thousand bar curves may take to load and lay out. The address
// checker's build runs it several times as slowly, which says nothing of the
// code's speed: the limit scales there only.
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 MANY_BARS_MS = 15000;
#else
constexpr qint64 MANY_BARS_MS = 5000;
#endif

// Many bar curves in one graph join one series: building it takes time in
// proportion to the curves (1000 took about 25 s while each set was
// appended on its own), and every set keeps its place and legend marker.
class ManyBarsTest : public QObject {
    Q_OBJECT

  private slots:
    void manyCurvesJoinOneSeries() {
        const int n = 1000;
        GraphRecord g(n);
        for (int i = 0; i < n; ++i) {
            g.xy(i, GRAPH_BAR, {1, 2, 3}, {double(i), 1, 2});
            g.legend(i, i % 2 ? "odd" : "");
        }
        ChartView view(true);
        QElapsedTimer clock;
        clock.start();
        view.chart->loadGraph(g.graph());
        view.layout();
        QVERIFY2(clock.elapsed() < MANY_BARS_MS, qPrintable(QString::number(clock.elapsed())));
        const QList<QAbstractBarSeries*> series = barSeries(view.chart);
        QCOMPARE(series.size(), 1);
        const QList<QBarSet*> sets = series.first()->barSets();
        QCOMPARE(sets.size(), n);
        for (int i : {0, 1, 500, n - 1}) QCOMPARE(heights(sets.at(i)).first(), double(i));
        // Markers with a label show, those without do not.
        int shown = 0;
        for (QLegendMarker* m : view.chart->legend()->markers(series.first()))
            if (m->isVisible()) ++shown;
        QCOMPARE(shown, n / 2);
    }
};

class BarDrawingTest : public QObject {
    Q_OBJECT

  private slots:
    // Two curves side by side on categories, and a stacked pair: each bar's
    // body shows its set's colour at the pixel its data rectangle maps to,
    // and the stacked top set starts where the lower one ends.
    void barsAtTheirPositions_data() {
        QTest::addColumn<int>("stacked");
        QTest::newRow("side by side") << 0;
        QTest::newRow("stacked") << 1;
    }
    void barsAtTheirPositions() {
        QFETCH(int, stacked);
        ChartView v;
        GraphRecord g(2);
        g.xy(0, GRAPH_BAR, {1, 2, 3}, {2, 4, 3}).barStacked = int16_t(stacked);
        g.xy(1, GRAPH_BAR, {1, 2, 3}, {3, 1, 2});
        fill(g.curve(0), "#00c000");
        fill(g.curve(1), "#c000c0");
        v.chart->loadGraph(g.graph());
        v.layout();
        const QImage image = v.grab();
        image.save(orvik_qttest::scratchPath(QStringLiteral("chart_bars_%1.png"))
                       .arg(stacked ? "stacked" : "grouped"));
        QAbstractBarSeries* series = barSeries(v.chart).first();
        const QColor colours[2] = {QColor("#00c000"), QColor("#c000c0")};
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < 3; ++i) {
                const QRectF r = BarSetExt::barRect(series, s, i);
                const QPointF centre = v.chart->mapToPosition(r.center(), series);
                QVERIFY2(near(image.pixel(centre.toPoint()), colours[s]),
                         qPrintable(QString("set %1 bar %2").arg(s).arg(i)));
            }
        if (stacked) {
            // The magenta bar on category 0 spans 2 .. 5.
            const QRectF top = BarSetExt::barRect(series, 1, 0);
            QCOMPARE(top.top(), 2.0);
            QCOMPARE(top.bottom(), 5.0);
            const QPointF above = v.chart->mapToPosition(QPointF(0, 5.3), series);
            QVERIFY(!near(image.pixel(above.toPoint()), colours[1]));
        } else {
            // Side by side: each set takes half of the bar width.
            const QRectF a = BarSetExt::barRect(series, 0, 1);
            const QRectF b = BarSetExt::barRect(series, 1, 1);
            QVERIFY(qAbs(a.left() - 0.6) < 1e-12);
            QVERIFY(qAbs(a.right() - 1.0) < 1e-12);
            QVERIFY(qAbs(b.left() - 1.0) < 1e-12);
            QVERIFY(qAbs(b.right() - 1.4) < 1e-12);
        }
    }

    // Stacked bars of many sets: each bar's base is the sum of the earlier
    // sets at its position (negative values stack downwards), found in one
    // pass; eight times the sets take about eight times as long, not
    // sixty-four.
    void stackedBarsOfManySets() {
        auto build = [](QStackedBarSeries& series, int sets) {
            QList<QBarSet*> list;
            for (int s = 0; s < sets; ++s) {
                auto* set = new QBarSet(QString::number(s));
                BarSetExt::append(set, {QPointF(0, 1), QPointF(1, s % 2 ? -2 : 2), QPointF(2, 0.5),
                                        QPointF(3, qQNaN())});
                list.append(set);
            }
            series.append(list);
        };
        QStackedBarSeries small;
        build(small, 5);
        const QVector<QVector<QRectF>> r = BarSetExt::barRects(&small);
        QCOMPARE(r.size(), 5);
        // Set 4 at position 0 stands on four bars of 1; at position 1 on
        // the positive bars of sets 0 and 2, the negative ones of 1 and 3
        // lying below zero.
        QCOMPARE(r[4][0].top(), 4.0);
        QCOMPARE(r[4][0].bottom(), 5.0);
        QCOMPARE(r[4][1].top(), 4.0);
        QCOMPARE(r[4][1].bottom(), 6.0);
        QCOMPARE(r[3][1].top(), -4.0);
        QCOMPARE(r[3][1].bottom(), -2.0);
        QCOMPARE(r[4][2].top(), 2.0);
        QCOMPARE(BarSetExt::barRect(&small, 4, 1), r[4][1]);

        auto cost = [&](int sets) {
            QStackedBarSeries series;
            build(series, sets);
            // The thread's own processor time: time the thread spent waiting
            // for a processor on a busy machine does not count.
            auto now = [] {
                timespec t{};
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
                return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
            };
            const qint64 start = now();
            int made = 0;
            for (int k = 0; k < 3; ++k) made += BarSetExt::barRects(&series).size();
            return made == 3 * sets ? std::max<qint64>(1, now() - start) : qint64(-1);
        };
        // The least of a few runs each, so that a busy machine does not
        // decide: linear is 8, the square 64.
        cost(400);
        qint64 fewer = -1, more = -1;
        for (int run = 0; run < 5; ++run) {
            const qint64 a = cost(800), b = cost(6400);
            QVERIFY(a > 0 && b > 0);
            fewer = fewer < 0 ? a : std::min(fewer, a);
            more = more < 0 ? b : std::min(more, b);
        }
        const double ratio = double(more) / double(fewer);
        QVERIFY2(ratio < 24, qPrintable(QString("6400 sets cost %1 times 800").arg(ratio)));
    }

    void histogramBarsOnAValueAxis() {
        ChartView v;
        GraphRecord g;
        g.xy(0, GRAPH_HIST, {0.5, 1.5, 2.5}, {1, 3, 2});
        fill(g.curve(0), "#0000c0");
        v.chart->loadGraph(g.graph());
        v.layout();
        const QImage image = v.grab();
        image.save(orvik_qttest::scratchPath(QStringLiteral("chart_histogram.png")));
        QAbstractBarSeries* series = barSeries(v.chart).first();
        // Bar 1 covers x 1 .. 2 up to 3.
        const QPointF inside = v.chart->mapToPosition(QPointF(1.5, 1.5), series);
        const QPointF above = v.chart->mapToPosition(QPointF(1.5, 3.4), series);
        QVERIFY(near(image.pixel(inside.toPoint()), QColor("#0000c0")));
        QVERIFY(!near(image.pixel(above.toPoint()), QColor("#0000c0")));
        // Bar 0 covers x 0 .. 1 up to 1 only: nothing of bar 1 stands there.
        const QPointF low = v.chart->mapToPosition(QPointF(0.75, 0.5), series);
        const QPointF high = v.chart->mapToPosition(QPointF(0.75, 2.0), series);
        QVERIFY(near(image.pixel(low.toPoint()), QColor("#0000c0")));
        QVERIFY(!near(image.pixel(high.toPoint()), QColor("#0000c0")));
    }
};

ORVIK_QT_TEST(BarSeriesTest)
ORVIK_QT_TEST(BarDrawingTest)
ORVIK_QT_TEST(ManyBarsTest)

#include "barseries_test.moc"
