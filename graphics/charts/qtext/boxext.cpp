#include "charts/qtext/boxext.h"

#include <QtCore/QPointer>

#include "charts/qtext/scatterext.h"

using namespace QtCharts;

namespace {
const char* const SPACING = "boxGroupSpacing";
const char* const OFFSETS = "outlierOffsets";
const char* const OUTLIERS = "outlierSeries";

QList<QBoxPlotSeries*> boxSeries(const QChart* chart) {
    QList<QBoxPlotSeries*> result;
    for (QAbstractSeries* s : chart->series())
        if (auto* box = qobject_cast<QBoxPlotSeries*>(s)) result.append(box);
    return result;
}

// The width of one series' column in a category: the box series of a chart
// share each category in equal columns.
double columnWidth(const QChart* chart) {
    const int count = int(boxSeries(chart).size());
    return count > 0 ? 1.0 / count : 1.0;
}
} // namespace

void BoxExt::setBoxGroupSpacing(QBoxPlotSeries* series, double spacing) {
    series->setProperty(SPACING, spacing);
}

double BoxExt::boxGroupSpacing(const QBoxPlotSeries* series) {
    return series->property(SPACING).toDouble();
}

void BoxExt::setOutlierSeries(QBoxSet* set, QScatterSeries* outliers) {
    set->setProperty(OUTLIERS, QVariant::fromValue(QPointer<QObject>(outliers)));
    if (outliers) outliers->setProperty(OFFSETS, QVariant::fromValue(ScatterExt::points(outliers)));
}

QScatterSeries* BoxExt::outlierSeries(const QBoxSet* set) {
    return qobject_cast<QScatterSeries*>(set->property(OUTLIERS).value<QPointer<QObject>>().data());
}

QVector<QPointF> BoxExt::outlierOffsets(const QScatterSeries* outliers) {
    return outliers->property(OFFSETS).value<QVector<QPointF>>();
}

double BoxExt::boxCentre(const QChart* chart, const QBoxPlotSeries* series, int index) {
    const QList<QBoxPlotSeries*> all = boxSeries(chart);
    const int column = std::max(0, int(all.indexOf(const_cast<QBoxPlotSeries*>(series))));
    const double width = columnWidth(chart);
    return index - 0.5 + width * (column + 0.5);
}

void BoxExt::layoutOutliers(QChart* chart) {
    const double width = columnWidth(chart);
    for (QBoxPlotSeries* series : boxSeries(chart)) {
        const QList<QBoxSet*> sets = series->boxSets();
        for (int i = 0; i < sets.size(); ++i) {
            QScatterSeries* outliers = outlierSeries(sets.at(i));
            if (!outliers) continue;
            const double centre = boxCentre(chart, series, i);
            QVector<QPointF> points = outlierOffsets(outliers);
            for (QPointF& p : points) p.setX(centre + p.x() * width);
            ScatterExt::replace(outliers, points);
        }
    }
}
