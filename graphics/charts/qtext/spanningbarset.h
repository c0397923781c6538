// A set of spans for a spanning-bar series, which the published Qt Charts
// lacks: pairs of values of one axis, drawn with the set's pen and brush.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QVector>
#include <QtGui/QBrush>
#include <QtGui/QPen>

class SpanningBarSet : public QObject {
    Q_OBJECT

  public:
    explicit SpanningBarSet(QObject* parent = nullptr) : QObject(parent) {}

    void setPen(const QPen& pen) { m_pen = pen; }
    QPen pen() const { return m_pen; }
    void setBrush(const QBrush& brush) { m_brush = brush; }
    QBrush brush() const { return m_brush; }
    void append(const QVector<QPair<double, double>>& spans);
    QVector<QPair<double, double>> spans() const { return m_spans; }

  signals:
    void changed();

  private:
    QPen m_pen;
    QBrush m_brush;
    QVector<QPair<double, double>> m_spans;
};
