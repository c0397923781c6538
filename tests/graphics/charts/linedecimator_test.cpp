// Thinning long lines: the runs of points kept per pixel column, checked
// against hand-made tables; and long line curves drawn thinned against the
// same chart drawn from all their points, aliased and antialiased, zoomed,
// and at twice the scale as an export draws them.
#include <QtCharts/QLineSeries>
#include <QtGui/QPainter>

#include <cmath>
#include <functional>
#include <vector>

#include "chartfixture.h"
#include "charts/qtext/linedecimator.h"
#include "qttest.h"

using namespace chartfixture;
using namespace QtCharts;

namespace {

using Points = QVector<QPointF>;

// Ink pixels (darker than 200) of `a` that have none of `b` within one
// pixel, and the ink counts.
struct Ink {
    int strays = 0;
    int inkA = 0;
    int inkB = 0;
};
Ink compareInk(const QImage& a, const QImage& b) {
    auto ink = [](const QImage& image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
               qGray(image.pixel(x, y)) < 200;
    };
    Ink result;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const bool inA = ink(a, x, y), inB = ink(b, x, y);
            result.inkA += inA;
            result.inkB += inB;
            auto near = [&](const QImage& other) {
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (ink(other, x + dx, y + dy)) return true;
                return false;
            };
            if ((inA && !near(b)) || (inB && !near(a))) ++result.strays;
        }
    return result;
}

// A long curve: a slow wave with a fast ripple, so that every pixel column
// holds a tall zigzag of many points.
struct LongLine {
    explicit LongLine(bool smooth, int n = 40000) {
        if (smooth) v.view.setRenderHints(QPainter::Antialiasing);
        std::vector<double> x(n), y(n);
        for (int i = 0; i < n; ++i) {
            x[i] = i * 1e-3;
            y[i] = std::sin(i * 2e-4) + 0.1 * std::sin(i * 0.05);
        }
        qwtCurve& c = g.curve(0);
        c.graphType = GRAPH_XY;
        c.lineThick = 1;
        xs = x;
        ys = y;
        c.xData = xs.data();
        c.yData = ys.data();
        c.xLength = c.yLength = uint64_t(n);
        v.chart->loadGraph(g.graph());
        v.layout();
        series = qobject_cast<QLineSeries*>(v.chart->series().value(0));
    }
    // The same chart drawn by Qt Charts from every point.
    QImage full(const std::function<QImage()>& draw) {
        const Points all = LineDecimator::points(series);
        delete LineDecimator::of(series);
        series->replace(all);
        return draw();
    }

    ChartView v;
    GraphRecord g;
    std::vector<double> xs, ys;
    QLineSeries* series = nullptr;
};

} // namespace

class LineDecimatorTest : public QObject {
    Q_OBJECT

