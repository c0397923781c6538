// Every setting that a graph record, a profile or the settings dock can set
// on a chart is drawn: a chart on the canvas, styled by the default
// profile as the plot commands style it, is saved as PNG with one setting
// applied at its own value and at another, and the two pictures differ.
#include <QtCore/QTemporaryDir>
#include <QtGui/QFont>
#include <QtGui/QImage>

#include <cstring>
#include <functional>
#include <initializer_list>

#include "canvas/gfxwindow.h"
#include "canvasbase/graphicsutil.h"
#include "container/graphicscontainer.h"
#include "chartfixture.h"
#include "preferences/graphpreferencesdata.h"
#include "properties/graphicspropertymanager.h"
#include "qttest.h"

using namespace chartfixture;
using Field = GraphSettings::GraphSettingsField;

namespace {

// What a row starts from: the record's kind and what the setting needs to
// show at all (a title to take a font, a symbol to take a size).
enum class Kind { Lines, Bars, Boxes, Scatter, Contour };
using Prepare = std::function<void(qwtGraph*)>;

// One line of the table: the setting to try, the value to change it to, and the chart it is tried
// on. The fields are filled by position in rows(), so their order here and the order in every
// table line must stay the same.
struct Row {
    // Serves three ends: it is the tag of the test row, the start of the PNG's file name, and the
    // text addRows() matches its prefixes against.
    const char* name;
    Field field;
    // Has to differ from the value the chart holds after the profile and `prepare`; otherwise both
    // pictures are drawn alike and the row fails.
    QVariant value;
    // Handed to both readSetting() and applySetting(), so the value read back and the value set
    // belong to the same item. It is 0 throughout the table.
    int index;
    Kind kind;
    // Runs after the profile has styled the graph, so what it sets stands over the profile's
    // values. May be empty.
    Prepare prepare;
};

// Fills the record before the profile is applied. Each kind but the contour gets two curves, the
// second with groupId 1; the contour fills curve 0 alone.
void fillRecord(GraphRecord& r, Kind kind) {
    switch (kind) {
    case Kind::Lines:
        r.xy(0, GRAPH_XY, {1, 2, 3, 4, 5, 6}, {1, 4, 2, 5, 3, 6});
        r.xy(1, GRAPH_XY, {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}).groupId = 1;
        break;
    case Kind::Bars:
        r.xy(0, GRAPH_BAR, {1, 2, 3}, {3, 5, 2});
        r.xy(1, GRAPH_BAR, {1, 2, 3}, {2, 1, 4}).groupId = 1;
        break;
    case Kind::Boxes:
        r.xy(0, GRAPH_BOX, {1, 2}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 20});
        r.xy(1, GRAPH_BOX, {1, 2}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}).groupId = 1;
        break;
    case Kind::Contour:
        // A 5 x 5 grid with a hill in the middle: x and y hold the grid's
        // first and last coordinates, and the plot command gives a contour
        // graph its axis ranges, z range and level count.
        r.xy(0, GRAPH_CONTOUR, {1, 5, 0, 0, 0}, {1, 5, 0, 0, 0});
        // Five rows of five values, rising from 0 at the corners to 4 in the middle. The grid
        // reads the same by rows and by columns, so the picture does not depend on which way it is
        // stored.
        r.z(0, {0, 1, 2, 1, 0, 1, 2, 3, 2, 1, 2, 3, 4, 3, 2, 1, 2, 3, 2, 1, 0, 1, 2, 1, 0});
        for (plotAxis* a : {&r.graph()->xAxis[0], &r.graph()->yAxis[0]}) {
            a->rangeMin = 1;
            a->rangeMax = 5;
        }
        // The z range spans exactly the values above, 0 to 4. The ZLevelColors row lists four
        // colours, as many as the levels set here, and the ZLevelCount row goes to 9 so that its
        // count differs.
        r.graph()->zAxis.rangeMin = 0;
        r.graph()->zAxis.rangeMax = 4;
        r.graph()->zLevelCount = 4;
        break;
    case Kind::Scatter:
        r.xy(0, GRAPH_SCATTER, {1, 1, 1, 2, 2, 2}, {1, 2, 3, 2, 3, 4});
        r.xy(1, GRAPH_SCATTER, {3, 3, 3}, {1, 2, 3}).groupId = 1;
        break;
    }
}

// The font as the string QFont::toString() writes. Family, size and bold weight are all given, so
// a row does not hang on the point size alone.
QString font(int points) {
    return QFont(QStringLiteral("DejaVu Serif"), points, QFont::Bold).toString();
}

