// Axis operations the published Qt Charts lacks. Each keeps the value it is
// given, readable back here and as the axis' dynamic property of the same
// name, and shows it with what the published axes offer.
#pragma once

#include <QtCharts/QAbstractAxis>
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

    // Whether ticks every `interval` from `anchor` over [min, max] stay
    // within MAX_TICKS, laid out the way the axis lays them out.
    static bool dynamicTicksBounded(double min, double max, double interval, double anchor);

  private:
    static void chooseTickType(QtCharts::QValueAxis* axis);
};
