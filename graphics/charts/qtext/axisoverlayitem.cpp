/*
 * Draws over a chart what its axis does not draw itself: ticks inside the plot with the axis line
 * that goes with them, and the calendar ticks, grid lines and labels of date axes. Changes of the
 * axis or the plot area lead to refresh(), which takes over or gives back Qt's axis line, fits the
 * tick count of value axes and asks for a repaint. paint() then works the ticks out afresh from
 * the axis. Changes the item itself makes to the axis come back as signals; m_hidingLine,
 * m_adopting and m_fittingTicks tell them from changes made elsewhere.
 */
#include "charts/qtext/axisoverlayitem.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

#include "charts/qtext/axisext.h"

using namespace QtCharts;

namespace {

constexpr qint64 SECOND = 1000;
constexpr qint64 MINUTE = 60 * SECOND;
constexpr qint64 HOUR = 60 * MINUTE;
constexpr qint64 DAY = 24 * HOUR;

// Units counted in months, and the months of one such unit.
int monthsOf(int unit) {
    switch (unit) {
    case 1:
        return 12;
    case 2:
        return 1;
    case 3:
        return 3;
    // Zero tells the callers that the unit is not counted in months, so they turn to lengthOf().
    default:
        return 0;
    }
}

// Units of fixed length, in milliseconds.
qint64 lengthOf(int unit) {
    switch (unit) {
    case 5:
        return DAY;
    case 6:
        return HOUR;
    case 7:
        return MINUTE;
    case 8:
        return SECOND;
    case 9:
        return 1;
    default:
        return 0;
    }
}

// About how long a unit is, for counting ticks before laying them.
double approximateLength(int unit) {
    // Months differ in length, so an average one serves; a quarter comes to about 91.3 days. An
    // unknown unit gives 0, which calendarTicks() and dateTicks() test for.
    const int months = monthsOf(unit);
    return months > 0 ? months * 30.436875 * DAY : double(lengthOf(unit));
}

qint64 monthIndex(const QDate& d) {
    // Numbers months without a break across years: December 2023 is 24287 and January 2024 is
    // 24288, so a difference is a count of months.
    return qint64(d.year()) * 12 + (d.month() - 1);
}

qint64 ceilDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    // C++ division drops the fraction towards zero, which is already the ceiling for a negative
    // quotient. Thus 7 / 3 becomes 3, while -7 / 3 stays -2.
    return (a % b != 0 && ((a > 0) == (b > 0))) ? q + 1 : q;
}

// The unit and step the span asks for when the axis' own unit is unknown
// or would give fewer than two ticks: the coarsest unit with a few ticks,
// at a step that leaves about a dozen.
void chooseUnit(qint64 span, int& unit, int& step) {
    struct Choice {
        int unit;
        std::initializer_list<int> steps;
    };
    static const Choice choices[] = {
        {1, {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000}},
        {2, {1, 2, 3, 6}},
        {5, {1, 2, 7, 14}},
        {6, {1, 2, 3, 6, 12}},
        {7, {1, 2, 5, 10, 15, 30}},
        {8, {1, 2, 5, 10, 15, 30}},
        {9, {1, 2, 5, 10, 20, 50, 100, 200, 500}},
    };
    constexpr double MOST = 12.0;
    for (const Choice& c : choices) {
        // Sixty days hold 1.97 average months, too few, so days are taken: steps 1 and 2 give 60
        // and 30 ticks, step 7 gives 8.6 and is chosen. Milliseconds are accepted whatever the
        // count, so a choice is always made.
        const double count = span / approximateLength(c.unit);
        if (count < 2.0 && c.unit != 9) continue;
        unit = c.unit;
        // The largest step stands when even that one leaves more than MOST ticks, as for a span of
        // many thousand years; calendarTicks() then widens it further.
        step = *(c.steps.end() - 1);
        for (int s : c.steps)
            if (count / s <= MOST) {
                step = s;
                break;
            }
        return;
    }
}

