/*
 * Keeps a value widget open in each painted cell and carries its value into the filter model. The
 * widget gets the model at creation and its row from setEditorData(). When it reports that editing
 * has finished, commitAndCloseEditor() makes the view call setModelData(), which stores the value
 * and, for Return in the entry row, also schedules the adding of the filter.
 */
#include "filters/filterdatavalueeditdelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractItemView>

#include "data/filterdatamodel.h"
#include "filters/delegatesupport.h"
#include "filters/filterdatavaluewidget.h"

FilterDataValueEditDelegate::FilterDataValueEditDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

void FilterDataValueEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    openEditorWhilePainting(this, index);
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* FilterDataValueEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                   const QModelIndex&) const {
    QAbstractItemView* view = delegateView(this);
    auto* filters = view ? qobject_cast<FilterDataModel*>(view->model()) : nullptr;
    // The widget works on the filter model itself, so no editor is made when the view shows
    // another kind of model.
    if (!filters) return nullptr;
    auto* editor = new FilterDataValueWidget(filters, parent);
    connect(editor, &FilterDataValueWidget::editingFinished, this,
            &FilterDataValueEditDelegate::commitAndCloseEditor);
    return editor;
}

// Only the row number is passed on, not the cell's value: the widget already holds the model.
void FilterDataValueEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* widget = qobject_cast<FilterDataValueWidget*>(editor))
        widget->setFilterRow(index.row());
}

void FilterDataValueEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                               const QModelIndex& index) const {
    auto* widget = qobject_cast<FilterDataValueWidget*>(editor);
    if (!widget || !model) return;
    // If the model refuses the value, the method ends here, so Return does not add a filter whose
    // value was not stored.
    if (!model->setData(index, widget->value(), Qt::EditRole)) return;
    auto* filters = qobject_cast<FilterDataModel*>(model);
    // Return in row 3 only stores the value, and so does leaving row 0 without Return. Only both
    // conditions together add a filter.
    if (index.row() == 0 && widget->wasReturnPressed() && filters) {
        // Adding resets the model, which closes this very editor: the add
        // waits until the current edit has finished.
        QPointer<FilterDataModel> target(filters);
        // A timer of zero milliseconds fires when control is back in the event loop, after
        // commitData and closeEditor have both been handled. If the model is destroyed before
        // that, the call is dropped.
        QTimer::singleShot(0, filters, [target] {
            if (target) target->addFilter();
        });
    }
}

void FilterDataValueEditDelegate::commitAndCloseEditor() {
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor) return;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
