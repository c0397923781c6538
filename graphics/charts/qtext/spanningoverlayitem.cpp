/*
 * Paints a series' spans as bands across the plot area, with the series turning each span into a
 * rectangle through bandRect(). Changes of the plot area, the visibility, the set or an axis range
 * lead to refresh(), which schedules a repaint. refresh() also connects the axes, so an axis is
 * followed from the first refresh after it was attached.
 */
#include "charts/qtext/spanningoverlayitem.h"

#include <QtCharts/QAbstractAxis>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QValueAxis>
#include <QtGui/QPainter>

#include "charts/qtext/abstractspanningbarseries.h"
#include "charts/qtext/visibleshape.h"

using namespace QtCharts;

SpanningOverlayItem::SpanningOverlayItem(QChart* chart, AbstractSpanningBarSeries* series)
    : QGraphicsObject(chart), m_chart(chart), m_series(series) {
    // Below the 10 that SeriesOverlayItem adds, so symbols, error bars and line labels in the same
    // chart are painted over the bands.
    setZValue(chart->zValue() + 4.0);
    connect(chart, &QChart::plotAreaChanged, this, &SpanningOverlayItem::refresh);
    connect(series, &QAbstractSeries::visibleChanged, this, &SpanningOverlayItem::refresh);
    connect(series, &QObject::destroyed, this, &QObject::deleteLater);
    if (series->set())
        connect(series->set(), &SpanningBarSet::changed, this, &SpanningOverlayItem::refresh);
}

void SpanningOverlayItem::refresh() {
    // Each axis class declares its own rangeChanged signal, hence the casts; other kinds of axis
    // are left unconnected. This runs on every refresh, and Qt::UniqueConnection keeps the
    // connections from piling up.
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
    const QRectF area = m_chart->plotArea();
    painter->save();
    painter->setClipRect(area);
    const QPen pen = set->pen();
    painter->setPen(pen);
    const QVector<QPair<double, double>> spans = set->spans();
    for (int i = 0; i < spans.size(); ++i) {
        // bandRect() takes the span's index, so i has to count every span, in the set's order.
        const QRectF band = m_series->bandRect(m_chart, i);
        // A span such as (5, 5) has a band with no extent along the value axis, so one edge stands
        // for it: the left one for a vertical series, otherwise the top one.
        if (spans.at(i).first == spans.at(i).second) {
            // Equal values: a line across the plot.
            const QLineF line = VisibleShape::line(m_series->orientation() == Qt::Vertical
                                                       ? QLineF(band.topLeft(), band.bottomLeft())
                                                       : QLineF(band.topLeft(), band.topRight()),
                                                   area, pen);
            if (!line.isNull()) painter->drawLine(line);
            continue;
        }
        const QRectF shown = VisibleShape::rect(band, area, pen);
        // isNull() needs both width and height to be zero, so a band thinned to a line is still
        // drawn.
        if (shown.isNull()) continue;
        painter->setBrush(set->brush());
        painter->drawRect(shown);
    }
    painter->restore();
}
