#include "charts/qtext/radiallabelsitem.h"

#include <QtCharts/QXYSeries>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "charts/qtext/axisoverlayitem.h"

using namespace QtCharts;

namespace {

constexpr double PI = 3.14159265358979323846;

// The angular grid's step in degrees: its tick count over a whole turn.
double angularStep(const QPolarChart* chart) {
    for (QAbstractAxis* a : chart->axes(QPolarChart::PolarOrientationAngular))
        if (auto* v = qobject_cast<QValueAxis*>(a))
            if (v->tickCount() > 1) return 360.0 / (v->tickCount() - 1);
    return 45.0;
}

// The decimals a value axis without a label format writes: one more than
// the tick step needs.
int tickDecimals(double step) {
    if (!(step > 0) || !std::isfinite(step)) return 2;
    return std::min(std::max(-int(std::floor(std::log10(step))), 0) + 1, 17);
}

} // namespace

RadialLabelsItem::RadialLabelsItem(QPolarChart* chart, QValueAxis* axis)
    : QGraphicsObject(chart), m_chart(chart), m_axis(axis) {
    // Above the series, as the axis' own labels are.
    setZValue(chart->zValue() + 9.0);
    setAcceptedMouseButtons(Qt::NoButton);
    connect(chart, &QChart::plotAreaChanged, this, &RadialLabelsItem::refresh);
    connect(axis, &QObject::destroyed, this, &QObject::deleteLater);
    connect(axis, &QAbstractAxis::visibleChanged, this, &RadialLabelsItem::refresh);
    connect(axis, &QAbstractAxis::labelsVisibleChanged, this, &RadialLabelsItem::refresh);
    connect(axis, &QAbstractAxis::labelsFontChanged, this, &RadialLabelsItem::refresh);
    connect(axis, &QAbstractAxis::labelsBrushChanged, this, &RadialLabelsItem::adoptLabelsBrush);
    connect(axis, &QValueAxis::rangeChanged, this, &RadialLabelsItem::refresh);
    connect(axis, &QValueAxis::tickCountChanged, this, &RadialLabelsItem::refresh);
    connect(axis, &QValueAxis::labelFormatChanged, this, &RadialLabelsItem::refresh);
    adoptLabelsBrush();
}

void RadialLabelsItem::adoptLabelsBrush() {
    if (m_adopting || !m_axis) return;
    const QBrush brush = m_axis->labelsBrush();
    if (brush.style() != Qt::NoBrush && brush.color().alpha() > 0) m_brush = brush;
    // Qt Charts' own labels keep being laid out (and measured) but show
    // nothing.
    m_adopting = true;
    m_axis->setLabelsBrush(QBrush(Qt::transparent));
    m_adopting = false;
    refresh();
}

void RadialLabelsItem::refresh() {
    prepareGeometryChange();
    update();
}

QRectF RadialLabelsItem::boundingRect() const {
    return m_chart->boundingRect();
}

QPointF RadialLabelsItem::along(double angle, double radius) const {
    const QRectF area = m_chart->plotArea();
    const double lo = m_axis->min(), hi = m_axis->max();
    const double fraction = hi > lo ? (radius - lo) / (hi - lo) : 0.0;
    const double r = fraction * std::min(area.width(), area.height()) / 2.0;
    const double a = angle * PI / 180.0;
    return area.center() + QPointF(r * std::sin(a), -r * std::cos(a));
}

