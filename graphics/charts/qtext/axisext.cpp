/*
 * Stores extra axis settings as dynamic properties on the axis itself, so they live exactly as
 * long as the axis and need no table here. Setters that Qt can partly serve also set the nearest
 * value of the axis; the others only store. A change of these properties is what wakes the overlay
 * that attach() creates, and the overlay reads the values back through the getters.
 */
#include "charts/qtext/axisext.h"

#include "charts/qtext/axisoverlayitem.h"
#include "charts/qtext/textinterpreter.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// The setters and getters meet only through these names, so a renamed one must change for both at
// once.
const char* const TITLE = "orvikTitle";
const char* const TITLE_INTERPRETER = "titleInterpreter";
const char* const TICKS_POSITION = "ticksPosition";
const char* const FIRST_VALUE = "firstValueShown";
const char* const INTERVAL_TYPE = "intervalType";
const char* const TICK_INTERVAL = "tickInterval";
const char* const FIRST_DATE = "firstDisplayDate";
const char* const DATE_FORMAT = "orvikDateFormat";
const char* const DATE_TICK_COUNT = "orvikTickCount";
const char* const LINE_SHOWN = "orvikLineShown";
// A quoted space: Qt Charts' own date labels keep the height of a line.
const char* const BLANK_DATE_FORMAT = "' '";
// Qt Charts draws its own ticks and grid lines only at the two ends.
constexpr int QT_DATE_TICKS = 2;
} // namespace

using QtCharts::QAbstractAxis;
using QtCharts::QChart;
using QtCharts::QDateTimeAxis;
using QtCharts::QValueAxis;

void AxisExt::setTitleText(QAbstractAxis* axis, const QString& text) {
    axis->setProperty(TITLE, text);
    // The axis itself holds the laid-out rich text, so the source must be kept apart for
    // titleText() to return.
    axis->setTitleText(TextInterpreter::toRichText(text, titleInterpreter(axis)));
}

QString AxisExt::titleText(const QAbstractAxis* axis) {
    const QVariant v = axis->property(TITLE);
    return v.isValid() ? v.toString() : axis->titleText();
}

void AxisExt::setTitleInterpreter(QAbstractAxis* axis, int interpreter) {
    const QString text = titleText(axis);
    axis->setProperty(TITLE_INTERPRETER, interpreter);
    // The title is laid out again from its source text, not from the rich text made for the former
    // interpreter.
    setTitleText(axis, text);
}

int AxisExt::titleInterpreter(const QAbstractAxis* axis) {
    return axis->property(TITLE_INTERPRETER).toInt();
}

void AxisExt::setTicksPosition(QAbstractAxis* axis, int position) {
    axis->setProperty(TICKS_POSITION, position);
}

int AxisExt::ticksPosition(const QAbstractAxis* axis) {
    // A property never set reads as 0, which is TicksOutside, the way Qt draws ticks.
    return axis->property(TICKS_POSITION).toInt();
}

void AxisExt::setFirstValueShown(QValueAxis* axis, double value) {
    // The property doubles as the mark that the range is already watched, so this test must come
    // before it is set. Otherwise the connection would never be made; without the test, each call
    // would add another.
    if (!axis->property(FIRST_VALUE).isValid())
        QObject::connect(axis, &QValueAxis::rangeChanged, axis,
                         [axis](qreal, qreal) { chooseTickType(axis); });
    axis->setProperty(FIRST_VALUE, value);
    axis->setTickAnchor(value);
    chooseTickType(axis);
}

