#include "canvas/ovproxywidget.h"

#include <QtCore/QJsonValue>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QTextEdit>

#include <cmath>
#include <cstring>

#include "canvas/gfxwindow2d.h"
#include "canvas/graphicsutil.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphline.h"
#include "canvas/ovgraphshape.h"
#include "canvas/ovgraphtextitem.h"

OVProxyWidget::OVProxyWidget(OVGraphicsScene* scene) : QGraphicsProxyWidget(nullptr), owner(scene) {
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable);
    setAcceptHoverEvents(true);
    clear();
    setItemAttribute(Resizable, true);
    setItemAttribute(Detached, true);
    setManualRect(0, 0, 1, 1);
    setMinimumSize(20, 20);
}

double OVProxyWidget::missingValue() {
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

void OVProxyWidget::clear() {
    points = qMakePair(QPointF(0, 0), QPointF(0, 0));
    axes = qMakePair(0, 0);
    kinds = qMakePair(1, 1);
    setItemAttribute(UsesDataPoints, false);
}

void OVProxyWidget::setManualPosition(const QPointF& p) {
    prepareGeometryChange();
    fractionPos = p;
}

void OVProxyWidget::setManualSize(const QSizeF& s) {
    prepareGeometryChange();
    fractionSize = s;
}

void OVProxyWidget::setManualRect(const QRectF& r) {
    prepareGeometryChange();
    resetRect = r;
    fractionPos = r.topLeft();
    fractionSize = r.size();
}

void OVProxyWidget::resetSize() {
    fractionPos = resetRect.topLeft();
    fractionSize = resetRect.size();
}

void OVProxyWidget::calculatePosition() {
    if (!widget() || !scene()) return;
    const QSizeF s = scene()->sceneRect().size();
    fractionPos = QPointF(pos().x() / s.width(), pos().y() / s.height());
    fractionSize = QSizeF(widget()->width() / s.width(), widget()->height() / s.height());
    if (fractionSize.width() <= 0 || fractionSize.height() <= 0) fractionSize = QSizeF(0.1, 0.1);
}

void OVProxyWidget::smartResize() {
    prepareGeometryChange();
    if (testItemAttribute(UsesDataPoints)) calculateDataPointPosition();
    const QSizeF s = scene() ? scene()->sceneRect().size() : QSizeF(0, 0);
    const QPointF p(fractionPos.x() * s.width(), fractionPos.y() * s.height());
    if (type != LegendItem && type != TextItem)
        resize(fractionSize.width() * s.width(), fractionSize.height() * s.height());
    setPos(p);
    updateDataPointPairs();
}

void OVProxyWidget::setZValue(double z) {
    QGraphicsProxyWidget::setZValue(z);
    if (type != GraphItem) return;
    if (OVProxyWidget* legend = legendProxyWidget()) legend->setZValue(z + 0.01);
}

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

QList<OVProxyWidget*> OVProxyWidget::findItemProxyWidgets(ItemTypes types) const {
    QList<OVProxyWidget*> result;
    for (OVProxyWidget* item : pairProxyWidgets(true))
        if (types & item->type) result << item;
    return result;
}

void OVProxyWidget::setDataPoints(GfxWindow2D* graph, const QPair<QPointF, QPointF>& p,
                                  const QPair<int, int>& a, const QPair<int, int>& k) {
    points = p;
    axes = a;
    kinds = k;
    setItemAttribute(UsesDataPoints, true);
    setItemAttribute(Detached, false);
    if (p.second != QPointF(0, 0)) setItemAttribute(Resizable, false);
    if (auto* shape = qobject_cast<OVGraphShape*>(widget())) shape->setUsesDataPoints(true);
    if (graph)
        if (OVProxyWidget* item = graph->proxyItem()) pair = item->pair;
}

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
    Range xRange, yRange;
    auto complete = [&](QPointF& point, bool x, bool isStart) {
        const double v = x ? point.x() : point.y();
        if (std::isfinite(v)) return;
        Range& r = x ? xRange : yRange;
        if (r.isEmpty())
            r = window->realAxisRange(x ? GraphicsUtil::curveAlignmentX(axes.first)
                                        : GraphicsUtil::curveAlignmentY(axes.second));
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
    if (testItemAttribute(Resizable)) {
        fractionPos = owner->mapDataPointToScene(p1);
    } else {
        const QPointF p2 = owner->graphDataPointPos(window, end, axes, kinds);
        QRectF r = owner->mapDataPointsToScene(p1, p2);
        auto* shape = qobject_cast<OVGraphShape*>(widget());
        if (shape && shape->isLine()) {
            const double pad = static_cast<OVGraphLine*>(shape)->padding();
            const double dx = pad / s.width(), dy = pad / s.height();
            r.adjust(-dx, -dy, dx, dy);
        }
        fractionPos = r.topLeft();
        fractionSize = r.size();
    }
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

OVProxyWidget::ResizePoints OVProxyWidget::resizePointAt(const QPointF& p) const {
    const QRectF r = rect();
    const double h = handleSize;
    const QList<QPair<ResizePoints, QPointF>> centres = {
        {TopLeft, r.topLeft()},
        {TopRight, r.topRight()},
        {BottomRight, r.bottomRight()},
        {BottomLeft, r.bottomLeft()},
        {Top, QPointF(r.center().x(), r.top())},
        {Bottom, QPointF(r.center().x(), r.bottom())},
        {Left, QPointF(r.left(), r.center().y())},
        {Right, QPointF(r.right(), r.center().y())}};
    for (const auto& c : centres)
        if (QRectF(c.second - QPointF(h / 2, h / 2), QSizeF(h, h)).contains(p)) return c.first;
    return NoResizePoint;
}

void OVProxyWidget::handleModeChange(int mode) {
    auto* text = qobject_cast<OVGraphTextItem*>(widget());
    if (!text) return;
    text->setCursorVisible(mode != 0);
}

namespace {

QJsonObject pointObject(const QPointF& p) {
    auto number = [](double v) { return std::isfinite(v) ? QJsonValue(v) : QJsonValue(); };
    return QJsonObject{{"x", number(p.x())}, {"y", number(p.y())}};
}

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
        if (OVProxyWidget* g = graphProxyWidget())
            setDataPoints(qobject_cast<GfxWindow2D*>(g->widget()), qMakePair(start, end), a, k);
        if (type == TextItem && scene()) {
            const QSizeF sz = scene()->sceneRect().size();
            resize(fractionSize.width() * sz.width(), fractionSize.height() * sz.height());
        }
    }
    smartResize();
}
