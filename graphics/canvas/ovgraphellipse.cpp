/*
 * Paints an ellipse twice in one rectangle: first filled, under a pen of the fill colour, then
 * outlined with the pen that the painter's restore brings back.
 */
#include "canvas/ovgraphellipse.h"

#include <QtGui/QPainter>

OVGraphEllipse::OVGraphEllipse() : OVGraphShape(Ellipse) {}

void OVGraphEllipse::renderShape(QPainter* painter, bool sceneCoordinates) {
    const QRect r = getModifiedRect(sceneCoordinates);
    const QPen outline = setupPen();
    painter->setPen(outline);
    painter->save();
    painter->setBrush(QBrush(fillColor()));
    painter->setPen(QPen(fillColor()));
    painter->drawEllipse(r);
    painter->restore();
    painter->drawEllipse(r);
}
