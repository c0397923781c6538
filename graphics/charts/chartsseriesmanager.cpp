/*
 * Turns curves into series on the chart and records them by series type, graph type, group and
 * axis side. addSeries picks a wrapper whose requestAddSeries signal leads back to
 * addChartsSeries, which puts the series on the chart and saves it in the maps. Once all curves
 * are in, the chart manager calls for the deferred bar sets, the stacked sums and the attaching of
 * axes, in that order. The maps hold plain pointers to series owned by the chart, so they have to
 * be cleared whenever the chart's series are removed.
 */
#include "charts/chartsseriesmanager.h"

#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>

#include <QtCore/QMap>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>

#include <cmath>
#include <memory>

#include "canvasbase/graphicsutil.h"
#include "charts/chartsaxismanager.h"
#include "charts/chartsareaseries.h"
#include "charts/chartsaxisx.h"
#include "charts/chartsbarhseries.h"
#include "charts/chartsbarseries.h"
#include "charts/chartsboxseries.h"
#include "charts/chartscontourseries.h"
#include "charts/chartshistseries.h"
#include "charts/chartshorizontalspanningbarseries.h"
#include "charts/chartsmanager.h"
#include "charts/chartspolarseries.h"
#include "charts/chartsscatterseries.h"
#include "charts/chartsspanningbarseries.h"
#include "charts/chartsxyseries.h"
#include "charts/qtext/barsetext.h"
#include "charts/qtext/scatterext.h"
#include "charts/rangecalculator.h"

using namespace QtCharts;

namespace {

// The wrapper for a graph type; null when no series kind draws it.
AbstractChartsSeries* makeWrapper(int graphType) {
    switch (graphType) {
    case GRAPH_POLAR:
        return new ChartsPolarSeries;
    case GRAPH_BAR:
        return new ChartsBarSeries;
    case GRAPH_HORIZONTAL_BAR:
        return new ChartsBarHSeries;
    case GRAPH_HIST_PERCENT:
    case GRAPH_HIST:
    case GRAPH_HIST_FREQUENCY:
        return new ChartsHistSeries;
    case GRAPH_SCATTER:
        return new ChartsScatterSeries;
    case GRAPH_BOX:
        return new ChartsBoxSeries;
    case GRAPH_AREA:
        return new ChartsAreaSeries;
    case GRAPH_CONTOUR:
        return new ChartsContourSeries;
    case GRAPH_VERTICAL_SPAN_BAR:
    case GRAPH_VERTICAL_SPAN_LINE:
        return new ChartsSpanningBarSeries;
    case GRAPH_HORIZONTAL_SPAN_BAR:
    case GRAPH_HORIZONTAL_SPAN_LINE:
        return new ChartsHorizontalSpanningBarSeries;
    case GRAPH_XY:
    case GRAPH_LOG_LOG:
    case GRAPH_LOG_X:
    case GRAPH_LOG_Y:
    case GRAPH_TIME_SERIES:
    case GRAPH_ERROR_BAR:
    case GRAPH_TIME_SERIES_LOG:
    case GRAPH_TIME_SERIES_HF:
        return new ChartsXYSeries;
    default:
        return nullptr;
    }
}

// The opacity that the series' own fill shows, for the markers it tints.
qreal fillOpacity(QAbstractSeries* series) {
    // The first set or box stands for the whole series; an empty series counts as opaque.
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
        return bars->barSets().isEmpty() ? 1.0 : bars->barSets().first()->brush().color().alphaF();
    if (auto* area = qobject_cast<QAreaSeries*>(series)) return area->brush().color().alphaF();
    if (auto* box = qobject_cast<QBoxPlotSeries*>(series))
        return box->boxSets().isEmpty() ? 1.0 : box->boxSets().first()->brush().color().alphaF();
    if (auto* line = qobject_cast<QLineSeries*>(series)) return line->brush().color().alphaF();
    // Scatter series end here, as QScatterSeries derives from QXYSeries and not from QLineSeries.
    return 1.0;
}

// A series saved for several curves occurs more than once in the maps. This keeps its first
// occurrence, so that callers treat it once.
template <typename T> QList<T> distinct(const QList<T>& values) {
    QList<T> result;
    for (const T& v : values)
        if (!result.contains(v)) result.append(v);
    return result;
}

} // namespace

