#include "charts/chartsaxisx.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

#include "canvasbase/graphicsutil.h"
#include "charts/qtext/axisext.h"

using namespace QtCharts;

namespace {

// The smallest value not below k that is a multiple of a or of b.
qint64 nextMultiple(qint64 k, qint64 a, qint64 b) {
    auto up = [k](qint64 m) { return k <= 0 ? m : ((k + m - 1) / m) * m; };
    return std::min(up(a), up(b));
}

// The month and quarter table from the step to 2 on.
qint64 monthInterval(qint64 n, qint64 k) {
    if (n <= 18) return 2;
    if (n <= 31) return 3;
    if (n <= 53) return 6;
    if (n <= 96) return 12;
    if (n <= 216) return 24;
    if (n <= 540) return 60;
    if (n <= 960) return 120;
    if (n <= 1920) return 240;
    return nextMultiple(k, 120, 300);
}

// Tick counts the date-time axis is given: enough to show the interval,
// few enough that laying them out stays quick.
constexpr qint64 MIN_TICKS = 2;
constexpr qint64 MAX_TICKS = 1000;

// Milliseconds from the epoch as a date axis takes them: a value read from a
// file may lie beyond any date (or any 64-bit integer), so it is held within
// 100,000,000 days either way before it is converted.
qint64 dateMsecs(double ms) {
    constexpr double LIMIT = 8.64e15;
    return qint64(std::llround(std::clamp(ms, -LIMIT, LIMIT)));
}

} // namespace

ChartsAxisX::ChartsAxisX(const plotAxis* axis, const qwtCurve* curve)
    : AbstractChartsAxis(axis, Horizontal) {
    setAxis(axis, curve);
}

QString ChartsAxisX::dateFormat(const QString& format) {
    QString f = format;
    f.replace(QLatin1String("YYYY"), QLatin1String("yyyy"));
    f.replace(QLatin1String("YR"), QLatin1String("yy"));
    f.replace(QLatin1String("MO"), QLatin1String("MM"));
    f.replace(QLatin1String("DD"), QLatin1String("dd"));
    f.replace(QLatin1String("HH"), QLatin1String("hh"));
    f.replace(QLatin1String("MI"), QLatin1String("mm"));
    f.replace(QLatin1String("SS"), QLatin1String("ss"));
    return f;
}

int ChartsAxisX::autoTickInterval(int unit, qint64 n) {
    const qint64 k = n / 8;
    if (unit == 1 || (unit >= 5 && unit <= 9)) {
        if (n <= 5) return 1;
        if (n <= 19) return 2;
        if (n <= 44) return 5;
        if (n <= 90) return 10;
        if (n <= 180) return 20;
        return int(nextMultiple(k, 25, 25));
    }
    if (unit == 2) {
        if (n <= 5) return 1;
        return int(monthInterval(n, k));
    }
    if (unit == 3) {
        if (n <= 5) return 1;
        if (n < 840) return int(monthInterval(n, k));
        return int(nextMultiple(k, 40, 100));
    }
    return int(std::max<qint64>(1, n / 10));
}

QAbstractAxis* ChartsAxisX::createAxis(const plotAxis* axis, const qwtCurve* curve) {
    if (!curve) return nullptr;
    const int t = curve->graphType;
    if (curve->useStringLabelsX || t == GRAPH_BAR || t == GRAPH_BOX) return new QBarCategoryAxis;
    if (t == GRAPH_LOG_X) return new QLogValueAxis;
    if (t == GRAPH_POLAR) {
        m_defaultLabelFormat = QStringLiteral("%d");
        return nullptr;
    }
    if (t != GRAPH_TIME_SERIES && t != GRAPH_TIME_SERIES_LOG && t != GRAPH_TIME_SERIES_HF)
        return nullptr;

    m_timeSeriesUnit = curve->tsTimeUnit;
    const double interval = axis ? axis->ticInterval : 0.0;
    m_timeSeriesTickInterval = std::isfinite(interval) ? int(std::clamp(interval, -1e9, 1e9)) : 0;
    m_timeSeriesAutoInterval = m_timeSeriesTickInterval == 0;
    m_labelFormat = dateFormat(m_labelFormat);

    const double first = axis ? axis->firstLabeled : 0.0;
    QDateTime firstDate(QDate(1000, 1, 1), QTime(0, 0), Qt::UTC);
    if (t == GRAPH_TIME_SERIES_HF && std::isfinite(first))
        firstDate = QDateTime::fromMSecsSinceEpoch(dateMsecs(first * 1000.0), Qt::UTC);
    else if (t != GRAPH_TIME_SERIES_HF && first > 0.0 && std::isfinite(first))
        firstDate = GraphicsUtil::dateTimeFromORVIK(std::round(first));

    auto* date = new QDateTimeAxis;
    AxisExt::setIntervalType(date, m_timeSeriesUnit);
    AxisExt::setTickInterval(date, m_timeSeriesTickInterval);
    AxisExt::setFirstDisplayDate(date, firstDate.toMSecsSinceEpoch());
    return date;
}

void ChartsAxisX::updateRange(const Range& range) {
    auto* date = qobject_cast<QDateTimeAxis*>(m_axis);
    if (!date) {
        AbstractChartsAxis::updateRange(range);
        return;
    }
    m_range = range;
    if (!std::isfinite(range.minValue()) || !std::isfinite(range.maxValue())) return;
    QDateTime from = QDateTime::fromMSecsSinceEpoch(dateMsecs(range.minValue()), Qt::UTC);
    QDateTime to = QDateTime::fromMSecsSinceEpoch(dateMsecs(range.maxValue()), Qt::UTC);
    // A single date (one point, or all on one day) spans one unit of the
    // series each way, as a value axis of one value spans half a unit: an
    // empty range would leave the axis, and the plot, without a width.
    if (from == to) {
        switch (m_timeSeriesUnit) {
        case 1:
            from = from.addYears(-1);
            to = to.addYears(1);
            break;
        case 2:
            from = from.addMonths(-1);
            to = to.addMonths(1);
            break;
        case 3:
            from = from.addMonths(-3);
            to = to.addMonths(3);
            break;
        case 6:
            from = from.addSecs(-3600);
            to = to.addSecs(3600);
            break;
        case 7:
            from = from.addSecs(-60);
            to = to.addSecs(60);
            break;
        case 8:
            from = from.addSecs(-1);
            to = to.addSecs(1);
            break;
        case 9:
            from = from.addMSecs(-1);
            to = to.addMSecs(1);
            break;
        default:
            from = from.addDays(-1);
            to = to.addDays(1);
            break;
        }
    }
    const qint64 n = GraphicsUtil::calculateTickCount(from, to, m_timeSeriesUnit);
    if (m_timeSeriesAutoInterval)
        AxisExt::setTickInterval(date, autoTickInterval(m_timeSeriesUnit, n));
    date->setTickCount(int(std::clamp(n, MIN_TICKS, MAX_TICKS)));
    date->setRange(from, to);
}
