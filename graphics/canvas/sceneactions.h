// The canvas edits that can be undone: deleting items (they are hidden, so
// that undo only shows them again) and moving or resizing them with the
// mouse. The commands hold the scene and the item as plain pointers and
// never delete them; the scene's undo stack owns the commands.
#pragma once

#include <QtCore/QPair>
#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtWidgets/QUndoCommand>

class OVGraphicsScene;
class OVProxyWidget;

class SceneAbstractAction : public QUndoCommand {
  public:
    explicit SceneAbstractAction(OVGraphicsScene* scene);
    explicit SceneAbstractAction(OVProxyWidget* item);
    SceneAbstractAction(OVGraphicsScene* scene, OVProxyWidget* item);
    ~SceneAbstractAction() override = default;

    void undo() override = 0;
    void redo() override = 0;
    void setProxyWidget(OVProxyWidget* item) { proxy = item; }

  protected:
    OVGraphicsScene* scene = nullptr;
    OVProxyWidget* proxy = nullptr;
};

// Hides the item, with the members of its group that are pinned to data
// points and its legend; undo shows them again.
class SceneDeleteAction : public SceneAbstractAction {
  public:
    SceneDeleteAction(OVGraphicsScene* scene, OVProxyWidget* item);
    void undo() override;
    void redo() override;

  private:
    void setShown(bool on);
};

// The item's geometry at construction against the one it had before; a
// no-op once the scene no longer holds the item.
class SceneMoveSizeAction : public SceneAbstractAction {
  public:
    SceneMoveSizeAction(OVProxyWidget* item, const QPair<QPointF, QSizeF>& oldGeometry);
    void undo() override;
    void redo() override;

  private:
    void apply(const QPointF& position, const QSizeF& size);

    QPointF newPosition;
    QSizeF newSize;
    QPointF oldPosition;
    QSizeF oldSize;
};