ChartsSeriesManager::ChartsSeriesManager(ChartsManager* manager) : m_manager(manager) {}

ChartsSeriesManager::~ChartsSeriesManager() {
    clear();
}

QAbstractSeries* ChartsSeriesManager::addSeries(const qwtCurve* curve) {
    if (!curve) return nullptr;
    // The wrapper lives for this call alone. Its signal is handled directly, within process(),
    // while the wrapper still exists; a queued connection would come too late. A type that no
    // wrapper draws gives null.
    std::unique_ptr<AbstractChartsSeries> wrapper(makeWrapper(curve->graphType));
    if (!wrapper) return nullptr;
    connect(wrapper.get(), &AbstractChartsSeries::requestAddSeries, this,
            &ChartsSeriesManager::addChartsSeries);
    // Curve and chart have to be set before process(), which reads the curve's data and looks up
    // the axes.
    wrapper->setCurve(curve);
    wrapper->setChart(m_manager);
    wrapper->process();
    return wrapper->series();
}

void ChartsSeriesManager::addChartsSeries() {
    // sender() is valid only while a signal is being delivered, so a plain call of this slot finds
    // no wrapper and does nothing.
    auto* wrapper = qobject_cast<AbstractChartsSeries*>(sender());
    if (!wrapper || !wrapper->series()) return;
    m_manager->chart()->addSeries(wrapper->series());
    if (auto* scatter = qobject_cast<QScatterSeries*>(wrapper->series()))
        ScatterExt::markerLayer(m_manager->chart(), scatter);
    // Polar lines are QXYSeries as well; the test of the wrapper's type keeps them away from
    // handleXYSeriesAdded.
    if (wrapper->seriesType() == AbstractChartsSeries::ScatterSeries ||
        wrapper->seriesType() == AbstractChartsSeries::XYSeries)
        if (auto* xy = qobject_cast<QXYSeries*>(wrapper->series()))
            m_manager->handleXYSeriesAdded(xy);
    saveSeriesInfo(wrapper);
}

void ChartsSeriesManager::saveSeriesInfo(AbstractChartsSeries* wrapper) {
    QAbstractSeries* s = wrapper->series();
    const qwtCurve* curve = wrapper->curve();
    m_seriesByType.insert(wrapper->seriesType(), s);
    m_seriesByGraphType.insert(curve->graphType, s);
    m_seriesByGroup.insert(curve->groupId, s);
    // Each series is filed under two sides, one for x and one for y. dataPointPos later finds the
    // series of an axis pair as one that stands in both lists.
    m_seriesByAlignment[int(GraphicsUtil::curveAlignmentX(curve))].append(s);
    m_seriesByAlignment[int(GraphicsUtil::curveAlignmentY(curve))].append(s);
}

QAbstractSeries* ChartsSeriesManager::series(int id, SeriesKey key) const {
    // Where several series share the id, this gives the one saved last, and null where there is
    // none. An alignment has no single series, so that key also gives null.
    if (key == GroupIdKey) return m_seriesByGroup.value(id, nullptr);
    if (key == GraphTypeKey) return m_seriesByGraphType.value(id, nullptr);
    return nullptr;
}

QList<QAbstractSeries*> ChartsSeriesManager::allSeries(int id, SeriesKey key) const {
    switch (key) {
    case GroupIdKey:
        return m_seriesByGroup.values(id);
    case GraphTypeKey:
        return m_seriesByGraphType.values(id);
    case AlignmentKey:
        return m_seriesByAlignment.value(id);
    }
    return {};
}

