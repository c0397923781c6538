/*
 * Paints the bars of one bar series from their data rectangles. The chart, the series and its axes
 * signal changes to refresh, which schedules a repaint; paint then asks BarSetExt::barRects for
 * the rectangles and maps their corners to pixels. No rectangle is kept between paints, so each
 * repaint uses the points and ranges of that moment.
 */
#include "charts/qtext/baroverlayitem.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <QtGui/QPainter>

#include <cmath>

#include "charts/qtext/barsetext.h"
#include "charts/qtext/visibleshape.h"

using namespace QtCharts;

BarOverlayItem::BarOverlayItem(QChart* chart, QAbstractBarSeries* series)
    : QGraphicsObject(chart), m_chart(chart), m_series(series) {
    setZValue(chart->zValue() + 5.0);
    connect(chart, &QChart::plotAreaChanged, this, &BarOverlayItem::refresh);
    connect(series, &QAbstractSeries::visibleChanged, this, &BarOverlayItem::refresh);
    connect(series, &QAbstractBarSeries::barsetsAdded, this, &BarOverlayItem::refresh);
    connect(series, &QAbstractBarSeries::countChanged, this, &BarOverlayItem::refresh);
    // The item goes with its series. Until the event loop deletes it, m_series is null, which
    // paint and watchAxes check first.
    connect(series, &QObject::destroyed, this, &QObject::deleteLater);
    watchAxes();
}

void BarOverlayItem::watchAxes() {
    if (!m_series) return;
    for (QAbstractAxis* axis : m_series->attachedAxes()) {
        // Each refresh and each paint comes through here, so the connections must be unique:
        // otherwise they would pile up and one range change would call refresh many times.
        if (auto* v = qobject_cast<QValueAxis*>(axis))
            connect(v, &QValueAxis::rangeChanged, this, &BarOverlayItem::refresh,
                    Qt::UniqueConnection);
        else if (auto* c = qobject_cast<QBarCategoryAxis*>(axis))
            connect(c, &QBarCategoryAxis::rangeChanged, this, &BarOverlayItem::refresh,
                    Qt::UniqueConnection);
        else if (auto* d = qobject_cast<QDateTimeAxis*>(axis))
            connect(d, &QDateTimeAxis::rangeChanged, this, &BarOverlayItem::refresh,
                    Qt::UniqueConnection);
        else if (auto* l = qobject_cast<QLogValueAxis*>(axis))
            connect(l, &QLogValueAxis::rangeChanged, this, &BarOverlayItem::refresh,
                    Qt::UniqueConnection);
    }
}

void BarOverlayItem::refresh() {
    watchAxes();
    prepareGeometryChange();
    update();
}

QRectF BarOverlayItem::boundingRect() const {
    return m_chart->boundingRect();
}

void BarOverlayItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!m_series || !m_series->isVisible() || m_series->attachedAxes().isEmpty()) return;
    // Axes attached after the overlay was made are watched from the first
    // paint on.
    watchAxes();
    painter->save();
    const QRectF area = m_chart->plotArea();
    painter->setClipRect(area);
    const QList<QBarSet*> sets = m_series->barSets();
    const QVector<QVector<QRectF>> rects = BarSetExt::barRects(m_series);
    for (int s = 0; s < sets.size() && s < rects.size(); ++s) {
        painter->setPen(sets.at(s)->pen());
        painter->setBrush(sets.at(s)->brush());
        for (const QRectF& r : rects.at(s)) {
            // An infinite value or a position that is not finite gives such a rectangle, which has
            // no place on the plot.
            if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right()) ||
                !std::isfinite(r.bottom()))
                continue;
            // Data y grows upwards and pixel y downwards, so on an ordinary value axis b lies
            // above a and QRectF(a, b) has a negative height.
            const QPointF a = m_chart->mapToPosition(r.topLeft(), m_series);
            const QPointF b = m_chart->mapToPosition(r.bottomRight(), m_series);
            const QRectF shown = VisibleShape::rect(QRectF(a, b), area, sets.at(s)->pen());
            // isNull needs both width and height to be 0, so this test alone does not drop a flat
            // bar.
            if (!shown.isNull()) painter->drawRect(shown);
        }
    }
    painter->restore();
}
