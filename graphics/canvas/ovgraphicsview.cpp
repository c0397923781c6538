/*
 * Keeps the items embedded in a graph scene laid out as the canvas changes. Applying a setting or
 * resizing runs the base class first and then updateGraphics, so the layout follows whatever the
 * base has done. Incoming focus is announced by a signal before the event gets its normal
 * handling.
 */
#include "canvas/ovgraphicsview.h"

#include "canvas/ovgraphicsscene.h"

OVGraphicsView::OVGraphicsView(OVGraphicsScene* scene, QWidget* parent)
    : OVUnitGraphicsView(scene, false, parent), graphicsSceneObject(scene) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void OVGraphicsView::applySetting(GraphSettings::GraphSettingsField setting,
                                  const QVariant& value) {
    OVUnitGraphicsView::applySetting(setting, value);
    updateGraphics();
}

void OVGraphicsView::setScene(OVGraphicsScene* scene) {
    // Stored before the base call, so scene() already returns the new scene while the base
    // switches over.
    graphicsSceneObject = scene;
    OVUnitGraphicsView::setScene(scene);
}

QList<OVProxyWidget*> OVGraphicsView::proxyItems(OVProxyWidget::ItemTypes types) const {
    QList<OVProxyWidget*> result;
    for (QGraphicsItem* item : items()) {
        auto* p = dynamic_cast<OVProxyWidget*>(item);
        if (p && p->isVisible() && (types & p->itemType())) result << p;
    }
    return result;
}

void OVGraphicsView::updateGraphics() {
    for (QGraphicsItem* item : items()) {
        auto* p = dynamic_cast<OVProxyWidget*>(item);
        // Items placed by data points are skipped, because smartResize would lay them out from
        // canvas fractions instead.
        if (p && p->isVisible() && !p->testItemAttribute(OVProxyWidget::UsesDataPoints))
            p->smartResize();
    }
}

bool OVGraphicsView::event(QEvent* event) {
    if (event->type() == QEvent::FocusIn) emit receivingFocus(this);
    return QGraphicsView::event(event);
}

void OVGraphicsView::resizeEvent(QResizeEvent* event) {
    OVUnitGraphicsView::resizeEvent(event);
    updateGraphics();
}
