/*
 * Turns the x and z values of a curve into spans on the x axis and shows them as one series. A
 * single set holds the spans, so pen and brush are shared by the whole curve.
 */
#include "charts/chartsspanningbarseries.h"

#include <QtCharts/QBarCategoryAxis>

#include "charts/abstractchartsaxis.h"
#include "charts/barpositions.h"
#include "charts/chartsmanager.h"
#include "charts/qtext/abstractspanningbarseries.h"
#include "preferences/graphpreferencesdata.h"

using namespace QtCharts;

ChartsSpanningBarSeries::ChartsSpanningBarSeries() : AbstractChartsSeries(SpanningBarSeries) {}

ChartsSpanningBarSeries::ChartsSpanningBarSeries(SeriesType type) : AbstractChartsSeries(type) {}

void ChartsSpanningBarSeries::process() {
    const qwtCurve* c = curve();
    auto* series = new ::SpanningBarSeries;
    series->setName(GraphPreferencesData::fromEncoding(c->legText));
    auto* set = new SpanningBarSet;
    QPen pen = defaultPen();
    pen.setJoinStyle(Qt::MiterJoin);
    set->setPen(pen);

    AbstractChartsAxis* x = xAxis();
    const int kind = x ? x->type() : AbstractChartsAxis::NoAxis;
    const bool categories = x && qobject_cast<QBarCategoryAxis*>(x->axis());
    // With string labels xData holds text, not numbers, so no spans are read and the series is
    // shown empty.
    const int n = c->useStringLabelsX ? 0 : BarPositions::barCount(c->xData, c->xLength);
    QVector<QPair<double, double>> spans;
    spans.reserve(n);
    bool band = false;
    for (int i = 0; i < n; ++i) {
        double a = static_cast<const double*>(c->xData)[i];
        double b = BarPositions::valueAt(c->zData, c->zLength, i);
        // Both ends must be in axis units: seconds become Qt's milliseconds (60 gives 60000), and
        // category numbers from 1 become indexes from 0 (3 gives 2).
        if (kind == AbstractChartsAxis::DateTime) {
            a *= 1000.0;
            b *= 1000.0;
        } else if (categories) {
            a -= 1.0;
            b -= 1.0;
        }
        // A NaN differs from everything.
        if (!(a == b)) band = true;
        spans.append(qMakePair(a, b));
    }
    // One span with differing ends is enough to give the whole set a fill.
    if (band) set->setBrush(defaultBrush());
    set->append(spans);
    series->setSet(set);
    setSeries(series);
    series->showIn(chart()->chart());
}
