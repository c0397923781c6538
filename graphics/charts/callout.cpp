/*
 * Draws a text box whose wedge follows an anchor point. The text sets the box in item coordinates,
 * with its corner at the origin, while the anchor stays in the parent's coordinates and is mapped
 * afresh for the bounds and the outline. Dragging therefore moves only the box, and the wedge is
 * reshaped from the new position.
 */
#include "charts/callout.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <algorithm>
#include <cmath>

Callout::Callout(QGraphicsItem* parent) : QGraphicsItem(parent) {}

void Callout::setText(const QString& text) {
    m_text = text;
    const QFontMetrics metrics(m_font);
    m_textRect = metrics.boundingRect(QRect(0, 0, 150, 150), Qt::AlignLeft, m_text);
    m_textRect.translate(5, 5);
    // Must precede the change of m_rect, from which boundingRect is computed, so that the scene
    // still knows the old area.
    prepareGeometryChange();
    m_rect = m_textRect.adjusted(-5, -5, 5, 5);
}

QRectF Callout::boundingRect() const {
    const QPointF anchor = mapFromParent(m_anchor);
    QRectF rect;
    rect.setLeft(std::min(m_rect.left(), anchor.x()));
    rect.setRight(std::max(m_rect.right(), anchor.x()));
    rect.setTop(std::min(m_rect.top(), anchor.y()));
    rect.setBottom(std::max(m_rect.bottom(), anchor.y()));
    return rect;
}

QPainterPath Callout::shapePath() const {
    QPainterPath path;
    path.addRoundedRect(m_rect, 5, 5);
    const QPointF anchor = mapFromParent(m_anchor);
    if (m_rect.contains(anchor)) return path;

    const double x = anchor.x();
    const double y = anchor.y();
    const double cx = m_rect.center().x();
    const double cy = m_rect.center().y();
    // These flags are 0 or 1 and serve as factors below: the ones that do not apply cancel their
    // offsets.
    const int above = y <= m_rect.top();
    const int aboveCentre = y > m_rect.top() && y <= cy;
    const int belowCentre = y > cy && y <= m_rect.bottom();
    const int below = y > m_rect.bottom();
    const int onLeft = x <= m_rect.left();
    const int leftOfCentre = x > m_rect.left() && x <= cx;
    const int rightOfCentre = x > cx && x <= m_rect.right();
    const int onRight = x > m_rect.right();

    // The reference corner and the wedge come from the box size alone: the
    // box starts at the item's origin.
    const double X = (onRight + rightOfCentre) * m_rect.width();
    const double Y = (below + belowCentre) * m_rect.height();
    const int corner = (above || below) && (onLeft || onRight);
    // For an anchor beyond a corner, the larger distance picks the edge: farther sideways puts the
    // wedge's base on the left or right edge.
    const int vertical = std::fabs(x - X) > std::fabs(y - Y);

    // With a 100 by 40 box and the anchor at (30, 80), X is 0 and Y is 40, so the base runs from
    // (10, 40) to (20, 40).
    const QPointF first(X + 10 * leftOfCentre - 20 * rightOfCentre +
                            corner * !vertical * (10 * onLeft - 20 * onRight),
                        Y + 10 * aboveCentre - 20 * belowCentre +
                            corner * vertical * (10 * above - 20 * below));
    const QPointF second(X + 20 * leftOfCentre - 10 * rightOfCentre +
                             corner * !vertical * (20 * onLeft - 10 * onRight),
                         Y + 20 * aboveCentre - 10 * belowCentre +
                             corner * vertical * (20 * above - 10 * below));
    path.moveTo(first);
    path.lineTo(anchor);
    path.lineTo(second);
    // Merges box and wedge into one outline, without the box's edge showing across the wedge's
    // base.
    return path.simplified();
}

void Callout::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->setBrush(QColor(255, 255, 255));
    painter->drawPath(shapePath());
    painter->drawText(m_textRect, m_text);
}

// Accepting the press makes this item the mouse grabber, which the drag needs to receive its
// moves.
void Callout::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    event->setAccepted(true);
}

void Callout::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        event->setAccepted(false);
        return;
    }
    // Both points are in item coordinates, so their difference is the step still to go from the
    // current position.
    setPos(mapToParent(event->pos() - event->buttonDownPos(Qt::LeftButton)));
    event->setAccepted(true);
}
