// The tooltip balloon of two-dimensional charts: a white rounded box with a
// text and a wedge that points at an anchor (the hovered data point). The
// box can be dragged with the left button; the wedge keeps its anchor.
#pragma once

#include <QtGui/QFont>
#include <QtWidgets/QGraphicsItem>

class Callout : public QGraphicsItem {
  public:
    explicit Callout(QGraphicsItem* parent);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // In the parent's coordinates; nothing is recomputed or repainted.
    void setAnchor(QPointF point) { m_anchor = point; }
    QPointF anchor() const { return m_anchor; }
    QRectF textRect() const { return m_textRect; }
    QRectF boxRect() const { return m_rect; }
    // The outline that paint fills: the box and, for an anchor outside it,
    // the wedge.
    QPainterPath shapePath() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

  private:
    QString m_text;
    QRectF m_textRect;
    QRectF m_rect;
    QPointF m_anchor;
    QFont m_font;
};
