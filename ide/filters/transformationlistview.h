// The list of pending transformations. The list is never edited in place:
// the view asks its owner to edit, delete or move the current entry, by
// keys (Return or Enter and a double click edit, Delete or Backspace
// deletes, Ctrl+Up and Ctrl+Down move) or from its context menu. A move
// past either end of the list is not asked for.
#pragma once

#include <QtWidgets/QListView>

class QAction;
class QMenu;

class TransformationListView : public QListView {
    Q_OBJECT

  public:
    explicit TransformationListView(QWidget* parent = nullptr);

  signals:
    void editRequested(int index);
    void deleteRequested(int index);
    void moveUpRequested(int index);
    void moveDownRequested(int index);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    int rowCount() const;
    bool canMoveUp(int row) const { return row > 0; }
    bool canMoveDown(int row) const { return row >= 0 && row < rowCount() - 1; }

    // The context menu, built once; its entries act on menuRow.
    QMenu* menu;
    QAction* moveUpAction;
    QAction* moveDownAction;
    int menuRow = -1;
};