// A line across the axis on whole pixels: the middle of a pixel for a pen
// of odd width, a pixel edge for an even one.
qreal crisp(qreal v, qreal width) {
    // A pen of width 0 still draws one pixel, so it counts as 1. For width 1 the value 10.3
    // becomes 10.5, for width 2 it becomes 10.
    const int w = std::max(1, int(std::lround(width)));
    return w % 2 ? std::floor(v) + 0.5 : std::round(v);
}

// Date labels are kept every k-th tick, k the least that lets no two
// neighbouring kept labels touch.
int labelStride(const QVector<qreal>& at, const QVector<qreal>& widths) {
    const int n = at.size();
    // Labels are centred on their ticks, so two neighbours need half of each width between them
    // plus the spacing. With ticks 40 pixels apart and labels 60 wide, k = 1 fails, and k = 2 has
    // 80 pixels to offer. The positions must ascend.
    for (int k = 1; k < n; ++k) {
        bool fits = true;
        for (int i = 0; i + k < n && fits; i += k)
            fits = at[i + k] - at[i] >=
                   (widths[i] + widths[i + k]) / 2 + AxisOverlayItem::LABEL_SPACING;
        if (fits) return k;
    }
    // No stride fits: a stride of n keeps the first label alone. An empty list gives 1, so the
    // result can always be used as a divisor.
    return std::max(1, n);
}

} // namespace

AxisOverlayItem::AxisOverlayItem(QChart* chart, QAbstractAxis* axis)
    : QGraphicsObject(chart), m_chart(chart), m_axis(axis) {
    // Lifts the item above the chart; as a child of the chart it is also deleted with it.
    setZValue(chart->zValue() + 9.0);
    setAcceptedMouseButtons(Qt::NoButton);
    connect(chart, &QChart::plotAreaChanged, this, &AxisOverlayItem::refresh);
    // The overlay has nothing to draw without its axis, so it goes when the axis does.
    connect(axis, &QObject::destroyed, this, &QObject::deleteLater);
    connect(axis, &QAbstractAxis::visibleChanged, this, &AxisOverlayItem::refresh);
    connect(axis, &QAbstractAxis::lineVisibleChanged, this,
            &AxisOverlayItem::lineVisibilityChanged);
    connect(axis, &QAbstractAxis::linePenChanged, this, &AxisOverlayItem::refresh);
    connect(axis, &QAbstractAxis::labelsVisibleChanged, this, &AxisOverlayItem::refresh);
    connect(axis, &QAbstractAxis::labelsFontChanged, this, &AxisOverlayItem::refresh);
    connect(axis, &QAbstractAxis::labelsBrushChanged, this, &AxisOverlayItem::refresh);
    connect(axis, &QAbstractAxis::labelsAngleChanged, this, &AxisOverlayItem::refresh);
    connect(axis, &QAbstractAxis::gridVisibleChanged, this, &AxisOverlayItem::refresh);
    connect(axis, &QAbstractAxis::gridLinePenChanged, this, &AxisOverlayItem::refresh);
    if (auto* v = qobject_cast<QValueAxis*>(axis)) {
        connect(v, &QValueAxis::rangeChanged, this, &AxisOverlayItem::refresh);
        connect(v, &QValueAxis::tickCountChanged, this, &AxisOverlayItem::tickCountChanged);
        connect(v, &QValueAxis::labelsFontChanged, this, &AxisOverlayItem::refresh);
    } else if (auto* l = qobject_cast<QLogValueAxis*>(axis)) {
        connect(l, &QLogValueAxis::rangeChanged, this, &AxisOverlayItem::refresh);
    } else if (auto* d = qobject_cast<QDateTimeAxis*>(axis)) {
        connect(d, &QDateTimeAxis::rangeChanged, this, &AxisOverlayItem::refresh);
        connect(d, &QDateTimeAxis::formatChanged, this, &AxisOverlayItem::adoptDateFormat);
        connect(d, &QDateTimeAxis::tickCountChanged, this, &AxisOverlayItem::adoptDateTickCount);
        // The axis may have been given its format and count before this item existed, so both are
        // taken over now instead of waiting for a change signal.
        adoptDateFormat();
        adoptDateTickCount();
    } else if (auto* c = qobject_cast<QBarCategoryAxis*>(axis)) {
        connect(c, &QBarCategoryAxis::categoriesChanged, this, &AxisOverlayItem::refresh);
    }
    // The axis' own settings of this library arrive as dynamic properties.
    axis->installEventFilter(this);
    refresh();
}

