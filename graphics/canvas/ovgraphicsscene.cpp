/*
 * Keeps a canvas's graphs, legends, shapes and text boxes as proxies around widgets; records, JSON
 * and mouse drawing all reach the scene through addGraphicItem. Positions and sizes given to it
 * are fractions of the scene rectangle, while charts and the mouse work in scene units, so many
 * methods divide by the scene's size. A mouse press sets currentItem and the start geometries,
 * moves go to that item, and the release compares geometries and fills the undo stack. Graph
 * windows call back by signals to add and place their legends and to clear away graphs they cover.
 * currentItem, startGeometries and the undo commands refer to items by pointer, so code that
 * deletes items has to keep them in step.
 */
#include "canvas/ovgraphicsscene.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QSet>
#include <QtGui/QBrush>
#include <QtGui/QClipboard>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsEllipseItem>
#include <QtWidgets/QGraphicsLineItem>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsSceneContextMenuEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsSceneWheelEvent>
#include <QtWidgets/QMenu>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLabel>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "canvas/legendgraphicsview.h"
#include "canvas/gfxwindow2d.h"
#include "canvasbase/iconfactory.h"
#include "canvas/sceneactions.h"
#include "chartinterface/iovchart.h"
#include "canvas/ovgraphellipse.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphline.h"
#include "canvas/ovgraphrect.h"
#include "canvas/ovgraphtextitem.h"
#include "canvasbase/scenesettings.h"
#include "graph_records.h"

namespace {
// Legend placement: margin inside the plot area, z above the graph, the
// extra height a bottom legend takes off its graph.
constexpr double LEGEND_MARGIN = 0.02;
// Added to a graph's z for its own legend, in updateLegendPosition as well as in refreshGraph.
constexpr double LEGEND_Z = 0.1;
// The step that lifts a shape, text box or foreign legend above a newly placed graph. It is
// smaller than LEGEND_Z, so such an item still lies below that graph's own legend: with the graph
// at 0, 0.01 against 0.1.
constexpr double COVERED_Z = 0.01;
constexpr double BOTTOM_TRIM = 0.01;
} // namespace

// The scene starts as a unit square at the origin, where fractions of the scene and scene
// coordinates are the same thing. The conversions below rely on the origin staying at (0, 0), for
// they divide by the size without subtracting a corner.
OVGraphicsScene::OVGraphicsScene(QObject* parent) : QGraphicsScene(0, 0, 1, 1, parent) {
    setBackgroundBrush(QBrush(QColor("#ffffff")));
    // Signal to signal: whatever emits itemDeleted asks for the settings to be cleared as well, so
    // the deleting methods don't emit that themselves.
    connect(this, &OVGraphicsScene::itemDeleted, this, &OVGraphicsScene::requestSettingsClear);
    createContextMenu();
}

OVGraphicsScene::~OVGraphicsScene() {
    // The undo commands may refer to items: they go before the items do.
    undos.clear();
    // Both menus are created without a parent, so they are deleted by hand. Their actions are
    // children of the scene and go with it.
    delete sceneMenu;
    delete itemMenu;
}

// Collects the proxies topmost first and leaves out other items, such as the rubber bands of a
// drawing in progress. The list is a copy, so a caller may delete items while it walks through it.
QList<OVProxyWidget*> OVGraphicsScene::proxies() const {
    QList<OVProxyWidget*> result;
    for (QGraphicsItem* item : items(Qt::DescendingOrder))
        if (auto* p = dynamic_cast<OVProxyWidget*>(item)) result << p;
    return result;
}

// Null without a view, and also when the first view is of another class; callers test the result
// before use.
OVGraphicsView* OVGraphicsScene::firstView() const {
    const QList<QGraphicsView*> all = views();
    return all.isEmpty() ? nullptr : qobject_cast<OVGraphicsView*>(all.first());
}

void OVGraphicsScene::setMode(Mode mode) {
    currentMode = mode;
    for (OVProxyWidget* p : proxies()) p->handleModeChange(mode);
}

// The flag goes up even for null settings: while it is set, checkItemCollisions does nothing, so
// the graphs of a file don't remove each other as they load. The legend rectangle waits for the
// next updateLegendPosition.
void OVGraphicsScene::setTempFileOptions(const SceneSettings* settings) {
    loadingFile = true;
    if (!settings) return;
    pendingLegend =
        QRectF(settings->legendX, settings->legendY, settings->legendW, settings->legendH);
    pendingZ = settings->zOrder;
}

// The base class's slot is not virtual: this one hides it, so that currentItem is dropped together
// with the selection. A call through a QGraphicsScene pointer would leave currentItem set.
void OVGraphicsScene::clearSelection() {
    currentItem = nullptr;
    QGraphicsScene::clearSelection();
}

void OVGraphicsScene::undo() {
    if (undos.canUndo()) undos.undo();
}

void OVGraphicsScene::redo() {
    if (undos.canRedo()) undos.redo();
}

// Wraps a widget in a proxy, connects it and puts it on the scene. Position and size are fractions
// of the scene rectangle, not pixels: a box of 120 by 30 on a scene of 800 by 600 is passed as
// 0.15 by 0.05.
OVProxyWidget* OVGraphicsScene::addGraphicItem(QWidget* widget, OVProxyWidget::ItemType type,
                                               const QPointF& position, const QSizeF& size) {
    auto* item = new OVProxyWidget(this);
    item->setItemType(type);
    item->setWidget(widget);
    connect(item, &OVProxyWidget::cursorChanged, this, &OVGraphicsScene::setViewportCursor);
    connect(item, &OVProxyWidget::requestGraphSettings, this,
            [this](OVProxyWidget* i) { showGraphSettings(i); });
    // Each item is drawn once into a pixmap and blitted while items move
    // over it: the view repaints whole, and a chart of many points or a text
    // box would otherwise redraw itself at each mouse move of a drag. The
    // widget's own updates and new sizes renew the pixmap.
    item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    // Each item starts as a pair of its own; addLegendItem afterwards replaces a legend's number
    // with that of its graph.
    item->setPairId(nextItemId++);
    item->setManualPosition(position);
    item->setManualSize(size);
    addItem(item);
    item->adjustSize();
    // Only 2-D graph windows are wired up here. The newest becomes lastGraphWindow, against which
    // annotations in data coordinates are placed, so a graph has to be added before its
    // annotations.
    if (auto* window = qobject_cast<GfxWindow2D*>(widget)) {
        lastGraphWindow = window;
        connect(window, &GfxWindow2D::needRefresh, this, &OVGraphicsScene::refreshGraph);
        connect(window, &GfxWindow::requestCollisionCheck, this,
                &OVGraphicsScene::checkItemCollisions);
        connect(window, &GfxWindow::requestAddLegendItem, this, &OVGraphicsScene::addLegendItem);
        connect(window, &GfxWindow::requestUpdateLegendPosition, this,
                &OVGraphicsScene::updateLegendPosition);
        // When destroyed is emitted, the window's derived parts are already gone. The handler
        // therefore only compares the address and calls nothing on the window.
        connect(window, &QObject::destroyed, this, [this, window] {
            if (lastGraphWindow == window) lastGraphWindow = nullptr;
        });
    }
    return item;
}

