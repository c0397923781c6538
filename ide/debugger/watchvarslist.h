// The watch list of the debugger: names the user follows, with their value,
// size and type after every stop. Text dropped on it asks for a new watch.
#pragma once

#include <QtWidgets/QTreeWidget>

class WatchVarsList : public QTreeWidget {
    Q_OBJECT

  public:
    explicit WatchVarsList(QWidget* parent = nullptr);

  signals:
    void requestWatch(QString symbol);

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
