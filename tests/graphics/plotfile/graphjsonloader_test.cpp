// Graph files written by hand (fixtures/) read into graph records. Each
// record is compared whole against one built here from the file's values,
// so that a field written where it should not be shows too; texts are
// compared byte by byte, vectors element by element.
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QRandomGenerator>

#include <cstring>
#include <limits>
#include <memory>

#include "canvasbase/graphicsutil.h"
#include "plotfile/graphjsonloader.h"
#include "qttest.h"

namespace {

// The exponent bits are all ones and the mantissa is not zero, so as a double this is a NaN. A NaN
// is unequal to itself, which is why missing values are checked through bitsOf and not by
// comparing doubles.
const uint64_t missingBits = 0x7FFFFFFF00000000ull;

// Gives an empty object when the file cannot be opened or does not hold a JSON object. Its
// "graphs" then reads as an empty array, so the caller's check on the number of records fails
// before a record is used.
QJsonObject document(const char* name) {
    QFile f(QStringLiteral(ORVIK_TEST_SOURCE_DIR "/fixtures/") + name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Owns the graphs that readGraphs returns. The release sits in the destructor because a failing
// QCOMPARE returns from the test at once, and the graphs must be cleared on that path too. Build
// it in place and do not copy it: two copies would clear the same pointers twice.
struct Records {
    QList<QPair<qwtGraph*, SceneSettings>> list;
    ~Records() {
        for (auto& p : list) GraphicsUtil::clearGraph(p.first);
    }
};

// Clears with memset so that padding between the fields is zero as well; firstDifference looks at
// each byte of the record, padding included.
qwtGraph zeroGraph() {
    qwtGraph g;
    memset(&g, 0, sizeof g);
    return g;
}

// The defaults of a graph object without the keys.
qwtGraph defaultGraph() {
    qwtGraph g = zeroGraph();
    g.contourLabelsShow = 1;
    // The format is kept as a character code in a number: 'g' is 103, the value the "strings" row
    // of contourAndSurfaceValues expects when the key is absent.
    g.contourLabelsFormat = 'g';
    g.contourLabelsPrecision = 3;
    g.surfaceWireframeShow = 1;
    g.surfaceLighting = 5.0;
    g.surfaceCameraAngle = 12;
    g.surfaceZoomLevel = 70.0;
    return g;
}

// A curve read from an object without keys: zero throughout except showMissGap, which is on unless
// the file turns it off.
qwtCurve zeroCurve() {
    qwtCurve c;
    memset(&c, 0, sizeof c);
    c.showMissGap = 1;
    return c;
}

// Compares two records as raw memory, so a field that no test names still counts. Equal records
// give an empty string; callers compare the result with QString(), and a failure then prints the
// offset of the first differing byte, which leads to the field. T must be plain data, and its
// pointers are compared as addresses, so callers null them first.
template <typename T> QString firstDifference(const T& got, const T& want) {
    const auto* a = reinterpret_cast<const unsigned char*>(&got);
    const auto* b = reinterpret_cast<const unsigned char*>(&want);
    for (size_t i = 0; i < sizeof(T); ++i)
        if (a[i] != b[i]) return QStringLiteral("differs at byte %1").arg(i);
    return {};
}

// The record without its pointers, against `want`.
QString compareGraph(const qwtGraph* got, const qwtGraph& want) {
    // A shallow copy: nulling the pointers here leaves the arrays with the record, which still
    // needs them for its release. The addresses differ from run to run, so callers check the
    // arrays' contents, or that a pointer is null, separately.
    qwtGraph g = *got;
    g.curves = nullptr;
    g.zColors = nullptr;
    g.zLevels = nullptr;
    return firstDifference(g, want);
}

// Same method for a curve. The four lengths stay in the comparison; just the data pointers are
// taken out.
QString compareCurve(const qwtCurve& got, const qwtCurve& want) {
    qwtCurve c = got;
    c.xData = c.yData = nullptr;
    c.zData = c.vData = nullptr;
    return firstDifference(c, want);
}

// There is no bounds check, so the text and its terminator must fit the field. The bytes after the
// terminator keep the zeros of the cleared record, and the whole comparison therefore also
// requires the loader to leave the tail of each text field zero.
void setText(char* field, const char* text) {
    strcpy(field, text);
}

// Reads data as an array of n char pointers. It is for columns holding strings; a numeric column
// passed here would have its doubles taken for addresses.
QStringList labels(void* data, uint64_t n) {
    QStringList l;
    for (uint64_t i = 0; i < n; ++i) l << QString::fromUtf8(static_cast<char**>(data)[i]);
    return l;
}

// The list is good for comparing ordinary values. One missing value in it makes any list
// comparison fail, since NaN is unequal to NaN; check such elements with bitsOf.
QList<double> numbers(const void* data, uint64_t n) {
    QList<double> l;
    for (uint64_t i = 0; i < n; ++i) l << static_cast<const double*>(data)[i];
    return l;
}

// Copies the bytes instead of casting the pointer, which keeps the NaN payload intact and respects
// the aliasing rules.
uint64_t bitsOf(double d) {
    uint64_t b;
    memcpy(&b, &d, 8);
    return b;
}

// Expects nine values in the order of the array below: position, legend rectangle, then zOrder. A
// failed check returns from this helper alone; the test is marked as failed, but the calling
// function goes on.
void compareScene(const SceneSettings& s, std::initializer_list<double> want, int pairId) {
    const double got[] = {s.x, s.y, s.w, s.h, s.legendX, s.legendY, s.legendW, s.legendH, s.zOrder};
    QCOMPARE(want.size(), std::size(got));
    int i = 0;
    for (double w : want) {
        // Plain == demands the exact value, where QCOMPARE on two doubles would accept a small
        // relative difference. The message gives the index into the list, so 8 means zOrder.
        QVERIFY2(got[i] == w,
                 qPrintable(
                     QStringLiteral("scene field %1: %2, expected %3").arg(i).arg(got[i]).arg(w)));
        ++i;
    }
    QCOMPARE(s.pairId, pairId);
}

} // namespace

class GraphJSONLoaderTest : public QObject {
    Q_OBJECT

  private slots:
    // The expected record starts from zeroGraph and not from defaultGraph, so a default that
    // survives although the file sets its key shows as a difference. For example
    // contourLabelsPrecision must be 5 and not the default 3.
    void readsEveryKey() {
        const QJsonObject doc = document("full.plot");
        QCOMPARE(doc.value("version").toInt(), 2);
        GraphJSONLoader loader(nullptr);
        Records r{loader.readGraphs(doc.value("graphs").toArray(), 2)};
        QCOMPARE(r.list.size(), 1);
        const qwtGraph* g = r.list[0].first;

        qwtGraph want = zeroGraph();
        setText(want.bkgColor, "#fafafa");
        want.curveCount = 2;
        want.zLevelCount = 3;
        want.zColorCount = 3;
        want.contourLabelsShow = 0;
        want.contourLabelsFormat = 'f';
        want.contourLabelsPrecision = 5;
        want.contourLabelsFont.size = 7;
        setText(want.contourLabelsFont.face, "Mono");
        want.surfaceWireframeShow = 0;
        want.surfaceLighting = 2.5;
        want.surfaceCameraAngle = 3;
        want.surfaceZoomLevel = 40.5;
        setText(want.title.font.face, "Sans");
        want.title.font.size = 14;
        setText(want.title.color, "#112233");
        want.title.interpreter = 2;
        setText(want.title.text, "T\xc3\xaftle");
        setText(want.legendTitle.text, "Legend");
        want.legendTitle.font.size = 9;
        setText(want.legendItem.color, "blue");
        want.legendItem.interpreter = 1;
        // The braces fill style, width and colour in that order, and the rest of the colour array
        // becomes zero, as the byte comparison needs.
        want.legendBorder = {2, 1.5, "gray"};
        setText(want.legendBgColor, "white");
        want.legendOpacity = 80;
        want.legendPositionOrientation = 1;
        want.legendEnabled = 1;
        // "axesLabels", "axesNumbers" and "axesLine" go to all five axes first.
        for (plotAxis* a :
             {&want.xAxis[0], &want.xAxis[1], &want.yAxis[0], &want.yAxis[1], &want.zAxis}) {
            // These are the shared values. The blocks for single axes further down change some of
            // them, which shows that an axis's own object is merged into the shared settings and
            // does not replace them.
            a->label.font.size = 11;
            setText(a->label.color, "#010101");
            setText(a->numbers.font.face, "Serif");
            a->line = {1, 0.5, "black"};
        }
        plotAxis& x0 = want.xAxis[0];
        x0.showAxis = 2;
        x0.rangeMin = -1;
        x0.rangeMax = 1;
        x0.ticInterval = 0.25;
        x0.ticMajor = 5;
        x0.ticMinor = 4;
        x0.ticLabelAngle = 45;
        x0.firstLabeled = -0.75;
        setText(x0.ticLabelFormat, "%.2f");
        x0.ticsPosition = 1;
        setText(x0.label.text, "x label");
        // Overrides the shared size 11 for this axis; the label colour "#010101" from the loop
        // stays.
        x0.label.font.size = 12;
        setText(x0.numbers.color, "red");
        // Just the width changes from 0.5 to 2. Style 1 and "black" still come from the shared
        // line.
        x0.line.width = 2;
        x0.gridLine = {3, 0.25, "#cccccc"};
        // The shared settings do not touch grid lines, so the width stays 0 and the colour empty.
        x0.minorGridline.style = 4;
        // "text", then "label" with its own text; "index" 1 is the second axis.
        want.yAxis[1].showAxis = 1;
        want.yAxis[1].rangeMax = 10;
        setText(want.yAxis[1].label.text, "right");
        want.yAxis[1].label.font.size = 13;
        // The z axis whatever its index; "X-axis" and indexes 2 and -1 skipped.
        want.zAxis.showAxis = 1;
        want.zAxis.rangeMax = 3;
        QCOMPARE(compareGraph(g, want), QString());

        // Takes just the first level, because the second is the missing value and would make a
        // list comparison fail. The other two are checked one by one.
        QCOMPARE(numbers(g->zLevels, 3).mid(0, 1), QList<double>({0.5}));
        QCOMPARE(bitsOf(g->zLevels[1]), missingBits);
        QCOMPARE(g->zLevels[2], 2.0);
        QCOMPARE(labels(g->zColors, 3), QStringList({"red", "#00ff00", ""}));

        qwtCurve c0 = zeroCurve();
        c0.graphType = GRAPH_XY;
        c0.groupId = 2;
        setText(c0.legText, "first");
        setText(c0.lineColor, "#ff0000");
        setText(c0.fillColor, "yellow");
        setText(c0.symbolLineColor, "navy");
        c0.fillOpacity = 40;
        c0.fillPattern = 3;
        c0.lineThick = 2;
        c0.lineStyle = 1;
        c0.lineSymbol = -1;
        c0.symbolSize = 6;
        c0.symbolThick = 1;
        c0.barStacked = 1;
        c0.barWidth = 0.8;
        c0.jitterRange = 0.1;
        c0.boxGroupSpacing = 0.2;
        c0.showMissGap = 0;
        c0.tsTimeUnit = 5;
        c0.whichXAxis = 1;
        c0.whichYAxis = 1;
        c0.useStringLabelsX = 1;
        c0.groupingBehavior = 2;
        c0.xLength = 3;
        c0.yLength = 3;
        c0.zLength = 2; // the size of "data", not its "length"
        c0.vLength = 3;
        QCOMPARE(compareCurve(g->curves[0], c0), QString());
        const qwtCurve& got0 = g->curves[0];
        // Strings whole in UTF-8; a number among strings reads as "".
        QCOMPARE(QByteArray(static_cast<char**>(got0.xData)[1]), QByteArray("\xc3\xbc"
                                                                            "ber"));
        QCOMPARE(labels(got0.xData, 3), QStringList({"a", "\u00fcber", ""}));
        // The middle element is the missing value, so this column is compared element by element
        // and not through numbers().
        QCOMPARE(static_cast<double*>(got0.yData)[0], 1.0);
        QCOMPARE(bitsOf(static_cast<double*>(got0.yData)[1]), missingBits);
        QCOMPARE(static_cast<double*>(got0.yData)[2], 3.0);
        QCOMPARE(numbers(got0.zData, 2), QList<double>({1, 2}));
        QCOMPARE(numbers(got0.vData, 3), QList<double>({5, 6, 7}));

        // Integers but the graph type keep their low 16 bits, widths and
        // opacities too: they are bounded where they are drawn.
        qwtCurve c1 = zeroCurve();
        // The graph type keeps its full value. Cut to 16 bits like the other integers it would
        // read 70000 - 65536 = 4464.
        c1.graphType = 70000;
        c1.groupId = 1;
        c1.lineThick = -2;
        c1.fillOpacity = -1;
        QCOMPARE(compareCurve(g->curves[1], c1), QString());

        // Only "x" in the position: the others read 0; pair id truncated.
        compareScene(r.list[0].second, {0.5, 0, 0, 0, 0.1, 0.2, 0.3, 0.4, 2.5}, 3);
    }

    // Each row is the text of one array element; the test adds the brackets around it. The rows
    // share one expectation, the default graph, so a new row belongs here just when it should
    // leave no trace in the record.
    void defaultsOfAbsentKeys_data() {
        QTest::addColumn<QByteArray>("graph");
        QTest::newRow("empty object") << QByteArray("{}");
        // An element that is not an object still yields a record, so positions in the result match
        // positions in the array.
        QTest::newRow("not an object") << QByteArray("7");
        QTest::newRow("null") << QByteArray("null");
        // Values of the wrong type count as absent here: a fractional zLevelCount of 1.5 gives 0,
        // and a "surface" that is a string leaves the surface defaults in place.
        QTest::newRow("wrong types") << QByteArray(
            "{\"bkgColor\": 5, \"curveCount\": \"two\", \"contour\": [1], \"surface\": \"flat\","
            " \"zLevelCount\": 1.5, \"axes\": {\"type\": \"x-axis\"}, \"curves\": {\"0\": {}},"
            " \"zLevels\": {}, \"zColors\": \"red\", \"version\": 9}");
        // Empty arrays must leave null pointers, not allocations of length zero.
        QTest::newRow("empty arrays")
            << QByteArray("{\"zLevels\": [], \"zColors\": [], \"curves\": [], \"axes\": []}");
    }
    void defaultsOfAbsentKeys() {
        QFETCH(QByteArray, graph);
        const QJsonArray graphs = QJsonDocument::fromJson("[" + graph + "]").array();
        QCOMPARE(graphs.size(), 1);
        GraphJSONLoader loader(nullptr);
        Records r{loader.readGraphs(graphs, 2)};
        QCOMPARE(r.list.size(), 1);
        QCOMPARE(compareGraph(r.list[0].first, defaultGraph()), QString());
        // compareGraph nulls these three pointers in its copy, so it would not notice a stray
        // allocation. They need checks of their own.
        QCOMPARE(r.list[0].first->curves, nullptr);
        QCOMPARE(r.list[0].first->zLevels, nullptr);
        QCOMPARE(r.list[0].first->zColors, nullptr);
        // Without a scene the graph fills the unit square, the legend has width and height -1, and
        // zOrder is -1.
        compareScene(r.list[0].second, {0, 0, 1, 1, 0, 0, -1, -1, -1}, 0);
    }

    // The graph writer spells the minor grid line "minorGridline"; the
    // reader takes that spelling as well as "minorGridLine", which wins when
    // a file holds both.
    void minorGridLineSpellings_data() {
        QTest::addColumn<QByteArray>("axis");
        QTest::addColumn<int>("style");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("color");
        QTest::newRow("writer's spelling")
            << QByteArray("\"minorGridline\": {\"style\": 2, \"width\": 0.5, \"color\": \"red\"}")
            << 2 << 0.5 << "red";
        QTest::newRow("reader's spelling")
            << QByteArray("\"minorGridLine\": {\"style\": 3, \"width\": 1.5, \"color\": \"blue\"}")
            << 3 << 1.5 << "blue";
        // QJsonObject keeps its keys sorted and not in the order of the text, so the winner cannot
        // depend on which spelling the file wrote last.
        QTest::newRow("both")
            << QByteArray("\"minorGridline\": {\"style\": 2, \"width\": 0.5, \"color\": \"red\"},"
                          " \"minorGridLine\": {\"style\": 3, \"width\": 1.5, \"color\": \"blue\"}")
            << 3 << 1.5 << "blue";
    }
    void minorGridLineSpellings() {
        QFETCH(QByteArray, axis);
        QFETCH(int, style);
        QFETCH(double, width);
        QFETCH(QString, color);
        const QJsonArray graphs =
            QJsonDocument::fromJson("[{\"axes\": [{\"type\": \"x-axis\", " + axis + "}]}]").array();
        QCOMPARE(graphs.size(), 1);
        GraphJSONLoader loader(nullptr);
        Records r{loader.readGraphs(graphs, 2)};
        QCOMPARE(r.list.size(), 1);
        const plotLine& line = r.list[0].first->xAxis[0].minorGridline;
        // The casts give both sides the same type, which QCOMPARE requires whatever width the
        // record's fields have.
        QCOMPARE(int(line.style), style);
        QCOMPARE(double(line.width), width);
        QCOMPARE(QString::fromUtf8(line.color), color);
    }

    // Each row gives the contour object and the three values expected from it. An absent key takes
    // its default (1, 103, 3), as the precision column shows in the rows that set just the format.
    void contourAndSurfaceValues_data() {
        QTest::addColumn<QByteArray>("contour");
        QTest::addColumn<int>("show");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("precision");
        QTest::newRow("f") << QByteArray("{\"contourLabelsFormat\": 102}") << 1 << 102 << 3;
        // Format codes outside 0 to 255 become 0. 300 is not wrapped to its low byte, which would
        // be 44, and the next two rows check 255, the last code accepted, and -5.
        QTest::newRow("code 300") << QByteArray("{\"contourLabelsFormat\": 300}") << 1 << 0 << 3;
        QTest::newRow("code 255") << QByteArray("{\"contourLabelsFormat\": 255}") << 1 << 255 << 3;
        QTest::newRow("negative code")
            << QByteArray("{\"contourLabelsFormat\": -5}") << 1 << 0 << 3;
        // A key that is present with null reads as 0 and not as the default; leaving the key out
        // is what selects 1, 103 and 3.
        QTest::newRow("present nulls")
            << QByteArray("{\"contourLabelsShow\": null, \"contourLabelsFormat\": null,"
                          " \"contourLabelsPrecision\": null}")
            << 0 << 0 << 0;
        // A string under a present key also reads as 0, so show is 0 and not the default 1, while
        // the two absent keys keep 103 and 3.
        QTest::newRow("strings") << QByteArray("{\"contourLabelsShow\": \"yes\"}") << 0 << 103 << 3;
    }
    void contourAndSurfaceValues() {
        QFETCH(QByteArray, contour);
        QFETCH(int, show);
        QFETCH(int, format);
        QFETCH(int, precision);
        const QJsonArray graphs =
            QJsonDocument::fromJson("[{\"contour\": " + contour +
                                    ", \"surface\": {\"surfaceLighting\": null,"
                                    " \"surfaceZoomLevel\": 1.25}}]")
                .array();
        GraphJSONLoader loader(nullptr);
        Records r{loader.readGraphs(graphs, 2)};
        const qwtGraph* g = r.list[0].first;
        QCOMPARE(g->contourLabelsShow, show);
        QCOMPARE(g->contourLabelsFormat, format);
        QCOMPARE(g->contourLabelsPrecision, precision);
        QCOMPARE(g->surfaceWireframeShow, 1);
        // The null in the file gives 0, not the default 5. The wireframe and camera angle keys are
        // absent, so they keep their defaults 1 and 12.
        QCOMPARE(g->surfaceLighting, 0.0);
        QCOMPARE(g->surfaceCameraAngle, 12);
        QCOMPARE(g->surfaceZoomLevel, 1.25);
    }

    void textsCutAtTheirFields() {
        // Each text is longer than the field that takes it. The loader must cut it to the field
        // size less one byte for the terminator: 40 characters become 31, 600 become 511 and 70
        // become 63.
        const QByteArray colour(40, 'c'), text(600, 't'), format(70, 'f');
        const QJsonArray graphs =
            QJsonDocument::fromJson(
                "[{\"bkgColor\": \"" + colour + "\", \"title\": {\"text\": \"" + text +
                "\", \"font-face\": \"" + colour +
                "\"}, \"axes\": [{\"type\": \"x-axis\", \"ticLabelFormat\": \"" + format +
                "\"}], \"curves\": [{\"legText\": \"" + text + "\"}]}]")
                .array();
        GraphJSONLoader loader(nullptr);
        Records r{loader.readGraphs(graphs, 2)};
        const qwtGraph* g = r.list[0].first;
        QCOMPARE(QByteArray(g->bkgColor), QByteArray(31, 'c'));
        QCOMPARE(QByteArray(g->title.text), QByteArray(511, 't'));
        QCOMPARE(QByteArray(g->title.font.face), QByteArray(31, 'c'));
        QCOMPARE(QByteArray(g->xAxis[0].ticLabelFormat), QByteArray(63, 'f'));
        QCOMPARE(QByteArray(g->curves[0].legText), QByteArray(511, 't'));
    }

    // The fields column lists nine values in the order that compareScene uses. legendEnabled has
    // its own column because it is stored in the graph record and not in the scene settings.
    void sceneSettings_data() {
        QTest::addColumn<QByteArray>("scene");
        QTest::addColumn<QList<double>>("fields");
        QTest::addColumn<int>("pairId");
        QTest::addColumn<double>("legendEnabled");
        // The fraction is dropped towards zero: -2.5 gives -2, where rounding down would give -3.
        // The absent keys keep the scene defaults.
        QTest::newRow("negative pair id")
            << QByteArray("{\"pairId\": -2.5}") << QList<double>{0, 0, 1, 1, 0, 0, -1, -1, -1} << -2
            << 0.0;
        // A number too large for an int is held at the largest int. The string in zOrder reads as
        // 0, unlike an absent zOrder, which gives -1.
        QTest::newRow("huge pair id")
            << QByteArray("{\"pairId\": 1e300, \"zOrder\": \"top\"}")
            << QList<double>{0, 0, 1, 1, 0, 0, -1, -1, 0} << std::numeric_limits<int>::max() << 0.0;
        // Both rectangles are present but are not objects, so their fields read 0. The defaults of
        // width 1 and legend width -1 apply when the whole key is absent.
        QTest::newRow("wrong types inside")
            << QByteArray("{\"position\": [1, 2], \"legend-position\": 9}")
            << QList<double>{0, 0, 0, 0, 0, 0, 0, 0, -1} << 0 << 0.0;
        // Inside a rectangle that is present, a missing member reads as 0: with just "w" given,
        // the legend's h is 0 and not -1.
        QTest::newRow("legend enabled, partial rectangle")
            << QByteArray("{\"legend-position\": {\"en\": 1, \"w\": 0.5},"
                          " \"position\": {\"x\": 0.1, \"y\": 0.2, \"w\": 0.3, \"h\": 0.4}}")
            << QList<double>{0.1, 0.2, 0.3, 0.4, 0, 0, 0.5, 0, -1} << 0 << 1.0;
    }
    void sceneSettings() {
        QFETCH(QByteArray, scene);
        QFETCH(QList<double>, fields);
        QFETCH(int, pairId);
        QFETCH(double, legendEnabled);
        const QJsonArray graphs = QJsonDocument::fromJson("[{\"scene\": " + scene + "}]").array();
        GraphJSONLoader loader(nullptr);
        Records r{loader.readGraphs(graphs, 2)};
        const SceneSettings& s = r.list[0].second;
        const QList<double> got{s.x,       s.y,       s.w,       s.h,     s.legendX,
                                s.legendY, s.legendW, s.legendH, s.zOrder};
        // Comparing lists uses == on each element, so these values must match exactly too.
        QCOMPARE(got, fields);
        QCOMPARE(s.pairId, pairId);
        QCOMPARE(r.list[0].first->legendEnabled, legendEnabled);
    }

    // Counts and lengths that disagree with the arrays: the records hold
    // exactly what was allocated, and clearGraph (run by Records) releases
    // them without touching anything else.
    void hostileCountsAndLengths() {
        const QJsonObject doc = document("hostile.plot");
        GraphJSONLoader loader(nullptr);
        Records r{loader.readGraphs(doc.value("graphs").toArray(), 2)};
        // Everything below indexes this list by position, so a record added to the fixture belongs
        // at the end, together with a new count here.
        QCOMPARE(r.list.size(), 7);

        const qwtGraph* g0 = r.list[0].first;
        QCOMPARE(g0->curveCount, 2);
        // Here lengths follow the arrays: numbers() reads exactly as many elements as the record
        // states, so a length larger than its allocation would be a read past the end.
        QCOMPARE(g0->curves[0].xLength, uint64_t(2));
        QCOMPARE(numbers(g0->curves[0].xData, 2), QList<double>({1, 2}));
        QCOMPARE(g0->curves[0].yLength, uint64_t(3));
        QCOMPARE(numbers(g0->curves[0].yData, 3), QList<double>({1, 2, 3}));
        QCOMPARE(g0->curves[1].yLength, uint64_t(2));
        QCOMPARE(labels(g0->curves[1].yData, 2), QStringList({"a", "b"}));
        // A length without data goes no further than the curve's data.
        QCOMPARE(g0->curves[1].xLength, uint64_t(2));
        // A length above zero does not promise an array: here xLength is 2 and xData is null, so
        // readers of a curve have to test the pointer as well.
        QCOMPARE(g0->curves[1].xData, nullptr);

        QCOMPARE(r.list[1].first->curveCount, 1);
        QCOMPARE(compareCurve(r.list[1].first->curves[0], zeroCurve()), QString());

        const qwtGraph* g2 = r.list[2].first;
        QCOMPARE(g2->curveCount, 0);
        // No curves means a null pointer, not an empty allocation; mutatedDocumentsReadSafely
        // checks the same rule in both directions.
        QCOMPARE(g2->curves, nullptr);
        QCOMPARE(g2->zLevels, nullptr);

        const qwtGraph* g3 = r.list[3].first;
        QCOMPARE(g3->curveCount, 0);
        QCOMPARE(QByteArray(g3->bkgColor), QByteArray());
        QCOMPARE(g3->contourLabelsFormat, int('g'));
        QCOMPARE(r.list[3].second.pairId, std::numeric_limits<int>::max());

        const qwtGraph* g4 = r.list[4].first;
        QCOMPARE(g4->curveCount, 3);
        QCOMPARE(compareCurve(g4->curves[0], zeroCurve()), QString());
        QCOMPARE(compareCurve(g4->curves[1], zeroCurve()), QString());
        QCOMPARE(compareCurve(g4->curves[2], zeroCurve()), QString());
        // compareCurve leaves the data pointers out, so the absence of an array is checked here.
        QCOMPARE(g4->curves[2].zData, nullptr);
        QCOMPARE(r.list[4].second.pairId, -2);

        for (int i : {5, 6}) QCOMPARE(compareGraph(r.list[i].first, defaultGraph()), QString());
    }

    void labelsAndData() {
        GraphJSONLoader loader(nullptr);
        // An empty array allocates nothing and gives null, so a null result is not an error.
        QCOMPARE(loader.readLabels(QJsonArray()), nullptr);
        QCOMPARE(loader.readData(QJsonArray()), nullptr);
        // The caller owns the array that readData returns. The unique_ptr of array type frees it
        // with delete[], also when a check below returns early.
        std::unique_ptr<double[]> d(
            loader.readData(QJsonDocument::fromJson("[1.5, null, \"2\", true, [], {}]").array()));
        QCOMPARE(d[0], 1.5);
        QCOMPARE(bitsOf(d[1]), missingBits);
        // Strings, booleans, arrays and objects read as 0. The string "2" is not converted to a
        // number, and just null stands for a missing value.
        for (int i = 2; i < 6; ++i) QCOMPARE(d[i], 0.0);
        // The default is used when the key is absent. Two lines down the key exists with null, so
        // the null itself is returned and toInt gives 0, not 4.
        QCOMPARE(GraphJSONLoader::objectValue({}, "k", 4).toInt(), 4);
        QJsonObject o{{"k", QJsonValue()}};
        QCOMPARE(GraphJSONLoader::objectValue(o, "k", 4).toInt(), 0);
    }

    // Damaged documents: random bytes changed in the fixtures, read and
    // released over and over (under ASan this finds reads past the data).
    void mutatedDocumentsReadSafely() {
        // The fixed seed makes each run produce the same documents, so a failure can be repeated.
        // Changing the seed, the pool or the fixtures changes the whole sequence.
        QRandomGenerator random(77);
        // Punctuation, digits and letters that occur in JSON, so that a good share of the changed
        // texts still parse and reach the loader. The pick below excludes the terminating zero of
        // this array.
        const char pool[] = "{}[],:\"0123456789-.enul ";
        GraphJSONLoader loader(nullptr);
        for (const char* name : {"full.plot", "hostile.plot"}) {
            QFile f(QStringLiteral(ORVIK_TEST_SOURCE_DIR "/fixtures/") + name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray original = f.readAll();
            int parsed = 0;
            for (int round = 0; round < 400; ++round) {
                QByteArray text = original;
                // Up to four bytes change per round: a position can be drawn twice, and a byte can
                // be replaced by itself.
                for (int m = 0; m < 4; ++m)
                    text[random.bounded(text.size())] = pool[random.bounded(int(sizeof pool - 1))];
                const QJsonDocument doc = QJsonDocument::fromJson(text);
                // Text that no longer parses never reaches the loader, so it is not counted as a
                // round that tested something.
                if (!doc.isObject()) continue;
                ++parsed;
                // Declared inside the loop, so each round also releases what it read before the
                // next one starts.
                Records r{loader.readGraphs(doc.object().value("graphs").toArray(), 2)};
                for (const auto& p : r.list) {
                    QVERIFY(p.first->curveCount >= 0);
                    // Callers may use either the count or the pointer to tell whether there are
                    // curves, so the two must agree whatever the damage.
                    QVERIFY((p.first->curveCount == 0) == (p.first->curves == nullptr));
                }
            }
            // Without this the test would pass even if no changed document had parsed and the
            // loader had not run.
            QVERIFY2(parsed > 0, name);
        }
    }
};
// The class is declared with Q_OBJECT in a .cpp file, so its moc output has to be included at the
// end, after the class definition.
ORVIK_QT_TEST(GraphJSONLoaderTest)

#include "graphjsonloader_test.moc"