// Finds the topmost item under a scene position. The outputs are written only on a hit, so callers
// set both to null first. A hit on an item that is no proxy ends the search with proxy left as it
// was.
void OVGraphicsScene::getItemAt(const QPointF& position, OVProxyWidget*& proxy,
                                QGraphicsItem*& item) const {
    for (QGraphicsItem* candidate : items(Qt::DescendingOrder)) {
        if (!candidate->sceneBoundingRect().contains(position)) continue;
        auto* p = dynamic_cast<OVProxyWidget*>(candidate);
        if (!p) {
            item = candidate;
            return;
        }
        if (!p->isVisible()) continue;
        if (p->itemType() == OVProxyWidget::ShapeItem) {
            // A shape counts only where its selection area is: elsewhere in its bounding rectangle
            // the search goes on to the item below, so that a graph under a large shape can still
            // be clicked.
            auto* shape = qobject_cast<OVGraphShape*>(p->widget());
            const QPointF local = p->mapFromScene(position);
            // The handles of a selected shape can lie outside its selection area. Without this
            // test a press on one would pass through to the item below and the shape could not be
            // resized there.
            const bool onHandle =
                p->isSelected() && p->isInResizeArea(local) != OVProxyWidget::NoResizePoint;
            if (shape && !shape->inSelectionArea(local) && !onHandle) continue;
        }
        item = candidate;
        proxy = p;
        return;
    }
}

// The pointer is compared with those of the living items and not followed, so it may belong to an
// item that has since been deleted.
bool OVGraphicsScene::widgetExists(const OVProxyWidget* item) const {
    for (OVProxyWidget* p : proxies())
        if (p == item) return true;
    return false;
}

// A z just above the highest item, or 0 for an empty scene: items at 0 and 0.1 give 0.11. Items
// that are no proxies count too.
double OVGraphicsScene::maxZOrderValue() const {
    const QList<QGraphicsItem*> all = items();
    if (all.isEmpty()) return 0;
    // Starting from minus infinity rather than 0 keeps the result right when each z is negative:
    // items at -0.5 and -0.2 give -0.19.
    double z = -std::numeric_limits<double>::infinity();
    for (QGraphicsItem* i : all) z = std::max(z, i->zValue());
    return z + 0.01;
}

// The counterpart for the back: 0.01 below the lowest item, so items at 0 and 0.1 give -0.01, and
// 0 for an empty scene.
double OVGraphicsScene::minZOrderValue() const {
    const QList<QGraphicsItem*> all = items();
    if (all.isEmpty()) return 0;
    double z = std::numeric_limits<double>::infinity();
    for (QGraphicsItem* i : all) z = std::min(z, i->zValue());
    return z - 0.01;
}

void OVGraphicsScene::setTempHighlight(OVProxyWidget* item, bool on) {
    // Called at every mouse move: only the items whose outline changes are
    // repainted, so that the others keep their cached pixmaps.
    for (OVProxyWidget* p : proxies()) {
        // At most one item is highlighted; a null item, or on being false, puts out the outline
        // that was lit.
        const bool highlighted = item && p == item ? on : false;
        if (p->isHighlighted() == highlighted) continue;
        p->setHighlighted(highlighted);
        p->update();
    }
}

// Makes the widget for a shape kind, without a parent; addGraphicItem then puts it in a proxy.
// Kind 3 is a line with an arrow head at its end here, for JSON and mouse drawing, but a text box
// in an annotation record. An unknown kind gives null, which callers working on outside data must
// test.
OVGraphShape* OVGraphicsScene::createShape(int kind) {
    switch (kind) {
    case 0:
        return new OVGraphRect();
    case 1:
        return new OVGraphEllipse();
    case 2:
        return new OVGraphLine();
    case 3: {
        auto* arrow = new OVGraphLine();
        arrow->setArrowEndSize(15);
        return arrow;
    }
    default:
        return nullptr;
    }
}

// Recreates shapes first and labels second. Each widget reads its own properties from its object,
// and the proxy reads its share from the nested "scene" object once the item has been added. A
// shape without a "type" comes out as a rectangle, kind 0.
void OVGraphicsScene::readJsonItems(const QJsonObject& items, int) {
    if (items.contains("shapes")) {
        for (const QJsonValue& v : items["shapes"].toArray()) {
            const QJsonObject o = v.toObject();
            // A type outside the shape kinds makes no shape at all.
            OVGraphShape* shape = createShape(o["type"].toInt(0));
            if (!shape) continue;
            shape->readJson(o);
            OVProxyWidget* item = addGraphicItem(shape, OVProxyWidget::ShapeItem);
            if (o.contains("scene")) item->readJson(o["scene"].toObject());
        }
    }
    if (items.contains("labels")) {
        for (const QJsonValue& v : items["labels"].toArray()) {
            const QJsonObject o = v.toObject();
            auto* text = new OVGraphTextItem();
            text->readJson(o);
            OVProxyWidget* item = addGraphicItem(text, OVProxyWidget::TextItem);
            if (o.contains("scene")) item->readJson(o["scene"].toObject());
        }
    }
}

// Goes from data values to a position in the chart's widget, then through the window's proxy to
// the scene. Without a window or chart the result is (0, 0), which can't be told from a real
// position there.
QPointF OVGraphicsScene::graphDataPointPos(GfxWindow2D* window, const QPointF& point,
                                           const QPair<int, int>& axes,
                                           const QPair<int, int>& types) const {
    if (!window || !window->chart()) return QPointF(0, 0);
    OVProxyWidget* item = window->proxyItem();
    const QPointF local = window->chart()->dataPointPos(point, axes, types);
    return item ? item->mapToScene(local) : local;
}

// Turns a scene position into a fraction of the scene: (400, 150) on 800 by 600 gives (0.5, 0.25).
QPointF OVGraphicsScene::mapDataPointToScene(const QPointF& p) const {
    const QSizeF s = sceneRect().size();
    return QPointF(p.x() / s.width(), p.y() / s.height());
}

// The points may come in any order, as normalized() turns negative sides round. On 800 by 600,
// (600, 300) and (200, 150) give first (0.75, 0.5) with size (-0.5, -0.25), then (0.25, 0.25) with
// size (0.5, 0.25).
QRectF OVGraphicsScene::mapDataPointsToScene(const QPointF& p1, const QPointF& p2) const {
    const QSizeF s = sceneRect().size();
    return QRectF(mapDataPointToScene(p1),
                  QSizeF((p2.x() - p1.x()) / s.width(), (p2.y() - p1.y()) / s.height()))
        .normalized();
}

namespace {
// A colour field of a record: set when its first byte is not NUL, read up to
// its first NUL within the field.
QByteArray fieldBytes(const char* field, size_t size) {
    // A field filled to its last byte holds no NUL; the search is bounded by the field's size and
    // then the whole field is taken.
    const void* nul = memchr(field, 0, size);
    return QByteArray(field, nul ? int(static_cast<const char*>(nul) - field) : int(size));
}
QColor latin1Colour(const char (&field)[GRAPH_COLOR_SIZE]) {
    QColor c;
    c.setNamedColor(QString::fromLatin1(fieldBytes(field, GRAPH_COLOR_SIZE)));
    return c;
}
QColor localColour(const char (&field)[GRAPH_COLOR_SIZE]) {
    QColor c;
    c.setNamedColor(QString::fromLocal8Bit(fieldBytes(field, GRAPH_COLOR_SIZE)));
    return c;
}
// A field that is empty or names no colour leaves the item's own colour:
// an invalid colour would paint black.
bool colourSet(const char (&field)[GRAPH_COLOR_SIZE]) {
    return field[0] != '\0' && latin1Colour(field).isValid();
}
QPointF point(const plotPoint& p) {
    return QPointF(p.x, p.y);
}
} // namespace

// Kind 3 needs only start points and texts. The other kinds need start and end points, and those
// without a shape are dropped in addGraphShape.
QList<OVProxyWidget*> OVGraphicsScene::addGraphAnnotation(plotAnnotation* a) {
    if (!a) return {};
    return a->kind == 3 ? addGraphTextBox(a) : addGraphShape(a);
}

