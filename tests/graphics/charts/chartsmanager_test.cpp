// The charts manager: whole records loaded into a chart, placeholder axes,
// the legend flag, single settings, and charts drawn and probed by pixel at
// the positions their data map to.
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPolarChart>
#include <QtCharts/QValueAxis>

#include <limits>
#include <utility>
#include <vector>

#include "chartfixture.h"
#include "charts/chartsaxismanager.h"
#include "charts/chartsseriesmanager.h"
#include "charts/qtext/axisext.h"
#include "charts/qtext/chartext.h"
#include "charts/qtext/legendext.h"
#include "charts/qtext/legendtitleitem.h"
#include "charts/qtext/textinterpreter.h"
#include "qttest.h"

using namespace chartfixture;
using namespace QtCharts;
using Field = GraphSettings::GraphSettingsField;

namespace {
// Axes are looked up by the side they sit on: x axes at the bottom (index 0) and top (index 1), y
// axes at the left (0) and right (1).
const Qt::Alignment B = Qt::AlignBottom, T = Qt::AlignTop, L = Qt::AlignLeft, R = Qt::AlignRight;

// A polar chart that is a charts manager: bottom is the angle, left the radius.
class TestPolarChart : public QPolarChart, public ChartsManager {
  public:
    // Bases are built in the order they are declared, so the QPolarChart part already exists when
    // ChartsManager receives the pointer. Swapping the two bases would hand over a chart that is
    // not built yet.
    TestPolarChart() : ChartsManager(this) {}
    // A polar chart places an axis by orientation instead of by side, so the alignment is
    // translated: bottom becomes the angle, and any other alignment becomes the radius.
    void addChartAxis(QAbstractAxis* axis, Qt::Alignment alignment) override {
        addAxis(axis, alignment == Qt::AlignBottom ? QPolarChart::PolarOrientationAngular
                                                   : QPolarChart::PolarOrientationRadial);
    }
    // Deliberately empty: a request for a further axis leaves this chart with the axes it has.
    void addLateAxis(AbstractChartsAxis::AxisOrientation, Qt::Alignment, const plotAxis*) override {
    }
    void handleBackgroundChanged(const QColor&) override {}
};

// Keeps the order in which the chart lists its series and skips those that are not line series, so
// first() and last() in the tests refer to the line series alone.
QList<QLineSeries*> lines(QChart* chart) {
    QList<QLineSeries*> result;
    for (QAbstractSeries* s : chart->series())
        if (auto* l = qobject_cast<QLineSeries*>(s)) result.append(l);
    return result;
}

// Whether a pixel at or next to the point differs from the background.
bool drawnNear(const QImage& image, QPointF at, QRgb background) {
    // The 3 by 3 window absorbs rounding between chart positions and whole pixels. A point at
    // (10.4, 20.6) rounds to (10, 21), so columns 9 to 11 and rows 20 to 22 are looked at.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const QPoint p(qRound(at.x()) + dx, qRound(at.y()) + dy);
            // The bounds check has to come first, because reading a pixel outside a QImage is
            // invalid. A point that lies wholly off the picture therefore counts as not drawn.
            if (image.rect().contains(p) && image.pixel(p) != background) return true;
        }
    return false;
}

} // namespace

// Checks the state that charts, axes and legends hold after a call, mostly without rendering a
// picture. Each slot builds its own objects, so none relies on what another slot left behind.
class ChartsManagerTest : public QObject {
    Q_OBJECT

  private slots:
    void constructionAndEmptyLists() {
        TestChart chart;
        QCOMPARE(chart.margins(), QMargins(0, 0, 0, 0));
        QCOMPARE(chart.backgroundRoundness(), 0.0);
        QVERIFY(!chart.graph());
        QVERIFY(!chart.isLegendVisible());
        GraphRecord g;
        g.xy(0, GRAPH_XY, {1}, {1});
        // The record does hold a curve, but the list of curves to add is empty. The call must then
        // neither adopt the record nor create axes.
        chart.addCurves(g.graph(), {});
        QVERIFY(!chart.graph());
        QVERIFY(chart.axes().isEmpty());

        // An axis is found by its own alignment only: a chart with a left
        // axis alone has none at the bottom, top or right.
        auto* left = new QValueAxis;
        // The axis is added straight to the QChart, which takes ownership of it, so nothing here
        // deletes it. The lookup must find it even though the manager did not create it.
        chart.addAxis(left, Qt::AlignLeft);
        QCOMPARE(chart.chartAxis(L), static_cast<QAbstractAxis*>(left));
        for (Qt::Alignment a : {B, T, R}) QVERIFY(!chart.chartAxis(a));
    }

