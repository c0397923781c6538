// A horizontal chart axis. Besides the kinds of the base it makes bar
// category axes for bar, box and text-labelled curves, logarithmic ones for
// log-x curves and date-time axes for time series, whose ticks follow the
// curve's time unit.
#pragma once

#include "charts/abstractchartsaxis.h"

class ChartsAxisX : public AbstractChartsAxis {
    Q_OBJECT

  public:
    ChartsAxisX(const plotAxis* axis, const qwtCurve* curve);

    void updateRange(const Range& range) override;
    QtCharts::QAbstractAxis* createAxis(const plotAxis* axis, const qwtCurve* curve) override;

    int timeSeriesUnit() const { return m_timeSeriesUnit; }
    int timeSeriesTickInterval() const { return m_timeSeriesTickInterval; }
    bool timeSeriesAutoInterval() const { return m_timeSeriesAutoInterval; }

    // Qt's letters for the date tokens of a label format.
    static QString dateFormat(const QString& format);
    // The ticks per label of n ticks in a time unit.
    static int autoTickInterval(int unit, qint64 n);

  private:
    int m_timeSeriesUnit = 0;
    int m_timeSeriesTickInterval = 0;
    bool m_timeSeriesAutoInterval = false;
};
