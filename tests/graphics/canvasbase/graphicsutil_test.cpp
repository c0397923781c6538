// Graph record copies and releases, the type and theme tables, dates of time
// axes, style-slot counts and contour colours. Expected dates are counted by
// hand from the calendar.
#include <QtGui/QFontDatabase>

#include <cmath>
#include <cstring>
#include <memory>

#include "canvasbase/graphicsutil.h"
#include "canvasbase/graphsettingsfield.h"
#include "qttest.h"

namespace {

// Returns a heap copy with room for the terminating zero. It comes from new[], because a string
// placed in a record is owned by that record and released with delete[].
char* text(const char* s) {
    char* t = new char[strlen(s) + 1];
    strcpy(t, s);
    return t;
}

// Allocates exactly as many values as are listed, with no spare element at the end. A record that
// is given the array owns it from then on.
double* doubles(std::initializer_list<double> values) {
    double* d = new double[values.size()];
    std::copy(values.begin(), values.end(), d);
    return d;
}

// The trailing () value-initialises the curves, so a test sets only the fields it needs. Several
// checks depend on this, since they expect the data pointers of an untouched curve to be null.
qwtGraph* newGraph(int curveCount) {
    auto* g = new qwtGraph();
    g->curveCount = curveCount;
    g->curves = new qwtCurve[curveCount]();
    return g;
}

// Lets unique_ptr release a record through clearGraph rather than plain delete, so the arrays
// hanging off the record go with it. Anything still attached at that moment must therefore be heap
// memory the record owns; a borrowed pointer has to be detached first.
struct GraphDeleter {
    void operator()(qwtGraph* g) const { GraphicsUtil::clearGraph(g); }
};
using GraphPtr = std::unique_ptr<qwtGraph, GraphDeleter>;

} // namespace

// Each private slot is one test that builds its own records, so tests share no state and can run
// in any order. A slot whose name ends in _data fills the table for the slot of the same name,
// which then runs once per row and reads the columns with QFETCH; column names and types must
// agree in both.
class GraphicsUtilTest : public QObject {
    Q_OBJECT

