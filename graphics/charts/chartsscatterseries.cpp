/*
 * Builds one scatter series from a curve, with the symbol picture as marker brush. Each point gets
 * an x position that suits the type of the x axis, and the finished list enters the series in one
 * step before setSeries passes it on. Unknown text labels are appended to the category axis, so
 * that axis can grow while points are placed.
 */
#include "charts/chartsscatterseries.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QScatterSeries>
#include <QtCore/QHash>

#include <cmath>

#include "canvasbase/graphicsutil.h"
#include "charts/abstractchartsaxis.h"
#include "charts/barpositions.h"
#include "charts/jitter.h"
#include "charts/qtext/scatterext.h"
#include "preferences/graphpreferencesdata.h"

using namespace QtCharts;

ChartsScatterSeries::ChartsScatterSeries() : AbstractChartsSeries(ScatterSeries) {}

void ChartsScatterSeries::process() {
    const qwtCurve* c = curve();
    auto* series = new QScatterSeries;
    series->setName(GraphPreferencesData::fromEncoding(c->legText));
    series->setPen(QPen(Qt::NoPen));
    ScatterExt::setMarkerShape(series, ScatterExt::BrushMarker);
    series->setMarkerSize(symbolSize());
    series->setBrush(symbolImage(false));

    setSymbolProperties(series);

    AbstractChartsAxis* x = xAxis();
    const int kind = x ? x->type() : AbstractChartsAxis::NoAxis;
    auto* categories = x ? qobject_cast<QBarCategoryAxis*>(x->axis()) : nullptr;
    QHash<QString, int> table;
    if (categories) {
        // A text that occurs twice maps to its later index.
        const QStringList names = categories->categories();
        for (int i = 0; i < names.size(); ++i) table.insert(names.at(i), i);
    }
    const bool textPlacement = categories && c->xData;

    Jitter jitter(c->groupId);
    const double j = c->jitterRange;
    const int n = BarPositions::barCount(c->xData, c->xLength);
    QVector<QPointF> points;
    points.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double y =
            c->useStringLabelsY ? std::nan("") : BarPositions::valueAt(c->yData, c->yLength, i);
        // Skipped points neither open a category nor draw a jitter offset. Text y data counts as
        // NaN, so such a curve shows no points.
        if (!std::isfinite(y)) continue;
        double px;
        if (!c->useStringLabelsX) {
            const double value = static_cast<const double*>(c->xData)[i];
            // Positions in the record count from 1, those on date and category axes from 0: a
            // value of 3 becomes index 2.
            if (kind == AbstractChartsAxis::DateTime)
                px = double(msecsToEpoch(int(value - 1.0)));
            else if (kind == AbstractChartsAxis::BarCategory)
                px = value - 1.0;
            else
                px = value;
        } else if (textPlacement) {
            QString label =
                GraphPreferencesData::fromEncoding(static_cast<const char* const*>(c->xData)[i]);
            // Empty labels share the category named by a single space.
            if (label.isEmpty()) label = QStringLiteral(" ");
            auto it = table.constFind(label);
            if (it == table.constEnd()) {
                // Read before the append: with four categories the new label gets index 4, and the
                // table entry lets a repeat find it.
                const int next = int(categories->count());
                categories->append(label);
                it = table.insert(label, next);
            }
            px = *it;
        } else {
            // Skipped points leave their place free, because i counts them too.
            px = i;
        }
        if (j > 0) px += jitter.offset(j);
        points.append(QPointF(px, y));
    }
    ScatterExt::replace(series, points);
    setSeries(series);
}
