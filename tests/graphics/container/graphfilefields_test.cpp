// A graph saved to a graph file and opened again: every field of its curves
// and axes comes back as the window held it, whatever its value (markers
// such as the symbol outline's -1, and sizes beyond what is drawn), and the
// reopened graph draws the same picture.
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <cstring>

#include "chartfixture.h"
#include "canvas/gfxwindow.h"
#include "container/graphicscontainer.h"
#include "canvasbase/graphicsutil.h"
#include "plotfile/graphjsonloader.h"
#include "qttest.h"

using chartfixture::GraphRecord;

namespace {

// The curve without its data pointers, byte for byte against `want`'s.
QString curveDifference(const qwtCurve& got, const qwtCurve& want) {
    // These fields are compared by name first so that a failure says which one is off and by how
    // much. The byte comparison below would catch them as well, but could report only an offset.
    const std::pair<const char*, double> fields[] = {
        {"graphType", got.graphType - want.graphType},
        {"groupId", got.groupId - want.groupId},
        {"fillOpacity", got.fillOpacity - want.fillOpacity},
        {"fillPattern", got.fillPattern - want.fillPattern},
        {"lineThick", got.lineThick - want.lineThick},
        {"lineStyle", got.lineStyle - want.lineStyle},
        {"lineSymbol", got.lineSymbol - want.lineSymbol},
        {"symbolSize", got.symbolSize - want.symbolSize},
        {"symbolThick", got.symbolThick - want.symbolThick},
        {"barStacked", got.barStacked - want.barStacked},
        {"barWidth", got.barWidth - want.barWidth},
        {"jitterRange", got.jitterRange - want.jitterRange},
        {"boxGroupSpacing", got.boxGroupSpacing - want.boxGroupSpacing},
        {"showMissGap", got.showMissGap - want.showMissGap},
        {"tsTimeUnit", got.tsTimeUnit - want.tsTimeUnit},
        {"groupingBehavior", got.groupingBehavior - want.groupingBehavior}};
    for (const auto& [name, difference] : fields)
        if (difference != 0) return QStringLiteral("%1 differs by %2").arg(name).arg(difference);
    // Shallow copies, so that clearing the pointers leaves both graphs untouched.
    qwtCurve a = got, b = want;
    // The two curves hold their data in different allocations, so the addresses differ even when
    // the contents agree. The data points themselves are not compared here.
    a.xData = a.yData = b.xData = b.yData = nullptr;
    a.zData = a.vData = b.zData = b.vData = nullptr;
    const auto* p = reinterpret_cast<const unsigned char*>(&a);
    const auto* q = reinterpret_cast<const unsigned char*>(&b);
    // Covers what the table leaves out, such as the colours and the legend text. Character arrays
    // count in full, including the bytes after the terminating zero.
    for (size_t i = 0; i < sizeof a; ++i)
        if (p[i] != q[i]) return QStringLiteral("curve differs at byte %1").arg(i);
    return QString();
}

// Gives an empty string when the axes agree, otherwise a text with `name` in it. A field added to
// plotAxis has to be copied here too: left out, it is zero on both sides and a difference goes
// unnoticed.
QString axisDifference(const plotAxis& got, const plotAxis& want, const char* name) {
    // The axis record has padding after its 32-bit fields: compare copies
    // zeroed whole before the fields were set.
    plotAxis a, b;
    memset(&a, 0, sizeof a);
    memset(&b, 0, sizeof b);
    a.showAxis = got.showAxis, b.showAxis = want.showAxis;
    a.rangeMin = got.rangeMin, b.rangeMin = want.rangeMin;
    a.rangeMax = got.rangeMax, b.rangeMax = want.rangeMax;
    a.ticInterval = got.ticInterval, b.ticInterval = want.ticInterval;
    a.ticMajor = got.ticMajor, b.ticMajor = want.ticMajor;
    a.ticMinor = got.ticMinor, b.ticMinor = want.ticMinor;
    a.ticLabelAngle = got.ticLabelAngle, b.ticLabelAngle = want.ticLabelAngle;
    a.firstLabeled = got.firstLabeled, b.firstLabeled = want.firstLabeled;
    memcpy(a.ticLabelFormat, got.ticLabelFormat, sizeof a.ticLabelFormat);
    memcpy(b.ticLabelFormat, want.ticLabelFormat, sizeof b.ticLabelFormat);
    // Each pair is a destination and its source: `a` takes from `got`, `b` from `want`. Members
    // are copied one at a time because assigning a whole nested record could bring its padding
    // along.
    for (auto [x, y] : {std::pair{&a.label, &got.label},
                        {&a.numbers, &got.numbers},
                        {&b.label, &want.label},
                        {&b.numbers, &want.numbers}}) {
        x->font.size = y->font.size;
        memcpy(x->font.face, y->font.face, sizeof x->font.face);
        memcpy(x->color, y->color, sizeof x->color);
        memcpy(x->text, y->text, sizeof x->text);
        x->interpreter = y->interpreter;
    }
    for (auto [x, y] : {std::pair{&a.line, &got.line},
                        {&a.gridLine, &got.gridLine},
                        {&a.minorGridline, &got.minorGridline},
                        {&b.line, &want.line},
                        {&b.gridLine, &want.gridLine},
                        {&b.minorGridline, &want.minorGridline}}) {
        x->style = y->style;
        x->width = y->width;
        memcpy(x->color, y->color, sizeof x->color);
    }
    a.ticsPosition = got.ticsPosition, b.ticsPosition = want.ticsPosition;
    // Exact, with no tolerance for the floating-point fields: a number has to survive being
    // written and read to the last bit.
    if (memcmp(&a, &b, sizeof a) == 0) return QString();
    return QStringLiteral("%1 differs").arg(name);
}

// The strings are copied without a length check, so they must fit the record's fixed arrays.
void setText(plotText& t, int size, const char* colour, const char* text, int interpreter) {
    t.font.size = size;
    strcpy(t.font.face, "DejaVu Sans");
    strcpy(t.color, colour);
    strcpy(t.text, text);
    t.interpreter = interpreter;
}

void setLine(plotLine& l, int style, double width, const char* colour) {
    l.style = style;
    l.width = width;
    strcpy(l.color, colour);
}

// Every field of an axis given a value of its own, `k` apart from the
// other axes'; `wide` sizes lie beyond what is drawn.
void fillAxis(plotAxis& a, int k, bool wide) {
    a.showAxis = 2;
    // The range widens with `k`, from -3.5 to 7.25 at 0 up to -23.5 to 27.25 at 20, so the minimum
    // stays below the maximum. Halves and quarters are exact in binary, which suits the exact
    // comparison.
    a.rangeMin = -3.5 - k;
    a.rangeMax = 7.25 + k;
    a.ticInterval = 0.5 + k;
    a.ticMajor = 6 + k;
    a.ticMinor = 3 + k;
    a.ticLabelAngle = wide ? -450 - k : 30 + k;
    a.firstLabeled = -2.5 + k;
    strcpy(a.ticLabelFormat, "%.3f");
    setText(a.label, wide ? 600 + k : 11 + k, "#102030", "label", 1);
    // The wide case goes to both extremes: a label size of 600 and more, but a number size of 0.
    setText(a.numbers, wide ? 0 : 9, "#405060", "", 0);
    setLine(a.line, 2, wide ? 150.5 : 2.5, "#708090");
    setLine(a.gridLine, 3, wide ? 0.25 : 1, "#a0b0c0");
    setLine(a.minorGridline, 4, wide ? 1000 : 0.5, "#d0e0f0");
    a.ticsPosition = 1;
}

// A scatter with wide outlined squares whose outline follows the line
// width, and a second scatter whose sizes lie beyond what is drawn.
struct Scatter {
    GraphRecord record{2};
    explicit Scatter(bool wide) {
        for (int i = 0; i < 2; ++i) {
            // A reference into the record, so the assignments below change the curve that is later
            // added.
            qwtCurve& c = record.xy(i, GRAPH_SCATTER, {1, 2, 3, 4, 5, 6}, {1, 4, 2, 5, 3, 6});
            c.groupId = int16_t(i);
            strcpy(c.lineColor, i ? "#00a000" : "#0000ff");
            strcpy(c.fillColor, "#ff8000");
            strcpy(c.symbolLineColor, i ? "#800080" : "");
            c.fillOpacity = wide ? 150 : 60;
            c.fillPattern = 1;
            c.lineThick = int16_t(wide ? 150 + i : 6);
            c.lineStyle = 1;
            c.lineSymbol = 1;
            c.symbolSize = int16_t(wide ? 300 : 30);
            // The first curve has -1 in both cases. The second has 250 when wide and 0 otherwise,
            // so the marker, a large size and zero are all covered.
            c.symbolThick = int16_t(i == 0 ? -1 : wide ? 250 : 0);
            c.barStacked = 1;
            // This and the two fractions below are sums of powers of two, hence exact in binary.
            c.barWidth = 0.75;
            c.jitterRange = 0.125;
            c.boxGroupSpacing = 0.375;
            c.showMissGap = 1;
            c.tsTimeUnit = 5;
            c.groupingBehavior = 2;
            strcpy(c.legText, i ? "second" : "first");
        }
        qwtGraph* g = record.graph();
        // The axes get 0 and 10 for x, 1 and 11 for y, and 20 for z. No two share a value of `k`,
        // so axes swapped on reading would show up as a difference.
        for (int k = 0; k < 2; ++k) {
            fillAxis(g->xAxis[k], 10 * k, wide);
            fillAxis(g->yAxis[k], 10 * k + 1, wide);
        }
        fillAxis(g->zAxis, 20, wide);
    }
};

} // namespace

