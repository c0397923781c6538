/*
 * Puts a permanently open type box on each editable cell as it is painted. Picking an entry runs
 * commitAndCloseEditor, whose commitData makes the view call setModelData; that emits changedType
 * and, outside notify-only mode, writes the type to the model. setEditorData carries the type the
 * other way, from model to box.
 */
#include "filters/columntypestyledelegate.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QStyleFactory>

#include "data/symbolfiltermodel.h"
#include "common/wheelguard.h"

ColumnTypeStyleDelegate::ColumnTypeStyleDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ColumnTypeStyleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    // The delegate's parent must be the view itself; with another parent no boxes open and the
    // cells are only painted. The isPersistentEditorOpen test keeps repaints from opening a box
    // again.
    auto* view = qobject_cast<QAbstractItemView*>(parent());
    if (view && index.model() && (index.model()->flags(index) & Qt::ItemIsEditable) &&
        !view->isPersistentEditorOpen(index))
        view->openPersistentEditor(index);
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* ColumnTypeStyleDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                               const QModelIndex&) const {
    auto* combo = new QComboBox(parent);
    combo->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    combo->setFrame(false);
    // One style for every type box, kept by the application: a list of many
    // columns opens boxes by the dozen as it scrolls.
    static QPointer<QStyle> fusion;
    if (!fusion) {
        fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        // A widget does not own the style it is given, so the application does. The QPointer turns
        // null if the style is destroyed, and the next box then makes a new one.
        if (fusion) fusion->setParent(QCoreApplication::instance());
    }
    if (fusion) combo->setStyle(fusion);
    for (auto it = ColumnTypeNames.cbegin(); it != ColumnTypeNames.cend(); ++it)
        combo->addItem(it.value(), int(it.key()));
    // Connected after the entries are in: adding the first one to an empty box changes the current
    // index, which would otherwise count as a choice.
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ColumnTypeStyleDelegate::commitAndCloseEditor);
    passWheelToRows(combo);
    return combo;
}

void ColumnTypeStyleDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) return;
    const int type = index.model() ? index.data(Qt::EditRole).toInt() : 0;
    const int found = combo->findData(type, Qt::UserRole, Qt::MatchExactly);
    // A type without an entry gives -1 and leaves the box as it was.
    if (found >= 0) combo->setCurrentIndex(found);
}

void ColumnTypeStyleDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                           const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) return;
    // Read before anything else, since setEditorData below puts the box back to the old type.
    const int newType = combo->currentData(Qt::UserRole).toInt();
    if (notify) {
        // The box shows the model's type again until the receiver changes it.
        setEditorData(editor, index);
        emit const_cast<ColumnTypeStyleDelegate*>(this)->changedType(index, newType);
        return;
    }
    // Receivers run before the write, so the model still holds the old type while they handle the
    // signal.
    emit const_cast<ColumnTypeStyleDelegate*>(this)->changedType(index, newType);
    if (model) model->setData(index, combo->currentData(Qt::UserRole), Qt::EditRole);
}

void ColumnTypeStyleDelegate::commitAndCloseEditor() {
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor) return;
    // The commit comes first because the view may dispose of the editor when it is told to close
    // it.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
