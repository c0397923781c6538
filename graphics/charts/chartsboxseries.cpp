#include "charts/chartsboxseries.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QScatterSeries>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "charts/abstractchartsaxis.h"
#include "charts/barpositions.h"
#include "charts/chartsmanager.h"
#include "charts/chartsseriesmanager.h"
#include "charts/jitter.h"
#include "charts/qtext/boxext.h"
#include "charts/qtext/scatterext.h"
#include "preferences/graphpreferencesdata.h"

using namespace QtCharts;

namespace {

void setColourField(char* field, const QColor& colour) {
    const QByteArray name = colour.name(QColor::HexArgb).toLatin1();
    std::memset(field, 0, GRAPH_COLOR_SIZE);
    std::memcpy(field, name.constData(), std::min<int>(name.size(), GRAPH_COLOR_SIZE - 1));
}

} // namespace

ChartsBoxSeries::ChartsBoxSeries() : AbstractChartsSeries(BoxSeries) {}

namespace {

// Puts the value of each of `count` ascending distinct `ranks` (positions in
// sorted order) at its position in [lo, hi) of `base`, as a sort would,
// without sorting the rest: each selection splits the range for the ranks on
// either side of it.
void selectRanks(double* base, int lo, int hi, const int* ranks, int count) {
    if (count == 0 || hi - lo < 2) return;
    const int mid = count / 2;
    const int r = ranks[mid];
    std::nth_element(base + lo, base + r, base + hi);
    selectRanks(base, lo, r, ranks, mid);
    selectRanks(base, r + 1, hi, ranks + mid + 1, count - mid - 1);
}

} // namespace

ChartsBoxSeries::Quartiles ChartsBoxSeries::quartiles(QVector<double>& values) {
    const int n = int(values.size());
    // The medians of [0, n), [0, n / 2) and [n / 2 + n % 2, n) of the sorted
    // values, each the middle value or the mean of the two middle ones.
    const int spans[3][2] = {{0, n / 2}, {0, n}, {n / 2 + n % 2, n}};
    std::vector<int> ranks;
    for (const auto& span : spans) {
        const int mid = span[0] + (span[1] - span[0]) / 2;
        ranks.push_back(mid);
        if ((span[1] - span[0]) % 2 == 0) ranks.push_back(mid - 1);
    }
    std::sort(ranks.begin(), ranks.end());
    ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
    double* v = values.data();
    selectRanks(v, 0, n, ranks.data(), int(ranks.size()));
    const auto median = [v](int begin, int end) {
        const int mid = begin + (end - begin) / 2;
        return (end - begin) % 2 == 1 ? v[mid] : (v[mid] + v[mid - 1]) * 0.5;
    };
    return {median(spans[0][0], spans[0][1]), median(0, n), median(spans[2][0], spans[2][1])};
}