// Makes one shape for each pair of start and end points, with the record's one style for them all.
// A null array or a count below 1 gives an empty list, and the list is shorter than the count when
// the kind has no shape.
QList<OVProxyWidget*> OVGraphicsScene::addGraphShape(plotAnnotation* a) {
    QList<OVProxyWidget*> made;
    if (!a || a->count < 1 || !a->startPoints || !a->endPoints) return made;
    const QPair<int, int> axes(a->xAxisIndex, a->yAxisIndex), types(a->xType, a->yType);
    for (int i = 0; i < a->count; ++i) {
        // The engine passes other kinds on unchecked: they have no shape.
        OVGraphShape* shape = createShape(a->kind);
        if (!shape) continue;
        shape->setOpacity(a->opacity);
        // A negative style or width means not set and leaves the shape's own value. The width is
        // cut to a whole number, so 1.8 becomes 1.
        if (a->lineStyle >= 0) shape->setPenStyle(Qt::PenStyle(a->lineStyle));
        if (a->lineWidth >= 0) shape->setPenWidth(int(a->lineWidth));
        if (colourSet(a->lineColor)) shape->setPenColor(latin1Colour(a->lineColor));
        if (colourSet(a->fillColor)) shape->setBGColor(latin1Colour(a->fillColor));
        // These are references into the record: the swaps below reorder the record's own points,
        // and the position and size further down are taken from the reordered ones.
        plotPoint& start = a->startPoints[i];
        plotPoint& end = a->endPoints[i];
        if (a->kind == 2) {
            bool horizontal, vertical;
            if (!a->sceneCoordinates) {
                // Data coordinates: y runs up.
                const bool right = start.x <= end.x, up = end.y > start.y;
                // The box has lost the direction of the line, so two flags carry it: horizontal
                // for the rising diagonal, vertical for an end above the start. From (1, 1) to (3,
                // 2) both are set; from (3, 2) to (1, 1) only horizontal is.
                horizontal = right ? up : !up;
                vertical = up;
            } else {
                // Canvas fractions, y down: the points become the top-left
                // and bottom-right corners, the flags tell the diagonal.
                const bool swapX = start.x > end.x, swapY = start.y > end.y;
                if (swapX) std::swap(start.x, end.x);
                if (swapY) std::swap(start.y, end.y);
                // Exactly one swap means the rising diagonal. From (0.1, 0.5) to (0.4, 0.2) only y
                // is swapped: both flags are set and the corners become (0.1, 0.2) and (0.4, 0.5).
                // The flags agree with those of the data branch for a line that looks the same.
                horizontal = swapX != swapY;
                vertical = swapY;
            }
            shape->setMirroredHorizontal(horizontal);
            shape->setMirroredVertical(vertical);
            if (auto* line = qobject_cast<OVGraphLine*>(shape)) {
                line->setArrowStartSize(double(a->arrowStartSize));
                line->setArrowEndSize(double(a->arrowEndSize));
            }
        }
        QPointF position, size;
        if (!a->sceneCoordinates) {
            // Data points are converted with the scales of the last graph added. Without such a
            // graph the conversion falls back to (0, 0).
            position = annotationDataPosition(lastGraphWindow, point(start), axes, types);
            size = annotationDataPosition(lastGraphWindow, point(end), axes, types);
        } else {
            // The end point is the opposite corner.
            position = point(start);
            size = point(end) - point(start);
        }
        OVProxyWidget* item =
            addGraphicItem(shape, OVProxyWidget::ShapeItem, position, QSizeF(size.x(), size.y()));
        // Only an item in data coordinates is given its window, axes and types; one in canvas
        // fractions has no tie to a graph.
        if (!a->sceneCoordinates)
            item->setDataPoints(lastGraphWindow, qMakePair(point(start), point(end)), axes, types);
        made.append(item);
    }
    return made;
}

// Makes one text box for each start point; end points are not read. A box's size comes from its
// text, so the font, interpreter and text are set before it is measured.
QList<OVProxyWidget*> OVGraphicsScene::addGraphTextBox(plotAnnotation* a) {
    QList<OVProxyWidget*> made;
    if (!a || a->count < 1 || !a->startPoints) return made;
    const QPair<int, int> axes(a->xAxisIndex, a->yAxisIndex), types(a->xType, a->yType);
    const QSizeF scene = sceneRect().size();
    for (int i = 0; i < a->count; ++i) {
        auto* box = new OVGraphTextItem();
        // A missing text array or a null entry gives an empty box rather than skipping the point,
        // so the list keeps one item for each point.
        const QString text =
            a->texts && a->texts[i] ? QString::fromLocal8Bit(a->texts[i]) : QString();
        box->setOpacity(a->opacity);
        // The origin codes 0 to 2 are taken over; a larger one leaves the box's own origin. The
        // interpreter further down follows the same rule.
        if (a->originHorizontalPosition < 3)
            box->setOriginHorizontalPosition(a->originHorizontalPosition);
        if (a->originVerticalPosition < 3)
            box->setOriginVerticalPosition(a->originVerticalPosition);
        if (a->lineStyle >= 0) box->setBorderStyle(a->lineStyle);
        if (a->lineWidth >= 0) box->setBorderWidth(int(a->lineWidth));
        if (colourSet(a->lineColor)) box->setBorderColor(localColour(a->lineColor));
        if (colourSet(a->fillColor)) box->setBGColor(localColour(a->fillColor));
        if (colourSet(a->textStyle.color)) box->setColor(localColour(a->textStyle.color));
        // Without a face name the box keeps its own font, and the record's size is not used
        // either. Otherwise the font travels as a string, with normal weight and upright.
        if (a->textStyle.font.face[0]) {
            QFont font(QString::fromLocal8Bit(
                fieldBytes(a->textStyle.font.face, sizeof a->textStyle.font.face)));
            font.setPointSize(a->textStyle.font.size);
            font.setWeight(QFont::Normal);
            font.setItalic(false);
            box->setTextFont(font.toString());
        }
        if (a->textStyle.interpreter < 3) box->setInterpreter(a->textStyle.interpreter);
        if (a->alignmentKey >= 0) box->setAlignmentKey(a->alignmentKey);
        box->setHtml(text);
        const QSizeF pixels = box->boxSizeForText(a->lineWidth);
        const QPointF start = point(a->startPoints[i]);
        const QPointF position = a->sceneCoordinates
                                     ? start
                                     : annotationDataPosition(lastGraphWindow, start, axes, types);
        OVProxyWidget* item = addGraphicItem(
            box, OVProxyWidget::TextItem, position,
            QSizeF(pixels.width() / scene.width(), pixels.height() / scene.height()));
        // A text box hangs on one data point; the second of the pair is only a filler.
        if (!a->sceneCoordinates)
            item->setDataPoints(lastGraphWindow, qMakePair(start, QPointF(0, 0)), axes, types);
        // The proxy takes its size in pixels here, while the same size went to addGraphicItem as a
        // fraction of the scene.
        item->resize(pixels);
        made.append(item);
    }
    return made;
}

// Data values to a scene position to a fraction of the scene, the unit that addGraphicItem
// expects.
QPointF OVGraphicsScene::annotationDataPosition(GfxWindow2D* window, const QPointF& p,
                                                const QPair<int, int>& axes,
                                                const QPair<int, int>& types) const {
    return mapDataPointToScene(graphDataPointPos(window, p, axes, types));
}

// Maps the scene to the range -1 to 1 with y running up: on 800 by 600, (0, 0) gives (-1, 1), the
// middle (400, 300) gives (0, 0) and (800, 600) gives (1, -1). The coordinates are first narrowed
// to float precision.
QPointF OVGraphicsScene::pixelPosToViewPos(const QPointF& p) const {
    const QSizeF s = sceneRect().size();
    const double x = float(p.x()), y = float(p.y());
    return QPointF(2 * x / s.width() - 1, 1 - 2 * y / s.height());
}

