/*
 * Places an embedded widget by fractions of the scene rectangle and turns layout drags into new
 * fractions. smartResize() converts fractions to pixels and calculatePosition() converts pixels
 * back; the fraction setters store values without moving the item. A pinned item first takes its
 * fractions from its graph's axes, and a graph lays out its pinned items after itself. Group
 * members find each other by searching the scene for their pair id, so a pin needs both a scene
 * and a graph with the same id. paint() records the handle rectangles that later presses are
 * tested against.
 */
#include "canvas/ovproxywidget.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonValue>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsSceneWheelEvent>
#include <QtWidgets/QStyleOptionGraphicsItem>
#include <QtWidgets/QTextEdit>

#include <algorithm>

#include <cmath>
#include <cstring>

#include "canvas/gfxwindow2d.h"
#include "canvasbase/graphicsutil.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphline.h"
#include "canvas/ovgraphshape.h"
#include "canvas/ovgraphtextitem.h"

namespace {

// A place or size as a canvas fraction, as a file or a caller gives it: an
// item a few canvases away is still an item, but a fraction such as 1e308
// would overflow the pixel coordinates it becomes, so fractions are kept
// within MAX_FRACTION canvas lengths, and one that is no number at all
// gives way to `fallback`.
constexpr double MAX_FRACTION = 10.0;

// Infinity is not clamped to the limit: it takes the fallback just as NaN does. So 1e308 gives 10,
// -25 gives -10, and infinity gives `fallback`.
double placementFraction(double v, double fallback) {
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, -MAX_FRACTION, MAX_FRACTION);
}

QPointF placementPoint(const QPointF& p) {
    return QPointF(placementFraction(p.x(), 0.0), placementFraction(p.y(), 0.0));
}

// An unusable width or height becomes 1, the full canvas length, where an unusable position
// becomes 0.
QSizeF placementSize(const QSizeF& s) {
    return QSizeF(placementFraction(s.width(), 1.0), placementFraction(s.height(), 1.0));
}

} // namespace

OVProxyWidget::OVProxyWidget(OVGraphicsScene* scene) : QGraphicsProxyWidget(nullptr), owner(scene) {
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable);
    setAcceptHoverEvents(true);
    clear();
    setItemAttribute(Resizable, true);
    setItemAttribute(Detached, true);
    // The item starts out covering the whole canvas, and this rectangle is also what resetSize()
    // returns to until setManualRect() is called again.
    setManualRect(0, 0, 1, 1);
    setMinimumSize(20, 20);
}

