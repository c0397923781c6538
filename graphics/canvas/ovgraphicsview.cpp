#include "canvas/ovgraphicsview.h"

#include "canvas/ovgraphicsscene.h"

OVGraphicsView::OVGraphicsView(OVGraphicsScene* scene, QWidget* parent)
    : QGraphicsView(scene, parent) {
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

OVGraphicsScene* OVGraphicsView::graphicsScene() const {
    return static_cast<OVGraphicsScene*>(scene());
}
