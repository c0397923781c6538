// Contour curves: the levels from the record, their colours and labels, and
// the traced lines checked by geometry: every point lies on an edge of the
// triangles of its grid cell where the linear interpolation of the corner
// values equals the level; a bowl gives closed rings on its circles, a
// level crossing the grid twice gives two series of which one is named.
#include <QtCharts/QLineSeries>

#include <cmath>
#include <cstring>

#include "chartfixture.h"
#include "charts/chartscontourseries.h"
#include "qttest.h"

using namespace chartfixture;
using namespace QtCharts;

namespace {

// A grid of columns x rows over [x0, x1] x [y0, y1] with z = f(x, y), in
// the record's layout: the first two x and y values are the extents.
struct Grid {
    // Needs at least two columns and two rows: the steps divide by columns - 1 and rows - 1, and
    // xs[1] and ys[1] are written. With 41 columns over [-2, 2], dx is 4 / 40 = 0.1.
    Grid(int columns, int rows, double x0, double x1, double y0, double y1,
         const std::function<double(double, double)>& f)
        : columns(columns), rows(rows), x0(x0), y0(y0), dx((x1 - x0) / (columns - 1)),
          dy((y1 - y0) / (rows - 1)) {
        xs.assign(std::size_t(columns), 0.0);
        ys.assign(std::size_t(rows), 0.0);
        // Entries past the second stay 0, but the arrays keep their full length because into()
        // passes their sizes on as the column and row counts.
        xs[0] = x0;
        xs[1] = x1;
        ys[0] = y0;
        ys[1] = y1;
        // Row by row with x running fastest, so value (i, j) lands at j * columns + i, the index
        // that z() reads back. In a grid of 41 columns, point (2, 1) is entry 43.
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i) zs.push_back(f(x0 + i * dx, y0 + j * dy));
    }
    // The curve gets pointers into this grid's vectors, not copies, so the grid must outlive each
    // use of the record and its vectors must not be resized meanwhile.
    void into(qwtCurve& c) {
        c.graphType = GRAPH_CONTOUR;
        c.xData = xs.data();
        c.xLength = xs.size();
        c.yData = ys.data();
        c.yLength = ys.size();
        c.zData = zs.data();
        c.zLength = zs.size();
    }
    double z(int i, int j) const { return zs[std::size_t(j * columns + i)]; }

    // Whether p lies on one of the eight triangle edges of a cell next to it
    // where the interpolated value is the level.
    bool onLevel(QPointF p, double level) const {
        // Rounding can put a point on a cell border into the cell on either side, so the cells one
        // step around are tried too. At the far edge p.x() = x1 gives ci = columns - 1, which is
        // no cell; its left neighbour then matches.
        const int ci = int(std::floor((p.x() - x0) / dx)), cj = int(std::floor((p.y() - y0) / dy));
        for (int i = ci - 1; i <= ci + 1; ++i)
            for (int j = cj - 1; j <= cj + 1; ++j) {
                // There is one cell fewer than grid points each way. Skipping the rest also keeps
                // z(i + 1, j + 1) inside zs.
                if (i < 0 || j < 0 || i >= columns - 1 || j >= rows - 1) continue;
                const QPointF corner[4] = {{x0 + i * dx, y0 + j * dy},
                                           {x0 + (i + 1) * dx, y0 + j * dy},
                                           {x0 + (i + 1) * dx, y0 + (j + 1) * dy},
                                           {x0 + i * dx, y0 + (j + 1) * dy}};
                const double v[4] = {z(i, j), z(i + 1, j), z(i + 1, j + 1), z(i, j + 1)};
                // The centre, valued at the mean of the corners, splits the cell into four
                // triangles. Their edges are the four sides and the four lines from the centre to
                // a corner. The corners are listed going round the cell, so (k + 1) % 4 is the
                // next one along a side.
                const QPointF centre = (corner[0] + corner[2]) / 2;
                const double vc = (v[0] + v[1] + v[2] + v[3]) / 4;
                for (int k = 0; k < 4; ++k) {
                    if (onEdge(p, level, corner[k], v[k], corner[(k + 1) % 4], v[(k + 1) % 4]) ||
                        onEdge(p, level, centre, vc, corner[k], v[k]))
                        return true;
                }
            }
        return false;
    }
    // Projects p onto the line through a and b, then interpolates the value there. For a = (0, 0)
    // with value 0, b = (2, 0) with value 4 and p = (0.5, 0), t is 1 / 4 and the value 1, so p is
    // on level 1. The ends must differ, or length2 is 0.
    static bool onEdge(QPointF p, double level, QPointF a, double va, QPointF b, double vb) {
        const QPointF d = b - a;
        const double length2 = QPointF::dotProduct(d, d);
        const double t = QPointF::dotProduct(p - a, d) / length2;
        // The slack lets a point right at a corner pass when rounding puts t just outside 0 to 1.
        if (t < -1e-9 || t > 1 + 1e-9) return false;
        const QPointF foot = a + t * d;
        if (std::hypot(foot.x() - p.x(), foot.y() - p.y()) > 1e-9) return false;
        return std::fabs(va + t * (vb - va) - level) < 1e-9;
    }