    void lineGraphGetsFourAxes() {
        TestChart chart;
        GraphRecord g(2);
        g.xy(0, GRAPH_XY, {1, 2, 3}, {4, 5, 6});
        g.xy(1, GRAPH_XY, {0, 5}, {1, 2});
        g.legend(0, "first");
        chart.loadGraph(g.graph());
        QCOMPARE(chart.graph(), g.graph());
        QCOMPARE(chart.axes().size(), 4);
        // The chart lists four axes, but the axis manager knows only the two that curves use. The
        // other two are placeholders that exist only on the chart, which the loop below confirms
        // side by side.
        QCOMPARE(chart.axisManager()->axes().size(), 2);
        for (Qt::Alignment a : {T, R}) {
            // The cast gives null for a missing axis or another axis type, so the check after it
            // covers both before the pointer is used.
            auto* placeholder = qobject_cast<QValueAxis*>(chart.chartAxis(a));
            QVERIFY(placeholder);
            QVERIFY(!chart.axisManager()->axis(a));
            QCOMPARE(placeholder->min(), 0.0);
            QCOMPARE(placeholder->max(), 1.0);
            QVERIFY(!placeholder->labelsVisible() && !placeholder->isGridLineVisible());
            QVERIFY(placeholder->isLineVisible());
        }
        auto* bottom = static_cast<QValueAxis*>(chart.chartAxis(B));
        // The x data of both curves together span 0 to 5. The axis may round outwards to tidy
        // numbers, hence a check for cover and not for equality.
        QVERIFY(bottom->min() <= 0.0 && bottom->max() >= 5.0);
        QVERIFY(chart.isLegendVisible());
        // The calculator keeps the bounds of the data without rounding, across both curves: the
        // lowest y, 1, comes from the second curve and the highest, 6, from the first.
        QCOMPARE(chart.rangeCalculator().y(L).minValue(), 1.0);
        QCOMPARE(chart.rangeCalculator().y(L).maxValue(), 6.0);

        // A second load replaces everything, with no axis left over.
        GraphRecord other;
        // Axis index 1 puts the only curve on the right. Left and right thus swap roles: the right
        // axis becomes a managed one and the left side falls back to a placeholder, so the total
        // stays at four.
        other.xy(0, GRAPH_XY, {1}, {1}).whichYAxis = 1;
        chart.loadGraph(other.graph());
        QCOMPARE(chart.axes().size(), 4);
        QCOMPARE(lines(&chart).size(), 1);
        QVERIFY(chart.axisManager()->axis(R) && !chart.axisManager()->axis(L));
        QVERIFY(!chart.rangeCalculator().yExists(L));
    }

    void addCurvesWidensTheRanges() {
        TestChart chart;
        GraphRecord g;
        g.xy(0, GRAPH_XY, {1, 2}, {1, 2});
        chart.loadGraph(g.graph());
        GraphRecord more;
        more.xy(0, GRAPH_XY, {-4, 2}, {1, 9});
        // The new curve comes from a different record than the loaded one. Its x of -4 and y of 9
        // lie outside the first curve's 1 to 2, so both axes have to grow.
        chart.addCurves(more.graph(), {&more.curve(0)});
        QCOMPARE(lines(&chart).size(), 2);
        QCOMPARE(chart.rangeCalculator().x(B).minValue(), -4.0);
        auto* left = static_cast<QValueAxis*>(chart.chartAxis(L));
        QVERIFY(left->max() >= 9.0);
    }

    void polarRecord() {
        TestPolarChart chart;
        GraphRecord g;
        // On a polar record x is the angle in degrees and y the radius. The angle 370 is outside
        // one turn and must be folded to 370 - 360 = 10.
        g.xy(0, GRAPH_POLAR, {370, 90, 180}, {1, 2, 3});
        g.graph()->xAxis[0].ticMajor = -1; // automatic
        chart.loadGraph(g.graph());
        QCOMPARE(chart.axes().size(), 2); // no placeholders on a polar chart
        auto* angle = static_cast<QValueAxis*>(chart.axisManager()->axis(B)->axis());
        // The folded angles run only from 10 to 180, yet the axis must cover the full circle
        // whatever the data span.
        QCOMPARE(angle->min(), 0.0);
        QCOMPARE(angle->max(), 360.0);
        // Nine ticks, counting both ends, make eight steps of 45 degrees.
        QCOMPARE(angle->tickCount(), 9);
        QCOMPARE(lines(&chart).first()->at(0).x(), 10.0);
    }

    void legendFlag() {
        struct Case {
            std::initializer_list<int> types;
            const char* legend;
            bool visible;
        };
        // The cases cover a contour without text, which still shows the legend, two line types
        // without text, which do not, and a surface with text, which does.
        const Case cases[] = {{{GRAPH_CONTOUR}, "", true},
                              {{GRAPH_XY, GRAPH_LOG_X}, "", false},
                              {{GRAPH_XY, GRAPH_SURFACE}, "named", true}};
        for (const Case& c : cases) {
            TestChart chart;
            GraphRecord g(int(c.types.size()));
            int i = 0;
            for (int t : c.types) g.xy(i++, t, {1}, {1});
            // The text goes to the last curve only, so in a case with two curves the first stays
            // unnamed.
            g.legend(int(c.types.size()) - 1, c.legend);
            chart.loadGraph(g.graph());
            QCOMPARE(chart.isLegendVisible(), c.visible);
        }
    }

