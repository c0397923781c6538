/*
 * Presents the filter model's variables as a flat list, reading count and names from it on each
 * call and keeping no copy, so that row n is variable n.
 */
#include "filters/filterdatavariableselectmodel.h"

#include "data/filterdatamodel.h"

FilterDataVariableSelectModel::FilterDataVariableSelectModel(FilterDataModel* filterModel,
                                                             QObject* parent)
    : QAbstractListModel(parent), filters(filterModel) {}

int FilterDataVariableSelectModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !filters ? 0 : filters->variableCount();
}

QVariant FilterDataVariableSelectModel::data(const QModelIndex& index, int role) const {
    if (!filters || !index.isValid()) return QVariant();
    // The edit role gets the name as well, because QCompleter matches on that role by default.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return QVariant();
    return filters->variableName(index.row());
}
