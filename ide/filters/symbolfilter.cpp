#include "filters/symbolfilter.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "data/symbolfiltermodel.h"
#include "filters/symbolfilterview.h"

SymbolFilter::SymbolFilter(SymbolFilterModel* columns, QWidget* parent) : QWidget(parent) {
    view = new SymbolFilterView;
    search = new QLineEdit;
    search->setPlaceholderText(QStringLiteral("Type to filter variables"));
    search->setClearButtonEnabled(true);
    proxy = new QSortFilterProxyModel(this);
    proxy->setFilterKeyColumn(-1);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    connect(search, &QLineEdit::textChanged, proxy,
            [this](const QString& text) { proxy->setFilterFixedString(text); });
    auto* layout = new QVBoxLayout;
    layout->addWidget(view);
    layout->addWidget(search);
    setLayout(layout);
    if (columns) setModel(columns);
}

void SymbolFilter::setModel(SymbolFilterModel* model) {
    columnModel = model;
    proxy->setSourceModel(model);
    view->setModel(proxy);
}