// Draws the z values of the record's first curve as a grey picture, row after row, one pixel to a
// value. The label is made without a parent and is handed to the caller; without usable data it
// comes back with a null pixmap.
QLabel* OVGraphicsScene::addGraphImage(const qwtGraph* graph) {
    QVector<QRgb> greys(256);
    for (int i = 0; i < 256; ++i) greys[i] = qRgb(i, i, i);
    const qwtCurve* curve =
        graph && graph->curves && graph->curveCount > 0 ? graph->curves : nullptr;
    // The grid never reaches past the z data: a picture whose data is
    // shorter than its rows and columns keeps only its whole rows.
    constexpr uint64_t MAX_SIDE = 32767;
    const uint64_t columns = curve && curve->zData ? std::min(curve->xLength, MAX_SIDE) : 0;
    // The test on columns also keeps the division from a zero. With 100 columns, 50 rows asked for
    // and 1230 values, 12 rows are drawn and the last 30 values are left out.
    const uint64_t rows =
        columns ? std::min({curve->yLength, MAX_SIDE, curve->zLength / columns}) : 0;
    const int w = int(columns), h = int(rows);
    std::vector<uchar> pixels(size_t(w + w % 4) * size_t(h), 0);
    for (size_t at = 0; at < size_t(w) * size_t(h); ++at) {
        // Truncated to a whole number whose low 8 bits are the level.
        const double v = curve->zData[at];
        // fmod keeps the sign of its first operand, hence the 256 added below: 300 gives 44, and
        // -1.5 is cut to -1 and ends as 255. NaN and infinities become 0, since converting them to
        // an integer would be undefined.
        const double level = std::isfinite(v) ? std::fmod(std::trunc(v), 256.0) : 0;
        pixels[at] = uchar(int(level < 0 ? level + 256 : level));
    }
    QImage image;
    if (w > 0 && h > 0) {
        // The rows are packed without padding, so the line length w is given explicitly. The image
        // made on the buffer only borrows it: copy() gives it pixels of its own before the vector
        // goes at the end of the method.
        image = QImage(pixels.data(), w, h, w, QImage::Format_Indexed8).copy();
        image.setColorCount(256);
        image.setColorTable(greys);
    }
    auto* label = new QLabel();
    label->setPixmap(QPixmap::fromImage(image));
    return label;
}

void OVGraphicsScene::showGraphSettings(OVProxyWidget* item, bool force) {
    emit requestSettingsShow(item, force);
}

void OVGraphicsScene::showActiveGraphSettings() {
    showGraphSettings(currentItem, true);
}

// Called at mouse moves, so the cursor is set only when its shape changes. Only the first view is
// served.
void OVGraphicsScene::setViewportCursor(const QCursor& cursor) {
    const QList<QGraphicsView*> all = views();
    if (all.isEmpty()) return;
    QWidget* viewport = all.first()->viewport();
    if (viewport->cursor().shape() != cursor.shape()) viewport->setCursor(cursor);
}

void OVGraphicsScene::addLegendItem(QWidget* legend, OVProxyWidget* graphItem) {
    if (!legend || !graphItem) return;
    OVProxyWidget* item = addGraphicItem(legend, OVProxyWidget::LegendItem);
    item->setWindowFlags(Qt::FramelessWindowHint);
    legend->setMinimumSize(20, 20);
    // Replaces the number that addGraphicItem gave. The shared one makes legend and graph a pair,
    // by which checkItemCollisions knows a graph's own legend and leaves it alone.
    item->setPairId(graphItem->pairId());
}

// Judged by the first curve alone; a null item, another widget or a graph without curves is of no
// type.
bool OVGraphicsScene::isGraphOfType(OVProxyWidget* graphItem, int type) {
    const auto* window = graphItem ? qobject_cast<GfxWindow*>(graphItem->widget()) : nullptr;
    const qwtGraph* g = window ? window->graph() : nullptr;
    return g && g->curves && g->curveCount > 0 && g->curves[0].graphType == type;
}

// Places a graph's legend and, for a legend outside, takes its room off the graph. All lengths are
// fractions of the scene, plotArea being in pixels within the graph item. The placement codes run
// 0 right, 1 centre, 2 left; 0 top, 1 middle, 2 bottom; and inside is 0 within the plot area, 1
// outside it, 2 at data values.
void OVGraphicsScene::updateLegendPosition(OVProxyWidget* graphItem, const QRectF& plotArea) {
    if (!graphItem) return;
    OVProxyWidget* legend = graphItem->legendProxyWidget();
    if (!legend) return;
    const double W = sceneRect().width(), H = sceneRect().height();
    QPointF lp = legend->manualPosition();
    QSizeF ls = legend->manualSize();
    // A rectangle from a loaded file wins over the placement codes. One whose corner is exactly
    // (0, 0), or whose width or height is not positive, counts as absent.
    const bool fromFile = pendingLegend.topLeft() != QPointF(0, 0) && pendingLegend.width() > 0 &&
                          pendingLegend.height() > 0;
    if (fromFile) {
        lp = pendingLegend.topLeft();
        ls = pendingLegend.size();
        // Used once: later calls work out the place from the codes again.
        pendingLegend = QRectF(0, 0, -1, -1);
    } else {
        // Must come before the geometry is read. The cases below take room off the graph and store
        // the result, so starting from an already reduced size would shrink the graph further at
        // each call.
        graphItem->resetSize();
        double Gx = graphItem->manualPosition().x(), Gy = graphItem->manualPosition().y();
        double Gw = graphItem->manualSize().width(), Gh = graphItem->manualSize().height();
        const double px = plotArea.x(), py = plotArea.y();
        const double pw = plotArea.width(), ph = plotArea.height();
        // The margins between the graph's edges and its plot area. With W 800, a graph 0.5 wide
        // and a plot area from pixel 60 to 360, ml is 0.075 and mr is 0.5 - 0.45 = 0.05.
        const double ml = px / W, mr = Gw - (px + pw) / W;
        const double mt = py / H;
        const QWidget* w = legend->widget();
        double Lw = (w ? w->width() : 0) / W, Lh = (w ? w->height() : 0) / H;
        double Lx = Gx, Ly = Gy;
        legend->clear();
        const OVProxyWidget::LegendPlacement place = legend->legendPlacement();
        const int vertical = int(place.vertical);
        int horizontal = int(place.horizontal);
        int inside = int(place.inside);
        // A contour graph's legend is the row of its levels, as wide as the
        // plot: inside it, at the top or the bottom, it would lie over the
        // level lines and their labels. The graph gives up the row's height
        // instead, as for a centred legend outside; at the top also a
        // margin, which keeps the top tick label clear of the row.
        double gap = 0;
        if (inside == 0 && (vertical == 0 || vertical == 2) && w && w->width() > w->height() &&
            isGraphOfType(graphItem, GRAPH_CONTOUR)) {
            inside = 1;
            // Centred, so that the vertical switch takes the row's height off the graph while the
            // horizontal one leaves its width alone.
            horizontal = 1;
            gap = vertical == 0 ? LEGEND_MARGIN : 0;
            // The margin counts as legend height only while the graph makes room, and comes off
            // again in the final size: a row 0.05 high at the top pushes the graph down by 0.07
            // and stays 0.05 high.
            Lh += gap;
        }
        // A polar graph's angle numbers stand around its circle, up to the
        // corners of the plot area: a legend inside a corner would cover
        // the diagonal ones (45, 135, ...) on a small or dense picture. It
        // goes outside at the same corner: a row above or below the graph,
        // which gives up the row's height, or a column beside it, which
        // gives up the column's width.
        bool row = false;
        if (inside == 0 && (vertical == 0 || vertical == 2) &&
            (horizontal == 0 || horizontal == 2) && w && isGraphOfType(graphItem, GRAPH_POLAR)) {
            inside = 1;
            // A legend wider than high becomes a row. A taller one follows the ordinary outside
            // cases, which take its width off the graph.
            row = w->width() > w->height();
        }
        // The placement values are data coordinates in this case, so they are passed on as they
        // are and not as the truncated codes. The graph gives up no room, and its manual geometry
        // is not written.
        if (inside == 2) {
            legend->setManualSize(QSizeF(Lw, Lh));
            legend->setDataPoints(
                lastGraphWindow,
                qMakePair(QPointF(place.vertical, place.horizontal), QPointF(0, 0)),
                qMakePair(0, 0), qMakePair(1, 1));
            legend->setZValue(graphItem->zValue() + LEGEND_Z);
            if (OVGraphicsView* view = firstView()) view->updateGraphics();
            return;
        }
        const bool outside = inside == 1;
        switch (horizontal) {
        case 0:
            if (row) {
                Lx = Gx + Gw - Lw - LEGEND_MARGIN;
            } else if (outside) {
                // The graph is narrowed first, so its new right edge is where the legend begins:
                // Gx 0.1, Gw 0.8 and Lw 0.15 give Gw 0.65 and Lx 0.75.
                Gw -= Lw;
                Lx = Gx + Gw;
            } else {
                Lx = Gx + (px + pw) / W - Lw - LEGEND_MARGIN;
            }
            break;
        case 1:
            // Centres on the plot area, not on the whole graph: half of ml - mr is the distance
            // between the two centres. With Gx 0, Gw 0.5, ml 0.075, mr 0.05 and Lw 0.1, Lx is
            // 0.2125, and the legend's centre 0.2625 is that of a plot from 0.075 to 0.45.
            Lx = Gx + (Gw - Lw + ml - mr) / 2;
            break;
        case 2:
            if (row) {
                Lx = Gx + LEGEND_MARGIN;
            } else if (outside) {
                // The legend takes the graph's old left edge, so Lx has to be read before Gx
                // moves: from Gx 0.1 and Gw 0.8 with Lw 0.15 come Lx 0.1, Gx 0.25 and Gw 0.65.
                Gw -= Lw;
                Lx = Gx;
                Gx += Lw;
            } else {
                Lx = Gx + ml + LEGEND_MARGIN;
            }
            break;
        default:
            break;
        }
        switch (vertical) {
        case 0:
            if (!outside)
                Ly = Gy + mt + LEGEND_MARGIN;
            else if (horizontal == 1 || row) {
                // The same at the top: the legend takes the old upper edge and the graph moves
                // down by Lh, its lower edge staying where it was.
                Gh -= Lh;
                Ly = Gy;
                Gy += Lh;
            } else {
                // A column beside the graph has already taken width, so the height stays and only
                // the upper edges are lined up.
                Ly = Gy;
            }
            break;
        case 1:
            Ly = Gy + (Gh - Lh) / 2;
            break;
        case 2:
            if (!outside) {
                Ly = Gy + (py + ph) / H - Lh - LEGEND_MARGIN;
            } else if (horizontal == 1 || row) {
                Gh -= Lh;
                // Ly is fixed before the trim, which thereby opens a small gap above the legend:
                // from Gy 0, Gh 1 and Lh 0.1 come Ly 0.9 and Gh 0.89.
                Ly = Gy + Gh;
                Gh -= BOTTOM_TRIM;
            } else {
                Ly = Gy + Gh - Lh;
                Gh -= BOTTOM_TRIM;
            }
            break;
        default:
            break;
        }
        graphItem->setManualPosition(QPointF(Gx, Gy));
        graphItem->setManualSize(QSizeF(Gw, Gh));
        lp = QPointF(Lx, Ly);
        ls = QSizeF(Lw, Lh - gap);
    }
    legend->setManualPosition(lp);
    legend->setManualSize(ls);
    legend->setZValue(graphItem->zValue() + LEGEND_Z);
    if (OVGraphicsView* view = firstView()) view->updateGraphics();
}

