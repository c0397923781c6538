// Scatter, box-plot and area curves: scatter placement on value and
// category axes with text labels, jitter against NumPy's Mersenne Twister,
// box statistics, whiskers and outlier curves, and area boundaries.
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCore/QProcess>

#include <algorithm>
#include <cstring>

#include "chartfixture.h"
#include "charts/chartsboxseries.h"
#include "charts/chartsseriesmanager.h"
#include "charts/qtext/abstractspanningbarseries.h"
#include "charts/qtext/boxext.h"
#include "charts/qtext/scatterext.h"
#include "qttest.h"

using namespace chartfixture;
using namespace QtCharts;

namespace {

// Keeps the chart's order, so .at(1) is the second series of that type. T needs Q_OBJECT for
// qobject_cast to tell it from its base classes.
template <typename T> QList<T*> seriesOf(QChart* chart) {
    QList<T*> result;
    for (QAbstractSeries* s : chart->series())
        if (auto* t = qobject_cast<T*>(s)) result.append(t);
    return result;
}

// The first horizontal category axis decides; a chart without one gives an empty list.
QStringList categories(QChart* chart) {
    for (QAbstractAxis* a : chart->axes(Qt::Horizontal))
        if (auto* c = qobject_cast<QBarCategoryAxis*>(a)) return c->categories();
    return {};
}

// A scatter series' points are kept for its marker layer.
QList<double> xs(const QScatterSeries* s) {
    QList<double> r;
    for (const QPointF& p : ScatterExt::points(s)) r.append(p.x());
    return r;
}

// The offsets that NumPy's generator gives for a group id.
QList<double> referenceOffsets(int group, int count, double h) {
    // Runs the reference script and reads one number a line. If Python does not start or finish in
    // time the list comes back short or empty, so callers check its size before they index it.
    QProcess python;
    python.start(CHARTS_PYTHON3,
                 {ORVIK_TEST_SOURCE_DIR "/jitter_reference.py", QString::number(group),
                  QString::number(count), QString::number(h, 'g', 17)});
    python.waitForFinished(30000);
    QList<double> result;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty()) result.append(line.toDouble());
    return result;
}

// The indexes 0 to 4 of a QBoxSet are the lower extreme, lower quartile, median, upper quartile
// and upper extreme.
QList<double> boxValues(const QBoxSet* set) {
    QList<double> r;
    for (int k = 0; k < 5; ++k) r.append(set->at(k));
    return r;
}

} // namespace

// Loads scatter records and reads the placed points back through ScatterExt, along with the pen,
// brush and properties set on the series.
class ScatterSeriesTest : public QObject {
    Q_OBJECT

  private slots:
    void markersAreTheSymbolPicture() {
        ChartView view;
        TestChart& chart = *view.chart;
        GraphRecord g;
        qwtCurve& c = g.xy(0, GRAPH_SCATTER, {1, 2, 1.5}, {3, 4, 3.25});
        // Symbol and fill settings that must come back as a texture brush and as dynamic
        // properties on the series, checked below.
        c.lineSymbol = 1;
        c.symbolSize = 7;
        c.fillPattern = 1;
        c.fillOpacity = 50;
        std::strcpy(c.fillColor, "#ff0000");
        chart.loadGraph(g.graph());
        QScatterSeries* s = seriesOf<QScatterSeries>(&chart).value(0);
        QVERIFY(s);
        QCOMPARE(ScatterExt::markerShape(s), 2);
        QCOMPARE(s->pen().style(), Qt::NoPen);
        // The marker is larger than the symbol it shows: a symbol size of 7 gives 12.
        QCOMPARE(s->markerSize(), 12.0);
        QCOMPARE(s->brush().style(), Qt::TexturePattern);
        QCOMPARE(s->property("orvikSymbolType").toInt(), 1);
        QCOMPARE(s->property("orvikFillColor").value<QColor>().red(), 255);
        QVERIFY(s->property("orvikFillColor").value<QColor>().alpha() < 255);
        QVERIFY(s->property("orvikSymbolPen").canConvert<QPen>());
        QCOMPARE(xs(s), (QList<double>{1, 2, 1.5}));
        // Drawn: the marker inside the plot filled with the half-opaque red
        // over the white page, and nothing of it beside the markers.
        view.layout();
        // The view has to be laid out before this, as mapToPosition() and the grabbed picture must
        // agree on the plot area.
        const QImage image = view.grab();
        // Half of red over white: red stays 255, green and blue drop to about 128.
        const QColor pink(255, 128, 128);
        const auto around = [&](QPointF value) {
            const QPoint at = chart.mapToPosition(value, s).toPoint();
            return QRect(at - QPoint(3, 3), QSize(7, 7));
        };
        // The third point is probed because it lies inside the plot; the other two sit at the ends
        // of the data. Nine of the 49 pixels are enough, which leaves room for the symbol's
        // outline.
        QVERIFY(pixelsNear(image, pink, around({1.5, 3.25})) >= 9);
        QCOMPARE(pixelsNear(image, pink, around({1.5, 3.75})), 0);
    }

    void textLabelsFindAndOpenCategories() {
        // The first curve opens "a"; the second finds it again at index 0, opens "b" at 1 and
        // reuses it for its third point. The empty label becomes a category of one space at 2.
        TestChart chart;
        GraphRecord g(2);
        g.xy(0, GRAPH_SCATTER, {}, {1});
        g.xLabels(0, {"a"});
        g.xy(1, GRAPH_SCATTER, {}, {1, 2, 3, 4});
        g.xLabels(1, {"b", "a", "b", ""});
        chart.loadGraph(g.graph());
        QCOMPARE(categories(&chart), (QStringList{"a", "b", " "}));
        QCOMPARE(xs(seriesOf<QScatterSeries>(&chart).at(1)), (QList<double>{1, 0, 1, 2}));
    }