bool AxisOverlayItem::eventFilter(QObject* watched, QEvent* event) {
    // The setters of AxisExt that only store a property emit no signal of the axis; this event is
    // the only notice of them.
    if (watched == m_axis && event->type() == QEvent::DynamicPropertyChange) refresh();
    return QGraphicsObject::eventFilter(watched, event);
}

void AxisOverlayItem::lineVisibilityChanged(bool visible) {
    // While the flag is set the item itself is switching the line, which says nothing about what
    // the user of the axis wants.
    if (m_hidingLine || !m_axis) return;
    if (AxisExt::ticksPosition(m_axis) != AxisExt::TicksOutside) {
        // Qt Charts' line carries its outside ticks: the line that was
        // asked for is ours to draw.
        AxisExt::keepLineShown(m_axis, visible);
        if (visible) {
            m_hidingLine = true;
            m_axis->setLineVisible(false);
            m_hidingLine = false;
        }
    }
    refresh();
}

void AxisOverlayItem::adoptDateFormat() {
    auto* d = qobject_cast<QDateTimeAxis*>(m_axis);
    // setDateFormat() blanks the axis' format, which emits formatChanged and leads back here.
    // Without the flag that blank format would be stored as the wanted one.
    if (!d || m_adopting) return;
    m_adopting = true;
    AxisExt::setDateFormat(d, d->format());
    m_adopting = false;
    refresh();
}

void AxisOverlayItem::adoptDateTickCount() {
    auto* d = qobject_cast<QDateTimeAxis*>(m_axis);
    if (!d || m_adopting) return;
    // The same guard as for the format: the count of two that is set for Qt's own ticks must not
    // replace the count asked for.
    m_adopting = true;
    AxisExt::setDateTickCount(d, d->tickCount());
    m_adopting = false;
    refresh();
}

void AxisOverlayItem::tickCountChanged(int count) {
    // Only a count set from elsewhere is remembered as wanted. If a count reduced by
    // fitValueTicks() were taken, the axis would not regain its ticks when the chart grows.
    if (!m_fittingTicks) m_wantedTicks = count;
    refresh();
}

int AxisOverlayItem::fittingTickCount(int wanted, qreal length, qreal labelExtent) {
    const qreal room = labelExtent + 2 * LABEL_PADDING;
    // With 250 pixels and 60 per label, padding included, floor(4.17) = 4 ticks fit, so a wanted 6
    // becomes 4. A chart not laid out yet has no length and leaves the wanted count. The result is
    // never below 2, the two ends.
    const int fits = length > 0 && room > 0 ? int(std::floor(length / room)) : wanted;
    return std::max(2, std::min(wanted, fits));
}

QString AxisOverlayItem::valueLabel(double value, const QString& format, int decimals) {
    // The first conversion of a printf-like format, written by QString
    // itself: the format is the user's and never reaches a printf.
    static const QRegularExpression conversion(
        QStringLiteral("%[-+# 0']*\\d*(?:\\.(\\d+))?[lhjztL]*([dicuoxXfFeEgG])"));
    // For "%.2f kg" the value 3.14159 gives "3.14 kg"; only the matched conversion is replaced and
    // the text around it stays. Flags and field width are matched but have no effect on the
    // number.
    const QRegularExpressionMatch m = conversion.match(format);
    if (!m.hasMatch()) return QString::number(value, 'f', decimals);
    const QChar type = m.captured(2).at(0);
    // Six digits are printf's default precision; integer types ignore it.
    const int precision = m.captured(1).isEmpty() ? 6 : m.captured(1).toInt();
    QString text;
    if (QStringLiteral("diuc").contains(type))
        text = QString::number(qint64(value));
    else if (QStringLiteral("oxX").contains(type))
        text = QString::number(qint64(value), type == QLatin1Char('o') ? 8 : 16);
    else
        text = QString::number(value, type.toLower().toLatin1(), std::min(precision, 17));
    QString out = format;
    return out.replace(m.capturedStart(), m.capturedLength(), text);
}

