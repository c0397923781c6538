#include "charts/chartsboxseries.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QScatterSeries>

#include <algorithm>
#include <cmath>
#include <cstring>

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

double ChartsBoxSeries::findMedian(QVector<double> values, int begin, int end) {
    const int n = end - begin;
    const int mid = begin + n / 2;
    return n % 2 == 1 ? values[mid] : (values[mid] + values[mid - 1]) * 0.5;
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

    std::sort(values.begin(), values.end());
    const int n = int(values.size());
    if (n == 1) {
        for (int k = 0; k < 5; ++k) box->setValue(k, values.first());
    } else if (n >= 2) {
        const double q1 = findMedian(values, 0, n / 2);
        const double q3 = findMedian(values, n / 2 + n % 2, n);
        const double iqr = std::fabs(q3 - q1);
        box->setValue(QBoxSet::LowerQuartile, q1);
        box->setValue(QBoxSet::Median, findMedian(values, 0, n));
        box->setValue(QBoxSet::UpperQuartile, q3);
        box->setValue(QBoxSet::LowerExtreme, q1 - 1.5 * iqr);
        box->setValue(QBoxSet::UpperExtreme, q3 + 1.5 * iqr);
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

void ChartsBoxSeries::addOutliers(QBoxPlotSeries* series, QBoxSet* box, QVector<double> values) {
    const qwtCurve* c = curve();
    const double lo = box->at(QBoxSet::LowerExtreme);
    const double hi = box->at(QBoxSet::UpperExtreme);
    box->setValue(QBoxSet::LowerExtreme,
                  *std::find_if(values.begin(), values.end(), [&](double v) { return v >= lo; }));
    box->setValue(QBoxSet::UpperExtreme,
                  *std::find_if(values.rbegin(), values.rend(), [&](double v) { return v <= hi; }));
    values.erase(
        std::remove_if(values.begin(), values.end(), [&](double v) { return v >= lo && v <= hi; }),
        values.end());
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
