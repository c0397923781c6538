/*
 * Builds the Qt axis for a plot axis record and keeps its ticks, labels and range in step with
 * that record. The constructor just copies the record's settings; setAxis then creates the Qt axis
 * and applies them, and until it has run the range functions return without effect. Ranges arrive
 * by two routes: updateRange adjusts the bounds to the kind of axis, while setRange, setMin and
 * setMax pass them on as given and then round to nice numbers. Both routes record the requested
 * bounds in m_range.
 */
#include "charts/abstractchartsaxis.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>

#include <QtCore/QRegularExpression>
#include <QtCore/QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>

#include "canvasbase/graphicsutil.h"
#include "charts/qtext/axisext.h"
#include "preferences/graphpreferencesdata.h"

using namespace QtCharts;

namespace {} // namespace

// Cuts the high end only: zero and negative counts pass through, so callers settle those first.
int AbstractChartsAxis::boundedTickCount(int count) {
    return std::min(count, AxisExt::MAX_TICKS);
}

// Shares the tick limit among the major intervals. 6 major ticks make 5 intervals, so each may
// hold at most MAX_TICKS / 5 - 1 minor ticks. The inner max calls keep the divisor at 1 or more
// and the upper bound of the clamp at 0 or more.
int AbstractChartsAxis::boundedMinorTickCount(int minor, int major) {
    const int intervals = std::max(1, boundedTickCount(major) - 1);
    return std::clamp(minor, 0, std::max(0, AxisExt::MAX_TICKS / intervals - 1));
}

AbstractChartsAxis::AbstractChartsAxis(const plotAxis* axis, AxisOrientation orientation)
    : m_orientation(orientation), m_attributes(NiceNumbers) {
    // Without a record the defaults of the members stand: tick count 0, minor count -1, angle 0.
    if (axis) {
        m_labelFormat = GraphPreferencesData::fromEncoding(axis->ticLabelFormat);
        // Whole turns make no difference to the labels.
        m_labelsAngle = axis->ticLabelAngle % 360;
        m_tickCount = axis->ticMajor;
        m_minorTickCount = axis->ticMinor;
    }
}

// This object owns the Qt axis through a plain pointer, so no other owner may delete the axis
// first.
AbstractChartsAxis::~AbstractChartsAxis() {
    delete m_axis;
}

QAbstractAxis* AbstractChartsAxis::createAxis(const plotAxis*, const qwtCurve*) {
    return nullptr;
}

void AbstractChartsAxis::setAxisAttribute(AxisAttribute attribute, bool on) {
    const AxisAttributes before = m_attributes;
    m_attributes.setFlag(attribute, on);
    // Applies the range again only when a flag really changed; the call is virtual, so a
    // subclass's updateRange sees the new flags.
    if (before != m_attributes) updateRange(m_range);
}

bool AbstractChartsAxis::testAxisAttribute(AxisAttributes attribute) const {
    // An empty query asks whether no flag is set. The mask test below would answer yes to it
    // whatever the flags are.
    if (attribute == AxisAttributes()) return m_attributes == AxisAttributes();
    return (m_attributes & attribute) == attribute;
}

void AbstractChartsAxis::setAxis(const plotAxis* axis, const qwtCurve* curve) {
    QAbstractAxis* created = createAxis(axis, curve);
    if (!created) {
        const int t = curve ? curve->graphType : 0;
        const double interval = axis ? axis->ticInterval : 0.0;
        if (t == GRAPH_LOG_LOG) {
            created = new QLogValueAxis;
        } else {
            auto* value = new QValueAxis;
            // 9 ticks make 8 intervals, 45 degrees each over a full turn; rounding to nice numbers
            // could change that count.
            if (t == GRAPH_POLAR) {
                m_defaultTickCount = 9;
                m_attributes.setFlag(NiceNumbers, false);
            } else {
                // An explicit interval turns the rounding off, so setRange, setMin and setMax then
                // leave the given bounds unrounded.
                m_attributes.setFlag(NiceNumbers, GraphicsUtil::safeEquals(interval, 0.0));
            }
            value->setTickInterval(interval);
            AxisExt::setFirstValueShown(value, axis ? axis->firstLabeled : 0.0);
            created = value;
        }
    }
    // Must be stored before the next call, which reads the axis kind from it.
    m_axis = created;
    setBaseAttributes();
}

