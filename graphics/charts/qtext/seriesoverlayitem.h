// Drawn over a line series in its chart: the curve's symbol at every point
// the series holds (a thinned long line keeps the symbols of the points it
// keeps), the error bar of every point (a vertical bar from y - lower to
// y + upper with short caps) and the series' line label beside its last
// point. Data are mapped through the chart, so
// the drawing follows zooms, resizes and point changes.
#pragma once

#include <QtCharts/QChart>
#include <QtCharts/QXYSeries>
#include <QtCore/QPointer>
#include <QtGui/QPicture>
#include <QtWidgets/QGraphicsObject>

class SeriesOverlayItem : public QGraphicsObject {
    Q_OBJECT

  public:
    SeriesOverlayItem(QtCharts::QChart* chart, QtCharts::QXYSeries* series);

    QtCharts::QXYSeries* series() const { return m_series.data(); }
    void setErrors(const QVector<QPointF>& errors);
    QVector<QPointF> errors() const { return m_errors; }
    void setLabel(const QString& label);
    QString label() const { return m_label; }
    // The picture of one symbol, drawn in a square of `side` pixels from
    // (0, 0), centred on every point; an empty picture draws none.
    void setSymbol(const QPicture& symbol, qreal side);
    bool hasSymbol() const { return !m_symbol.isNull(); }
    qreal symbolSide() const { return hasSymbol() ? m_symbolSide : 0.0; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  private slots:
    void refresh();

  private:
    QtCharts::QChart* m_chart;
    // The series may go first; the item then draws nothing until it goes too.
    QPointer<QtCharts::QXYSeries> m_series;
    QVector<QPointF> m_errors;
    QString m_label;
    QPicture m_symbol;
    qreal m_symbolSide = 0;
};