void ChartsBoxSeries::process() {
    const qwtCurve* c = curve();
    ChartsSeriesManager* manager = chart()->seriesManager();

    // Under a group id there may be the outlier scatter series of another
    // group (filed under that group's id + 1): only a box-plot series takes
    // the box.
    QBoxPlotSeries* series =
        qobject_cast<QBoxPlotSeries*>(manager->series(c->groupId, ChartsSeriesManager::GroupIdKey));
    const bool created = series == nullptr;
    if (created) {
        series = new QBoxPlotSeries;
        series->setBoxWidth(c->barWidth);
        BoxExt::setBoxGroupSpacing(series, c->boxGroupSpacing);
        series->setName(GraphPreferencesData::fromEncoding(c->legText));
        if (c->groupingBehavior == 0) {
            series->setPen(defaultPen());
            series->setBrush(defaultBrush());
        } else {
            series->setPen(QPen(Qt::NoPen));
            series->setBrush(QBrush());
        }
    }

    // Qt 5.15 leaves a new box set's values uninitialised (and refuses
    // NaN): a box without values starts at zero.
    auto* box = new QBoxSet(QString());
    for (int k = 0; k < 5; ++k) box->setValue(k, 0.0);
    if (c->groupingBehavior != 0) {
        box->setPen(defaultPen());
        box->setBrush(defaultBrush());
    }

    QVector<double> values;
    const int count = c->useStringLabelsY ? 0 : BarPositions::barCount(c->yData, c->yLength);
    values.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double v = static_cast<const double*>(c->yData)[i];
        if (std::isfinite(v)) values.append(v);
    }

    AbstractChartsAxis* x = xAxis();
    const bool categories = x && qobject_cast<QBarCategoryAxis*>(x->axis());
    const bool hasX = c->xData && c->xLength > 0;
    QString label;
    if (categories && c->useStringLabelsX && hasX)
        label = GraphPreferencesData::fromEncoding(static_cast<const char* const*>(c->xData)[0]);
    else if (hasX && !c->useStringLabelsX)
        label = QString::number(static_cast<const double*>(c->xData)[0], 'g', 6);
    else
        label = QString::number(series->count() + 1);
    box->setLabel(label);

    const int n = int(values.size());
    if (n == 1) {
        for (int k = 0; k < 5; ++k) box->setValue(k, values.first());
    } else if (n >= 2) {
        const Quartiles q = quartiles(values);
        const double iqr = std::fabs(q.upper - q.lower);
        box->setValue(QBoxSet::LowerQuartile, q.lower);
        box->setValue(QBoxSet::Median, q.median);
        box->setValue(QBoxSet::UpperQuartile, q.upper);
        box->setValue(QBoxSet::LowerExtreme, q.lower - 1.5 * iqr);
        box->setValue(QBoxSet::UpperExtreme, q.upper + 1.5 * iqr);
    }

    series->append(box);
    if (created)
        setSeries(series);
    else
        updateLegendMarkerVisibility();
    QChart* qchart = chart()->chart();
    BoxExt::useLayer(qchart, series);
    if (n >= 2) addOutliers(series, box, values);
    // A new series moves the boxes of the others: their outliers go along.
    BoxExt::layoutOutliers(qchart);
}

void ChartsBoxSeries::addOutliers(QBoxPlotSeries* series, QBoxSet* box, QVector<double>& values) {
    const qwtCurve* c = curve();
    const double lo = box->at(QBoxSet::LowerExtreme);
    const double hi = box->at(QBoxSet::UpperExtreme);
    // The whiskers end at the lowest and highest values inside the fences
    // (the quartiles lie inside them, so both exist); the values beyond go
    // to the outlier series in ascending order, which gives each its
    // jitter offset.
    double lowest = hi, highest = lo;
    QVector<double> beyond;
    for (double v : values) {
        if (v < lo || v > hi) {
            beyond.append(v);
        } else {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    box->setValue(QBoxSet::LowerExtreme, lowest);
    box->setValue(QBoxSet::UpperExtreme, highest);
    std::sort(beyond.begin(), beyond.end());
    values = std::move(beyond);
    if (values.isEmpty()) return;

    const double h = series->boxWidth() * c->jitterRange * 0.5;
    Jitter jitter(c->groupId);
    const QPen pen = c->groupingBehavior != 0 ? box->pen() : series->pen();
    const QBrush brush = c->groupingBehavior != 0 ? box->brush() : series->brush();

    qwtCurve outlierCurve = *c;
    outlierCurve.graphType = GRAPH_SCATTER;
    outlierCurve.groupId = int16_t(c->groupId + 1);
    std::memset(outlierCurve.legText, 0, sizeof outlierCurve.legText);
    outlierCurve.lineStyle = 1;
    outlierCurve.jitterRange = 0;
    outlierCurve.useStringLabelsX = 0;
    outlierCurve.useStringLabelsY = 0;
    outlierCurve.xLength = outlierCurve.yLength = 0;
    outlierCurve.xData = nullptr;
    outlierCurve.yData = nullptr;
    setColourField(outlierCurve.lineColor, pen.color());
    setColourField(outlierCurve.fillColor, brush.color());
    auto* outliers =
        qobject_cast<QScatterSeries*>(chart()->seriesManager()->addSeries(&outlierCurve));
    if (!outliers) return;

    QVector<QPointF> points;
    points.reserve(values.size());
    const bool spread = series->boxWidth() * c->jitterRange > 0;
    for (double v : values) points.append(QPointF(spread ? jitter.offset(h) : 0.0, v));
    ScatterExt::replace(outliers, points);
    BoxExt::setOutlierSeries(box, outliers);
}