void AxisOverlayItem::fitValueTicks() {
    auto* v = qobject_cast<QValueAxis*>(m_axis);
    // Dynamic ticks follow their interval and not a count, and without labels there is nothing
    // that could collide.
    if (!v || v->tickType() != QValueAxis::TicksFixed || !v->labelsVisible()) return;
    if (m_wantedTicks < 0) m_wantedTicks = v->tickCount();
    const QFontMetricsF metrics(v->labelsFont());
    // On a vertical axis labels stack, so the line height is what each needs; a horizontal axis
    // replaces this with a label width.
    qreal extent = metrics.height();
    qreal length = m_chart->plotArea().height();
    if (horizontal()) {
        // The widest of the end labels, at the decimals the step asks for.
        const double step = (v->max() - v->min()) / std::max(1, m_wantedTicks - 1);
        // A step too wide to count (a range near the doubles' ends) or too
        // fine to print takes the decimals of the nearest one that is not.
        const int decimals = step > 0 && std::isfinite(step)
                                 ? int(std::clamp(1.0 - std::floor(std::log10(step)), 0.0, 17.0))
                                 : 1;
        extent = 0;
        for (double end : {v->min(), v->max()})
            extent = std::max(
                extent, metrics.horizontalAdvance(valueLabel(end, v->labelFormat(), decimals)));
        length = m_chart->plotArea().width();
    }
    const int count = fittingTickCount(m_wantedTicks, length, extent);
    // Stopping when nothing changes avoids a needless round of signals.
    if (count == v->tickCount()) return;
    // setTickCount() emits tickCountChanged, which calls refresh() again; the flag keeps that call
    // from fitting once more and from storing the fitted count as wanted.
    m_fittingTicks = true;
    v->setTickCount(count);
    m_fittingTicks = false;
}

void AxisOverlayItem::refresh() {
    if (m_axis && !m_hidingLine) {
        const bool own = AxisExt::ticksPosition(m_axis) != AxisExt::TicksOutside;
        // Storing or clearing the kept line changes a dynamic property and so re-enters refresh()
        // through the event filter. The flag keeps the nested call out of this block, and keeps
        // lineVisibilityChanged() from reading the switch as a request.
        m_hidingLine = true;
        if (own && m_axis->isLineVisible()) {
            AxisExt::keepLineShown(m_axis, true);
            m_axis->setLineVisible(false);
        } else if (!own && AxisExt::hasKeptLine(m_axis)) {
            // Must be read before the kept value is forgotten: afterwards lineShown() would report
            // Qt's line, which is hidden at this point.
            const bool shown = AxisExt::lineShown(m_axis);
            AxisExt::forgetKeptLine(m_axis);
            m_axis->setLineVisible(shown);
        }
        m_hidingLine = false;
    }
    if (m_axis && !m_fittingTicks) fitValueTicks();
    prepareGeometryChange();
    update();
}

QRectF AxisOverlayItem::boundingRect() const {
    return m_chart->boundingRect();
}

bool AxisOverlayItem::horizontal() const {
    return m_axis && (m_axis->alignment() & (Qt::AlignTop | Qt::AlignBottom));
}

// Maps an axis value to a chart coordinate: x on a top or bottom axis, y otherwise. For 25 on a
// range of 0 to 100, with the plot's bottom at 300 and a height of 200, f is 0.25 and y is 250; a
// reversed axis gives 150.
qreal AxisOverlayItem::toPixel(qreal value, const QRectF& area) const {
    double lo = 0, hi = 1;
    if (auto* v = qobject_cast<QValueAxis*>(m_axis)) {
        lo = v->min();
        hi = v->max();
    } else if (auto* l = qobject_cast<QLogValueAxis*>(m_axis)) {
        // Equal ratios lie equally far apart on a log axis. The base cancels out in the fraction,
        // so the natural logarithm serves for every base.
        lo = std::log(l->min());
        hi = std::log(l->max());
        value = std::log(value);
    } else if (auto* d = qobject_cast<QDateTimeAxis*>(m_axis)) {
        lo = double(d->min().toMSecsSinceEpoch());
        hi = double(d->max().toMSecsSinceEpoch());
    } else if (auto* c = qobject_cast<QBarCategoryAxis*>(m_axis)) {
        // Category i is centred on the number i, so three categories run from -0.5 to 2.5 and the
        // border after the first, 0.5, lies at one third.
        lo = -0.5;
        hi = c->count() - 0.5;
    }
    // An empty range puts every value at the start instead of dividing by zero.
    double f = hi > lo ? (value - lo) / (hi - lo) : 0.0;
    if (m_axis->isReverse()) f = 1.0 - f;
    return horizontal() ? area.left() + f * area.width() : area.bottom() - f * area.height();
}

