/*
 * Paints the boxes, whiskers and medians of one box-plot series as a child item of the chart.
 * Signals from the chart, the series and its axes end in refresh, which schedules a repaint; paint
 * takes centres and width from BoxExt in data units and maps each corner to pixels through the
 * chart. Since BoxExt looks at all box series of the chart, a box's place depends on its
 * neighbours as well as on its own series.
 */
#include "charts/qtext/boxoverlayitem.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBoxSet>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <QtGui/QPainter>

#include <cmath>

#include "charts/qtext/boxext.h"
#include "charts/qtext/visibleshape.h"

using namespace QtCharts;

BoxOverlayItem::BoxOverlayItem(QChart* chart, QBoxPlotSeries* series)
    : QGraphicsObject(chart), m_chart(chart), m_series(series) {
    // Below the outlier markers, which stand at the chart's z + 5.
    setZValue(chart->zValue() + 4.5);
    // The item's bounds cover the whole chart; accepting no buttons lets mouse presses reach the
    // items beneath it.
    setAcceptedMouseButtons(Qt::NoButton);
    connect(chart, &QChart::plotAreaChanged, this, &BoxOverlayItem::refresh);
    connect(series, &QAbstractSeries::visibleChanged, this,
            &BoxOverlayItem::seriesVisibilityChanged);
    connect(series, &QBoxPlotSeries::boxsetsAdded, this, &BoxOverlayItem::refresh);
    connect(series, &QBoxPlotSeries::boxsetsRemoved, this, &BoxOverlayItem::refresh);
    connect(series, &QBoxPlotSeries::boxWidthChanged, this, &BoxOverlayItem::refresh);
    connect(series, &QBoxPlotSeries::penChanged, this, &BoxOverlayItem::refresh);
    connect(series, &QBoxPlotSeries::brushChanged, this, &BoxOverlayItem::refresh);
    // deleteLater runs from the event loop, so the item may outlive its series briefly; the null
    // checks on m_series cover that time.
    connect(series, &QObject::destroyed, this, &QObject::deleteLater);
    watchAxes();
}

void BoxOverlayItem::seriesVisibilityChanged() {
    // Qt Charts shows its own box items again with the series.
    BoxExt::hideQtBoxes(m_chart);
    refresh();
}

void BoxOverlayItem::watchAxes() {
    if (!m_series) return;
    for (QAbstractAxis* axis : m_series->attachedAxes()) {
        // rangeChanged is declared by each axis class and not by QAbstractAxis, hence the casts. A
        // QCategoryAxis is a QValueAxis and takes the first branch. Unique connections matter
        // because this runs on every refresh and paint.
        if (auto* v = qobject_cast<QValueAxis*>(axis))
            connect(v, &QValueAxis::rangeChanged, this, &BoxOverlayItem::refresh,
                    Qt::UniqueConnection);
        else if (auto* c = qobject_cast<QBarCategoryAxis*>(axis))
            connect(c, &QBarCategoryAxis::rangeChanged, this, &BoxOverlayItem::refresh,
                    Qt::UniqueConnection);
        else if (auto* d = qobject_cast<QDateTimeAxis*>(axis))
            connect(d, &QDateTimeAxis::rangeChanged, this, &BoxOverlayItem::refresh,
                    Qt::UniqueConnection);
        else if (auto* l = qobject_cast<QLogValueAxis*>(axis))
            connect(l, &QLogValueAxis::rangeChanged, this, &BoxOverlayItem::refresh,
                    Qt::UniqueConnection);
    }
}

void BoxOverlayItem::refresh() {
    // Picks up axes attached since the last call, so that their later range changes arrive here
    // too.
    watchAxes();
    prepareGeometryChange();
    update();
}

QRectF BoxOverlayItem::boundingRect() const {
    // Wider than the plot area to which paint clips, so nothing is drawn outside these bounds.
    return m_chart->boundingRect();
}

void BoxOverlayItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!m_series || !m_series->isVisible() || m_series->attachedAxes().isEmpty()) return;
    // Axes attached after the layer was made are watched from the first
    // paint on.
    watchAxes();
    // In category widths and already shrunk to fit the group; it is the same for every box of the
    // series.
    const double width = BoxExt::drawnBoxWidth(m_chart, m_series);
    painter->save();
    const QRectF area = m_chart->plotArea();
    painter->setClipRect(area);
    const QList<QBoxSet*> sets = m_series->boxSets();
    for (int i = 0; i < sets.size(); ++i) {
        const QBoxSet* set = sets.at(i);
        double v[5];
        bool finite = true;
        for (int k = 0; k < 5; ++k) {
            v[k] = set->at(k);
            finite = finite && std::isfinite(v[k]);
        }
        // One missing number drops the whole box. The index still counts it, so later boxes stay
        // in their own categories.
        if (!finite) continue;
        // A box with colours of its own draws with them, as Qt Charts' box
        // items do; the others take the series' colours.
        const QPen pen = set->pen().style() != Qt::NoPen ? set->pen() : m_series->pen();
        painter->setPen(pen);
        painter->setBrush(set->brush().style() != Qt::NoBrush ? set->brush() : m_series->brush());
        const double centre = BoxExt::boxCentre(m_chart, m_series, i);
        auto at = [&](double x, double y) {
            return m_chart->mapToPosition(QPointF(x, y), m_series);
        };
        // Reads the pen chosen for this box. A line without length, such as a whisker whose
        // extreme equals its quartile, is skipped by the null test.
        auto line = [&](const QPointF& a, const QPointF& b) {
            const QLineF shown = VisibleShape::line(QLineF(a, b), area, pen);
            if (!shown.isNull()) painter->drawLine(shown);
        };
        // For a centre of 2 and a width of 0.4 the box runs from 1.8 to 2.2, and the end lines, a
        // quarter of the width to each side, from 1.9 to 2.1.
        const double left = centre - width / 2;
        const double right = centre + width / 2;
        // The whiskers stop at the quartiles instead of running through, so they do not show
        // inside a box with a transparent brush.
        line(at(centre, v[QBoxSet::LowerExtreme]), at(centre, v[QBoxSet::LowerQuartile]));
        line(at(centre, v[QBoxSet::UpperQuartile]), at(centre, v[QBoxSet::UpperExtreme]));
        line(at(centre - width / 4, v[QBoxSet::LowerExtreme]),
             at(centre + width / 4, v[QBoxSet::LowerExtreme]));
        line(at(centre - width / 4, v[QBoxSet::UpperExtreme]),
             at(centre + width / 4, v[QBoxSet::UpperExtreme]));
        // The upper quartile comes first because pixel y grows downwards: on an ordinary axis it
        // is the top left corner, and the rectangle gets a positive height.
        const QRectF box = VisibleShape::rect(
            QRectF(at(left, v[QBoxSet::UpperQuartile]), at(right, v[QBoxSet::LowerQuartile])), area,
            pen);
        if (!box.isNull()) painter->drawRect(box);
        // Drawn after the box, whose fill would otherwise cover it.
        line(at(left, v[QBoxSet::Median]), at(right, v[QBoxSet::Median]));
    }
    // Drops the clip, pen and brush set above, so they do not carry over to later drawing with
    // this painter.
    painter->restore();
}
