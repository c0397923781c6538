#include "charts/qtext/scattermarkeritem.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <QtCore/QDateTime>
#include <QtCore/QEvent>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsSceneHoverEvent>

#include <cmath>

#include "charts/qtext/scatterext.h"

using namespace QtCharts;

namespace {
// Sub-pixel places of the antialiased marker pictures, per pixel and way.
constexpr int PHASES = 32;

// The sub-pixel place nearest to a fraction of a pixel. The brush picture
// itself lands on the nearest whole pixel, so a place never crosses the
// half pixel that the fraction lies before.
int phase(double fraction) {
    const int p = int(std::lround(fraction * PHASES));
    return p == PHASES / 2 && fraction < 0.5 ? p - 1 : p;
}
} // namespace

ScatterMarkerItem::ScatterMarkerItem(QChart* chart, QScatterSeries* series)
    : QGraphicsObject(chart), m_chart(chart), m_series(series) {
    // Stacked as the series' own chart item would be.
    setZValue(chart->zValue() + 5.0);
    setAcceptHoverEvents(true);
    // Presses go on to the chart and the items below it.
    setAcceptedMouseButtons(Qt::NoButton);
    connect(chart, &QChart::plotAreaChanged, this, &ScatterMarkerItem::refresh);
    connect(series, &QAbstractSeries::visibleChanged, this, &ScatterMarkerItem::refresh);
    connect(series, &QAbstractSeries::opacityChanged, this, &ScatterMarkerItem::refresh);
    connect(series, &QScatterSeries::markerSizeChanged, this, &ScatterMarkerItem::refresh);
    connect(series, &QScatterSeries::colorChanged, this, &ScatterMarkerItem::refresh);
    connect(series, &QObject::destroyed, this, &QObject::deleteLater);
    series->installEventFilter(this);
    watchAxes();
}

void ScatterMarkerItem::watchAxes() {
    if (!m_series) return;
    for (QAbstractAxis* axis : m_series->attachedAxes()) {
        if (auto* v = qobject_cast<QValueAxis*>(axis))
            connect(v, &QValueAxis::rangeChanged, this, &ScatterMarkerItem::refresh,
                    Qt::UniqueConnection);
        else if (auto* c = qobject_cast<QBarCategoryAxis*>(axis))
            connect(c, &QBarCategoryAxis::rangeChanged, this, &ScatterMarkerItem::refresh,
                    Qt::UniqueConnection);
        else if (auto* d = qobject_cast<QDateTimeAxis*>(axis))
            connect(d, &QDateTimeAxis::rangeChanged, this, &ScatterMarkerItem::refresh,
                    Qt::UniqueConnection);
        else if (auto* l = qobject_cast<QLogValueAxis*>(axis))
            connect(l, &QLogValueAxis::rangeChanged, this, &ScatterMarkerItem::refresh,
                    Qt::UniqueConnection);
    }
}

bool ScatterMarkerItem::eventFilter(QObject* watched, QEvent* event) {
    // New points arrive as the series' dynamic property.
    if (watched == m_series && event->type() == QEvent::DynamicPropertyChange) refresh();
    return QGraphicsObject::eventFilter(watched, event);
}

void ScatterMarkerItem::refresh() {
    m_dirty = true;
    // The chart's rectangle, which bounds the item, may have changed with
    // the plot area: the scene's index must learn it.
    prepareGeometryChange();
    update();
}

QRectF ScatterMarkerItem::boundingRect() const {
    return m_chart->boundingRect();
}

void ScatterMarkerItem::updateGeometry() const {
    m_dirty = false;
    m_corners.clear();
    m_indices.clear();
    if (!m_series) return;
    m_points = ScatterExt::points(m_series);
    const QList<QAbstractAxis*> axes = m_series->attachedAxes();
    if (axes.isEmpty() || m_points.isEmpty()) return;
    const QRectF area = m_chart->plotArea();
    if (area.isEmpty()) return;
    const qreal half = m_series->markerSize() / 2.0;
    m_corners.reserve(m_points.size());
    m_indices.reserve(m_points.size());
    // Logarithmic axes and polar charts map each point through the chart.
    bool linear = m_chart->chartType() != QChart::ChartTypePolar;
    for (QAbstractAxis* axis : axes)
        if (qobject_cast<QLogValueAxis*>(axis)) linear = false;
    // The domain's corners: points map linearly between them by the
    // chart's own formula; a point is shown while its values lie in the
    // axes' ranges, bounds included. Value and date-time axes give their
    // bounds exactly, so that points at a bound stay shown.
    QPointF low = m_chart->mapToValue(area.bottomLeft(), m_series);
    QPointF high = m_chart->mapToValue(area.topRight(), m_series);
    for (QAbstractAxis* axis : axes) {
        double lo, hi;
        if (auto* v = qobject_cast<QValueAxis*>(axis)) {
            lo = v->min();
            hi = v->max();
        } else if (auto* d = qobject_cast<QDateTimeAxis*>(axis)) {
            lo = double(d->min().toMSecsSinceEpoch());
            hi = double(d->max().toMSecsSinceEpoch());
        } else {
            continue;
        }
        if (axis->orientation() == Qt::Horizontal) {
            low.setX(lo);
            high.setX(hi);
        } else {
            low.setY(lo);
            high.setY(hi);
        }
    }
    const double sx = area.width() / (high.x() - low.x());
    const double sy = area.height() / (high.y() - low.y());
    for (int i = 0; i < m_points.size(); ++i) {
        const QPointF& p = m_points.at(i);
        if (!(p.x() >= low.x() && p.x() <= high.x() && p.y() >= low.y() && p.y() <= high.y()))
            continue;
        const QPointF at =
            linear ? QPointF((p.x() - low.x()) * sx, area.height() - (p.y() - low.y()) * sy)
                   : m_chart->mapToPosition(p, m_series) - area.topLeft();
        m_corners.append(area.topLeft() + at - QPointF(half, half));
        m_indices.append(i);
    }
}

