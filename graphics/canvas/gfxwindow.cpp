/*
 * Takes graph records into a window, keeps the style cycles that later curves continue, and writes
 * the record out as JSON. processGraph stores the styles, copies the graph into the record,
 * colours it and hands over to loadGraph, which places the canvas item. addCurves restyles the
 * incoming graph from the stored styles, appends its curves to the record and lets the subclass
 * draw them through addCurvesExec. Both paths share the record, the styles per category (entry 0
 * is the general one) and the offset, which says how far the general cycle has been used.
 * writeJson reads only the record, through the object builders above it.
 */
#include "canvas/gfxwindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QVector>
#include <QtWidgets/QGraphicsProxyWidget>

#include <algorithm>
#include <cstring>

#include "canvasbase/graphicsutil.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovproxywidget.h"
#include "preferences/graphpreferencesdata.h"

QMap<QString, Qt::Alignment> GfxWindow::ALIGN_MAP;

namespace {
// Names untitled graphs across every window of the process.
int untitledCounter = 1;

// The terminator is written separately because a source that fills its field may have no NUL. At
// most size - 1 bytes are taken, so size must be at least 1 and is the size of the destination; a
// longer text is cut, possibly inside a UTF-8 character.
void copyField(char* to, const char* from, size_t size) {
    size_t n = strnlen(from, size - 1);
    memcpy(to, from, n);
    to[n] = '\0';
}
} // namespace

GfxWindow::GfxWindow(GfxWindowType type, QWidget* parent)
    : QMainWindow(parent, Qt::WindowFlags()), type(type) {
    // The rule has no selector, so Qt applies it to the child widgets as well, unless they carry a
    // style of their own.
    setStyleSheet("background: transparent");
}

GfxWindow::~GfxWindow() {
    // Pointers obtained from graph() end with the window.
    GraphicsUtil::clearGraph(record);
}