// Returns axis values, which the caller still has to pass through toPixel(). A date axis yields an
// empty list here, since its ticks come from dateTicks().
QVector<qreal> AxisOverlayItem::valueTicks() const {
    QVector<qreal> out;
    if (auto* v = qobject_cast<QValueAxis*>(m_axis)) {
        const double lo = v->min(), hi = v->max();
        if (v->tickType() == QValueAxis::TicksDynamic && v->tickInterval() > 0) {
            const double step = v->tickInterval();
            // The first tick of the anchor's sequence at or above lo: anchor 0, step 5 and lo 3
            // give 5. The small tolerance in the loop keeps a last tick that rounding has pushed
            // just past hi.
            double t = v->tickAnchor() + std::ceil((lo - v->tickAnchor()) / step) * step;
            for (int i = 0; t <= hi + step * 1e-9 && i < MAX_CALENDAR_TICKS; ++i, t += step)
                out.append(t);
        } else {
            const int n = std::max(2, v->tickCount());
            for (int i = 0; i < n; ++i) out.append(lo + (hi - lo) * i / (n - 1));
        }
    } else if (auto* l = qobject_cast<QLogValueAxis*>(m_axis)) {
        const double b = l->base();
        if (l->min() > 0 && l->max() > l->min() && b > 1) {
            // Ticks stand at whole powers of the base: a range of 5 to 2000 in base 10 gives 10,
            // 100 and 1000. The slack of 1e-9 matters because a quotient of logarithms can fall
            // just short of a whole number, as that of 1000 in base 10 may.
            const double e0 = std::ceil(std::log(l->min()) / std::log(b) - 1e-9);
            const double e1 = std::floor(std::log(l->max()) / std::log(b) + 1e-9);
            for (double e = e0; e <= e1 && out.size() < MAX_CALENDAR_TICKS; e += 1.0)
                out.append(std::pow(b, e));
        }
    } else if (auto* c = qobject_cast<QBarCategoryAxis*>(m_axis)) {
        // Ticks mark the borders between categories, not their centres, so there is one more tick
        // than categories.
        for (int i = 0; i <= c->count(); ++i) out.append(i - 0.5);
    }
    return out;
}

QVector<qint64> AxisOverlayItem::calendarTicks(qint64 from, qint64 to, int unit, int step,
                                               qint64 anchor) {
    QVector<qint64> out;
    if (to < from) return out;
    step = std::max(1, step);
    const double approx = approximateLength(unit);
    if (approx <= 0) return out;
    // Too many ticks for the step: a larger one, a multiple of it.
    const double count = double(to - from) / (approx * step);
    // At 2.5 times the limit the step is tripled. A whole multiple keeps every remaining tick on
    // the sequence that the original step and anchor define.
    if (count > MAX_CALENDAR_TICKS) step *= int(std::ceil(count / MAX_CALENDAR_TICKS));

    if (const int months = monthsOf(unit)) {
        // Whole units from the anchor: the same day and time of the month
        // (the month's last day where it is shorter).
        const qint64 stride = qint64(months) * step;
        const QDateTime base = QDateTime::fromMSecsSinceEpoch(anchor, Qt::UTC);
        const QDate first = QDateTime::fromMSecsSinceEpoch(from, Qt::UTC).date();
        // Starts one stride early, since the division rounds towards zero and the day or time of
        // the anchor may fall either side of from; ticks before from are skipped in the loop.
        qint64 k = (monthIndex(first) - monthIndex(base.date())) / stride - 1;
        for (; out.size() <= MAX_CALENDAR_TICKS; ++k) {
            // Each tick is counted from the anchor and not from the tick before. From 31 January,
            // monthly ticks fall on the last day of February and again on 31 March; adding month
            // by month would stay on the shorter day.
            const qint64 t = base.addMonths(int(k * stride)).toMSecsSinceEpoch();
            if (t > to) break;
            if (t >= from) out.append(t);
        }
        return out;
    }
    const qint64 stride = lengthOf(unit) * step;
    // ceilDiv() gives the first tick at or after from, whether the anchor lies before or after the
    // range.
    for (qint64 t = anchor + ceilDiv(from - anchor, stride) * stride;
         t <= to && out.size() <= MAX_CALENDAR_TICKS; t += stride)
        out.append(t);
    return out;
}