  private slots:
    void runsPerColumn_data() {
        QTest::addColumn<Points>("points");
        QTest::addColumn<double>("origin");
        QTest::addColumn<Points>("kept");
        const double nan = std::nan("");
        // One column: first, lowest, highest, last.
        QTest::newRow("one column") << Points{{0.1, 5}, {0.2, 1}, {0.3, 9}, {0.4, 4}, {0.5, 6}}
                                    << 0.0 << Points{{0.1, 5}, {0.2, 1}, {0.3, 9}, {0.5, 6}};
        // The highest last: kept once.
        QTest::newRow("highest last") << Points{{0.1, 5}, {0.2, 1}, {0.3, 2}, {0.4, 9}} << 0.0
                                      << Points{{0.1, 5}, {0.2, 1}, {0.4, 9}};
        QTest::newRow("column each") << Points{{0.5, 1}, {1.5, 2}, {1.6, 3}, {2.5, 0}} << 0.0
                                     << Points{{0.5, 1}, {1.5, 2}, {1.6, 3}, {2.5, 0}};
        // A NaN ends a run and stays.
        QTest::newRow("gap") << Points{{0.1, 1}, {0.2, nan},  {0.3, 2}, {0.35, 1},
                                       {0.4, 3}, {0.45, 2.5}, {0.5, 0}}
                             << 0.0 << Points{{0.1, 1}, {0.2, nan}, {0.3, 2}, {0.4, 3}, {0.5, 0}};
        // Coming back to a column later is a run of its own.
        QTest::newRow("back again")
            << Points{{0.1, 1}, {0.2, 2}, {1.1, 3}, {0.3, 4}, {0.4, 5}} << 0.0
            << Points{{0.1, 1}, {0.2, 2}, {1.1, 3}, {0.3, 4}, {0.4, 5}};
        // Left of the plot and right of it: one column each side.
        QTest::newRow("outside") << Points{{-9, 1}, {-5, 7}, {-3, -2}, {-1, 0}, {0.5, 1},
                                           {20, 3}, {30, 9}, {40, 2},  {50, 1}}
                                 << 0.0 << Points{{-9, 1},  {-5, 7}, {-3, -2}, {-1, 0},
                                                  {0.5, 1}, {20, 3}, {30, 9},  {50, 1}};
        // The plot's edge 0.6 pixels into a device pixel: x 0.3 lies in the
        // edge's pixel, x 0.5 in the next.
        QTest::newRow("device columns")
            << Points{{0.1, 1}, {0.3, 5}, {0.35, 0}, {0.38, 2}, {0.5, 4}, {0.6, 3}} << 0.6
            << Points{{0.1, 1}, {0.3, 5}, {0.35, 0}, {0.38, 2}, {0.5, 4}, {0.6, 3}};
        QTest::newRow("device columns, thinned")
            << Points{{0.45, 1}, {0.5, 5}, {0.6, 0}, {0.7, 2}, {0.8, 4}, {1.5, 3}} << 0.6
            << Points{{0.45, 1}, {0.5, 5}, {0.6, 0}, {0.8, 4}, {1.5, 3}};
    }
    void runsPerColumn() {
        QFETCH(Points, points);
        QFETCH(double, origin);
        QFETCH(Points, kept);
        // Ten columns of one unit each from x = 0.
        const Points got = LineDecimator::decimate(points, 0.0, 1.0, 10, origin);
        QCOMPARE(got.size(), kept.size());
        for (int i = 0; i < got.size(); ++i) {
            if (std::isnan(kept.at(i).y())) {
                QVERIFY(std::isnan(got.at(i).y()));
                continue;
            }
            QCOMPARE(got.at(i), kept.at(i));
        }
    }

    void shortLinesKeepEveryPoint() {
        ChartView v;
        GraphRecord g;
        g.xy(0, GRAPH_XY, {1, 2, 3, 4}, {4, 1, 3, 2});
        v.chart->loadGraph(g.graph());
        v.layout();
        auto* line = qobject_cast<QLineSeries*>(v.chart->series().value(0));
        QVERIFY(!LineDecimator::of(line));
        QCOMPARE(line->count(), 4);
    }

    void thinnedAsDrawnFromEveryPoint_data() {
        QTest::addColumn<bool>("smooth");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("inkShare");
        // Aliased lines cover nearly the same pixels; antialiased ones blend
        // fewer overlapping segments and come out a little lighter.
        QTest::newRow("aliased") << false << 1.0 << 0.02;
        QTest::newRow("aliased, zoomed") << false << 2.5 << 0.02;
        QTest::newRow("antialiased") << true << 1.0 << 0.25;
    }
    void thinnedAsDrawnFromEveryPoint() {
        QFETCH(bool, smooth);
        QFETCH(double, zoom);
        QFETCH(double, inkShare);
        LongLine l(smooth);
        QVERIFY(l.series);
        if (zoom != 1.0) l.v.chart->zoom(zoom);
        const QImage thinned = l.v.grab();
        const int width = int(std::ceil(l.v.chart->plotArea().width()));
        QVERIFY(LineDecimator::of(l.series));
        QVERIFY(l.series->count() <= 4 * (width + 3));
        QCOMPARE(LineDecimator::points(l.series).size(), 40000);
        const Ink ink = compareInk(thinned, l.full([&] { return l.v.grab(); }));
        QCOMPARE(ink.strays, 0);
        QVERIFY2(std::abs(ink.inkA - ink.inkB) <= inkShare * ink.inkB,
                 qPrintable(QStringLiteral("%1 against %2").arg(ink.inkA).arg(ink.inkB)));
    }