  private slots:
    // Every kind of array is copied into storage of its own: labels cut to
    // 63 bytes, grid ranges of exactly two values, a whole picture, z and v
    // values, z colours cut to 31 bytes. The source arrays are exactly as long
    // as the record says, so an over-read shows under the address checker.
    void copyGraphCopiesEveryArrayKind() {
        GraphPtr source(newGraph(4));
        const std::string longLabel(100, 'L');
        qwtCurve& labels = source->curves[0];
        labels.graphType = GRAPH_BAR;
        // This flag changes what xData points at: an array of char pointers instead of doubles.
        // Copying and releasing both have to follow the flag, because the individual strings need
        // handling too.
        labels.useStringLabelsX = 1;
        labels.xLength = 2;
        labels.xData = new char* [2] { text(longLabel.c_str()), text("b") };
        labels.yLength = 2;
        labels.yData = doubles({1.5, 2.5});
        qwtCurve& contour = source->curves[1];
        contour.graphType = GRAPH_CONTOUR;
        // For a grid, xLength and yLength count cells while xData and yData hold just the two end
        // coordinates. Here x has length 3 but two stored values, and z has 3 * 2 = 6.
        contour.xLength = 3;
        contour.yLength = 2;
        contour.xData = doubles({0, 10});
        contour.yData = doubles({-1, 1});
        contour.zLength = 6;
        contour.zData = doubles({1, 2, 3, 4, 5, 6});
        qwtCurve& picture = source->curves[2];
        picture.graphType = GRAPH_SURFACE_2D;
        picture.xLength = 3;
        // A picture keeps 64-bit words in xData and leaves yData null. The first word has a
        // different value in every byte, so a conversion through another type or a shifted copy
        // would show.
        picture.xData = new uint64_t[3]{0x1122334455667788ULL, 2, 3};
        qwtCurve& errors = source->curves[3];
        errors.graphType = GRAPH_ERROR_BAR;
        errors.xLength = errors.yLength = 1;
        errors.xData = doubles({4});
        errors.yData = doubles({5});
        errors.zLength = errors.vLength = 1;
        errors.zData = doubles({0.25});
        errors.vData = doubles({0.5});
        source->zColorCount = 2;
        // The second entry is null although the count includes it, so the copy must cope with a
        // gap in the list.
        source->zColors = new char* [2] { text(std::string(40, 'c').c_str()), nullptr };
        source->zLevelCount = 0;
        source->zLevels = doubles({7}); // ignored: the count is 0
        // This attribute lives on the stack and is only lent to the source. It is there to show
        // that a copy starts with no curve attributes and a count of 0, whatever the source has.
        qwtCurve style{};
        source->curveAttributes = &style;
        source->curveAttributeCount = 1;
        strcpy(source->title.text, "title");

        qwtGraph* copy = nullptr;
        // The pointer is passed by reference and receives the new record. It must be null or point
        // to a valid record beforehand, because an existing destination is released first.
        GraphicsUtil::copyGraph(copy, source.get());
        GraphPtr owned(copy);
        QCOMPARE(QByteArray(copy->title.text), QByteArray("title"));
        QCOMPARE(copy->curveCount, 4);
        QVERIFY(copy->curves != source->curves);
        QVERIFY(copy->curveAttributes == nullptr);
        QCOMPARE(copy->curveAttributeCount, 0);
        QVERIFY(copy->zLevels == nullptr);

        auto copiedLabels = static_cast<char**>(copy->curves[0].xData);
        QVERIFY(copiedLabels != labels.xData);
        // The label has 100 characters, and the copy must hold the first 63 followed by a
        // terminator. Building the QByteArray from the pointer alone also checks that the
        // terminator is there.
        QCOMPARE(QByteArray(copiedLabels[0]), QByteArray(longLabel.c_str(), 63));
        QCOMPARE(QByteArray(copiedLabels[1]), QByteArray("b"));
        QCOMPARE(static_cast<double*>(copy->curves[0].yData)[1], 2.5);

        const qwtCurve& c1 = copy->curves[1];
        // The length stays 3 even though only two coordinates were stored; the copy keeps the
        // record's count and does not replace it with the number of values read.
        QCOMPARE(c1.xLength, uint64_t(3));
        QVERIFY(c1.xData != contour.xData);
        QCOMPARE(static_cast<double*>(c1.xData)[1], 10.0);
        QCOMPARE(static_cast<double*>(c1.yData)[0], -1.0);
        QCOMPARE(c1.zData[4], 5.0);

        auto words = static_cast<uint64_t*>(copy->curves[2].xData);
        QVERIFY(words != picture.xData);
        QCOMPARE(words[0], 0x1122334455667788ULL);
        QCOMPARE(words[2], uint64_t(3));
        QVERIFY(copy->curves[2].yData == nullptr);

        QCOMPARE(copy->curves[3].zData[0], 0.25);
        QCOMPARE(copy->curves[3].vData[0], 0.5);
        QVERIFY(copy->curves[3].vData != errors.vData);

        QCOMPARE(copy->zColorCount, 2);
        QCOMPARE(QByteArray(copy->zColors[0]), QByteArray(31, 'c'));
        QCOMPARE(QByteArray(copy->zColors[1]), QByteArray("")); // missing: empty

        // Copying again releases the previous copy first.
        GraphicsUtil::copyGraph(copy, source.get());
        // The second copyGraph has already released the record that owned was holding. release()
        // drops that stale pointer without running the deleter, and reset() then adopts the new
        // copy; reset() alone would clear the old record a second time.
        owned.release();
        owned.reset(copy);
        QCOMPARE(copy->curveCount, 4);
        // style is not heap memory, and being declared after source it is destroyed before it.
        // Detaching it here keeps clearGraph from meeting the pointer when source goes out of
        // scope.
        source->curveAttributes = nullptr;
    }

    // A null source still acts on the destination: the existing one-curve record is released and
    // the caller's pointer becomes null. clearGraph must accept null as well, which passes here
    // simply by returning.
    void copyGraphOfNothing() {
        qwtGraph* copy = newGraph(1);
        GraphicsUtil::copyGraph(copy, nullptr);
        QVERIFY(copy == nullptr);
        GraphicsUtil::clearGraph(nullptr);

        // A record without curves copies as one without a curve array.
        GraphPtr empty(new qwtGraph());
        GraphicsUtil::copyGraph(copy, empty.get());
        GraphPtr owned(copy);
        QCOMPARE(copy->curveCount, 0);
        QVERIFY(copy->curves == nullptr);
    }