    void numbersOnACategoryAxisCountFromOne() {
        TestChart chart;
        GraphRecord g(2);
        // The bar curve comes first and gives the chart its category axis. The scatter positions
        // 1, 2, 3 then become the indexes 0, 1, 2.
        g.xy(0, GRAPH_BAR, {1, 2, 3}, {1, 1, 1});
        g.xy(1, GRAPH_SCATTER, {1, 2, 3}, {5, 6, 7});
        chart.loadGraph(g.graph());
        QCOMPARE(xs(seriesOf<QScatterSeries>(&chart).first()), (QList<double>{0, 1, 2}));
    }

    void missingPointsAreLeftOut() {
        TestChart chart;
        GraphRecord g;
        // Both NaN and infinity count as missing, and the whole point goes, x included.
        g.xy(0, GRAPH_SCATTER, {1, 2, 3, 4}, {1, NaN, INFINITY, 2});
        chart.loadGraph(g.graph());
        QCOMPARE(xs(seriesOf<QScatterSeries>(&chart).first()), (QList<double>{1, 4}));
    }

    // Offsets for negative and positive group ids; skipped points draw no
    // numbers, so the kept points take the offsets in turn.
    void jitterMatchesTheReference_data() {
        QTest::addColumn<int>("group");
        QTest::newRow("negative group") << -3;
        QTest::newRow("positive group") << 7;
        QTest::newRow("group 0") << 0;
    }
    void jitterMatchesTheReference() {
        QFETCH(int, group);
        TestChart chart;
        GraphRecord g;
        qwtCurve& c = g.xy(0, GRAPH_SCATTER, {1, 2, 3, 4, 5}, {1, NaN, 2, NaN, 3});
        // The group id seeds the generator, so the cast must keep its sign: -3 and 7 are separate
        // rows for that reason.
        c.groupId = int16_t(group);
        c.jitterRange = 0.25;
        chart.loadGraph(g.graph());
        // Three offsets for five points: if skipped points used up numbers, x = 3 would get the
        // third offset instead of the second.
        const QList<double> offsets = referenceOffsets(group, 3, 0.25);
        QCOMPARE(offsets.size(), 3);
        const QList<double> got = xs(seriesOf<QScatterSeries>(&chart).first());
        const double base[3] = {1, 3, 5};
        QCOMPARE(got.size(), 3);
        for (int k = 0; k < 3; ++k) {
            // The tolerance is about one rounding step of a double near 5, so the numbers must
            // agree with the reference and not merely look alike.
            QVERIFY(qAbs(got.at(k) - (base[k] + offsets.at(k))) < 1e-15);
            QVERIFY(qAbs(got.at(k) - base[k]) < 0.25);
        }
        // The same data give the same spread on a redraw.
        TestChart again;
        // A second chart from the same record must give identical positions, so the generator may
        // not carry state from one load to the next.
        again.loadGraph(g.graph());
        QCOMPARE(xs(seriesOf<QScatterSeries>(&again).first()), got);
    }
};

// Checks the box numbers first on their own, then through the chart, where outliers live in a
// scatter series filed under the box's group id plus one.
class BoxSeriesTest : public QObject {
    Q_OBJECT

  private slots:
    // The quartiles come from selecting ranks, not from sorting: worked
    // out by hand for short runs in any order, and against the sorted
    // values' medians for runs of every length up to 40 with repeated
    // values.
    void quartilesOfUnsortedValues() {
        struct Case {
            QVector<double> values;
            double lower, median, upper;
        };
        // For 5, 5, 1, 5 the sorted halves are 1, 5 and 5, 5, which gives 3 and 5. For nine values
        // the middle 5 belongs to neither half, so the lower quartile is the median of 1 to 4,
        // 2.5.
        const Case cases[] = {
            {{6, 1, 5, 2, 4, 3}, 2, 3.5, 5},
            {{3, 1, 2}, 1, 2, 3},
            {{2, 1}, 1, 1.5, 2},
            {{5, 5, 1, 5}, 3, 5, 5},
            {{9, 8, 7, 6, 5, 4, 3, 2, 1}, 2.5, 5, 7.5},
        };
        for (const Case& k : cases) {
            // The cases are const, so each run works on its own copy.
            QVector<double> v = k.values;
            const ChartsBoxSeries::Quartiles q = ChartsBoxSeries::quartiles(v);
            QCOMPARE(q.lower, k.lower);
            QCOMPARE(q.median, k.median);
            QCOMPARE(q.upper, k.upper);
        }
        // Median of the sorted stretch from begin up to, but not including, end. For 0 to 4 mid is
        // 2 and the result the mean of s[1] and s[2]; an odd length takes s[mid] alone. An empty
        // stretch is not allowed.
        const auto median = [](const QVector<double>& s, int begin, int end) {
            const int mid = begin + (end - begin) / 2;
            return (end - begin) % 2 ? s[mid] : (s[mid] + s[mid - 1]) / 2;
        };
        // A fixed seed makes each run of the test use the same values; the unsigned arithmetic
        // wraps without harm.
        unsigned seed = 7;
        // Starts at 2 because a single value would leave both halves empty.
        for (int n = 2; n <= 40; ++n) {
            QVector<double> v;
            for (int i = 0; i < n; ++i) {
                seed = seed * 1103515245u + 12345u;
                // Values from 0 to 12 only, so a run longer than 13 must contain repeats.
                v.append(double((seed >> 16) % 13));
            }
            QVector<double> sorted = v;
            std::sort(sorted.begin(), sorted.end());
            const ChartsBoxSeries::Quartiles q = ChartsBoxSeries::quartiles(v);
            QCOMPARE(q.lower, median(sorted, 0, n / 2));
            QCOMPARE(q.median, median(sorted, 0, n));
            // n % 2 skips the middle value of an odd run: for n = 7 the halves are 0 to 2 and 4 to
            // 6.
            QCOMPARE(q.upper, median(sorted, n / 2 + n % 2, n));
        }
    }

