// Draws the boxes of one box-plot series over its chart at the places the
// group spacing gives (BoxExt): the box from the lower to the upper
// quartile, the median line across it, the whiskers out to the extremes
// and their end lines half as wide as the box. Data are mapped through the
// chart, so the boxes follow zooms, pans and resizes.
#pragma once

#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QChart>
#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsObject>

class BoxOverlayItem : public QGraphicsObject {
    Q_OBJECT

  public:
    BoxOverlayItem(QtCharts::QChart* chart, QtCharts::QBoxPlotSeries* series);

    QtCharts::QBoxPlotSeries* series() const { return m_series.data(); }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  public slots:
    void refresh();

  private slots:
    void seriesVisibilityChanged();

  private:
    void watchAxes();

    QtCharts::QChart* m_chart;
    QPointer<QtCharts::QBoxPlotSeries> m_series;
};
