/*
 * Keeps a combo box of comparisons open in each painted cell. setEditorData() fills it for the
 * row's variable type and selects the stored comparison. A later choice by the user goes through
 * commitAndCloseEditor(), which makes the view call setModelData() to store it. The signal
 * connection is the switch between the two directions: it is off while the list is filled and on
 * otherwise.
 */
#include "filters/filterdataoperationeditdelegate.h"

#include <QtWidgets/QComboBox>

#include "data/filterdatamodel.h"
#include "filters/delegatesupport.h"
#include "filters/editorstyle.h"
#include "common/wheelguard.h"

FilterDataOperationEditDelegate::FilterDataOperationEditDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

void FilterDataOperationEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    openEditorWhilePainting(this, index);
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* FilterDataOperationEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                       const QModelIndex&) const {
    auto* combo = new QComboBox(parent);
    combo->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    combo->setFrame(false);
    setFusionStyle(combo);
    // One delegate serves the combo boxes of all the rows, so they share this slot, which finds
    // its editor by sender().
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &FilterDataOperationEditDelegate::commitAndCloseEditor);
    passWheelToRows(combo);
    return combo;
}

void FilterDataOperationEditDelegate::setEditorData(QWidget* editor,
                                                    const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) return;
    // Refilling the list moves its current item: with the commit cut off,
    // filling never writes a comparison back into the model.
    disconnect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
               &FilterDataOperationEditDelegate::commitAndCloseEditor);
    combo->clear();
    // The type belongs to the row's variable and decides the list: strings and categories share
    // one set of names, numbers and dates the other. Any other type leaves the list empty.
    const int type = index.data(FilterDataModel::VariableTypeRole).toInt();
    const QMap<int, QString>* names = nullptr;
    if (type == StringColumn || type == CategoryColumn)
        names = &FilterDataModel::stringOperationNames();
    else if (type == NumberColumn || type == DateColumn)
        names = &FilterDataModel::numberOperationNames();
    // QMap iterates by ascending key, so the names are listed in the order of their comparison
    // numbers. The number goes along as user data, and the text is only for display.
    if (names)
        for (auto it = names->cbegin(); it != names->cend(); ++it)
            combo->addItem(it.value(), it.key());
    // The stored number is looked up, not the name. If it is not in this list, the combo box stays
    // on the first name, and the model is not told, as the signal is still off.
    const int found = combo->findData(index.data(Qt::EditRole).toInt(), Qt::UserRole);
    if (found >= 0) combo->setCurrentIndex(found);
    // Because the old connection was removed above, each refill leaves exactly one, and a choice
    // is committed once however often the editor was updated.
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &FilterDataOperationEditDelegate::commitAndCloseEditor);
}

void FilterDataOperationEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                   const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || !model) return;
    model->setData(index, combo->currentData(Qt::UserRole), Qt::EditRole);
}

// commitData has to come first, as the view reads the value from the editor in answer to it.
// Without a sending widget, as in a direct call, nothing happens.
void FilterDataOperationEditDelegate::commitAndCloseEditor() {
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor) return;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