double OVProxyWidget::missingValue() {
    // All exponent bits are set and the mantissa is not zero, so this is a NaN. It never compares
    // equal, even to itself, so code has to find it with std::isfinite or std::isnan and not with
    // ==.
    const uint64_t bits = 0x7FFFFFFF00000000ULL;
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

bool OVProxyWidget::testItemAttribute(ItemAttribute attribute) const {
    return attributes.testFlag(attribute);
}

void OVProxyWidget::setItemAttribute(ItemAttribute attribute, bool on) {
    if (testItemAttribute(attribute) == on) return;
    attributes.setFlag(attribute, on);
}

// Of the attributes, UsesDataPoints alone is reset here. Resizable and Detached stay as
// setDataPoints() left them, and so does the pair id, so the item remains in its graph's group.
void OVProxyWidget::clear() {
    points = qMakePair(QPointF(0, 0), QPointF(0, 0));
    axes = qMakePair(0, 0);
    kinds = qMakePair(1, 1);
    setItemAttribute(UsesDataPoints, false);
}

// Stores the fraction and leaves pos() alone; the item moves when smartResize() next runs. For a
// pinned item that run replaces the stored position with the one worked out from its data point.
void OVProxyWidget::setManualPosition(const QPointF& p) {
    prepareGeometryChange();
    fractionPos = placementPoint(p);
}

void OVProxyWidget::setManualSize(const QSizeF& s) {
    prepareGeometryChange();
    fractionSize = placementSize(s);
}

void OVProxyWidget::setManualRect(const QRectF& r) {
    prepareGeometryChange();
    // The limited rectangle is kept as well as applied, so resetSize() can copy it back without
    // checking it again. setManualPosition() and setManualSize() leave it untouched, which is what
    // makes a reset possible after a drag.
    resetRect = QRectF(placementPoint(r.topLeft()), placementSize(r.size()));
    fractionPos = resetRect.topLeft();
    fractionSize = resetRect.size();
}

void OVProxyWidget::resetSize() {
    fractionPos = resetRect.topLeft();
    fractionSize = resetRect.size();
}

// The inverse of smartResize(): in an 800 by 600 scene, an item at (200, 150) with a 400 by 300
// widget gets position (0.25, 0.25) and size (0.5, 0.5). Without a widget or a scene the old
// fractions stay.
void OVProxyWidget::calculatePosition() {
    if (!widget() || !scene()) return;
    const QSizeF s = scene()->sceneRect().size();
    fractionPos = QPointF(pos().x() / s.width(), pos().y() / s.height());
    fractionSize = QSizeF(widget()->width() / s.width(), widget()->height() / s.height());
    // If either side has collapsed, both are replaced, so the item comes back at a tenth of the
    // canvas in each direction.
    if (fractionSize.width() <= 0 || fractionSize.height() <= 0) fractionSize = QSizeF(0.1, 0.1);
}

// The order matters: a text box's share is refreshed first because the pin calculation subtracts
// it, the pin then sets the fractions, and after that they become pixels. Without a scene the size
// counts as zero, so the item goes to (0, 0).
void OVProxyWidget::smartResize() {
    prepareGeometryChange();
    const QSizeF s = scene() ? scene()->sceneRect().size() : QSizeF(0, 0);
    // A text box keeps its size in pixels whatever the canvas's size, so its
    // share of the canvas follows the canvas: the offset from its data point
    // to its corner goes by the size it is drawn at.
    if (type == TextItem && widget() && s.width() > 0 && s.height() > 0)
        fractionSize = QSizeF(widget()->width() / s.width(), widget()->height() / s.height());
    if (testItemAttribute(UsesDataPoints)) calculateDataPointPosition();
    const QPointF p(fractionPos.x() * s.width(), fractionPos.y() * s.height());
    // Legends and text boxes are moved but keep their pixel size; graphs and shapes scale with the
    // canvas.
    if (type != LegendItem && type != TextItem)
        resize(fractionSize.width() * s.width(), fractionSize.height() * s.height());
    setPos(p);
    // Comes last because pinned items are placed through the graph's own geometry, which has to be
    // final by now. The recursion ends at a pinned item that is not a graph, since
    // updateDataPointPairs() returns at once for it.
    updateDataPointPairs();
}

// Keeps the group's legend just above its graph: a graph at 3 puts its legend at 3.01.
// QGraphicsItem::setZValue() is not virtual, so a call through a base class pointer sets the
// graph's value without taking the legend along.
void OVProxyWidget::setZValue(double z) {
    QGraphicsProxyWidget::setZValue(z);
    if (type != GraphItem) return;
    if (OVProxyWidget* legend = legendProxyWidget()) legend->setZValue(z + 0.01);
}

// Searches the whole scene on each call, so the cost grows with the number of items. Pair id 0 has
// no special meaning: items left at that default form a group like any other. Outside a scene the
// result is empty.
QList<OVProxyWidget*> OVProxyWidget::pairProxyWidgets(bool all) const {
    QList<OVProxyWidget*> result;
    if (!scene()) return result;
    for (QGraphicsItem* item : scene()->items(Qt::DescendingOrder)) {
        auto* other = dynamic_cast<OVProxyWidget*>(item);
        if (!other || other == this || other->pair != pair) continue;
        if (all || !other->testItemAttribute(Detached)) result << other;
    }
    return result;
}

// Returns the topmost match and never the item itself, so graphProxyWidget() called on a graph
// gives null unless its group holds another graph.
OVProxyWidget* OVProxyWidget::findItemProxyWidget(ItemType t) const {
    for (OVProxyWidget* item : pairProxyWidgets(true))
        if (item->type == t) return item;
    return nullptr;
}

QList<OVProxyWidget*> OVProxyWidget::findItemProxyWidgets(ItemAttribute attribute) const {
    QList<OVProxyWidget*> result;
    for (OVProxyWidget* item : pairProxyWidgets(true))
        if (item->testItemAttribute(attribute)) result << item;
    return result;
}

// The item types are separate bits, so one call can ask for several: GraphItem | LegendItem is 3
// and matches both.
QList<OVProxyWidget*> OVProxyWidget::findItemProxyWidgets(ItemTypes types) const {
    QList<OVProxyWidget*> result;
    for (OVProxyWidget* item : pairProxyWidgets(true))
        if (types & item->type) result << item;
    return result;
}

// Records the pin without moving the item; a smartResize() has to follow to put it in place.
void OVProxyWidget::setDataPoints(GfxWindow2D* graph, const QPair<QPointF, QPointF>& p,
                                  const QPair<int, int>& a, const QPair<int, int>& k) {
    points = p;
    axes = a;
    kinds = k;
    setItemAttribute(UsesDataPoints, true);
    setItemAttribute(Detached, false);
    // A second point of (0, 0) means there is none. With a real one the two points fix the size,
    // so dragging handles is turned off. A second point with missing coordinates is a NaN pair,
    // differs from (0, 0) and therefore counts as real.
    if (p.second != QPointF(0, 0)) setItemAttribute(Resizable, false);
    if (auto* shape = qobject_cast<OVGraphShape*>(widget())) shape->setUsesDataPoints(true);
    // Taking over the graph's pair id is what lets graphProxyWidget() find that graph later. With
    // no graph, or one without a proxy item, the item stays in its present group.
    if (graph)
        if (OVProxyWidget* item = graph->proxyItem()) pair = item->pair;
}

// Leaves the fractions as they were if the group has no graph or the item has no scene or owner.
// Otherwise it overwrites the position, and for a pin with two points the size too.
void OVProxyWidget::calculateDataPointPosition() {
    OVProxyWidget* g = graphProxyWidget();
    if (!g || !scene() || !owner) return;
    auto* window = qobject_cast<GfxWindow2D*>(g->widget());
    if (!window) return;
    const QSizeF s = scene()->sceneRect().size();
    // A missing coordinate stands for the end of its axis: the start takes
    // the axis's minimum, the end its maximum (a line across the whole plot
    // is stored with both x coordinates missing). Each axis's range is asked
    // for once.
    QPointF start = points.first, end = points.second;
    // An empty range marks an axis that has not been asked for yet, so start and end share one
    // lookup per direction.
    Range xRange, yRange;
    auto complete = [&](QPointF& point, bool x, bool isStart) {
        const double v = x ? point.x() : point.y();
        if (std::isfinite(v)) return;
        Range& r = x ? xRange : yRange;
        if (r.isEmpty())
            r = window->realAxisRange(x ? GraphicsUtil::curveAlignmentX(axes.first)
                                        : GraphicsUtil::curveAlignmentY(axes.second));
        // With an x axis from 0 to 50 and both x coordinates missing, start gets 0 and end gets
        // 50, which spans the plot.
        const double bound = isStart ? r.min().value : r.max().value;
        if (x)
            point.setX(bound);
        else
            point.setY(bound);
    };
    complete(start, true, true);
    complete(end, true, false);
    complete(start, false, true);
    complete(end, false, false);
    const QPointF p1 = owner->graphDataPointPos(window, start, axes, kinds);
    // Resizable here tells the two kinds of pin apart: a resizable item hangs on one point and
    // keeps its own size, while the others are stretched between two points.
    if (testItemAttribute(Resizable)) {
        fractionPos = owner->mapDataPointToScene(p1);
    } else {
        const QPointF p2 = owner->graphDataPointPos(window, end, axes, kinds);
        QRectF r = owner->mapDataPointsToScene(p1, p2);
        auto* shape = qobject_cast<OVGraphShape*>(widget());
        if (shape && shape->isLine()) {
            // The cast relies on isLine() being true for OVGraphLine objects alone. The padding is
            // in pixels and is turned into fractions before the box grows on all four sides: 4
            // pixels on an 800 pixel wide scene add 0.005 left and right.
            const double pad = static_cast<OVGraphLine*>(shape)->padding();
            const double dx = pad / s.width(), dy = pad / s.height();
            r.adjust(-dx, -dy, dx, dy);
        }
        fractionPos = r.topLeft();
        fractionSize = r.size();
    }
    // So far the position is the data point itself; the origin settings decide which part of the
    // box touches it. With the point at x 0.5 and a width of 0.2, horizontal origin 0 puts the
    // left edge at 0.3, 1 centres the box from 0.4, and other values leave it starting at 0.5. The
    // vertical origin works alike: 0 puts the box above the point.
    if (auto* text = qobject_cast<OVGraphTextItem*>(widget())) {
        const int h = text->originHorizontalPosition(), v = text->originVerticalPosition();
        if (h == 0)
            fractionPos.rx() -= fractionSize.width();
        else if (h == 1)
            fractionPos.rx() -= fractionSize.width() / 2;
        if (v == 0)
            fractionPos.ry() -= fractionSize.height();
        else if (v == 1)
            fractionPos.ry() -= fractionSize.height() / 2;
    }
}

void OVProxyWidget::updateDataPointPairs() {
    if (type != GraphItem) return;
    for (OVProxyWidget* item : findItemProxyWidgets(UsesDataPoints)) item->smartResize();
}

OVProxyWidget::ResizePoints OVProxyWidget::isInResizeArea(const QPointF& p) const {
    const QPoint at = p.toPoint();
    // QMap goes through its keys in ascending order, so where handles overlap on a small item a
    // corner (1 to 4) wins over an edge (5 to 8). The map is empty until the item has been painted
    // while selected and resizable.
    for (auto it = handles.constBegin(); it != handles.constEnd(); ++it)
        if (it.value().contains(at)) return ResizePoints(it.key());
    return NoResizePoint;
}

int OVProxyWidget::isInRotateArea(const QPointF& p) const {
    const QRectF r = boundingRect();
    const float x = float(r.x()), y = float(r.y()), w = float(r.width()), h = float(r.height());
    const float s = handleSize;
    // The left zone lies inside the edge while the other three straddle theirs. For a 100 by 60
    // item at the origin and 6 pixel zones, the left one covers x 0 to 6 and the right one x 97 to
    // 103, both at y 27 to 33.
    const QPointF corners[] = {{x, y + h / 2 - s / 2},
                               {x + w - s / 2, y + h / 2 - s / 2},
                               {x + w / 2 - s / 2, y - s / 2},
                               {x + w / 2 - s / 2, y + h - s / 2}};
    for (int i = 0; i < 4; ++i) {
        const QPointF& c = corners[i];
        if (p.x() >= c.x() && p.x() <= c.x() + s && p.y() >= c.y() && p.y() <= c.y() + s)
            return i + 1;
    }
    return 0;
}

// The differences run from b to a, so a positive dx means b lies to the left. For a = (10, 10) and
// b = (15, 5), dx is -5 and dy is 5, which gives 1, up and right.
int OVProxyWidget::getQuadrant(const QPointF& a, const QPointF& b) {
    const double dx = a.x() - b.x(), dy = a.y() - b.y();
    if (dx >= 0) return dy >= 0 ? 0 : 3;
    return dy >= 0 ? 1 : 2;
}

// An item without an owner counts as being laid out, so it can still be moved and resized.
bool OVProxyWidget::revisingLayout() const {
    return !owner || owner->mode() == OVGraphicsScene::ReviseLayoutMode;
}

void OVProxyWidget::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    // Kept for the whole drag: handleResize() goes by the handle caught here, not by what lies
    // under the cursor later.
    resizePoint = isInResizeArea(e->pos());
    if (!revisingLayout()) {
        sendWidgetMouseEvent(e);
        QGraphicsProxyWidget::mousePressEvent(e);
    } else if (e->button() != Qt::LeftButton) {
        QGraphicsItem::mousePressEvent(e);
    } else if (resizePoint == NoResizePoint) {
        state = Moving;
        // QGraphicsItem's handler is called directly, past QGraphicsProxyWidget's, so that the
        // press selects and drags the item instead of reaching the embedded widget.
        QGraphicsItem::mousePressEvent(e);
    } else if (testItemAttribute(Resizable)) {
        state = Resizing;
        if (auto* shape = qobject_cast<OVGraphShape*>(widget())) {
            mirroredHorizontalAtPress = shape->isMirroredHorizontal();
            mirroredVerticalAtPress = shape->isMirroredVertical();
        }
        const QRectF r = sceneBoundingRect();
        // For a corner handle the anchor is the opposite corner, which stays fixed while the
        // rectangle is spanned from it to the cursor. For an edge handle it is the middle of that
        // same edge, and handleResize() does not use it.
        switch (resizePoint) {
        case TopLeft:
            anchor = r.bottomRight();
            break;
        case TopRight:
            anchor = r.bottomLeft();
            break;
        case BottomRight:
            anchor = r.topLeft();
            break;
        case BottomLeft:
            anchor = r.topRight();
            break;
        case Top:
            anchor = QPointF(r.center().x(), r.top());
            break;
        case Bottom:
            anchor = QPointF(r.center().x(), r.bottom());
            break;
        case Left:
            anchor = QPointF(r.left(), r.center().y());
            break;
        default:
            anchor = QPointF(r.right(), r.center().y());
            break;
        }
        // Notes on which side of the anchor the drag began, so that handleResize() can tell when
        // the cursor has crossed over. A bottom right handle starts in quadrant 2, down and right
        // of its anchor.
        pressQuadrant = getQuadrant(anchor, e->scenePos());
    }
    updateCursor(e->scenePos());
}

