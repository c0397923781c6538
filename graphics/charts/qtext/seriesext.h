// Line-series operations the published Qt Charts lacks: a line label and a
// (lower, upper) error pair per point, kept readable (also as the series'
// dynamic properties "lineLabel" and "standardError") and drawn by an
// overlay item in the series' chart.
#pragma once

#include <QtCharts/QChart>
#include <QtCharts/QXYSeries>
#include <QtGui/QPicture>

class SeriesOverlayItem;

class SeriesExt {
  public:
    // The series must be in `chart` already.
    static void setLineLabel(QtCharts::QChart* chart, QtCharts::QXYSeries* series,
                             const QString& label);
    static QString lineLabel(const QtCharts::QXYSeries* series);
    static void setStandardError(QtCharts::QChart* chart, QtCharts::QXYSeries* series,
                                 const QVector<QPointF>& errors);
    static QVector<QPointF> standardError(const QtCharts::QXYSeries* series);
    // A symbol drawn at every point: `symbol` painted in a square of `side`
    // pixels.
    static void setPointSymbol(QtCharts::QChart* chart, QtCharts::QXYSeries* series,
                               const QPicture& symbol, qreal side);
    static SeriesOverlayItem* overlay(const QtCharts::QChart* chart,
                                      const QtCharts::QXYSeries* series);

  private:
    static SeriesOverlayItem* ensureOverlay(QtCharts::QChart* chart, QtCharts::QXYSeries* series);
};