void AbstractChartsAxis::setBaseAttributes() {
    if (!m_axis) return;
    // The type follows from the class of the object, so axes made by a subclass are recognised
    // too. A QCategoryAxis derives from QValueAxis and counts as Value.
    if (qobject_cast<QValueAxis*>(m_axis))
        m_type = Value;
    else if (qobject_cast<QBarCategoryAxis*>(m_axis))
        m_type = BarCategory;
    else if (qobject_cast<QLogValueAxis*>(m_axis))
        m_type = LogValue;
    else if (qobject_cast<QDateTimeAxis*>(m_axis))
        m_type = DateTime;
    else
        m_type = NoAxis;

    if (m_labelsAngle != 0) m_axis->setLabelsAngle(m_labelsAngle);

    // Date-time formats are left out of the check, since a pattern such as hh:mm holds no number
    // conversion.
    if (m_type == Value || m_type == LogValue) {
        if (!m_labelFormat.isEmpty() && !GraphicsUtil::isNumberLabelFormat(m_labelFormat)) {
            qWarning().noquote() << "The tick label format" << m_labelFormat
                                 << "is ignored: it must hold one number conversion, such as %d "
                                    "or %.2f";
            // Once cleared, the format falls back to the default one on a value axis, and a log
            // axis keeps its own.
            m_labelFormat.clear();
        }
    }
    if (auto* value = qobject_cast<QValueAxis*>(m_axis)) {
        if (!m_labelFormat.isEmpty())
            value->setLabelFormat(m_labelFormat);
        else if (!m_defaultLabelFormat.isEmpty())
            value->setLabelFormat(m_defaultLabelFormat);
        // A count of 0 leaves Qt's major and minor ticks as they are. A negative count takes the
        // default, 6 unless changed, and a positive one is used up to the limit.
        if (m_tickCount != 0) {
            const int major = m_tickCount > 0 ? m_tickCount : m_defaultTickCount;
            if (major > 0) value->setTickCount(boundedTickCount(major));
            if (m_minorTickCount >= 0)
                value->setMinorTickCount(boundedMinorTickCount(m_minorTickCount, major));
        }
    } else if (auto* date = qobject_cast<QDateTimeAxis*>(m_axis)) {
        date->setFormat(m_labelFormat);
    } else if (auto* log = qobject_cast<QLogValueAxis*>(m_axis)) {
        if (!m_labelFormat.isEmpty()) log->setLabelFormat(m_labelFormat);
    }
}