    // Levels are copied when present and counted; curves land after `start`.
    void copyZInfoAndCurvesAtAnOffset() {
        GraphPtr source(newGraph(1));
        source->zLevelCount = 2;
        source->zLevels = doubles({0.5, 1.5});
        source->surfaceWireframeShow = 1;
        source->curves[0].graphType = GRAPH_XY;
        source->curves[0].xLength = 1;
        source->curves[0].xData = doubles({42});

        GraphPtr dest(newGraph(3));
        // Unlike copyGraph, this writes into a record that already exists and leaves its curves
        // alone, so dest has to be created first.
        GraphicsUtil::copyZInfo(dest.get(), source.get());
        QVERIFY(dest->zLevels != source->zLevels);
        QCOMPARE(dest->zLevels[1], 1.5);
        QCOMPARE(dest->surfaceWireframeShow, 1);
        // Source curve 0 lands at index 0 + 2 = 2, the last of the three slots. The destination
        // array is not grown, so the caller must provide at least start plus the source's curve
        // count.
        GraphicsUtil::copyCurves(dest.get(), source.get(), 2);
        QCOMPARE(static_cast<double*>(dest->curves[2].xData)[0], 42.0);
        QVERIFY(dest->curves[1].xData == nullptr);
        // A null destination is ignored; the line passes if the call returns.
        GraphicsUtil::copyZInfo(nullptr, source.get());
    }

    // A grid's x and y as the engine gives them (two coordinates for any
    // count) and as a graph file gives them (as many numbers as the count,
    // or a single one): the copy reads no more than the source holds and
    // holds as many values as the count says, so that a reader of
    // `length` values stays inside it (over-reads show under the address
    // checker).
    void gridAxesCopyTheirStoredLengths() {
        GraphPtr source(newGraph(3));
        qwtCurve& engine = source->curves[0];
        engine.graphType = GRAPH_CONTOUR;
        // Five cells but two stored coordinates, so reading five values from the source would run
        // past its end.
        engine.xLength = 5;
        engine.xData = doubles({1, 9});
        engine.yLength = 1;
        engine.yData = doubles({3, 3});
        qwtCurve& file = source->curves[1];
        file.graphType = GRAPH_SURFACE;
        // A length of 1 with one stored number, whereas the engine's y above has length 1 with
        // two. The length cannot tell these apart, so only the first value can be relied on.
        file.xLength = 1;
        file.xData = doubles({7});
        file.yLength = 4;
        file.yData = doubles({2, 8, NAN, NAN});
        // This curve has a type but no data at all, so the copy also has to pass over null arrays.
        source->curves[2].graphType = GRAPH_XY;

        GraphPtr dest(newGraph(3));
        GraphicsUtil::copyCurves(dest.get(), source.get(), 0);
        const auto* x = static_cast<const double*>(dest->curves[0].xData);
        QCOMPARE(dest->curves[0].xLength, uint64_t(5));
        QCOMPARE(x[0], 1.0);
        QCOMPARE(x[1], 9.0);
        // The two real coordinates are followed by 5 - 2 = 3 padding values. NaN marks them as
        // absent, where zero would look like a genuine coordinate.
        for (int i = 2; i < 5; ++i) QVERIFY(std::isnan(x[i]));
        const auto* one = static_cast<const double*>(dest->curves[1].xData);
        QCOMPARE(one[0], 7.0);
        // The single value is repeated, giving the range 7 to 7. The copy thus holds two
        // coordinates even when its length is 1, and code that reads both ends of a range stays
        // within the array.
        QCOMPARE(one[1], 7.0);
        const auto* y = static_cast<const double*>(dest->curves[1].yData);
        QCOMPARE(y[1], 8.0);
        QVERIFY(std::isnan(y[3]));
    }

