#include "charts/qtext/spanningoverlayitem.h"

#include <QtCharts/QAbstractAxis>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QValueAxis>
#include <QtGui/QPainter>

#include <cmath>

#include "charts/qtext/abstractspanningbarseries.h"

using namespace QtCharts;

SpanningOverlayItem::SpanningOverlayItem(QChart* chart, AbstractSpanningBarSeries* series)
    : QGraphicsObject(chart), m_chart(chart), m_series(series) {
    setZValue(chart->zValue() + 4.0);
    connect(chart, &QChart::plotAreaChanged, this, &SpanningOverlayItem::refresh);
    connect(series, &QAbstractSeries::visibleChanged, this, &SpanningOverlayItem::refresh);
    connect(series, &QObject::destroyed, this, &QObject::deleteLater);
    if (series->set())
        connect(series->set(), &SpanningBarSet::changed, this, &SpanningOverlayItem::refresh);
}

void SpanningOverlayItem::refresh() {
    if (m_series)
        for (QAbstractAxis* axis : m_series->attachedAxes()) {
            if (auto* v = qobject_cast<QValueAxis*>(axis))
                connect(v, &QValueAxis::rangeChanged, this, &SpanningOverlayItem::refresh,
                        Qt::UniqueConnection);
            else if (auto* d = qobject_cast<QDateTimeAxis*>(axis))
                connect(d, &QDateTimeAxis::rangeChanged, this, &SpanningOverlayItem::refresh,
                        Qt::UniqueConnection);
            else if (auto* c = qobject_cast<QBarCategoryAxis*>(axis))
                connect(c, &QBarCategoryAxis::rangeChanged, this, &SpanningOverlayItem::refresh,
                        Qt::UniqueConnection);
        }
    prepareGeometryChange();
    update();
}

QRectF SpanningOverlayItem::boundingRect() const {
    return m_chart->boundingRect();
}

void SpanningOverlayItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!m_series || !m_series->isVisible() || !m_series->set() ||
        m_series->attachedAxes().isEmpty())
        return;
    const SpanningBarSet* set = m_series->set();
    painter->save();
    painter->setClipRect(m_chart->plotArea());
    const QVector<QPair<double, double>> spans = set->spans();
    for (int i = 0; i < spans.size(); ++i) {
        const QRectF band = m_series->bandRect(m_chart, i);
        if (!std::isfinite(band.left()) || !std::isfinite(band.right()) ||
            !std::isfinite(band.top()) || !std::isfinite(band.bottom()))
            continue;
        painter->setPen(set->pen());
        if (spans.at(i).first == spans.at(i).second) {
            // Equal values: a line across the plot.
            if (m_series->orientation() == Qt::Vertical)
                painter->drawLine(band.topLeft(), band.bottomLeft());
            else
                painter->drawLine(band.topLeft(), band.topRight());
            continue;
        }
        painter->setBrush(set->brush());
        painter->drawRect(band);
    }
    painter->restore();
}