    // Lower whisker, lower quartile, median, upper quartile, upper whisker;
    // the quartiles are medians of the halves without the middle value.
    void statistics_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<double>>("box");
        QTest::addColumn<QList<double>>("outliers");
        QTest::newRow("1 to 7") << QList<double>{7, 1, 2, 6, 3, 5, 4}
                                << QList<double>{1, 2, 4, 6, 7} << QList<double>{};
        QTest::newRow("1 to 8") << QList<double>{1, 2, 3, 4, 5, 6, 7, 8}
                                << QList<double>{1, 2.5, 4.5, 6.5, 8} << QList<double>{};
        // The halves 1 to 5 and 6, 7, 8, 9, 50 give the quartiles 3 and 8. This fits the usual
        // fence of 1.5 times their distance: 8 + 7.5 = 15.5 leaves 50 outside, and the whisker
        // stops at 9, the largest value within.
        QTest::newRow("1 to 9 and 50") << QList<double>{50, 1, 2, 3, 4, 5, 6, 7, 8, 9}
                                       << QList<double>{1, 3, 5.5, 8, 9} << QList<double>{50};
        // Each half holds one value, so the quartiles meet the whiskers and the median is their
        // mean.
        QTest::newRow("two values")
            << QList<double>{3, 1} << QList<double>{1, 1, 2, 3, 3} << QList<double>{};
        QTest::newRow("one value")
            << QList<double>{4} << QList<double>{4, 4, 4, 4, 4} << QList<double>{};
        // Without the NaN and the infinity these are 1 to 7, and the box must equal that of the
        // first row.
        QTest::newRow("missing ignored") << QList<double>{NaN, 1, 2, INFINITY, 3, 4, 5, 6, 7}
                                         << QList<double>{1, 2, 4, 6, 7} << QList<double>{};
        // A curve with no usable value still gets a box, of five zeros.
        QTest::newRow("only missing")
            << QList<double>{NaN, -INFINITY} << QList<double>{0, 0, 0, 0, 0} << QList<double>{};
        // Quartiles 2 and 7 put the fences at -5.5 and 14.5, so one value falls out on each side.
        QTest::newRow("both sides") << QList<double>{-40, 1, 2, 3, 4, 5, 6, 7, 8, 60}
                                    << QList<double>{1, 2, 4.5, 7, 8} << QList<double>{-40, 60};
    }
    void statistics() {
        QFETCH(QList<double>, values);
        QFETCH(QList<double>, box);
        QFETCH(QList<double>, outliers);
        TestChart chart;
        GraphRecord g;
        qwtCurve& c = g.curve(0);
        c.graphType = GRAPH_BOX;
        c.groupId = 4;
        c.barWidth = 0.5;
        // The record points into this vector, which therefore has to live until the chart is
        // loaded.
        std::vector<double> y(values.begin(), values.end());
        c.yData = y.data();
        c.yLength = y.size();
        chart.loadGraph(g.graph());
        auto* series = seriesOf<QBoxPlotSeries>(&chart).value(0);
        QVERIFY(series);
        QCOMPARE(series->count(), 1);
        QCOMPARE(boxValues(series->boxSets().first()), box);
        // Without x values the box is labelled by its number, counted from 1.
        QCOMPARE(series->boxSets().first()->label(), QStringLiteral("1"));
        // Group 4's outliers are looked up under 5. The series may exist only when there are
        // outliers, as the comparison below demands.
        auto* scatter = qobject_cast<QScatterSeries*>(
            chart.seriesManager()->series(5, ChartsSeriesManager::GroupIdKey));
        QCOMPARE(scatter != nullptr, !outliers.isEmpty());
        if (!scatter) return;
        QList<double> drawn;
        for (const QPointF& p : ScatterExt::points(scatter)) {
            drawn.append(p.y());
            // No jitter: every outlier at the box's centre, category 0.
            QCOMPARE(p.x(), 0.0);
        }
        QCOMPARE(drawn, outliers);
        QCOMPARE(BoxExt::outlierSeries(series->boxSets().first()), scatter);
        QVERIFY(scatter->name().isEmpty());
    }

    void outlierCurveCopiesTheBoxColours() {
        TestChart chart;
        GraphRecord g;
        // One x value and ten y values: x only labels the box, and 50 is the one outlier.
        qwtCurve& c = g.xy(0, GRAPH_BOX, {2.5}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 50});
        c.groupId = -2;
        c.barWidth = 0.6;
        c.jitterRange = 0.5;
        c.fillPattern = 1;
        c.fillOpacity = 100;
        std::strcpy(c.lineColor, "#102030");
        std::strcpy(c.fillColor, "#405060");
        chart.loadGraph(g.graph());
        auto* series = seriesOf<QBoxPlotSeries>(&chart).value(0);
        QVERIFY(series);
        QCOMPARE(series->boxSets().first()->label(), QStringLiteral("2.5"));
        // The rule of id plus one holds for negative groups too: -2 files its outliers under -1.
        auto* scatter = qobject_cast<QScatterSeries*>(
            chart.seriesManager()->series(-1, ChartsSeriesManager::GroupIdKey));
        QVERIFY(scatter);
        QCOMPARE(scatter->property("orvikFillColor").value<QColor>().rgb(),
                 QColor("#405060").rgb());
        // The outlier is spread by h = 0.6 x 0.5 x 0.5 with the box's group.
        const QList<double> offsets = referenceOffsets(-2, 1, 0.15);
        QCOMPARE(offsets.size(), 1);
        const QVector<QPointF> points = ScatterExt::points(scatter);
        QCOMPARE(points.size(), 1);
        // The box sits at category 0, so the outlier's x is the offset alone.
        QVERIFY(qAbs(points.at(0).x() - offsets.first()) < 1e-15);
        QCOMPARE(points.at(0).y(), 50.0);
    }

    void curvesOfOneGroupShareASeries() {
        TestChart chart;
        GraphRecord g(2);
        // Same group id on both curves, different widths and legends: the first curve sets the
        // series' width and name, and the second only adds its box.
        g.xy(0, GRAPH_BOX, {}, {1, 2, 3}).groupId = 1;
        g.xy(1, GRAPH_BOX, {}, {4, 5, 6}).groupId = 1;
        g.curve(0).barWidth = 0.4;
        g.curve(1).barWidth = 0.9;
        g.legend(0, "first");
        g.legend(1, "second");
        chart.loadGraph(g.graph());
        const QList<QBoxPlotSeries*> all = seriesOf<QBoxPlotSeries>(&chart);
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first()->count(), 2);
        QCOMPARE(all.first()->boxWidth(), 0.4);
        QCOMPARE(all.first()->name(), QStringLiteral("first"));
        QCOMPARE(all.first()->boxSets().at(0)->label(), QStringLiteral("1"));
        // The box without an x value is numbered on from the first curve's box.
        QCOMPARE(all.first()->boxSets().at(1)->label(), QStringLiteral("2"));
    }

    // Group 1's outliers are filed under 2: a box curve of group 2 starts a
    // box series of its own instead of taking the scatter series for one.
    void aGroupIdOfAnOutlierSeriesStartsABoxSeries() {
        TestChart chart;
        GraphRecord g(2);
        g.xy(0, GRAPH_BOX, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 50}).groupId = 1;
        g.xy(1, GRAPH_BOX, {}, {1, 2, 3}).groupId = 2;
        chart.loadGraph(g.graph());
        // One scatter series, since the values 1, 2, 3 of the second curve have no outlier.
        QCOMPARE(seriesOf<QBoxPlotSeries>(&chart).size(), 2);
        QCOMPARE(seriesOf<QScatterSeries>(&chart).size(), 1);
    }

    // Box series share a category side by side: the gap between two
    // neighbours is the mean of their spacings, and boxes with gaps wider
    // than a category shrink by one factor. Widths, spacings and the
    // expected centres (category 0) are in category widths.
    void groupPlaces_data() {
        QTest::addColumn<QList<double>>("widths");
        QTest::addColumn<QList<double>>("spacings");
        QTest::addColumn<QList<double>>("centres");
        QTest::addColumn<QList<double>>("drawn");
        // With no neighbour there is no gap, so the box stays centred at its full width.
        QTest::newRow("one group ignores its spacing")
            << QList<double>{0.5} << QList<double>{0.8} << QList<double>{0} << QList<double>{0.5};
        // Two widths of 0.2 and a gap of 0.1 take 0.5, from -0.25 to 0.25, which puts the centres
        // at -0.15 and 0.15.
        QTest::newRow("two equal groups") << QList<double>{0.2, 0.2} << QList<double>{0.1, 0.1}
                                          << QList<double>{-0.15, 0.15} << QList<double>{0.2, 0.2};
        // The gap is (0.2 + 0) / 2 = 0.1 and the total 0.7. Starting at -0.35, the first box is
        // centred at -0.15 and the second, starting at 0.15, at 0.25.
        QTest::newRow("mean of two spacings")
            << QList<double>{0.4, 0.2} << QList<double>{0.2, 0} << QList<double>{-0.15, 0.25}
            << QList<double>{0.4, 0.2};
        // Three boxes of 0.5 and two gaps of 0.25 need 2 categories, so the factor is 0.5. Widths
        // become 0.25 and gaps 0.125, which fills the category exactly.
        QTest::newRow("too wide: halved")
            << QList<double>{0.5, 0.5, 0.5} << QList<double>{0.25, 0.25, 0.25}
            << QList<double>{-0.375, 0, 0.375} << QList<double>{0.25, 0.25, 0.25};
        // Negative and NaN spacings count as 0, so the boxes touch at the category's centre.
        QTest::newRow("bad spacings take no room")
            << QList<double>{0.4, 0.4} << QList<double>{-1, NaN} << QList<double>{-0.2, 0.2}
            << QList<double>{0.4, 0.4};
    }
    void groupPlaces() {
        QFETCH(QList<double>, widths);
        QFETCH(QList<double>, spacings);
        QFETCH(QList<double>, centres);
        QFETCH(QList<double>, drawn);
        TestChart chart;
        GraphRecord g(2 * widths.size());
        // Two boxes a group, in categories 0 and 1; group ids 10 apart, so
        // that no outlier series (id + 1) meets another group.
        for (int k = 0; k < widths.size(); ++k)
            for (int box = 0; box < 2; ++box) {
                qwtCurve& c = g.xy(2 * k + box, GRAPH_BOX, {}, {1, 2, 3});
                c.groupId = int16_t(10 * (k + 1));
                c.barWidth = widths.at(k);
                c.boxGroupSpacing = spacings.at(k);
            }
        chart.loadGraph(g.graph());
        const QList<QBoxPlotSeries*> all = seriesOf<QBoxPlotSeries>(&chart);
        QCOMPARE(all.size(), widths.size());
        for (int k = 0; k < all.size(); ++k) {
            QVERIFY(qAbs(BoxExt::boxCentre(&chart, all.at(k), 0) - centres.at(k)) < 1e-12);
            // The second category must show the same offsets, one category further on; subtracting
            // 1 brings them back to the expected centres.
            QVERIFY(qAbs(BoxExt::boxCentre(&chart, all.at(k), 1) - 1 - centres.at(k)) < 1e-12);
            QVERIFY(qAbs(BoxExt::drawnBoxWidth(&chart, all.at(k)) - drawn.at(k)) < 1e-12);
        }
    }

    // A group that joins later moves the earlier boxes, and their outliers
    // go with them, also when the new group has no outliers of its own.
    void outliersFollowTheirBoxWhenGroupsJoin() {
        // Loading adds group 10 and its outlier at 50 first, when the box still has the category
        // to itself; group 20 then pushes that box to -0.15.
        TestChart chart;
        GraphRecord g(2);
        qwtCurve& first = g.xy(0, GRAPH_BOX, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 50});
        first.groupId = 10;
        first.barWidth = 0.2;
        first.boxGroupSpacing = 0.1;
        qwtCurve& second = g.xy(1, GRAPH_BOX, {}, {1, 2, 3});
        second.groupId = 20;
        second.barWidth = 0.2;
        second.boxGroupSpacing = 0.1;
        chart.loadGraph(g.graph());
        auto* scatter = qobject_cast<QScatterSeries*>(
            chart.seriesManager()->series(11, ChartsSeriesManager::GroupIdKey));
        QVERIFY(scatter);
        const QVector<QPointF> points = ScatterExt::points(scatter);
        QCOMPARE(points.size(), 1);
        // The expected x is -0.15, hence the plus sign.
        QVERIFY(qAbs(points.at(0).x() + 0.15) < 1e-12);
        QCOMPARE(points.at(0).y(), 50.0);
    }

    void ownColoursPerBox() {
        ChartView view;
        TestChart& chart = *view.chart;
        GraphRecord g;
        qwtCurve& c = g.xy(0, GRAPH_BOX, {}, {1, 2, 3});
        // With this set the series itself must have neither pen nor brush, and the colours sit on
        // each box set instead.
        c.groupingBehavior = 1;
        c.barWidth = 0.5;
        c.fillPattern = 1;
        c.fillOpacity = 100;
        std::strcpy(c.fillColor, "#00ff00");
        chart.loadGraph(g.graph());
        auto* series = seriesOf<QBoxPlotSeries>(&chart).value(0);
        QCOMPARE(series->pen().style(), Qt::NoPen);
        QCOMPARE(series->brush().style(), Qt::NoBrush);
        QCOMPARE(series->boxSets().first()->brush().color(), QColor("#00ff00"));
        // Drawn: the box between its quartiles (1 and 3) is green inside,
        // and nothing green lies above it.
        view.layout();
        const QImage image = view.grab();
        // A square of 7 x 7 pixels, 49 in all, around a height on the box's centre line.
        const auto around = [&](double y) {
            const QPoint at = chart.mapToPosition({0, y}, series).toPoint();
            return QRect(at - QPoint(3, 3), QSize(7, 7));
        };
        // Probed at 1.5 and 2.5 to stay clear of the median line at 2 and the box's edges at 1 and
        // 3.
        QCOMPARE(pixelsNear(image, QColor("#00ff00"), around(1.5)), 49);
        QCOMPARE(pixelsNear(image, QColor("#00ff00"), around(2.5)), 49);
        QCOMPARE(pixelsNear(image, QColor("#00ff00"), around(3.5)), 0);
    }
};

