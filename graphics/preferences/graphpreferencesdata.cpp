/*
 * Keeps graph profiles as template records in a map under lower-case keys, loads and saves them
 * through QSettings, and styles graph records from them. The constructor reads the settings.
 * Templates are built outside the map by newTemplate and enter it through insertProfile, which
 * releases a record it replaces. Styling looks a template up by name or by the first curve's graph
 * type, then copies style fields or fills just the unset ones, so the record never points into the
 * template. The lock guards both the map and the records it points to, so it is held for as long
 * as a template is read.
 */
#include "preferences/graphpreferencesdata.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>
#include <QtGui/QColor>

#include <cstring>

#include "canvasbase/graphicsutil.h"
#include "properties/graphicspropertymanager.h"

// Profiles saved under another prefix are not found: the version then reads as 0 and the built-in
// profiles start again from their defaults.
const QString GraphPreferencesData::SETTINGS_PREFIX = QStringLiteral("26/x64/Preferences/");

namespace {

// Styles repeat with this period when a record has more curves: with offset 0, the sixth curve
// (index 5) takes style 0 again.
constexpr int TEMPLATE_CURVES = 5;

// A template record: every field zero and five zero curves, or a copy of
// `base` that shares none of its storage.
qwtGraph* copyTemplate(const qwtGraph* base) {
    auto* graph = new qwtGraph();
    if (base != nullptr) {
        *graph = *base;
        // The assignment above copied the pointers of `base`, so they are cleared here before
        // anything can write or release the other record's arrays through them. The curves pointer
        // is replaced below in either case.
        graph->zLevels = nullptr;
        graph->zColors = nullptr;
        graph->curveAttributes = nullptr;
        graph->curveAttributeCount = 0;
    }
    graph->curves = new qwtCurve[TEMPLATE_CURVES]();
    graph->curveCount = TEMPLATE_CURVES;
    if (base != nullptr) {
        // A base with three curves gives curves 0 to 2, and 3 and 4 stay zero; a base with eight
        // gives its first five.
        const int from = base->curves ? qMin(base->curveCount, TEMPLATE_CURVES) : 0;
        for (int i = 0; i < from; ++i) {
            qwtCurve& c = graph->curves[i];
            c = base->curves[i];
            // Template curves carry styles only, never data.
            c.xData = c.yData = nullptr;
            c.zData = c.vData = nullptr;
            c.xLength = c.yLength = c.zLength = c.vLength = 0;
            c.useStringLabelsX = c.useStringLabelsY = 0;
        }
        GraphicsUtil::copyZInfo(graph, base);
    }
    return graph;
}

// The source is read for at most N - 1 characters, so a field without a terminator is cut by one
// character and the copy is still terminated. Bytes after the terminator keep their old content.
template <std::size_t N> void copyText(char (&to)[N], const char (&from)[N]) {
    const std::size_t n = strnlen(from, N - 1);
    std::memcpy(to, from, n);
    to[n] = '\0';
}

// Leaves the text itself alone, for callers that must keep the caption already in the record.
void copyTextStyle(plotText& to, const plotText& from) {
    to.font.size = from.font.size;
    copyText(to.font.face, from.font.face);
    copyText(to.color, from.color);
    to.interpreter = from.interpreter;
}

void copyText(plotText& to, const plotText& from) {
    copyTextStyle(to, from);
    copyText(to.text, from.text);
}

void copyLine(plotLine& to, const plotLine& from) {
    to.style = from.style;
    to.width = from.width;
    copyText(to.color, from.color);
}

// The label goes through the plotText overload of copyText, so the profile's label text replaces
// the record's. fillAxis copies the label's style instead, where the caller's text has to survive.
void copyAxisStyle(plotAxis& to, const plotAxis& from) {
    to.showAxis = from.showAxis;
    copyText(to.label, from.label);
    copyText(to.numbers, from.numbers);
    copyLine(to.line, from.line);
    copyLine(to.gridLine, from.gridLine);
    copyLine(to.minorGridline, from.minorGridline);
    to.ticsPosition = from.ticsPosition;
}

// copyAxisStyle writes none of these fields, so after applyGraphPreferences they hold these values
// whatever the record or the profile had in them.
void resetTicks(plotAxis& axis) {
    axis.ticInterval = 0.0;
    axis.ticMajor = -1;
    axis.ticMinor = -1;
    axis.ticLabelAngle = 0;
    axis.firstLabeled = -6857222400000.0;
}

// Overwrites the legend text and sets the gap flag to 1 rather than copying it; fillCurveColors
// saves both around its call. Data pointers, lengths and the graph type are not touched, so a
// curve keeps its data.
void copyCurveStyle(qwtCurve& to, const qwtCurve& from) {
    copyText(to.legText, from.legText);
    copyText(to.lineColor, from.lineColor);
    copyText(to.fillColor, from.fillColor);
    copyText(to.symbolLineColor, from.symbolLineColor);
    to.fillOpacity = from.fillOpacity;
    to.fillPattern = from.fillPattern;
    to.lineThick = from.lineThick;
    to.lineStyle = from.lineStyle;
    to.lineSymbol = from.lineSymbol;
    to.symbolSize = from.symbolSize;
    to.symbolThick = from.symbolThick;
    to.barStacked = from.barStacked;
    to.barWidth = from.barWidth;
    to.jitterRange = from.jitterRange;
    to.boxGroupSpacing = from.boxGroupSpacing;
    to.showMissGap = 1;
}

// Only the first byte decides whether a field is empty, so a field that holds text is left exactly
// as it was.
template <std::size_t N> void fillText(char (&to)[N], const char (&from)[N]) {
    if (to[0] == '\0') copyText(to, from);
}

// A colour field whose text names no colour counts as not set: emptied, it
// takes the profile's colour as an empty field does, where drawn as it
// stands it would paint black.
template <std::size_t N> void dropNoColour(char (&field)[N]) {
    // The length is bounded by N because a field filled by a host may have no terminator.
    if (field[0] != '\0' && !QColor::isValidColor(QString::fromUtf8(field, int(strnlen(field, N)))))
        field[0] = '\0';
}

void dropNoColours(plotAxis& axis) {
    dropNoColour(axis.label.color);
    dropNoColour(axis.numbers.color);
    dropNoColour(axis.line.color);
    dropNoColour(axis.gridLine.color);
    dropNoColour(axis.minorGridline.color);
}

void dropNoColours(qwtCurve& c) {
    dropNoColour(c.lineColor);
    dropNoColour(c.fillColor);
    dropNoColour(c.symbolLineColor);
}

// Covers the same colour fields that fillUnsetColors fills afterwards, including those of the
// curve attributes; a colour filled there but not checked here would keep an unreadable name.
void dropNoColours(qwtGraph& g) {
    dropNoColour(g.bkgColor);
    dropNoColour(g.title.color);
    dropNoColour(g.legendItem.color);
    dropNoColour(g.legendTitle.color);
    dropNoColour(g.legendBgColor);
    dropNoColour(g.legendBorder.color);
    for (plotAxis* axis : {&g.xAxis[0], &g.xAxis[1], &g.yAxis[0], &g.yAxis[1], &g.zAxis})
        dropNoColours(*axis);
    for (int i = 0; g.curves && i < g.curveCount; ++i) dropNoColours(g.curves[i]);
    for (int i = 0; g.curveAttributes && i < g.curveAttributeCount; ++i)
        dropNoColours(g.curveAttributes[i]);
}

void fillAxisColors(plotAxis& to, const plotAxis& from) {
    fillText(to.label.color, from.label.color);
    fillText(to.numbers.color, from.numbers.color);
    fillText(to.line.color, from.line.color);
    fillText(to.gridLine.color, from.gridLine.color);
    fillText(to.minorGridline.color, from.minorGridline.color);
}

// A record zero-filled by a host and given only its type and data: no
// colour, no line, no symbol size, no fill. Drawn as it stands it is an
// invisible picture (hidden axes, curves without pen or opaque fill).
bool lineUnset(const plotLine& line) {
    return line.style == 0 && line.width == 0.0 && line.color[0] == '\0';
}

// A single set field is enough to make the axis count as styled: with showAxis at 1 and the rest
// zero, fillAxis adds colours but no line widths or fonts. Font and label text are not looked at.
bool axisStyleUnset(const plotAxis& axis) {
    return axis.showAxis == 0 && axis.ticsPosition == 0 && axis.label.color[0] == '\0' &&
           axis.numbers.color[0] == '\0' && lineUnset(axis.line) && lineUnset(axis.gridLine) &&
           lineUnset(axis.minorGridline);
}

bool curveStyleUnset(const qwtCurve& c) {
    return c.lineColor[0] == '\0' && c.fillColor[0] == '\0' && c.symbolLineColor[0] == '\0' &&
           c.fillOpacity == 0 && c.fillPattern == 0 && c.lineThick == 0 && c.lineStyle == 0 &&
           c.lineSymbol == 0 && c.symbolSize == 0 && c.symbolThick == 0;
}

// An axis left wholly unset takes the profile's style; its label text and
// range stay the caller's.
void fillAxis(plotAxis& to, const plotAxis& from) {
    if (axisStyleUnset(to)) {
        to.showAxis = from.showAxis;
        copyTextStyle(to.label, from.label);
        copyTextStyle(to.numbers, from.numbers);
        copyLine(to.line, from.line);
        copyLine(to.gridLine, from.gridLine);
        copyLine(to.minorGridline, from.minorGridline);
        to.ticsPosition = from.ticsPosition;
        return;
    }
    fillAxisColors(to, from);
}

void fillCurveColors(qwtCurve& to, const qwtCurve& from) {
    // A curve left wholly unset takes the profile's whole style, keeping its
    // legend text and its gaps at missing values.
    if (curveStyleUnset(to)) {
        // copyCurveStyle writes both of these fields, so they are set aside first and put back
        // after it.
        const int16_t gaps = to.showMissGap;
        char legend[sizeof to.legText];
        std::memcpy(legend, to.legText, sizeof legend);
        copyCurveStyle(to, from);
        std::memcpy(to.legText, legend, sizeof legend);
        to.showMissGap = gaps;
        return;
    }
    // A curve given only a line or only a fill colour keeps it for both, as
    // the engine's conversion does; one given neither takes the profile's.
    if (to.lineColor[0] == '\0' && to.fillColor[0] == '\0') {
        copyText(to.lineColor, from.lineColor);
        copyText(to.fillColor, from.fillColor);
    } else {
        // With line "red" and no fill, the first call does nothing and the second makes the fill
        // red; with only a fill "blue", the first makes the line blue and the second does nothing.
        // Two set colours both stay.
        fillText(to.lineColor, to.fillColor);
        fillText(to.fillColor, to.lineColor);
    }
    fillText(to.symbolLineColor, from.symbolLineColor);
}

// QScopedPointer can be neither copied nor moved, so this relies on C++17 building the returned
// object directly in the caller. Returning a named local would not compile.
QScopedPointer<QSettings> openSettings() {
    // The organisation and application names of the running application.
    return QScopedPointer<QSettings>(new QSettings());
}

} // namespace