// Clears the way for a new graph. With type 1 the other graphs that collide with the item are
// deleted, with type 0 the other graphs wherever they stand; other types do nothing. Items that
// are no graphs are raised above the new one instead. It stays idle while a file or a graph is
// being loaded, since graphs must not delete each other then.
void OVGraphicsScene::checkItemCollisions(OVProxyWidget* item, int subPlotType) {
    if (!item || loadingFile || reloading || (subPlotType != 0 && subPlotType != 1)) return;
    const QList<QGraphicsItem*> candidates = subPlotType == 1
                                                 ? item->collidingItems(Qt::IntersectsItemShape)
                                                 : items(Qt::DescendingOrder);
    // Deleting a graph also deletes its partners, which may still be waiting in the candidate
    // list. The addresses recorded here are checked before a candidate is touched, so a deleted
    // one is neither read nor deleted twice.
    QSet<QGraphicsItem*> destroyed;
    auto destroy = [&](OVProxyWidget* p) {
        if (destroyed.contains(p)) return;
        destroyed.insert(p);
        if (currentItem == p) currentItem = nullptr;
        removeItem(p);
        delete p;
    };
    for (QGraphicsItem* candidate : candidates) {
        if (destroyed.contains(candidate)) continue;
        auto* p = dynamic_cast<OVProxyWidget*>(candidate);
        if (!p || p->pairId() == item->pairId()) continue;
        if (p->itemType() == OVProxyWidget::GraphItem) {
            for (OVProxyWidget* member : p->pairProxyWidgets(true)) destroy(member);
            destroy(p);
        } else {
            p->setZValue(item->zValue() + COVERED_Z);
        }
    }
    // When no graph had to go, the undo history stays as it is.
    if (destroyed.isEmpty()) return;
    // Start geometries and undo commands may point at the items just deleted, so both are emptied.
    startGeometries.clear();
    undos.clear();
    // With the history gone, no undo can bring a hidden item back, so hidden items are deleted for
    // good. A hidden legend stays: it may only be switched off.
    for (OVProxyWidget* p : proxies())
        if (!p->isVisible() && p->itemType() != OVProxyWidget::LegendItem) {
            removeItem(p);
            delete p;
        }
    emit itemDeleted();
}

// Reloads a graph's window and puts the item back where it was, with its z and, if it was showing,
// its legend's place. The window's signals can run addLegendItem and updateLegendPosition during
// the load, so what was noted beforehand is written back afterwards.
void OVGraphicsScene::refreshGraph(OVProxyWidget* graphItem) {
    if (!graphItem) return;
    auto* window = qobject_cast<GfxWindow*>(graphItem->widget());
    if (!window) return;
    const QPointF position = graphItem->manualPosition();
    const QSizeF size = graphItem->manualSize();
    const double z = graphItem->zValue();
    OVGraphicsView* view = firstView();
    // Painting is held back until the end, so that the stages in between don't show.
    if (view) view->setUpdatesEnabled(false);
    // (0, 0) and a negative size stand for nothing to restore; the place from the load is then
    // kept.
    QPointF legendPosition(0, 0);
    QSizeF legendSize(-1, -1);
    if (OVProxyWidget* legend = graphItem->legendProxyWidget()) {
        // A legend that was hidden (switched off, or with no names to show)
        // has no place of the user's to keep: switched on, it is placed
        // afresh at its own size.
        const auto* view = qobject_cast<const LegendGraphicsView*>(legend->widget());
        if (!view || !view->legend() || view->legend()->isVisible()) {
            legendPosition = legend->manualPosition();
            legendSize = legend->manualSize();
        }
        removeItem(legend);
    }
    // loadGraph may ask for a collision check; with the flag up the reload can't delete the
    // neighbouring graphs.
    reloading = true;
    window->loadGraph();
    reloading = false;
    graphItem->setZValue(z);
    graphItem->setManualPosition(position);
    graphItem->setManualSize(size);
    if (OVProxyWidget* legend = graphItem->legendProxyWidget()) {
        if (legendPosition != QPointF(0, 0)) legend->setManualPosition(legendPosition);
        if (legendSize.width() >= 0 && legendSize.height() >= 0) legend->setManualSize(legendSize);
        legend->setZValue(z + LEGEND_Z);
        legend->update();
    }
    // Works off the events the reload has queued while the view is still not painting. User input
    // is left in the queue, so no click or key can reach the scene half way.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (view) {
        view->setUpdatesEnabled(true);
        view->updateGraphics();
    }
    currentItem = graphItem;
    graphItem->setSelected(true);
}

