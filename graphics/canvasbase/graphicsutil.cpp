/*
 * Makes deep copies of graph records and frees them, and answers the lookups and conversions used
 * to draw a chart from one. copyGraph builds on copyZInfo and copyCurves, and clearGraph undoes
 * all three; both sides pick the layout of an axis array from the same label flags and lengths, so
 * these must not change while a copy lives. Graph type codes lead through one table to a category,
 * and categories lead through a second table to theme names and default styles. Time axis values
 * are decoded from date numbers into UTC milliseconds, which the tick functions then step and
 * count. No state is kept between calls apart from constant tables and one compiled pattern.
 */
#include "canvasbase/graphicsutil.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtGui/QFontDatabase>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "format_check.h"

// The order matters to code that walks these lists: each holds the side for axis number 0 first,
// as curveAlignmentX and curveAlignmentY map it.
const QList<Qt::Alignment> GraphicsUtil::X_AXIS_ALIGNMENTS = {Qt::AlignBottom, Qt::AlignTop};
const QList<Qt::Alignment> GraphicsUtil::Y_AXIS_ALIGNMENTS = {Qt::AlignLeft, Qt::AlignRight};
const QList<Qt::Alignment> GraphicsUtil::ALL_AXIS_ALIGNMENTS = {Qt::AlignBottom, Qt::AlignTop,
                                                                Qt::AlignLeft, Qt::AlignRight};
// These are the codes that TYPE_TABLE puts in the Bar, Box and Area categories; a new type of such
// a category has to be added here as well.
const QList<int> GraphicsUtil::FILLABLE_GRAPH_TYPES = {1, 26, 11, 12, 10, 27, 28, 21, 2};
// The codes of the Surface and Contour categories in TYPE_TABLE: surface, contour and surface 2D.
const QList<int> GraphicsUtil::ZCOLOR_GRAPH_TYPES = {7, 3, 25};

