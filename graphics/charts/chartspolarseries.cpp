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
    auto* line = new QLineSeries;
    line->setName(GraphPreferencesData::fromEncoding(c->legText));

    double period = 360.0;
    AbstractChartsAxis* angle = xAxis();
    if (angle && angle->isFixedRange()) period = angle->range().maxValue();

    // The whole turn that foldAngle folds by.
    const double turn =
        std::isfinite(period) && period >= 1 && period < 9.0e18 ? double((long long)period) : 360.0;

    line->setPen(defaultPen());
    setSymbolStyle(line);

    const uint64_t n = std::min(c->xLength, c->yLength);
    QVector<QPointF> points;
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
        points.append(QPointF(a, y));
    }
    line->replace(points);
    setSeries(line);
    drawSymbols(line);
}
