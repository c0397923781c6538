/*
 * Holds the one set of a spanning-bar series, turns its spans into chart rectangles and sees that
 * an overlay item of the chart draws them.
 */
#include "charts/qtext/abstractspanningbarseries.h"

#include <cmath>

#include "charts/qtext/spanningoverlayitem.h"

using namespace QtCharts;

AbstractSpanningBarSeries::AbstractSpanningBarSeries(Qt::Orientation orientation)
    : m_orientation(orientation) {}

void AbstractSpanningBarSeries::setSet(SpanningBarSet* set) {
    // Passing the set already held must return here, or the delete below would free the set about
    // to be kept.
    if (set == m_set) return;
    delete m_set;
    m_set = set;
    if (m_set) m_set->setParent(this);
}

void AbstractSpanningBarSeries::showIn(QChart* chart) {
    for (QGraphicsItem* child : chart->childItems()) {
        auto* item = dynamic_cast<SpanningOverlayItem*>(child);
        // One overlay per series and chart, so a repeated call adds nothing.
        if (item && item->series() == this) return;
    }
    new SpanningOverlayItem(chart, this);
}

QRectF AbstractSpanningBarSeries::bandRect(QChart* chart, int index) const {
    if (!m_set || index < 0 || index >= m_set->spans().size()) return QRectF();
    const QPair<double, double> span = m_set->spans().at(index);
    const QRectF area = chart->plotArea();
    auto* self = const_cast<AbstractSpanningBarSeries*>(this);
    // Only the coordinate along the span counts; the other is 0 and dropped. The min and max keep
    // the rectangle upright for a span given as (5, 2) or a reversed axis.
    if (m_orientation == Qt::Vertical) {
        const double a = chart->mapToPosition(QPointF(span.first, 0), self).x();
        const double b = chart->mapToPosition(QPointF(span.second, 0), self).x();
        return QRectF(QPointF(std::min(a, b), area.top()), QPointF(std::max(a, b), area.bottom()));
    }
    const double a = chart->mapToPosition(QPointF(0, span.first), self).y();
    const double b = chart->mapToPosition(QPointF(0, span.second), self).y();
    return QRectF(QPointF(area.left(), std::min(a, b)), QPointF(area.right(), std::max(a, b)));
}
