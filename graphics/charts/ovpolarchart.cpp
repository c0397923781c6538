/*
 * Puts axes into a polar chart in the orientation their alignment asks for, and passes late axes
 * and background changes on as signals.
 */
#include "charts/ovpolarchart.h"

#include <QtCharts/QValueAxis>

#include "canvasbase/graphicsutil.h"
#include "charts/qtext/radiallabelsitem.h"

using namespace QtCharts;

OVPolarChart::OVPolarChart() : QPolarChart(nullptr), ChartsManager(this) {}

void OVPolarChart::addLateAxis(AbstractChartsAxis::AxisOrientation orientation,
                               Qt::Alignment alignment, const plotAxis* axis) {
    emit axisAdded(orientation, alignment, axis);
}

void OVPolarChart::addChartAxis(QAbstractAxis* axis, Qt::Alignment alignment) {
    // An alignment outside X_AXIS_ALIGNMENTS counts as radial. Only a radial value axis gets the
    // labels item, so date or category axes keep Qt's own labels.
    const bool angular = GraphicsUtil::X_AXIS_ALIGNMENTS.contains(alignment);
    addAxis(axis,
            angular ? QPolarChart::PolarOrientationAngular : QPolarChart::PolarOrientationRadial);
    // The radial labels stand along a spoke the curves leave free.
    if (auto* value = qobject_cast<QValueAxis*>(axis); value && !angular)
        new RadialLabelsItem(this, value);
}

void OVPolarChart::handleBackgroundChanged(const QColor& color) {
    emit backgroundChanged(color);
}