// Example: min 3, max 20, interval 5, anchor 0. floor(-0.6) is -1, so the first tick is 0 + 5 = 5,
// and (20 - 5) / 5 = 3 intervals are well within the limit.
bool AxisExt::dynamicTicksBounded(double min, double max, double interval, double anchor) {
    if (!(interval > 0.0) || !std::isfinite(min) || !std::isfinite(max) || !std::isfinite(anchor) ||
        min > max)
        return false;
    // The axis starts at the tick of the anchor's sequence at or above min,
    // taking the whole number of intervals from the anchor to min as an int,
    // and adds the interval until max is passed. More intervals than an int
    // holds put that first tick anywhere, and an interval below the numbers'
    // spacing never moves on: the ticks are counted as the axis meets them.
    const double fromAnchor = std::floor((anchor - min) / interval);
    // Written as a negated comparison so that a NaN is refused too. An anchor of 1e12 with min 0
    // and interval 1 fails here.
    if (!(std::fabs(fromAnchor) < double(INT_MAX))) return false;
    const double first = anchor - fromAnchor * interval;
    const double largest = std::max({std::fabs(first), std::fabs(min), std::fabs(max)});
    // At values near 1e15 the least interval accepted is about 1000.
    if (interval < largest * 1e-12) return false;
    return (max - first) / interval <= MAX_TICKS;
}

void AxisExt::chooseTickType(QValueAxis* axis) {
    const bool dynamic =
        dynamicTicksBounded(axis->min(), axis->max(), axis->tickInterval(), axis->tickAnchor());
    axis->setTickType(dynamic ? QValueAxis::TicksDynamic : QValueAxis::TicksFixed);
}

double AxisExt::firstValueShown(const QValueAxis* axis) {
    return axis->property(FIRST_VALUE).toDouble();
}

void AxisExt::setIntervalType(QDateTimeAxis* axis, int unit) {
    axis->setProperty(INTERVAL_TYPE, unit);
}

int AxisExt::intervalType(const QDateTimeAxis* axis) {
    // Unset reads as 0, which is no unit; the overlay then picks one from the length of the range.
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

void AxisExt::setDateFormat(QDateTimeAxis* axis, const QString& format) {
    axis->setProperty(DATE_FORMAT, format);
    axis->setFormat(QString::fromLatin1(BLANK_DATE_FORMAT));
}

QString AxisExt::dateFormat(const QDateTimeAxis* axis) {
    const QVariant v = axis->property(DATE_FORMAT);
    return v.isValid() ? v.toString() : axis->format();
}

void AxisExt::setDateTickCount(QDateTimeAxis* axis, int count) {
    axis->setProperty(DATE_TICK_COUNT, count);
    axis->setTickCount(QT_DATE_TICKS);
}

int AxisExt::dateTickCount(const QDateTimeAxis* axis) {
    const QVariant v = axis->property(DATE_TICK_COUNT);
    return v.isValid() ? v.toInt() : axis->tickCount();
}

QString AxisExt::formatDate(const QDateTime& date, const QString& format) {
    // "QQ" is no letter of Qt's: it becomes the quoted quarter.
    QString f = format;
    // May gives (5 - 1) / 3 + 1 = 2, so "QQ yyyy" shows "Q2 2024" for a day in May 2024. The
    // quotes stop Qt from reading the inserted text as format letters.
    const QString quarter = QStringLiteral("'Q%1'").arg((date.date().month() - 1) / 3 + 1);
    f.replace(QLatin1String("QQ"), quarter);
    return date.toString(f);
}

bool AxisExt::lineShown(const QAbstractAxis* axis) {
    const QVariant v = axis->property(LINE_SHOWN);
    return v.isValid() ? v.toBool() : axis->isLineVisible();
}

void AxisExt::keepLineShown(QAbstractAxis* axis, bool shown) {
    axis->setProperty(LINE_SHOWN, shown);
}

bool AxisExt::hasKeptLine(const QAbstractAxis* axis) {
    return axis->property(LINE_SHOWN).isValid();
}

void AxisExt::forgetKeptLine(QAbstractAxis* axis) {
    // Setting an invalid QVariant removes a dynamic property, so hasKeptLine() is false again and
    // lineShown() falls back to the axis' own state.
    axis->setProperty(LINE_SHOWN, QVariant());
}

void AxisExt::attach(QChart* chart, QAbstractAxis* axis) {
    for (QGraphicsItem* child : chart->childItems()) {
        auto* item = dynamic_cast<AxisOverlayItem*>(child);
        // The chart's child items serve as the record of which axes already have an overlay; a
        // second one would draw the same ticks and labels twice.
        if (item && item->axis() == axis) return;
    }
    new AxisOverlayItem(chart, axis);
}
