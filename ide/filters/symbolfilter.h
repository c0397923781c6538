// The column-selection panel of the filter pane: the table of the symbol's
// columns above a search box that narrows it to the rows whose name or type
// contains the typed text.
#pragma once

#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QWidget>

class QLineEdit;
class SymbolFilterModel;
class SymbolFilterView;

// The search of the column list: the rows whose name or type holds the
// text, in any case. A new text filters the list anew with one layout
// change; the proxy's own fixed-string filter matches a regular expression
// in every cell and tells the view of every range of rows it takes out or
// puts back, and a keystroke over thousands of columns makes hundreds.
class ColumnSearchProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setSearchText(const QString& text);
    QString searchText() const { return search; }

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    QString search;
};

class SymbolFilter : public QWidget {
    Q_OBJECT

  public:
    explicit SymbolFilter(SymbolFilterModel* columnModel, QWidget* parent = nullptr);

    void setModel(SymbolFilterModel* model);
    SymbolFilterView* filterView() const { return view; }
    QLineEdit* searchBox() const { return search; }
    ColumnSearchProxyModel* searchProxy() const { return proxy; }

  private:
    SymbolFilterView* view;
    SymbolFilterModel* columnModel = nullptr;
    ColumnSearchProxyModel* proxy;
    QLineEdit* search;
};