void OVProxyWidget::mouseMoveEvent(QGraphicsSceneMouseEvent* e) {
    if (!revisingLayout()) {
        // The scene hands over drags with scene coordinates in pos(), so they are mapped to the
        // item before the widget sees them.
        e->setPos(mapFromScene(e->scenePos()));
        sendWidgetMouseEvent(e);
        QGraphicsProxyWidget::mouseMoveEvent(e);
        updateCursor(e->scenePos());
        return;
    }
    if (!scene()) return;
    if (state == Resizing) {
        // Here pos() is passed on unmapped, because handleResize() expects a scene point.
        handleResize(e->pos());
    } else if (state == Moving) {
        // An item that cannot be resized (a pinned annotation) moves alone.
        if (!testItemAttribute(Resizable)) {
            // QGraphicsItem::mouseMoveEvent() moves all selected movable items together, so the
            // others have to be deselected before it runs.
            scene()->QGraphicsScene::clearSelection();
            setSelected(true);
        }
        QGraphicsItem::mouseMoveEvent(e);
        const QSizeF s = scene()->sceneRect().size();
        fractionPos = QPointF(pos().x() / s.width(), pos().y() / s.height());
        // A legend moves within its group without taking the graph or the annotations along.
        if (type == LegendItem) return;
        // The step since the last event, as a share of the canvas: 8 pixels on an 800 pixel wide
        // scene give 0.01. The other items take this same step, which keeps their distances.
        const QPointF moved = e->pos() - e->lastPos();
        const QPointF delta(float(moved.x() / s.width()), float(moved.y() / s.height()));
        if (testItemAttribute(UsesDataPoints)) {
            // A pinned annotation drags its graph; it follows its data point.
            OVProxyWidget* graph = graphProxyWidget();
            if (!graph) return;
            graph->setManualPosition(graph->manualPosition() + delta);
        } else {
            for (OVProxyWidget* member : pairProxyWidgets(false))
                member->setManualPosition(member->manualPosition() + delta);
        }
        if (OVGraphicsView* view = owner ? owner->firstView() : nullptr) view->updateGraphics();
    }
    updateCursor(e->scenePos());
}

void OVProxyWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    if (!revisingLayout()) {
        e->setPos(mapFromScene(e->scenePos()));
        sendWidgetMouseEvent(e);
        QGraphicsProxyWidget::mouseReleaseEvent(e);
    } else {
        state = Idle;
        QGraphicsItem::mouseReleaseEvent(e);
        // The fractions are taken afresh from where the items ended up on screen, for this item
        // and for those that follow it, so the next layout starts from what the user sees.
        calculatePosition();
        for (OVProxyWidget* member : pairProxyWidgets(false)) member->calculatePosition();
    }
    updateCursor(e->scenePos());
}

void OVProxyWidget::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* e) {
    if (!revisingLayout()) {
        QGraphicsProxyWidget::mouseDoubleClickEvent(e);
        return;
    }
    // A directly connected slot runs before emit returns and may change the mode, which is why
    // revisingLayout() is asked again below.
    if (owner) emit owner->requestMode(OVGraphicsScene::ZoomPanMode);
    // The base's double click runs the press handling. Once the host has
    // turned on Zoom/Pan, this class's press would hand the click to the
    // embedded widget, where a picture would take it for the start of a
    // zoom rectangle: the item's own press is run instead. Without such a
    // host the mode stays and the press is the layout press it always was.
    if (revisingLayout())
        mousePressEvent(e);
    else
        QGraphicsItem::mousePressEvent(e);
    setSelected(true);
}