QVector<AxisOverlayItem::DateTick> AxisOverlayItem::dateTicks(qint64 from, qint64 to, int unit,
                                                              int step, qint64 anchor,
                                                              const QString& format,
                                                              const QFont& font, qreal pixels) {
    QVector<DateTick> out;
    if (to <= from) return out;
    // A unit that is unknown, or that leaves fewer than two ticks on the range, is replaced
    // together with its step; the anchor stays in use.
    if (approximateLength(unit) <= 0 || calendarTicks(from, to, unit, step, anchor).size() < 2)
        chooseUnit(to - from, unit, step);
    const QVector<qint64> ticks = calendarTicks(from, to, unit, step, anchor);
    const QFontMetricsF metrics(font);
    QVector<qreal> at, widths;
    for (qint64 t : ticks) {
        const QString label =
            AxisExt::formatDate(QDateTime::fromMSecsSinceEpoch(t, Qt::UTC), format);
        out.append({t, label});
        // These positions serve only to measure the gaps between labels. A reversed axis has the
        // same gaps, so its direction does not matter here.
        at.append(double(t - from) / double(to - from) * pixels);
        widths.append(metrics.horizontalAdvance(label));
    }
    const int k = labelStride(at, widths);
    for (int i = 0; i < out.size(); ++i)
        if (i % k != 0) out[i].label.clear();
    return out;
}

void AxisOverlayItem::paintTicks(QPainter* painter, const QRectF& area,
                                 const QVector<qreal>& positions) {
    const int position = AxisExt::ticksPosition(m_axis);
    const Qt::Alignment a = m_axis->alignment();
    // The plot edge the axis lies on, and the direction into the plot.
    QLineF edge;
    // Chart y grows downwards, so into the plot is negative y for a bottom axis. Negated, the same
    // vector gives the direction of outside ticks.
    QPointF inward;
    if (a & Qt::AlignBottom) {
        edge = QLineF(area.bottomLeft(), area.bottomRight());
        inward = QPointF(0, -1);
    } else if (a & Qt::AlignTop) {
        edge = QLineF(area.topLeft(), area.topRight());
        inward = QPointF(0, 1);
    } else if (a & Qt::AlignLeft) {
        edge = QLineF(area.topLeft(), area.bottomLeft());
        inward = QPointF(1, 0);
    } else {
        edge = QLineF(area.topRight(), area.bottomRight());
        inward = QPointF(-1, 0);
    }
    painter->setPen(m_axis->linePen());
    const bool own = position != AxisExt::TicksOutside;
    // The line is drawn even when ticks are hidden; with outside ticks Qt draws it itself.
    if (own && AxisExt::lineShown(m_axis)) painter->drawLine(edge);
    if (position == AxisExt::TicksHidden || (own && !AxisExt::lineShown(m_axis))) return;
    const QPointF dir = position == AxisExt::TicksInside ? inward : -inward;
    const qreal width = m_axis->linePen().widthF();
    for (qreal p : positions) {
        const qreal at = crisp(p, width);
        // Ticks start on the plot edge: the rounded position runs along the axis, and the edge
        // supplies the other coordinate.
        const QPointF base = horizontal() ? QPointF(at, edge.p1().y()) : QPointF(edge.p1().x(), at);
        painter->drawLine(base, base + dir * TICK_LENGTH);
    }
}

