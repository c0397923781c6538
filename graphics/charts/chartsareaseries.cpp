#include "charts/chartsareaseries.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QLineSeries>

#include <cmath>

#include "charts/abstractchartsaxis.h"
#include "charts/barpositions.h"
#include "preferences/graphpreferencesdata.h"

using namespace QtCharts;

ChartsAreaSeries::ChartsAreaSeries() : AbstractChartsSeries(AreaSeries) {}

void ChartsAreaSeries::process() {
    const qwtCurve* c = curve();
    auto* area = new QAreaSeries;
    area->setName(GraphPreferencesData::fromEncoding(c->legText));
    area->setPen(defaultPen());
    area->setBrush(defaultBrush());
    // The area does not own its boundary lines: they go with it as its
    // children.
    auto* upper = new QLineSeries(area);
    auto* lower = new QLineSeries(area);

    AbstractChartsAxis* x = xAxis();
    const int kind = x ? x->type() : AbstractChartsAxis::NoAxis;
    // Texts are no positions; y and z shorter than x give missing values.
    const int n = c->useStringLabelsX ? 0 : BarPositions::barCount(c->xData, c->xLength);
    // Whole point lists: single appends would drop the NaN points.
    QVector<QPointF> lowerPoints, upperPoints;
    lowerPoints.reserve(n);
    upperPoints.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double value = static_cast<const double*>(c->xData)[i];
        double px = value;
        if (kind == AbstractChartsAxis::DateTime)
            px = double(msecsToEpoch(int(value - 1.0)));
        else if (kind == AbstractChartsAxis::BarCategory)
            px = value - 1.0;
        lowerPoints.append(QPointF(px, c->useStringLabelsY
                                           ? std::nan("")
                                           : BarPositions::valueAt(c->yData, c->yLength, i)));
        upperPoints.append(QPointF(px, BarPositions::valueAt(c->zData, c->zLength, i)));
    }
    lower->replace(lowerPoints);
    upper->replace(upperPoints);
    area->setUpperSeries(upper);
    area->setLowerSeries(lower);
    setSeries(area);
}