void OVProxyWidget::wheelEvent(QGraphicsSceneWheelEvent* e) {
    e->setPos(mapFromScene(e->scenePos()));
    // In layout mode the embedded widget gets no wheel events, so scrolling cannot zoom or change
    // a graph that is being arranged.
    if (revisingLayout() || !widget()) {
        QGraphicsItem::wheelEvent(e);
        return;
    }
    const QPointF at = mapToReceiver(e->pos(), widget());
    // The whole turn goes into the vertical angle delta and the pixel delta stays empty.
    // sendEvent() returns after delivery, so the event can live on the stack.
    QWheelEvent wheel(at, e->screenPos(), QPoint(), QPoint(0, e->delta()), e->buttons(),
                      e->modifiers(), Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget(), &wheel);
}

// The result tells whether an event was sent, not whether the widget accepted it.
bool OVProxyWidget::sendWidgetMouseEvent(QGraphicsSceneMouseEvent* e) {
    QEvent::Type kind;
    switch (e->type()) {
    case QEvent::GraphicsSceneMouseMove:
        kind = QEvent::MouseMove;
        break;
    case QEvent::GraphicsSceneMousePress:
        kind = QEvent::MouseButtonPress;
        break;
    case QEvent::GraphicsSceneMouseRelease:
        kind = QEvent::MouseButtonRelease;
        break;
    case QEvent::GraphicsSceneMouseDoubleClick:
        kind = QEvent::MouseButtonDblClick;
        break;
    default:
        return false;
    }
    QWidget* w = widget();
    if (!w) return false;
    const QPointF p = mapToReceiver(e->pos(), w);
    const QPoint whole = p.toPoint();
    QMouseEvent mouse(kind, p, w->mapTo(w->window(), whole), w->mapToGlobal(whole), e->button(),
                      e->buttons(), e->modifiers());
    QCoreApplication::sendEvent(w, &mouse);
    return true;
}

