/*
 * Sets up a sorted four-column tree and turns text dropped on it into a requestWatch signal. The
 * enter and move handlers must accept the text first, since Qt delivers a drop only after that.
 */
#include "debugger/watchvarslist.h"

#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>

WatchVarsList::WatchVarsList(QWidget* parent) : QTreeWidget(parent) {
    setHeaderLabels({tr("Name"), tr("Value"), tr("Size"), tr("Type")});
    setAllColumnsShowFocus(true);
    setAlternatingRowColors(true);
    // Rows move to their sorted place, so a row's index does not tell when it was added.
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    setDropIndicatorShown(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void WatchVarsList::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        QTreeWidget::dragEnterEvent(event);
}

// Acceptance is decided again as the pointer moves; the base class alone would refuse plain text.
void WatchVarsList::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        QTreeWidget::dragMoveEvent(event);
}

void WatchVarsList::dropEvent(QDropEvent* event) {
    if (event->mimeData()->hasText()) {
        emit requestWatch(event->mimeData()->text());
        event->acceptProposedAction();
    }
    QTreeWidget::dropEvent(event);
}