    // The comparisons work with a tolerance that lies between the two offsets: 1e-13 counts as
    // equal and 1e-9 does not. Values within it satisfy both "or equal" forms and neither strict
    // form, whichever is larger.
    void comparisons() {
        const double a = 1.0, b = 1.0 + 1e-13, c = 1.0 + 1e-9;
        QVERIFY(GraphicsUtil::safeEquals(a, b));
        QVERIFY(!GraphicsUtil::safeLessThan(a, b));
        QVERIFY(GraphicsUtil::safeLessThanEqual(a, b));
        QVERIFY(!GraphicsUtil::safeMoreThan(b, a));
        QVERIFY(GraphicsUtil::safeMoreThanEqual(a, b));
        QVERIFY(GraphicsUtil::safeLessThan(a, c));
        QVERIFY(GraphicsUtil::safeMoreThan(c, a));
        QVERIFY(!GraphicsUtil::safeMoreThanEqual(a, c));
        // NaN is not equal even to itself, so this function cannot be used to detect a missing
        // value.
        QVERIFY(!GraphicsUtil::safeEquals(qQNaN(), qQNaN()));
    }

    // Ties each type number to its category, display name and theme. Numbers without a category
    // must give -1 and two empty strings, including 0 and 31.
    void categories_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("theme");
        QTest::newRow("bar") << 1 << 1 << "Bar"
                             << "Bar";
        QTest::newRow("box") << 2 << 3 << "BoxPlot"
                             << "Box";
        QTest::newRow("contour") << 3 << 8 << "Contour"
                                 << "Contour";
        QTest::newRow("4 none") << 4 << -1 << ""
                                << "";
        QTest::newRow("polar") << 6 << 4 << "Polar"
                               << "Polar";
        // The display name belongs to the type but the theme belongs to the category, so types 1,
        // 10 and 12 have different names and all use the Bar theme.
        QTest::newRow("histp") << 10 << 1 << "HistP"
                               << "Bar";
        QTest::newRow("hist12") << 12 << 1 << "Hist"
                                << "Bar";
        QTest::newRow("scatter") << 13 << 2 << "Scatter"
                                 << "Scatter";
        QTest::newRow("18 none") << 18 << -1 << ""
                                 << "";
        QTest::newRow("area") << 21 << 5 << "Area"
                              << "Area";
        QTest::newRow("ts hf") << 24 << 6 << "Time Series High-Frequency"
                               << "XY";
        QTest::newRow("surface 2d") << 25 << 7 << "Surface 2D"
                                    << "Surface";
        QTest::newRow("h span line") << 30 << 6 << "Horizontal Spanning Line"
                                     << "XY";
        QTest::newRow("0") << 0 << -1 << ""
                           << "";
        QTest::newRow("31") << 31 << -1 << ""
                            << "";
    }
    void categories() {
        QFETCH(int, type);
        QFETCH(int, category);
        QFETCH(QString, name);
        QFETCH(QString, theme);
        QCOMPARE(int(GraphicsUtil::graphCategory(type)), category);
        QCOMPARE(GraphicsUtil::graphTypeDisplayName(type), name);
        QCOMPARE(GraphicsUtil::graphProfileThemeFromType(type), theme);
    }

    void themes() {
        const QStringList names = {"Bar",  "Scatter", "Box",     "Polar",
                                   "Area", "XY",      "Surface", "Contour"};
        // Position links the two lists and the category number, which starts at 1. For example,
        // index 2 is "Box", category 3, profile type 2. Reordering either list alone breaks the
        // mapping.
        const QList<int> profileTypes = {1, 13, 2, 6, 21, 8, 7, 3};
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(int(GraphicsUtil::graphCategoryFromTheme(names[i])), i + 1);
            QCOMPARE(GraphicsUtil::graphProfileTypeFromTheme(names[i]), profileTypes[i]);
            QCOMPARE(GraphicsUtil::graphProfileThemeFromCategory(i + 1), names[i]);
        }
        // Theme names are matched with case, so "xy" is not "XY". The lookups report failure
        // differently: -1 for a category, 0 for a profile type and an empty string for a theme
        // name.
        QCOMPARE(int(GraphicsUtil::graphCategoryFromTheme("xy")), -1);
        QCOMPARE(GraphicsUtil::graphProfileTypeFromTheme("bars"), 0);
        QCOMPARE(GraphicsUtil::graphProfileThemeFromCategory(9), QString(""));

        auto box = GraphicsUtil::graphStyleSymbolInfo(GraphicsUtil::Box);
        QCOMPARE(box.lineStyle, 1);
        QCOMPARE(box.lineWidth, 1);
        QCOMPARE(box.symbol, 0);
        QCOMPARE(box.number, 1.0);
        // The style can be looked up by theme name as well as by category.
        auto xy = GraphicsUtil::graphStyleSymbolInfo(QString("XY"));
        QCOMPARE(xy.lineWidth, 2);
        QCOMPARE(xy.symbol, -1);
        QCOMPARE(xy.number, 0.0);
        auto scatter = GraphicsUtil::graphStyleSymbolInfo(GraphicsUtil::Scatter);
        QCOMPARE(scatter.lineWidth, 2);
        QCOMPARE(scatter.symbol, 0);
        QCOMPARE(GraphicsUtil::graphStyleSymbolInfo(GraphicsUtil::Polar).symbol, -1);
        QCOMPARE(GraphicsUtil::graphStyleSymbolInfo(GraphicsUtil::Bar).lineWidth, 1);
    }

    void constantLists() {
        // List comparison includes order, so rearranging any of these constants fails the test
        // even if the members stay the same. The numbers here are Qt's flags for bottom, top, left
        // and right, in that order.
        QCOMPARE(GraphicsUtil::ALL_AXIS_ALIGNMENTS,
                 (QList<Qt::Alignment>{Qt::Alignment(64), Qt::Alignment(32), Qt::Alignment(1),
                                       Qt::Alignment(2)}));
        QCOMPARE(GraphicsUtil::FILLABLE_GRAPH_TYPES,
                 (QList<int>{1, 26, 11, 12, 10, 27, 28, 21, 2}));
        QCOMPARE(GraphicsUtil::ZCOLOR_GRAPH_TYPES, (QList<int>{7, 3, 25}));
    }

    void alignments() {
        GraphPtr g(newGraph(2));
        g->curves[0].graphType = g->curves[1].graphType = GRAPH_XY;
        g->curves[0].whichYAxis = g->curves[1].whichYAxis = 1;
        // A side is listed once however many curves use it: both curves are on the bottom and
        // right axes, yet the result has two entries. Moving one curve to the left axis adds a
        // third.
        QCOMPARE(GraphicsUtil::graphAlignments(g.get()),
                 (QList<Qt::Alignment>{Qt::AlignBottom, Qt::AlignRight}));
        g->curves[0].whichYAxis = 0;
        QCOMPARE(GraphicsUtil::graphAlignments(g.get()),
                 (QList<Qt::Alignment>{Qt::AlignBottom, Qt::AlignLeft, Qt::AlignRight}));
        QVERIFY(GraphicsUtil::graphAlignments(nullptr).isEmpty());
        g->curves[1].whichXAxis = 1;
        QCOMPARE(GraphicsUtil::curveAlignmentX(&g->curves[1]), Qt::Alignment(Qt::AlignTop));
        g->curves[1].graphType = GRAPH_POLAR; // polar curves ignore the axis fields
        // whichXAxis and whichYAxis are both still 1, which would mean top and right for an XY
        // curve. The polar type overrides them with bottom and left.
        QCOMPARE(GraphicsUtil::curveAlignmentX(&g->curves[1]), Qt::Alignment(Qt::AlignBottom));
        QCOMPARE(GraphicsUtil::curveAlignmentY(&g->curves[1]), Qt::Alignment(Qt::AlignLeft));
        // This form takes the axis number itself, and 3 gives the right side just as 1 does.
        QCOMPARE(GraphicsUtil::curveAlignmentY(3), Qt::Alignment(Qt::AlignRight));
    }

    void coloursFontsOpacity() {
        // A colour that no tested name produces, so a returned fallback cannot be mistaken for a
        // parsed result. Unknown, empty and null names all lead to it.
        const QColor fallback(1, 2, 3);
        QCOMPARE(GraphicsUtil::getColor("#ff0000", fallback), QColor(255, 0, 0));
        QCOMPARE(GraphicsUtil::getColor("blue", fallback), QColor(0, 0, 255));
        QCOMPARE(GraphicsUtil::getColor("no colour", fallback), fallback);
        QCOMPARE(GraphicsUtil::getColor("", fallback), fallback);
        QCOMPARE(GraphicsUtil::getColor(nullptr, fallback), fallback);
        // Percent is scaled to 0..255 and the fraction is cut: 50 * 255 / 100 = 127.5 becomes 127.
        QCOMPARE(GraphicsUtil::calculateOpacity(50), 127);
        QCOMPARE(GraphicsUtil::calculateOpacity(100), 255);
        QCOMPARE(GraphicsUtil::calculateOpacity(0), 0);

        fontType f{};
        f.size = 13;
        strcpy(f.face, "No Such Face Anywhere");
        QFont font = GraphicsUtil::parseFont(f);
        // An unknown face is replaced by the system's general font, while the requested size is
        // kept.
        QCOMPARE(font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        QCOMPARE(font.pointSize(), 13);
        // Takes whichever family the machine lists first, so the test does not depend on a
        // particular font being installed.
        const QString installed = QFontDatabase().families().value(0);
        strcpy(f.face, installed.toUtf8().constData());
        QCOMPARE(GraphicsUtil::parseFont(f).family(), installed);
    }

    void compatibility() {
        GraphPtr polar(newGraph(1)), xy(newGraph(1)), surface(newGraph(1));
        polar->curves[0].graphType = GRAPH_POLAR;
        xy->curves[0].graphType = GRAPH_XY;
        surface->curves[0].graphType = GRAPH_SURFACE;
        // The order of the arguments matters: polar then XY is accepted, XY then polar is refused,
        // and surface behaves the same way against XY. Two polar graphs are refused too, and so is
        // a null on either side.
        QVERIFY(GraphicsUtil::validateGraphCompatibility(polar.get(), xy.get()));
        QVERIFY(!GraphicsUtil::validateGraphCompatibility(polar.get(), polar.get()));
        QVERIFY(GraphicsUtil::validateGraphCompatibility(surface.get(), xy.get()));
        QVERIFY(!GraphicsUtil::validateGraphCompatibility(xy.get(), polar.get()));
        QVERIFY(!GraphicsUtil::validateGraphCompatibility(xy.get(), surface.get()));
        QVERIFY(!GraphicsUtil::validateGraphCompatibility(nullptr, xy.get()));
        QVERIFY(!GraphicsUtil::validateGraphCompatibility(polar.get(),
                                                          static_cast<const qwtGraph*>(nullptr)));
    }

    void extractDate() {
        int y, mo, d, h, mi, s;
        // The number is read as year, month, day, hour, minute and second digits. The seconds,
        // 59.6, are rounded to 60 and not carried into the minute, so callers must be ready for a
        // second of 60.
        GraphicsUtil::extractDate(20200115103059.6, &y, &mo, &d, &h, &mi, &s);
        QCOMPARE(QList<int>({y, mo, d, h, mi, s}), QList<int>({2020, 1, 15, 10, 30, 60}));
        // Null output pointers are skipped, so a caller can ask for just the parts it needs.
        GraphicsUtil::extractDate(19991231235958, &y, nullptr, nullptr, nullptr, nullptr, &s);
        QCOMPARE(y, 1999);
        QCOMPARE(s, 58);
    }

    void dateTimes() {
        QCOMPARE(GraphicsUtil::dateTimeFromORVIK(20200115103059),
                 QDateTime(QDate(2020, 1, 15), QTime(10, 30, 59), Qt::UTC));
        // Month and day 0 are taken as 1.
        QCOMPARE(GraphicsUtil::dateTimeFromORVIK(20200000000000),
                 QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC));
        qwtCurve c{};
        c.graphType = GRAPH_TIME_SERIES;
        // Time series values are converted from date digits to milliseconds since 1970. 2 January
        // is one day after the start: 24 * 3600 * 1000 = 86400000.
        QCOMPARE(GraphicsUtil::filterCurveValue(19700102000000, &c), 86400000.0);
        c.graphType = GRAPH_TIME_SERIES_HF;
        // High-frequency values are seconds rather than date digits, so they are only multiplied
        // by 1000.
        QCOMPARE(GraphicsUtil::filterCurveValue(2.5, &c), 2500.0);
        c.graphType = GRAPH_XY;
        // Other types pass through unchanged, even when the number would read as a date.
        QCOMPARE(GraphicsUtil::filterCurveValue(19700102000000, &c), 19700102000000.0);
    }

    // The result is the start time, in milliseconds since 1970, moved on by count units. Years and
    // months follow the calendar instead of a fixed length: 1970 is not a leap year, so one year
    // is 365 days and the first quarter is 31 + 28 + 31 = 90.
    void msecsToEpoch_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("unit");
        QTest::addColumn<qint64>("expected");
        const qint64 day = 86400000;
        QTest::newRow("year") << 1 << 0.0 << 1 << 365 * day;
        QTest::newRow("months") << 2 << 0.0 << 2 << 59 * day; // January + February 1970
        QTest::newRow("quarter") << 1 << 0.0 << 3 << 90 * day;
        QTest::newRow("unit 4") << 7 << 0.0 << 4 << qint64(0);
        QTest::newRow("days") << 2 << 0.0 << 5 << 2 * day;
        QTest::newRow("hours") << 3 << 0.0 << 6 << qint64(3 * 3600000);
        QTest::newRow("minutes") << 2 << 0.0 << 7 << qint64(120000);
        // The fraction of the start is cut before adding: 1000.9 becomes 1000, and 1000 + 5 * 1000
        // = 6000.
        QTest::newRow("seconds") << 5 << 1000.9 << 8 << qint64(6000);
        QTest::newRow("milliseconds") << 5 << 1000.9 << 9 << qint64(1005);
        // A unit with no rule ignores the count and returns the start.
        QTest::newRow("unit 10") << 5 << 10.0 << 10 << qint64(10);
    }
    void msecsToEpoch() {
        QFETCH(int, count);
        QFETCH(double, start);
        QFETCH(int, unit);
        QFETCH(qint64, expected);
        QCOMPARE(GraphicsUtil::msecsToEpoch(count, start, unit), expected);
    }

    // Ticks include both ends, so each result is the distance in units plus one, and equal times
    // still give one tick. Years, months and quarters compare calendar fields and ignore the day:
    // January 2020 to March 2021 is 12 + 2 + 1 = 15 months. A unit with no rule gives 0.
    void tickCounts_data() {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<int>("unit");
        QTest::addColumn<qint64>("ticks");
        auto at = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
        };
        const QDateTime jan20 = at(2020, 1, 10), mar21 = at(2021, 3, 5);
        QTest::newRow("years") << jan20 << mar21 << 1 << qint64(2);
        QTest::newRow("months") << jan20 << mar21 << 2 << qint64(15);
        QTest::newRow("quarters") << jan20 << mar21 << 3 << qint64(5);
        QTest::newRow("one year months") << at(2020, 3, 1) << at(2020, 5, 30) << 2 << qint64(3);
        QTest::newRow("unit 4") << jan20 << mar21 << 4 << qint64(0);
        QTest::newRow("days") << at(2020, 1, 1) << at(2020, 1, 3) << 5 << qint64(3);
        QTest::newRow("same instant days") << jan20 << jan20 << 5 << qint64(1);
        QTest::newRow("hours") << at(2020, 1, 1) << at(2020, 1, 1, 2) << 6 << qint64(3);
        // 90 seconds contain one whole minute; the remaining half is dropped before the end tick
        // is added, giving 2. In seconds the same span gives 90 + 1 = 91.
        QTest::newRow("minutes") << at(2020, 1, 1) << at(2020, 1, 1, 0, 1, 30) << 7 << qint64(2);
        QTest::newRow("seconds") << at(2020, 1, 1) << at(2020, 1, 1, 0, 1, 30) << 8 << qint64(91);
        QTest::newRow("msecs") << at(2020, 1, 1) << at(2020, 1, 1, 0, 0, 2) << 9 << qint64(2001);
        QTest::newRow("unit 12") << jan20 << mar21 << 12 << qint64(0);
    }
    void tickCounts() {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(int, unit);
        QFETCH(qint64, ticks);
        QCOMPARE(GraphicsUtil::calculateTickCount(from, to, unit), ticks);
    }

    // Both end months count and the day plays no part: 31 January 2020 to 1 March 2021 gives 15,
    // the same as the month ticks above, and a date against itself gives 1.
    void monthsDifference() {
        QDateTime jan20(QDate(2020, 1, 31), QTime(), Qt::UTC);
        QDateTime mar21(QDate(2021, 3, 1), QTime(), Qt::UTC);
        QCOMPARE(GraphicsUtil::monthsDifference(jan20, mar21), 15);
        QCOMPARE(GraphicsUtil::monthsDifference(jan20, jan20), 1);
    }

    void attributeOffset() {
        GraphPtr box(newGraph(3));
        // Curves 0 and 1 share a group and curve 2 has its own, so three box curves need two style
        // slots.
        const int groups[3] = {0, 0, 1};
        for (int i = 0; i < 3; ++i) {
            box->curves[i].graphType = GRAPH_BOX;
            box->curves[i].groupId = int16_t(groups[i]);
        }
        QCOMPARE(GraphicsUtil::countGraphAttributeOffset(box.get(), 0), 2);
        box->curves[2].groupingBehavior = 1; // takes a slot of its own
        box->curves[1].groupingBehavior = 1;
        // Curves 1 and 2 now stand alone and curve 0 is what remains of its group, which makes 3.
        QCOMPARE(GraphicsUtil::countGraphAttributeOffset(box.get(), 0), 3);

        GraphPtr mixed(newGraph(3));
        mixed->curves[0].graphType = GRAPH_XY;
        mixed->curves[1].graphType = GRAPH_LOG_X; // also XY
        mixed->curves[2].graphType = GRAPH_BAR;
        // The three curves have the same group id, but only box curves were seen to merge: here
        // each takes a slot. Arguments 0 and 8 both give 2, the number of XY-category curves
        // without the bar, while -1 counts all three.
        QCOMPARE(GraphicsUtil::countGraphAttributeOffset(mixed.get(), 0), 2);
        QCOMPARE(GraphicsUtil::countGraphAttributeOffset(mixed.get(), 8), 2);
        QCOMPARE(GraphicsUtil::countGraphAttributeOffset(mixed.get(), -1), 3);
        QCOMPARE(GraphicsUtil::countGraphAttributeOffset(nullptr, -1), 0);
    }

    void contourColours() {
        GraphPtr g(newGraph(1));
        const QColor fallback(Qt::green);
        // With no colours in the record the result is the fallback alone, never an empty list; a
        // null graph gives the same.
        QCOMPARE(GraphicsUtil::getContourColors(g.get(), fallback), QList<QColor>{fallback});
        g->zColorCount = 3;
        g->zColors = new char* [3] { text("red"), text("blue"), text("not a colour") };
        QList<QColor> colors = GraphicsUtil::getContourColors(g.get(), fallback);
        QCOMPARE(colors.size(), 3);
        // The list comes back in reverse, so the last entry is first. A name that cannot be parsed
        // stays in place as an invalid colour and is not replaced by the fallback, so callers need
        // to check isValid().
        QVERIFY(!colors[0].isValid());
        QCOMPARE(colors[1], QColor(Qt::blue));
        QCOMPARE(colors[2], QColor(Qt::red));
        // A missing entry ends the walk from the end.
        delete[] g->zColors[1];
        // The string has just been deleted, so the pointer is cleared to keep the record's deleter
        // from freeing it again. The count stays 3: the walk takes index 2, meets the null at
        // index 1 and stops with one colour.
        g->zColors[1] = nullptr;
        QCOMPARE(GraphicsUtil::getContourColors(g.get(), fallback).size(), 1);
        QCOMPARE(GraphicsUtil::getContourColors(nullptr, fallback), QList<QColor>{fallback});
    }

    void settingNames() {
        QCOMPARE(GraphSettings::graphSettingString(GraphSettings::TitleFont), QString("TitleFont"));
        QCOMPARE(GraphSettings::graphSettingString(115), QString("XAxisRangeMin"));
        QCOMPARE(GraphSettings::graphSettingString(144), QString("TextOriginVerticalPosition"));
        // A number that is not in the enum gives a null string, which isNull() tells apart from
        // one that is merely empty.
        QVERIFY(GraphSettings::graphSettingString(12).isNull());
        QVERIFY(GraphSettings::graphSettingString(0).isNull());
        // The keys are listed in declaration order: the range settings follow
        // the enabled flag of their axis.
        QMetaEnum e = QMetaEnum::fromType<GraphSettings::GraphSettingsField>();
        // QMetaEnum::key() takes a position in the declaration, not the enum value, so the
        // position has to be searched for by name. The check then pins the order of the
        // declarations, which lookups by value would not notice.
        int enabled = -1;
        for (int i = 0; i < e.keyCount(); ++i)
            if (QByteArray(e.key(i)) == "XAxisEnabled") enabled = i;
        QCOMPARE(QByteArray(e.key(enabled + 1)), QByteArray("XAxisRangeMin"));
    }
};

// The test class is declared in a source file, so its generated meta-object code has to be
// included in this same file, after the class definition.
ORVIK_QT_TEST(GraphicsUtilTest)
#include "graphicsutil_test.moc"