void AxisOverlayItem::paintDates(QPainter* painter, const QRectF& area) {
    auto* d = qobject_cast<QDateTimeAxis*>(m_axis);
    const qint64 from = d->min().toMSecsSinceEpoch(), to = d->max().toMSecsSinceEpoch();
    // All settings are read anew at each paint, so a changed range, format or font needs no more
    // than a repaint.
    const QVector<DateTick> ticks = dateTicks(
        from, to, AxisExt::intervalType(d), AxisExt::tickInterval(d), AxisExt::firstDisplayDate(d),
        AxisExt::dateFormat(d), d->labelsFont(), area.width());
    QVector<qreal> at;
    for (const DateTick& t : ticks) at.append(toPixel(double(t.msecs), area));
    if (d->isGridLineVisible()) {
        painter->setPen(d->gridLinePen());
        for (qreal x : at) {
            const qreal c = crisp(x, d->gridLinePen().widthF());
            painter->drawLine(QPointF(c, area.top()), QPointF(c, area.bottom()));
        }
    }
    // Outside ticks only where Qt Charts' line stands: it draws none of ours.
    if (AxisExt::ticksPosition(d) != AxisExt::TicksOutside || d->isLineVisible())
        paintTicks(painter, area, at);
    if (!d->labelsVisible()) return;
    const bool bottom = d->alignment() & Qt::AlignBottom;
    // Only outside ticks push the labels away from the plot; inside or hidden ones take no room
    // there.
    const qreal outside = AxisExt::ticksPosition(d) == AxisExt::TicksOutside ? TICK_LENGTH : 0.0;
    // The room the chart's markers need between the axis and its numbers
    // (CornerLabels), which Qt Charts' blank numbers stand out by too.
    const qreal room = m_chart->property("numbersRoom").toReal();
    const QFontMetricsF metrics(d->labelsFont());
    const QRectF chartRect = m_chart->boundingRect();
    painter->setFont(d->labelsFont());
    painter->setPen(QPen(d->labelsBrush(), 1.0));
    for (int i = 0; i < ticks.size(); ++i) {
        if (ticks[i].label.isEmpty()) continue;
        const qreal w = metrics.horizontalAdvance(ticks[i].label);
        const qreal h = metrics.height();
        QRectF box(at[i] - w / 2, 0, w, h);
        box.moveTop(bottom ? area.bottom() + outside + LABEL_GAP + room
                           : area.top() - outside - LABEL_GAP - h - room);
        // Labels at the ends stay on the chart.
        if (box.left() < chartRect.left()) box.moveLeft(chartRect.left());
        // This limit comes last and so wins: a label wider than the chart ends at its right edge
        // and runs over the left.
        if (box.right() > chartRect.right()) box.moveRight(chartRect.right());
        // Saved for each label, so that the rotation of one does not carry over to the next.
        painter->save();
        if (d->labelsAngle() != 0) {
            // The label turns about the point at its tick on the side nearest the axis. Moving
            // there, rotating and moving back leaves that point in place, so box can be used
            // unchanged.
            const QPointF pivot(at[i], bottom ? box.top() : box.bottom());
            painter->translate(pivot);
            painter->rotate(d->labelsAngle());
            painter->translate(-pivot);
        }
        painter->drawText(box, Qt::AlignCenter, ticks[i].label);
        painter->restore();
    }
}

void AxisOverlayItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    // The overlay may outlast the axis' stay in the chart, so an axis that has been removed is no
    // longer drawn.
    if (!m_axis || !m_axis->isVisible() || !m_chart->axes().contains(m_axis)) return;
    const QRectF area = m_chart->plotArea();
    if (area.isEmpty()) return;
    painter->save();
    if (qobject_cast<QDateTimeAxis*>(m_axis))
        paintDates(painter, area);
    else if (AxisExt::ticksPosition(m_axis) != AxisExt::TicksOutside)
        paintTicks(painter, area, [&] {
            // Runs at once to turn the tick values into pixels; value, log and category axes with
            // outside ticks never get here, as Qt draws those.
            QVector<qreal> at;
            for (qreal v : valueTicks()) at.append(toPixel(v, area));
            return at;
        }());
    painter->restore();
}