    void unknownGraphTypesAddNothingElse() {
        TestChart chart;
        GraphRecord g(3);
        // No chart series belongs to type 44, so this curve must be skipped without stopping the
        // two after it.
        g.xy(0, 44, {1}, {1});
        g.xy(1, GRAPH_XY, {1, 2}, {1, 2});
        qwtCurve& broken = g.xy(2, GRAPH_XY, {}, {});
        // The lengths are set after the empty data, so they promise five points that have no
        // values behind them. Both coordinates then fall back to the position counted from 1,
        // which puts the fifth point, index 4, at (5, 5).
        broken.xLength = 5; // counts with no data: 1, 2, 3...
        broken.yLength = 5;
        chart.loadGraph(g.graph());
        QCOMPARE(chart.graphCount(-1), 2);
        QCOMPARE(lines(&chart).last()->count(), 5);
        QCOMPARE(lines(&chart).last()->at(4), QPointF(5, 5));
    }

    void chartAndLegendSettings() {
        TestChart chart;
        // Qt reads eight hex digits as alpha first, so this is a fully transparent colour. It must
        // switch the background off, and the opaque colour that follows must switch it on again.
        chart.applySetting(Field::GeneralBGColor, "#00000000", 0);
        QVERIFY(!chart.isBackgroundVisible());
        chart.applySetting(Field::GeneralBGColor, "#336699", 0);
        QVERIFY(chart.isBackgroundVisible());
        QCOMPARE(chart.background, QColor("#336699"));
        QCOMPARE(chart.backgroundBrush().color(), QColor("#336699"));

        chart.applySetting(Field::TitleCaption, "a<b", 0);
        chart.applySetting(Field::TitleInterpreter, 1, 0);
        // QChart shows its title as rich text, so plain text has to be escaped before it is set.
        // The caption as typed is kept apart and read through ChartExt, which lets a later change
        // of interpreter start from the source text.
        QCOMPARE(chart.title(), QStringLiteral("a&lt;b"));
        QCOMPARE(ChartExt::title(&chart), QStringLiteral("a<b"));
        QCOMPARE(chart.property("titleInterpreter").toInt(), 1);
        chart.applySetting(Field::TitleColor, "red", 0);
        QCOMPARE(chart.titleBrush().color(), QColor(Qt::red));

        QLegend* legend = chart.legend();
        chart.applySetting(Field::LegendOpacity, 50, 0);
        // Opacity is a percentage: half of 255 is 127.5, and the fraction is dropped.
        QCOMPARE(legend->color().alpha(), 127);
        QVERIFY(legend->isBackgroundVisible());
        chart.applySetting(Field::LegendBGColor, "#00ff00", 0);
        // A new background colour brings its own full alpha, but the opacity set earlier must
        // survive it. The two settings can therefore arrive in either order.
        QCOMPARE(legend->color(), QColor(0, 255, 0, 127));
        chart.applySetting(Field::LegendOpacity, 0, 0);
        QVERIFY(!legend->isBackgroundVisible());
        chart.applySetting(Field::LegendOrientation, 1, 0);
        QCOMPARE(legend->alignment(), Qt::AlignTop);
        chart.applySetting(Field::LegendOrientation, 0, 0);
        QCOMPARE(legend->alignment(), Qt::AlignLeft);
        chart.applySetting(Field::LegendBorderWidth, 2.5, 0);
        QCOMPARE(legend->pen().widthF(), 2.5);
        // The style numbers are those of Qt::PenStyle, where 1 is solid, 2 dashed and 3 dotted.
        chart.applySetting(Field::LegendBorderStyle, 3, 0);
        QCOMPARE(legend->pen().style(), Qt::DotLine);
        chart.applySetting(Field::LegendEnabled, false, 0);
        QVERIFY(!legend->isVisible());

        chart.applySetting(Field::LegendTitleCaption, "x_1", 0);
        chart.applySetting(Field::LegendTitleInterpreter, 2, 0);
        chart.applySetting(Field::LegendTitleColor, "blue", 0);
        // The stored title stays as typed even with interpreter 2. Only the drawn item holds the
        // subscript, which Qt writes into its HTML as a vertical-align style and not as a sub tag.
        QCOMPARE(LegendExt::title(legend), QStringLiteral("x_1"));
        QCOMPARE(LegendExt::titleInterpreter(legend), 2);
        QCOMPARE(LegendExt::titleBrush(legend).color(), QColor(Qt::blue));
        QVERIFY(LegendExt::titleItem(legend)->toHtml().contains("vertical-align:sub"));

        // Fields past the axis ranges, and unknown ones, change nothing.
        chart.applySetting(Field(119), 5, 0);
        chart.applySetting(Field::CurveColor, "red", 0);
        QCOMPARE(chart.title(), QStringLiteral("a&lt;b"));
    }