// A series saved more than once is listed more than once. The alignment key is answered only by
// the overload with an id; here it gives an empty list.
QList<QAbstractSeries*> ChartsSeriesManager::allSeries(SeriesKey key) const {
    if (key == GroupIdKey) return m_seriesByGroup.values();
    if (key == GraphTypeKey) return m_seriesByGraphType.values();
    return {};
}

bool ChartsSeriesManager::containsType(AbstractChartsSeries::SeriesType type) const {
    return m_seriesByType.contains(type);
}

QList<int> ChartsSeriesManager::seriesGroupIds() const {
    return m_seriesByGroup.uniqueKeys();
}

QList<int> ChartsSeriesManager::seriesTypes() const {
    return m_seriesByGraphType.uniqueKeys();
}

QList<Qt::Alignment> ChartsSeriesManager::seriesAlignments() const {
    QList<Qt::Alignment> result;
    for (int key : m_seriesByAlignment.keys()) result.append(Qt::Alignment(key));
    return result;
}

// Types count as similar when graphCategory gives the same value for both, so the result can hold
// series of other graph types than the one asked for.
QList<QAbstractSeries*> ChartsSeriesManager::similarSeries(int graphType) const {
    const GraphicsUtil::Category category = GraphicsUtil::graphCategory(graphType);
    QList<QAbstractSeries*> result;
    for (auto it = m_seriesByGraphType.cbegin(); it != m_seriesByGraphType.cend(); ++it)
        if (GraphicsUtil::graphCategory(it.key()) == category && !result.contains(it.value()))
            result.append(it.value());
    return result;
}

void ChartsSeriesManager::appendDeferredBarSets() {
    QLegend* legend = m_manager->chart()->legend();
    for (QAbstractSeries* s : distinct(m_seriesByGraphType.values())) {
        auto* bars = qobject_cast<QAbstractBarSeries*>(s);
        // Series that had nothing waiting are left alone. Appended sets bring new legend markers,
        // and those without a label are hidden so that they leave no blank entries.
        if (!bars || !BarSetExt::appendDeferred(bars)) continue;
        for (QLegendMarker* marker : legend->markers(bars))
            marker->setVisible(!marker->label().isEmpty());
    }
}

void ChartsSeriesManager::attachSeriesAxes() {
    ChartsAxisManager* axes = m_manager->axisManager();
    for (auto it = m_seriesByAlignment.cbegin(); it != m_seriesByAlignment.cend(); ++it) {
        AbstractChartsAxis* wrapper = axes->axis(Qt::Alignment(it.key()));
        // Series on a side without a managed axis stay unattached there.
        if (!wrapper || !wrapper->axis()) continue;
        for (QAbstractSeries* s : it.value())
            if (!s->attachedAxes().contains(wrapper->axis())) s->attachAxis(wrapper->axis());
    }
    // Runs after the attaching, when the series and their bar sets are in the legend and their
    // markers exist.
    connectMarkers();
}

void ChartsSeriesManager::detachSeriesAxes() {
    // attachedAxes returns a copy of the list, so detaching inside the loop does not disturb it.
    for (QAbstractSeries* s : distinct(m_seriesByGraphType.values()))
        for (QAbstractAxis* axis : s->attachedAxes()) s->detachAxis(axis);
}

void ChartsSeriesManager::connectMarkers() {
    for (QLegendMarker* marker : m_manager->chart()->legend()->markers()) {
        // Markers that survive from an earlier call are disconnected first. Connected twice, one
        // click would toggle the series twice and change nothing.
        disconnect(marker, &QLegendMarker::clicked, this,
                   &ChartsSeriesManager::handleMarkerClicked);
        connect(marker, &QLegendMarker::clicked, this, &ChartsSeriesManager::handleMarkerClicked);
    }
}

