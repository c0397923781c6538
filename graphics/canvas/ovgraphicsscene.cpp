#include "canvas/ovgraphicsscene.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QSet>
#include <QtGui/QBrush>
#include <QtGui/QColor>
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

#include "canvas/gfxwindow2d.h"
#include "charts/iovchart.h"
#include "canvas/ovgraphellipse.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphline.h"
#include "canvas/ovgraphrect.h"
#include "canvas/ovgraphtextitem.h"
#include "canvas/scenesettings.h"
#include "graph_records.h"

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

namespace {
// A colour field of a record: set when its first byte is not NUL, read up to
// its first NUL within the field.
bool colourSet(const char (&field)[GRAPH_COLOR_SIZE]) {
    return field[0] != '\0';
}
QByteArray fieldBytes(const char* field, size_t size) {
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
QPointF point(const plotPoint& p) {
    return QPointF(p.x, p.y);
}
} // namespace

QList<OVProxyWidget*> OVGraphicsScene::addGraphAnnotation(plotAnnotation* a) {
    if (!a) return {};
    return a->kind == 3 ? addGraphTextBox(a) : addGraphShape(a);
}

QList<OVProxyWidget*> OVGraphicsScene::addGraphShape(plotAnnotation* a) {
    QList<OVProxyWidget*> made;
    if (!a || a->count < 1 || !a->startPoints || !a->endPoints) return made;
    const QPair<int, int> axes(a->xAxisIndex, a->yAxisIndex), types(a->xType, a->yType);
    for (int i = 0; i < a->count; ++i) {
        // The engine passes other kinds on unchecked: they have no shape.
        OVGraphShape* shape = createShape(a->kind);
        if (!shape) continue;
        shape->setOpacity(a->opacity);
        if (a->lineStyle >= 0) shape->setPenStyle(Qt::PenStyle(a->lineStyle));
        if (a->lineWidth >= 0) shape->setPenWidth(int(a->lineWidth));
        if (colourSet(a->lineColor)) shape->setPenColor(latin1Colour(a->lineColor));
        if (colourSet(a->fillColor)) shape->setBGColor(latin1Colour(a->fillColor));
        plotPoint& start = a->startPoints[i];
        plotPoint& end = a->endPoints[i];
        if (a->kind == 2) {
            bool horizontal, vertical;
            if (!a->sceneCoordinates) {
                // Data coordinates: y runs up.
                const bool right = start.x <= end.x, up = end.y > start.y;
                horizontal = right ? up : !up;
                vertical = up;
            } else {
                // Canvas fractions, y down: the points become the top-left
                // and bottom-right corners, the flags tell the diagonal.
                const bool swapX = start.x > end.x, swapY = start.y > end.y;
                if (swapX) std::swap(start.x, end.x);
                if (swapY) std::swap(start.y, end.y);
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
            position = annotationDataPosition(lastGraphWindow, point(start), axes, types);
            size = annotationDataPosition(lastGraphWindow, point(end), axes, types);
        } else {
            // The end point is the opposite corner.
            position = point(start);
            size = point(end) - point(start);
        }
        OVProxyWidget* item =
            addGraphicItem(shape, OVProxyWidget::ShapeItem, position, QSizeF(size.x(), size.y()));
        if (!a->sceneCoordinates)
            item->setDataPoints(lastGraphWindow, qMakePair(point(start), point(end)), axes, types);
        made.append(item);
    }
    return made;
}

QList<OVProxyWidget*> OVGraphicsScene::addGraphTextBox(plotAnnotation* a) {
    QList<OVProxyWidget*> made;
    if (!a || a->count < 1 || !a->startPoints) return made;
    const QPair<int, int> axes(a->xAxisIndex, a->yAxisIndex), types(a->xType, a->yType);
    const QSizeF scene = sceneRect().size();
    for (int i = 0; i < a->count; ++i) {
        auto* box = new OVGraphTextItem();
        const QString text =
            a->texts && a->texts[i] ? QString::fromLocal8Bit(a->texts[i]) : QString();
        box->setOpacity(a->opacity);
        if (a->originHorizontalPosition < 3)
            box->setOriginHorizontalPosition(a->originHorizontalPosition);
        if (a->originVerticalPosition < 3)
            box->setOriginVerticalPosition(a->originVerticalPosition);
        if (a->lineStyle >= 0) box->setBorderStyle(a->lineStyle);
        if (a->lineWidth >= 0) box->setBorderWidth(int(a->lineWidth));
        if (colourSet(a->lineColor)) box->setBorderColor(localColour(a->lineColor));
        if (colourSet(a->fillColor)) box->setBGColor(localColour(a->fillColor));
        if (colourSet(a->textStyle.color)) box->setColor(localColour(a->textStyle.color));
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
        const QSize hint = box->sizeHint();
        const double border = 2 * a->lineWidth;
        const QSizeF pixels(hint.width() + 5 + border, hint.height() + 5 + border);
        const QPointF start = point(a->startPoints[i]);
        const QPointF position = a->sceneCoordinates
                                     ? start
                                     : annotationDataPosition(lastGraphWindow, start, axes, types);
        OVProxyWidget* item = addGraphicItem(
            box, OVProxyWidget::TextItem, position,
            QSizeF(pixels.width() / scene.width(), pixels.height() / scene.height()));
        if (!a->sceneCoordinates)
            item->setDataPoints(lastGraphWindow, qMakePair(start, QPointF(0, 0)), axes, types);
        item->resize(pixels);
        made.append(item);
    }
    return made;
}

QPointF OVGraphicsScene::annotationDataPosition(GfxWindow2D* window, const QPointF& p,
                                                const QPair<int, int>& axes,
                                                const QPair<int, int>& types) const {
    return mapDataPointToScene(graphDataPointPos(window, p, axes, types));
}

QPointF OVGraphicsScene::pixelPosToViewPos(const QPointF& p) const {
    const QSizeF s = sceneRect().size();
    const double x = float(p.x()), y = float(p.y());
    return QPointF(2 * x / s.width() - 1, 1 - 2 * y / s.height());
}

QLabel* OVGraphicsScene::addGraphImage(const qwtGraph* graph) {
    QVector<QRgb> greys(256);
    for (int i = 0; i < 256; ++i) greys[i] = qRgb(i, i, i);
    const qwtCurve* curve =
        graph && graph->curves && graph->curveCount > 0 ? graph->curves : nullptr;
    // The grid never reaches past the z data: a picture whose data is
    // shorter than its rows and columns keeps only its whole rows.
    constexpr uint64_t MAX_SIDE = 32767;
    const uint64_t columns = curve && curve->zData ? std::min(curve->xLength, MAX_SIDE) : 0;
    const uint64_t rows =
        columns ? std::min({curve->yLength, MAX_SIDE, curve->zLength / columns}) : 0;
    const int w = int(columns), h = int(rows);
    std::vector<uchar> pixels(size_t(w + w % 4) * size_t(h), 0);
    for (size_t at = 0; at < size_t(w) * size_t(h); ++at) {
        // Truncated to a whole number whose low 8 bits are the level.
        const double v = curve->zData[at];
        const double level = std::isfinite(v) ? std::fmod(std::trunc(v), 256.0) : 0;
        pixels[at] = uchar(int(level < 0 ? level + 256 : level));
    }
    QImage image;
    if (w > 0 && h > 0) {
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
