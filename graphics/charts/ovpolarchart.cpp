#include "charts/ovpolarchart.h"

#include "canvasbase/graphicsutil.h"

using namespace QtCharts;

OVPolarChart::OVPolarChart() : QPolarChart(nullptr), ChartsManager(this) {}

void OVPolarChart::addLateAxis(AbstractChartsAxis::AxisOrientation orientation,
                               Qt::Alignment alignment, const plotAxis* axis) {
    emit axisAdded(orientation, alignment, axis);
}

void OVPolarChart::addChartAxis(QAbstractAxis* axis, Qt::Alignment alignment) {
    addAxis(axis, GraphicsUtil::X_AXIS_ALIGNMENTS.contains(alignment)
                      ? QPolarChart::PolarOrientationAngular
                      : QPolarChart::PolarOrientationRadial);
}

void OVPolarChart::handleBackgroundChanged(const QColor& color) {
    emit backgroundChanged(color);
}