    int columns, rows;
    double x0, y0, dx, dy;
    std::vector<double> xs, ys, zs;
};

// Keeps the order of chart->series(), which the ring tests rely on when they index the result.
QList<QLineSeries*> lines(QChart* chart) {
    QList<QLineSeries*> result;
    for (QAbstractSeries* s : chart->series())
        if (auto* l = qobject_cast<QLineSeries*>(s)) result.append(l);
    return result;
}

// The levels a contour curve of the record traces (on a grid that crosses
// none of them: the wrapper is used without a series manager to file lines).
QList<double> tracedLevels(qwtGraph* graph) {
    // The chart loads the record first, then a separate wrapper is given the first curve and the
    // chart before process() fills its levels. The list is returned by value, so it outlives both.
    TestChart chart;
    chart.loadGraph(graph);
    ChartsContourSeries wrapper;
    wrapper.setCurve(&graph->curves[0]);
    wrapper.setChart(&chart);
    wrapper.process();
    return wrapper.levels();
}

} // namespace

// Qt Test runs the private slots as tests; a slot named with _data supplies the rows for the test
// of the same name, and QFETCH reads them by column name and type.
class ContourSeriesTest : public QObject {
    Q_OBJECT

  private slots:
    void levelsFromTheRecord() {
        // Below every level: the levels are worked out, no line is made.
        Grid grid(3, 3, 0, 2, 0, 2, [](double, double) { return -1.0; });
        GraphRecord g;
        grid.into(g.curve(0));
        qwtGraph* r = g.graph();
        r->zAxis.rangeMin = 0;
        r->zAxis.rangeMax = 10;
        // No levels are listed yet, so they come from the count and the z range: a count of 4 over
        // 0 to 10 gives steps of 2 from the minimum, with the maximum itself left out.
        r->zLevelCount = 4;
        QCOMPARE(tracedLevels(r), (QList<double>{0, 2, 4, 6, 8}));
        // Listed levels come back sorted, the repeated 5 once, and 12 pulled back to the range's
        // maximum of 10.
        double given[] = {5, 1, 5, 12};
        r->zLevels = given;
        QCOMPARE(tracedLevels(r), (QList<double>{1, 5, 10}));
        // Within 1e-12 of the range is the range's end.
        double near[] = {-1e-13, 10 + 1e-13, 3};
        r->zLevels = near;
        r->zLevelCount = 3;
        // The two outer values are expected as they were listed, not replaced by 0 and 10.
        QCOMPARE(tracedLevels(r), (QList<double>{-1e-13, 3, 10 + 1e-13}));
        r->zLevels = given;
        // A count of zero still gives one level rather than none.
        r->zLevelCount = 0;
        QCOMPARE(tracedLevels(r), (QList<double>{5}));
    }

