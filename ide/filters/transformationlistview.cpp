/*
 * Turns key presses, double clicks and context menu choices into request signals that carry a row
 * number, without changing the model here. Keys act on the current index, a double click on the
 * entry under the mouse. The menu acts on menuRow, which contextMenuEvent stores before it opens
 * the menu.
 */
#include "filters/transformationlistview.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>

TransformationListView::TransformationListView(QWidget* parent)
    : QListView(parent), menu(new QMenu(this)) {
    // Double click and Return mean a request here, so the view's own inline editor must not open
    // on them.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    QAction* editAction = menu->addAction(QStringLiteral("Edit"));
    QAction* deleteAction = menu->addAction(QStringLiteral("Delete"));
    menu->addSeparator();
    moveUpAction = menu->addAction(QStringLiteral("Move Up"));
    moveDownAction = menu->addAction(QStringLiteral("Move Down"));
    // The row is the one the menu was opened on: the model may change while
    // the menu is open, so every entry checks it again.
    connect(editAction, &QAction::triggered, this, [this] {
        if (menuRow >= 0 && menuRow < rowCount()) emit editRequested(menuRow);
    });
    connect(deleteAction, &QAction::triggered, this, [this] {
        if (menuRow >= 0 && menuRow < rowCount()) emit deleteRequested(menuRow);
    });
    connect(moveUpAction, &QAction::triggered, this, [this] {
        // canMoveUp tests only row > 0, so the upper bound is tested here: with menuRow 3 and two
        // rows left, it alone would still say yes. canMoveDown includes that bound.
        if (canMoveUp(menuRow) && menuRow < rowCount()) emit moveUpRequested(menuRow);
    });
    connect(moveDownAction, &QAction::triggered, this, [this] {
        if (canMoveDown(menuRow)) emit moveDownRequested(menuRow);
    });
}

// Gives 0 without a model, which makes the range checks fail for any row.
int TransformationListView::rowCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

void TransformationListView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        const int row = current.row();
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit editRequested(row);
            return event->accept();
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            emit deleteRequested(row);
            return event->accept();
        case Qt::Key_Up:
            if (!ctrl) break;
            // At the first row the key is still accepted without a signal, so Ctrl+Up never
            // reaches the base class as plain navigation.
            if (canMoveUp(row)) emit moveUpRequested(row);
            return event->accept();
        case Qt::Key_Down:
            if (!ctrl) break;
            if (canMoveDown(row)) emit moveDownRequested(row);
            return event->accept();
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

void TransformationListView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && event->button() == Qt::LeftButton) {
        setCurrentIndex(index);
        emit editRequested(index.row());
        return event->accept();
    }
    QListView::mouseDoubleClickEvent(event);
}

void TransformationListView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) return event->ignore();
    setCurrentIndex(index);
    menuRow = index.row();
    // Enabled states are worked out at each opening, because they depend on the row and the
    // present row count.
    moveUpAction->setEnabled(canMoveUp(menuRow));
    moveDownAction->setEnabled(canMoveDown(menuRow));
    menu->popup(event->globalPos());
    event->accept();
}