// The first call of instance() has to come after the application object exists: without one
// nothing is loaded and cleanup is never connected.
GraphPreferencesData::GraphPreferencesData() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &GraphPreferencesData::cleanup);
        readSettings();
    }
}

// A process that never runs its event loop (a test, a terminal program)
// hears no aboutToQuit: the records the store still holds go with it.
GraphPreferencesData::~GraphPreferencesData() {
    // After cleanup() the map is empty and this loop does nothing, so no template is released
    // twice. Nothing is saved here.
    for (const GraphProfile& p : qAsConst(map)) GraphicsUtil::clearGraph(p.graph);
}

GraphPreferencesData* GraphPreferencesData::instance() {
    static GraphPreferencesData store;
    return &store;
}

// The lock covers the copying of the map only. The graph pointers in the copy stay good until the
// store replaces or releases those templates.
QMap<QString, GraphProfile> GraphPreferencesData::profiles() const {
    QReadLocker locker(&lock);
    return map;
}

void GraphPreferencesData::setProfiles(const QMap<QString, GraphProfile>& profiles) {
    QWriteLocker locker(&lock);
    for (const GraphProfile& old : qAsConst(map)) {
        // A record handed back in the new map stays alive with it.
        bool kept = false;
        // Compares records by address, not by key, so a profile may come back under a new key
        // without losing its template.
        for (const GraphProfile& p : profiles) kept = kept || p.graph == old.graph;
        if (!kept) GraphicsUtil::clearGraph(old.graph);
    }
    map = profiles;
}