namespace {

// A new text holding at most `max` bytes of `text`; the empty text for none.
char* copyText(const char* text, size_t max) {
    // strnlen stops at max, so a text that fills its field without a terminator is not read beyond
    // it. A 70-byte label with max 63 gives n = 63 and a 64-byte copy.
    size_t n = text ? strnlen(text, max) : 0;
    char* copy = new char[n + 1];
    if (n) memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

// The bytes are copied with memcpy, so T must be a plain type without owned storage. A count of 0
// gives null, not an empty array.
template <typename T> T* copyArray(const void* data, uint64_t count) {
    if (!data || count == 0) return nullptr;
    T* copy = new T[count];
    memcpy(copy, data, count * sizeof(T));
    return copy;
}

// A grid's x or y: the engine gives the first and last coordinate while
// `length` counts its columns or rows; a graph file gives `length` numbers
// (the two, then missing values). Only the first min(length, 2) are read,
// and the copy holds max(length, 2): the two (one coordinate stands for
// both ends), then NaN, so that a reader of two values and a reader of
// `length` both stay inside it.
double* copyGridAxis(const void* data, uint64_t length) {
    if (!data || length == 0) return nullptr;
    const auto* from = static_cast<const double*>(data);
    // With length 5 and coordinates 0 and 10 the copy is 0, 10, NaN, NaN, NaN; with length 1 and
    // coordinate 3 it is 3, 3.
    const uint64_t size = std::max<uint64_t>(length, 2);
    auto* copy = new double[size];
    copy[0] = from[0];
    copy[1] = length >= 2 ? from[1] : from[0];
    std::fill(copy + 2, copy + size, std::nan(""));
    return copy;
}

// An array of `count` labels, each cut to LABEL_MAX bytes; missing labels
// stay missing.
char** copyLabels(const void* data, uint64_t count) {
    if (!data || count == 0) return nullptr;
    auto source = static_cast<char* const*>(data);
    // The parentheses set every entry to null, which is how a label missing in the source stays
    // missing in the copy.
    char** copy = new char*[count]();
    for (uint64_t i = 0; i < count; ++i)
        if (source[i]) copy[i] = copyText(source[i], GraphicsUtil::LABEL_MAX);
    return copy;
}

// The count must be the one the array was made with, since each entry is freed by its index. Null
// entries do no harm, as delete[] ignores them.
void releaseLabels(void* data, uint64_t count) {
    auto labels = static_cast<char**>(data);
    if (!labels) return;
    for (uint64_t i = 0; i < count; ++i) delete[] labels[i];
    delete[] labels;
}

// Decides which curves store only two coordinates per axis. Surface 2D is not among them: its x
// array is copied in full, word by word.
bool isGrid(int graphType) {
    return graphType == GRAPH_CONTOUR || graphType == GRAPH_SURFACE;
}

} // namespace

// The old record is freed before the source is read, so source must not be the record dest points
// to. The new record is handed to dest early and filled afterwards, which leaves the caller
// something to release if an allocation throws.
void GraphicsUtil::copyGraph(qwtGraph*& dest, const qwtGraph* source) {
    clearGraph(dest);
    // Cleared at once, so that dest does not keep pointing at freed memory when the source is null
    // or the next allocation throws.
    dest = nullptr;
    if (!source) return;
    // Takes over all plain settings in one step, but also the source's pointers, which have to be
    // reset before anything can free this record.
    auto* copy = new qwtGraph(*source);
    // Nothing of the source's storage may stay in the copy, so that a
    // partial copy after an allocation failure is still safe to clear.
    copy->curves = nullptr;
    copy->curveAttributes = nullptr;
    copy->curveAttributeCount = 0;
    // Must be null before copyZInfo runs: that starts by freeing the record's own levels and
    // colours, which would otherwise still be the source's.
    copy->zColors = nullptr;
    copy->zLevels = nullptr;
    int count = source->curveCount > 0 && source->curves ? source->curveCount : 0;
    // The count stays 0 until the array exists, so it never promises curves that are not there.
    copy->curveCount = 0;
    dest = copy;
    copyZInfo(copy, source);
    if (count == 0) return;
    // Zeroed curves have null arrays, so clearGraph can release the record even when copyCurves
    // stops halfway.
    copy->curves = new qwtCurve[count]();
    copy->curveCount = count;
    copyCurves(copy, source, 0);
}

void GraphicsUtil::copyZInfo(qwtGraph* dest, const qwtGraph* source) {
    // Copying a record onto itself would free the very arrays that are about to be read.
    if (!dest || !source || dest == source) return;
    // The record's own levels and colours go, also where the source has
    // none: a count then never describes an array of another length.
    clearZInfo(dest);
    dest->contourLabelsShow = source->contourLabelsShow;
    dest->contourLabelsFormat = source->contourLabelsFormat;
    dest->contourLabelsPrecision = source->contourLabelsPrecision;
    dest->contourLabelsFont = source->contourLabelsFont;
    dest->zLevelCount = source->zLevelCount;
    dest->surfaceWireframeShow = source->surfaceWireframeShow;
    dest->surfaceLighting = source->surfaceLighting;
    dest->surfaceCameraAngle = source->surfaceCameraAngle;
    dest->surfaceZoomLevel = source->surfaceZoomLevel;
    dest->zColorCount = source->zColorCount;
    // The sign is tested before the cast, because a negative count would turn into a huge unsigned
    // one.
    if (source->zLevels && source->zLevelCount > 0)
        dest->zLevels = copyArray<double>(source->zLevels, uint64_t(source->zLevelCount));
    if (source->zColors && source->zColorCount >= 1) {
        // The zeroed array is attached to the record before its texts are made, so that a failure
        // in between leaves only null entries for clearZInfo. Unlike a missing label, a missing
        // colour becomes an empty text.
        char** colors = new char*[source->zColorCount]();
        dest->zColors = colors;
        for (int i = 0; i < source->zColorCount; ++i)
            colors[i] = copyText(source->zColors[i], ZCOLOR_MAX);
    }
}

// The target entries are overwritten without being freed, so they must not own arrays yet. The
// count and the room behind start are the caller's duty; a start above 0 appends behind curves
// already present.
void GraphicsUtil::copyCurves(qwtGraph* dest, const qwtGraph* source, int start) {
    if (!dest || !source || !source->curves || !dest->curves) return;
    for (int i = 0; i < source->curveCount; ++i) {
        const qwtCurve& from = source->curves[i];
        qwtCurve& to = dest->curves[start + i];
        to = from;
        // The assignment above also copied the source's pointers. They are dropped before the
        // first allocation, so a failure cannot leave two records owning one array.
        to.xData = to.yData = nullptr;
        to.zData = to.vData = nullptr;
        // The x array has three forms: label texts, the two ends of a grid, or one 8-byte value
        // per point. The label flag is tested first, so it wins over the grid type.
        if (from.useStringLabelsX)
            to.xData = copyLabels(from.xData, from.xLength);
        else if (isGrid(from.graphType))
            to.xData = copyGridAxis(from.xData, from.xLength);
        else // also a surface-2D picture: xLength 8-byte words
            to.xData = copyArray<uint64_t>(from.xData, from.xLength);
        if (from.useStringLabelsY)
            to.yData = copyLabels(from.yData, from.yLength);
        else if (isGrid(from.graphType))
            to.yData = copyGridAxis(from.yData, from.yLength);
        else
            to.yData = copyArray<double>(from.yData, from.yLength);
        to.zData = copyArray<double>(from.zData, from.zLength);
        to.vData = copyArray<double>(from.vData, from.vLength);
    }
}

// Accepts null and partly filled records. How an axis array is freed depends on the curve's label
// flag, and how many labels are freed on its length, so both must still be as they were when the
// array was made.
void GraphicsUtil::clearGraph(qwtGraph* graph) {
    if (!graph) return;
    if (graph->curves) {
        for (int i = 0; i < graph->curveCount; ++i) {
            qwtCurve& c = graph->curves[i];
            if (c.useStringLabelsX)
                releaseLabels(c.xData, c.xLength);
            else
                delete[] static_cast<double*>(c.xData);
            if (c.useStringLabelsY)
                releaseLabels(c.yData, c.yLength);
            else
                delete[] static_cast<double*>(c.yData);
            delete[] c.zData;
            delete[] c.vData;
        }
        delete[] graph->curves;
    }
    clearZInfo(graph);
    delete graph;
}

// Setting both pointers to null makes a second call harmless, and lets copyZInfo refill the
// record. zColorCount must still match the colour array on entry.
void GraphicsUtil::clearZInfo(qwtGraph* graph) {
    if (!graph) return;
    delete[] graph->zLevels;
    graph->zLevels = nullptr;
    if (graph->zColors) {
        for (int i = 0; i < graph->zColorCount; ++i) delete[] graph->zColors[i];
        delete[] graph->zColors;
    }
    graph->zColors = nullptr;
}

// The fallback serves both a null name and a text that QColor cannot parse.
QColor GraphicsUtil::getColor(const char* name, const QColor& fallback) {
    if (!name) return fallback;
    QColor color(QString::fromUtf8(name));
    return color.isValid() ? color : fallback;
}

QFont GraphicsUtil::parseFont(const fontType& font) {
    // The length is limited by the size of the field, so a face name that fills it completely
    // needs no terminator.
    QString face = QString::fromUtf8(font.face, int(strnlen(font.face, sizeof font.face)));
    // A face that is not installed is replaced here by the system's general font, instead of
    // leaving the substitute to font matching.
    if (!QFontDatabase().families().contains(face))
        face = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QFont result(face);
    // A size of 0 means the stored one is out of range; the font then keeps the default point
    // size.
    if (const int size = drawnFontSize(font.size)) result.setPointSize(size);
    return result;
}

// Out-of-range sizes are not pulled to the nearest limit: 500 stays 500, while 501 and -3 both
// give 0.
int GraphicsUtil::drawnFontSize(int size) {
    return size >= 1 && size <= MAX_FONT_SIZE ? size : 0;
}

int GraphicsUtil::drawnWidth(int width) {
    return std::clamp(width, 0, MAX_LINE_SIZE);
}

// Infinity and NaN are sorted out first, since std::clamp would pass NaN through. An infinite
// width therefore draws as 0, not as the maximum.
double GraphicsUtil::drawnWidth(double width) {
    return std::isfinite(width) ? std::clamp(width, 0.0, double(MAX_LINE_SIZE)) : 0.0;
}

// The fraction is cut off, not rounded: 50 percent is 127.5 and gives 127, 100 percent gives 255.
// The input is not limited to 0..100 here.
int GraphicsUtil::calculateOpacity(int percent) {
    return int(percent / 100.0 * 255);
}

Qt::Alignment GraphicsUtil::curveAlignmentX(int axis) {
    return axis == 0 ? Qt::AlignBottom : Qt::AlignTop;
}

Qt::Alignment GraphicsUtil::curveAlignmentY(int axis) {
    return axis == 0 ? Qt::AlignLeft : Qt::AlignRight;
}

// Polar curves have no second axis pair, so their stored axis number is ignored, and a null curve
// gets the same default.
Qt::Alignment GraphicsUtil::curveAlignmentX(const qwtCurve* curve) {
    if (!curve || curve->graphType == GRAPH_POLAR) return Qt::AlignBottom;
    return curveAlignmentX(curve->whichXAxis);
}

Qt::Alignment GraphicsUtil::curveAlignmentY(const qwtCurve* curve) {
    if (!curve || curve->graphType == GRAPH_POLAR) return Qt::AlignLeft;
    return curveAlignmentY(curve->whichYAxis);
}

// The bottom axis is listed even for a graph without curves; the left and right sides follow in
// the order in which curves first use them, each once. Top is not reported, whatever x axis a
// curve names.
QList<Qt::Alignment> GraphicsUtil::graphAlignments(const qwtGraph* graph) {
    QList<Qt::Alignment> result;
    if (!graph) return result;
    result << Qt::AlignBottom;
    for (int i = 0; graph->curves && i < graph->curveCount; ++i) {
        Qt::Alignment a = curveAlignmentY(&graph->curves[i]);
        if (!result.contains(a)) result << a;
    }
    return result;
}

// The ordered comparisons below build on this one, so they agree with it: 0 and 5e-13 are equal,
// hence neither is less than the other, and both "or equal" forms hold.
bool GraphicsUtil::safeEquals(double a, double b) {
    return std::fabs(a - b) <= TOLERANCE;
}
bool GraphicsUtil::safeLessThan(double a, double b) {
    return !safeEquals(a, b) && a < b;
}
bool GraphicsUtil::safeLessThanEqual(double a, double b) {
    return safeEquals(a, b) || a < b;
}
bool GraphicsUtil::safeMoreThan(double a, double b) {
    return !safeEquals(a, b) && a > b;
}
bool GraphicsUtil::safeMoreThanEqual(double a, double b) {
    return safeEquals(a, b) || a > b;
}

namespace {

// Rows are found by type code minus one, so they must stay in code order; an unused code keeps its
// row with a null name.
struct TypeEntry {
    const char* name;
    GraphicsUtil::Category category;
};

// Graph types 1-30; a null name marks a code that is no graph type.
const TypeEntry TYPE_TABLE[30] = {
    {"Bar", GraphicsUtil::Bar},
    {"BoxPlot", GraphicsUtil::Box},
    {"Contour", GraphicsUtil::Contour},
    {nullptr, GraphicsUtil::NoCategory},
    {nullptr, GraphicsUtil::NoCategory},
    {"Polar", GraphicsUtil::Polar},
    {"Surface", GraphicsUtil::Surface},
    {"XY", GraphicsUtil::XY},
    {nullptr, GraphicsUtil::NoCategory},
    {"HistP", GraphicsUtil::Bar},
    {"Hist", GraphicsUtil::Bar},
    {"Hist", GraphicsUtil::Bar},
    {"Scatter", GraphicsUtil::Scatter},
    {"Log Log", GraphicsUtil::XY},
    {"Log X", GraphicsUtil::XY},
    {"Log Y", GraphicsUtil::XY},
    {nullptr, GraphicsUtil::NoCategory},
    {nullptr, GraphicsUtil::NoCategory},
    {nullptr, GraphicsUtil::NoCategory},
    {"Time Series", GraphicsUtil::XY},
    {"Area", GraphicsUtil::Area},
    {"Error Bar", GraphicsUtil::XY},
    {"Time Series Log", GraphicsUtil::XY},
    {"Time Series High-Frequency", GraphicsUtil::XY},
    {"Surface 2D", GraphicsUtil::Surface},
    {"Horizontal Bar", GraphicsUtil::Bar},
    {"Vertical Spanning Bar", GraphicsUtil::Bar},
    {"Horizontal Spanning Bar", GraphicsUtil::Bar},
    {"Vertical Spanning Line", GraphicsUtil::XY},
    {"Horizontal Spanning Line", GraphicsUtil::XY},
};

// Theme names of categories 1-8 with the graph type representing each.
struct ThemeEntry {
    const char* theme;
    int profileType;
};
// Row i belongs to the category with value i + 1, so the rows must follow the order of the
// Category enum.
const ThemeEntry THEMES[8] = {{"Bar", 1},   {"Scatter", 13}, {"Box", 2},     {"Polar", 6},
                              {"Area", 21}, {"XY", 8},       {"Surface", 7}, {"Contour", 3}};

} // namespace

GraphicsUtil::Category GraphicsUtil::graphCategory(int graphType) {
    if (graphType < 1 || graphType > 30) return NoCategory;
    return TYPE_TABLE[graphType - 1].category;
}

QString GraphicsUtil::graphTypeDisplayName(int graphType) {
    if (graphType < 1 || graphType > 30 || !TYPE_TABLE[graphType - 1].name) return QString("");
    return QString::fromLatin1(TYPE_TABLE[graphType - 1].name);
}

// The match is exact, including upper and lower case. The category comes straight from the row
// number: "Polar" is row 3 and gives 4.
GraphicsUtil::Category GraphicsUtil::graphCategoryFromTheme(const QString& theme) {
    for (int i = 0; i < 8; ++i)
        if (theme == QLatin1String(THEMES[i].theme)) return Category(i + 1);
    return NoCategory;
}

// For "Box" the category is 3, row 2 of the table, and the result is type 2. An unknown theme
// gives 0, which is no graph type; the test also keeps NoCategory, -1, from being used as an
// index.
int GraphicsUtil::graphProfileTypeFromTheme(const QString& theme) {
    Category c = graphCategoryFromTheme(theme);
    return c == NoCategory ? 0 : THEMES[c - 1].profileType;
}

QString GraphicsUtil::graphProfileThemeFromCategory(int category) {
    if (category < 1 || category > 8) return QString("");
    return QString::fromLatin1(THEMES[category - 1].theme);
}

QString GraphicsUtil::graphProfileThemeFromType(int graphType) {
    return graphProfileThemeFromCategory(graphCategory(graphType));
}

// Categories not singled out, NoCategory among them, get line width 2, symbol 0 and number 0.
GraphicsUtil::StyleSymbolInfo GraphicsUtil::graphStyleSymbolInfo(Category category) {
    StyleSymbolInfo info;
    info.lineStyle = 1;
    info.lineWidth = category == Bar || category == Box ? 1 : 2;
    info.symbol = category == Polar || category == XY ? -1 : 0;
    info.number = category == Box ? 1.0 : 0.0;
    return info;
}

GraphicsUtil::StyleSymbolInfo GraphicsUtil::graphStyleSymbolInfo(const QString& theme) {
    return graphStyleSymbolInfo(graphCategoryFromTheme(theme));
}

// Only the first curve of each graph decides. A window without curves counts as type 0, so a polar
// or surface graph gets true there as well; a graph without curves gets false.
bool GraphicsUtil::validateGraphCompatibility(const qwtGraph* graph, const qwtGraph* windowGraph) {
    if (!graph || !windowGraph || !graph->curves || graph->curveCount < 1) return false;
    int type = graph->curves[0].graphType;
    int windowType =
        windowGraph->curves && windowGraph->curveCount > 0 ? windowGraph->curves[0].graphType : 0;
    if (type == GRAPH_POLAR && windowType != GRAPH_POLAR) return true;
    if (type == GRAPH_SURFACE && windowType != GRAPH_SURFACE) return true;
    return false;
}

// Each field is cut out by a remainder and a division: for 20230415123045 the remainder by 1e10 is
// 415123045, and dividing by 1e8 gives month 4; the rest yields day 15 and 12:30:45. Callers may
// pass null for parts they do not need.
void GraphicsUtil::extractDate(double date, int* year, int* month, int* day, int* hour, int* minute,
                               int* second) {
    double y = std::floor(date / 1e10);
    double mo = std::floor(std::fmod(date, 1e10) / 1e8);
    double d = std::floor(std::fmod(date, 1e8) / 1e6);
    double h = std::floor(std::fmod(date, 1e6) / 1e4);
    double mi = std::floor(std::fmod(date, 1e4) / 100);
    double s = std::fmod(date, 100);
    // Printed and read back, so that a fractional second rounds as printed.
    char text[128];
    snprintf(text, sizeof text, "%04.0lf-%02.0lf-%02.0lf:%02.0lf:%02.0lf:%02.0lf", y, mo, d, h, mi,
             s);
    const QString printed = QString::fromLatin1(text);
    // The positions used below follow the printed layout YYYY-MM-DD:hh:mm:ss, so format and
    // offsets must change together. A part that is not a number reads as 0.
    auto part = [&](int at, int length) {
        bool ok = false;
        int value = printed.mid(at, length).toInt(&ok);
        return ok ? value : 0;
    };
    if (year) *year = part(0, 4);
    if (month) *month = part(5, 2);
    if (day) *day = part(8, 2);
    if (hour) *hour = part(11, 2);
    if (minute) *minute = part(14, 2);
    if (second) *second = part(17, 2);
}

QDateTime GraphicsUtil::dateTimeFromORVIK(double date) {
    int year = 1000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    extractDate(date, &year, &month, &day, &hour, &minute, &second);
    // A date number may leave month or day at zero, which QDate does not accept: 20230000000000
    // becomes 1 January 2023.
    if (month < 1) month = 1;
    if (day < 1) day = 1;
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// Brings a value to the unit of its axis. Date numbers become milliseconds since 1970, so
// 19700102000000 gives 86400000; high-frequency values are only multiplied by 1000, and other
// types pass unchanged.
double GraphicsUtil::filterCurveValue(double value, const qwtCurve* curve) {
    if (!curve) return value;
    switch (curve->graphType) {
    case GRAPH_TIME_SERIES:
    case GRAPH_TIME_SERIES_LOG:
        return double(dateTimeFromORVIK(value).toMSecsSinceEpoch());
    case GRAPH_TIME_SERIES_HF:
        return value * 1000;
    default:
        return value;
    }
}

// Moves a time by count units: 1 year, 2 month, 3 quarter, 5 day, 6 hour, 7 minute, 8 second, 9
// millisecond. Other codes return the time unmoved. Years and months go through the calendar, so
// 31 January plus one month lands on the last day of February.
qint64 GraphicsUtil::msecsToEpoch(int count, double msecs, int timeUnit) {
    QDateTime t = QDateTime::fromMSecsSinceEpoch(qint64(msecs), Qt::UTC);
    switch (timeUnit) {
    case 1:
        t = t.addYears(count);
        break;
    case 2:
        t = t.addMonths(count);
        break;
    case 3:
        t = t.addMonths(3 * count);
        break;
    case 5:
        // Days can be added as a fixed 86400 seconds because the time is in UTC, without daylight
        // saving shifts. The cast to 64 bits comes before the multiplication, so a large count
        // does not overflow int.
        t = t.addSecs(qint64(count) * 86400);
        break;
    case 6:
        t = t.addSecs(qint64(count) * 3600);
        break;
    case 7:
        t = t.addSecs(qint64(count) * 60);
        break;
    case 8:
        t = t.addSecs(count);
        break;
    case 9:
        t = t.addMSecs(count);
        break;
    default:
        break;
    }
    return t.toMSecsSinceEpoch();
}

// Counts calendar months with both ends included and ignores the days: March to May of one year is
// 3, and November 2020 to February 2021 is 0 * 12 + 2 - 11 + 13 = 4.
int GraphicsUtil::monthsDifference(const QDateTime& a, const QDateTime& b) {
    const QDate da = a.date(), db = b.date();
    if (da.year() >= db.year()) return db.month() - da.month() + 1;
    return (db.year() - da.year() - 1) * 12 + db.month() - da.month() + 13;
}

// Uses the same unit codes as msecsToEpoch and gives 0 for others. Both ends count, hence the
// added 1: from 00:00:00 to 23:59:59 is 86400 / 86400 = 1 day, while up to the next midnight is
// 86401 / 86400, rounded up to 2.
qint64 GraphicsUtil::calculateTickCount(const QDateTime& a, const QDateTime& b, int timeUnit) {
    auto ceilDiv = [](double n, double d) { return qint64(std::ceil(n / d)); };
    const double seconds = double(a.secsTo(b));
    switch (timeUnit) {
    case 1:
        return ceilDiv(monthsDifference(a, b), 12);
    case 2:
        return monthsDifference(a, b);
    case 3:
        return ceilDiv(monthsDifference(a, b), 3);
    case 5:
        return ceilDiv(seconds + 1, 86400);
    case 6:
        return ceilDiv(seconds + 1, 3600);
    case 7:
        return ceilDiv(seconds + 1, 60);
    case 8:
        return qint64(seconds) + 1;
    case 9:
        return a.msecsTo(b) + 1;
    default:
        return 0;
    }
}

int GraphicsUtil::countGraphAttributeOffset(const qwtGraph* graph, int flag) {
    if (!graph || !graph->curves || graph->curveCount < 1) return 0;
    const Category first = graphCategory(graph->curves[0].graphType);
    int used = 0;
    QSet<int> groups;
    for (int i = 0; i < graph->curveCount; ++i) {
        const qwtCurve& c = graph->curves[i];
        if (flag >= 0 && graphCategory(c.graphType) != first) continue;
        // Box curves with grouping behaviour 0 share one slot per group, so three of them with
        // groups 1, 1 and 2 use two slots. Every other counted curve takes a slot of its own.
        if (first == Box && c.groupingBehavior == 0)
            groups.insert(c.groupId);
        else
            ++used;
    }
    return used + int(groups.size());
}

QList<QColor> GraphicsUtil::getContourColors(const qwtGraph* graph, const QColor& fallback) {
    QList<QColor> colors;
    if (graph && graph->zColors) {
        for (int i = graph->zColorCount - 1; i >= 0; --i) {
            // A missing entry ends the list rather than being skipped, so colours stored before it
            // are left out.
            if (!graph->zColors[i]) break;
            colors << QColor(QString::fromUtf8(graph->zColors[i]));
        }
    }
    if (colors.isEmpty()) colors << fallback;
    return colors;
}

namespace {

// Where the first conversion of a format starts ("%%" is text), or -1.
int firstConversion(const QByteArray& format) {
    for (int i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        // The second sign of the pair is skipped too, or it would be taken for the start of a
        // conversion. In "50%% %d" the result is 5.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

} // namespace

bool GraphicsUtil::isNumberLabelFormat(const QString& format) {
    const QByteArray bytes = format.toLatin1();
    // Without a percent sign there is no conversion that could misread the number.
    if (!bytes.contains('%')) return true;
    if (!format_has_conversions(bytes.constData(), "dieEfFgG", 1, true)) return false;
    // The axis takes the number's type from the first conversion its own
    // pattern finds, which may start inside a "%%": that must be the one
    // conversion there is.
    static const QRegularExpression axisFinds(
        QStringLiteral("%[\\-\\+#\\s\\d\\.\\'lhjztL]*([dicuoxfegXFEG])"));
    // The search runs on the Latin-1 bytes turned back into text, so its positions are comparable
    // with byte offsets. For "%%d %f" the pattern matches at 1 but the real conversion starts at
    // 4, and the format is refused.
    const QRegularExpressionMatch m = axisFinds.match(QString::fromLatin1(bytes));
    return m.hasMatch() && m.capturedStart() == firstConversion(bytes);
}
