#include "charts/qtext/scatterext.h"

using QtCharts::QScatterSeries;

namespace {
const char* const SHAPE = "orvikMarkerShape";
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
    return v.isValid() ? v.toInt() : int(series->markerShape());
}