// Walks up from the receiver to the embedded widget, subtracting each offset on the way. A
// receiver at (10, 5) in a parent at (20, 20) sees (50, 40) as (20, 15). For the embedded widget
// itself, or for null, the point comes back unchanged.
QPointF OVProxyWidget::mapToReceiver(const QPointF& p, const QWidget* receiver) const {
    QPointF result = p;
    for (const QWidget* w = receiver; w && w != widget(); w = w->parentWidget()) result -= w->pos();
    return result;
}

void OVProxyWidget::handleResize(const QPointF& p) {
    QRectF r = sceneBoundingRect();
    const QSizeF least = effectiveSizeHint(Qt::MinimumSize);
    const bool pinned = testItemAttribute(UsesDataPoints);
    const bool corner = resizePoint == TopLeft || resizePoint == TopRight ||
                        resizePoint == BottomRight || resizePoint == BottomLeft;
    switch (resizePoint) {
    case TopLeft:
    case TopRight:
    case BottomRight:
    case BottomLeft:
        // The size is negative once the cursor passes the anchor; this is kept until normalized()
        // below so that a flip can be noticed.
        r = QRectF(anchor, QSizeF(p.x() - anchor.x(), p.y() - anchor.y()));
        break;
    case Top:
        // A pinned item takes its position from its data point, so its top edge, and likewise its
        // left edge, cannot be dragged. For other items the drag stops having effect where the
        // height would fall below the minimum.
        if (p.y() > r.bottom() - least.height() || pinned) return;
        r.setTop(p.y());
        break;
    case Bottom:
        if (p.y() < r.top() + least.height()) return;
        r.setHeight(p.y() - r.top());
        break;
    case Left:
        if (p.x() > r.right() - least.width() || pinned) return;
        r.setLeft(p.x());
        break;
    case Right:
        if (p.x() < r.left() + least.width()) return;
        r.setWidth(p.x() - r.left());
        break;
    default:
        break;
    }
    // A pinned text box is not flipped through its data point.
    if (pinned && type == TextItem && r != r.normalized()) return;
    r = r.normalized();
    QWidget* w = widget();
    if (!w) return;
    auto* shape = qobject_cast<OVGraphShape*>(w);
    if (shape && !pinned && corner) {
        const int q = getQuadrant(anchor, p);
        const int from = std::min(q, pressQuadrant), to = std::max(q, pressQuadrant);
        // Worked out from the state at the press and not from the current one: the handler runs
        // for every mouse move, and toggling the current state would flip the shape back and forth
        // while the cursor stays on one side.
        bool h = mirroredHorizontalAtPress, v = mirroredVerticalAtPress;
        if ((from == 0 && to == 1) || (from == 2 && to == 3)) {
            h = !h;
        } else if ((from == 0 && to == 3) || (from == 1 && to == 2)) {
            h = !h;
            v = !v;
        } else if (from != to) {
            v = !v;
        }
        shape->setMirroredHorizontal(h);
        shape->setMirroredVertical(v);
    }
    prepareGeometryChange();
    // The edges are rounded, not the size, so a fixed edge does not jitter while the other moves.
    // With x 10.4 and width 20.4 the edges become 10 and 31, a width of 21, where rounding the
    // width alone would give 20.
    const QPoint topLeft(qRound(r.x()), qRound(r.y()));
    const QPoint bottomRight(qRound(r.x() + r.width()), qRound(r.y() + r.height()));
    w->setGeometry(
        QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())));
    // Has to follow setGeometry(), since it reads the new widget size, and has to precede the
    // pinned items, which are laid out again around the new geometry.
    calculatePosition();
    updateDataPointPairs();
}

