// A chart window of one chart item class: OVChart for the two-dimensional
// chart graph types, OVPolarChart for polar graphs.
#pragma once

#include "charts/abstractgfxwindowcharts.h"

template <typename T> class GfxWindowCharts : public AbstractGfxWindowCharts {
  public:
    GfxWindowCharts() : AbstractGfxWindowCharts(nullptr) {
        T* chart = new T;
        QObject::connect(chart, &T::backgroundChanged, this,
                         &AbstractGfxWindowCharts::handleBackgroundChanged);
        QObject::connect(chart, &T::axisAdded, this, &AbstractGfxWindowCharts::axisAdded);
        installChart(chart, chart);
    }

    T* item() const { return static_cast<T*>(qchart()); }
};