    void levelColoursBetweenStops() {
        // Three colours over 0 to 10 put their stops at 0, 5 and 10, so level 5 is exactly the
        // second colour and 2.5 lies midway between the first two.
        const QList<QColor> three{QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
        QCOMPARE(ChartsContourSeries::levelColour(5, 0, 10, three), QColor(0, 255, 0));
        // Halfway: 127.5 rounds up.
        QCOMPARE(ChartsContourSeries::levelColour(2.5, 0, 10, three), QColor(128, 128, 0));
        // Levels outside the range take the nearest end's colour instead of extrapolating.
        QCOMPARE(ChartsContourSeries::levelColour(-1, 0, 10, three), QColor(255, 0, 0));
        QCOMPARE(ChartsContourSeries::levelColour(12, 0, 10, three), QColor(0, 0, 255));
        // An empty range would make the level's fraction a division by zero; the first colour is
        // expected.
        QCOMPARE(ChartsContourSeries::levelColour(3, 0, 0, three), QColor(255, 0, 0));
        // A single colour leaves nothing to interpolate towards and serves any level.
        QCOMPARE(ChartsContourSeries::levelColour(7, 0, 10, {QColor(1, 2, 3)}), QColor(1, 2, 3));
    }

    void levelLabels_data() {
        QTest::addColumn<double>("level");
        QTest::addColumn<char>("format");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("label");
        // Rounding can leave a level meant as zero at something like 1e-17, and the label must not
        // show that in exponent form.
        QTest::newRow("noise near zero") << 1e-17 << 'g' << 6 << "0";
        QTest::newRow("noise, many digits") << 1e-17 << 'g' << 16 << "0";
        QTest::newRow("fixed") << 2.5 << 'f' << 2 << "2.50";
        // A precision of 20 is held to 16 decimals; the full 20 would show the binary remainder of
        // 0.1.
        QTest::newRow("precision capped") << 0.1 << 'f' << 20 << "0.1000000000000000";
        QTest::newRow("exponent") << 12345.0 << 'e' << 2 << "1.23e+04";
    }
    void levelLabels() {
        QFETCH(double, level);
        QFETCH(char, format);
        QFETCH(int, precision);
        QFETCH(QString, label);
        QCOMPARE(ChartsContourSeries::levelLabel(level, format, precision), label);
    }

    // z = x^2 + y^2 on [-2, 2]^2: the levels 1 and 2 are closed rings on the
    // circles of radius 1 and sqrt 2, the higher level first.
    void bowlGivesClosedRings() {
        Grid grid(41, 41, -2, 2, -2, 2, [](double x, double y) { return x * x + y * y; });
        GraphRecord g;
        grid.into(g.curve(0));
        qwtGraph* r = g.graph();
        r->zAxis.rangeMin = 0;
        r->zAxis.rangeMax = 8;
        // The record keeps the pointer, so the array has to stay in scope until loadGraph() is
        // done.
        double levels[] = {2, 1};
        r->zLevels = levels;
        r->zLevelCount = 2;
        r->contourLabelsFormat = 'g';
        r->contourLabelsPrecision = 6;
        TestChart chart;
        chart.loadGraph(r);
        const QList<QLineSeries*> all = lines(&chart);
        QCOMPARE(all.size(), 2);
        // The series come highest level first, the reverse of the rising order that
        // levelsFromTheRecord() expects of levels().
        const double expected[2] = {2, 1};
        for (int k = 0; k < 2; ++k) {
            QLineSeries* ring = all.at(k);
            QCOMPARE(ring->name(), QString::number(expected[k]));
            const QVector<QPointF> points = ring->pointsVector();
            QVERIFY(points.size() > 20);
            // A closed ring repeats its first point at the end. The strips of ConrecSort do not
            // hold that repeat, as its "closing" row shows, so it has to be added when the series
            // is filled.
            QCOMPARE(points.first(), points.last());
            for (const QPointF& p : points) {
                QVERIFY2(grid.onLevel(p, expected[k]),
                         qPrintable(QString("(%1, %2) is off level %3")
                                        .arg(p.x())
                                        .arg(p.y())
                                        .arg(expected[k])));
                // Unlike onLevel(), this compares with the true circle, so it must allow for
                // interpolation. At a cell centre the corner mean exceeds z by 2 x 0.05^2 = 0.005,
                // which moves a ring of radius 1 by about 0.0025.
                QVERIFY(std::fabs(std::hypot(p.x(), p.y()) - std::sqrt(expected[k])) < 0.01);
            }
            QCOMPARE(ring->pen().joinStyle(), Qt::RoundJoin);
        }
    }

    // z = x^2 on [-2, 2] x [0, 1]: level 1 crosses at x = -1 and x = 1.
    void twoCrossingsTwoSeriesOneName() {
        Grid grid(21, 6, -2, 2, 0, 1, [](double x, double) { return x * x; });
        GraphRecord g;
        grid.into(g.curve(0));
        qwtGraph* r = g.graph();
        r->zAxis.rangeMin = 0;
        r->zAxis.rangeMax = 4;
        // Columns are 0.2 apart, so 1.1 falls between x = 1 (z = 1) and x = 1.2 (z = 1.44). The
        // line is traced at 1 + 0.2 x 0.1 / 0.44 = 1.045, while sqrt 1.1 is 1.049, well within the
        // 0.02 allowed below.
        double levels[] = {1.1};
        r->zLevels = levels;
        r->zLevelCount = 1;
        r->contourLabelsFormat = 'g';
        r->contourLabelsPrecision = 3;
        TestChart chart;
        chart.loadGraph(r);
        const QList<QLineSeries*> all = lines(&chart);
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0)->pen().color(), all.at(1)->pen().color());
        QStringList names{all.at(0)->name(), all.at(1)->name()};
        // Either crossing may carry the name, so the names are sorted, which puts the empty one
        // first.
        names.sort();
        QCOMPARE(names, (QStringList{"", "1.1"}));
        for (QLineSeries* s : all)
            for (const QPointF& p : s->pointsVector()) {
                QVERIFY(grid.onLevel(p, 1.1));
                QVERIFY(std::fabs(std::fabs(p.x()) - std::sqrt(1.1)) < 0.02);
            }
    }

    // The two rings drawn in their level colours: the lowest level (the z
    // minimum) takes the first colour, the highest (the maximum) the last.
    void ringsDrawnInTheirColours() {
        ChartView v;
        Grid grid(41, 41, -2, 2, -2, 2, [](double x, double y) { return x * x + y * y; });
        GraphRecord g;
        grid.into(g.curve(0));
        g.curve(0).lineThick = 3;
        qwtGraph* r = g.graph();
        // The range ends exactly on the two levels, so each ring takes an end colour with no
        // blending.
        r->zAxis.rangeMin = 1;
        r->zAxis.rangeMax = 3;
        // A contour graph's axes show the grid's extent.
        r->xAxis[0].rangeMin = r->yAxis[0].rangeMin = -2;
        r->xAxis[0].rangeMax = r->yAxis[0].rangeMax = 2;
        double levels[] = {1, 3};
        r->zLevels = levels;
        r->zLevelCount = 2;
        // Listed last to first.
        char blue[] = "#0000ff", red[] = "#ff0000";
        char* colours[] = {blue, red};
        r->zColors = colours;
        r->zColorCount = 2;
        v.chart->loadGraph(r);
        v.layout();
        const QImage image = v.grab();
        image.save(orvik_qttest::scratchPath(QStringLiteral("chart_contour.png")));
        // mapToPosition() uses a series to find the axes; the lines share them, so the first will
        // do.
        QLineSeries* any = lines(v.chart).first();
        // Searches 5 x 5 pixels around the mapped point, since rounding and antialiasing can move
        // or soften a thin line. A tolerance of 60 a channel still keeps red and blue apart.
        auto colourNear = [&](QPointF data, QColor wanted) {
            const QPoint at = v.chart->mapToPosition(data, any).toPoint();
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy) {
                    const QColor p(image.pixel(at + QPoint(dx, dy)));
                    if (std::abs(p.red() - wanted.red()) < 60 &&
                        std::abs(p.green() - wanted.green()) < 60 &&
                        std::abs(p.blue() - wanted.blue()) < 60)
                        return true;
                }
            return false;
        };
        // (a, a) has z = 0.5 + 0.5 = 1 and (b, -b) has z = 1.5 + 1.5 = 3, so the points lie on the
        // inner and outer ring.
        const double a = std::sqrt(0.5), b = std::sqrt(1.5);
        QVERIFY(colourNear(QPointF(a, a), QColor("#ff0000")));
        QVERIFY(colourNear(QPointF(-a, -a), QColor("#ff0000")));
        QVERIFY(colourNear(QPointF(b, -b), QColor("#0000ff")));
        QVERIFY(!colourNear(QPointF(b, -b), QColor("#ff0000")));
        // z is 0.08 here, inside the inner ring, where no line may pass.
        QVERIFY(!colourNear(QPointF(0.2, 0.2), QColor("#ff0000")));
    }

    void gridsTooSmallDrawNothing_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        // A positive drop cuts that many z values off the end, 0 leaves the grid's values
        // complete, and -1 fills them with -5, below the z range.
        QTest::addColumn<int>("drop");
        QTest::newRow("one column") << 1 << 4 << 0;
        QTest::newRow("one row") << 4 << 1 << 0;
        QTest::newRow("short z") << 4 << 4 << 3;
        QTest::newRow("below every level") << 4 << 4 << -1;
    }
    void gridsTooSmallDrawNothing() {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, drop);
        GraphRecord g;
        qwtCurve& c = g.curve(0);
        c.graphType = GRAPH_CONTOUR;
        // At least two entries even for one column or row, because the extents are written to
        // index 1; the lengths given to the curve below remain the real counts.
        std::vector<double> xs(std::size_t(std::max(columns, 2)), 0.0),
            ys(std::size_t(std::max(rows, 2)), 0.0);
        xs[1] = ys[1] = 1;
        std::vector<double> zs(std::size_t(columns * rows), drop < 0 ? -5.0 : 1.0);
        if (drop > 0) zs.resize(zs.size() - std::size_t(drop));
        // Rising values from 0 stay within the z range of 0 to 16, so these rows do not come out
        // empty merely because the values miss the range.
        for (std::size_t k = 0; k < zs.size() && drop >= 0; ++k) zs[k] = double(k);
        c.xData = xs.data();
        c.xLength = std::size_t(columns);
        c.yData = ys.data();
        c.yLength = std::size_t(rows);
        c.zData = zs.data();
        c.zLength = zs.size();
        g.graph()->zAxis.rangeMin = 0;
        g.graph()->zAxis.rangeMax = 16;
        TestChart chart;
        chart.loadGraph(g.graph());
        QVERIFY(lines(&chart).isEmpty());
    }
};