void GraphPreferencesData::insertProfile(const QString& key, const GraphProfile& profile) {
    QWriteLocker locker(&lock);
    auto it = map.find(key);
    // Inserting the same record again under its key must not release it, or the map would hold a
    // dead pointer.
    if (it != map.end() && it->graph != profile.graph) GraphicsUtil::clearGraph(it->graph);
    map.insert(key, profile);
}

qwtGraph* GraphPreferencesData::newTemplate(const QString& theme, const QString& base) const {
    // Held until the copy is finished, so that no writer can release the source in between. It is
    // given up on return, before callers reach insertProfile, whose write lock would otherwise
    // wait for this thread's own read lock.
    QReadLocker locker(&lock);
    const qwtGraph* source = nullptr;
    if (!base.isEmpty()) {
        auto it = map.constFind(base.toLower());
        if (it != map.constEnd()) source = it->graph;
    }
    qwtGraph* graph = copyTemplate(source);
    // The type goes on the first curve because that is where applyGraphPreferences looks for it.
    // It replaces the type copied from the base, so a profile may be based on one of another
    // theme.
    graph->curves[0].graphType = GraphicsUtil::graphProfileTypeFromTheme(theme);
    return graph;
}

// Names that differ only in case share a key, so adding "mine" replaces "Mine". A profile may even
// be based on the one it replaces, as the copy is made before the old record is released. The
// returned record belongs to the store.
qwtGraph* GraphPreferencesData::gfxAddNewProfile(const QString& name, const QString& theme,
                                                 QString base) {
    qwtGraph* graph = newTemplate(theme, base);
    insertProfile(name.toLower(),
                  GraphProfile{name, theme, graph, GraphicsUtil::graphCategoryFromTheme(theme)});
    return graph;
}