    void legendLabelsAndLayout() {
        ChartView view(true);
        GraphRecord g(2);
        g.xy(0, GRAPH_XY, {1, 2}, {1, 2});
        g.legend(0, "x^2");
        g.xy(1, GRAPH_XY, {1, 2}, {2, 3}).groupId = 1;
        g.legend(1, "a much longer second entry");
        view.chart->loadGraph(g.graph());
        view.layout();
        QLegend* legend = view.chart->legend();
        view.chart->applySetting(Field::LegendInterpreter, 2, 0);
        QCOMPARE(legend->markers().first()->label(), QStringLiteral("x<sup>2</sup>"));
        QCOMPARE(legend->property("labelInterpreter").toInt(), 2);
        // Going back from 2 to 1 must give the typed text again, not an escaped form of the sup
        // tags. That works only if labels are rendered afresh from the source text each time.
        view.chart->applySetting(Field::LegendInterpreter, 1, 0);
        QCOMPARE(legend->markers().first()->label(), QStringLiteral("x^2"));

        // Measured before the title is added, as the baseline for the height comparison at the
        // end.
        const qreal oneLine = LegendExt::layoutHeight(legend);
        // The bare text width is only a lower limit, since the marker beside the text needs room
        // as well.
        QVERIFY(LegendExt::layoutWidth(legend) >
                QFontMetrics(legend->font()).horizontalAdvance("a much longer second entry"));
        QVERIFY(oneLine > 0);
        view.chart->applySetting(Field::LegendTitleCaption, "Legend", 0);
        view.layout();
        QVERIFY(LegendExt::layoutHeight(legend) > oneLine);
    }

    void axisSettings() {
        TestChart chart;
        GraphRecord g;
        g.xy(0, GRAPH_XY, {1, 2}, {1, 2});
        g.graph()->xAxis[0].ticMajor = -1;
        g.graph()->yAxis[0].ticMajor = -1;
        chart.loadGraph(g.graph());
        QAbstractAxis* bottom = chart.chartAxis(B);
        QAbstractAxis* top = chart.chartAxis(T); // a placeholder: no axis object

        // The same value acts differently on a placeholder and on a managed axis. On the top
        // placeholder 1 hides the line and 2 shows the line alone; on the bottom axis 1 shows
        // line, grid and labels, and 0 hides line and labels.
        chart.applySetting(Field::XAxisEnabled, 1, 1);
        QVERIFY(!top->isLineVisible() && !top->isGridLineVisible());
        chart.applySetting(Field::XAxisEnabled, 2, 1);
        QVERIFY(top->isLineVisible() && !top->isGridLineVisible() && !top->labelsVisible());
        chart.applySetting(Field::XAxisEnabled, 1, 0);
        QVERIFY(bottom->isLineVisible() && bottom->isGridLineVisible() && bottom->labelsVisible());
        chart.applySetting(Field::XAxisEnabled, 0, 0);
        QVERIFY(!bottom->isLineVisible() && !bottom->labelsVisible());

        chart.applySetting(Field::XAxisLabel, "time", 0);
        QCOMPARE(AxisExt::titleText(bottom), QStringLiteral("time"));
        // A placeholder has no axis object behind it to carry a label, so its title must stay
        // empty.
        chart.applySetting(Field::XAxisLabel, "time", 1);
        QCOMPARE(top->titleText(), QString());

        chart.applySetting(Field::XAxisLineStyle, 2, 0);
        chart.applySetting(Field::XAxisLineWidth, 0.5, 0);
        QCOMPARE(bottom->linePen().style(), Qt::DashLine);
        QCOMPARE(bottom->linePen().widthF(), 0.5);
        // Zero width needs NoPen, because Qt draws a pen of width 0 as a line one pixel wide
        // instead of leaving it out.
        chart.applySetting(Field::XAxisLineWidth, 0.0, 0);
        QCOMPARE(bottom->linePen().style(), Qt::NoPen);
        // A width this close to zero counts as none too, so the test for zero must allow a
        // tolerance.
        chart.applySetting(Field::YAxisGridLineWidth, 1e-13, 0);
        QCOMPARE(chart.chartAxis(L)->gridLinePen().style(), Qt::NoPen);
        // The colour is stored although the grid pen draws nothing at this point, so it is not
        // lost while the line is hidden.
        chart.applySetting(Field::YAxisGridLineColor, "red", 0);
        QCOMPARE(chart.chartAxis(L)->gridLinePen().color(), QColor(Qt::red));

        QFont big("DejaVu Sans", 14);
        // The x axis was switched off above, so its hidden labels must stay at point size 1 and
        // not take the 14. The left axis still shows its labels and does take it.
        chart.applySetting(Field::XAxisNumberFont, big.toString(), 0); // labels hidden now
        QCOMPARE(bottom->labelsFont().pointSize(), 1);
        chart.applySetting(Field::YAxisNumberFont, big.toString(), 0);
        QCOMPARE(chart.chartAxis(L)->labelsFont().pointSize(), 14);

        chart.applySetting(Field::YAxisLineTicksDisplay, 1, 0);
        QCOMPARE(AxisExt::ticksPosition(chart.chartAxis(L)), 1);
        // The same setting reads back as 1 on the left axis but as 2 on the right one, so the
        // stored position is not simply the value passed in.
        chart.applySetting(Field::YAxisLineTicksDisplay, 1, 1);
        QCOMPARE(AxisExt::ticksPosition(chart.chartAxis(R)), 2);

        // Another axis index names no axis.
        chart.applySetting(Field::XAxisLineStyle, 3, 2);
        chart.applySetting(Field::XAxisLineStyle, 3, -1);
        QCOMPARE(bottom->linePen().style(), Qt::NoPen);
    }

