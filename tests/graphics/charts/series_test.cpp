// The series base (pens, brushes, symbol pictures, legend pictures), the line
// and polar series, and the series manager's filing, legend clicks, stacked
// ranges and data-point lookups.
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include "chartfixture.h"
#include "charts/abstractchartsaxis.h"
#include "charts/chartsaxismanager.h"
#include "charts/chartspolarseries.h"
#include "charts/chartsseriesmanager.h"
#include "charts/qtext/seriesext.h"
#include "charts/rangecalculator.h"
#include "charts/qtext/barsetext.h"
#include "qttest.h"

using namespace chartfixture;
using namespace QtCharts;

namespace {

// A wrapper that only styles: process() builds nothing.
class StyleOnly : public AbstractChartsSeries {
  public:
    // The kind is fixed at XYSeries whatever graphType the curve holds, so the tests below vary
    // the record alone and see its effect on pens, brushes and pictures.
    StyleOnly() : AbstractChartsSeries(XYSeries) {}
    void process() override {}
};

// The record starts zeroed, so fields not set here are 0 and the other colours are empty strings.
// The two -1 values leave the symbol's width to the line's and ask for no symbol.
qwtCurve styled(int lineThick, int lineStyle) {
    qwtCurve c{};
    c.graphType = GRAPH_XY;
    std::strcpy(c.lineColor, "#0000ff");
    c.lineThick = lineThick;
    c.lineStyle = lineStyle;
    c.symbolThick = -1;
    c.lineSymbol = -1;
    return c;
}

// A brush without a texture gives a null image, so a kind that draws no picture still comes back
// as something that can be measured.
QImage imageOf(const QBrush& brush) {
    return brush.textureImage();
}

// The alpha values of one column summed, in units of full coverage: the
// width of a horizontal line crossing it.
double columnCoverage(const QImage& image, int x) {
    // Alpha is summed rather than pixels counted, so that an antialiased line measures right
    // wherever it falls between rows: rows of 128, 255, 255 and 127 add up to 765, and 765 / 255
    // is a width of 3.
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) sum += qAlpha(image.pixel(x, y));
    return sum / 255.0;
}

// The chart lists its series in the order they were added, which is why the tests can take l[0],
// l[1] and so on as the record's curves in order, as long as no curve is split into pieces.
QList<QLineSeries*> lines(QChart* chart) {
    QList<QLineSeries*> result;
    for (QAbstractSeries* s : chart->series())
        if (auto* l = qobject_cast<QLineSeries*>(s)) result.append(l);
    return result;
}

