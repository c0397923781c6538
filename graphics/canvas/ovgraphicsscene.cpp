#include "canvas/ovgraphicsscene.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QSet>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtWidgets/QGraphicsView>

#include <limits>

#include "canvas/gfxwindow2d.h"
#include "charts/iovchart.h"
#include "canvas/ovgraphellipse.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphline.h"
#include "canvas/ovgraphrect.h"
#include "canvas/ovgraphtextitem.h"
#include "canvas/scenesettings.h"

namespace {
// Legend placement: margin inside the plot area, z above the graph, the
// extra height a bottom legend takes off its graph.
constexpr double LEGEND_MARGIN = 0.02;
constexpr double LEGEND_Z = 0.1;
constexpr double COVERED_Z = 0.01;
constexpr double BOTTOM_TRIM = 0.01;
} // namespace

OVGraphicsScene::OVGraphicsScene(QObject* parent) : QGraphicsScene(0, 0, 1, 1, parent) {
    setBackgroundBrush(QBrush(QColor("#ffffff")));
    connect(this, &OVGraphicsScene::itemDeleted, this, &OVGraphicsScene::requestSettingsClear);
}

OVGraphicsScene::~OVGraphicsScene() {
    // The undo commands may refer to items: they go before the items do.
    undos.clear();
}

QList<OVProxyWidget*> OVGraphicsScene::proxies() const {
    QList<OVProxyWidget*> result;
    for (QGraphicsItem* item : items(Qt::DescendingOrder))
        if (auto* p = dynamic_cast<OVProxyWidget*>(item)) result << p;
    return result;
}

OVGraphicsView* OVGraphicsScene::firstView() const {
    const QList<QGraphicsView*> all = views();
    return all.isEmpty() ? nullptr : qobject_cast<OVGraphicsView*>(all.first());
}

void OVGraphicsScene::setMode(Mode mode) {
    currentMode = mode;
    for (OVProxyWidget* p : proxies()) p->handleModeChange(mode);
}

void OVGraphicsScene::setTempFileOptions(const SceneSettings* settings) {
    loadingFile = true;
    if (!settings) return;
    pendingLegend =
        QRectF(settings->legendX, settings->legendY, settings->legendW, settings->legendH);
    pendingZ = settings->zOrder;
}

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

OVProxyWidget* OVGraphicsScene::addGraphicItem(QWidget* widget, OVProxyWidget::ItemType type,
                                               const QPointF& position, const QSizeF& size) {
    auto* item = new OVProxyWidget(this);
    item->setItemType(type);
    item->setWidget(widget);
    connect(item, &OVProxyWidget::cursorChanged, this, &OVGraphicsScene::setViewportCursor);
    connect(item, &OVProxyWidget::requestGraphSettings, this,
            [this](OVProxyWidget* i) { showGraphSettings(i); });
    item->setPairId(nextItemId++);
    item->setManualPosition(position);
    item->setManualSize(size);
    addItem(item);
    item->adjustSize();
    if (auto* window = qobject_cast<GfxWindow2D*>(widget)) {
        lastGraphWindow = window;
        connect(window, &GfxWindow2D::needRefresh, this, &OVGraphicsScene::refreshGraph);
        connect(window, &GfxWindow::requestCollisionCheck, this,
                &OVGraphicsScene::checkItemCollisions);
        connect(window, &GfxWindow::requestAddLegendItem, this, &OVGraphicsScene::addLegendItem);
        connect(window, &GfxWindow::requestUpdateLegendPosition, this,
                &OVGraphicsScene::updateLegendPosition);
        connect(window, &QObject::destroyed, this, [this, window] {
            if (lastGraphWindow == window) lastGraphWindow = nullptr;
        });
    }
    return item;
}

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
            auto* shape = qobject_cast<OVGraphShape*>(p->widget());
            const QPointF local = p->mapFromScene(position);
            const bool onHandle = p->isSelected() && p->isInResizeArea(local);
            if (shape && !shape->inSelectionArea(local) && !onHandle) continue;
        }
        item = candidate;
        proxy = p;
        return;
    }
}

bool OVGraphicsScene::widgetExists(const OVProxyWidget* item) const {
    for (OVProxyWidget* p : proxies())
        if (p == item) return true;
    return false;
}

double OVGraphicsScene::maxZOrderValue() const {
    const QList<QGraphicsItem*> all = items();
    if (all.isEmpty()) return 0;
    double z = -std::numeric_limits<double>::infinity();
    for (QGraphicsItem* i : all) z = std::max(z, i->zValue());
    return z + 0.01;
}

double OVGraphicsScene::minZOrderValue() const {
    const QList<QGraphicsItem*> all = items();
    if (all.isEmpty()) return 0;
    double z = std::numeric_limits<double>::infinity();
    for (QGraphicsItem* i : all) z = std::min(z, i->zValue());
    return z - 0.01;
}

void OVGraphicsScene::setTempHighlight(OVProxyWidget* item, bool on) {
    for (OVProxyWidget* p : proxies()) {
        p->setHighlighted(item && p == item ? on : false);
        p->update();
    }
}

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

QPointF OVGraphicsScene::graphDataPointPos(GfxWindow2D* window, const QPointF& point,
                                           const QPair<int, int>& axes,
                                           const QPair<int, int>& types) const {
    if (!window || !window->chart()) return QPointF(0, 0);
    OVProxyWidget* item = window->proxyItem();
    const QPointF local = window->chart()->dataPointPos(point, axes, types);
    return item ? item->mapToScene(local) : local;
}