void GraphPreferencesData::populateBaseGraphFromSettings(const QString& theme) {
    if (theme.isEmpty()) return;
    // The template is filled before it enters the map, where a reader on
    // another thread may see it.
    qwtGraph* graph = newTemplate(theme, QString());
    GraphicsPropertyManager::loadBaseFromSettings(graph);
    insertProfile(theme.toLower(),
                  GraphProfile{theme, theme, graph, GraphicsUtil::graphCategoryFromTheme(theme)});
}

void GraphPreferencesData::populateGraphFromSettings(const QScopedPointer<QSettings>& settings,
                                                     const QString& theme, const QString& prefix) {
    if (theme.isEmpty() || settings.isNull()) return;
    // writeSettings stores a name only with the custom entries, where the key is relative to the
    // current array index; a built-in profile falls back on its theme name.
    const QString name = settings->value(QStringLiteral("GfxThemeName"), theme).toString();
    qwtGraph* graph = newTemplate(theme, QString());
    GraphicsPropertyManager::loadFromSettings(graph, settings, prefix);
    insertProfile(name.toLower(),
                  GraphProfile{name, theme, graph, GraphicsUtil::graphCategoryFromTheme(theme)});
}

// A missing version reads as 0, which is below BASE_VERSION, so a first start takes the defaults.
// Custom profiles are read whatever the version. They come last, so one whose name matches a
// built-in key replaces that profile.
void GraphPreferencesData::readSettings() {
    QScopedPointer<QSettings> settings = openSettings();
    const QString& p = SETTINGS_PREFIX;
    const quint64 version = settings->value(p + "GfxBaseVersion", 0).toULongLong();
    for (const QString& theme : RESERVED_THEMES) {
        if (version < BASE_VERSION)
            populateBaseGraphFromSettings(theme);
        else
            populateGraphFromSettings(settings, theme, p + "Themes/Default/" + theme + "/");
    }
    const int size = settings->beginReadArray(p + "Themes/Custom");
    for (int i = 0; i < size; ++i) {
        settings->setArrayIndex(i);
        const QString type = settings->value(QStringLiteral("GfxThemeType"), QString()).toString();
        populateGraphFromSettings(settings, type, QString());
    }
    settings->endArray();
}

