/*
 * Puts a button into each cell of its column and connects it to the filter model. Painting a cell
 * opens its editor, createEditor() chooses the button by row, and a click calls the model directly
 * without passing through the delegate's commit path. The view's model must be the FilterDataModel
 * itself: with a proxy in between the cast fails and no button is made.
 */
#include "filters/filterdataaddremovedelegate.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QPushButton>

#include "canvasbase/iconfactory.h"
#include "data/filterdatamodel.h"
#include "filters/delegatesupport.h"

FilterDataAddRemoveDelegate::FilterDataAddRemoveDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

void FilterDataAddRemoveDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    openEditorWhilePainting(this, index);
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* FilterDataAddRemoveDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                   const QModelIndex& index) const {
    QAbstractItemView* view = delegateView(this);
    auto* filters = view ? qobject_cast<FilterDataModel*>(view->model()) : nullptr;
    if (!filters) return nullptr;
    // Only the row number is kept for the click handler, because a QModelIndex is not meant to be
    // stored.
    const int row = index.row();
    QPushButton* button =
        row == 0 ? cellButton(parent, IconFactory::icon(56), QStringLiteral("Add Filter"))
                 : cellButton(parent, IconFactory::icon(54), QStringLiteral("Remove Filter"));
    // Every change of the row set resets the model, which closes the
    // editors: the row kept here is always the row the button is shown in.
    connect(button, &QPushButton::clicked, filters, [filters, row] {
        // Row 0 is the entry row, where a click adds the composed filter. A click in row 3 removes
        // filter row 3. The model is the connection's context object, so the handler cannot run
        // once the model is gone.
        if (row == 0)
            filters->addFilter();
        else
            filters->removeFilter(row);
    });
    return button;
}

// A button holds no value, so this and setModelData() are empty and keep the base class from
// copying data between cell and editor.
void FilterDataAddRemoveDelegate::setEditorData(QWidget*, const QModelIndex&) const {}

void FilterDataAddRemoveDelegate::setModelData(QWidget*, QAbstractItemModel*,
                                               const QModelIndex&) const {}

void FilterDataAddRemoveDelegate::commitAndCloseEditor() {
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor) return;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