namespace {
// The least width and height of an item drawn with the mouse.
constexpr double LEAST_DRAWN = 25;

// Equal positions or sizes, coordinate by coordinate, as a drag that moved
// nothing leaves them.
bool same(double a, double b) {
    // The tolerance is relative, one part in 1e12, since scene positions may be large or small:
    // 100 and 100 + 1e-11 are equal, 100 and 100.001 are not. Next to a zero a relative test would
    // accept only another zero, so an absolute one takes over.
    if (a == 0 || b == 0) return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}
} // namespace

// Creates the actions once, as children of the scene, and the menus that show them. The scene menu
// is complete here; the item menu stays empty until composeItemMenu fills it for the item clicked.
void OVGraphicsScene::createContextMenu() {
    auto make = [this](int icon, const char* text, const char* tip) {
        auto* a = new QAction(IconFactory::icon(IconFactory::IconId(icon)), tr(text), this);
        a->setStatusTip(tr(tip));
        return a;
    };
    undoAction = make(33, "&Undo", "Undo last action");
    undoAction->setShortcut(QKeySequence::Undo);
    connect(undoAction, &QAction::triggered, this, &OVGraphicsScene::undo);
    redoAction = make(32, "&Redo", "Redo last action");
    redoAction->setShortcut(QKeySequence::Redo);
    connect(redoAction, &QAction::triggered, this, &OVGraphicsScene::redo);
    scenePropertiesAction = make(50, "&Properties", "Edit scene");
    connect(scenePropertiesAction, &QAction::triggered, this,
            [this] { emit requestSceneSettingsShow(true); });
    copyAction = make(49, "&Copy to Clipboard", "Copy to clipboard");
    connect(copyAction, &QAction::triggered, this, &OVGraphicsScene::requestCopyToClipboard);
    itemPropertiesAction = make(50, "&Properties", "Edit item");
    connect(itemPropertiesAction, &QAction::triggered, this,
            &OVGraphicsScene::showActiveGraphSettings);
    resetZoomAction = make(51, "Reset &Zoom/Pan", "Reset zoom to original view");
    connect(resetZoomAction, &QAction::triggered, this, &OVGraphicsScene::resetGraphZoom);
    frontAction = make(47, "Bring to &Front", "Bring item to front");
    connect(frontAction, &QAction::triggered, this, &OVGraphicsScene::bringToFront);
    backAction = make(48, "Send to &Back", "Send item to back");
    connect(backAction, &QAction::triggered, this, &OVGraphicsScene::sendToBack);
    deleteAction = make(53, "&Delete", "Delete item");
    connect(deleteAction, &QAction::triggered, this, &OVGraphicsScene::deleteItem);
    ungroupAction = make(81, "&Ungroup", "Detach item from group");
    connect(ungroupAction, &QAction::triggered, this, &OVGraphicsScene::detachItem);
    regroupAction = make(80, "&Regroup", "Reattach item to group");
    connect(regroupAction, &QAction::triggered, this, &OVGraphicsScene::regroupItem);

    sceneMenu = new QMenu(tr("Scene"));
    sceneMenu->addAction(scenePropertiesAction);
    sceneMenu->addAction(copyAction);
    sceneMenu->addSeparator();
    sceneMenu->addAction(undoAction);
    sceneMenu->addAction(redoAction);
    itemMenu = new QMenu(tr("Item"));
}

// Selects the item and refills the menu with what applies to it. clear() leaves the actions alive,
// because they belong to the scene and not to the menu.
void OVGraphicsScene::composeItemMenu(QGraphicsItem* item, OVProxyWidget* proxy) {
    if (item) item->setSelected(true);
    itemMenu->clear();
    itemMenu->addAction(itemPropertiesAction);
    itemMenu->addAction(copyAction);
    if (!proxy) return;
    // An item tied to data points keeps its place through its graph: it can be neither deleted nor
    // restacked from this menu. A legend can't be deleted but can be restacked.
    const bool pinned = proxy->testItemAttribute(OVProxyWidget::UsesDataPoints);
    if (!pinned && proxy->itemType() != OVProxyWidget::LegendItem) {
        itemMenu->addSeparator();
        itemMenu->addAction(deleteAction);
    }
    auto* window = qobject_cast<GfxWindow2D*>(proxy->widget());
    if (proxy->itemType() == OVProxyWidget::GraphItem && window && window->canResetZoom()) {
        itemMenu->addSeparator();
        itemMenu->addAction(resetZoomAction);
    }
    if (!pinned) {
        itemMenu->addSeparator();
        itemMenu->addAction(frontAction);
        itemMenu->addAction(backAction);
        // Compares the partners counted with and without the detached ones. Equal counts, such as
        // 1 and 1 for a graph and its legend, offer ungrouping; 1 and 0 offer regrouping.
        const QList<OVProxyWidget*> all = proxy->pairProxyWidgets(true);
        if (!all.isEmpty())
            itemMenu->addAction(all.size() == proxy->pairProxyWidgets(false).size()
                                    ? ungroupAction
                                    : regroupAction);
    }
}

// Works in the layout mode only. Several entries act on currentItem, which the mouse press before
// this event has set, and others on the selection, to which composeItemMenu adds the item.
void OVGraphicsScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* e) {
    if (currentMode != ReviseLayoutMode) return;
    OVProxyWidget* proxy = nullptr;
    QGraphicsItem* item = nullptr;
    getItemAt(e->scenePos(), proxy, item);
    if (!item) {
        // Both entries are brought up to date just before the menu opens, rather than at each
        // change of the stack.
        undoAction->setEnabled(undos.canUndo());
        redoAction->setEnabled(undos.canRedo());
        sceneMenu->exec(e->screenPos());
        return;
    }
    composeItemMenu(item, proxy);
    if (proxy) itemMenu->exec(e->screenPos());
}

// Legends and items tied to data points are passed over, even when selected. itemDeleted is
// emitted at the end whether or not something could be deleted.
void OVGraphicsScene::deleteItem() {
    currentItem = nullptr;
    // The items are gathered first, because pushing a command on the undo stack also runs it,
    // which may change the scene and its selection.
    QList<OVProxyWidget*> doomed;
    for (QGraphicsItem* item : selectedItems()) {
        auto* p = dynamic_cast<OVProxyWidget*>(item);
        if (!p || p->itemType() == OVProxyWidget::LegendItem ||
            p->testItemAttribute(OVProxyWidget::UsesDataPoints))
            continue;
        doomed << p;
    }
    for (OVProxyWidget* p : doomed) {
        if (!p->widget()) continue;
        // A deleted graph must no longer serve as the reference for annotations added later.
        if (p->widget() == lastGraphWindow) lastGraphWindow = nullptr;
        undos.push(new SceneDeleteAction(this, p));
    }
    emit itemDeleted();
}

// Works on the first selected item and carries the change over to its partners, detached ones
// included, or regrouping could not reach them. Partners tied to data points are left out.
void OVGraphicsScene::setNetworkedAttribute(OVProxyWidget::ItemAttribute attribute, bool on) {
    const QList<QGraphicsItem*> selected = selectedItems();
    if (selected.isEmpty()) return;
    auto* p = dynamic_cast<OVProxyWidget*>(selected.first());
    if (!p) return;
    p->setItemAttribute(attribute, on);
    for (OVProxyWidget* member : p->pairProxyWidgets(true))
        if (!member->testItemAttribute(OVProxyWidget::UsesDataPoints))
            member->setItemAttribute(attribute, on);
}