// Segments go in one at a time and are joined at matching ends into strips, linked lists that the
// test walks. Each row's segment order matters, since it decides which join is made.
class ConrecSortTest : public QObject {
    Q_OBJECT

    using Segments = QList<QLineF>;
    using Lines = QList<QList<QPointF>>;

  private slots:
    void joining_data() {
        QTest::addColumn<Segments>("segments");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<bool>("closed");
        QTest::newRow("after the last")
            << Segments{{0, 0, 1, 0}, {1, 0, 2, 0}} << Lines{{{0, 0}, {1, 0}, {2, 0}}} << false;
        QTest::newRow("before the first")
            << Segments{{1, 0, 2, 0}, {0, 0, 1, 0}} << Lines{{{0, 0}, {1, 0}, {2, 0}}} << false;
        // The third segment links two strips by their last ends, so one has to be turned round: 3,
        // 2 is followed by 1, 0.
        QTest::newRow("last to last") << Segments{{0, 0, 1, 0}, {3, 0, 2, 0}, {1, 0, 2, 0}}
                                      << Lines{{{3, 0}, {2, 0}, {1, 0}, {0, 0}}} << false;
        // Both strips meet at their first ends; the older one, 1 to 0, is reversed to come before
        // 2, 3.
        QTest::newRow("first to first") << Segments{{1, 0, 0, 0}, {2, 0, 3, 0}, {1, 0, 2, 0}}
                                        << Lines{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}} << false;
        // Here the newer strip ends where the link begins to reach the older one's start, so they
        // join without a reversal.
        QTest::newRow("first to last") << Segments{{1, 0, 0, 0}, {3, 0, 2, 0}, {1, 0, 2, 0}}
                                       << Lines{{{3, 0}, {2, 0}, {1, 0}, {0, 0}}} << false;
        QTest::newRow("last to first") << Segments{{0, 0, 1, 0}, {2, 0, 3, 0}, {1, 0, 2, 0}}
                                       << Lines{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}} << false;
        // The last segment meets both ends of the same strip. That sets the closed flag and adds
        // no fourth point.
        QTest::newRow("closing") << Segments{{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 0}}
                                 << Lines{{{0, 0}, {1, 0}, {1, 1}}} << true;
        QTest::newRow("apart, newest first") << Segments{{0, 0, 1, 0}, {5, 5, 6, 5}}
                                             << Lines{{{5, 5}, {6, 5}}, {{0, 0}, {1, 0}}} << false;
        // Fuzzy equal ends join; a segment of no length is dropped.
        QTest::newRow("fuzzy and empty")
            << Segments{{0, 0, 1, 0}, {5, 5, 5, 5}, {1 + 1e-14, 0, 2, 0}}
            << Lines{{{0, 0}, {1, 0}, {2, 0}}} << false;
    }
    void joining() {
        QFETCH(Segments, segments);
        QFETCH(Lines, lines);
        QFETCH(bool, closed);
        ConrecSort sort;
        // One level is enough, and the index 0 passed with each segment and to strips() refers to
        // it.
        sort.initStrips(1);
        for (const QLineF& s : segments) sort.conrec_sort(s.p1(), s.p2(), 0);
        Lines got;
        bool anyClosed = false;
        for (ConrecSort::Seq_s* s = sort.strips(0); s; s = s->next) {
            QList<QPointF> points;
            for (ConrecSort::Point_s* n = s->first; n; n = n->next) points.append(n->p);
            got.append(points);
            anyClosed = anyClosed || s->closed;
        }
        QCOMPARE(got, lines);
        QCOMPARE(anyClosed, closed);
        // Strips merged into another must no longer be counted.
        QCOMPARE(sort.stripCount(), int(lines.size()));
    }
};

// The test classes are declared in this source file with Q_OBJECT, so their moc output has to be
// included below them.
ORVIK_QT_TEST(ContourSeriesTest)
ORVIK_QT_TEST(ConrecSortTest)

#include "contour_test.moc"