// std::strcpy does not check the room at its target, so a text put in by this and the following
// helpers must fit the record's field together with its closing zero.
void titled(qwtGraph* g) {
    std::strcpy(g->title.text, "Title");
}
void legendTitled(qwtGraph* g) {
    std::strcpy(g->legendTitle.text, "Legend");
}
// Both axes are titled, so one helper serves the X and the Y rows. The caret matters to the
// LabelInterpreter rows: a plain word could look the same whichever interpreter draws it.
void axisTitled(qwtGraph* g) {
    std::strcpy(g->xAxis[0].label.text, "x^2");
    std::strcpy(g->yAxis[0].label.text, "y^2");
}
// The rows for a symbol's width and outline would have nothing to act on if the curves carried no
// symbol.
void withSymbols(qwtGraph* g) {
    for (int i = 0; i < g->curveCount; ++i) g->curves[i].lineSymbol = 1;
}
// Gives the grid rows a visible line to start from, with values unlike theirs: style 1 goes to 3,
// width 1 to 4 and grey to red.
void grid(qwtGraph* g) {
    for (plotAxis* a : {&g->xAxis[0], &g->yAxis[0]}) {
        a->gridLine.style = 1;
        a->gridLine.width = 1;
        std::strcpy(a->gridLine.color, "#808080");
    }
}
// As grid(), but for the minor lines, which also get a minor tick setting of 3 so that there are
// divisions for them to stand at.
void minorGrid(qwtGraph* g) {
    for (plotAxis* a : {&g->xAxis[0], &g->yAxis[0]}) {
        a->ticMinor = 3;
        a->minorGridline.style = 1;
        a->minorGridline.width = 1;
        std::strcpy(a->minorGridline.color, "#c0c0c0");
    }
}
// The format, precision and font rows need labels on the picture, and the ContourLabelsShow row
// needs them on in order to switch them off.
void contourLabels(qwtGraph* g) {
    g->contourLabelsShow = 1;
}
// Shared by the title, legend and legend title interpreter rows, each of which finds markup in its
// own text. The curve's text replaces the "first" that picture() wrote just before.
void latexTexts(qwtGraph* g) {
    std::strcpy(g->title.text, "x^2");
    std::strcpy(g->legendTitle.text, "a_1");
    std::strcpy(g->curves[0].legText, "b^2");
}

} // namespace