    void rangeSettings() {
        TestChart chart;
        GraphRecord g;
        g.xy(0, GRAPH_XY, {1, 2}, {10, 20});
        g.graph()->yAxis[0].ticInterval = 1; // no nice numbers: bounds stay as given
        chart.loadGraph(g.graph());
        auto* left = static_cast<QValueAxis*>(chart.chartAxis(L));
        // Only the lower bound moves; the upper one stays at 20, the largest y in the data.
        chart.applySetting(Field::YAxisRangeMin, 5.0, 0);
        QCOMPARE(left->min(), 5.0);
        QCOMPARE(left->max(), 20.0);
        QCOMPARE(chart.rangeCalculator().y(L).minValue(), 5.0);
        // Replacing the number in a range must not lose the graph type stored beside it.
        QCOMPARE(chart.rangeCalculator().y(L).min().graphType, GRAPH_XY);
        // The lower bound of 5 from the previous setting has to hold, which shows that each change
        // builds on the current range and not on the data again.
        chart.applySetting(Field::YAxisRangeMax, 30.0, 0);
        QCOMPARE(left->min(), 5.0);
        QCOMPARE(left->max(), 30.0);
        // The new bound must reach the manager's own range as well as the Qt axis, or the two
        // would disagree.
        QCOMPARE(chart.axisManager()->axis(L)->range().maxValue(), 30.0);
    }

    void textInterpreters() {
        struct Case {
            const char* text;
            int interpreter;
            const char* rich;
        };
        // Interpreter 0 passes HTML through, 1 escapes everything, and 2 reads TeX-like markup.
        // Under 2, braces and dollar signs vanish, an unknown command stays as typed, a less-than
        // sign is still escaped, and an unclosed group ends with the text, leaving an empty
        // superscript.
        const Case cases[] = {
            {"<b>x</b>", 0, "<b>x</b>"},
            {"<b>x</b>", 1, "&lt;b&gt;x&lt;/b&gt;"},
            {"x^2", 2, "x<sup>2</sup>"},
            {"x_{i,j}", 2, "x<sub>i,j</sub>"},
            {"\\alpha + \\Omega", 2, "α + Ω"},
            {"$e^{-t}$", 2, "e<sup>-t</sup>"},
            {"a<b \\unknown", 2, "a&lt;b \\unknown"},
            {"open {x^", 2, "open x<sup></sup>"},
        };
        for (const Case& c : cases)
            QCOMPARE(TextInterpreter::toRichText(QString::fromUtf8(c.text), c.interpreter),
                     QString::fromUtf8(c.rich));
    }
};

