#include "filters/filterdataaddremovedelegate.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QPushButton>

#include "canvas/iconfactory.h"
#include "data/filterdatamodel.h"
#include "filters/delegatesupport.h"
#include "filters/editorstyle.h"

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
    auto* button = new QPushButton(QString(), parent);
    const int row = index.row();
    if (row == 0) {
        button->setIcon(IconFactory::icon(56));
        button->setToolTip(QStringLiteral("Add Filter"));
    } else {
        button->setIcon(IconFactory::icon(54));
        button->setToolTip(QStringLiteral("Remove Filter"));
    }
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    button->setFixedWidth(30);
    setFusionStyle(button);
    // Every change of the row set resets the model, which closes the
    // editors: the row kept here is always the row the button is shown in.
    connect(button, &QPushButton::clicked, filters, [filters, row] {
        if (row == 0)
            filters->addFilter();
        else
            filters->removeFilter(row);
    });
    return button;
}

void FilterDataAddRemoveDelegate::setEditorData(QWidget*, const QModelIndex&) const {}

void FilterDataAddRemoveDelegate::setModelData(QWidget*, QAbstractItemModel*,
                                               const QModelIndex&) const {}

void FilterDataAddRemoveDelegate::commitAndCloseEditor() {
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor) return;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
