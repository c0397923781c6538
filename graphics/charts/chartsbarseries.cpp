/*
 * Turns one curve into a bar set and finds or creates the series that takes it. The curve that
 * starts a series fixes its stacking, bar width and name; a later curve of the same graph type
 * only adds a set with its own colours. The starting set is appended at once, a joining one is
 * left for the series manager, so the path splits on whether a series was found.
 */
#include "charts/chartsbarseries.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QStackedBarSeries>

#include <cmath>

#include "charts/barpositions.h"
#include "charts/chartsmanager.h"
#include "charts/chartsseriesmanager.h"
#include "charts/qtext/barsetext.h"
#include "preferences/graphpreferencesdata.h"

using namespace QtCharts;

ChartsBarSeries::ChartsBarSeries() : AbstractChartsSeries(BarSeries) {}

void ChartsBarSeries::process() {
    processBars(this, false);
}

// Static and driven by the wrapper, so that both bar classes can use it without sharing a base of
// their own.
void ChartsBarSeries::processBars(AbstractChartsSeries* wrapper, bool horizontal) {
    const qwtCurve* c = wrapper->curve();
    const QString legend = GraphPreferencesData::fromEncoding(c->legText);

    // Only a bar series of the same orientation can take the set: anything
    // else filed under the type starts a series of its own.
    QAbstractBarSeries* series = nullptr;
    if (QAbstractSeries* held = wrapper->chart()->seriesManager()->series(
            c->graphType, ChartsSeriesManager::GraphTypeKey))
        series = qobject_cast<QAbstractBarSeries*>(held);
    const bool joined = series != nullptr;
    if (!series) {
        if (horizontal)
            series = c->barStacked
                         ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                         : new QHorizontalBarSeries;
        else
            series = c->barStacked ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                   : new QBarSeries;
        series->setBarWidth(c->barWidth);
        series->setName(legend);
    }

    auto* set = new QBarSet(legend);
    // Brush and pen go on the set, not the series, because a shared series holds the bars of
    // several curves.
    set->setBrush(wrapper->defaultBrush());
    QPen pen = wrapper->defaultPen();
    pen.setJoinStyle(Qt::MiterJoin);
    set->setPen(pen);

    const void* positionData = horizontal ? c->yData : c->xData;
    const uint64_t positionLength = horizontal ? c->yLength : c->xLength;
    const void* valueData = horizontal ? c->xData : c->yData;
    const uint64_t valueLength = horizontal ? c->xLength : c->yLength;
    const bool texts = horizontal ? c->useStringLabelsY : c->useStringLabelsX;
    // Values given as texts have no heights.
    const bool valueTexts = horizontal ? c->useStringLabelsX : c->useStringLabelsY;
    // The number of values decides the number of bars; the positions are then placed for that
    // count, and the loop below reads one for each bar.
    const int count = BarPositions::barCount(valueData, valueLength);
    const QVector<double> positions =
        BarPositions::place(wrapper, horizontal ? wrapper->yAxis() : wrapper->xAxis(), positionData,
                            positionLength, texts, count, !horizontal);
    QVector<QPointF> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i)
        points.append(
            QPointF(positions.at(i),
                    valueTexts ? std::nan("") : BarPositions::valueAt(valueData, valueLength, i)));
    BarSetExt::append(set, points);
    // A set that joins waits until every curve of the graph is in: the
    // series manager appends the waiting sets of a series in one call.
    if (joined) {
        BarSetExt::deferAppend(series, set);
    } else {
        series->append(set);
        // Only the wrapper that created the series takes it here; a joining wrapper leaves this
        // function without calling setSeries.
        wrapper->setSeries(series);
        BarSetExt::usePositions(wrapper->chart()->chart(), series);
    }
}