void ChartsSeriesManager::handleMarkerClicked() {
    auto* clicked = qobject_cast<QLegendMarker*>(sender());
    if (!clicked || !clicked->series()) return;
    QAbstractSeries* target = clicked->series();
    int group = -1;
    bool found = false;
    // The click acts on the whole group, so the group id is looked up from the series; a series
    // that is not recorded is ignored.
    for (auto it = m_seriesByGroup.cbegin(); it != m_seriesByGroup.cend() && !found; ++it)
        if (it.value() == target) {
            group = it.key();
            found = true;
        }
    if (!found) return;
    // The clicked series decides for its group: if it is visible, all are hidden, including
    // members that were already hidden or not, so the group ends in one state.
    const bool visible = !target->isVisible();
    const qreal shownOpacity = fillOpacity(target);
    QLegend* legend = m_manager->chart()->legend();
    for (QAbstractSeries* s : m_seriesByGroup.values(group)) {
        const QList<QLegendMarker*> before = legend->markers(s);
        // Qt hides the legend markers of a series together with the series. Their visibility is
        // noted before the change and restored after it, so that a hidden curve keeps a marker to
        // click, while a marker that was hidden for its empty label stays hidden.
        QHash<QLegendMarker*, bool> remembered;
        for (QLegendMarker* m : before) remembered.insert(m, m->isVisible());
        s->setVisible(visible);
        for (QLegendMarker* m : legend->markers(s)) {
            auto it = remembered.constFind(m);
            // A marker that did not exist before the change has no remembered state and is kept
            // out of the legend.
            if (it == remembered.constEnd()) {
                m->setVisible(false);
                continue;
            }
            m->setVisible(*it);
            if (!*it) continue;
            // Hidden series get half-opaque markers; shown ones get the opacity of the clicked
            // series' fill. With a fill alpha of 0.3 the markers go to 0.5 on hiding and back to
            // 0.3 on showing.
            const qreal opacity = s->isVisible() ? shownOpacity : 0.5;
            QBrush label = m->labelBrush();
            QColor lc = label.color();
            lc.setAlphaF(opacity);
            label.setColor(lc);
            m->setLabelBrush(label);
            QBrush brush = m->brush();
            QColor bc = brush.color();
            bc.setAlphaF(opacity);
            brush.setColor(bc);
            m->setBrush(brush);
            QPen pen = m->pen();
            // A pen of width 0 keeps its colour unchanged.
            if (pen.widthF() != 0.0) {
                QColor pc = pen.color();
                pc.setAlphaF(opacity);
                pen.setColor(pc);
                m->setPen(pen);
            }
        }
    }
    // A legend drawn by a view of its own (inside the canvas, or beside
    // the chart) shows the new tint now, not at the next repaint.
    legend->update();
    if (legend->scene())
        for (QGraphicsView* view : legend->scene()->views()) {
            view->viewport()->update();
            // A view embedded in another scene is painted by its proxy item, which needs an update
            // of its own.
            if (QGraphicsProxyWidget* item = view->graphicsProxyWidget()) item->update();
        }
}

