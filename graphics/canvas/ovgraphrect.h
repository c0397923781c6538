// An annotation rectangle: filled with the fill colour at its opacity and
// outlined with the pen.
#pragma once

#include "canvas/ovgraphshape.h"

class OVGraphRect : public OVGraphShape {
    Q_OBJECT

  public:
    OVGraphRect();
    void renderShape(QPainter* painter, bool sceneCoordinates) override;
};