// The tests share one temporary directory, which is removed with the object, so each saves under a
// file name of its own.
class GraphFileFieldsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

  private slots:
    void everyCurveAndAxisFieldComesBack_data() {
        QTest::addColumn<bool>("wide");
        QTest::newRow("sizes that are drawn") << false;
        QTest::newRow("sizes beyond what is drawn") << true;
    }

    // Saved as the Graphics page and plotsave save, opened as the Graphics
    // page opens a file (the graph file reader) and as a document's graphs
    // are read.
    void everyCurveAndAxisFieldComesBack() {
        QFETCH(bool, wide);
        Scatter scatter(wide);
        GraphicsContainer c;
        c.resize(400, 300);
        QVERIFY(c.addGraph(scatter.record.graph()));
        // The comparison is made against the window's own record, since that is what gets saved,
        // not against the scatter it was built from.
        const qwtGraph* written = c.lastWindow()->graph();
        // Makes sure the marker is still there before saving. Had adding the graph replaced it,
        // the comparison below would match the replacement and prove nothing about -1.
        QCOMPARE(written->curves[0].symbolThick, int16_t(-1));
        const QString file = dir.filePath("fields.plot");
        // An empty string means the file was saved; otherwise it carries the error, which QCOMPARE
        // then prints.
        QCOMPARE(c.saveToPlot(file), QString());
        QByteArray bytes;
        QString error;
        QVERIFY(GraphJSONLoader::readFile(file, &bytes, &error));

        // The same bytes are read along two separate paths, and both results go through the same
        // checks.
        GraphFileContents contents = GraphJSONLoader::readGraphFile(bytes);
        GraphJSONLoader loader(nullptr);
        const QJsonObject document = QJsonDocument::fromJson(bytes).object();
        const auto fromDocument = loader.readGraphs(document.value("graphs").toArray(), 2);
        for (const auto& graphs : {contents.graphs, fromDocument}) {
            QCOMPARE(graphs.size(), 1);
            const qwtGraph* back = graphs[0].first;
            // Checked before the loop, because a smaller count would make it read past the end of
            // the reopened curves.
            QCOMPARE(back->curveCount, written->curveCount);
            // Comparing the returned text with an empty one puts the name of the differing field
            // into the failure output.
            for (int i = 0; i < written->curveCount; ++i)
                QCOMPARE(curveDifference(back->curves[i], written->curves[i]), QString());
            for (int k = 0; k < 2; ++k) {
                QCOMPARE(axisDifference(back->xAxis[k], written->xAxis[k], "x axis"), QString());
                QCOMPARE(axisDifference(back->yAxis[k], written->yAxis[k], "y axis"), QString());
            }
            QCOMPARE(axisDifference(back->zAxis, written->zAxis, "z axis"), QString());
        }
        // Cleared only now, as `back` pointed into these graphs. The loop above ran over copies of
        // the lists, but the copies hold the same graph pointers, so each graph is cleared once.
        for (const auto& g : fromDocument) GraphicsUtil::clearGraph(g.first);
        for (const auto& g : contents.graphs) GraphicsUtil::clearGraph(g.first);
    }

    // The reopened scatter draws its outlined squares as the one saved did.
    void reopenedScatterDrawsItsPoints() {
        Scatter scatter(false);
        // Leaves only the first curve, the one whose outline is -1. It has to be done before the
        // graph is added.
        scatter.record.graph()->curveCount = 1;
        GraphicsContainer c;
        c.resize(400, 300);
        QVERIFY(c.addGraph(scatter.record.graph()));
        // Drawn at the size the reopened container is given too, so the layout cannot account for
        // a difference.
        const QImage saved = c.renderImage(QSizeF(400, 300));
        const QString file = dir.filePath("scatter.plot");
        QCOMPARE(c.saveToPlot(file), QString());
        QByteArray bytes;
        QString error;
        QVERIFY(GraphJSONLoader::readFile(file, &bytes, &error));
        GraphicsContainer reopened;
        reopened.resize(400, 300);
        GraphFileContents contents = GraphJSONLoader::readGraphFile(bytes);
        QCOMPARE(reopened.readGraphFile(contents), QStringList());
        const QImage back = reopened.renderImage(QSizeF(400, 300));
        // Two null images compare equal, so without this check a rendering that failed both times
        // would pass.
        QVERIFY(!saved.isNull());
        QCOMPARE(back.size(), saved.size());
        // QImage compares the pixels themselves, so a single differing one fails the test.
        QCOMPARE(back, saved);
    }
};

ORVIK_QT_TEST(GraphFileFieldsTest)
#include "graphfilefields_test.moc"