void GraphPreferencesData::writeSettings() {
    QScopedPointer<QSettings> settings = openSettings();
    const QString& p = SETTINGS_PREFIX;
    QReadLocker locker(&lock);
    settings->setValue(p + "GfxBaseVersion", BASE_VERSION);
    for (const QString& theme : RESERVED_THEMES) {
        auto it = map.constFind(theme.toLower());
        if (it != map.constEnd() && it->graph != nullptr)
            GraphicsPropertyManager::saveToSettings(it->graph, settings,
                                                    p + "Themes/Default/" + theme + "/");
    }
    // With no size given, QSettings works it out in endArray from the indexes used, and
    // readSettings relies on that size.
    settings->beginWriteArray(p + "Themes/Custom");
    int entry = 0;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // A key equal to its theme marks a built-in profile, already saved above. The index
        // advances only for entries that are written: of "bar" (theme Bar), "mine" and "zed"
        // (theme Line), the last two get 0 and 1, without a gap.
        if (it.key().compare(it->theme, Qt::CaseInsensitive) == 0 || it->graph == nullptr) continue;
        settings->setArrayIndex(entry++);
        settings->setValue(QStringLiteral("GfxThemeName"), it->name);
        settings->setValue(QStringLiteral("GfxThemeType"), it->theme);
        GraphicsPropertyManager::saveToSettings(it->graph, settings, QString());
    }
    settings->endArray();
    settings->sync();
}

// writeSettings takes and drops its read lock before the write lock is taken here; holding one
// across the other would block. Saving has to come before the map is cleared, since saving an
// empty map stores no custom profiles.
void GraphPreferencesData::cleanup() {
    writeSettings();
    QWriteLocker locker(&lock);
    for (const GraphProfile& p : qAsConst(map)) GraphicsUtil::clearGraph(p.graph);
    map.clear();
}

int GraphPreferencesData::fillUnsetColors(qwtGraph* record, int offset) {
    if (record == nullptr || record->curves == nullptr || record->curveCount < 1) return 1;
    QReadLocker locker(&lock);
    const QString theme = GraphicsUtil::graphProfileThemeFromType(record->curves[0].graphType);
    if (theme.isEmpty()) return -1;
    auto it = map.constFind(theme.toLower());
    if (it == map.constEnd() || it->graph == nullptr) return -722;
    const qwtGraph* t = it->graph;
    // Runs after the last early return, so a refused record is unchanged, and before the filling,
    // so that an axis or curve whose only set field was an unreadable colour still counts as
    // wholly unset.
    dropNoColours(*record);
    fillText(record->bkgColor, t->bkgColor);
    fillText(record->title.color, t->title.color);
    fillText(record->legendItem.color, t->legendItem.color);
    fillText(record->legendTitle.color, t->legendTitle.color);
    fillText(record->legendBgColor, t->legendBgColor);
    fillText(record->legendBorder.color, t->legendBorder.color);
    fillAxis(record->xAxis[0], t->xAxis[0]);
    // Both x axes are filled from the template's first x axis, and both y axes from its first y
    // axis.
    fillAxis(record->xAxis[1], t->xAxis[0]);
    fillAxis(record->yAxis[0], t->yAxis[0]);
    fillAxis(record->yAxis[1], t->yAxis[0]);
    fillAxis(record->zAxis, t->zAxis);
    const int styles = t->curves ? qMin(t->curveCount, TEMPLATE_CURVES) : 0;
    if (styles < 1) return 0;
    auto style = [&](int i) -> const qwtCurve& {
        // The double remainder keeps the index in range for a negative offset: with five styles,
        // offset -1 and i = 0, -1 % 5 is -1, plus 5 is 4, so style 4 is used; i = 1 then gives
        // style 0.
        return t->curves[((offset + i) % styles + styles) % styles];
    };
    for (int i = 0; i < record->curveCount; ++i) fillCurveColors(record->curves[i], style(i));
    // The attributes start again at `offset`, so attribute i gets the same style as curve i.
    for (int i = 0; record->curveAttributes && i < record->curveAttributeCount; ++i)
        fillCurveColors(record->curveAttributes[i], style(i));
    return 0;
}

