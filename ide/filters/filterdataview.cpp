/*
 * Shows the filter conditions in a table with one delegate per column and keeps its selection in
 * step with the filter model. A user's selection goes to the model through onSelectionChanged, and
 * a selection requested by the model comes back through a queued signal to setModelSelection. The
 * constructor sets what does not depend on a model; the column widths and selection connections
 * wait for setModel, since they need existing columns and a selection model.
 */
#include "filters/filterdataview.h"

#include <QtWidgets/QHeaderView>

#include "data/filterdatamodel.h"
#include "filters/filterdataaddremovedelegate.h"
#include "filters/filterdataoperationeditdelegate.h"
#include "filters/filterdatavalueeditdelegate.h"
#include "filters/filterdatavariableselectdelegate.h"
#include "filters/viewsupport.h"

FilterDataView::FilterDataView(QWidget* parent) : QTableView(parent) {
    // A queued connection has to copy its arguments, which Qt can do only for registered types.
    // The names must be spelled as in the SIGNAL and SLOT strings in setModel, or the selection
    // requests would not be delivered.
    qRegisterMetaType<QItemSelection>("QItemSelection");
    qRegisterMetaType<QItemSelectionModel::SelectionFlags>("QItemSelectionModel::SelectionFlags");
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of a column's delegate, so each one gets the view as its
    // parent and is deleted with it.
    setItemDelegateForColumn(FilterDataModel::ButtonColumn, new FilterDataAddRemoveDelegate(this));
    setItemDelegateForColumn(FilterDataModel::VariableColumn,
                             new FilterDataVariableSelectDelegate(this));
    setItemDelegateForColumn(FilterDataModel::OperationColumn,
                             new FilterDataOperationEditDelegate(this));
    setItemDelegateForColumn(FilterDataModel::ValueColumn, new FilterDataValueEditDelegate(this));
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->setStretchLastSection(true);
    setCenteredBoxStyle(this);
    installToolTipFilter(this);
}

// The model must not be null, as its columns are counted here. The base class goes first: it gives
// the header its sections and the view a new selection model, and the calls below use both.
void FilterDataView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    horizontalHeader()->setSectionResizeMode(FilterDataModel::ButtonColumn, QHeaderView::Fixed);
    horizontalHeader()->resizeSection(FilterDataModel::ButtonColumn, 30);
    // The variable, operation and value share the panel's width: columns of
    // their own widths ran past a narrow panel's edge and hid the values.
    for (const int column : {FilterDataModel::VariableColumn, FilterDataModel::OperationColumn,
                             FilterDataModel::ValueColumn})
        if (column < model->columnCount())
            horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    // (The last of them stretches with the others: stretched once more on
    // its own, it keeps a width of its own that ran past the edge.)
    horizontalHeader()->setStretchLastSection(false);
    if (auto* filters = qobject_cast<FilterDataModel*>(model)) {
        // Each setModel call brings a new selection model, so this connection is made here and not
        // once in the constructor.
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &FilterDataView::onSelectionChanged);
        connect(filters,
                SIGNAL(setItemSelection(QItemSelection, QItemSelectionModel::SelectionFlags)), this,
                SLOT(setModelSelection(QItemSelection, QItemSelectionModel::SelectionFlags)),
                Qt::QueuedConnection);
    }
    resizeColumnToContents(0);
}

void FilterDataView::onSelectionChanged(const QItemSelection&, const QItemSelection&) {
    auto* selections = qobject_cast<QItemSelectionModel*>(sender());
    auto* filters = qobject_cast<FilterDataModel*>(model());
    // The model receives the whole current selection, not the two differences the signal carries,
    // so it has nothing to merge.
    if (selections && filters) filters->setSelection(selections->selection());
}

void FilterDataView::setModelSelection(const QItemSelection& selection,
                                       QItemSelectionModel::SelectionFlags command) {
    // A request that changes nothing emits no selectionChanged, so the exchange between view and
    // model comes to rest.
    if (selectionModel()) selectionModel()->select(selection, command);
}