QVector<QPointF> RadialLabelsItem::curvePixels() const {
    // Each curve's line as pixels a few apart, at most this many in all.
    constexpr int MOST = 6000;
    constexpr double APART = 3.0;
    QVector<QPointF> pixels;
    for (QAbstractSeries* s : m_chart->series()) {
        auto* xy = qobject_cast<QXYSeries*>(s);
        if (!xy || !xy->isVisible()) continue;
        const QVector<QPointF> points = xy->pointsVector();
        bool joined = false;
        QPointF last;
        for (const QPointF& p : points) {
            if (pixels.size() >= MOST) return pixels;
            if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
                joined = false;
                continue;
            }
            const QPointF at = m_chart->mapToPosition(p, xy);
            if (joined) {
                const QPointF d = at - last;
                const int steps =
                    std::min(int(std::hypot(d.x(), d.y()) / APART), MOST - pixels.size());
                for (int k = 1; k < steps; ++k) pixels.append(last + d * (double(k) / steps));
            }
            pixels.append(at);
            last = at;
            joined = true;
        }
    }
    return pixels;
}

RadialLabelsItem::Label RadialLabelsItem::label(double angle, int side, int tick) const {
    const double lo = m_axis->min(), hi = m_axis->max();
    const double step = (hi - lo) / (m_axis->tickCount() - 1);
    const double value = lo + tick * step;
    const QFontMetricsF metrics(m_axis->labelsFont());
    const double a = angle * PI / 180.0;
    // Across the spoke, to the side asked for.
    const QPointF across(side * std::cos(a), side * std::sin(a));
    Label out;
    out.text = AxisOverlayItem::valueLabel(value, m_axis->labelFormat(), tickDecimals(step));
    const QRectF ink = metrics.boundingRect(out.text);
    // The box beside the tick's place, and just outside its circle: its
    // centre half its extent across the spoke, and a gap, away from the
    // spoke, and half its extent along the spoke, and a pixel, out from
    // the circle, so that neither the circle of the grid nor a curve on it
    // runs through the number.
    const QPointF outward(std::sin(a), -std::cos(a));
    const double extent =
        std::fabs(across.x()) * ink.width() + std::fabs(across.y()) * ink.height();
    const double along_extent =
        std::fabs(outward.x()) * ink.width() + std::fabs(outward.y()) * ink.height();
    const QPointF centre =
        along(angle, value) + across * (extent / 2.0 + GAP) + outward * (along_extent / 2.0 + 1.0);
    out.box = QRectF(centre.x() - ink.width() / 2.0, centre.y() - ink.height() / 2.0, ink.width(),
                     ink.height());
    out.origin = out.box.topLeft() - ink.topLeft();
    return out;
}

int RadialLabelsItem::under(const Label& label, const QVector<QPointF>& pixels) {
    // A few pixels around the text stay free too.
    const QRectF room = label.box.adjusted(-3, -3, 3, 3);
    int n = 0;
    for (const QPointF& p : pixels)
        if (room.contains(p)) ++n;
    return n;
}

QVector<QRectF> RadialLabelsItem::angleBoxes(double angles) const {
    // Each angle's number stands just outside the outer circle, centred on
    // its spoke: its box there (measured, not read from Qt Charts' layout),
    // grown by a few pixels.
    QVector<QRectF> out;
    QFont font = m_axis->labelsFont();
    for (QAbstractAxis* a : m_chart->axes(QPolarChart::PolarOrientationAngular)) {
        font = a->labelsFont();
        break;
    }
    const QFontMetricsF metrics(font);
    for (double angle = 0; angle < 360.0 - 1e-9; angle += angles) {
        const QRectF ink = metrics.boundingRect(QString::number(angle, 'g', 6));
        const double a = angle * PI / 180.0;
        const QPointF outward(std::sin(a), -std::cos(a));
        const double along_extent =
            std::fabs(outward.x()) * ink.width() + std::fabs(outward.y()) * ink.height();
        const QPointF centre = along(angle, m_axis->max()) + outward * (along_extent / 2.0 + 4.0);
        out.append(QRectF(centre.x() - ink.width() / 2.0, centre.y() - ink.height() / 2.0,
                          ink.width(), ink.height())
                       .adjusted(-3, -3, 3, 3));
    }
    return out;
}