// Reads the two boundary lines of an area: y values form the lower one and z values the upper one.
class AreaSeriesTest : public QObject {
    Q_OBJECT

  private slots:
    // A missing value stays as a NaN point, so both lines keep three points and matching indexes,
    // unlike a scatter curve, which drops it.
    void boundariesFromYAndZ() {
        TestChart chart;
        GraphRecord g;
        g.xy(0, GRAPH_AREA, {1, 2, 3}, {1, NaN, 5});
        g.z(0, {2, 3, 4});
        chart.loadGraph(g.graph());
        auto* area = seriesOf<QAreaSeries>(&chart).value(0);
        QVERIFY(area);
        const QVector<QPointF> lower = area->lowerSeries()->pointsVector();
        const QVector<QPointF> upper = area->upperSeries()->pointsVector();
        QCOMPARE(lower.size(), 3);
        QCOMPARE(upper.size(), 3);
        QCOMPARE(lower.at(0), QPointF(1, 1));
        QVERIFY(std::isnan(lower.at(1).y()));
        // y above z stays the lower line.
        QCOMPARE(lower.at(2), QPointF(3, 5));
        QCOMPARE(upper.at(2), QPointF(3, 4));
    }

    void emptyAreaIsStillShown() {
        TestChart chart;
        GraphRecord g;
        // Only the type is set. The area must still be made, with an upper line that has no
        // points.
        g.curve(0).graphType = GRAPH_AREA;
        chart.loadGraph(g.graph());
        auto* area = seriesOf<QAreaSeries>(&chart).value(0);
        QVERIFY(area);
        QCOMPARE(area->upperSeries()->count(), 0);
    }

