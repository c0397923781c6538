/*
 * Painting a cell has its settings button opened as an editor, so the buttons come into being as
 * rows are drawn. createEditor ties the button's choices to a row of the model beneath the view's
 * sorting proxy, and setEditorData looks up that row's column type to prepare the menu. Choices
 * leave through actionSelected alone; nothing is written to the model.
 */
#include "filters/columnsettingsbuttonstyledelegate.h"

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QAbstractItemView>

#include "data/symbolfiltermodel.h"
#include "filters/columnsettingswidget.h"
#include "filters/delegatesupport.h"

ColumnSettingsButtonStyleDelegate::ColumnSettingsButtonStyleDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

void ColumnSettingsButtonStyleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
    QStyleOptionViewItem narrowed(option);
    // Only the text gives way: a cell whose right edge is 199 draws its content up to 179, clear
    // of the 16 pixel button.
    narrowed.rect.setRight(narrowed.rect.right() - 20);
    openEditorWhilePainting(this, index);
    QStyledItemDelegate::paint(painter, narrowed, index);
}

QWidget* ColumnSettingsButtonStyleDelegate::createEditor(QWidget* parent,
                                                         const QStyleOptionViewItem&,
                                                         const QModelIndex& index) const {
    QAbstractItemView* view = delegateView(this);
    if (!view) return nullptr;
    QModelIndex source = index;
    if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(view->model()))
        source = proxy->mapToSource(index);
    auto* editor = new ColumnSettingsWidget(parent);
    // Persistent, and on the source model, so the row stays right when rows are inserted or moved
    // while the button is open. Once the row is removed the index turns invalid and a choice is
    // dropped.
    const QPersistentModelIndex kept(source);
    auto* self = const_cast<ColumnSettingsButtonStyleDelegate*>(this);
    connect(editor, &ColumnSettingsWidget::actionSelected, self, [self, kept](int action) {
        if (kept.isValid()) emit self->actionSelected(kept.row(), action);
    });
    return editor;
}

void ColumnSettingsButtonStyleDelegate::setEditorData(QWidget* editor,
                                                      const QModelIndex& index) const {
    auto* widget = qobject_cast<ColumnSettingsWidget*>(editor);
    if (!widget) return;
    int row = index.row();
    const QAbstractItemModel* model = index.model();
    if (auto* proxy = qobject_cast<const QSortFilterProxyModel*>(model)) {
        row = proxy->mapToSource(index).row();
        model = proxy->sourceModel();
    }
    // The row is not mapped again here, so a row of the filter model must equal the column number
    // in the symbol model.
    if (auto* columns = qobject_cast<const SymbolFilterModel*>(model))
        model = columns->sourceModel();
    if (auto* symbols = qobject_cast<const AbstractSymbolModel*>(model))
        widget->setupMenu(symbols->columnType(row));
}

void ColumnSettingsButtonStyleDelegate::setModelData(QWidget*, QAbstractItemModel*,
                                                     const QModelIndex&) const {}

void ColumnSettingsButtonStyleDelegate::commitAndCloseEditor() {
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor) return;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