// Overwrites styles whether or not the record had set them, unlike fillUnsetColors. The lookups
// come first, so a failed one returns before anything is written.
int GraphPreferencesData::applyGraphPreferences(qwtGraph* record, QString profile, int offset) {
    if (record == nullptr || record->curves == nullptr) return 1;
    QReadLocker locker(&lock);
    const qwtGraph* t = nullptr;
    if (profile.isEmpty()) {
        const QString theme = GraphicsUtil::graphProfileThemeFromType(record->curves[0].graphType);
        if (theme.isEmpty()) return -1;
        auto it = map.constFind(theme.toLower());
        if (it == map.constEnd() || it->graph == nullptr) return -722;
        t = it->graph;
    } else {
        if (profile.compare(QLatin1String("hist"), Qt::CaseInsensitive) == 0)
            profile = QStringLiteral("Bar");
        auto it = map.constFind(profile.toLower());
        if (it == map.constEnd() || it->graph == nullptr) return -722;
        t = it->graph;
        // Only a type of 0 is replaced; a record that already has a type keeps it even when the
        // named profile belongs to another theme.
        if (record->curves[0].graphType == 0 && t->curves && t->curveCount > 0)
            record->curves[0].graphType = t->curves[0].graphType;
    }

    record->newGraphTab = 0;
    copyText(record->title, t->title);
    // The legend item keeps its own text, while the title and the legend title take the profile's
    // text as well as its style.
    copyTextStyle(record->legendItem, t->legendItem);
    copyText(record->legendBgColor, t->legendBgColor);
    copyLine(record->legendBorder, t->legendBorder);
    record->legendOpacity = t->legendOpacity;
    copyText(record->legendTitle, t->legendTitle);
    record->legendEnabled = t->legendEnabled;
    record->legendPositionVertical = t->legendPositionVertical;
    record->legendPositionHorizontal = t->legendPositionHorizontal;
    record->legendPositionInside = t->legendPositionInside;
    // The record's value is one lower than the template's: 1 becomes 0 and 2 becomes 1.
    record->legendPositionOrientation = t->legendPositionOrientation - 1.0;

    for (plotAxis* axis : {&record->xAxis[0], &record->xAxis[1], &record->yAxis[0],
                           &record->yAxis[1], &record->zAxis})
        resetTicks(*axis);
    copyAxisStyle(record->xAxis[0], t->xAxis[0]);
    copyAxisStyle(record->xAxis[1], t->xAxis[0]);
    copyAxisStyle(record->yAxis[0], t->yAxis[0]);
    copyAxisStyle(record->yAxis[1], t->yAxis[0]);
    copyAxisStyle(record->zAxis, t->zAxis);

    copyText(record->bkgColor, t->bkgColor);
    GraphicsUtil::copyZInfo(record, t);

    // A template from setProfiles may hold fewer than five curves.
    const int styles = t->curves ? qMin(t->curveCount, TEMPLATE_CURVES) : 0;
    // The test of `styles` keeps the remainder below from dividing by zero; without template
    // curves the record's curves stay as they are.
    for (int i = 0; styles > 0 && i < record->curveCount; ++i) {
        const int k = ((offset + i) % styles + styles) % styles;
        copyCurveStyle(record->curves[i], t->curves[k]);
    }
    return 0;
}