namespace {

// The parts of a laid-out chart's picture that a setting draws into.
enum class Part { Whole, Plot, AbovePlot, Legend, BottomAxis };

// What is counted of a part: its pixels in the colour, or its columns
// that hold a pixel in it (a dashed line shows in some columns only).
enum class Measure { Pixels, Columns };

// Settings applied in order (at index 0), the part of the picture and the
// colour they show in, and the share of that part's pixels (or columns) in
// the colour.
struct DrawnRow {
    const char* name;
    // Order matters: a later entry can override an earlier one, as in the rows that set a colour
    // first and then make it disappear.
    std::vector<std::pair<Field, QVariant>> settings;
    Part part;
    const char* colour;
    // Both limits are inclusive shares from 0 to 1. A row with 0 for both demands that the colour
    // is absent.
    double least, most;
    Measure measure = Measure::Pixels;
};

// The list is built once, on the first call, and then shared, so the index handed out by the data
// function and the one used by the test refer to the same row.
const std::vector<DrawnRow>& drawnRows() {
    // The half-opaque legend expects green blended over white: with alpha 127, red and blue come
    // to 255 - 127 = 128, hex 80. The solid and dashed lines are told apart by columns, at least
    // 0.95 against at most 0.9.
    static const std::vector<DrawnRow> rows = {
        {"background colour", {{Field::GeneralBGColor, "#336699"}}, Part::Whole, "#336699", 0.6, 1},
        {"transparent background",
         {{Field::GeneralBGColor, "#336699"}, {Field::GeneralBGColor, "#00000000"}},
         Part::Whole,
         "#336699",
         0,
         0},
        {"title colour",
         {{Field::TitleCaption, "A chart title"}, {Field::TitleColor, "#ff0000"}},
         Part::AbovePlot,
         "#ff0000",
         0.0005,
         1},
        {"legend background",
         {{Field::LegendOpacity, 100}, {Field::LegendBGColor, "#00ff00"}},
         Part::Legend,
         "#00ff00",
         0.5,
         1},
        {"legend half opaque",
         {{Field::LegendBGColor, "#00ff00"}, {Field::LegendOpacity, 50}},
         Part::Legend,
         "#80ff80",
         0.5,
         1},
        {"legend transparent",
         {{Field::LegendBGColor, "#00ff00"}, {Field::LegendOpacity, 0}},
         Part::Whole,
         "#00ff00",
         0,
         0},
        {"legend border colour",
         {{Field::LegendOpacity, 100},
          {Field::LegendBGColor, "#ffffff"},
          {Field::LegendBorderStyle, 1},
          {Field::LegendBorderWidth, 3.0},
          {Field::LegendBorderColor, "#ff0000"}},
         Part::Legend,
         "#ff0000",
         0.02,
         1},
        {"legend switched off",
         {{Field::LegendOpacity, 100},
          {Field::LegendBGColor, "#00ff00"},
          {Field::LegendEnabled, false}},
         Part::Whole,
         "#00ff00",
         0,
         0},
        {"grid line colour",
         {{Field::YAxisGridLineColor, "#ff0000"}},
         Part::Plot,
         "#ff0000",
         0.003,
         1},
        {"grid line without width",
         {{Field::YAxisGridLineColor, "#ff0000"}, {Field::YAxisGridLineWidth, 1e-13}},
         Part::Plot,
         "#ff0000",
         0,
         0},
        {"axis line colour and width",
         {{Field::XAxisLineColor, "#ff0000"}, {Field::XAxisLineWidth, 3.0}},
         Part::BottomAxis,
         "#ff0000",
         0.3,
         1},
        {"axis line without width",
         {{Field::XAxisLineColor, "#ff0000"}, {Field::XAxisLineWidth, 0.0}},
         Part::BottomAxis,
         "#ff0000",
         0,
         0},
        {"solid axis line",
         {{Field::XAxisLineColor, "#ff0000"}, {Field::XAxisLineWidth, 3.0}},
         Part::BottomAxis,
         "#ff0000",
         0.95,
         1,
         Measure::Columns},
        {"dashed axis line",
         {{Field::XAxisLineColor, "#ff0000"},
          {Field::XAxisLineWidth, 3.0},
          {Field::XAxisLineStyle, 2}},
         Part::BottomAxis,
         "#ff0000",
         0.3,
         0.9,
         Measure::Columns},
        {"axis switched off",
         {{Field::XAxisLineColor, "#ff0000"},
          {Field::XAxisLineWidth, 3.0},
          {Field::XAxisEnabled, 0}},
         Part::BottomAxis,
         "#ff0000",
         0,
         0},
    };
    return rows;
}

// The rectangle of a part in the view's picture, once the chart is laid
// out; the plot's own edges (its axis lines) are left out of the plot.
QRect partOf(const ChartView& v, Part part) {
    // Goes from chart to scene to view coordinates, the last being the pixels of the grabbed
    // picture. Mapping a rectangle into a view yields a polygon, hence the bounding rectangle.
    const auto toView = [&](const QRectF& r) {
        return v.view.mapFromScene(v.chart->mapToScene(r)).boundingRect();
    };
    const QRect plot = toView(v.chart->plotArea());
    switch (part) {
    case Part::Plot:
        return plot.adjusted(3, 3, -3, -3);
    case Part::AbovePlot:
        return QRect(QPoint(plot.left(), 0), QPoint(plot.right(), plot.top() - 3));
    case Part::Legend:
        // Widened by 3 pixels, because a border pen is centred on the edge and half its width
        // falls outside the legend.
        return toView(v.chart->legend()->geometry()).adjusted(-3, -3, 3, 3);
    case Part::BottomAxis:
        return QRect(QPoint(plot.left() + 3, plot.bottom() - 3),
                     QPoint(plot.right() - 3, plot.bottom() + 3));
    case Part::Whole:
        break;
    }
    return QRect(QPoint(0, 0), v.view.size());
}

} // namespace

// Judges charts by their rendered pixels, so a chart must be loaded, laid out and grabbed before
// it is probed, in that order. Positions come from the laid-out chart and would miss the drawing
// if the layout changed after the grab.
class ChartsDrawingTest : public QObject {
    Q_OBJECT

