// Drawn over a chart for one of its axes, where the published Qt Charts
// cannot draw what the axis asks for:
// - a date-time axis: ticks and grid lines on calendar units (years,
//   quarters, months, days, hours, minutes, seconds, milliseconds) with
//   their labels in the axis' date format, thinned to those that fit; Qt
//   Charts' own labels are blank and only keep their room;
// - ticks inside the plot or none: the axis line and, inside, the ticks,
//   while Qt Charts' own line (which carries its outside ticks) is hidden;
// - a value axis too short for its labels: Qt Charts would cut every
//   label to "...", so the axis shows as many ticks as leave each label its
//   room (the tick count asked for comes back with the room).
#pragma once

#include <QtCharts/QAbstractAxis>
#include <QtCharts/QChart>
#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsObject>

class AxisOverlayItem : public QGraphicsObject {
    Q_OBJECT

  public:
    // The length of a tick and the room between a tick and its label.
    static constexpr qreal TICK_LENGTH = 5.0;
    static constexpr qreal LABEL_GAP = 1.0;
    // Room kept free between two labels of a date axis.
    static constexpr qreal LABEL_SPACING = 8.0;
    // At most this many calendar ticks are laid on an axis; a longer run
    // takes a larger step.
    static constexpr int MAX_CALENDAR_TICKS = 2000;
    // The room Qt Charts keeps above and below each value label.
    static constexpr qreal LABEL_PADDING = 5.0;

    // How many ticks a value axis `length` pixels long shows when `wanted`
    // are asked for: at most as many as leave each label its extent (its
    // height on a vertical axis, its width on a horizontal one) and the
    // padding around it, at least 2.
    static int fittingTickCount(int wanted, qreal length, qreal labelExtent);
    // A value as a label of `format` shows it, for measuring: the format's
    // first printf-like conversion, or `decimals` places without one.
    static QString valueLabel(double value, const QString& format, int decimals);

    AxisOverlayItem(QtCharts::QChart* chart, QtCharts::QAbstractAxis* axis);

    QtCharts::QAbstractAxis* axis() const { return m_axis.data(); }

    // The calendar ticks from `from` to `to` (milliseconds since the epoch,
    // UTC): whole multiples of `step` units of `unit` (1 years, 2 months,
    // 3 quarters, 5 days, 6 hours, 7 minutes, 8 seconds, 9 milliseconds)
    // before or after `anchor`, the axis' first display date.
    static QVector<qint64> calendarTicks(qint64 from, qint64 to, int unit, int step, qint64 anchor);
    // The ticks and their labels that a date axis shows over `pixels`
    // pixels with `font`: the labels thinned to those that fit.
    struct DateTick {
        qint64 msecs;
        QString label; // empty where the label was thinned out
    };
    // A unit that is unknown, or gives fewer than two ticks over the span,
    // gives way to the one the span asks for.
    static QVector<DateTick> dateTicks(qint64 from, qint64 to, int unit, int step, qint64 anchor,
                                       const QString& format, const QFont& font, qreal pixels);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  public slots:
    void refresh();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void lineVisibilityChanged(bool visible);
    void tickCountChanged(int count);
    // A date axis' format and tick count become ours (AxisExt keeps them)
    // as they are given, and Qt Charts' own drawing stays blank.
    void adoptDateFormat();
    void adoptDateTickCount();

  private:
    // The value axis' tick positions, in axis values.
    QVector<qreal> valueTicks() const;
    // The pixel of an axis value along the plot area.
    qreal toPixel(qreal value, const QRectF& area) const;
    void paintDates(QPainter* painter, const QRectF& area);
    void paintTicks(QPainter* painter, const QRectF& area, const QVector<qreal>& positions);
    bool horizontal() const;
    void fitValueTicks();

    QtCharts::QChart* m_chart;
    QPointer<QtCharts::QAbstractAxis> m_axis;
    bool m_hidingLine = false;
    // The tick count asked for, while a short axis shows fewer.
    int m_wantedTicks = -1;
    bool m_fittingTicks = false;
    bool m_adopting = false;
};
