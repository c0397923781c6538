/*
 * Fills and then outlines one rectangle, taking the pen, fill colour and inset bounds from
 * OVGraphShape.
 */
#include "canvas/ovgraphrect.h"

#include <QtGui/QPainter>

OVGraphRect::OVGraphRect() : OVGraphShape(Rectangle) {}

void OVGraphRect::renderShape(QPainter* painter, bool sceneCoordinates) {
    painter->setPen(setupPen());
    const QRect r = getModifiedRect(sceneCoordinates);
    painter->fillRect(r, fillColor());
    painter->drawRect(r);
}