  private slots:
    // Chart, legend and axis settings as the picture shows them, not as
    // the chart stores them: a line chart with a legend, laid out, each
    // row's settings applied, and the row's colour looked for in its part
    // of the picture.
    void settingsShowInThePicture_data() {
        // Only the index travels through the test data; the test fetches the row itself from the
        // shared list.
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(drawnRows().size()); ++i)
            QTest::newRow(drawnRows().at(i).name) << i;
    }
    void settingsShowInThePicture() {
        QFETCH(int, row);
        const DrawnRow& r = drawnRows().at(row);
        ChartView view(true);
        GraphRecord g(2);
        g.xy(0, GRAPH_XY, {1, 2, 3, 4}, {1, 3, 2, 4});
        g.legend(0, "first");
        g.xy(1, GRAPH_XY, {1, 2, 3, 4}, {4, 2, 3, 1}).groupId = 1;
        g.legend(1, "second");
        view.chart->loadGraph(g.graph());
        view.layout();
        // The settings go to a chart that is already loaded and laid out, so each must take effect
        // on existing items and not just on the next load.
        for (const auto& [field, value] : r.settings) view.chart->applySetting(field, value, 0);
        // The layout that a title asks for, as the event loop runs it.
        QCoreApplication::sendPostedEvents();
        view.layout();
        const QImage image = view.grab();
        // Taken after the last layout, since a title or legend change can move the plot and the
        // legend.
        const QRect part = partOf(view, r.part);
        // An empty part would lead to a division by zero below, and a row expecting no colour
        // would have nothing to look at.
        QVERIFY(!part.isEmpty());
        double share = 0;
        if (r.measure == Measure::Pixels) {
            share =
                double(pixelsNear(image, QColor(r.colour), part)) / (part.width() * part.height());
        } else {
            // Each column adds 1 if it holds at least one matching pixel, however many there are.
            // A dashed line found in 60 of 100 columns gives 0.6, whatever its thickness.
            for (int x = part.left(); x <= part.right(); ++x)
                share +=
                    pixelsNear(image, QColor(r.colour), QRect(x, part.top(), 1, part.height())) > 0;
            share /= part.width();
        }
        QVERIFY2(share >= r.least && share <= r.most,
                 qPrintable(QStringLiteral("%1 of the part in %2, not %3 to %4")
                                .arg(share)
                                .arg(r.colour)
                                .arg(r.least)
                                .arg(r.most)));
    }

    void lineThroughItsPointsWithAGap() {
        ChartView view;
        GraphRecord g;
        // The value missing at x = 3 splits the curve, leaving one piece from 0 to 2 and another
        // from 4 to 5.
        qwtCurve& c = g.xy(0, GRAPH_XY, {0, 1, 2, 3, 4, 5}, {0, 4, 2, NaN, 3, 1});
        c.showMissGap = 1;
        c.lineThick = 3;
        view.chart->loadGraph(g.graph());
        view.layout();
        const QImage image = view.grab();
        // The background is sampled from a corner of the picture, which relies on nothing being
        // drawn there.
        const QRgb background = image.pixel(5, 5);
        QLineSeries* first = lines(view.chart).first();
        // Mapping needs a series to know which axes apply. The first piece serves for points of
        // the second as well, as both are measured on the same axes.
        auto at = [&](double x, double y) { return view.chart->mapToPosition({x, y}, first); };
        // These are midpoints of the joined segments: (0.5, 2) lies halfway from (0, 0) to (1, 4),
        // and (4.5, 2) halfway from (4, 3) to (5, 1). Finding them drawn proves the join and not
        // just the points.
        for (QPointF p : {QPointF(0.5, 2), QPointF(1.5, 3), QPointF(4.5, 2)})
            QVERIFY2(drawnNear(image, at(p.x(), p.y()), background),
                     qPrintable(QStringLiteral("line at %1").arg(p.x())));
        // Between 2 and 4 the line breaks: the straight join would pass
        // through (3, 2.5).
        QVERIFY(!drawnNear(image, at(3, 2.5), background));

        // Placeholder axis lines on top and right, real ones at bottom and left.
        const QRectF area = view.chart->plotArea();
        const QPointF mid = area.center();
        for (QPointF edge : {QPointF(mid.x(), area.top()), QPointF(mid.x(), area.bottom()),
                             QPointF(area.left(), mid.y()), QPointF(area.right(), mid.y())})
            QVERIFY2(drawnNear(image, edge, background),
                     qPrintable(QStringLiteral("axis line at %1,%2").arg(edge.x()).arg(edge.y())));
    }

    void errorBarsAreDrawn() {
        ChartView view;
        GraphRecord g;
        qwtCurve& c = g.xy(0, GRAPH_ERROR_BAR, {1, 2, 3}, {5, 5, 5});
        c.lineThick = 1;
        // An error of 2 around y = 5 makes each bar reach from 3 to 7, so (2, 6.5) lies on a bar
        // while (2.5, 6.5) falls between two.
        g.z(0, {2, 2, 2});
        view.chart->loadGraph(g.graph());
        // Any pixel that differs from the background counts as drawn, so a grid line through a
        // probed point would pass for a bar. The axes exist only after loading, hence the order.
        for (QAbstractAxis* axis : view.chart->axes()) axis->setGridLineVisible(false);
        view.layout();
        const QImage image = view.grab();
        const QRgb background = image.pixel(5, 5);
        QLineSeries* l = lines(view.chart).first();
        const QPointF above = view.chart->mapToPosition({2, 6.5}, l);
        const QPointF beside = view.chart->mapToPosition({2.5, 6.5}, l);
        QVERIFY(drawnNear(image, above, background));
        QVERIFY(!drawnNear(image, beside, background));
    }

    void polarCurveFoldsItsAngles() {
        // Created on the heap because the chart view takes ownership of it and deletes it.
        TestPolarChart* chart = new TestPolarChart;
        QChartView view(chart);
        view.resize(480, 480);
        chart->legend()->setVisible(false);
        GraphRecord g;
        g.xy(0, GRAPH_POLAR, {370, 370.5}, {1, 1}).lineThick = 4;
        // Fixing the radius to 0 to 1 puts the curve, at radius 1, on the rim of the circle.
        g.graph()->yAxis[0].rangeMin = 0;
        g.graph()->yAxis[0].rangeMax = 1;
        chart->loadGraph(g.graph());
        view.show();
        // The result is dropped on purpose: the view goes through one full paint first, and only
        // the second picture is probed.
        view.grab();
        const QImage image = view.grab().toImage();
        const QRgb background = image.pixel(2, 2);
        QLineSeries* l = lines(chart).first();
        // The angles 370 and 370.5 fold to 10 and 10.5, so the line passes 10.25. The direction
        // opposite to 10, at 190, must stay bare.
        QVERIFY(drawnNear(image, chart->mapToPosition({10.25, 1}, l), background));
        QVERIFY(!drawnNear(image, chart->mapToPosition({190, 0.6}, l), background));
    }

    // Records as a damaged file or a careless caller may hand them over:
    // every graph type the charts draw, with empty, missing, infinite and
    // short data, wild selectors and symbol codes. All draw; none crashes.
    void badRecordsDraw() {
        const double INF = std::numeric_limits<double>::infinity();
        const int types[] = {GRAPH_XY,
                             GRAPH_LOG_LOG,
                             GRAPH_LOG_X,
                             GRAPH_LOG_Y,
                             GRAPH_TIME_SERIES,
                             GRAPH_ERROR_BAR,
                             GRAPH_TIME_SERIES_LOG,
                             GRAPH_TIME_SERIES_HF,
                             GRAPH_POLAR,
                             GRAPH_HIST,
                             GRAPH_BAR,
                             -5,
                             1000};
        // Every type gets the same five damaged curves in a single record, so a fault in one curve
        // must not keep the others from drawing.
        for (int type : types) {
            ChartView view(true);
            GraphRecord g(5);
            g.xy(0, type, {}, {}); // nothing at all
            qwtCurve& counted = g.xy(1, type, {}, {});
            counted.xLength = 3; // counts without data
            counted.yLength = 4;
            counted.zLength = 2;
            counted.showMissGap = 1;
            // Neither coordinate list is usable throughout: not-a-number and infinities mix with
            // values so large that a plain difference or scale loses all detail. The selectors set
            // below point at axes, symbols and units that do not exist.
            qwtCurve& wild = g.xy(2, type, {NaN, INF, -INF, 1e300}, {INF, NaN, 0, -1e300});
            wild.whichXAxis = 9;
            wild.whichYAxis = -2;
            wild.lineSymbol = 99;
            wild.symbolSize = -40;
            wild.lineThick = -3;
            wild.tsTimeUnit = 77;
            wild.fillPattern = 400;
            g.legend(2, "<b>unclosed");
            // Five x values meet two y values, one z value and no v values, so no single count
            // fits all the lists.
            qwtCurve& shortData = g.xy(3, type, {1, 2, 3, 4, 5}, {1, 2});
            shortData.lineSymbol = 4;
            g.z(3, {1});
            g.v(3, {});
            qwtCurve& labels = g.xy(4, type, {}, {1, 2, 3});
            // The labels include a null pointer and an empty string, so neither may be taken for a
            // readable label without a check.
            g.xLabels(4, {"a", nullptr, ""});
            labels.xLength = 3;
            // Taken literally, this spacing would ask for four billion ticks over a range of just
            // 1 to 5.
            g.graph()->xAxis[0].ticInterval = 1e-9;
            g.graph()->xAxis[0].firstLabeled = NaN;
            g.graph()->yAxis[0].rangeMin = -INF;
            g.graph()->yAxis[0].rangeMax = NaN;
            view.chart->loadGraph(g.graph());
            view.layout();
            QVERIFY2(!view.grab().isNull(), qPrintable(QString::number(type)));
            // The answer is ignored; it matters only that impossible coordinates and a negative
            // size component come back without a crash.
            view.chart->dataPointPos({NaN, INF}, {5, -5}, {3, 3});
            // The axis index cycles through -1, 0 and 1 as the field number rises, so invalid and
            // valid indexes both occur. The empty QVariant stands for a setting without a value.
            for (int field = 0; field <= 130; ++field)
                view.chart->applySetting(Field(field), QVariant(), field % 3 - 1);
        }
    }

    void mendedRecordsDraw() {
        // A logarithmic axis given zeros, and a polar range below one degree.
        ChartView view;
        GraphRecord g;
        // Zero has no logarithm, so the points at 0 cannot be placed as they are, and the picture
        // must still come out.
        g.xy(0, GRAPH_LOG_LOG, {0, 1, 10}, {0, 0, 100});
        view.chart->loadGraph(g.graph());
        view.layout();
        QVERIFY(!view.grab().isNull());

        TestPolarChart polar;
        GraphRecord p;
        p.xy(0, GRAPH_POLAR, {1, 2}, {1, 2});
        // The range spans less than one degree while the data lie at 1 and 2. The second angle
        // must stay 2 and not be folded into that tiny range.
        p.graph()->xAxis[0].rangeMin = 0.1;
        p.graph()->xAxis[0].rangeMax = 0.5;
        polar.loadGraph(p.graph());
        QCOMPARE(lines(&polar).first()->at(1).x(), 2.0);
    }
};

// The moc output included at the end needs both classes fully defined, because they live in this
// source file and not in a header; it must therefore stay below them.
ORVIK_QT_TEST(ChartsManagerTest)
ORVIK_QT_TEST(ChartsDrawingTest)
#include "chartsmanager_test.moc"