    // Drawn at twice the size, as an export at a larger scale draws: the
    // series thins to the device's pixels.
    void thinsToTheDevicesPixels() {
        LongLine l(false);
        const int onScreen = l.series->count();
        auto draw = [&] {
            QImage image(l.v.view.size() * 2, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            l.v.view.render(&p, QRectF(QPointF(0, 0), QSizeF(image.size())), QRect(),
                            Qt::KeepAspectRatio);
            return image;
        };
        LineDecimator::setDevice(l.v.chart, 2.0, 0.0);
        QVERIFY(l.series->count() > onScreen * 3 / 2);
        const QImage thinned = draw();
        const Ink ink = compareInk(thinned, l.full(draw));
        QCOMPARE(ink.strays, 0);
        QVERIFY2(std::abs(ink.inkA - ink.inkB) <= 0.02 * ink.inkB,
                 qPrintable(QStringLiteral("%1 against %2").arg(ink.inkA).arg(ink.inkB)));
    }

    // A hold that takes new lines keeps a line that the chart is given
    // while it lasts without points through the layout passes at changing
    // sizes, and thins it once, for the plot the chart has when it ends; a
    // line given afterwards is thinned at once.
    void holdTakesNewLines() {
        const int n = 40000;
        std::vector<double> xs(n), ys(n);
        for (int i = 0; i < n; ++i) {
            xs[i] = i * 1e-3;
            ys[i] = std::sin(i * 2e-4) + 0.1 * std::sin(i * 0.05);
        }
        GraphRecord g;
        qwtCurve& c = g.curve(0);
        c.graphType = GRAPH_XY;
        c.xData = xs.data();
        c.yData = ys.data();
        c.xLength = c.yLength = uint64_t(n);
        ChartView v;
        QLineSeries* series = nullptr;
        int thinnings = 0;
        {
            LineDecimator::Hold hold(v.chart, true);
            v.chart->loadGraph(g.graph());
            series = qobject_cast<QLineSeries*>(v.chart->series().value(0));
            QVERIFY(series);
            QVERIFY(LineDecimator::of(series));
            QCOMPARE(series->count(), 0);
            connect(series, &QXYSeries::pointsReplaced, this,
                    [&] { thinnings += series->count() > 0; });
            v.layout();
            for (int width : {500, 700, 640}) {
                v.view.resize(width, 480);
                v.grab();
            }
            QCOMPARE(series->count(), 0);
            QCOMPARE(thinnings, 0);
        }
        QCOMPARE(thinnings, 1);
        // Half-pixel columns for the record's pen of two pixels.
        const int columns = 2 * int(std::ceil(v.chart->plotArea().width())) + 1;
        QVERIFY2(
            series->count() > columns && series->count() <= 4 * (columns + 2),
            qPrintable(QStringLiteral("%1 points, %2 columns").arg(series->count()).arg(columns)));
        QCOMPARE(LineDecimator::points(series).size(), n);

        auto* later = new QLineSeries;
        v.chart->addSeries(later);
        for (QAbstractAxis* axis : series->attachedAxes()) later->attachAxis(axis);
        LineDecimator::setPoints(v.chart, later, LineDecimator::points(series));
        QCOMPARE(later->pointsVector(), series->pointsVector());
    }
};

ORVIK_QT_TEST(LineDecimatorTest)

#include "linedecimator_test.moc"
