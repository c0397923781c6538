/*
 * Lets the user pick a variable in row 0 through a combo box, while other rows are painted as
 * plain cells. Painting row 0 asks for the editor, createEditor fills it from the view's filter
 * model, and the combo box's index travels in both directions as the cell's edit value. Choosing
 * an entry commits at once and closes the editor.
 */
#include "filters/filterdatavariableselectdelegate.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLineEdit>

#include "data/filterdatamodel.h"
#include "filters/delegatesupport.h"
#include "filters/editorstyle.h"
#include "filters/filterdatacombobox.h"
#include "filters/filterdatavariableselectmodel.h"
#include "common/wheelguard.h"

FilterDataVariableSelectDelegate::FilterDataVariableSelectDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

void FilterDataVariableSelectDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const {
    if (index.row() == 0) openEditorWhilePainting(this, index);
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* FilterDataVariableSelectDelegate::createEditor(QWidget* parent,
                                                        const QStyleOptionViewItem&,
                                                        const QModelIndex&) const {
    // The variables come from the model of the view that the delegate serves. Without a view, or
    // with a model of another class such as a proxy, no editor is created.
    QAbstractItemView* view = delegateView(this);
    auto* filters = view ? qobject_cast<FilterDataModel*>(view->model()) : nullptr;
    if (!filters) return nullptr;
    auto* combo = new FilterDataComboBox(parent);
    // The list goes with its editor.
    combo->setModel(new FilterDataVariableSelectModel(filters, combo));
    if (combo->lineEdit()) combo->lineEdit()->setPlaceholderText(QStringLiteral("Select"));
    setFusionStyle(combo);
    // Committing on activated makes one choice a complete edit, with no need to leave the cell.
    // Setting the index in setEditorData does not emit it.
    connect(combo, qOverload<int>(&QComboBox::activated), this,
            &FilterDataVariableSelectDelegate::commitAndCloseEditor);
    passWheelToRows(combo);
    return combo;
}

void FilterDataVariableSelectDelegate::setEditorData(QWidget* editor,
                                                     const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) return;
    const int v = index.data(Qt::EditRole).toInt();
    // An index outside the list selects nothing: with 5 variables, 0 to 4 are selected while 5 and
    // -1 both become -1.
    combo->setCurrentIndex(v >= 0 && v < combo->count() ? v : -1);
}

void FilterDataVariableSelectDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                    const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || !model) return;
    // The value written is a position in the variable list, not a name, and is -1 when nothing is
    // selected. It fits the filter model because the chooser lists the variables in that model's
    // own order.
    model->setData(index, combo->currentIndex(), Qt::EditRole);
}

// The editor is found through sender(), so this works only as a slot; called directly it finds no
// sender and does nothing. The commit comes before the close because the view reads the value from
// the editor, which closing gives up.
void FilterDataVariableSelectDelegate::commitAndCloseEditor() {
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor) return;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