    void shortBoundariesReadNoFurther() {
        TestChart chart;
        GraphRecord g;
        // Three x values but one y and two z values: the points past the end of either array must
        // be NaN and not read from beyond it.
        g.xy(0, GRAPH_AREA, {1, 2, 3}, {1});
        g.z(0, {2, 3});
        chart.loadGraph(g.graph());
        auto* area = seriesOf<QAreaSeries>(&chart).value(0);
        QVERIFY(std::isnan(area->lowerSeries()->at(1).y()));
        QVERIFY(std::isnan(area->upperSeries()->at(2).y()));
    }
};

// The kinds drawn: pixels probed at the positions their data map to.
class KindsDrawingTest : public QObject {
    Q_OBJECT

    static bool near(const QImage& image, QPointF at, QColor wanted, int tolerance = 40) {
        // Compares the single pixel nearest to the position, each channel on its own. Callers
        // narrow the tolerance to 10 for plain background and widen it to 60 for thin or outlined
        // shapes.
        const QColor p(image.pixel(at.toPoint()));
        return std::abs(p.red() - wanted.red()) <= tolerance &&
               std::abs(p.green() - wanted.green()) <= tolerance &&
               std::abs(p.blue() - wanted.blue()) <= tolerance;
    }
    // Looks one pixel up and down as well, because a thin horizontal line may round to the
    // neighbouring row.
    static bool darkNear(const QImage& image, QPointF at) {
        for (int dy = -1; dy <= 1; ++dy)
            if (qGray(image.pixel(at.toPoint() + QPoint(0, dy))) < 100) return true;
        return false;
    }