void AbstractChartsAxis::updateRange(const Range& range) {
    if (!m_axis) return;
    m_range = range;
    if (auto* log = qobject_cast<QLogValueAxis*>(m_axis)) {
        // Logarithms exist only for positive bounds: a bound of zero or less
        // gives way to the other one, and to 1..10 when neither is positive.
        double lo = range.paddedMin();
        double hi = range.paddedMax();
        // Written as !(x > 0) so that NaN, an unset bound, is caught along with zero and negative
        // values.
        if (!(lo > 0.0) && !(hi > 0.0)) {
            lo = 1.0;
            hi = 10.0;
        } else if (!(lo > 0.0)) {
            lo = hi;
        } else if (!(hi > 0.0)) {
            hi = lo;
        }
        const double b = log->base();
        // Whole powers of the base, within the powers a double holds: a
        // bound rounded up past the largest double would be infinite, which
        // the axis cannot take.
        const double top = std::floor(std::log(std::numeric_limits<double>::max()) / std::log(b));
        const double bottom = std::ceil(std::log(std::numeric_limits<double>::min()) / std::log(b));
        // Rounds outwards to whole powers: in base 10, 3 to 250 becomes 1 to 1000. The lower
        // exponent stops one below the top to leave room for the step that follows.
        const double e0 = std::clamp(std::floor(std::log(lo) / std::log(b)), bottom, top - 1.0);
        double e1 = std::clamp(std::ceil(std::log(hi) / std::log(b)), bottom, top);
        // Equal bounds on a whole power would give no width: 100 to 100 becomes 100 to 1000.
        if (e1 <= e0) e1 = e0 + 1.0;
        log->setRange(std::pow(b, e0), std::pow(b, e1));
        return;
    }
    // A category axis shows all its categories, whatever the numeric range says.
    if (auto* category = qobject_cast<QBarCategoryAxis*>(m_axis)) {
        const QStringList names = category->categories();
        // first() and last() need a list that is not empty.
        if (names.isEmpty()) return;
        // Clearing first makes the next call count as a change even when the end names are the
        // same as before.
        category->setRange(QString(), QString());
        category->setRange(names.first(), names.last());
        return;
    }
    // An unset bound gives the axis nothing to show: it keeps its range.
    if (!std::isfinite(range.minValue()) || !std::isfinite(range.maxValue())) return;
    double lo = range.paddedMin(), hi = range.paddedMax();
    // A single value gets a width of 1 around it: 5 is shown as 4.5 to 5.5.
    if (GraphicsUtil::safeEquals(range.minValue(), range.maxValue())) {
        lo = range.minValue() - 0.5;
        hi = range.maxValue() + 0.5;
    }
    // Padding past the largest double, or a width beyond it, would give the
    // axis an infinite range or tick step: the bounds stay within half the
    // largest double, so that their difference is finite too.
    const double limit = std::numeric_limits<double>::max() / 2;
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = range.minValue();
        hi = range.maxValue();
    }
    lo = std::clamp(lo, -limit, limit);
    hi = std::clamp(hi, -limit, limit);
    // Reached by reversed bounds, and by a huge single value such as 1e300, where adding 0.5
    // changes nothing. The Qt axis keeps its range, though m_range already holds the new one.
    if (!(lo < hi)) return;
    m_axis->setRange(lo, hi);
}

QVariant AbstractChartsAxis::axisValue(const QVariant& value) const {
    // Date-time axes take date-times; the bounds arrive as milliseconds
    // since the epoch.
    if (m_type == DateTime && value.type() != QVariant::DateTime && value.canConvert<double>())
        return QDateTime::fromMSecsSinceEpoch(qint64(value.toDouble()), Qt::UTC);
    return value;
}

void AbstractChartsAxis::setRange(const QVariant& min, const QVariant& max) {
    if (!m_axis) return;
    // Replaces the stored range whole, so its paddings return to the default and its graph types
    // to -1. Rounding afterwards may widen the Qt axis, but not m_range.
    m_range = Range(min.toDouble(), max.toDouble(), -1);
    m_axis->setRange(axisValue(min), axisValue(max));
    applyNiceNumbers();
}

void AbstractChartsAxis::setMin(const QVariant& value) {
    if (!m_axis) return;
    // Changes one end in place; its graph type and padding stay.
    m_range.setMin(value.toDouble(), -1);
    m_axis->setMin(axisValue(value));
    applyNiceNumbers();
}

void AbstractChartsAxis::setMax(const QVariant& value) {
    if (!m_axis) return;
    m_range.setMax(value.toDouble(), -1);
    m_axis->setMax(axisValue(value));
    applyNiceNumbers();
}

void AbstractChartsAxis::setFixedRange(const QVariant& min, const QVariant& max) {
    // Equal bounds are ignored entirely, so the fixed flag is not set for them either.
    if (!m_axis || min == max) return;
    // A mark for callers to read through isFixedRange: updateRange does not check it, and a later
    // call replaces the bounds.
    m_fixedRange = true;
    // A range given high end first is the same range.
    const double a = min.toDouble(), b = max.toDouble();
    updateRange(Range(std::min(a, b), std::max(a, b), -1));
}

void AbstractChartsAxis::applyNiceNumbers() {
    if (!testAxisAttribute(NiceNumbers)) return;
    auto* value = qobject_cast<QValueAxis*>(m_axis);
    if (!value) return;
    const int major = m_tickCount < 0 ? m_defaultTickCount : m_tickCount;
    // Set again before each rounding, because QValueAxis starts from its current tick count and
    // may change both count and range.
    value->setTickCount(boundedTickCount(major));
    if (m_minorTickCount >= 0)
        value->setMinorTickCount(boundedMinorTickCount(m_minorTickCount, major));
    value->applyNiceNumbers();
}
