/*
 * Presents the entries of a value mapping as a flat list of their display labels, one row for each
 * entry.
 */
#include "filters/filterdatavalueeditmodel.h"

FilterDataValueEditModel::FilterDataValueEditModel(QObject* parent) : QAbstractListModel(parent) {}

int FilterDataValueEditModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : mapping.entries().size();
}

QVariant FilterDataValueEditModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= mapping.entries().size())
        return QVariant();
    // The edit role is answered like the display role, which matters to a QCompleter, as it reads
    // the edit role by default.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return QVariant();
    return mapping.entries().at(index.row()).displayLabel();
}