  private slots:
    void boxMedianWhiskersAndOutlier() {
        ChartView v;
        GraphRecord g;
        // The quartiles are 3 and 8 and the median 5.5, which fixes the heights probed below; 50
        // is the outlier.
        qwtCurve& c = g.xy(0, GRAPH_BOX, {1}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 50});
        c.barWidth = 0.5;
        c.fillPattern = 1;
        c.fillOpacity = 100;
        c.lineSymbol = 1;
        c.symbolSize = 5;
        std::strcpy(c.lineColor, "#000000");
        std::strcpy(c.fillColor, "#30c030");
        v.chart->loadGraph(g.graph());
        v.layout();
        const QImage image = v.grab();
        image.save(orvik_qttest::scratchPath(QStringLiteral("chart_box_plot.png")));
        QBoxPlotSeries* box = seriesOf<QBoxPlotSeries>(v.chart).first();
        auto at = [&](double x, double y) { return v.chart->mapToPosition(QPointF(x, y), box); };
        // The probes stand at x = 0.1, inside the half width of 0.25 but off the centre, so a
        // whisker's upright line cannot be taken for the box or for a whisker's end.
        QVERIFY(near(image, at(0.1, 4), QColor("#30c030")));
        QVERIFY(near(image, at(0.1, 7), QColor("#30c030")));
        QVERIFY(darkNear(image, at(0.1, 5.5)));
        // The whiskers end at 1 and 9; nothing is drawn between 9 and 50
        // beside the box's centre line.
        QVERIFY(darkNear(image, at(0.1, 9)));
        QVERIFY(darkNear(image, at(0.1, 1)));
        QVERIFY(!darkNear(image, at(0.1, 30)));
        QVERIFY(!near(image, at(0.1, 30), QColor("#30c030")));
        // The outlier's square symbol at (0, 50), in the box's colours.
        QScatterSeries* outliers = seriesOf<QScatterSeries>(v.chart).first();
        const QPointF o = v.chart->mapToPosition(QPointF(0, 50), outliers);
        // The pixel may show the fill or the dark outline of a symbol this small, so either is
        // accepted.
        QVERIFY(near(image, o, QColor("#30c030"), 60) || darkNear(image, o));
    }

    // Two groups with spacing: each box is drawn where the spacing puts it,
    // and nothing where Qt Charts would have put it (the left half of the
    // category for the first series).
    void groupedBoxesAtTheirPlaces() {
        ChartView v;
        GraphRecord g(4);
        const char* fills[] = {"#d03030", "#3030d0"};
        for (int k = 0; k < 2; ++k)
            for (int box = 0; box < 2; ++box) {
                qwtCurve& c = g.xy(2 * k + box, GRAPH_BOX, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 30});
                // Ids 10 and 20 keep the outlier series, filed under 11 and 21, apart from both
                // groups.
                c.groupId = int16_t(10 * (k + 1));
                c.barWidth = 0.2;
                c.boxGroupSpacing = 0.1;
                c.fillPattern = 1;
                c.fillOpacity = 100;
                c.lineSymbol = 1;
                c.symbolSize = 5;
                std::strcpy(c.lineColor, "#000000");
                std::strcpy(c.fillColor, fills[k]);
            }
        v.chart->loadGraph(g.graph());
        v.layout();
        const QImage image = v.grab();
        image.save(orvik_qttest::scratchPath(QStringLiteral("chart_box_groups.png")));
        QBoxPlotSeries* box = seriesOf<QBoxPlotSeries>(v.chart).first();
        // One mapping serves both groups: x is a category index plus an offset within that
        // category, whichever series is passed.
        auto at = [&](double x, double y) { return v.chart->mapToPosition(QPointF(x, y), box); };
        for (int category = 0; category < 2; ++category) {
            // Boxes from -0.25 to -0.05 and from 0.05 to 0.25 around the
            // category; the quartiles are 3 and 8.
            QVERIFY(near(image, at(category - 0.2, 4), QColor("#d03030")));
            QVERIFY(near(image, at(category + 0.2, 4), QColor("#3030d0")));
            // The gap between the two boxes runs from -0.05 to 0.05, so the middle of the category
            // must be background.
            QVERIFY(near(image, at(category, 4), Qt::white, 10));
            QVERIFY(near(image, at(category - 0.3, 4), Qt::white, 10));
            QVERIFY(near(image, at(category + 0.3, 4), Qt::white, 10));
            QVERIFY(darkNear(image, at(category - 0.15, 5.5)));
            // The second group is probed at its whisker's end, 9, and the first at its median,
            // 5.5.
            QVERIFY(darkNear(image, at(category + 0.15, 9)));
            // The outliers at 30 stand over their boxes' centres.
            QVERIFY(near(image, at(category - 0.15, 30), QColor("#d03030"), 60));
            QVERIFY(near(image, at(category + 0.15, 30), QColor("#3030d0"), 60));
        }
        // Hidden and shown again (a legend click): Qt Charts shows its own
        // box items with the series, and the layer hides them again.
        box->setVisible(false);
        box->setVisible(true);
        // Grabbed again after the toggle, since only a fresh picture would show boxes drawn at Qt
        // Charts' own places.
        const QImage again = v.grab();
        QVERIFY(near(again, at(-0.2, 4), QColor("#d03030")));
        QVERIFY(near(again, at(-0.3, 4), Qt::white, 10));
    }

    void scatterSymbolsAtTheirPoints() {
        ChartView v;
        GraphRecord g;
        qwtCurve& c = g.xy(0, GRAPH_SCATTER, {1, 2, 3, 4, 5}, {1, 3, 2, 4, 5});
        c.lineSymbol = 1;
        c.symbolSize = 9;
        // No outline, so the pixels near the symbol's border carry the fill colour.
        c.symbolThick = 0;
        c.fillPattern = 1;
        c.fillOpacity = 100;
        std::strcpy(c.fillColor, "#e00000");
        v.chart->loadGraph(g.graph());
        v.layout();
        const QImage image = v.grab();
        image.save(orvik_qttest::scratchPath(QStringLiteral("chart_scatter.png")));
        QScatterSeries* s = seriesOf<QScatterSeries>(v.chart).first();
        // The points inside the plot area (the outer ones lie on its edges).
        for (const QPointF& p : {QPointF(2, 3), QPointF(3, 2), QPointF(4, 4)}) {
            const QPointF centre = v.chart->mapToPosition(p, s);
            QVERIFY(near(image, centre, QColor("#e00000")));
            // The square is the marker's size, 14 pixels.
            QVERIFY(near(image, centre + QPointF(5, 5), QColor("#e00000")));
            // Half of 14 is 7 pixels, so 5 across and down is still inside the square and 10 to
            // the right is outside.
            QVERIFY(!near(image, centre + QPointF(10, 0), QColor("#e00000")));
        }
        // This is the midpoint between (2, 3) and (3, 2), where a line joining the points would
        // run.
        QVERIFY(!near(image, v.chart->mapToPosition(QPointF(2.5, 2.5), s), QColor("#e00000")));
    }

    // A band over the full plot height between x 3 and 5, a line at 7.
    void spanningBandAndLine() {
        ChartView v;
        GraphRecord g(2);
        // A white line on the white page: it gives both axes their range of 0 to 10 without
        // showing in the probes.
        g.xy(0, GRAPH_XY, {0, 10}, {0, 10});
        std::strcpy(g.curve(0).lineColor, "#ffffff");
        // x holds the starts and z the ends. 3 to 5 makes the band, and 7 to 7, with no width, is
        // drawn as a line.
        qwtCurve& c = g.xy(1, GRAPH_VERTICAL_SPAN_BAR, {3, 7}, {});
        g.z(1, {5, 7});
        c.fillPattern = 1;
        c.fillOpacity = 100;
        c.lineThick = 3;
        std::strcpy(c.fillColor, "#f0a000");
        std::strcpy(c.lineColor, "#8000ff");
        v.chart->loadGraph(g.graph());
        v.layout();
        const QImage image = v.grab();
        image.save(orvik_qttest::scratchPath(QStringLiteral("chart_spanning.png")));
        QAbstractSeries* line = v.chart->series().first();
        auto at = [&](double x, double y) { return v.chart->mapToPosition(QPointF(x, y), line); };
        // Heights close to the bottom, the middle and the top show that the band fills the whole
        // plot and not just a part.
        for (double y : {0.3, 5.0, 9.7}) QVERIFY(near(image, at(4, y), QColor("#f0a000")));
        QVERIFY(!near(image, at(5.5, 5), QColor("#f0a000")));
        QVERIFY(!near(image, at(2.5, 5), QColor("#f0a000")));
        for (double y : {0.3, 5.0, 9.7}) QVERIFY(near(image, at(7, y), QColor("#8000ff"), 60));
        QVERIFY(!near(image, at(8, 5), QColor("#8000ff"), 60));
    }

    void areaFilledBetweenItsLines() {
        ChartView v;
        GraphRecord g;
        // The lower line lies at 1 and the upper one climbs from 3 to 5. At x = 9 it has reached
        // 4.8, so 4.5 is filled; at x = 1 it is at 3.2 and the same height is empty.
        qwtCurve& c = g.xy(0, GRAPH_AREA, {0, 10}, {1, 1});
        g.z(0, {3, 5});
        c.fillPattern = 1;
        c.fillOpacity = 100;
        std::strcpy(c.fillColor, "#2040e0");
        v.chart->loadGraph(g.graph());
        v.layout();
        const QImage image = v.grab();
        image.save(orvik_qttest::scratchPath(QStringLiteral("chart_area.png")));
        QAreaSeries* area = seriesOf<QAreaSeries>(v.chart).first();
        auto at = [&](double x, double y) { return v.chart->mapToPosition(QPointF(x, y), area); };
        QVERIFY(near(image, at(5, 2.5), QColor("#2040e0")));
        QVERIFY(near(image, at(9, 4.5), QColor("#2040e0")));
        QVERIFY(!near(image, at(1, 4.5), QColor("#2040e0")));
        QVERIFY(!near(image, at(5, 0.5), QColor("#2040e0")));
    }
};

