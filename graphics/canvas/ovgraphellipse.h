// An annotation ellipse: filled with the fill colour at its opacity and
// outlined with the pen.
#pragma once

#include "canvas/ovgraphshape.h"

class OVGraphEllipse : public OVGraphShape {
    Q_OBJECT

  public:
    OVGraphEllipse();
    void renderShape(QPainter* painter, bool sceneCoordinates) override;
};
