// The row-filter table of the filter pane: row 0 is the entry row in which
// the next filter is composed, rows 1 and below are the filters. Each row
// tests one variable (a row of the column model) with one of 20 comparisons
// and becomes a FilterCondition whose parts are Orvik text.
#pragma once

#include <QtCore/QAbstractTableModel>
#include <QtCore/QItemSelection>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QList>
#include <QtCore/QMap>

#include "data/categorydefinitions.h"
#include "data/filtercondition.h"
#include "data/filterdatarow.h"
#include "data/symbolfiltermodel.h"

class FilterDataModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { EnabledColumn = 0, ButtonColumn, VariableColumn, OperationColumn, ValueColumn };
    // Item data role that every cell answers with its variable's type.
    static constexpr int VariableTypeRole = Qt::UserRole + 1;

    // The comparison names of number and date variables (codes 0-7) and of
    // string and category variables (codes 8-19), in code order.
    static const QMap<int, QString>& numberOperationNames();
    static const QMap<int, QString>& stringOperationNames();

    FilterDataModel(SymbolFilterModel* variableModel, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int variableCount() const;
    QString variableName(int variableIndex) const;
    int variableType(int variableIndex) const;
    int variableIndex(int row) const;
    CategoryDefinitions variableMapping(int row) const;
    FilterDataRow filterRow(int row) const;
    FilterCondition filterCondition(int row) const;
    // The conditions of the enabled filter rows (of one variable when the
    // argument is 0 or more), in row order. A row whose comparison does not
    // suit its variable's type, or whose value cannot stand in the code, is
    // left out.
    QList<FilterCondition> filters(int variableIndex = -1) const;
    void setSelection(const QItemSelection& selection);

  public slots:
    void refreshHeaders();
    void addFilter();
    void removeFilter(int row);
    void clear();
    void setInputVariable(const QString& columnName);

  signals:
    void filterModified(int variableIndex);
    void setItemSelection(const QItemSelection& selection,
                          QItemSelectionModel::SelectionFlags command);
    void columnSelected(int variableIndex);
    // The filter pane's column highlight goes when no variable is chosen.
    void columnSelectionCleared();

  private:
    bool blocked() const { return variables->signalsBlocked(); }
    // Whether a condition's parts are all set and fit to run.
    bool isUsable(const FilterCondition& condition, int row) const;

    SymbolFilterModel* variables;
    QList<FilterDataRow> rows;
    QItemSelection selection;
};
