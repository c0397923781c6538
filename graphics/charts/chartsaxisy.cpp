/*
 * Chooses the Qt axis class for a vertical axis from the curve's graph type and label flag; a null
 * result means no curve or neither special kind.
 */
#include "charts/chartsaxisy.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QLogValueAxis>

using namespace QtCharts;

ChartsAxisY::ChartsAxisY(const plotAxis* axis, const qwtCurve* curve)
    : AbstractChartsAxis(axis, Vertical) {
    setAxis(axis, curve);
}

QAbstractAxis* ChartsAxisY::createAxis(const plotAxis*, const qwtCurve* curve) {
    if (!curve) return nullptr;
    const int t = curve->graphType;
    if (curve->useStringLabelsY || t == GRAPH_HORIZONTAL_BAR) return new QBarCategoryAxis;
    if (t == GRAPH_LOG_Y || t == GRAPH_TIME_SERIES_LOG) return new QLogValueAxis;
    return nullptr;
}
