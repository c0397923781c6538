#include "charts/qtext/linedecimator.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <QtCore/QDateTime>
#include <QtCore/QHash>

#include <algorithm>
#include <cmath>

using namespace QtCharts;

namespace {

// Series of fewer points are handed over whole: thinning them saves little.
constexpr int LEAST_POINTS = 4096;
// Thinning keeps at most four points a column; below that many points a
// column it would save nothing.
constexpr int POINTS_PER_COLUMN = 4;
// The columns before the chart is laid out, over the points' own x range.
// Nothing is drawn before the first layout, which thins the line again to
// the plot's own columns; until then Qt Charts rebuilds the line's path and
// hit-test outline as the series is added and its axes are set, so a coarse
// thinning that keeps the points' extremes is enough.
constexpr int FIRST_COLUMNS = 256;

bool finite(const QPointF& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// The holds that take a chart's new lines, by chart.
QHash<const QChart*, LineDecimator::Hold*>& newLineHolds() {
    static QHash<const QChart*, LineDecimator::Hold*> holds;
    return holds;
}

} // namespace

LineDecimator::LineDecimator(QChart* chart, QXYSeries* series, const QVector<QPointF>& points)
    : QObject(series), m_chart(chart), m_series(series), m_points(points) {
    setObjectName(QStringLiteral("orvikLineDecimator"));
    if (chart) connect(chart, &QChart::plotAreaChanged, this, &LineDecimator::update);
    // A wider pen is thinned to finer columns.
    connect(series, &QXYSeries::penChanged, this, &LineDecimator::update);
}

void LineDecimator::setPoints(QChart* chart, QXYSeries* series, const QVector<QPointF>& points) {
    LineDecimator* d = of(series);
    if (points.size() < LEAST_POINTS) {
        delete d;
        series->replace(points);
        return;
    }
    if (d) {
        d->m_points = points;
        d->m_columns = -1;
    } else {
        d = new LineDecimator(chart, series, points);
    }
    if (!d->m_held)
        if (Hold* hold = newLineHolds().value(chart)) hold->adopt(d);
    d->update();
}

LineDecimator* LineDecimator::of(const QXYSeries* series) {
    return series->findChild<LineDecimator*>(QStringLiteral("orvikLineDecimator"),
                                             Qt::FindDirectChildrenOnly);
}

QVector<QPointF> LineDecimator::points(const QXYSeries* series) {
    const LineDecimator* d = of(series);
    return d ? d->allPoints() : series->pointsVector();
}

void LineDecimator::setDevice(const QChart* chart, double scale, double left) {
    if (!chart || !(scale > 0) || !std::isfinite(scale) || !std::isfinite(left)) return;
    for (QAbstractSeries* s : chart->series())
        if (auto* xy = qobject_cast<QXYSeries*>(s))
            if (LineDecimator* d = of(xy))
                if (d->m_scale != scale || d->m_deviceLeft != left) {
                    d->m_scale = scale;
                    d->m_deviceLeft = left;
                    d->update();
                }
}

LineDecimator::Hold::Hold(const QChart* chart, bool newLines) : m_chart(chart) {
    if (!chart) return;
    for (QAbstractSeries* s : chart->series())
        if (auto* xy = qobject_cast<QXYSeries*>(s))
            if (LineDecimator* d = of(xy))
                if (!d->m_held) adopt(d);
    // An outer hold that takes new lines keeps them.
    m_newLines = newLines && !newLineHolds().contains(chart);
    if (m_newLines) newLineHolds().insert(chart, this);
}

void LineDecimator::Hold::adopt(LineDecimator* d) {
    // Qt Charts rebuilds a line's path and hit-test outline at every layout
    // pass; with no points until the hold ends, those passes cost nothing.
    d->m_held = true;
    d->m_columns = -1;
    d->m_thinned = false;
    d->m_series->replace(QVector<QPointF>());
    m_held.append(d);
}

void LineDecimator::Hold::unregister() {
    if (m_newLines) newLineHolds().remove(m_chart);
    m_newLines = false;
}

LineDecimator::Hold::~Hold() {
    unregister();
    for (const QPointer<LineDecimator>& d : qAsConst(m_held))
        if (d) {
            d->m_held = false;
            d->update();
        }
}

void LineDecimator::Hold::discard() {
    unregister();
    for (const QPointer<LineDecimator>& d : qAsConst(m_held))
        if (d) d->m_held = false;
    m_held.clear();
}

void LineDecimator::watchAxes() {
    for (QAbstractAxis* axis : m_series->attachedAxes()) {
        if (auto* v = qobject_cast<QValueAxis*>(axis))
            connect(v, &QValueAxis::rangeChanged, this, &LineDecimator::update,
                    Qt::UniqueConnection);
        else if (auto* c = qobject_cast<QBarCategoryAxis*>(axis))
            connect(c, &QBarCategoryAxis::rangeChanged, this, &LineDecimator::update,
                    Qt::UniqueConnection);
        else if (auto* d = qobject_cast<QDateTimeAxis*>(axis))
            connect(d, &QDateTimeAxis::rangeChanged, this, &LineDecimator::update,
                    Qt::UniqueConnection);
    }
}

void LineDecimator::update() {
    if (m_held) return;
    watchAxes();
    double left = 0, right = 0, origin = 0, sub = 1.0;
    int columns = 0;
    bool known = false;
    const QRectF area = m_chart ? m_chart->plotArea() : QRectF();
    QAbstractAxis* x = nullptr;
    for (QAbstractAxis* axis : m_series->attachedAxes())
        if (axis->orientation() == Qt::Horizontal) x = axis;
    if ((x && qobject_cast<QLogValueAxis*>(x)) ||
        (m_chart && m_chart->chartType() == QChart::ChartTypePolar)) {
        // Columns of a logarithmic axis are not even in x, and a polar
        // chart has none: no thinning.
        columns = -1;
    } else if (x && m_chart && area.width() >= 1) {
        if (auto* v = qobject_cast<QValueAxis*>(x)) {
            left = v->min();
            right = v->max();
        } else if (auto* d = qobject_cast<QDateTimeAxis*>(x)) {
            left = double(d->min().toMSecsSinceEpoch());
            right = double(d->max().toMSecsSinceEpoch());
        } else {
            left = m_chart->mapToValue(area.topLeft(), m_series).x();
            right = m_chart->mapToValue(area.topRight(), m_series).x();
        }
        // A line one device pixel wide covers the pixels of its points'
        // columns; a wider one (a thick pen, or a pen scaled with the
        // device) reaches beside them, so it is thinned to half pixels.
        const double pen = std::max(1.0, m_series->pen().widthF()) * m_scale;
        sub = pen > 1.0 ? 2.0 : 1.0;
        columns = int(std::ceil(area.width() * m_scale * sub)) + 1;
        origin = (m_deviceLeft + area.left() * m_scale) * sub;
        known = true;
    }
    if (!known && columns == 0) {
        // Not laid out yet: the points' own range, so that Qt Charts is not
        // handed them all before the first layout.
        bool any = false;
        for (const QPointF& p : qAsConst(m_points))
            if (std::isfinite(p.x())) {
                left = any ? std::min(left, p.x()) : p.x();
                right = any ? std::max(right, p.x()) : p.x();
                any = true;
            }
        columns = any ? FIRST_COLUMNS : -1;
    }
    const bool thin =
        columns > 0 && right > left && m_points.size() > qint64(POINTS_PER_COLUMN) * (columns + 2);
    if (!thin) {
        if (m_thinned || m_columns < 0) m_series->replace(m_points);
        m_thinned = false;
        m_columns = 0;
        return;
    }
    const double perUnit = (known ? area.width() * m_scale * sub : columns) / (right - left);
    if (m_thinned && m_columns == columns && m_left == left && m_perUnit == perUnit &&
        m_origin == origin)
        return;
    m_series->replace(decimate(m_points, left, perUnit, columns, origin));
    m_thinned = true;
    m_left = left;
    m_perUnit = perUnit;
    m_columns = columns;
    m_origin = origin;
}

QVector<QPointF> LineDecimator::decimate(const QVector<QPointF>& points, double left,
                                         double perUnit, int columns, double origin) {
    // Columns are counted in device pixels from the plot area's left edge,
    // `origin` the edge's place on the device.
    const double first = std::floor(origin);
    auto column = [&](double x) {
        const double c = std::floor(origin + (x - left) * perUnit) - first;
        return c < 0 ? -1 : c > columns ? columns : int(c);
    };
    QVector<QPointF> out;
    out.reserve(
        std::min<qsizetype>(points.size(), qsizetype(POINTS_PER_COLUMN) * (columns + 2) + 16));
    const int n = int(points.size());
    int i = 0;
    while (i < n) {
        if (!finite(points.at(i))) {
            out.append(points.at(i++));
            continue;
        }
        const int col = column(points.at(i).x());
        int lo = i, hi = i, j = i + 1;
        for (; j < n; ++j) {
            const QPointF& q = points.at(j);
            if (!finite(q) || column(q.x()) != col) break;
            if (q.y() < points.at(lo).y()) lo = j;
            if (q.y() > points.at(hi).y()) hi = j;
        }
        int keep[4] = {i, lo, hi, j - 1};
        std::sort(keep, keep + 4);
        for (int k = 0; k < 4; ++k)
            if (k == 0 || keep[k] != keep[k - 1]) out.append(points.at(keep[k]));
        i = j;
    }
    return out;
}
