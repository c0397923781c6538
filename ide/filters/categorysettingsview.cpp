/*
 * Sets up a table that opens an editor on a key press or double click, and steps the current cell
 * down when an editor closes.
 */
#include "filters/categorysettingsview.h"

#include <QtWidgets/QHeaderView>

#include "filters/viewsupport.h"

CategorySettingsView::CategorySettingsView(QWidget* parent) : QTableView(parent) {
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->setStretchLastSection(true);
    installToolTipFilter(this);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

void CategorySettingsView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Worked out before the base call, because a hint such as EditNextItem lets the base class
    // move the current cell first.
    const QModelIndex below = moveCursor(QAbstractItemView::MoveDown, Qt::NoModifier);
    QTableView::closeEditor(editor, hint);
    if (below.isValid()) setCurrentIndex(below);
}