QVector<RadialLabelsItem::Label> RadialLabelsItem::bestLayout() {
    const QVector<QPointF> pixels = curvePixels();
    const int ticks = m_axis->tickCount();
    // Spokes 5 degrees apart: a curve that crosses every spoke (a circle
    // about the centre does) still leaves most of them a place between
    // two labels.
    constexpr double STEP = 5.0;
    // The outermost number stands outside the circle: not on a spoke of
    // the angles' numbers, which stand there too, nor over one of them.
    const double angles = angularStep(m_chart);
    const QVector<QRectF> angleNumbers = angleBoxes(angles);
    auto apart = [&angleNumbers](const Label& l, const QVector<Label>& others, int skip) {
        for (int k = 0; k < others.size(); ++k)
            if (k != skip && l.box.adjusted(-1, -1, 1, 1).intersects(others.at(k).box))
                return false;
        for (const QRectF& box : angleNumbers)
            if (l.box.intersects(box)) return false;
        return true;
    };
    QVector<Label> best;
    int fewest = std::numeric_limits<int>::max(), bestSide = 1;
    // The ticks whose numbers show: all of them, or, where no spoke keeps
    // them all apart (a small chart, whose circles stand closer than the
    // numbers are high), every second, every third and so on.
    QVector<int> shown;
    for (int stride = 1; stride < std::max(ticks, 2) && best.isEmpty(); ++stride) {
        shown.clear();
        for (int i = 0; i < ticks; i += stride) shown.append(i);
        for (double angle = 0; angle < 360.0 - 1e-9 && fewest > 0; angle += STEP)
            for (int side : {1, -1}) {
                const double off = std::fmod(angle, angles);
                if (std::min(off, angles - off) < 10.0) continue;
                QVector<Label> labels;
                for (int i : qAsConst(shown)) labels.append(label(angle, side, i));
                bool separate = apart(labels.at(0), {}, -1);
                for (int k = 1; k < labels.size() && separate; ++k)
                    separate = apart(labels.at(k), {labels.at(k - 1)}, -1);
                if (!separate) continue;
                int n = 0;
                for (const Label& l : labels) n += under(l, pixels);
                if (n < fewest) {
                    fewest = n;
                    best = labels;
                    m_angle = angle;
                    bestSide = side;
                }
                if (fewest == 0) break;
            }
    }
    if (best.isEmpty()) {
        m_angle = angles / 2.0;
        for (int i = 0; i < ticks; ++i) best.append(label(m_angle, 1, i));
        return best;
    }
    // A label that a curve still runs through turns about the centre, on
    // its own circle, to the nearest place that is clear of the curves and
    // of the other labels. The centre's own number has no circle to turn
    // on: with a curve through the centre it is left out, as the rings
    // around it tell where the axis starts.
    bool centreCovered = false;
    for (int k = 0; k < best.size() && fewest > 0; ++k) {
        if (under(best.at(k), pixels) == 0) continue;
        bool moved = false;
        for (double turn = STEP; turn <= 45.0 && !moved; turn += STEP)
            for (double sign : {1.0, -1.0}) {
                const Label l = label(m_angle + sign * turn, bestSide, shown.at(k));
                if (under(l, pixels) == 0 && apart(l, best, k)) {
                    best[k] = l;
                    moved = true;
                    break;
                }
            }
        if (!moved && shown.at(k) == 0) centreCovered = true;
    }
    if (centreCovered) best.removeFirst();
    return best;
}

void RadialLabelsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!m_axis || !m_axis->labelsVisible() || !m_axis->isVisible()) return;
    const QRectF area = m_chart->plotArea();
    if (area.isEmpty() || m_axis->tickCount() < 2 || !(m_axis->max() > m_axis->min())) return;
    const QVector<Label> labels = bestLayout();
    painter->save();
    painter->setFont(m_axis->labelsFont());
    painter->setPen(QPen(m_brush, 1.0));
    for (const Label& l : labels) painter->drawText(l.origin, l.text);
    painter->restore();
}
