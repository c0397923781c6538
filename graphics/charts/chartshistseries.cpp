/*
 * Builds a separate bar series with a single set for each histogram curve, instead of sharing one
 * between curves. The graph type decides which of x and y gives the positions and whether heights
 * become shares of a total. Positions and bar width pass through the same mapping, so that both
 * are in the units of the x axis, also when that is a date-time axis.
 */
#include "charts/chartshistseries.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>

#include <cmath>

#include "charts/barpositions.h"
#include "charts/chartsmanager.h"
#include "charts/qtext/barsetext.h"
#include "preferences/graphpreferencesdata.h"

using namespace QtCharts;

ChartsHistSeries::ChartsHistSeries() : AbstractChartsSeries(BarSeries) {}

void ChartsHistSeries::process() {
    const qwtCurve* c = curve();
    const QString legend = GraphPreferencesData::fromEncoding(c->legText);
    auto* series = new QBarSeries;
    series->setName(legend);
    auto* set = new QBarSet(legend);
    set->setBrush(defaultBrush());
    QPen pen = defaultPen();
    pen.setJoinStyle(Qt::MiterJoin);
    set->setPen(pen);

    const bool swapped = c->graphType == GRAPH_HIST_FREQUENCY;
    const void* positionData = swapped ? c->yData : c->xData;
    const uint64_t positionLength = swapped ? c->yLength : c->xLength;
    const void* valueData = swapped ? c->xData : c->yData;
    const uint64_t valueLength = swapped ? c->xLength : c->yLength;
    // Texts are no numbers: such a curve has no bars.
    const bool texts = c->useStringLabelsX || c->useStringLabelsY;
    const int count = texts ? 0 : BarPositions::barCount(c->yData, c->yLength);

    // Shares of the present values' total; a total of 0 gives heights of 0
    // instead of infinite ones.
    double total = 0.0;
    // Summed ahead of the points because each share needs the whole total: values 1, 1 and 2 give
    // 0.25, 0.25 and 0.5.
    if (c->graphType == GRAPH_HIST_PERCENT)
        for (int i = 0; i < count; ++i) {
            const double v = BarPositions::valueAt(c->yData, c->yLength, i);
            if (std::isfinite(v)) total += v;
        }

    AbstractChartsAxis* x = xAxis();
    const bool dateTime = x && x->type() == AbstractChartsAxis::DateTime;
    auto position = [&](double p) { return dateTime ? double(msecsToEpoch(int(p - 1.0))) : p; };
    // The bar width is the distance between the first two positions, so evenly spaced bars touch:
    // positions 5 and 7 give a width of 2. With a single position, or a distance that is not
    // finite, the series keeps its default width.
    if (!texts && c->xLength > 1 && positionData && positionLength > 1) {
        const double p0 = BarPositions::valueAt(positionData, positionLength, 0);
        const double p1 = BarPositions::valueAt(positionData, positionLength, 1);
        const double width = std::fabs(position(p1) - position(p0));
        if (std::isfinite(width)) series->setBarWidth(width);
    }

    QVector<QPointF> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        const bool present = positionData && uint64_t(i) < positionLength;
        // A bar without a position of its own sits at its index: with two positions and three
        // values, the third bar is at 2.
        const double p =
            present ? position(BarPositions::valueAt(positionData, positionLength, i)) : double(i);
        double v = BarPositions::valueAt(valueData, valueLength, i);
        if (c->graphType == GRAPH_HIST_PERCENT) v = total == 0.0 ? 0.0 : v / total;
        points.append(QPointF(p, v));
    }
    BarSetExt::append(set, points);
    series->append(set);
    setSeries(series);
    BarSetExt::usePositions(chart()->chart(), series);
}
