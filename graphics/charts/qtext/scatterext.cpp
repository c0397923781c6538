/*
 * Keeps the extra state of a scatter series in dynamic properties on the series itself, so that
 * setting one also reaches the marker layer, whose event filter refreshes it on property changes.
 */
#include "charts/qtext/scatterext.h"

#include "charts/qtext/scattermarkeritem.h"

using QtCharts::QChart;
using QtCharts::QScatterSeries;

namespace {
const char* const SHAPE = "orvikMarkerShape";
const char* const POINTS = "orvikMarkerPoints";
} // namespace

void ScatterExt::setMarkerShape(QScatterSeries* series, int shape) {
    series->setProperty(SHAPE, shape);
    if (shape == BrushMarker) {
        // A rectangle item per point, as large as the marker, whose texture
        // brush starts at the item's corner: the picture exactly.
        series->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        series->setPen(QPen(Qt::NoPen));
        return;
    }
    series->setMarkerShape(QScatterSeries::MarkerShape(shape));
}

int ScatterExt::markerShape(const QScatterSeries* series) {
    const QVariant v = series->property(SHAPE);
    // After shape 2 the series itself reports a rectangle, so the property goes first; without it
    // the series' own shape counts.
    return v.isValid() ? v.toInt() : int(series->markerShape());
}

void ScatterExt::replace(QScatterSeries* series, const QVector<QPointF>& points) {
    series->setProperty(POINTS, QVariant::fromValue(points));
}

QVector<QPointF> ScatterExt::points(const QScatterSeries* series) {
    // Without the property this is an empty list.
    return series->property(POINTS).value<QVector<QPointF>>();
}

ScatterMarkerItem* ScatterExt::markerLayer(QChart* chart, QScatterSeries* series) {
    for (QGraphicsItem* child : chart->childItems()) {
        auto* item = dynamic_cast<ScatterMarkerItem*>(child);
        if (item && item->series() == series) return item;
    }
    // The chart becomes the item's parent and owner, so the loop above finds it on the next call.
    return new ScatterMarkerItem(chart, series);
}
