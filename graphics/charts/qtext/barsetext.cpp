/*
 * Stores bar positions on the bar sets and turns them into rectangles in data coordinates. The
 * class keeps no state of its own: points and waiting sets are dynamic properties of the Qt
 * objects, and an overlay is found among the chart's child items. usePositions creates or
 * refreshes that overlay, which calls barRects whenever it paints.
 */
#include "charts/qtext/barsetext.h"

#include <QtCharts/QAbstractSeries>
#include <QtCore/QHash>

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
    // The property yields a copy, so the joined list is written back whole. The overlay is not
    // told; usePositions refreshes it.
    QVector<QPointF> all = BarSetExt::points(set);
    all += points;
    set->setProperty(POINTS, QVariant::fromValue(all));
}

QVector<QPointF> BarSetExt::points(const QBarSet* set) {
    return set->property(POINTS).value<QVector<QPointF>>();
}

void BarSetExt::deferAppend(QAbstractBarSeries* series, QBarSet* set) {
    QObjectList waiting = series->property(DEFERRED).value<QObjectList>();
    // With the series as parent, a waiting set is deleted along with the series if it is never
    // appended.
    set->setParent(series);
    waiting.append(set);
    series->setProperty(DEFERRED, QVariant::fromValue(waiting));
}

bool BarSetExt::appendDeferred(QAbstractBarSeries* series) {
    const QObjectList waiting = series->property(DEFERRED).value<QObjectList>();
    if (waiting.isEmpty()) return false;
    // Cleared before the append, so that a slot which runs during it and comes back here finds
    // nothing waiting.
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
        // An overlay whose series is gone returns null here and so matches no living series.
        if (item && item->series() == series) return item;
    }
    return nullptr;
}

void BarSetExt::usePositions(QChart* chart, QAbstractBarSeries* series) {
    if (BarOverlayItem* item = overlay(chart, series)) {
        item->refresh();
        return;
    }
    // The constructor makes the item a child of the chart, which owns it from then on.
    new BarOverlayItem(chart, series);
}

QRectF BarSetExt::barRect(const QAbstractBarSeries* series, int set, int index) {
    const QVector<QVector<QRectF>> all = barRects(series);
    // Any index out of range gives a null rectangle. Each call computes all bars, so a loop over
    // many of them should call barRects once instead.
    if (set < 0 || set >= all.size() || index < 0 || index >= all.at(set).size()) return QRectF();
    return all.at(set).at(index);
}

QVector<QVector<QRectF>> BarSetExt::barRects(const QAbstractBarSeries* series) {
    const QList<QBarSet*> sets = series->barSets();
    const double width = series->barWidth();
    const bool stacked = isStacked(series);
    const bool horizontal = isHorizontal(series);
    // The heights stacked so far at each position: earlier sets' bars lie
    // below a bar (or, for negative values, above it).
    QHash<double, double> above, below;
    QVector<QVector<QRectF>> out;
    out.reserve(sets.size());
    for (int set = 0; set < sets.size(); ++set) {
        const QVector<QPointF> points = BarSetExt::points(sets.at(set));
        QVector<QRectF> rects;
        rects.reserve(points.size());
        for (const QPointF& p : points) {
            double from = p.x() - width / 2;
            double to = p.x() + width / 2;
            double base = 0;
            if (stacked) {
                // -0.0 and 0.0 are one position.
                const double at = p.x() == 0 ? 0.0 : p.x();
                // A position not seen before starts at 0. Values 2, -1 and 3 stacked at one
                // position give bars from 0 to 2, -1 to 0 and 2 to 5. Positions must be exactly
                // equal to share a stack.
                double& sum = p.y() < 0 ? below[at] : above[at];
                base = sum;
                // An infinite or NaN value stays out of the sum, or it would spoil the base of
                // every later bar at this position.
                if (std::isfinite(p.y())) sum += p.y();
            } else {
                // Side by side, the sets split the bar width evenly, and a set without points
                // still takes its share. With width 0.6, three sets and x = 2, the second set's
                // bar runs from 1.9 to 2.1.
                const double share = width / sets.size();
                from += set * share;
                to = from + share;
            }
            // For a bar below its base, top is the smaller number; min and max put the edges in
            // order, so a value of -3 on base 0 spans -3 to 0.
            const double top = base + p.y();
            rects.append(
                horizontal
                    ? QRectF(QPointF(std::min(base, top), from), QPointF(std::max(base, top), to))
                    : QRectF(QPointF(from, std::min(base, top)), QPointF(to, std::max(base, top))));
        }
        // Appended even when empty, so that the outer index stays the set's index in the series.
        out.append(rects);
    }
    return out;
}