int ScatterMarkerItem::markerAt(const QRectF& area) const {
    if (!m_series || !m_series->isVisible()) return -1;
    if (m_dirty) updateGeometry();
    const QSizeF size(m_series->markerSize(), m_series->markerSize());
    // Later markers lie on top of earlier ones.
    for (int k = int(m_corners.size()) - 1; k >= 0; --k) {
        const QRectF marker(m_corners.at(k), size);
        if (area.isEmpty() ? marker.contains(area.topLeft()) : marker.intersects(area)) return k;
    }
    return -1;
}

bool ScatterMarkerItem::contains(const QPointF& point) const {
    return markerAt(QRectF(point, QSizeF())) >= 0;
}

bool ScatterMarkerItem::collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode) const {
    return markerAt(path.boundingRect()) >= 0;
}

void ScatterMarkerItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!m_series || !m_series->isVisible()) return;
    // Axes attached after the item was made are watched from the first
    // paint on.
    watchAxes();
    if (m_dirty) updateGeometry();
    if (m_corners.isEmpty()) return;
    const QBrush brush = m_series->brush();
    const qreal size = m_series->markerSize();
    painter->save();
    painter->setOpacity(painter->opacity() * m_series->opacity());
    painter->setPen(Qt::NoPen);
    // Only points inside the axes' ranges have markers (updateGeometry);
    // a marker at the plot's edge reaches over it by half its size and is
    // drawn whole, as the symbols of a line are.
    const qreal reach = size + 2.0;
    painter->setClipRect(m_chart->plotArea().adjusted(-reach, -reach, reach, reach),
                         Qt::IntersectClip);
    const QTransform device = painter->deviceTransform();
    if (painter->paintEngine()->type() == QPaintEngine::Raster &&
        device.type() <= QTransform::TxTranslate) {
        // On screen and in images at their own scale: cached pictures of
        // the marker drawn at whole device pixels. An aliased marker item
        // fills whole pixels, so one picture at the rounded place is the
        // same; an antialiased one depends on where between pixels it lies,
        // so there is one picture for each 32nd of a pixel each way.
        const bool smooth = painter->testRenderHint(QPainter::Antialiasing);
        const QPainter::RenderHints hints = painter->renderHints();
        if (m_symbolBrush != brush || m_symbolSize != size || m_symbolHints != hints) {
            m_symbols.clear();
            m_symbolBrush = brush;
            m_symbolSize = size;
            m_symbolHints = hints;
        }
        if (m_symbols.isEmpty()) m_symbols.resize(PHASES * PHASES);
        auto symbol = [&](int px, int py) -> const QPixmap& {
            QPixmap& picture = m_symbols[px * PHASES + py];
            if (!picture.isNull()) return picture;
            const int side = int(std::ceil(size)) + (smooth ? 2 : 0);
            QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHints(hints);
            p.setPen(Qt::NoPen);
            p.setBrush(brush);
            p.translate(double(px) / PHASES, double(py) / PHASES);
            p.drawRect(QRectF(0, 0, size, size));
            p.end();
            picture = QPixmap::fromImage(image);
            return picture;
        };
        // A painter redirected to a widget keeps its redirection offset
        // under any transform: the pictures are placed net of it.
        painter->resetTransform();
        const QTransform rest = painter->deviceTransform();
        const qreal dx = device.dx();
        const qreal dy = device.dy();
        auto place = [&](int x, int y) { return QPointF(x - rest.dx(), y - rest.dy()); };
        if (!smooth) {
            const QPixmap& picture = symbol(0, 0);
            for (const QPointF& c : qAsConst(m_corners))
                painter->drawPixmap(place(qRound(c.x() + dx), qRound(c.y() + dy)), picture);
        } else {
            for (const QPointF& c : qAsConst(m_corners)) {
                const double x = c.x() + dx;
                const double y = c.y() + dy;
                int ix = int(std::floor(x));
                int iy = int(std::floor(y));
                int px = phase(x - ix);
                int py = phase(y - iy);
                if (px == PHASES) ++ix, px = 0;
                if (py == PHASES) ++iy, py = 0;
                painter->drawPixmap(place(ix, iy), symbol(px, py));
            }
        }
    } else {
        // Scaled painters and vector devices: each marker filled with the
        // brush from its own corner, so a vector file keeps one pattern.
        painter->setBrush(brush);
        const QTransform world = painter->worldTransform();
        const QRectF marker(0, 0, size, size);
        for (const QPointF& c : qAsConst(m_corners)) {
            painter->setWorldTransform(QTransform::fromTranslate(c.x(), c.y()) * world);
            painter->drawRect(marker);
        }
    }
    painter->restore();
}

void ScatterMarkerItem::setHovered(int marker) {
    // The hovered point is kept by its index in the series, so that a zoom
    // under a resting mouse changes nothing until the mouse moves.
    const int index = marker >= 0 ? m_indices.at(marker) : -1;
    if (index == m_hovered || !m_series) return;
    if (m_hovered >= 0) emit m_series->hovered(m_hoveredPoint, false);
    m_hovered = index;
    if (index >= 0) {
        m_hoveredPoint = m_points.at(index);
        emit m_series->hovered(m_hoveredPoint, true);
    }
}

void ScatterMarkerItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event) {
    setHovered(markerAt(QRectF(event->pos(), QSizeF())));
}

void ScatterMarkerItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
    setHovered(markerAt(QRectF(event->pos(), QSizeF())));
}

void ScatterMarkerItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*) {
    setHovered(-1);
}
