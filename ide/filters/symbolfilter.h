// The column-selection panel of the filter pane: the table of the symbol's
// columns above a search box that narrows it to the rows whose name or type
// contains the typed text.
#pragma once

#include <QtWidgets/QWidget>

class QLineEdit;
class QSortFilterProxyModel;
class SymbolFilterModel;
class SymbolFilterView;

class SymbolFilter : public QWidget {
    Q_OBJECT

  public:
    explicit SymbolFilter(SymbolFilterModel* columnModel, QWidget* parent = nullptr);

    void setModel(SymbolFilterModel* model);
    SymbolFilterView* filterView() const { return view; }
    QLineEdit* searchBox() const { return search; }
    QSortFilterProxyModel* searchProxy() const { return proxy; }

  private:
    SymbolFilterView* view;
    SymbolFilterModel* columnModel = nullptr;
    QSortFilterProxyModel* proxy;
    QLineEdit* search;
};
