/*
 * Joins a column table and a search box through a filtering proxy: each change of the text goes to
 * the proxy, which decides anew which source rows the view shows. The view sees only the proxy, so
 * its row numbers are proxy rows and must be mapped before they are used on the column model.
 */
#include "filters/symbolfilter.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "data/symbolfiltermodel.h"
#include "filters/symbolfilterview.h"

void ColumnSearchProxyModel::setSearchText(const QString& text) {
    // The same text again would cost a full pass over the rows for the same result.
    if (text == search) return;
    search = text;
    invalidate();
}

bool ColumnSearchProxyModel::filterAcceptsRow(int sourceRow,
                                              const QModelIndex& sourceParent) const {
    if (search.isEmpty()) return true;
    const QAbstractItemModel* columns = sourceModel();
    // One matching cell is enough: "int" keeps a column named "Point" whatever its type, and also
    // a column of type "int" whatever its name.
    for (const int column :
         {int(SymbolFilterModel::NameColumn), int(SymbolFilterModel::TypeColumn)})
        if (columns->data(columns->index(sourceRow, column, sourceParent))
                .toString()
                .contains(search, Qt::CaseInsensitive))
            return true;
    return false;
}

// The view and search box are created without a parent and get this widget as theirs from
// setLayout. With null columns the view stays without a model until setModel is called.
SymbolFilter::SymbolFilter(SymbolFilterModel* columns, QWidget* parent) : QWidget(parent) {
    view = new SymbolFilterView;
    search = new QLineEdit;
    search->setPlaceholderText(QStringLiteral("Type to filter variables"));
    search->setClearButtonEnabled(true);
    proxy = new ColumnSearchProxyModel(this);
    connect(search, &QLineEdit::textChanged, proxy, &ColumnSearchProxyModel::setSearchText);
    auto* layout = new QVBoxLayout;
    layout->addWidget(view);
    layout->addWidget(search);
    setLayout(layout);
    if (columns) setModel(columns);
}

// The proxy outlives a change of model, so a text already typed filters the new columns as well.
void SymbolFilter::setModel(SymbolFilterModel* model) {
    columnModel = model;
    proxy->setSourceModel(model);
    view->setModel(proxy);
}
