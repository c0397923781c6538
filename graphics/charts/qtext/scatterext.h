// Scatter operations the published Qt Charts lacks: marker shape 2, the
// series brush drawn as the whole marker (the symbol picture of the curve).
// The shape is readable back, also as the series' dynamic property
// "orvikMarkerShape"; the published build draws it as a rectangle marker
// without outline filled with the brush. The points of such a series are
// drawn by one marker layer item (ScatterMarkerItem) and kept as the
// series' dynamic property "orvikMarkerPoints": the series holds none, so
// that Qt Charts makes no item of its own for each point.
#pragma once

#include <QtCharts/QChart>
#include <QtCharts/QScatterSeries>

class ScatterMarkerItem;

class ScatterExt {
  public:
    static constexpr int BrushMarker = 2;

    static void setMarkerShape(QtCharts::QScatterSeries* series, int shape);
    static int markerShape(const QtCharts::QScatterSeries* series);

    // The points that the marker layer draws.
    static void replace(QtCharts::QScatterSeries* series, const QVector<QPointF>& points);
    static QVector<QPointF> points(const QtCharts::QScatterSeries* series);
    // The marker layer of a series in its chart, made on the first call.
    static ScatterMarkerItem* markerLayer(QtCharts::QChart* chart,
                                          QtCharts::QScatterSeries* series);
};
