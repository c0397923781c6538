// Scatter operations the published Qt Charts lacks: marker shape 2, the
// series brush drawn as the whole marker (the symbol picture of the curve).
// The shape is readable back, also as the series' dynamic property
// "orvikMarkerShape"; the published build draws it as a rectangle marker
// without outline filled with the brush.
#pragma once

#include <QtCharts/QScatterSeries>

class ScatterExt {
  public:
    static constexpr int BrushMarker = 2;

    static void setMarkerShape(QtCharts::QScatterSeries* series, int shape);
    static int markerShape(const QtCharts::QScatterSeries* series);
};
