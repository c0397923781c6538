// Draws the positioned bars of one bar series over its chart, mapping each
// bar's data rectangle through the chart, so the bars follow zooms, pans and
// resizes. The series' own items are made fully transparent.
#pragma once

#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QChart>
#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsObject>

class BarOverlayItem : public QGraphicsObject {
    Q_OBJECT

  public:
    BarOverlayItem(QtCharts::QChart* chart, QtCharts::QAbstractBarSeries* series);

    QtCharts::QAbstractBarSeries* series() const { return m_series.data(); }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  public slots:
    void refresh();

  private:
    void watchAxes();

    QtCharts::QChart* m_chart;
    QPointer<QtCharts::QAbstractBarSeries> m_series;
};
