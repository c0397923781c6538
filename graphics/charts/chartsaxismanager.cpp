/*
 * Keeps one axis wrapper per side of the chart in a hash keyed by alignment. updateAxes walks the
 * curves and opens the sides they use; modifyRange later passes calculated ranges to the wrappers,
 * sparing fixed ones unless forced. Once a first pass is done, a newly opened side may count as
 * late: it copies its look from the opposite side and is announced through the manager. clear
 * takes everything down and returns to the state before the first pass.
 */
#include "charts/chartsaxismanager.h"

#include <QtCharts/QChart>
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsObject>
#include <QtWidgets/QGraphicsScene>

#include "canvasbase/graphicsutil.h"
#include "charts/chartsaxisx.h"
#include "charts/chartsaxisy.h"
#include "charts/chartsmanager.h"
#include "charts/qtext/axisext.h"
#include "charts/rangecalculator.h"

using namespace QtCharts;

namespace {

// Qt Charts hides the drawing of an axis taken off the chart and deletes it
// later, from the event loop; its numbers, grid lines and title, which
// stand beside it, stay shown until then. A graph loaded again and
// exported at once (its settings changed, then saved) would show the old
// axes' numbers under the new ones where the two differ. The drawings of
// the removed axes go now: only they wait to be deleted.
void dropRemovedAxisDrawings(QChart* chart) {
    if (!chart || !chart->scene()) return;
    // Guarded pointers, because deleting one element may destroy others in the list.
    QList<QPointer<QObject>> elements;
    for (QGraphicsItem* item : chart->scene()->items())
        if (QGraphicsObject* o = item->toGraphicsObject())
            if (o->inherits("QtCharts::ChartAxisElement")) elements << o;
    // Delivers only deletions already queued for this element; elements of axes still in use have
    // none and survive.
    for (const QPointer<QObject>& o : qAsConst(elements))
        if (o) QCoreApplication::sendPostedEvents(o, QEvent::DeferredDelete);
}

Qt::Alignment opposite(Qt::Alignment a) {
    switch (int(a)) {
    case Qt::AlignBottom:
        return Qt::AlignTop;
    case Qt::AlignTop:
        return Qt::AlignBottom;
    case Qt::AlignLeft:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

ChartsAxisManager::ChartsAxisManager(ChartsManager* manager) : m_manager(manager) {}

AbstractChartsAxis* ChartsAxisManager::axis(Qt::Alignment alignment) const {
    return m_axes.value(int(alignment), nullptr);
}

// Gives null both for an unused side and for a wrapper of the other direction.
ChartsAxisX* ChartsAxisManager::axisX(Qt::Alignment alignment) const {
    return qobject_cast<ChartsAxisX*>(axis(alignment));
}

ChartsAxisY* ChartsAxisManager::axisY(Qt::Alignment alignment) const {
    return qobject_cast<ChartsAxisY*>(axis(alignment));
}

// The order is that of the hash, so callers cannot rely on it.
QList<Qt::Alignment> ChartsAxisManager::axesAlignments() const {
    QList<Qt::Alignment> result;
    for (int key : m_axes.keys()) result.append(Qt::Alignment(key));
    return result;
}

bool ChartsAxisManager::containsType(int type) const {
    return std::any_of(m_axes.cbegin(), m_axes.cend(),
                       [type](const AbstractChartsAxis* a) { return a->type() == type; });
}

bool ChartsAxisManager::containsAxis(const QAbstractAxis* qaxis) const {
    return std::any_of(m_axes.cbegin(), m_axes.cend(),
                       [qaxis](const AbstractChartsAxis* a) { return a->axis() == qaxis; });
}

// A wrapper on the side is not enough: the series must also be attached to its axis, otherwise the
// result is null.
AbstractChartsAxis* ChartsAxisManager::findAxis(QAbstractSeries* series,
                                                Qt::Alignment alignment) const {
    AbstractChartsAxis* wrapper = axis(alignment);
    if (!wrapper || !series || !series->attachedAxes().contains(wrapper->axis())) return nullptr;
    return wrapper;
}

void ChartsAxisManager::removeAxis(Qt::Alignment alignment) {
    m_axes.remove(int(alignment));
}

void ChartsAxisManager::updateAxes(const qwtGraph* graph) {
    if (!graph || !graph->curves) return;
    // Read once before the loop, so sides opened during the first pass are not late, even when a
    // later curve opens them. With applySettingsOnAdd set, no side is.
    const bool late = m_initialized && graph->applySettingsOnAdd == 0;
    for (int i = 0; i < graph->curveCount; ++i) {
        updateSide(graph, &graph->curves[i], true, late);
        updateSide(graph, &graph->curves[i], false, late);
    }
    m_initialized = true;
}

void ChartsAxisManager::updateSide(const qwtGraph* graph, const qwtCurve* curve, bool horizontal,
                                   bool late) {
    // Any selector other than 0 names the second record, as the alignment
    // functions read it; the record holds only two axes per side.
    const Qt::Alignment a =
        horizontal ? GraphicsUtil::curveAlignmentX(curve) : GraphicsUtil::curveAlignmentY(curve);
    // Top and right use record 1, bottom and left record 0.
    const bool second = a == Qt::AlignTop || a == Qt::AlignRight;
    const plotAxis* r = horizontal ? &graph->xAxis[second ? 1 : 0] : &graph->yAxis[second ? 1 : 0];

    if (m_axes.contains(int(a))) {
        // Without applySettingsOnAdd a known side keeps its range; with it, only the fixed range
        // below is applied again, and the wrapper is not rebuilt.
        if (!graph->applySettingsOnAdd) return;
    } else {
        // The chart can hold an axis here that has no wrapper. removeAxis hands its ownership
        // back, so it must be deleted here, and its drawings are dropped before the new axis is
        // added.
        if (QAbstractAxis* held = m_manager->chartAxis(a)) {
            m_manager->chart()->removeAxis(held);
            delete held;
            dropRemovedAxisDrawings(m_manager->chart());
        }
        // A horizontal wrapper is built from the graph's first curve, whichever curve opened the
        // side; a vertical one from the curve that opened it.
        AbstractChartsAxis* wrapper;
        if (horizontal)
            wrapper = new ChartsAxisX(r, &graph->curves[0]);
        else
            wrapper = new ChartsAxisY(r, curve);
        m_manager->addChartAxis(wrapper->axis(), a);
        m_axes.insert(int(a), wrapper);
        if (late) {
            // The style is copied before the axis is announced. If the opposite side is unused,
            // the new axis keeps its own look.
            if (AbstractChartsAxis* source = axis(opposite(a))) syncAxis(wrapper, source);
            m_manager->addLateAxis(
                horizontal ? AbstractChartsAxis::Horizontal : AbstractChartsAxis::Vertical, a, r);
        }
    }

    // Equal bounds, such as 0 and 0, mean that the record fixes no range. Only horizontal bounds
    // are passed through the curve's value filter.
    if (r->rangeMin != r->rangeMax) {
        double lo = r->rangeMin;
        double hi = r->rangeMax;
        if (horizontal) {
            lo = GraphicsUtil::filterCurveValue(lo, curve);
            hi = GraphicsUtil::filterCurveValue(hi, curve);
        }
        axis(a)->setFixedRange(lo, hi);
    }
}

// Copies appearance only: range, ticks and title text stay the target's own. Nothing happens if
// either side lacks an axis.
void ChartsAxisManager::syncAxis(AbstractChartsAxis* target, const AbstractChartsAxis* source) {
    QAbstractAxis* t = target ? target->axis() : nullptr;
    const QAbstractAxis* s = source ? source->axis() : nullptr;
    if (!t || !s) return;
    t->setGridLinePen(s->gridLinePen());
    t->setGridLineVisible(s->isGridLineVisible());
    t->setMinorGridLinePen(s->minorGridLinePen());
    t->setMinorGridLineVisible(s->isMinorGridLineVisible());
    t->setLabelsColor(s->labelsColor());
    t->setLabelsFont(s->labelsFont());
    t->setTitleBrush(s->titleBrush());
    t->setTitleFont(s->titleFont());
    AxisExt::setTitleInterpreter(t, AxisExt::titleInterpreter(s));
    t->setLinePen(s->linePen());
    t->setLineVisible(AxisExt::lineShown(s));
}

void ChartsAxisManager::modifyRange(const RangeCalculator& calculator, bool force) {
    for (Qt::Alignment a : calculator.alignments()) {
        AbstractChartsAxis* wrapper = axis(a);
        // Sides the calculator knows but no wrapper serves are skipped.
        if (!wrapper || (!force && wrapper->isFixedRange())) continue;
        const bool xSide = GraphicsUtil::X_AXIS_ALIGNMENTS.contains(a);
        wrapper->updateRange(xSide ? calculator.x(a) : calculator.y(a));
    }
}

void ChartsAxisManager::clear() {
    for (auto it = m_axes.begin(); it != m_axes.end();) {
        AbstractChartsAxis* wrapper = it.value();
        // The axis leaves the chart before its wrapper is deleted; the membership test spares
        // removeAxis an axis the chart does not hold.
        if (wrapper->axis() && m_manager->chart()->axes().contains(wrapper->axis()))
            m_manager->chart()->removeAxis(wrapper->axis());
        delete wrapper;
        // erase returns the next entry, which keeps the iterator valid while the hash shrinks.
        it = m_axes.erase(it);
    }
    dropRemovedAxisDrawings(m_manager->chart());
    // The next updateAxes then counts as a first pass, and its axes are not treated as late.
    m_initialized = false;
}
