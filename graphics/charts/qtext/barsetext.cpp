#include "charts/qtext/barsetext.h"

#include <QtCharts/QAbstractSeries>

#include <cmath>

#include "charts/qtext/baroverlayitem.h"

using namespace QtCharts;

namespace {
const char* const POINTS = "orvikPoints";
const char* const DEFERRED = "orvikDeferredSets";

bool isStacked(const QAbstractBarSeries* s) {
    return s->type() == QAbstractSeries::SeriesTypeStackedBar ||
           s->type() == QAbstractSeries::SeriesTypeHorizontalStackedBar;
}

bool isHorizontal(const QAbstractBarSeries* s) {
    return s->type() == QAbstractSeries::SeriesTypeHorizontalBar ||
           s->type() == QAbstractSeries::SeriesTypeHorizontalStackedBar;
}
} // namespace

void BarSetExt::append(QBarSet* set, const QVector<QPointF>& points) {
    QVector<QPointF> all = BarSetExt::points(set);
    all += points;
    set->setProperty(POINTS, QVariant::fromValue(all));
}

QVector<QPointF> BarSetExt::points(const QBarSet* set) {
    return set->property(POINTS).value<QVector<QPointF>>();
}

void BarSetExt::deferAppend(QAbstractBarSeries* series, QBarSet* set) {
    QObjectList waiting = series->property(DEFERRED).value<QObjectList>();
    set->setParent(series);
    waiting.append(set);
    series->setProperty(DEFERRED, QVariant::fromValue(waiting));
}

bool BarSetExt::appendDeferred(QAbstractBarSeries* series) {
    const QObjectList waiting = series->property(DEFERRED).value<QObjectList>();
    if (waiting.isEmpty()) return false;
    series->setProperty(DEFERRED, QVariant());
    QList<QBarSet*> sets;
    sets.reserve(waiting.size());
    for (QObject* o : waiting)
        if (auto* set = qobject_cast<QBarSet*>(o)) sets.append(set);
    series->append(sets);
    return true;
}

BarOverlayItem* BarSetExt::overlay(const QChart* chart, const QAbstractBarSeries* series) {
    for (QGraphicsItem* child : chart->childItems()) {
        auto* item = dynamic_cast<BarOverlayItem*>(child);
        if (item && item->series() == series) return item;
    }
    return nullptr;
}

void BarSetExt::usePositions(QChart* chart, QAbstractBarSeries* series) {
    if (BarOverlayItem* item = overlay(chart, series)) {
        item->refresh();
        return;
    }
    new BarOverlayItem(chart, series);
}

QRectF BarSetExt::barRect(const QAbstractBarSeries* series, int set, int index) {
    const QList<QBarSet*> sets = series->barSets();
    if (set < 0 || set >= sets.size()) return QRectF();
    const QVector<QPointF> points = BarSetExt::points(sets.at(set));
    if (index < 0 || index >= points.size()) return QRectF();
    const QPointF p = points.at(index);
    const double width = series->barWidth();
    double from = p.x() - width / 2;
    double to = p.x() + width / 2;
    double base = 0;
    if (isStacked(series)) {
        // Earlier sets' bars at the same position lie below (or, for
        // negative values, above) this one.
        for (int s = 0; s < set; ++s)
            for (const QPointF& q : BarSetExt::points(sets.at(s)))
                if (q.x() == p.x() && std::isfinite(q.y()) && (q.y() < 0) == (p.y() < 0))
                    base += q.y();
    } else {
        const double share = width / sets.size();
        from += set * share;
        to = from + share;
    }
    const double top = base + p.y();
    const QRectF r =
        isHorizontal(series)
            ? QRectF(QPointF(std::min(base, top), from), QPointF(std::max(base, top), to))
            : QRectF(QPointF(from, std::min(base, top)), QPointF(to, std::max(base, top)));
    return r;
}
