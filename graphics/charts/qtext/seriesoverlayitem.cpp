/*
 * Paints a series' symbols, error bars and label over its chart, in that order, so the label lies
 * on top. The setters and the connected chart and series signals all end in refresh(), which only
 * schedules a repaint. paint() then reads points, pen and plot area afresh and maps them through
 * the chart, so no pixel positions are cached that could go stale.
 */
#include "charts/qtext/seriesoverlayitem.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

#include "charts/qtext/visibleshape.h"

using QtCharts::QChart;
using QtCharts::QXYSeries;

namespace {
// Half the width of an error bar's caps, in pixels.
constexpr qreal CAP = 3.0;
} // namespace

SeriesOverlayItem::SeriesOverlayItem(QChart* chart, QXYSeries* series)
    : QGraphicsObject(chart), m_chart(chart), m_series(series) {
    setZValue(chart->zValue() + 10.0);
    connect(chart, &QChart::plotAreaChanged, this, &SeriesOverlayItem::refresh);
    connect(series, &QXYSeries::pointsReplaced, this, &SeriesOverlayItem::refresh);
    connect(series, &QXYSeries::visibleChanged, this, &SeriesOverlayItem::refresh);
    // The chart outlives a removed series, so the item has to delete itself. Until the event loop
    // does that, m_series is already null and paint() returns early.
    connect(series, &QObject::destroyed, this, &QObject::deleteLater);
}

void SeriesOverlayItem::setErrors(const QVector<QPointF>& errors) {
    m_errors = errors;
    refresh();
}

void SeriesOverlayItem::setLabel(const QString& label) {
    m_label = label;
    refresh();
}

void SeriesOverlayItem::setSymbol(const QPicture& symbol, qreal side) {
    m_symbol = symbol;
    m_symbolSide = side;
    refresh();
}

void SeriesOverlayItem::refresh() {
    // The bounds follow the chart's, which may have changed size, and the scene must hear of that
    // before it uses them again.
    prepareGeometryChange();
    update();
}

// The whole chart and not just the plot area, since symbols overhang its edge and the label may
// lie outside it.
QRectF SeriesOverlayItem::boundingRect() const {
    return m_chart->boundingRect();
}

void SeriesOverlayItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!m_series || !m_series->isVisible() || m_series->attachedAxes().isEmpty()) return;
    const QRectF area = m_chart->plotArea();
    painter->save();
    painter->setClipRect(area);
    // Error bars take the curve's colour and width but are stroked solid even when the curve is
    // dashed.
    QPen pen = m_series->pen();
    pen.setStyle(Qt::SolidLine);
    painter->setPen(pen);
    const QVector<QPointF> points = m_series->pointsVector();
    if (!m_symbol.isNull()) {
        // Symbols may reach over the plot's edge by half their size.
        painter->setClipRect(
            area.adjusted(-m_symbolSide, -m_symbolSide, m_symbolSide, m_symbolSide));
        const QPointF half(m_symbolSide / 2.0, m_symbolSide / 2.0);
        for (const QPointF& p : points) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y())) continue;
            const QPointF at = m_chart->mapToPosition(p, m_series);
            // The test is on the symbol's centre: a point just inside the plot shows its whole
            // symbol, one just outside shows none of it.
            if (!area.contains(at)) continue;
            painter->drawPicture(at - half, m_symbol);
        }
        // Error bars are cut at the plot's edge again.
        painter->setClipRect(area);
        painter->setPen(pen);
    }
    // Points and pairs are matched by index. With 5 points and 3 pairs the first 3 points get
    // bars, and surplus pairs are ignored.
    const int n = std::min(points.size(), m_errors.size());
    for (int i = 0; i < n; ++i) {
        const QPointF p = points.at(i);
        const QPointF e = m_errors.at(i);
        // One non-finite half drops the whole bar, so NaN pairs mark points without an error.
        if (!std::isfinite(e.x()) || !std::isfinite(e.y())) continue;
        // The signs of the pair do not matter: a point at y = 10 with the pair (-1, 3) gets a bar
        // from 9 to 13.
        const QPointF lo =
            m_chart->mapToPosition(QPointF(p.x(), p.y() - std::fabs(e.x())), m_series);
        const QPointF hi =
            m_chart->mapToPosition(QPointF(p.x(), p.y() + std::fabs(e.y())), m_series);
        // The caps are added after mapping, in pixels, so they keep their width at any zoom.
        for (const QLineF& bar :
             {QLineF(lo, hi), QLineF(QPointF(lo.x() - CAP, lo.y()), QPointF(lo.x() + CAP, lo.y())),
              QLineF(QPointF(hi.x() - CAP, hi.y()), QPointF(hi.x() + CAP, hi.y()))}) {
            const QLineF shown = VisibleShape::line(bar, area, pen);
            if (!shown.isNull()) painter->drawLine(shown);
        }
    }
    if (!m_label.isEmpty() && !points.isEmpty()) {
        // The label may stand in the margin beside the plot, where the clip would hide it.
        painter->setClipping(false);
        const QPointF at = m_chart->mapToPosition(points.last(), m_series);
        painter->setPen(pen.color());
        // In the series' point-label font, which the curve's label font sets.
        painter->setFont(m_series->pointLabelsFont());
        // After the line's end, or before it where the text would run past
        // the chart's edge: the label shows whole.
        const QRectF box = QFontMetricsF(painter->font()).boundingRect(m_label);
        const QRectF bounds = m_chart->rect();
        QPointF origin = at + QPointF(CAP * 2, -CAP);
        // With the point at x = 590, a text reaching 40 to the right and the chart ending at 600,
        // 596 + 40 runs over, so the origin moves to 590 - 6 - 40 = 544 and the text ends 6 pixels
        // before the point.
        if (origin.x() + box.right() > bounds.right()) origin.setX(at.x() - CAP * 2 - box.right());
        // Applied last, so a text wider than the chart keeps its beginning visible.
        origin.setX(std::max(origin.x(), bounds.left() - box.left()));
        // The box's top is negative, as it is measured from the baseline. The inner max keeps the
        // upper limit from falling below the lower one when the text is taller than the chart,
        // which std::clamp does not allow.
        origin.setY(std::clamp(origin.y(), bounds.top() - box.top(),
                               std::max(bounds.top() - box.top(), bounds.bottom() - box.bottom())));
        painter->drawText(origin, m_label);
    }
    painter->restore();
}