// The caller's graph stays unchanged: profile and colours are applied to the record, after the
// copy. A graph that uses preferences takes the whole profile, any other only the colours it left
// empty.
void GfxWindow::processGraph(const qwtGraph* graph) {
    attributes.clear();
    checkStoreCurveAttributes(graph);
    // Must follow the storing of the styles, which may reset the offset to 0. From here the offset
    // counts what this graph has used of the cycle, so that the next added curve takes the
    // following style.
    offset = GraphicsUtil::countGraphAttributeOffset(graph, -1);
    GraphicsUtil::copyGraph(record, graph);
    if (graph && graph->usePreferences)
        GraphPreferencesData::instance()->applyGraphPreferences(record, QString(), 0);
    else if (graph)
        fillUnsetColors();
    QString title =
        graph ? QString::fromUtf8(graph->title.text,
                                  int(strnlen(graph->title.text, sizeof graph->title.text)))
              : QString();
    // The counter advances only for a graph without a title: the first is "Graph 1", the next
    // "Graph 2", whichever window shows them.
    if (title.isEmpty()) title = QString("Graph %1").arg(untitledCounter++);
    emit updateTitle(title);
    // Painting is held back while the item is moved and the view refreshed, so no half-placed
    // state is shown.
    setUpdatesEnabled(false);
    loadGraph();
    setUpdatesEnabled(true);
    // Pending events run before the call returns, so slots and repaints may run inside it; user
    // input stays queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Colours the record first, then each stored style list, so that curves added later from those
// lists have colours too.
void GfxWindow::fillUnsetColors() {
    GraphPreferencesData* prefs = GraphPreferencesData::instance();
    prefs->fillUnsetColors(record, 0);
    if (!record || !record->curves || record->curveCount < 1) return;
    for (QList<qwtCurve>& list : attributes) {
        if (list.isEmpty()) continue;
        // The fill works on a copy, which a temporary graph on the stack merely points to; the
        // result is put back into the list at the end.
        QVector<qwtCurve> styles(list.begin(), list.end());
        const int32_t kept = styles[0].graphType;
        // The first curve's type stands for the whole graph, so the list borrows the type of the
        // record's first curve while its colours are looked up. The stored type is restored
        // afterwards, leaving only the fill's own changes in the list.
        styles[0].graphType = record->curves[0].graphType;
        qwtGraph view{};
        view.curves = styles.data();
        view.curveCount = styles.size();
        prefs->fillUnsetColors(&view, 0);
        styles[0].graphType = kept;
        list = QList<qwtCurve>(styles.begin(), styles.end());
    }
}

// Chooses where a category's styles come from: the graph's own attribute curves win, and the
// preference profile of its type is the fallback. A graph without curves, or whose first type is
// below 1, stores nothing, and neither does a type without a usable profile; addCurves therefore
// has to test whether the category exists.
void GfxWindow::checkStoreCurveAttributes(const qwtGraph* graph) {
    if (!graph || !graph->curves || graph->curveCount < 1 || graph->curves[0].graphType < 1) return;
    if (graph->curveAttributes && graph->curveAttributeCount > 0) {
        // Styles a graph brings itself also become the general entry, which restarts the general
        // cycle.
        storeCurveAttributes(graph, true);
        return;
    }
    // Otherwise the style curves of the category's profile.
    const QString theme = GraphicsUtil::graphProfileThemeFromType(graph->curves[0].graphType);
    const QMap<QString, GraphProfile> profiles = GraphPreferencesData::instance()->profiles();
    const auto found = profiles.find(theme.toLower());
    if (found == profiles.end() || !found->graph || !found->graph->curves ||
        found->graph->curveCount < 1)
        return;
    const qwtGraph* style = found->graph;
    // The curves are copied because the type of the first is overwritten next; the profile itself
    // must keep its own.
    QVector<qwtCurve> curves(style->curves, style->curves + style->curveCount);
    // storeCurveAttributes derives the category from this type, so the styles are filed under the
    // graph's category whatever type the profile's curve carries.
    curves[0].graphType = graph->curves[0].graphType;
    qwtGraph temporary{};
    temporary.curves = curves.data();
    temporary.curveCount = curves.size();
    temporary.curveAttributes = curves.data();
    temporary.curveAttributeCount = curves.size();
    // Profile styles become the general entry only when nothing is stored yet. A second category
    // added later thus gets its own entry while the general cycle and its offset run on.
    storeCurveAttributes(&temporary, attributes.isEmpty());
}

// A graph with curves but no attribute curves still creates its category, with an empty list.
// Users of the list must therefore check for emptiness before taking an index modulo its size.
void GfxWindow::storeCurveAttributes(const qwtGraph* graph, bool replaceGeneral) {
    if (!graph || !graph->curves || graph->curveCount < 1) return;
    const int category = GraphicsUtil::graphCategory(graph->curves[0].graphType);
    QList<qwtCurve> list;
    for (int i = 0; graph->curveAttributes && i < graph->curveAttributeCount; ++i)
        list << graph->curveAttributes[i];
    attributes[category] = list;
    if (replaceGeneral) {
        // The offset counts positions in the general list, so a new list starts again at its first
        // style.
        offset = 0;
        attributes[0] = list;
    }
}

int GfxWindow::similarGraphCount(int graphType) const {
    // The result serves as the position in a category's style cycle at which the next curve of
    // this type continues.
    return GraphicsUtil::countGraphAttributeOffset(record, graphType);
}

int GfxWindow::graphCount(int) const {
    // The type is ignored here: all curves of the record count.
    return record ? record->curveCount : 0;
}

// The caller's graph is changed on the way: group ids, styles, colours and legend settings are
// written into it before its curves are copied. The first curve's type decides the category for
// all the curves added.
void GfxWindow::addCurves(qwtGraph* graph) {
    if (!graph || !graph->curves || graph->curveCount < 1) return;
    if (!record) {
        processGraph(graph);
        return;
    }
    // The record keeps this old count until the new curves are copied in, because the counts taken
    // below must see only the curves that were there before.
    const int n = graph->curveCount;
    const int m = record->curveCount;
    // Grow the curve array, moving the existing curves (their arrays move
    // with them).
    auto* grown = new qwtCurve[m + n]();
    if (m > 0) std::copy(record->curves, record->curves + m, grown);
    // Only the array goes; the data arrays of its curves now belong to the grown one.
    delete[] record->curves;
    record->curves = grown;

    // Group ids of the new curves are moved past those in use. With 3 curves in the window, added
    // ids 0 and 1 become 3 and 4. The result is kept in 16 bits.
    const int shift = graphCount(-1);
    for (int i = 0; i < n; ++i)
        graph->curves[i].groupId = int16_t(graph->curves[i].groupId + shift);
    const int similar = similarGraphCount(graph->curves[0].graphType);
    if (!graph->usePreferences) GraphPreferencesData::instance()->fillUnsetColors(graph, similar);
    // With preferences on and curves of this type present, the stored styles are kept, so the
    // cycle continues instead of being replaced.
    if (similar == 0 || !graph->usePreferences) checkStoreCurveAttributes(graph);
    // Applying the profile to the caller's graph copies the profile's z
    // levels and colours into it. The window takes only the curves, and the
    // caller frees only what it put there itself, so those copies are
    // released here once the curves are added and the caller's own arrays
    // (untouched meanwhile) are put back.
    qwtGraph callerZ{};
    bool profileZ = false;
    if (graph->usePreferences) {
        const int category = GraphicsUtil::graphCategory(graph->curves[0].graphType);
        const QList<qwtCurve> styles = attributes.value(category);
        // No styles were found for this category, so the whole profile is applied to the graph and
        // the storing is tried once more.
        if (!attributes.contains(category)) {
            callerZ.zLevels = graph->zLevels;
            callerZ.zLevelCount = graph->zLevelCount;
            callerZ.zColors = graph->zColors;
            callerZ.zColorCount = graph->zColorCount;
            // The caller's pointers are taken out first, so that the profile's arrays cannot be
            // confused with them when they are released.
            graph->zLevels = nullptr;
            graph->zColors = nullptr;
            profileZ = true;
            GraphPreferencesData::instance()->applyGraphPreferences(graph, QString(), 0);
            checkStoreCurveAttributes(graph);
        } else if (!styles.isEmpty()) {
            const int k = styles.size();
            for (int i = 0; i < n; ++i) {
                qwtCurve& c = graph->curves[i];
                // Added box curves all share one style, while other curves advance one by one.
                // With 4 styles and 3 similar curves present, two added lines take style 3 and
                // then style 4 % 4 = 0.
                const int s = c.graphType == GRAPH_BOX ? similar : similar + i;
                const qwtCurve& e = styles[s % k];
                c.fillPattern = e.fillPattern;
                c.lineStyle = e.lineStyle;
                c.lineSymbol = e.lineSymbol;
                c.symbolSize = e.symbolSize;
                c.symbolThick = e.symbolThick;
                c.barStacked = e.barStacked;
                c.barWidth = e.barWidth;
                c.jitterRange = e.jitterRange;
                c.boxGroupSpacing = e.boxGroupSpacing;
            }
        }
        // addCurvesExec receives this graph, so it is given the legend look of the record;
        // otherwise the added graph's own legend settings would reach the subclass.
        graph->legendTitle = record->legendTitle;
        graph->legendItem = record->legendItem;
        memcpy(graph->legendBgColor, record->legendBgColor, sizeof graph->legendBgColor);
        graph->legendOpacity = record->legendOpacity;
        graph->legendBorder = record->legendBorder;
        graph->legendEnabled = record->legendEnabled;
        graph->legendPositionVertical = record->legendPositionVertical;
        graph->legendPositionHorizontal = record->legendPositionHorizontal;
        graph->legendPositionInside = record->legendPositionInside;
        graph->legendPositionOrientation = record->legendPositionOrientation;
        // Read only now, since the storing above may have replaced the general entry and reset the
        // offset.
        const QList<qwtCurve> general = attributes.value(0);
        if (!general.isEmpty()) {
            const int k = general.size();
            for (int i = 0; i < n; ++i) {
                qwtCurve& c = graph->curves[i];
                const int t = c.graphType == GRAPH_BOX ? 0 : i;
                // Colours, line width and axes follow the general cycle across all categories,
                // unlike the patterns and symbols above. With offset 5 and 4 entries, the second
                // added curve takes entry (5 + 1) % 4 = 2.
                const qwtCurve& e = general[(offset + t) % k];
                copyField(c.lineColor, e.lineColor, sizeof c.lineColor);
                copyField(c.symbolLineColor, e.symbolLineColor, sizeof c.symbolLineColor);
                copyField(c.fillColor, e.fillColor, sizeof c.fillColor);
                c.fillOpacity = e.fillOpacity;
                c.lineThick = e.lineThick;
                c.whichXAxis = e.whichXAxis;
                c.whichYAxis = e.whichYAxis;
                // A style's legend text is used only in the first pass through the list. With
                // offset 3 and 4 entries, the first added curve gets the text of entry 3; the
                // second reuses entry 0 and its text is emptied, so no text repeats.
                if (offset + t < k)
                    copyField(c.legText, e.legText, sizeof c.legText);
                else
                    c.legText[0] = '\0';
            }
        }
    }
    // Advanced only after the styles were picked, ready for the next call.
    offset += GraphicsUtil::countGraphAttributeOffset(graph, -1);
    // The copies start at index m, which needs the grown array; the count is raised once those
    // places are filled.
    GraphicsUtil::copyCurves(record, graph, m);
    record->curveCount = m + n;
    record->layoutMode = graph->layoutMode;
    record->layoutX = graph->layoutX;
    record->layoutY = graph->layoutY;
    record->layoutWidth = graph->layoutWidth;
    record->layoutHeight = graph->layoutHeight;
    setUpdatesEnabled(false);
    addCurvesExec(graph);
    setUpdatesEnabled(true);
    if (profileZ) {
        // Comes after addCurvesExec, which is still handed these arrays, and before the caller's
        // pointers return, which would otherwise be the ones released.
        GraphicsUtil::clearZInfo(graph);
        graph->zLevels = callerZ.zLevels;
        graph->zLevelCount = callerZ.zLevelCount;
        graph->zColors = callerZ.zColors;
        graph->zColorCount = callerZ.zColorCount;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Changes the record only; nothing is redrawn here. The cast carries the number over, so both
// enumerations must give a setting the same number.
void GfxWindow::applySetting(GraphSettingsField setting, const QVariant& value, int index) {
    GraphicsPropertyManager::writeSetting(
        record, value, GraphicsPropertyManager::GraphicsProperty(setting), index);
}

void GfxWindow::applySingleGraphSetting(GraphSettingsField setting, int index,
                                        const qwtGraph* graph) {
    const QVariant value = GraphicsPropertyManager::readSetting(
        graph ? graph : record, GraphicsPropertyManager::GraphicsProperty(setting), index);
    // Goes through the virtual method, so a subclass's override sees the value as well. Without a
    // graph the record's own value is read and applied again.
    applySetting(setting, value, index);
}

OVProxyWidget* GfxWindow::proxyItem() const {
    // Null both for a window that is not embedded and for one embedded by another kind of proxy.
    return qobject_cast<OVProxyWidget*>(graphicsProxyWidget());
}

// Does nothing until the window sits in a canvas scene. While a file is loading, the item keeps
// its rectangle and no collision check is requested.
void GfxWindow::loadGraph() {
    OVProxyWidget* item = proxyItem();
    auto* scene = item ? qobject_cast<OVGraphicsScene*>(item->scene()) : nullptr;
    if (!scene) return;
    if (scene->isReloading()) {
        // Drawn again where it stands: its cell was made smaller once, at
        // the first load, and the legend is placed from where it is.
        item->setManualRect(QRectF(item->manualPosition(), item->manualSize()));
    } else if (!scene->isLoadingFile()) {
        const QPointF pos = item->manualPosition();
        const QSizeF size = item->manualSize();
        // An item filling the whole unit square keeps 95 percent of its size, any other 90. A cell
        // at (0.5, 0) sized 0.5 by 1 shrinks to 0.45 by 0.9 and is centred at (0.525, 0.05).
        const double factor = pos == QPointF(0, 0) && size == QSizeF(1, 1) ? 0.95 : 0.9;
        const QSizeF shrunk = size * factor;
        const QPointF centred =
            pos + QPointF(size.width() - shrunk.width(), size.height() - shrunk.height()) * 0.5;
        item->setManualRect(QRectF(centred, shrunk));
    }
    if (OVGraphicsView* view = scene->firstView()) view->updateGraphics();
    if (scene->isLoadingFile()) {
        // A negative pending value leaves the item's stacking as it is.
        if (scene->pendingZValue() >= 0) item->setZValue(scene->pendingZValue());
        return;
    }
    // Asked for last, when the item already has its final rectangle and stacking value.
    item->setZValue(scene->maxZOrderValue());
    emit requestCollisionCheck(item, record ? record->layoutMode : 0);
}

namespace {

// A text field up to its NUL, read as UTF-8.
QString fieldText(const char* field, size_t size) {
    return QString::fromUtf8(field, int(strnlen(field, size)));
}
// Takes the size from the array type, so it accepts real array members only, not pointers.
template <size_t N> QString fieldText(const char (&field)[N]) {
    return fieldText(field, N);
}

QJsonObject fontObject(const fontType& font) {
    return QJsonObject{{"font-face", fieldText(font.face)}, {"font-size", font.size}};
}

QJsonObject textObject(const plotText& text) {
    QJsonObject o = fontObject(text.font);
    o["color"] = fieldText(text.color);
    o["interpreter"] = text.interpreter;
    // An empty text leaves the key out, so a reader must accept its absence.
    if (text.text[0]) o["text"] = fieldText(text.text);
    return o;
}

QJsonObject lineObject(const plotLine& line) {
    return QJsonObject{
        {"style", line.style}, {"width", line.width}, {"color", fieldText(line.color)}};
}

QJsonObject axisObject(const plotAxis& axis, const char* type, int index) {
    return QJsonObject{{"showAxis", axis.showAxis},
                       {"ticInterval", axis.ticInterval},
                       {"ticMajor", axis.ticMajor},
                       {"ticMinor", axis.ticMinor},
                       {"ticLabelAngle", axis.ticLabelAngle},
                       {"firstLabeled", axis.firstLabeled},
                       {"ticLabelFormat", fieldText(axis.ticLabelFormat)},
                       {"rangeMin", axis.rangeMin},
                       {"rangeMax", axis.rangeMax},
                       {"ticsPosition", axis.ticsPosition},
                       {"label", textObject(axis.label)},
                       {"numbers", textObject(axis.numbers)},
                       {"line", lineObject(axis.line)},
                       {"gridLine", lineObject(axis.gridLine)},
                       {"minorGridline", lineObject(axis.minorGridline)},
                       {"type", type},
                       {"index", index}};
}

// A data object of `length` elements: label texts or numbers. Of the
// numbers only the first `stored` are in the array; the rest are written as
// null, which reads back as missing values.
QJsonObject dataObject(uint64_t length, const void* data, bool labels, uint64_t stored) {
    // The length is written even without data; the missing "data" key then tells the two cases
    // apart.
    QJsonObject o{{"length", qint64(length)}};
    if (!data) return o;
    QJsonArray values;
    if (labels) {
        // A null label becomes an empty string, which keeps the later labels at their index.
        const auto* texts = static_cast<const char* const*>(data);
        for (uint64_t i = 0; i < length; ++i)
            values.append(texts[i] ? QString::fromUtf8(texts[i]) : QString());
    } else {
        const auto* numbers = static_cast<const double*>(data);
        for (uint64_t i = 0; i < length; ++i)
            values.append(i < stored ? QJsonValue(numbers[i]) : QJsonValue());
    }
    o["data"] = values;
    return o;
}

QJsonObject dataObject(uint64_t length, const void* data, bool labels) {
    return dataObject(length, data, labels, length);
}

// The x and y data of a grid (contour, surface) hold only its first and
// last coordinate, while the lengths count its columns and rows: reading
// `length` numbers would run past the two. The two are written, then nulls
// up to the length, so that the reader keeps the grid's size.
QJsonObject axisData(const qwtCurve& c, uint64_t length, const void* data, bool labels) {
    // For a contour with 50 columns, two numbers and 48 nulls are written. Label texts are not
    // shortened, so a labelled grid axis needs one text per column or row.
    const bool grid = c.graphType == GRAPH_CONTOUR || c.graphType == GRAPH_SURFACE;
    return dataObject(length, data, labels,
                      grid && !labels ? std::min<uint64_t>(length, 2) : length);
}

// A picture curve's x data are the bytes of a vector file in 8-byte words:
// read as numbers, words that are not finite doubles would come back as
// missing values, so the bytes are written whole, as base64 text.
QJsonObject pictureData(const qwtCurve& c) {
    QJsonObject o{{"length", qint64(c.xLength)}};
    if (!c.xData) return o;
    // The length counts words, not bytes: 3 words give 24 bytes and 32 base64 characters.
    const QByteArray bytes(static_cast<const char*>(c.xData), qsizetype(c.xLength * 8));
    o["base64"] = QString::fromLatin1(bytes.toBase64());
    return o;
}

QJsonObject curveObject(const qwtCurve& c) {
    QJsonObject o{{"graphType", c.graphType},
                  {"groupId", c.groupId},
                  {"legText", fieldText(c.legText)},
                  {"lineColor", fieldText(c.lineColor)},
                  {"fillColor", fieldText(c.fillColor)},
                  {"fillPattern", c.fillPattern},
                  {"fillOpacity", c.fillOpacity},
                  {"lineThick", c.lineThick},
                  {"lineStyle", c.lineStyle},
                  {"lineSymbol", c.lineSymbol},
                  {"symbolSize", c.symbolSize},
                  {"symbolLineColor", fieldText(c.symbolLineColor)},
                  {"symbolThick", c.symbolThick},
                  {"barStacked", c.barStacked},
                  {"barWidth", c.barWidth},
                  {"jitterRange", c.jitterRange},
                  {"boxGroupSpacing", c.boxGroupSpacing},
                  {"showMissGap", c.showMissGap},
                  {"tsTimeUnit", c.tsTimeUnit},
                  {"whichYAxis", c.whichYAxis},
                  {"whichXAxis", c.whichXAxis},
                  {"useStringLabelsX", c.useStringLabelsX},
                  {"useStringLabelsY", c.useStringLabelsY},
                  {"groupingBehavior", c.groupingBehavior}};
    // An empty dimension gets no key at all. Data of a picture curve are taken as file bytes only
    // when the x labels flag is 0; otherwise they are label texts.
    if (c.xLength > 0)
        o["x"] = c.graphType == GRAPH_SURFACE_2D && c.useStringLabelsX == 0
                     ? pictureData(c)
                     : axisData(c, c.xLength, c.xData, c.useStringLabelsX != 0);
    if (c.yLength > 0) o["y"] = axisData(c, c.yLength, c.yData, c.useStringLabelsY != 0);
    // Unlike x and y, these arrays must hold as many numbers as their length says, for grids too.
    if (c.zLength > 0) o["z"] = dataObject(c.zLength, c.zData, false);
    if (c.vLength > 0) o["v"] = dataObject(c.vLength, c.vData, false);
    return o;
}

} // namespace

// Keys already in the object stay unless they have the same name; without a record it is left as
// it was.
void GfxWindow::writeJson(QJsonObject& o) const {
    if (!record) return;
    const qwtGraph& g = *record;
    o["bkgColor"] = fieldText(g.bkgColor);
    o["curveCount"] = g.curveCount;
    o["contour"] = QJsonObject{{"contourLabelsShow", g.contourLabelsShow},
                               {"contourLabelsFormat", g.contourLabelsFormat},
                               {"contourLabelsPrecision", g.contourLabelsPrecision},
                               {"contourLabelsFont", fontObject(g.contourLabelsFont)}};
    // Written even when the levels themselves are absent, so the count alone does not promise a
    // "zLevels" array.
    o["zLevelCount"] = g.zLevelCount;
    if (g.zLevels && g.zLevelCount > 0) {
        QJsonArray levels;
        for (int i = 0; i < g.zLevelCount; ++i) levels.append(g.zLevels[i]);
        o["zLevels"] = levels;
    }
    o["surface"] = QJsonObject{{"surfaceWireframeShow", g.surfaceWireframeShow},
                               {"surfaceLighting", g.surfaceLighting},
                               {"surfaceCameraAngle", g.surfaceCameraAngle},
                               {"surfaceZoomLevel", g.surfaceZoomLevel}};
    if (g.zColors && g.zColorCount > 0) {
        QJsonArray colours;
        for (int i = 0; i < g.zColorCount; ++i)
            colours.append(g.zColors[i] ? QString::fromUtf8(g.zColors[i]) : QString());
        o["zColors"] = colours;
    }
    o["title"] = textObject(g.title);
    o["legend"] = QJsonObject{{"title", textObject(g.legendTitle)},
                              {"item", textObject(g.legendItem)},
                              {"border", lineObject(g.legendBorder)},
                              {"background", QJsonObject{{"color", fieldText(g.legendBgColor)},
                                                         {"opacity", g.legendOpacity}}},
                              {"orientation", g.legendPositionOrientation}};
    QJsonArray axes;
    // The order is x 0, y 0, x 1, y 1, then z; each entry also carries its type and index, so it
    // can be identified without its position.
    for (int index = 0; index < 2; ++index) {
        axes.append(axisObject(g.xAxis[index], "x-axis", index));
        axes.append(axisObject(g.yAxis[index], "y-axis", index));
    }
    axes.append(axisObject(g.zAxis, "z-axis", 0));
    o["axes"] = axes;
    QJsonArray curves;
    for (int i = 0; g.curves && i < g.curveCount; ++i) curves.append(curveObject(g.curves[i]));
    o["curves"] = curves;
}
