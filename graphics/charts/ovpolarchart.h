// The chart item of polar chart windows: a Qt polar chart that is its own
// charts manager; x axes become angular, y axes radial.
#pragma once

#include <QtCharts/QPolarChart>

#include "charts/chartsmanager.h"

class OVPolarChart : public QtCharts::QPolarChart, public ChartsManager {
    Q_OBJECT

  public:
    OVPolarChart();

    void addLateAxis(AbstractChartsAxis::AxisOrientation orientation, Qt::Alignment alignment,
                     const plotAxis* axis) override;
    void addChartAxis(QtCharts::QAbstractAxis* axis, Qt::Alignment alignment) override;
    void handleBackgroundChanged(const QColor& color) override;

  signals:
    void axisAdded(AbstractChartsAxis::AxisOrientation orientation, Qt::Alignment alignment,
                   const plotAxis* axis);
    void backgroundChanged(QColor color);
};