// Built in UTC so that the expected value does not shift with the time zone of the machine running
// the test.
qint64 utcMsecs(int y, int mo, int d) {
    return QDateTime(QDate(y, mo, d), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

class ChartsSeriesBaseTest : public QObject {
    Q_OBJECT

  private slots:
    void pensAndBrushes() {
        StyleOnly s;
        qwtCurve c = styled(0, 1);
        // The curve is handed over once and then overwritten in place. The later checks depend on
        // the wrapper reading the record anew at each call; a pen kept from the first call would
        // fail them.
        s.setCurve(&c);
        QCOMPARE(s.defaultPen().style(), Qt::NoPen);
        // A thickness of 2 does not draw a line by itself: the style -1 switches the pen off just
        // as thickness 0 did with a valid style.
        c = styled(2, -1);
        QCOMPARE(s.defaultPen().style(), Qt::NoPen);
        c = styled(2, 2);
        QCOMPARE(s.defaultPen().style(), Qt::DashLine);
        QCOMPARE(s.defaultPen().width(), 2);
        QCOMPARE(s.defaultPen().color(), QColor("#0000ff"));

        // Colours fall back on each other.
        c.lineColor[0] = 0;
        std::strcpy(c.fillColor, "red");
        QCOMPARE(s.defaultPen().color(), QColor(Qt::red));
        // A name that QColor can't parse is treated like an empty one, so the pen still takes the
        // fill colour instead of an invalid black.
        std::strcpy(c.lineColor, "no such colour");
        QCOMPARE(s.defaultPen().color(), QColor(Qt::red));

        // Symbol pens: -1 keeps the line's width, 0 draws no outline.
        c = styled(3, 1);
        c.symbolThick = -1;
        QCOMPARE(s.defaultSymbolPen().width(), 3);
        QCOMPARE(s.defaultSymbolPen().style(), Qt::SolidLine);
        c.symbolThick = 0;
        QCOMPARE(s.defaultSymbolPen().style(), Qt::NoPen);
        c.symbolThick = 1;
        // The name "green" is the SVG colour (0, 128, 0), not Qt::green, which is (0, 255, 0);
        // hence the numbers in the check below.
        std::strcpy(c.symbolLineColor, "green");
        QCOMPARE(s.defaultSymbolPen().width(), 1);
        QCOMPARE(s.defaultSymbolPen().color(), QColor(0, 128, 0));

        // Brushes: pattern 0 fills nothing; the fill colour falls back to the line's.
        std::strcpy(c.fillColor, "yellow");
        c.fillPattern = 0;
        c.fillOpacity = 50;
        QCOMPARE(s.defaultBrush().style(), Qt::NoBrush);
        c.fillPattern = 1;
        QCOMPARE(s.defaultBrush().style(), Qt::SolidPattern);
        // An opacity of 50 percent is 127.5 on the scale to 255, cut down to 127 and not rounded
        // up to 128.
        QCOMPARE(s.defaultBrush().color().alpha(), 127);
        // rgb() drops the alpha on both sides, so this compares the colour alone, whatever the
        // opacity.
        QCOMPARE(s.defaultBrush().color().rgb(), QColor(Qt::yellow).rgb());
        c.fillColor[0] = 0;
        QCOMPARE(s.defaultBrush().color().rgb(), QColor("#0000ff").rgb());
        // Negative patterns fill nothing, like pattern 0; they must not be used as an index into a
        // list of brush styles.
        c.fillPattern = -4;
        QCOMPARE(s.defaultBrush().style(), Qt::NoBrush);

        c.symbolSize = 0;
        // A record without a size still gets a visible symbol. Size 0 gives 5 here and size 15
        // gives the 20-pixel pictures below: both are the record's size plus 5.
        QCOMPARE(s.symbolSize(), 5);
    }

    // Each symbol drawn into a 20-pixel picture: a pixel that it covers and
    // one that it leaves clear, from its coordinates worked out by hand.
    void symbolPictures() {
        struct Case {
            int symbol;
            int thick; // 0: fill only, as the shapes are checked
            // A coordinate of -1 leaves that check out. Symbol 1 has no clear pixel to test, while
            // 15 and -1 have no covered one and must leave the centre clear.
            QPoint in, out;
        };
        // The points are chosen to tell mirrored shapes apart: symbol 3 covers (10, 14) and is
        // clear at (1, 1), symbol 4 covers (10, 5) and is clear at (1, 18). Symbols 8 to 12 get a
        // pen of 2 because they are checked on their strokes, which thickness 0 would not draw.
        const Case cases[] = {
            {0, 0, {10, 10}, {0, 0}},    {1, 0, {10, 10}, {-1, -1}},  {2, 0, {10, 10}, {1, 1}},
            {3, 0, {10, 14}, {1, 1}},    {4, 0, {10, 5}, {1, 18}},    {5, 0, {10, 14}, {18, 1}},
            {6, 0, {14, 10}, {1, 1}},    {7, 0, {5, 10}, {18, 1}},    {8, 2, {10, 3}, {3, 3}},
            {9, 2, {5, 5}, {10, 3}},     {10, 2, {3, 10}, {10, 3}},   {11, 2, {10, 3}, {3, 10}},
            {12, 2, {10, 3}, {5, 1}},    {13, 0, {10, 10}, {1, 1}},   {14, 0, {10, 10}, {0, 0}},
            {15, 2, {-1, -1}, {10, 10}}, {-1, 2, {-1, -1}, {10, 10}},
        };
        for (const Case& k : cases) {
            qwtCurve c = styled(1, 1);
            std::strcpy(c.fillColor, "red");
            c.fillPattern = 1;
            // Full opacity makes a covered pixel's alpha 255, so the threshold of 128 below
            // separates covered from clear and not strong from weak fills.
            c.fillOpacity = 100;
            c.symbolSize = 15;
            c.symbolThick = k.thick;
            c.lineSymbol = k.symbol;
            StyleOnly s;
            s.setCurve(&c);
            // With false the picture is the plain symbol, sized from the record; no chart is set,
            // so nothing here may ask for a legend font.
            const QImage image = imageOf(s.symbolImage(false));
            QCOMPARE(image.size(), QSize(20, 20));
            const QByteArray what = "symbol " + QByteArray::number(k.symbol);
            // Inside, more than half coverage is enough, because a point near an edge or on a
            // stroke may be antialiased. Outside, the alpha must be exactly 0, so even a faint
            // spill is caught.
            if (k.in.x() >= 0) QVERIFY2(qAlpha(image.pixel(k.in)) > 128, what + " inside");
            if (k.out.x() >= 0) QVERIFY2(qAlpha(image.pixel(k.out)) == 0, what + " outside");
        }
    }

    void trianglesStayInside() {
        // With no outline the corners at 0 and S move to 1 and S - 1: the
        // picture's border rows stay clear.
        qwtCurve c = styled(1, 1);
        std::strcpy(c.fillColor, "red");
        c.fillPattern = 1;
        c.fillOpacity = 100;
        c.symbolSize = 15;
        c.symbolThick = 0;
        StyleOnly s;
        s.setCurve(&c);
        for (int symbol : {3, 4, 6, 7}) {
            c.lineSymbol = symbol;
            const QImage image = imageOf(s.symbolImage(false));
            // One index walks all four borders at once: as a column along rows 0 and 19, and as a
            // row along columns 0 and 19. Alpha below 128 allows an antialiased trace there but no
            // covered pixel.
            for (int i = 0; i < 20; ++i) {
                QVERIFY(qAlpha(image.pixel(i, 0)) < 128 && qAlpha(image.pixel(i, 19)) < 128);
                QVERIFY(qAlpha(image.pixel(0, i)) < 128 && qAlpha(image.pixel(19, i)) < 128);
            }
        }
    }

    void legendPicturesAndMarkers() {
        TestChart chart;
        StyleOnly s;
        // The legend picture is sized from the font of the chart's legend, so the wrapper needs
        // its chart before symbolImage(true) is called.
        s.setChart(&chart);
        qwtCurve c = styled(1, 1);
        c.lineSymbol = 0;
        c.symbolThick = 1;
        c.symbolSize = 4;
        s.setCurve(&c);
        // The height is halved as an integer before 10 is added: a font 17 pixels high gives 8 +
        // 10 = 18.
        const int side = QFontMetrics(chart.legend()->font()).height() / 2 + 10;
        const QImage xy = imageOf(s.symbolImage(true));
        QCOMPARE(xy.width(), side);
        QVERIFY(qAlpha(xy.pixel(0, side / 2)) > 0); // the line reaches the edge
        QVERIFY(qAlpha(xy.pixel(side / 2, side / 2)) > 0);

        c.graphType = GRAPH_SCATTER; // symbol only: no line at the edge
        // Symbol 11 covers the middle of the top edge but leaves the left side clear, as its entry
        // in symbolPictures() shows. Any alpha at the left edge could therefore come only from a
        // line, and the pixel near the top proves that the symbol itself was drawn.
        c.lineSymbol = 11;
        const QImage scatter = imageOf(s.symbolImage(true));
        QCOMPARE(qAlpha(scatter.pixel(0, side / 2)), 0);
        QVERIFY(qAlpha(scatter.pixel(side / 2, 1)) > 0);
        // Back to a symbol that covers the area around the centre, so that the next picture would
        // show it if the line-only kind drew one.
        c.lineSymbol = 0;

        c.graphType = GRAPH_VERTICAL_SPAN_LINE; // line only: the symbol's top is clear
        const QImage span = imageOf(s.symbolImage(true));
        QVERIFY(qAlpha(span.pixel(0, side / 2)) > 0);
        // Three rows above the middle lies beyond a line of width 1 but within the symbol, so a
        // clear pixel here means that no symbol was drawn.
        QCOMPARE(qAlpha(span.pixel(side / 2, side / 2 - 3)), 0);

        c.graphType = GRAPH_BAR; // filled kinds: no picture, the marker takes pen and brush
        const QImage bar = imageOf(s.symbolImage(true));
        // The sum is 0 for a transparent picture and also for a null one, whose height of 0 gives
        // the loop no rows; either counts as no picture.
        QCOMPARE(columnCoverage(bar, side / 2), 0.0);
        auto* series = new QLineSeries;
        series->setName("bar");
        // The chart takes ownership of the series and its legend creates the marker at this point,
        // so asking for the marker must come after it.
        chart.addSeries(series);
        QLegendMarker* marker = chart.legend()->markers(series).first();
        std::strcpy(c.fillColor, "red");
        c.fillPattern = 1;
        c.fillOpacity = 100;
        s.applyMarkerStyle(marker);
        QCOMPARE(marker->brush().color(), QColor(Qt::red));
        QCOMPARE(marker->pen().color(), QColor("#0000ff"));
        // The same marker is styled a second time, so the bar's solid red brush and blue pen have
        // to be replaced and not merely left where the line kind sets nothing.
        c.graphType = GRAPH_XY;
        s.applyMarkerStyle(marker);
        QCOMPARE(marker->pen().widthF(), 0.0);
        QCOMPARE(marker->brush().style(), Qt::TexturePattern);
    }

    void legendLineWidthFromEnvironment() {
        TestChart chart;
        StyleOnly s;
        s.setChart(&chart);
        qwtCurve c = styled(1, 1);
        s.setCurve(&c);
        struct Case {
            const char* value;
            double width;
        };
        // Only a usable positive number changes the width; "0" and text that is no number both
        // fall back to 1. One wrapper serves the three cases, so the variable has to be read
        // whenever a picture is made, not once at the start.
        for (const Case& k : {Case{"3", 3.0}, Case{"0", 1.0}, Case{"wide", 1.0}}) {
            qputenv("ORVIK_LEGEND_LINE_WIDTH", k.value);
            // The curve has no symbol, so column 1 is crossed by the line alone and its coverage
            // is the line's width. The tolerance of 0.2 below takes up rounding in the antialiased
            // edges.
            const double w = columnCoverage(imageOf(s.symbolImage(true)), 1);
            QVERIFY2(std::fabs(w - k.width) < 0.2, k.value);
        }
        // The environment belongs to the whole process: left set, the variable would change the
        // legend pictures in the tests that run after this one.
        qunsetenv("ORVIK_LEGEND_LINE_WIDTH");
    }

    // The legend's keys as drawn: a bar curve's key is filled with its fill
    // colour, a line curve's shows its line colour, in the legend's own
    // part of the picture.
    void legendKeysAreDrawnInTheirColours() {
        ChartView view(true);
        GraphRecord g(2);
        qwtCurve& bar = g.xy(0, GRAPH_BAR, {1, 2}, {3, 4});
        bar.fillPattern = 1;
        bar.fillOpacity = 100;
        bar.barWidth = 0.5;
        std::strcpy(bar.fillColor, "#ff0000");
        g.legend(0, "bars");
        view.chart->loadGraph(g.graph());
        // The legend's geometry is settled by the layout, so the rectangle below may be read only
        // after it.
        view.layout();
        // The picture is in the view's pixels while the legend's geometry is in the chart's
        // coordinates, so it goes through the scene to the view. mapFromScene() returns a polygon,
        // hence the bounding rectangle.
        QRect legend =
            view.view.mapFromScene(view.chart->mapToScene(view.chart->legend()->geometry()))
                .boundingRect();
        QImage image = view.grab();
        // A filled key covers an area, so 20 pixels are asked for; the thin line of the second
        // chart below has to show only 3.
        QVERIFY(pixelsNear(image, QColor("#ff0000"), legend) >= 20);

        ChartView lines(true);
        GraphRecord l;
        std::strcpy(l.xy(0, GRAPH_XY, {1, 2}, {3, 4}).lineColor, "#00c000");
        l.legend(0, "line");
        lines.chart->loadGraph(l.graph());
        lines.layout();
        legend = lines.view.mapFromScene(lines.chart->mapToScene(lines.chart->legend()->geometry()))
                     .boundingRect();
        image = lines.grab();
        QVERIFY(pixelsNear(image, QColor("#00c000"), legend) >= 3);
        QCOMPARE(pixelsNear(image, QColor("#ff0000"), legend), 0);
    }
};

class ChartsLineSeriesTest : public QObject {
    Q_OBJECT

  private slots:
    void gapsAtMissingValues() {
        struct Case {
            int gap;
            std::initializer_list<double> y;
            QList<int> sizes;
        };
        // Each row gives the gap switch, the y values and the number of points in each resulting
        // line. With gaps on, {1, NaN, 3, 4} splits into {1} and {3, 4}, so {1, 2}; with gaps off
        // the NaN is dropped and one line of 3 points remains. Leading and trailing NaNs open no
        // empty pieces. Where all values are missing, gaps on gives no series and gaps off gives
        // one empty series.
        const Case cases[] = {
            {1, {1, NaN, 3, 4}, {1, 2}}, {0, {1, NaN, 3, 4}, {3}}, {1, {NaN, NaN, 3, 4}, {2}},
            {1, {1, 2, NaN, NaN}, {2}},  {1, {NaN, NaN}, {}},      {0, {NaN, NaN}, {0}},
        };
        for (const Case& k : cases) {
            TestChart chart;
            GraphRecord g;
            std::vector<double> x;
            for (size_t i = 0; i < k.y.size(); ++i) x.push_back(double(i + 1));
            qwtCurve& c = g.xy(0, GRAPH_XY, {}, k.y);
            // The x array has four values throughout and xLength cuts it to the length of y: for
            // {NaN, NaN} only 1 and 2 belong to the curve.
            c.xData = g.array({1, 2, 3, 4});
            c.xLength = k.y.size();
            c.showMissGap = k.gap;
            g.legend(0, "curve");
            chart.loadGraph(g.graph());
            QList<int> sizes;
            for (QLineSeries* l : lines(&chart)) sizes.append(l->count());
            QCOMPARE(sizes, k.sizes);
            if (!sizes.isEmpty()) {
                // The first piece alone carries the curve's name, so that a curve split at its
                // gaps has one legend text and not one for each piece.
                QCOMPARE(lines(&chart).first()->name(), QStringLiteral("curve"));
                for (QLineSeries* l : lines(&chart).mid(1)) QVERIFY(l->name().isEmpty());
            }
        }
    }

    void shortYDataAreReadAsFarAsTheyReach() {
        TestChart chart;
        GraphRecord g;
        qwtCurve& c = g.xy(0, GRAPH_XY, {1, 2, 3, 4}, {5, 6});
        // Four x values stand against two y values. The points have to end with the shorter array,
        // since going on to xLength would read past the end of the y data.
        c.xLength = 4;
        chart.loadGraph(g.graph());
        QCOMPARE(lines(&chart).first()->count(), 2);
    }

    void xByAxisKind() {
        TestChart chart;
        GraphRecord g(2);
        g.xy(0, GRAPH_TIME_SERIES, {20200101000000.0, 20200301000000.0}, {1, 2}).tsTimeUnit = 2;
        // A plain curve sharing a date axis has no dates of its own: its x counts the axis's time
        // units from 1 at the axis minimum. With months as the unit, 1 is 1 January 2020 and 3 is
        // two months later, 1 March.
        g.xy(1, GRAPH_XY, {1, 3}, {5, 6});
        chart.loadGraph(g.graph());
        const QList<QLineSeries*> l = lines(&chart);
        QCOMPARE(l.size(), 2);
        QCOMPARE(l[0]->at(0).x(), double(utcMsecs(2020, 1, 1)));
        QCOMPARE(l[0]->at(1).x(), double(utcMsecs(2020, 3, 1)));
        QCOMPARE(l[1]->at(0).x(), double(utcMsecs(2020, 1, 1))); // the axis minimum
        QCOMPARE(l[1]->at(1).x(), double(utcMsecs(2020, 3, 1))); // two months on

        TestChart seconds;
        GraphRecord hf;
        // The high-frequency kind gives seconds since 1970, fractions included, while the chart's
        // date axis works in milliseconds: 1.5 becomes 1500.
        hf.xy(0, GRAPH_TIME_SERIES_HF, {1.5}, {3});
        seconds.loadGraph(hf.graph());
        QCOMPARE(lines(&seconds).first()->at(0).x(), 1500.0);
    }

    void textLabelsBecomeCategories() {
        TestChart chart;
        GraphRecord g;
        g.xy(0, GRAPH_XY, {}, {1, 2, 3});
        // A point's x is the index of its label among the distinct categories. "A" takes 0, the
        // empty label takes 1 under a single space, and the second "A" goes back to 0, because a
        // category axis holds each text once.
        g.xLabels(0, {"A", "", "A"});
        chart.loadGraph(g.graph());
        QLineSeries* l = lines(&chart).first();
        QCOMPARE(l->at(0).x(), 0.0);
        QCOMPARE(l->at(1).x(), 1.0);
        QCOMPARE(l->at(2).x(), 0.0);
        auto* axis =
            qobject_cast<QBarCategoryAxis*>(chart.axisManager()->axis(Qt::AlignBottom)->axis());
        QVERIFY(axis);
        QCOMPARE(axis->categories(), (QStringList{"A", " "}));
    }

    void errorPairs() {
        TestChart chart;
        GraphRecord g(2);
        g.xy(0, GRAPH_ERROR_BAR, {1, 2}, {10, 20});
        // Without v, z serves for both directions, so the first curve's pairs are (2, 2) and (3,
        // 3). The second curve also has v, so its first pair is (2, 4).
        g.z(0, {2, 3});
        g.xy(1, GRAPH_ERROR_BAR, {1, 2}, {10, 20});
        g.z(1, {2, 3});
        g.v(1, {4});
        g.curve(1).groupId = 1;
        chart.loadGraph(g.graph());
        const QList<QLineSeries*> l = lines(&chart);
        QCOMPARE(SeriesExt::standardError(l[0]), (QVector<QPointF>{{2, 2}, {3, 3}}));
        const QVector<QPointF> second = SeriesExt::standardError(l[1]);
        // The pairs are checked one by one because a NaN does not compare equal to itself, so a
        // whole-vector comparison could not succeed.
        QCOMPARE(second.size(), 2);
        QCOMPARE(second[0], QPointF(2, 4));
        QVERIFY(std::isnan(second[1].y())); // no v for the second point
        QCOMPARE(l[0]->property("orvikLineStyle").toInt(), 1);
    }

    void polarAngles() {
        struct Case {
            double x, period, angle;
        };
        // The folded angle keeps the sign of x, so -30 stays -30. For 725.5 the whole part is 725,
        // 725 mod 360 is 5, and the fraction makes it 5.5. The period 0.5 is below one degree and
        // is replaced by 360, so 370 folds to 10.
        const Case cases[] = {{370, 360, 10},         {-30, 360, -30}, {725.5, 360, 5.5},
                              {-370.25, 360, -10.25}, {370, 0.5, 10},  {45, 90, 45},
                              {100, 90, 10}};
        // -370.25: k = -371, -371 mod 360 = -11, plus x - k = 0.75.
        for (const Case& c : cases)
            QVERIFY2(std::fabs(ChartsPolarSeries::foldAngle(c.x, c.period) - c.angle) < 1e-12,
                     qPrintable(QString::number(c.x)));

        TestChart chart;
        GraphRecord g;
        g.xy(0, GRAPH_POLAR, {370, -30}, {1, 2});
        g.graph()->xAxis[0].rangeMin = 0;
        g.graph()->xAxis[0].rangeMax = 0.5; // a period below one degree counts as 360
        chart.loadGraph(g.graph());
        QLineSeries* l = lines(&chart).first();
        // -30 stands a turn on, where the chart, whose angles run from 0
        // to 360, shows it.
        QCOMPARE(l->at(0).x(), 10.0);
        QCOMPARE(l->at(1).x(), 330.0);
    }

    // A curve that ends its turn on a whole multiple of the period ends at
    // the period, beside the point before it, and not at 0 across the
    // circle (which the chart joins through the centre). A turn's end that
    // starts a curve, or follows a point of the lower half, stays at 0.
    void polarTurnEnds_data() {
        QTest::addColumn<QVector<double>>("angles");
        // A period of 0 makes the test leave the axis range alone, so that the default turn of 360
        // applies.
        QTest::addColumn<double>("period");
        QTest::addColumn<QVector<double>>("drawn");
        QTest::newRow("one turn") << QVector<double>{0, 90, 180, 270, 360} << 0.0
                                  << QVector<double>{0, 90, 180, 270, 360};
        // The same multiple of the period lands differently by its place: the opening 360 has no
        // point before it and becomes 0, while 720 follows 630, drawn at 270 in the upper half,
        // and becomes 360.
        QTest::newRow("second turn")
            << QVector<double>{360, 450, 630, 720} << 0.0 << QVector<double>{0, 90, 270, 360};
        // The halves are those of the period and not of 360: 80 lies above 45, so the closing 90
        // stays at 90.
        QTest::newRow("fixed period")
            << QVector<double>{10, 80, 90} << 90.0 << QVector<double>{10, 80, 90};
        QTest::newRow("lower half")
            << QVector<double>{350, 20, 360} << 0.0 << QVector<double>{350, 20, 0};
        // -350 is moved a turn on to 10. The -360 after it then follows a point of the lower half
        // and is drawn at 0.
        QTest::newRow("negative turn")
            << QVector<double>{-350, -360} << 0.0 << QVector<double>{10, 0};
    }
    void polarTurnEnds() {
        QFETCH(QVector<double>, angles);
        QFETCH(double, period);
        QFETCH(QVector<double>, drawn);
        TestChart chart;
        GraphRecord g;
        QVector<double> radii(angles.size(), 1.0);
        qwtCurve& c = g.xy(0, GRAPH_POLAR, {}, {});
        // The record borrows the vectors' storage, so neither vector may be resized or destroyed
        // before loadGraph() has read the curve. Both lengths are set by hand because xy() was
        // given no values.
        c.xData = angles.data();
        c.yData = radii.data();
        c.xLength = c.yLength = uint64_t(angles.size());
        if (period > 0) {
            g.graph()->xAxis[0].rangeMin = 0;
            g.graph()->xAxis[0].rangeMax = period;
        }
        chart.loadGraph(g.graph());
        QLineSeries* l = lines(&chart).first();
        QVector<double> xs;
        for (const QPointF& p : l->pointsVector()) xs << p.x();
        QCOMPARE(xs, drawn);
    }
};

class ChartsSeriesManagerTest : public QObject {
    Q_OBJECT

  private slots:
    void kindsWithoutSeries() {
        TestChart chart;
        GraphRecord g(3);
        g.xy(0, GRAPH_SURFACE, {1}, {1});
        g.xy(1, GRAPH_SURFACE_2D, {1}, {1});
        g.xy(2, 99, {1}, {1});
        ChartsSeriesManager* m = chart.seriesManager();
        // The curves go straight to the manager, without loadGraph(), so the checks below show
        // that a refused kind leaves no entry under any of the keys asked for and no series in the
        // chart.
        for (int i = 0; i < 3; ++i) QVERIFY(!m->addSeries(&g.curve(i)));
        QVERIFY(m->allSeries(ChartsSeriesManager::GraphTypeKey).isEmpty());
        QVERIFY(m->seriesAlignments().isEmpty());
        QVERIFY(chart.series().isEmpty());
    }

    void filingAndLookups() {
        TestChart chart;
        GraphRecord g(3);
        g.xy(0, GRAPH_XY, {1}, {1}).groupId = 4;
        g.xy(1, GRAPH_LOG_Y, {1}, {2}).groupId = 4;
        qwtCurve& right = g.xy(2, GRAPH_POLAR, {1}, {3});
        right.groupId = 5;
        chart.loadGraph(g.graph());
        ChartsSeriesManager* m = chart.seriesManager();
        const QList<QLineSeries*> l = lines(&chart);
        QCOMPARE(m->series(4, ChartsSeriesManager::GroupIdKey), l[1]); // saved last first
        QCOMPARE(m->allSeries(4, ChartsSeriesManager::GroupIdKey),
                 (QList<QAbstractSeries*>{l[1], l[0]}));
        QCOMPARE(m->series(GRAPH_POLAR, ChartsSeriesManager::GraphTypeKey), l[2]);
        // The number 4 was filed as a group; asked for as an alignment it finds nothing, so equal
        // numbers under different keys do not mix.
        QVERIFY(!m->series(4, ChartsSeriesManager::AlignmentKey));
        QCOMPARE(m->allSeries(int(Qt::AlignLeft), ChartsSeriesManager::AlignmentKey).size(), 3);
        QVERIFY(m->containsType(AbstractChartsSeries::XYSeries));
        QVERIFY(m->containsType(AbstractChartsSeries::PolarSeries));
        QVERIFY(!m->containsType(AbstractChartsSeries::BarSeries));
        QList<int> groups = m->seriesGroupIds();
        // The group numbers are compared sorted because their order is not part of what the test
        // relies on.
        std::sort(groups.begin(), groups.end());
        QCOMPARE(groups, (QList<int>{4, 5}));
        // No log-log curve exists here: the call finds the linear and the log-y curve as relatives
        // of that kind and leaves the polar one out.
        QCOMPARE(m->similarSeries(GRAPH_LOG_LOG).size(), 2);
        QCOMPARE(chart.graphCount(-1), 3);
        QCOMPARE(chart.graphCount(GRAPH_XY), 1);
        for (QLineSeries* s : l) QCOMPARE(s->attachedAxes().size(), 2);
        m->detachSeriesAxes();
        QVERIFY(l[0]->attachedAxes().isEmpty());
        // Clearing makes the manager forget its series but does not delete them, as the chart
        // still holds them. That is why l[0] may be used below, and why attaching afterwards gives
        // it no axes.
        m->clear();
        QVERIFY(m->seriesAlignments().isEmpty());
        m->attachSeriesAxes();
        QVERIFY(l[0]->attachedAxes().isEmpty());
    }

    void legendClickTogglesTheGroup() {
        ChartView view(true);
        TestChart& chart = *view.chart;
        GraphRecord g(3);
        g.xy(0, GRAPH_XY, {1, 2}, {1, 2}).groupId = 1;
        g.legend(0, "group");
        g.xy(1, GRAPH_XY, {1, 2}, {3, 4}).groupId = 1;
        g.legend(1, "same group");
        g.xy(2, GRAPH_XY, {1, 2}, {5, 6}).groupId = 2;
        g.legend(2, "other");
        chart.loadGraph(g.graph());
        view.layout();
        const QList<QLineSeries*> l = lines(&chart);
        QLegend* legend = chart.legend();
        QLegendMarker* first = legend->markers(l[0]).first();
        QLegendMarker* second = legend->markers(l[1]).first();
        QVERIFY(first->isVisible());
        QVERIFY(!second->isVisible()); // only the group's first series is named

        // The signal is emitted directly, so the test covers what a click does to the group and
        // does not depend on where the marker lies on screen.
        emit first->clicked();
        QVERIFY(!l[0]->isVisible() && !l[1]->isVisible());
        QVERIFY(l[2]->isVisible());
        // Qt Charts hides a marker together with its series, so the handler has to show this one
        // again; otherwise nothing would be left to click to bring the group back. The second
        // marker was hidden before and must stay so.
        QVERIFY(first->isVisible());
        QVERIFY(!second->isVisible());
        // The dimmed label marks the group as switched off. The small tolerance is needed because
        // QColor stores alpha as an integer.
        QVERIFY(std::fabs(first->labelBrush().color().alphaF() - 0.5) < 1e-3);

        emit first->clicked();
        QVERIFY(l[0]->isVisible() && l[1]->isVisible());
        QVERIFY(first->isVisible());
        QCOMPARE(first->labelBrush().color().alphaF(), l[0]->brush().color().alphaF());
    }

    void stackedBarsWidenTheirValueAxis() {
        struct Case {
            bool horizontal;
            QList<qreal> a, b;
            double max;
        };
        // The values at the same position are stacked: {1, 2} and {3, 4} give 1 + 3 = 4 and 2 + 4
        // = 6, so the axis has to reach 6 and not 4, the largest single bar.
        const Case cases[] = {
            {false, {1, 2}, {3, 4}, 6}, {false, {0.5}, {0.5}, 1}, {true, {1, 2}, {3, 4}, 6}};
        for (const Case& k : cases) {
            TestChart chart;
            qwtCurve c{};
            c.graphType = k.horizontal ? GRAPH_HORIZONTAL_BAR : GRAPH_BAR;
            QAbstractBarSeries* bars =
                k.horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                             : new QStackedBarSeries;
            // Bars at the positions 0, 1, ...
            auto positioned = [](const QList<qreal>& values) {
                QVector<QPointF> points;
                for (int i = 0; i < values.size(); ++i) points.append(QPointF(i, values.at(i)));
                return points;
            };
            auto* a = new QBarSet("a");
            BarSetExt::append(a, positioned(k.a));
            auto* b = new QBarSet("b");
            BarSetExt::append(b, positioned(k.b));
            bars->append({a, b});
            chart.addSeries(bars);
            StyleOnly wrapper;
            wrapper.setCurve(&c);
            wrapper.setSeries(bars);
            // invokeMethod() finds the slot by name and argument type and returns false if there
            // is none, so the check also catches a slot that was renamed or takes another type.
            QVERIFY(QMetaObject::invokeMethod(chart.seriesManager(), "saveSeriesInfo",
                                              Q_ARG(AbstractChartsSeries*, &wrapper)));
            RangeCalculator calc;
            // Both axes begin with a maximum of 0.1, below every stack, so a larger maximum
            // afterwards can only come from the bars.
            calc.mergeY(Range(0, 0.1, 1), Qt::AlignLeft);
            calc.mergeX(Range(0, 0.1, 26), Qt::AlignBottom);
            chart.seriesManager()->updateRange(calc);
            // Horizontal bars run along the bottom axis, so the widened and the untouched axis
            // change places with the direction.
            const Range widened = k.horizontal ? calc.x(Qt::AlignBottom) : calc.y(Qt::AlignLeft);
            const Range kept = k.horizontal ? calc.y(Qt::AlignLeft) : calc.x(Qt::AlignBottom);
            QCOMPARE(widened.maxValue(), k.max);
            QCOMPARE(kept.maxValue(), 0.1);
        }
    }

    void dataPointsOnEachAxisKind() {
        ChartView view;
        GraphRecord g;
        g.xy(0, GRAPH_XY, {}, {1, 2, 3, 4});
        g.xLabels(0, {"a", "b", "c", "d"});
        view.chart->loadGraph(g.graph());
        view.layout();
        QLineSeries* l = lines(view.chart).first();
        // On a category axis the record counts labels from 1 and the chart from 0, so x = 3 is "c"
        // at position 2. The comparison uses the chart's own mapping, so it holds whatever size
        // the plot has.
        const QPointF mapped = view.chart->dataPointPos({3, 2}, {0, 0}, {0, 0});
        QCOMPARE(mapped, view.chart->mapToPosition(QPointF(2, 2), l));
        ChartsSeriesManager* m = view.chart->seriesManager();
        QCOMPARE(m->cachedPoints(), 1);
        view.chart->dataPointPos({3, 2 + 1e-14}, {0, 0}, {0, 0});
        QCOMPARE(m->cachedPoints(), 1); // the same point within 1e-12: found in the cache
        view.chart->dataPointPos({3, 2}, {0, 1}, {0, 0});
        QCOMPARE(m->cachedPoints(), 2); // another axis is another point

        ChartView dates;
        GraphRecord t;
        t.xy(0, GRAPH_TIME_SERIES, {20200101000000.0, 20201231000000.0}, {1, 2}).tsTimeUnit = 2;
        dates.chart->loadGraph(t.graph());
        dates.layout();
        QLineSeries* tl = lines(dates.chart).first();
        // Here x counts the axis's months from 1 at its start in January 2020, so 3 is 1 March.
        QCOMPARE(dates.chart->dataPointPos({3, 1}, {0, 0}, {0, 0}),
                 dates.chart->mapToPosition(QPointF(double(utcMsecs(2020, 3, 1)), 1), tl));
        // The 3 in the last argument changes how x is read: 60 is now seconds since 1970, which is
        // 60000 milliseconds, and the months of the axis play no part.
        QCOMPARE(dates.chart->dataPointPos({60, 1}, {0, 0}, {3, 0}),
                 dates.chart->mapToPosition(QPointF(60000.0, 1), tl));
    }

    void fuzzyPointEquality() {
        struct Case {
            double a, b;
            bool equal;
        };
        // Against 0 the difference itself counts: 1e-13 passes the limit of 1e-12 and 1e-11 does
        // not. Otherwise it is taken relative to the size: 1e-7 on 1e6 is 1e-13 and passes, 1e-5
        // is 1e-11 and fails. So 1e-20 and 2e-20 differ, though both are almost 0.
        const Case cases[] = {{0, 1e-13, true},         {0, 1e-11, false}, {1e6, 1e6 + 1e-7, true},
                              {1e6, 1e6 + 1e-5, false}, {-2, -2, true},    {1e-20, 2e-20, false}};
        for (const Case& c : cases)
            QVERIFY2(SeriesPoint::fuzzyEqual(c.a, c.b) == c.equal,
                     qPrintable(QStringLiteral("%1 %2").arg(c.a).arg(c.b)));
        // The axis numbers are part of a point's identity: with equal coordinates but another axis
        // the two must differ, or the cache would return a position from the wrong axis.
        QVERIFY(!(SeriesPoint(nullptr, 1, 1, 0, 0) == SeriesPoint(nullptr, 1, 1, 1, 0)));
    }
};

// The test classes are defined in this source and use Q_OBJECT, so the moc output has to be
// included here, after their definitions.
ORVIK_QT_TEST(ChartsSeriesBaseTest)
ORVIK_QT_TEST(ChartsLineSeriesTest)
ORVIK_QT_TEST(ChartsSeriesManagerTest)
#include "series_test.moc"
