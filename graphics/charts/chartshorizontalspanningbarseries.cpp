/*
 * Draws one curve as horizontal bands, with one edge of each band at a point's y value and the
 * other at its z value. The bands are collected as pairs, put into a single bar set that carries
 * the curve's brush and pen, and the series is registered through setSeries before showIn gets the
 * chart.
 */
#include "charts/chartshorizontalspanningbarseries.h"

#include <QtCharts/QBarCategoryAxis>

#include <cmath>

#include "charts/abstractchartsaxis.h"
#include "charts/barpositions.h"
#include "charts/chartsmanager.h"
#include "charts/qtext/abstractspanningbarseries.h"
#include "preferences/graphpreferencesdata.h"

using namespace QtCharts;

ChartsHorizontalSpanningBarSeries::ChartsHorizontalSpanningBarSeries()
    : ChartsSpanningBarSeries(HorizontalSpanningBarSeries) {}

void ChartsHorizontalSpanningBarSeries::process() {
    const qwtCurve* c = curve();
    auto* series = new ::HorizontalSpanningBarSeries;
    series->setName(GraphPreferencesData::fromEncoding(c->legText));
    auto* set = new SpanningBarSet;
    set->setBrush(defaultBrush());
    QPen pen = defaultPen();
    pen.setJoinStyle(Qt::MiterJoin);
    set->setPen(pen);

    // On a category y axis the spans are 1-based positions, as vertical
    // spans on a category x axis are; text y data place span i at index i.
    AbstractChartsAxis* y = yAxis();
    const bool categories = y && qobject_cast<QBarCategoryAxis*>(y->axis());
    const int n = BarPositions::barCount(c->yData, c->yLength);
    QVector<QPair<double, double>> spans;
    spans.reserve(n);
    for (int i = 0; i < n; ++i) {
        double a = c->useStringLabelsY ? double(i + 1) : static_cast<const double*>(c->yData)[i];
        double b = BarPositions::valueAt(c->zData, c->zLength, i);
        // Text y data without a finite z value gives a band that ends where it starts: index 2
        // yields 3 to 3, or 2 to 2 once shifted for a category axis.
        if (c->useStringLabelsY && !std::isfinite(b)) b = a;
        if (categories) {
            a -= 1.0;
            b -= 1.0;
        }
        spans.append(qMakePair(a, b));
    }
    set->append(spans);
    series->setSet(set);
    setSeries(series);
    series->showIn(chart()->chart());
}