class SpanningSeriesTest : public QObject {
    Q_OBJECT

    using Spans = QVector<QPair<double, double>>;

    // Null when the chart has no spanning series, so a test that doubts it checks first.
    static AbstractSpanningBarSeries* spanning(QChart* chart) {
        return seriesOf<AbstractSpanningBarSeries>(chart).value(0);
    }

  private slots:
    void verticalPairsAndBrush_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<double>>("x");
        QTest::addColumn<QList<double>>("z");
        QTest::addColumn<Spans>("spans");
        QTest::addColumn<bool>("brush");
        QTest::newRow("band and line") << int(GRAPH_VERTICAL_SPAN_BAR) << QList<double>{3, 7}
                                       << QList<double>{5, 7} << Spans{{3, 5}, {7, 7}} << true;
        // The fill depends on the pairs and not on the curve type: where both ends are equal in
        // each pair there is no area, and the brush must be left off.
        QTest::newRow("lines only") << int(GRAPH_VERTICAL_SPAN_LINE) << QList<double>{2, 4}
                                    << QList<double>{2, 4} << Spans{{2, 2}, {4, 4}} << false;
        // The missing end becomes NaN, which equals nothing, so this pair does not count as a line
        // and the brush stays, although the curve is of the line type.
        QTest::newRow("short z is missing") << int(GRAPH_VERTICAL_SPAN_LINE) << QList<double>{2, 4}
                                            << QList<double>{2} << Spans{{2, 2}, {4, NaN}} << true;
        // Even without points the series and its set must exist; with no pair to fill, the brush
        // is off.
        QTest::newRow("no points") << int(GRAPH_VERTICAL_SPAN_BAR) << QList<double>{}
                                   << QList<double>{} << Spans{} << false;
    }
    void verticalPairsAndBrush() {
        QFETCH(int, type);
        QFETCH(QList<double>, x);
        QFETCH(QList<double>, z);
        QFETCH(Spans, spans);
        QFETCH(bool, brush);
        TestChart chart;
        GraphRecord g;
        qwtCurve& c = g.curve(0);
        c.graphType = type;
        c.fillPattern = 1;
        c.fillOpacity = 100;
        std::vector<double> xv(x.begin(), x.end()), zv(z.begin(), z.end());
        c.xData = xv.data();
        c.xLength = xv.size();
        c.zData = zv.data();
        c.zLength = zv.size();
        chart.loadGraph(g.graph());
        AbstractSpanningBarSeries* s = spanning(&chart);
        QVERIFY(s && s->set());
        QCOMPARE(s->orientation(), Qt::Vertical);
        const Spans got = s->set()->spans();
        QCOMPARE(got.size(), spans.size());
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got.at(i).first, spans.at(i).first);
            // NaN never equals itself, so a missing end has to be matched separately.
            QVERIFY(got.at(i).second == spans.at(i).second ||
                    (std::isnan(got.at(i).second) && std::isnan(spans.at(i).second)));
        }
        QCOMPARE(s->set()->brush().style() != Qt::NoBrush, brush);
        QCOMPARE(s->set()->pen().joinStyle(), Qt::MiterJoin);
    }

    void verticalSpansFollowTheAxisKind() {
        {
            // Seconds on a date-time axis become milliseconds.
            TestChart chart;
            GraphRecord g(2);
            // The time series comes first and gives the chart a date-time axis; the span's 86400
            // and 172800 seconds are then scaled by 1000.
            g.xy(0, GRAPH_TIME_SERIES_HF, {86400, 259200}, {1, 2});
            g.xy(1, GRAPH_VERTICAL_SPAN_BAR, {86400}, {});
            g.z(1, {172800});
            chart.loadGraph(g.graph());
            QCOMPARE(spanning(&chart)->set()->spans(), (Spans{{86400000.0, 172800000.0}}));
        }
        // 1-based positions on a category axis become indexes.
        TestChart chart;
        GraphRecord g(2);
        // The bars set up the category axis before the span is placed, so 1 to 3 turns into 0 to
        // 2.
        g.xy(0, GRAPH_BAR, {1, 2, 3}, {1, 2, 3});
        g.xy(1, GRAPH_VERTICAL_SPAN_BAR, {1}, {});
        g.z(1, {3});
        chart.loadGraph(g.graph());
        QCOMPARE(spanning(&chart)->set()->spans(), (Spans{{0, 2}}));
    }

    void horizontalSpans() {
        {
            TestChart chart;
            GraphRecord g;
            // Horizontal sets always take the brush, lines only or not.
            qwtCurve& c = g.xy(0, GRAPH_HORIZONTAL_SPAN_LINE, {}, {2.5, 4});
            g.z(0, {2.5, 2.5});
            c.fillPattern = 1;
            c.fillOpacity = 100;
            chart.loadGraph(g.graph());
            AbstractSpanningBarSeries* s = spanning(&chart);
            QCOMPARE(s->orientation(), Qt::Horizontal);
            // A horizontal span takes its start from y and its end from z. The second pair runs
            // downwards, from 4 to 2.5, and is kept in that order.
            QCOMPARE(s->set()->spans(), (Spans{{2.5, 2.5}, {4, 2.5}}));
            QVERIFY(s->set()->brush().style() != Qt::NoBrush);
        }
        // On a category y axis they are mapped as vertical spans are.
        TestChart chart;
        GraphRecord g(2);
        // Horizontal bars put the categories on the y axis, so the span from 1 to 2 becomes the
        // indexes 0 to 1.
        g.xy(0, GRAPH_HORIZONTAL_BAR, {3, 4}, {1, 2});
        g.xy(1, GRAPH_HORIZONTAL_SPAN_BAR, {}, {1});
        g.z(1, {2});
        chart.loadGraph(g.graph());
        QCOMPARE(spanning(&chart)->set()->spans(), (Spans{{0, 1}}));
    }
};

ORVIK_QT_TEST(ScatterSeriesTest)
ORVIK_QT_TEST(SpanningSeriesTest)
ORVIK_QT_TEST(KindsDrawingTest)
ORVIK_QT_TEST(BoxSeriesTest)
ORVIK_QT_TEST(AreaSeriesTest)

#include "kinds_test.moc"
