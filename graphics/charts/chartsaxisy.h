// A vertical chart axis: bar categories for text-labelled y data and
// horizontal bars, logarithmic for the curves with a logarithmic y.
#pragma once

#include "charts/abstractchartsaxis.h"

class ChartsAxisY : public AbstractChartsAxis {
    Q_OBJECT

  public:
    ChartsAxisY(const plotAxis* axis, const qwtCurve* curve);

    QtCharts::QAbstractAxis* createAxis(const plotAxis* axis, const qwtCurve* curve) override;
};