// Each data function hands out indexes into rows() rather than the rows themselves, as a Row holds
// a std::function and is no type registered with Qt's meta system. checkRow() then looks the row
// up and draws it twice through picture().
class SettingsDrawnTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Builds record, profile styling and canvas anew on each call, so the second picture carries
    // nothing over from the first. Returns a null image when the graph cannot be added or the file
    // cannot be saved.
    QImage picture(const Row& row, bool apply) {
        GraphRecord r(2);
        fillRecord(r, row.kind);
        qwtGraph* g = r.graph();
        // The z levels and colours the profile gives the record are copies
        // made for it, and this test's to free.
        struct ZInfo {
            qwtGraph* graph;
            // Locals are destroyed in reverse order: the container declared further down goes
            // first, then these copies, then the record `r` that owns the graph. A plain call at
            // the end would be skipped by the early returns.
            ~ZInfo() { GraphicsUtil::clearZInfo(graph); }
        } const profileCopies{g};
        g->layoutMode = 1;
        g->layoutWidth = 1;
        g->layoutHeight = 1;
        // Comes after fillRecord(), so that there are curves to style, and before the legend
        // fields and `prepare`, so that their values are not overwritten by the profile's.
        GraphPreferencesData::instance()->applyGraphPreferences(g, QString(), 0);
        // The profile styles the curves; the legend in the plot's top left
        // corner names them.
        std::strcpy(g->curves[0].legText, "first");
        // Written for the contour too, which fills only curve 0; the record is made for two
        // curves, so the second one is there.
        std::strcpy(g->curves[1].legText, "second");
        g->legendEnabled = 1;
        g->legendPositionVertical = 0;
        g->legendPositionHorizontal = 2;
        g->legendPositionInside = 0;
        // Calling an empty std::function throws, and many rows have none.
        if (row.prepare) row.prepare(g);
        GraphicsContainer c;
        c.resize(480, 360);
        c.create2DView();
        // Shown, as torvik and the IDE show their canvas: the legend is an
        // item of its own there.
        c.show();
        GfxWindow* window = c.addGraph(g);
        if (!window) return QImage();
        // The picture before is the setting applied with the value it has:
        // a setting that rebuilds the graph rebuilds it in both pictures.
        const QVariant own = GraphicsPropertyManager::readSetting(
            window->graph(), GraphicsPropertyManager::GraphicsProperty(row.field), row.index);
        // The cast above relies on GraphicsProperty numbering the settings as Field does. In the
        // LegendOpacity row, for example, `prepare` sets 100, so the first picture applies 100
        // again and the second applies 0.
        window->applySetting(row.field, apply ? row.value : own, row.index);
        // `apply` is written as 0 or 1, giving LegendFont_0.png and LegendFont_1.png, so neither
        // picture overwrites the other.
        const QString path = dir.filePath(QStringLiteral("%1_%2.png").arg(row.name).arg(apply));
        // saveToFile() returns an empty string on success; anything else means that the picture
        // was not saved.
        if (!c.saveToFile(path, 480, 360, GraphicsContainer::Pixels, 96).isEmpty()) return QImage();
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    // The rows whose names start with one of `prefixes`. The table is
    // checked in four parts, each a test of its own, so that each stays
    // within its time limit also in the address checker's build.
    static void addRows(std::initializer_list<const char*> prefixes) {
        QTest::addColumn<int>("row");
        // A name that matched two prefixes of one call would be added twice. "LegendTitleFont"
        // starts with "Legend" but not with "Title", so it is added once.
        for (int i = 0; i < int(rows().size()); ++i)
            for (const char* prefix : prefixes)
                if (QByteArray(rows().at(i).name).startsWith(prefix))
                    QTest::newRow(rows().at(i).name) << i;
    }

    // A failing QVERIFY returns from this function only, not from the slot that called it, so the
    // slots do nothing after the call.
    void checkRow() {
        QFETCH(int, row);
        const Row& r = rows().at(row);
        const QImage before = picture(r, false);
        const QImage after = picture(r, true);
        // Has to come before the comparison: a null image differs from a drawn one, so a picture
        // that failed to save would otherwise pass as a change.
        QVERIFY(!before.isNull() && !after.isNull());
        // One differing pixel is enough. The check tells that the setting has an effect, not that
        // the effect is the right one.
        QVERIFY2(before != after, "the setting left the picture as it was");
    }

  private slots:
    // Qt Test pairs a slot with the data function of the same name ending in _data, so the two
    // must be renamed together. A new table row whose name starts with none of the prefixes in
    // these four calls is run by no test.
    void generalTitleAndLegendChangeThePicture_data() { addRows({"General", "Title", "Legend"}); }
    void generalTitleAndLegendChangeThePicture() { checkRow(); }
    void xAxisChangesThePicture_data() { addRows({"XAxis"}); }
    void xAxisChangesThePicture() { checkRow(); }
    void yAxisChangesThePicture_data() { addRows({"YAxis"}); }
    void yAxisChangesThePicture() { checkRow(); }
    void curvesAndContoursChangeThePicture_data() { addRows({"Curve", "ZLevel", "Contour"}); }
    void curvesAndContoursChangeThePicture() { checkRow(); }

  private:
    // Private and not a slot, so Qt Test does not take it for a test. The table is built on the
    // first call, when the application already exists for the QFont that font() makes, and it
    // lives on, so references to its rows stay valid.
    static const std::vector<Row>& rows() {
        static const std::vector<Row> table = {
            {"GeneralBGColor", Field::GeneralBGColor, "#ffff00", 0, Kind::Lines, {}},
            {"TitleCaption", Field::TitleCaption, "A title", 0, Kind::Lines, {}},
            {"TitleFont", Field::TitleFont, font(20), 0, Kind::Lines, titled},
            {"TitleColor", Field::TitleColor, "#ff0000", 0, Kind::Lines, titled},
            {"TitleInterpreter", Field::TitleInterpreter, 2, 0, Kind::Lines, latexTexts},
            {"LegendEnabled", Field::LegendEnabled, false, 0, Kind::Lines, {}},
            {"LegendFont", Field::LegendFont, font(16), 0, Kind::Lines, {}},
            {"LegendColor", Field::LegendColor, "#ff0000", 0, Kind::Lines, {}},
            {"LegendBGColor", Field::LegendBGColor, "#00ff00", 0, Kind::Lines, {}},
            {"LegendOpacity", Field::LegendOpacity, 0, 0, Kind::Lines,
             [](qwtGraph* g) {
                 // Opacity shows only on a background that can be seen: from solid green at 100
                 // the row goes to 0.
                 std::strcpy(g->legendBgColor, "#00ff00");
                 g->legendOpacity = 100;
             }},
            {"LegendOrientation", Field::LegendOrientation, 0, 0, Kind::Lines,
             [](qwtGraph* g) { g->legendPositionOrientation = 1; }},
            {"LegendInterpreter", Field::LegendInterpreter, 2, 0, Kind::Lines, latexTexts},
            {"LegendBorderStyle", Field::LegendBorderStyle, 3, 0, Kind::Lines,
             [](qwtGraph* g) {
                 // The style row needs a border wide enough for style 1 and style 3 to be told
                 // apart.
                 g->legendBorder.style = 1;
                 g->legendBorder.width = 2;
             }},
            {"LegendBorderColor", Field::LegendBorderColor, "#ff0000", 0, Kind::Lines,
             [](qwtGraph* g) {
                 // Without a style and a width there would be no border to turn red.
                 g->legendBorder.style = 1;
                 g->legendBorder.width = 2;
             }},
            {"LegendBorderWidth", Field::LegendBorderWidth, 5.0, 0, Kind::Lines,
             [](qwtGraph* g) { g->legendBorder.style = 1; }},
            {"LegendTitleCaption", Field::LegendTitleCaption, "Legend", 0, Kind::Lines, {}},
            {"LegendTitleFont", Field::LegendTitleFont, font(18), 0, Kind::Lines, legendTitled},
            {"LegendTitleColor", Field::LegendTitleColor, "#ff0000", 0, Kind::Lines, legendTitled},
            {"LegendTitleInterpreter", Field::LegendTitleInterpreter, 2, 0, Kind::Lines,
             latexTexts},
            {"XAxisLabel", Field::XAxisLabel, "time", 0, Kind::Lines, {}},
            {"XAxisEnabled", Field::XAxisEnabled, 0, 0, Kind::Lines, {}},
            {"XAxisLabelFont", Field::XAxisLabelFont, font(18), 0, Kind::Lines, axisTitled},
            {"XAxisLabelColor", Field::XAxisLabelColor, "#ff0000", 0, Kind::Lines, axisTitled},
            {"XAxisLabelInterpreter", Field::XAxisLabelInterpreter, 2, 0, Kind::Lines, axisTitled},
            {"XAxisNumberFont", Field::XAxisNumberFont, font(14), 0, Kind::Lines, {}},
            {"XAxisNumberColor", Field::XAxisNumberColor, "#ff0000", 0, Kind::Lines, {}},
            {"XAxisLineStyle", Field::XAxisLineStyle, 3, 0, Kind::Lines, {}},
            {"XAxisLineWidth", Field::XAxisLineWidth, 5.0, 0, Kind::Lines, {}},
            {"XAxisLineColor", Field::XAxisLineColor, "#ff0000", 0, Kind::Lines, {}},
            {"XAxisLineTicksDisplay", Field::XAxisLineTicksDisplay, 1, 0, Kind::Lines, {}},
            {"XAxisGridLineStyle", Field::XAxisGridLineStyle, 3, 0, Kind::Lines, grid},
            {"XAxisGridLineWidth", Field::XAxisGridLineWidth, 4.0, 0, Kind::Lines, grid},
            {"XAxisGridLineColor", Field::XAxisGridLineColor, "#ff0000", 0, Kind::Lines, grid},
            {"XAxisMinorGridLineStyle", Field::XAxisMinorGridLineStyle, 3, 0, Kind::Lines,
             minorGrid},
            {"XAxisMinorGridLineWidth", Field::XAxisMinorGridLineWidth, 4.0, 0, Kind::Lines,
             minorGrid},
            {"XAxisMinorGridLineColor", Field::XAxisMinorGridLineColor, "#ff0000", 0, Kind::Lines,
             minorGrid},
            {"YAxisLabel", Field::YAxisLabel, "value", 0, Kind::Lines, {}},
            {"YAxisEnabled", Field::YAxisEnabled, 0, 0, Kind::Lines, {}},
            {"YAxisLabelFont", Field::YAxisLabelFont, font(18), 0, Kind::Lines, axisTitled},
            {"YAxisLabelColor", Field::YAxisLabelColor, "#ff0000", 0, Kind::Lines, axisTitled},
            {"YAxisLabelInterpreter", Field::YAxisLabelInterpreter, 2, 0, Kind::Lines, axisTitled},
            {"YAxisNumberFont", Field::YAxisNumberFont, font(14), 0, Kind::Lines, {}},
            {"YAxisNumberColor", Field::YAxisNumberColor, "#ff0000", 0, Kind::Lines, {}},
            {"YAxisLineStyle", Field::YAxisLineStyle, 3, 0, Kind::Lines, {}},
            {"YAxisLineWidth", Field::YAxisLineWidth, 5.0, 0, Kind::Lines, {}},
            {"YAxisLineColor", Field::YAxisLineColor, "#ff0000", 0, Kind::Lines, {}},
            {"YAxisLineTicksDisplay", Field::YAxisLineTicksDisplay, 1, 0, Kind::Lines, {}},
            {"YAxisGridLineStyle", Field::YAxisGridLineStyle, 3, 0, Kind::Lines, grid},
            {"YAxisGridLineWidth", Field::YAxisGridLineWidth, 4.0, 0, Kind::Lines, grid},
            {"YAxisGridLineColor", Field::YAxisGridLineColor, "#ff0000", 0, Kind::Lines, grid},
            {"YAxisMinorGridLineStyle", Field::YAxisMinorGridLineStyle, 3, 0, Kind::Lines,
             minorGrid},
            {"YAxisMinorGridLineWidth", Field::YAxisMinorGridLineWidth, 4.0, 0, Kind::Lines,
             minorGrid},
            {"YAxisMinorGridLineColor", Field::YAxisMinorGridLineColor, "#ff0000", 0, Kind::Lines,
             minorGrid},
            {"XAxisRangeMin", Field::XAxisRangeMin, -5.0, 0, Kind::Lines, {}},
            {"XAxisRangeMax", Field::XAxisRangeMax, 20.0, 0, Kind::Lines, {}},
            {"YAxisRangeMin", Field::YAxisRangeMin, -5.0, 0, Kind::Lines, {}},
            {"YAxisRangeMax", Field::YAxisRangeMax, 20.0, 0, Kind::Lines, {}},
            {"CurveLabel", Field::CurveLabel, "renamed", 0, Kind::Lines, {}},
            {"CurveColor", Field::CurveColor, "#00ff00", 0, Kind::Lines, {}},
            {"CurveFillColor", Field::CurveFillColor, "#00ff00", 0, Kind::Bars, {}},
            {"CurveFillOpacity", Field::CurveFillOpacity, 10, 0, Kind::Bars, {}},
            {"CurveFillPattern", Field::CurveFillPattern, 9, 0, Kind::Bars, {}},
            {"CurveLineWidth", Field::CurveLineWidth, 6.0, 0, Kind::Lines, {}},
            {"CurveStyle", Field::CurveStyle, 3, 0, Kind::Lines, {}},
            {"CurveSymbol", Field::CurveSymbol, 3, 0, Kind::Lines, {}},
            {"CurveSymbolWidth", Field::CurveSymbolWidth, 15, 0, Kind::Lines, withSymbols},
            {"CurveSymbolLineWidth", Field::CurveSymbolLineWidth, 4.0, 0, Kind::Lines, withSymbols},
            {"CurveSymbolLineColor", Field::CurveSymbolLineColor, "#ff0000", 0, Kind::Lines,
             withSymbols},
            {"CurveBarStacked", Field::CurveBarStacked, 1, 0, Kind::Bars, {}},
            {"CurveBarWidth", Field::CurveBarWidth, 0.2, 0, Kind::Bars, {}},
            {"CurveJitterRange", Field::CurveJitterRange, 0.8, 0, Kind::Scatter, {}},
            {"CurveBoxGroupSpacing", Field::CurveBoxGroupSpacing, 0.6, 0, Kind::Boxes, {}},
            {"ZLevelCount", Field::ZLevelCount, 9, 0, Kind::Contour, {}},
            {"ZLevelColors",
             Field::ZLevelColors,
             QStringList{"#ff0000", "#00ff00", "#0000ff", "#ff00ff"},
             0,
             Kind::Contour,
             {}},
            {"ContourLabelsShow", Field::ContourLabelsShow, 0, 0, Kind::Contour, contourLabels},
            {"ContourLabelsFormat", Field::ContourLabelsFormat, "e", 0, Kind::Contour,
             contourLabels},
            {"ContourLabelsPrecision", Field::ContourLabelsPrecision, 5, 0, Kind::Contour,
             contourLabels},
            {"ContourLabelsFont", Field::ContourLabelsFont, font(14), 0, Kind::Contour,
             contourLabels},
        };
        return table;
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the output of moc has to be included
// below, after the class is complete.
ORVIK_QT_TEST(SettingsDrawnTest)

#include "settings_drawn_test.moc"
