#include "filters/gotocolumnitemdelegate.h"

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

#include "filters/delegatesupport.h"

namespace {

// The source-model cell a button stands for, kept on the button: the row
// follows the model's inserts and removals while the button lives.
const char* const sourceCellProperty = "gotoColumnCell";

} // namespace

GotoColumnItemDelegate::GotoColumnItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void GotoColumnItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    openEditorWhilePainting(this, index);
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* GotoColumnItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                              const QModelIndex& index) const {
    QModelIndex source = index;
    if (auto* proxy = qobject_cast<const QSortFilterProxyModel*>(index.model()))
        source = proxy->mapToSource(index);
    QPushButton* button =
        cellButton(parent, QApplication::style()->standardIcon(QStyle::SP_ArrowRight),
                   QStringLiteral("Go to Column"));
    button->setProperty(sourceCellProperty, QVariant::fromValue(QPersistentModelIndex(source)));
    connect(button, &QPushButton::clicked, this, &GotoColumnItemDelegate::commitAndCloseEditor);
    return button;
}

// The button shows no value and edits none: the base class would write the
// button's checked state into the cell.
void GotoColumnItemDelegate::setEditorData(QWidget*, const QModelIndex&) const {}

void GotoColumnItemDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {
}

void GotoColumnItemDelegate::commitAndCloseEditor() {
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor) return;
    const auto cell = editor->property(sourceCellProperty).value<QPersistentModelIndex>();
    if (cell.isValid()) emit buttonClicked(cell.row());
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
