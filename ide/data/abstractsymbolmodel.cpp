#include "data/abstractsymbolmodel.h"

bool AbstractSymbolModel::isColumnModified(int column) const {
    return filteredColumns.contains(column) || transformedColumns.contains(column) ||
           typeEdits.contains(column) || nameEdits.contains(column) ||
           mappingEdits.contains(column) || dateFormatEdits.contains(column);
}

void AbstractSymbolModel::setColumnFiltered(int column, bool filtered) {
    if (filtered)
        filteredColumns.insert(column);
    else
        filteredColumns.remove(column);
}

void AbstractSymbolModel::setColumnTransformed(int column, bool transformed) {
    if (transformed)
        transformedColumns.insert(column);
    else
        transformedColumns.remove(column);
}

void AbstractSymbolModel::setHighlightedColumns(const QSet<int>& columns) {
    highlightedColumns = columns;
    highlightActive = !columns.isEmpty();
    highlightedTypes.clear();
    announceHighlight();
}

void AbstractSymbolModel::setHighlightedColumnTypes(const QList<ColumnType>& types) {
    highlightedTypes = types;
    highlightActive = !types.isEmpty();
    highlightedColumns.clear();
    announceHighlight();
}

void AbstractSymbolModel::clearHighlight() {
    if (!highlightActive) return;
    highlightActive = false;
    highlightedColumns.clear();
    highlightedTypes.clear();
    announceHighlight();
}

bool AbstractSymbolModel::isColumnHighlighted(int column) const {
    if (!highlightActive) return false;
    if (!highlightedColumns.isEmpty()) return highlightedColumns.contains(column);
    return highlightedTypes.contains(ColumnType(columnType(column)));
}

void AbstractSymbolModel::announceHighlight() {
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows < 1 || columns < 1) return;
    // Only the backgrounds change: views repaint without re-reading texts.
    emit dataChanged(index(0, 0), index(rows - 1, columns - 1), {Qt::BackgroundRole});
    emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
}