void ChartsSeriesManager::updateRange(RangeCalculator& calculator) const {
    for (QAbstractSeries* s : distinct(m_seriesByGraphType.values())) {
        const bool stacked = s->type() == QAbstractSeries::SeriesTypeStackedBar;
        const bool hStacked = s->type() == QAbstractSeries::SeriesTypeHorizontalStackedBar;
        // Only stacked series need this pass, because their bars end at sums that occur in no
        // single value.
        if (!stacked && !hStacked) continue;
        const QList<QAbstractSeries*> bottom = m_seriesByAlignment.value(int(Qt::AlignBottom));
        const QList<QAbstractSeries*> left = m_seriesByAlignment.value(int(Qt::AlignLeft));
        // A series not filed at the bottom or left is taken to belong to the opposite side.
        const Qt::Alignment xa = bottom.contains(s) ? Qt::AlignBottom : Qt::AlignTop;
        const Qt::Alignment ya = left.contains(s) ? Qt::AlignLeft : Qt::AlignRight;
        // The heights of the bars at one position add up.
        QMap<double, double> sums;
        for (QBarSet* set : static_cast<QAbstractBarSeries*>(s)->barSets()) {
            for (const QPointF& p : BarSetExt::points(set)) {
                // One NaN would turn all later sums at its position into NaN.
                if (!std::isfinite(p.y())) continue;
                // Each running sum is merged, not just the last. Sets of 5 and -2 at one position
                // merge 5 and then 3, so the peak is kept. In horizontal series the bar length is
                // also in y() but extends the x range.
                const double sum = sums[p.x()] += p.y();
                if (stacked)
                    calculator.mergeY(sum, GRAPH_BAR, ya);
                else
                    calculator.mergeX(sum, GRAPH_HORIZONTAL_BAR, xa);
            }
        }
    }
}

QPointF ChartsSeriesManager::dataPointPos(const QPointF& point, const QPair<int, int>& axes,
                                          const QPair<int, int>& formats) {
    const Qt::Alignment ax = GraphicsUtil::curveAlignmentX(axes.first);
    const Qt::Alignment ay = GraphicsUtil::curveAlignmentY(axes.second);
    ChartsAxisManager* manager = m_manager->axisManager();
    // The point comes in the record's terms and has to be converted as the series wrappers convert
    // their data, or it would miss the drawn marker.
    double x = point.x();
    double y = point.y();
    if (AbstractChartsAxis* xAxis = manager->axis(ax)) {
        if (xAxis->type() == AbstractChartsAxis::DateTime) {
            // Qt's date axis counts in milliseconds, so with this format 2.5 becomes 2500.
            // Otherwise x is a position counted from 1, turned into a time from the axis minimum
            // and unit; its fraction is cut off.
            if (formats.first == 3) {
                x *= 1000.0;
            } else {
                auto* dateAxis = qobject_cast<ChartsAxisX*>(xAxis);
                const int unit = dateAxis ? dateAxis->timeSeriesUnit() : 0;
                x = double(
                    GraphicsUtil::msecsToEpoch(int(x - 1.0), xAxis->range().minValue(), unit));
            }
        } else if (xAxis->type() == AbstractChartsAxis::BarCategory) {
            // Category positions count from 0 on the chart: 3 becomes 2.
            x -= 1.0;
        }
    }
    if (AbstractChartsAxis* yAxis = manager->axis(ay))
        if (yAxis->type() == AbstractChartsAxis::BarCategory) y -= 1.0;

    SeriesPoint wanted(nullptr, x, y, axes.first, axes.second);
    QAbstractSeries* found = nullptr;
    // What is cached is the series, not the position, which mapToPosition works out anew on each
    // call because the plot area and the ranges can change.
    const int cached = m_pointCache.indexOf(wanted);
    if (cached >= 0) {
        found = m_pointCache.at(cached).series;
    } else {
        const QList<QAbstractSeries*> ys = m_seriesByAlignment.value(int(ay));
        for (QAbstractSeries* s : m_seriesByAlignment.value(int(ax)))
            if (ys.contains(s)) {
                found = s;
                break;
            }
        // Stored even when the search found nothing, so that it is not repeated for the same
        // point.
        wanted.series = found;
        m_pointCache.append(wanted);
    }
    // The series matters because its attached axes decide the scale by which the point is mapped.
    return m_manager->chart()->mapToPosition(QPointF(x, y), found);
}

void ChartsSeriesManager::clear() {
    // The cache holds series pointers as well, so it has to be emptied together with the maps. The
    // series themselves are not deleted here.
    m_pointCache.clear();
    m_seriesByType.clear();
    m_seriesByAlignment.clear();
    m_seriesByGroup.clear();
    m_seriesByGraphType.clear();
}
