// Draws the spans of one spanning-bar series over its chart, following
// zooms, pans and resizes of the plot area.
#pragma once

#include <QtCharts/QChart>
#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsObject>

class AbstractSpanningBarSeries;

class SpanningOverlayItem : public QGraphicsObject {
    Q_OBJECT

  public:
    SpanningOverlayItem(QtCharts::QChart* chart, AbstractSpanningBarSeries* series);

    AbstractSpanningBarSeries* series() const { return m_series.data(); }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  public slots:
    void refresh();

  private:
    QtCharts::QChart* m_chart;
    QPointer<AbstractSpanningBarSeries> m_series;
};