void OVGraphicsScene::detachItem() {
    setNetworkedAttribute(OVProxyWidget::Detached, true);
}

void OVGraphicsScene::regroupItem() {
    setNetworkedAttribute(OVProxyWidget::Detached, false);
}

// Moves the first selected item together with its partners as one stack, so that the order within
// the pair survives. An item that is no proxy moves alone.
void OVGraphicsScene::changeZValue(bool toFront) {
    const QList<QGraphicsItem*> selected = selectedItems();
    if (selected.isEmpty()) return;
    QGraphicsItem* first = selected.first();
    double z = toFront ? maxZOrderValue() : minZOrderValue();
    auto* p = dynamic_cast<OVProxyWidget*>(first);
    if (!p) {
        first->setZValue(z);
        return;
    }
    // Sorted by z. The item itself is added under a key that puts a graph below its lowest partner
    // and anything else above its highest, so a graph can't end up covering its legend.
    QMap<double, OVProxyWidget*> order;
    for (OVProxyWidget* member : p->pairProxyWidgets(true)) order[member->zValue()] = member;
    if (order.isEmpty())
        order[p->zValue()] = p;
    else if (p->itemType() == OVProxyWidget::GraphItem)
        order[order.firstKey() - 0.1] = p;
    else
        order[order.lastKey() + 0.1] = p;
    if (toFront) {
        // Lowest first, in steps of 0.1 from just above the scene's highest item: if that is at
        // 0.3, the graph goes to 0.31 and its legend to 0.41.
        for (auto it = order.begin(); it != order.end(); ++it, z += 0.1) it.value()->setZValue(z);
    } else {
        // Highest first and downwards from just below the scene's lowest item: if that is at 0,
        // the legend goes to -0.01 and the graph to -0.11.
        for (auto it = order.end(); it != order.begin(); z -= 0.1) (--it).value()->setZValue(z);
    }
}

void OVGraphicsScene::bringToFront() {
    changeZValue(true);
}

void OVGraphicsScene::sendToBack() {
    changeZValue(false);
}

void OVGraphicsScene::resetGraphZoom() {
    if (!currentItem || currentItem->itemType() != OVProxyWidget::GraphItem) return;
    auto* window = qobject_cast<GfxWindow2D*>(currentItem->widget());
    if (!window) return;
    window->resetZoom();
    // Comes after the reset, as positions tied to data values depend on the scales it changes.
    currentItem->updateDataPointPairs();
}

// Renders the current item's widget at the screen's resolution: 300 by 200 at a ratio of 1.5 makes
// an image of 450 by 300. The image is told the ratio, so the widget still paints in its own
// units.
void OVGraphicsScene::copyItemToClipboard() {
    if (!currentItem || !currentItem->widget()) return;
    const qreal ratio = qApp->devicePixelRatio();
    const QSize size(qRound(currentItem->size().width() * ratio),
                     qRound(currentItem->size().height() * ratio));
    QImage image(size, QImage::Format_ARGB32);
    // An empty size gives a null image, and the clipboard then keeps what it holds.
    if (image.isNull()) return;
    image.setDevicePixelRatio(ratio);
    // The pixels of a new image are undefined; parts the widget doesn't paint would otherwise show
    // rubbish.
    image.fill(Qt::transparent);
    currentItem->widget()->render(&image, QPoint(0, 0), QRegion(),
                                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
    QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}

// Filters key presses and passes other events straight on. Escape steps back one stage at a time:
// from zooming to the layout mode, then from a selection to none, then it asks for the settings to
// be hidden. The new mode is only requested by signal here.
bool OVGraphicsScene::event(QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QGraphicsScene::event(e);
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Escape) {
        if (currentMode == ZoomPanMode) {
            emit requestMode(ReviseLayoutMode);
            setViewportCursor(QCursor(Qt::ArrowCursor));
            clearSelection();
            clearFocus();
        } else if (currentMode == ReviseLayoutMode) {
            if (selectedItems().isEmpty()) {
                emit requestSettingsHide();
            } else {
                clearSelection();
                emit requestSceneSettingsShow(false);
            }
        }
        return QGraphicsScene::event(e);
    }
    if (currentMode != ReviseLayoutMode) return QGraphicsScene::event(e);
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        deleteItem();
        return QGraphicsScene::event(e);
    }
    // Text boxes take typing only outside the layout mode.
    return true;
}

// Starts a rubber band in the drawing modes; otherwise it picks the item under the pointer and
// prepares a drag. Other buttons pick an item in the drawing modes too.
void OVGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    const QPointF at = e->scenePos();
    if (e->button() == Qt::LeftButton && currentMode == AddShapeMode) {
        // Read before the band joins the scene, so the band lies above everything there. The band
        // is in scene coordinates and starts with no extent at the pressed point.
        const double z = maxZOrderValue();
        QGraphicsItem* rubber = nullptr;
        switch (shapeKind) {
        case 0:
            rubber = rubberRect = new QGraphicsRectItem(QRectF(at, QSizeF(0, 0)));
            break;
        case 1:
            rubber = rubberEllipse = new QGraphicsEllipseItem(QRectF(at, QSizeF(0, 0)));
            break;
        case 2:
        case 3:
            rubberLine = new QGraphicsLineItem(QLineF(at, at));
            rubberLine->setPen(QPen(Qt::red, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            rubber = rubberLine;
            break;
        default:
            return;
        }
        rubber->setZValue(z);
        addItem(rubber);
        return;
    }
    if (e->button() == Qt::LeftButton && currentMode == AddTextMode) {
        const double z = maxZOrderValue();
        rubberRect = new QGraphicsRectItem(QRectF(at, QSizeF(0, 0)));
        rubberRect->setZValue(z);
        addItem(rubberRect);
        QGraphicsScene::mousePressEvent(e);
        clearSelection();
        return;
    }
    OVProxyWidget* proxy = nullptr;
    QGraphicsItem* item = nullptr;
    getItemAt(at, proxy, item);
    // A press on another item, or beside the current one, asks for the layout mode and so ends
    // zooming in the old item.
    if (proxy != currentItem) {
        emit requestMode(ReviseLayoutMode);
        if (proxy) showGraphSettings(proxy, false);
    }
    currentItem = proxy;
    startGeometries.clear();
    if (!currentItem) emit requestSettingsClear();
    if (currentItem) {
        if (currentMode != AddShapeMode && currentMode != AddTextMode) {
            // Notes where the item and its attached partners stand. finishRelease compares against
            // this to tell a drag from a click, and the undo command takes it as the state to
            // return to.
            startGeometries[currentItem] = qMakePair(currentItem->pos(), currentItem->size());
            for (OVProxyWidget* member : currentItem->pairProxyWidgets(false))
                startGeometries[member] = qMakePair(member->pos(), member->size());
        }
        // The old grabber lets go before the picked item takes the mouse, so that the item keeps
        // getting the events when the pointer leaves it.
        if (QGraphicsItem* grabber = mouseGrabberItem()) grabber->ungrabMouse();
        currentItem->grabMouse();
    }
    QGraphicsScene::mousePressEvent(e);
    // A press on empty canvas drops the selection, and with it currentItem.
    if (!item) clearSelection();
}

// An item being dragged, resized or zoomed keeps the mouse even when the pointer runs over
// another; otherwise the item under the pointer gets it, which may be none.
OVProxyWidget* OVGraphicsScene::dragTarget(OVProxyWidget* underPointer) const {
    if (currentItem &&
        (currentItem->mouseState() != OVProxyWidget::Idle || currentMode == ZoomPanMode))
        return currentItem;
    return underPointer;
}

void OVGraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent* e) {
    const QPointF at = e->scenePos();
    if (currentMode == AddTextMode && rubberRect) {
        setViewportCursor(QCursor(Qt::CrossCursor));
        // The first corner stays fixed while the other follows the pointer. Drawn to the left or
        // upwards, the sides turn negative; the release normalizes them.
        rubberRect->setRect(QRectF(rubberRect->rect().topLeft(), at));
        return;
    }
    if (currentMode == AddShapeMode) {
        setViewportCursor(QCursor(Qt::CrossCursor));
        if (shapeKind == 0 && rubberRect)
            rubberRect->setRect(QRectF(rubberRect->rect().topLeft(), at));
        else if (shapeKind == 1 && rubberEllipse)
            rubberEllipse->setRect(QRectF(rubberEllipse->rect().topLeft(), at));
        else if ((shapeKind == 2 || shapeKind == 3) && rubberLine)
            rubberLine->setLine(QLineF(rubberLine->line().p1(), at));
        return;
    }
    OVProxyWidget* proxy = nullptr;
    QGraphicsItem* item = nullptr;
    getItemAt(at, proxy, item);
    OVProxyWidget* target = dragTarget(proxy);
    if (!target) {
        const bool layout = currentMode == ReviseLayoutMode || currentMode == ZoomPanMode;
        setViewportCursor(QCursor(layout ? Qt::ArrowCursor : Qt::CrossCursor));
    } else {
        // The event goes straight to the proxy, past the scene's own delivery, so nothing maps its
        // positions: they are set to scene coordinates here.
        e->setLastPos(e->lastScenePos());
        e->setPos(at);
        target->mouseMoveEvent(e);
    }
    setTempHighlight(target, target != nullptr);
}

void OVGraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    const QSizeF scene = sceneRect().size();
    if (currentMode == AddTextMode && rubberRect) {
        removeItem(rubberRect);
        const QRectF r = rubberRect->rect().normalized();
        delete rubberRect;
        rubberRect = nullptr;
        // A plain click, or a tiny drag, still makes a box of at least 25 by 25.
        const double w = std::max(r.width(), LEAST_DRAWN), h = std::max(r.height(), LEAST_DRAWN);
        auto* box = new OVGraphTextItem();
        OVProxyWidget* item =
            addGraphicItem(box, OVProxyWidget::TextItem,
                           QPointF(r.left() / scene.width(), r.top() / scene.height()),
                           QSizeF(w / scene.width(), h / scene.height()));
        item->resize(w, h);
        clearSelection();
        item->setSelected(true);
        // Asked after the item was added, so the result lies above the item's own z as well.
        item->setZValue(maxZOrderValue());
        box->setFocus(Qt::OtherFocusReason);
        finishInsertion(item);
        return;
    }
    if (currentMode == AddShapeMode) {
        QGraphicsItem* rubber = nullptr;
        QRectF r;
        QLineF line;
        if (shapeKind == 0 && rubberRect) {
            rubber = rubberRect;
            r = rubberRect->rect().normalized();
        } else if (shapeKind == 1 && rubberEllipse) {
            rubber = rubberEllipse;
            r = rubberEllipse->rect().normalized();
        } else if ((shapeKind == 2 || shapeKind == 3) && rubberLine) {
            rubber = rubberLine;
            line = rubberLine->line();
            r = QRectF(line.p1(), line.p2()).normalized();
        }
        // removeItem hands the band back to the caller, who then deletes it. From here on the
        // pointer only tells whether a band was drawn.
        if (rubber) {
            removeItem(rubber);
            delete rubber;
        }
        rubberRect = nullptr;
        rubberEllipse = nullptr;
        rubberLine = nullptr;
        // A drag without width or without height makes no shape. The null item tells the receivers
        // that the drawing has ended with nothing inserted.
        if (!rubber || r.width() <= 0 || r.height() <= 0) {
            emit itemInserted(nullptr);
            finishRelease(e);
            return;
        }
        const double w = std::max(r.width(), LEAST_DRAWN), h = std::max(r.height(), LEAST_DRAWN);
        // Not null here, since a band exists only for the kinds 0 to 3, which createShape knows.
        OVGraphShape* shape = createShape(shapeKind);
        OVProxyWidget* item =
            addGraphicItem(shape, OVProxyWidget::ShapeItem,
                           QPointF(r.left() / scene.width(), r.top() / scene.height()),
                           QSizeF(w / scene.width(), h / scene.height()));
        if (shape->isLine()) {
            const double x1 = line.x1(), y1 = line.y1(), x2 = line.x2(), y2 = line.y2();
            // Set for the rising diagonal, whichever end was drawn first: (10, 50) to (40, 20) and
            // (40, 20) to (10, 50) both give it.
            shape->setMirroredHorizontal((x2 > x1 && y2 < y1) || (x2 < x1 && y2 > y1));
            shape->setMirroredVertical((x2 > x1 && y2 > y1) || (x2 < x1 && y2 > y1));
        }
        clearSelection();
        item->setSelected(true);
        item->setZValue(maxZOrderValue());
        finishInsertion(item);
        return;
    }
    if (currentMode == ReviseLayoutMode || currentMode == ZoomPanMode) {
        if (currentItem) {
            // The item gets the release directly, as it got the moves, and then gives back the
            // mouse it was handed at the press.
            currentItem->mouseReleaseEvent(e);
            currentItem->ungrabMouse();
        } else {
            setViewportCursor(QCursor(Qt::ArrowCursor));
        }
    }
    finishRelease(e);
}

// currentItem has to be set first, because showActiveGraphSettings reads it.
void OVGraphicsScene::finishInsertion(OVProxyWidget* item) {
    currentItem = item;
    showActiveGraphSettings();
    if (OVGraphicsView* view = firstView()) view->updateGraphics();
    emit itemInserted(item);
}

void OVGraphicsScene::finishRelease(QGraphicsSceneMouseEvent* e) {
    emit itemSelected(currentItem);
    if (currentItem) {
        QGraphicsScene::mouseReleaseEvent(e);
        bool moved = false;
        // Compares each geometry noted at the press with the present one; a mere click leaves them
        // equal and no entry in the history.
        for (auto it = startGeometries.constBegin(); it != startGeometries.constEnd(); ++it) {
            const QPointF p = it.key()->pos();
            const QSizeF s = it.key()->size();
            const QPointF& p0 = it.value().first;
            const QSizeF& s0 = it.value().second;
            if (!same(p.x(), p0.x()) || !same(p.y(), p0.y()) || !same(s.width(), s0.width()) ||
                !same(s.height(), s0.height()))
                moved = true;
        }
        if (moved) {
            // If one item moved, the whole group is recorded. The macro makes it a single step, so
            // one undo puts graph and legend back together.
            undos.beginMacro(tr("Move widgets as a group"));
            for (auto it = startGeometries.constBegin(); it != startGeometries.constEnd(); ++it)
                undos.push(new SceneMoveSizeAction(it.key(), it.value()));
            undos.endMacro();
        }
    }
    // Ends the drag for dragTarget, which would otherwise keep sending events to the old item.
    for (OVProxyWidget* p : proxies()) p->setMouseState(OVProxyWidget::Idle);
    rubberRect = nullptr;
    rubberEllipse = nullptr;
    rubberLine = nullptr;
}

// Sends the wheel to the item that holds the mouse or lies under the pointer, with its position in
// scene coordinates as for moves. Without a target the scene handles it as usual.
void OVGraphicsScene::wheelEvent(QGraphicsSceneWheelEvent* e) {
    e->setPos(e->scenePos());
    OVProxyWidget* proxy = nullptr;
    QGraphicsItem* item = nullptr;
    getItemAt(e->scenePos(), proxy, item);
    if (OVProxyWidget* target = dragTarget(proxy)) {
        target->wheelEvent(e);
        target->update();
        return;
    }
    QGraphicsScene::wheelEvent(e);
}
