// Axis operations the published Qt Charts lacks. Each keeps the value it is
// given, readable back here and as the axis' dynamic property of the same
// name, and shows it with what the published axes offer.
#pragma once

#include <QtCharts/QAbstractAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QValueAxis>

class AxisExt {
  public:
    enum TicksPosition { TicksOutside = 0, TicksInside = 1, TicksHidden = 2 };
    // The most ticks an axis lays out, minor ticks included: more could not
    // be told apart on any screen, and a count or an interval from a file
    // could otherwise make the chart allocate and loop without bound.
    static constexpr int MAX_TICKS = 1000;

    // The title keeps its source text; the interpreter lays it out.
    static void setTitleText(QtCharts::QAbstractAxis* axis, const QString& text);
    static QString titleText(const QtCharts::QAbstractAxis* axis);
    static void setTitleInterpreter(QtCharts::QAbstractAxis* axis, int interpreter);
    static int titleInterpreter(const QtCharts::QAbstractAxis* axis);

    static void setTicksPosition(QtCharts::QAbstractAxis* axis, int position);
    static int ticksPosition(const QtCharts::QAbstractAxis* axis);

    // The first labelled value: with a tick interval the ticks are laid from
    // it (dynamic ticks anchored there); without one it is only kept. While
    // the interval would put more than MAX_TICKS ticks on the axis' range,
    // counted from the anchor as the axis counts them (the anchor more
    // intervals away than an int holds included), or is too fine to step
    // across the range's numbers, the axis shows its fixed count instead.
    static void setFirstValueShown(QtCharts::QValueAxis* axis, double value);
    static double firstValueShown(const QtCharts::QValueAxis* axis);

    // Time unit of the ticks (1 years ... 9 milliseconds), ticks per label
    // and the first date shown, in milliseconds since the epoch.
    static void setIntervalType(QtCharts::QDateTimeAxis* axis, int unit);
    static int intervalType(const QtCharts::QDateTimeAxis* axis);
    static void setTickInterval(QtCharts::QDateTimeAxis* axis, int interval);
    static int tickInterval(const QtCharts::QDateTimeAxis* axis);
    static void setFirstDisplayDate(QtCharts::QDateTimeAxis* axis, qint64 msecs);
    static qint64 firstDisplayDate(const QtCharts::QDateTimeAxis* axis);

    // The date format of the labels (Qt's letters; "QQ" stands for the
    // quarter, shown as Q1 to Q4) and the number of ticks the range holds.
    // An axis in a chart draws its labels and ticks on calendar units by
    // its overlay, which takes the format and count the axis is given;
    // Qt Charts' own labels stay blank and keep their room. Without an
    // overlay these are the axis' own.
    static void setDateFormat(QtCharts::QDateTimeAxis* axis, const QString& format);
    static QString dateFormat(const QtCharts::QDateTimeAxis* axis);
    static void setDateTickCount(QtCharts::QDateTimeAxis* axis, int count);
    static int dateTickCount(const QtCharts::QDateTimeAxis* axis);
    // A date as a label or tooltip shows it in `format`.
    static QString formatDate(const QDateTime& date, const QString& format);

    // Whether the axis line is shown. While the ticks are inside or hidden
    // the overlay draws the line and Qt Charts' own (with its outside
    // ticks) is hidden; the line asked for is kept here.
    static bool lineShown(const QtCharts::QAbstractAxis* axis);
    static void keepLineShown(QtCharts::QAbstractAxis* axis, bool shown);
    static bool hasKeptLine(const QtCharts::QAbstractAxis* axis);
    static void forgetKeptLine(QtCharts::QAbstractAxis* axis);

    // Gives an axis of `chart` the overlay that draws what Qt Charts
    // cannot (AxisOverlayItem); safe to call again.
    static void attach(QtCharts::QChart* chart, QtCharts::QAbstractAxis* axis);

    // Whether ticks every `interval` from `anchor` over [min, max] stay
    // within MAX_TICKS, laid out the way the axis lays them out.
    static bool dynamicTicksBounded(double min, double max, double interval, double anchor);

  private:
    static void chooseTickType(QtCharts::QValueAxis* axis);
};