QPointF OVGraphicsScene::mapDataPointToScene(const QPointF& p) const {
    const QSizeF s = sceneRect().size();
    return QPointF(p.x() / s.width(), p.y() / s.height());
}

QRectF OVGraphicsScene::mapDataPointsToScene(const QPointF& p1, const QPointF& p2) const {
    const QSizeF s = sceneRect().size();
    return QRectF(mapDataPointToScene(p1),
                  QSizeF((p2.x() - p1.x()) / s.width(), (p2.y() - p1.y()) / s.height()))
        .normalized();
}

void OVGraphicsScene::showGraphSettings(OVProxyWidget* item, bool force) {
    emit requestSettingsShow(item, force);
}

void OVGraphicsScene::showActiveGraphSettings() {
    showGraphSettings(currentItem, true);
}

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
    item->setPairId(graphItem->pairId());
}

void OVGraphicsScene::updateLegendPosition(OVProxyWidget* graphItem, const QRectF& plotArea) {
    if (!graphItem) return;
    OVProxyWidget* legend = graphItem->legendProxyWidget();
    if (!legend) return;
    const double W = sceneRect().width(), H = sceneRect().height();
    QPointF lp = legend->manualPosition();
    QSizeF ls = legend->manualSize();
    const bool fromFile = pendingLegend.topLeft() != QPointF(0, 0) && pendingLegend.width() > 0 &&
                          pendingLegend.height() > 0;
    if (fromFile) {
        lp = pendingLegend.topLeft();
        ls = pendingLegend.size();
        pendingLegend = QRectF(0, 0, -1, -1);
    } else {
        graphItem->resetSize();
        double Gx = graphItem->manualPosition().x(), Gy = graphItem->manualPosition().y();
        double Gw = graphItem->manualSize().width(), Gh = graphItem->manualSize().height();
        const double px = plotArea.x(), py = plotArea.y();
        const double pw = plotArea.width(), ph = plotArea.height();
        const double ml = px / W, mr = Gw - (px + pw) / W;
        const double mt = py / H;
        const QWidget* w = legend->widget();
        double Lw = (w ? w->width() : 0) / W, Lh = (w ? w->height() : 0) / H;
        double Lx = Gx, Ly = Gy;
        legend->clear();
        const OVProxyWidget::LegendPlacement place = legend->legendPlacement();
        const int vertical = int(place.vertical), horizontal = int(place.horizontal);
        const int inside = int(place.inside);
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
            if (outside) {
                Gw -= Lw;
                Lx = Gx + Gw;
            } else {
                Lx = Gx + (px + pw) / W - Lw - LEGEND_MARGIN;
            }
            break;
        case 1:
            Lx = Gx + (Gw - Lw + ml - mr) / 2;
            break;
        case 2:
            if (outside) {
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
            else if (horizontal == 1) {
                Gh -= Lh;
                Ly = Gy;
                Gy += Lh;
            } else {
                Ly = Gy;
            }
            break;
        case 1:
            Ly = Gy + (Gh - Lh) / 2;
            break;
        case 2:
            if (!outside) {
                Ly = Gy + (py + ph) / H - Lh - LEGEND_MARGIN;
            } else if (horizontal == 1) {
                Gh -= Lh;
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
        ls = QSizeF(Lw, Lh);
    }
    legend->setManualPosition(lp);
    legend->setManualSize(ls);
    legend->setZValue(graphItem->zValue() + LEGEND_Z);
    if (OVGraphicsView* view = firstView()) view->updateGraphics();
}

void OVGraphicsScene::checkItemCollisions(OVProxyWidget* item, int subPlotType) {
    if (!item || loadingFile || reloading || (subPlotType != 0 && subPlotType != 1)) return;
    const QList<QGraphicsItem*> candidates = subPlotType == 1
                                                 ? item->collidingItems(Qt::IntersectsItemShape)
                                                 : items(Qt::DescendingOrder);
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
    if (destroyed.isEmpty()) return;
    startGeometries.clear();
    undos.clear();
    for (OVProxyWidget* p : proxies())
        if (!p->isVisible() && p->itemType() != OVProxyWidget::LegendItem) {
            removeItem(p);
            delete p;
        }
    emit itemDeleted();
}

void OVGraphicsScene::refreshGraph(OVProxyWidget* graphItem) {
    if (!graphItem) return;
    auto* window = qobject_cast<GfxWindow*>(graphItem->widget());
    if (!window) return;
    const QPointF position = graphItem->manualPosition();
    const QSizeF size = graphItem->manualSize();
    const double z = graphItem->zValue();
    OVGraphicsView* view = firstView();
    if (view) view->setUpdatesEnabled(false);
    QPointF legendPosition(0, 0);
    QSizeF legendSize(-1, -1);
    if (OVProxyWidget* legend = graphItem->legendProxyWidget()) {
        legendPosition = legend->manualPosition();
        legendSize = legend->manualSize();
        removeItem(legend);
    }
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
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (view) {
        view->setUpdatesEnabled(true);
        view->updateGraphics();
    }
    currentItem = graphItem;
    graphItem->setSelected(true);
}
