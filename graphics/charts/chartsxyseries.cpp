/*
 * Converts a curve's x and y arrays into Qt line series. The curve is either passed on whole or
 * cut into runs of finite y values, and each run goes through the same steps: style the line, map
 * x to the units of its axis, fill in the points, attach the series, then add error bars and
 * symbols. Indexes stay those of the whole curve throughout, so a later run keeps its x positions.
 */
#include "charts/chartsxyseries.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCore/QHash>

#include <cmath>

#include "canvasbase/graphicsutil.h"
#include "charts/abstractchartsaxis.h"
#include "charts/chartsmanager.h"
#include "charts/chartsseriesmanager.h"
#include "charts/qtext/linedecimator.h"
#include "charts/qtext/seriesext.h"
#include "preferences/graphpreferencesdata.h"

using namespace QtCharts;

namespace {

// Points are read only as far as both the x and the y data reach.
int pointCount(const qwtCurve* c) {
    const uint64_t n = std::min(c->xLength, c->yLength);
    // The 64-bit length is capped before the cast, as a larger value would not fit the int used
    // for indexes.
    return int(std::min<uint64_t>(n, uint64_t(std::numeric_limits<int>::max())));
}

// A missing array is replaced by the numbers 1, 2, 3 and so on, here and in xAt.
double yAt(const qwtCurve* c, int i) {
    return c->yData ? static_cast<const double*>(c->yData)[i] : double(i + 1);
}

double xAt(const qwtCurve* c, int i) {
    return c->xData ? static_cast<const double*>(c->xData)[i] : double(i + 1);
}

} // namespace

ChartsXYSeries::ChartsXYSeries() : AbstractChartsSeries(XYSeries) {}

void ChartsXYSeries::process() {
    const int n = pointCount(curve());
    if (n == 0) return;
    // Without gaps one series takes every point, and createCurve leaves out the missing ones, so
    // the line runs straight across them.
    if (!curve()->showMissGap) {
        createCurve(0, n);
        return;
    }
    int start = -1;
    // For y values 1, NaN, 3, 4 the loop creates the run (0, 1) at the NaN. The run starting at 2
    // is still open at the end, and the call after the loop creates it as (2, 2).
    for (int i = 0; i < n; ++i) {
        const bool present = std::isfinite(yAt(curve(), i));
        if (present && start < 0) start = i;
        if (!present && start >= 0) {
            createCurve(start, i - start);
            start = -1;
        }
    }
    if (start >= 0) createCurve(start, n - start);
}

void ChartsXYSeries::createCurve(int start, int count) {
    const qwtCurve* c = curve();
    auto* line = new QLineSeries;
    // The legend text goes to the line only while no series is filed under the group id, so
    // further runs of a broken curve don't repeat it.
    if (!chart()->seriesManager()->series(c->groupId, ChartsSeriesManager::GroupIdKey))
        line->setName(GraphPreferencesData::fromEncoding(c->legText));
    line->setPen(defaultPen());
    line->setProperty("orvikLineStyle", int(c->lineStyle));
    setSymbolStyle(line);

    AbstractChartsAxis* x = xAxis();
    const int kind = x ? x->type() : AbstractChartsAxis::NoAxis;
    auto* categories = x ? qobject_cast<QBarCategoryAxis*>(x->axis()) : nullptr;
    // Maps each category name to its index, so that a label is found without searching the axis
    // for every point.
    QHash<QString, int> table;
    if (categories && c->xLength > 0) {
        const QStringList names = categories->categories();
        for (int i = 0; i < names.size(); ++i) table.insert(names.at(i), i);
    }

    QVector<QPointF> points;
    QVector<QPointF> errors;
    points.reserve(count);
    const bool hasV = c->vData && c->vLength > 0;
    for (int p = start; p < start + count; ++p) {
        const double y = yAt(c, p);
        if (!std::isfinite(y)) continue;
        double px;
        if (!c->useStringLabelsX) {
            const double value = xAt(c, p);
            // The unit of x on a date-time axis depends on the graph type, but each branch ends in
            // milliseconds since the epoch, which Qt's date-time axis expects.
            if (kind == AbstractChartsAxis::DateTime) {
                if (c->graphType == GRAPH_TIME_SERIES || c->graphType == GRAPH_TIME_SERIES_LOG)
                    px = double(GraphicsUtil::dateTimeFromORVIK(value).toMSecsSinceEpoch());
                else if (c->graphType == GRAPH_TIME_SERIES_HF)
                    px = value * 1000.0;
                else
                    px = double(msecsToEpoch(int(value - 1.0)));
            } else if (kind == AbstractChartsAxis::BarCategory) {
                px = value - 1.0;
            } else {
                px = value;
            }
        } else {
            // Labelled points stand at their index unless there is a category axis, where equal
            // labels share one position.
            px = p;
            if (categories) {
                const char* const* labels = static_cast<const char* const*>(c->xData);
                QString label = labels ? GraphPreferencesData::fromEncoding(labels[p]) : QString();
                if (label.isEmpty()) label = QStringLiteral(" ");
                auto it = table.constFind(label);
                // An unknown label is added to the axis and the table together. With three
                // categories the new one gets index 3, and the two must grow in step for later
                // indexes to hold.
                if (it == table.constEnd()) {
                    const int next = table.size();
                    categories->append(label);
                    it = table.insert(label, next);
                }
                px = *it;
            }
        }
        points.append(QPointF(px, y));
        if (c->graphType == GRAPH_ERROR_BAR) {
            // Values past the end of the data become NaN, so errors keeps one entry per plotted
            // point. Without v data the upper value equals the lower.
            const double lower = uint64_t(p) < c->zLength && c->zData ? c->zData[p] : std::nan("");
            double upper = lower;
            if (hasV) upper = uint64_t(p) < c->vLength ? c->vData[p] : std::nan("");
            errors.append(QPointF(lower, upper));
        }
    }
    // Error bars stand at every point; other lines are thinned to what
    // their pixels show.
    if (c->graphType == GRAPH_ERROR_BAR)
        line->replace(points);
    else
        LineDecimator::setPoints(chart()->chart(), line, points);
    // The series joins the chart in setSeries; its error bars are drawn
    // over it from then on.
    setSeries(line);
    if (!errors.isEmpty()) SeriesExt::setStandardError(chart()->chart(), line, errors);
    drawSymbols(line);
}