// Only announces the cursor through the signal; whoever is connected applies it. During a drag the
// closed hand wins over any handle under the cursor.
void OVProxyWidget::updateCursor(const QPointF& scenePosition) {
    const ResizePoints handle = isInResizeArea(mapFromScene(scenePosition));
    Qt::CursorShape shape = Qt::CrossCursor;
    const OVGraphicsScene::Mode mode = owner ? owner->mode() : OVGraphicsScene::ReviseLayoutMode;
    if (mode == OVGraphicsScene::ReviseLayoutMode) {
        if (state != Idle) {
            shape = Qt::ClosedHandCursor;
        } else {
            switch (handle) {
            case TopLeft:
            case BottomRight:
                shape = Qt::SizeFDiagCursor;
                break;
            case TopRight:
            case BottomLeft:
                shape = Qt::SizeBDiagCursor;
                break;
            case Top:
            case Bottom:
                shape = Qt::SizeVerCursor;
                break;
            case Left:
            case Right:
                shape = Qt::SizeHorCursor;
                break;
            default:
                shape = Qt::OpenHandCursor;
                break;
            }
        }
    } else if (mode == OVGraphicsScene::ZoomPanMode && type == TextItem) {
        shape = Qt::IBeamCursor;
    }
    emit cursorChanged(QCursor(shape));
}

void OVProxyWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* w) {
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
    // The widget is drawn first so that the frame and handles lie on top of it.
    QGraphicsProxyWidget::paint(painter, option, w);
    // Moved in by a pixel so that the pen, up to 1.5 wide and centred on the line, stays within
    // the bounding rectangle and leaves no traces when the item moves.
    const QRectF frame = boundingRect().adjusted(1, 1, -1, -1);
    const QColor blue(66, 133, 244);
    painter->setBrush(Qt::NoBrush);
    if (!(option->state & QStyle::State_Selected)) {
        if (highlighted) {
            QColor faint = blue;
            faint.setAlpha(77);
            painter->setPen(QPen(faint, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter->drawRect(frame);
        }
        painter->restore();
        return;
    }
    painter->setPen(QPen(blue, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawRect(frame);
    if (testItemAttribute(Resizable)) {
        painter->setPen(QPen(blue));
        painter->setBrush(QBrush(blue));
        const int x = int(float(frame.x())), y = int(float(frame.y()));
        const int fw = int(float(frame.width())), fh = int(float(frame.height()));
        const int s = int(handleSize), h = int(handleSize / 2), mw = fw / 2, mh = fh / 2;
        auto box = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); };
        // These rectangles serve for hit testing as well as drawing, so a handle can be grabbed
        // after a paint and not before.
        handles.clear();
        // QRect built from two points includes both, hence the -1: with x 1 and size 6 the handle
        // covers pixels 1 to 6. For a frame 98 wide the top handle runs from 1 + 49 - 3 = 47 to
        // 52.
        handles[TopLeft] = box(x, y, x + s - 1, y + s - 1);
        handles[TopRight] = box(x + fw - s, y, x + fw - 1, y + s - 1);
        handles[BottomRight] = box(x + fw - s, y + fh - s, x + fw - 1, y + fh - 1);
        handles[BottomLeft] = box(x, y + fh - s, x + s - 1, y + fh - 1);
        handles[Top] = box(x + mw - h, y, x + mw - h + s - 1, y + s - 1);
        handles[Bottom] = box(x + mw - h, y + fh - s, x + mw - h + s - 1, y + fh - 1);
        handles[Left] = box(x, y + mh - h, x + s - 1, y + mh - h + s - 1);
        handles[Right] = box(x + fw - s, y + mh - h, x + fw - 1, y + mh - h + s - 1);
        for (const QRect& r : qAsConst(handles)) painter->drawRect(r);
    }
    painter->restore();
}

void OVProxyWidget::handleModeChange(int mode) {
    auto* text = qobject_cast<OVGraphTextItem*>(widget());
    if (!text) return;
    text->setCursorVisible(mode != 0);
}

namespace {

// JSON has no NaN or infinity, so a coordinate that is not finite is written as null, which
// readCoordinate() turns back into the missing value.
QJsonObject pointObject(const QPointF& p) {
    auto number = [](double v) { return std::isfinite(v) ? QJsonValue(v) : QJsonValue(); };
    return QJsonObject{{"x", number(p.x())}, {"y", number(p.y())}};
}

// Null and absent differ: null means missing, while an absent member or one that is not a number
// reads as 0.
double readCoordinate(const QJsonValue& v) {
    if (v.isNull()) return OVProxyWidget::missingValue();
    const double d = v.toDouble(0);
    return std::isnan(d) ? OVProxyWidget::missingValue() : d;
}

} // namespace

void OVProxyWidget::writeJson(QJsonObject& target) const {
    QJsonObject o;
    o["zOrder"] = zValue();
    o["pairId"] = pair;
    o["position"] = QJsonObject{{"x", fractionPos.x()},
                                {"y", fractionPos.y()},
                                {"w", fractionSize.width()},
                                {"h", fractionSize.height()}};
    if (testItemAttribute(UsesDataPoints)) {
        QJsonObject d;
        d["start"] = pointObject(points.first);
        // Leaving out "end" is how a pin with a single point is stored; readJson() then keeps (0,
        // 0), which setDataPoints() takes as no second point.
        if (points.second != QPointF(0, 0)) d["end"] = pointObject(points.second);
        d["x-axis"] = axes.first;
        d["y-axis"] = axes.second;
        d["x-type"] = kinds.first;
        d["y-type"] = kinds.second;
        o["dataPoints"] = d;
    }
    if (OVProxyWidget* legend = legendProxyWidget()) {
        const QPointF lp = legend->manualPosition();
        const QSizeF ls = legend->manualSize();
        const bool shown = legend->widget() && legend->widget()->isVisible();
        o["legend-position"] = QJsonObject{{"en", shown ? 1 : 0},
                                           {"x", lp.x()},
                                           {"y", lp.y()},
                                           {"w", ls.width()},
                                           {"h", ls.height()}};
    }
    target["scene"] = o;
}

// The item's type, widget and scene have to be set beforehand, since the steps below depend on
// them. Absent position members read as 0.
void OVProxyWidget::readJson(const QJsonObject& o) {
    setZValue(o["zOrder"].toDouble(0));
    pair = o["pairId"].toInt(0);
    const QJsonObject p = o["position"].toObject();
    setManualPosition(QPointF(p["x"].toDouble(0), p["y"].toDouble(0)));
    setManualSize(QSizeF(p["w"].toDouble(0), p["h"].toDouble(0)));
    if (o.contains("dataPoints")) {
        const QJsonObject d = o["dataPoints"].toObject();
        const QJsonObject s = d["start"].toObject();
        QPointF start(readCoordinate(s["x"]), readCoordinate(s["y"]));
        QPointF end(0, 0);
        if (d.contains("end")) {
            const QJsonObject e = d["end"].toObject();
            end = QPointF(readCoordinate(e["x"]), readCoordinate(e["y"]));
        }
        const QPair<int, int> a(d["x-axis"].toInt(0), d["y-axis"].toInt(0));
        QPair<int, int> k(1, 1);
        if (d.contains("x-type")) k.first = d["x-type"].toInt(0);
        if (d.contains("y-type")) k.second = d["y-type"].toInt(0);
        // The lookup goes by the pair id read above, so the group's graph has to be in the scene
        // already; without it the data points are not applied and the item keeps its stored
        // fractions.
        if (OVProxyWidget* g = graphProxyWidget())
            setDataPoints(qobject_cast<GfxWindow2D*>(g->widget()), qMakePair(start, end), a, k);
        if (type == TextItem && scene()) {
            const QSizeF sz = scene()->sceneRect().size();
            QSizeF size(fractionSize.width() * sz.width(), fractionSize.height() * sz.height());
            // A box at a data point was made the size of its text, which it
            // keeps in pixels while its canvas changes size: on a canvas
            // smaller than the one it was saved from, its share of the canvas
            // would cut the text, so it comes back at least at the least size
            // made for it (a box without a border may have been made with the
            // default line width).
            if (auto* text = qobject_cast<OVGraphTextItem*>(widget())) {
                const int border = text->borderWidth();
                size = size.expandedTo(text->boxSizeForText(border > 0 ? border : -1));
            }
            // Must come before smartResize(), which for a text box takes the canvas share from the
            // widget's pixel size and not from the fractions just read.
            resize(size);
        }
    }
    smartResize();
}
