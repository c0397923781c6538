#include "charts/chartspolarseries.h"

#include <QtCharts/QLineSeries>

#include <cmath>

#include "charts/abstractchartsaxis.h"
#include "charts/chartsaxismanager.h"
#include "charts/chartsmanager.h"
#include "preferences/graphpreferencesdata.h"

using namespace QtCharts;

ChartsPolarSeries::ChartsPolarSeries() : AbstractChartsSeries(PolarSeries) {}

double ChartsPolarSeries::foldAngle(double x, double period) {
    // A period below one degree would make the integer modulo divide by
    // zero; such a range counts as a full circle.
    long long p = std::isfinite(period) ? (long long)period : 0;
    if (p < 1) p = 360;
    if (!std::isfinite(x) || std::fabs(x) >= 9.0e18) return x;
    const double k = std::floor(x);
    const long long ki = (long long)k;
    const long long folded = ki % p; // keeps the sign of k
    return double(folded) + (x - k);
}

void ChartsPolarSeries::process() {
    const qwtCurve* c = curve();

    double period = 360.0;
    AbstractChartsAxis* angle = xAxis();
    if (angle && angle->isFixedRange()) period = angle->range().maxValue();

    // The whole turn that foldAngle folds by.
    const double turn =
        std::isfinite(period) && period >= 1 && period < 9.0e18 ? double((long long)period) : 360.0;

    // The folded points, each with the angle it was given.
    const uint64_t n = std::min(c->xLength, c->yLength);
    QVector<QPointF> points;
    QVector<double> given;
    points.reserve(int(std::min<uint64_t>(n, 1u << 30)));
    for (uint64_t i = 0; i < n; ++i) {
        const double x = c->xData ? static_cast<const double*>(c->xData)[i] : double(i + 1);
        const double y = c->yData ? static_cast<const double*>(c->yData)[i] : double(i + 1);
        // A point without a finite angle and radius has no place on the
        // circle; left in, it would make the axes' ranges NaN.
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        double a = foldAngle(x, period);
        // A curve that closes its turn ends on a whole multiple of the
        // period: folded to 0 it would be joined to the point before it
        // back across the circle, through the centre. Coming from the upper
        // half of the circle it is drawn at the period, the same place.
        if (a == 0 && x > 0 && !points.isEmpty() && points.last().x() > turn / 2) a = turn;
        // The chart shows the angles of its axis' range alone, from 0 to
        // the period: a negative angle, a turn on, is the same place.
        if (a < 0) a += turn;
        points.append(QPointF(a, y));
        given.append(x);
    }

    // The chart joins two points more than half a turn apart through the
    // centre. Where a curve runs on past a whole turn, its folded angles
    // jump by nearly a turn between neighbours a small step apart: the line
    // is cut there into runs, each run ending with the next point and the
    // next starting with the point before, a turn on or back (the same
    // place on the circle), so that the line goes on unbroken.
    QVector<QVector<QPointF>> runs(1);
    for (int i = 0; i < points.size(); ++i) {
        if (i > 0) {
            const double step = given[i] - given[i - 1];
            const double jump = points[i].x() - points[i - 1].x();
            if (std::abs(step) <= turn / 2 && std::abs(jump) > turn / 2) {
                const double by = jump < 0 ? turn : -turn;
                runs.last().append(QPointF(points[i].x() + by, points[i].y()));
                runs.append({QPointF(points[i - 1].x() - by, points[i - 1].y())});
            }
        }
        runs.last().append(points[i]);
    }
    for (int r = 0; r < runs.size(); ++r) {
        auto* line = new QLineSeries;
        if (r == 0) line->setName(GraphPreferencesData::fromEncoding(c->legText));
        line->setPen(defaultPen());
        setSymbolStyle(line);
        line->replace(runs[r]);
        setSeries(line);
        drawSymbols(line);
    }
}
