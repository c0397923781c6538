/*
 * Hides or moves a canvas item and puts it back, with undo and redo of each command sharing one
 * helper. Pushing a command on a QUndoStack runs its redo at once: a deletion thus hides the item
 * by being pushed, while a move must be constructed after the item has reached its new place.
 */
#include "canvas/sceneactions.h"

#include "canvas/ovgraphicsscene.h"
#include "canvas/ovproxywidget.h"

SceneAbstractAction::SceneAbstractAction(OVGraphicsScene* scene) : scene(scene) {}

SceneAbstractAction::SceneAbstractAction(OVProxyWidget* item) : proxy(item) {}

SceneAbstractAction::SceneAbstractAction(OVGraphicsScene* scene, OVProxyWidget* item)
    : scene(scene), proxy(item) {}

SceneDeleteAction::SceneDeleteAction(OVGraphicsScene* scene, OVProxyWidget* item)
    : SceneAbstractAction(scene, item) {}

void SceneDeleteAction::setShown(bool on) {
    if (!proxy) return;
    proxy->setVisible(on);
    // Other members of the group keep their visibility.
    for (OVProxyWidget* member : proxy->pairProxyWidgets(true))
        if (member->testItemAttribute(OVProxyWidget::UsesDataPoints) ||
            member->itemType() == OVProxyWidget::LegendItem)
            member->setVisible(on);
}

void SceneDeleteAction::redo() {
    setShown(false);
}

void SceneDeleteAction::undo() {
    setShown(true);
}

// Without an item, or with one outside an OVGraphicsScene, scene stays null and apply does
// nothing.
SceneMoveSizeAction::SceneMoveSizeAction(OVProxyWidget* item,
                                         const QPair<QPointF, QSizeF>& oldGeometry)
    : SceneAbstractAction(item ? qobject_cast<OVGraphicsScene*>(item->scene()) : nullptr, item),
      newPosition(item ? item->pos() : QPointF()), newSize(item ? item->size() : QSizeF()),
      oldPosition(oldGeometry.first), oldSize(oldGeometry.second) {}

void SceneMoveSizeAction::apply(const QPointF& position, const QSizeF& size) {
    // The scene is asked before the item pointer is used.
    if (!scene || !proxy || !scene->widgetExists(proxy)) return;
    proxy->setPos(position);
    proxy->resize(size);
    proxy->calculatePosition();
}

void SceneMoveSizeAction::undo() {
    apply(oldPosition, oldSize);
}

void SceneMoveSizeAction::redo() {
    apply(newPosition, newSize);
}
