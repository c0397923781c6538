#include "charts/qtext/axisext.h"

#include "charts/qtext/textinterpreter.h"

#include <cmath>

namespace {
const char* const TITLE = "orvikTitle";
const char* const TITLE_INTERPRETER = "titleInterpreter";
const char* const TICKS_POSITION = "ticksPosition";
const char* const FIRST_VALUE = "firstValueShown";
const char* const INTERVAL_TYPE = "intervalType";
const char* const TICK_INTERVAL = "tickInterval";
const char* const FIRST_DATE = "firstDisplayDate";
} // namespace

using QtCharts::QAbstractAxis;
using QtCharts::QDateTimeAxis;
using QtCharts::QValueAxis;

void AxisExt::setTitleText(QAbstractAxis* axis, const QString& text) {
    axis->setProperty(TITLE, text);
    axis->setTitleText(TextInterpreter::toRichText(text, titleInterpreter(axis)));
}

QString AxisExt::titleText(const QAbstractAxis* axis) {
    const QVariant v = axis->property(TITLE);
    return v.isValid() ? v.toString() : axis->titleText();
}

void AxisExt::setTitleInterpreter(QAbstractAxis* axis, int interpreter) {
    const QString text = titleText(axis);
    axis->setProperty(TITLE_INTERPRETER, interpreter);
    setTitleText(axis, text);
}

int AxisExt::titleInterpreter(const QAbstractAxis* axis) {
    return axis->property(TITLE_INTERPRETER).toInt();
}

void AxisExt::setTicksPosition(QAbstractAxis* axis, int position) {
    axis->setProperty(TICKS_POSITION, position);
}

int AxisExt::ticksPosition(const QAbstractAxis* axis) {
    return axis->property(TICKS_POSITION).toInt();
}

void AxisExt::setFirstValueShown(QValueAxis* axis, double value) {
    if (!axis->property(FIRST_VALUE).isValid())
        QObject::connect(axis, &QValueAxis::rangeChanged, axis,
                         [axis](qreal, qreal) { chooseTickType(axis); });
    axis->setProperty(FIRST_VALUE, value);
    axis->setTickAnchor(value);
    chooseTickType(axis);
}

void AxisExt::chooseTickType(QValueAxis* axis) {
    // Laying out a tick per interval over a range many intervals wide would
    // stall the chart.
    const double interval = axis->tickInterval();
    const double span = axis->max() - axis->min();
    const bool dynamic =
        interval > 0.0 && std::isfinite(span) && span / interval <= MAX_DYNAMIC_TICKS;
    axis->setTickType(dynamic ? QValueAxis::TicksDynamic : QValueAxis::TicksFixed);
}

double AxisExt::firstValueShown(const QValueAxis* axis) {
    return axis->property(FIRST_VALUE).toDouble();
}

void AxisExt::setIntervalType(QDateTimeAxis* axis, int unit) {
    axis->setProperty(INTERVAL_TYPE, unit);
}

int AxisExt::intervalType(const QDateTimeAxis* axis) {
    return axis->property(INTERVAL_TYPE).toInt();
}

void AxisExt::setTickInterval(QDateTimeAxis* axis, int interval) {
    axis->setProperty(TICK_INTERVAL, interval);
}

int AxisExt::tickInterval(const QDateTimeAxis* axis) {
    return axis->property(TICK_INTERVAL).toInt();
}

void AxisExt::setFirstDisplayDate(QDateTimeAxis* axis, qint64 msecs) {
    axis->setProperty(FIRST_DATE, msecs);
}

qint64 AxisExt::firstDisplayDate(const QDateTimeAxis* axis) {
    return axis->property(FIRST_DATE).toLongLong();
}
