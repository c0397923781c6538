/*
 * Presents the columns of a symbol model as rows, so row numbers here are column numbers of the
 * source. Reads go through data() to the source, and edits go through setData(), which writes one
 * row or, when the edited cell lies in the stored selection, the selected rows of that column. The
 * enabled flags are kept here in a vector that initEnabledState() sizes after a reset or layout
 * change. While the source's signals are blocked, data() gives nothing and setData() refuses.
 */
#include "data/symbolfiltermodel.h"

#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

// QMap iterates in key order, so a list built from this map follows the enum values, not the order
// written here.
const QMap<ColumnType, QString> ColumnTypeNames = {{StringColumn, QStringLiteral("String")},
                                                   {NumberColumn, QStringLiteral("Numeric")},
                                                   {CategoryColumn, QStringLiteral("Category")},
                                                   {DateColumn, QStringLiteral("Date")}};

SymbolFilterModel::SymbolFilterModel(AbstractSymbolModel* sourceModel, QObject* parent)
    : QAbstractTableModel(parent), source(sourceModel) {
    // Both types are arguments of this model's signals; a queued connection can carry them only
    // once they are registered by name.
    qRegisterMetaType<ColumnType>("ColumnType");
    qRegisterMetaType<QItemSelectionModel::SelectionFlags>("QItemSelectionModel::SelectionFlags");
    // Connected to this model's own signals before any view can connect, so with direct
    // connections the flags already fit the new row count when a view reacts to the reset.
    connect(this, &QAbstractItemModel::modelReset, this, &SymbolFilterModel::initEnabledState);
    connect(this, &QAbstractItemModel::layoutChanged, this, &SymbolFilterModel::initEnabledState);
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
            &SymbolFilterModel::beginResetModel);
    connect(source, &QAbstractItemModel::modelReset, this, &SymbolFilterModel::endResetModel);
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &QAbstractItemModel::layoutAboutToBeChanged);
    connect(source, &QAbstractItemModel::layoutChanged, this, &QAbstractItemModel::layoutChanged);
    // A horizontal header section of the source is a row here, so a change of sections 2 to 4
    // repaints the name cells of rows 2 to 4.
    connect(source, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                if (orientation == Qt::Vertical) return;
                emit dataChanged(index(first, NameColumn), index(last, NameColumn));
            });
}

QModelIndex SymbolFilterModel::index(int row, int column, const QModelIndex& parent) const {
    // The base class rejects a column at or past columnCount(), which is 3, so the index of
    // MetadataColumn (4) has to be created directly.
    if (column == MetadataColumn && !parent.isValid() && row >= 0 && row < rowCount())
        return createIndex(row, column);
    return QAbstractTableModel::index(row, column, parent);
}

// A table: items have no children, so a valid parent has no rows.
int SymbolFilterModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : source->columnCount();
}

int SymbolFilterModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant SymbolFilterModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || blocked()) return QVariant();
    const int row = index.row();
    switch (index.column()) {
    case EnabledColumn:
        if (role == Qt::CheckStateRole || role == Qt::EditRole) {
            // A row without a flag gives no check state, so a view draws no check box for it.
            if (row < 0 || row >= enabled.size()) return QVariant();
            return enabled[row] ? int(Qt::Checked) : int(Qt::Unchecked);
        }
        if (role == CheckAlignmentRole) return int(Qt::AlignHCenter);
        return QVariant();
    case NameColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return source->columnName(row);
        // The edit value depends on the column's type: a date format, a category mapping or, for
        // the rest, the name. Writing is split differently: setData() renames through NameColumn
        // and takes formats and mappings through MetadataColumn.
        if (role == Qt::EditRole) {
            switch (source->columnType(row)) {
            case DateColumn:
                return source->columnDateFormat(row);
            case StringColumn:
            case CategoryColumn:
                return QVariant::fromValue(source->columnMapping(row));
            default:
                return source->columnName(row);
            }
        }
        if (role == Qt::ForegroundRole && source->hasSymbolData() && source->isColumnModified(row))
            return QColor(66, 133, 244);
        return QVariant();
    case TypeColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            // A column without a type (-1) has no name; it is no ColumnType.
            const int type = source->columnType(row);
            if (type < StringColumn || type > DateColumn) return QString();
            return ColumnTypeNames.value(ColumnType(type));
        }
        // Passes the raw number on, including one that has no type name.
        if (role == Qt::EditRole) return source->columnType(row);
        return QVariant();
    default:
        return QVariant();
    }
}

bool SymbolFilterModel::setEnabledFlag(int row, bool on) {
    // A row beyond the flags (the source grew without announcing it) has
    // no flag to write.
    if (row < 0 || row >= enabled.size()) return false;
    enabled[row] = on;
    const QModelIndex cell = index(row, EnabledColumn);
    emit dataChanged(cell, cell);
    return true;
}

// Nothing is announced when the source refuses the type. The name cell is repainted as well
// because its edit value follows the type.
bool SymbolFilterModel::setTypeOf(int row, int type) {
    if (!source->setColumnType(row, type)) return false;
    emit headerTypeChanged(row, ColumnType(type));
    emit dataChanged(index(row, TypeColumn), index(row, TypeColumn));
    emit dataChanged(index(row, NameColumn), index(row, NameColumn));
    return true;
}

bool SymbolFilterModel::setData(const QModelIndex& index, const QVariant& value, int) {
    if (!index.isValid() || blocked()) return false;
    const int row = index.row();
    // An edit inside the selection applies to the selected cells of the same column; an edit
    // outside it touches its own row only. With rows 1 and 3 selected, ticking row 1 sets both,
    // while ticking row 2 sets just row 2.
    const bool grouped = selection.contains(index);
    switch (index.column()) {
    case EnabledColumn: {
        // A check state arrives as a number: Qt::Checked (2) becomes true and Qt::Unchecked (0)
        // false.
        const bool on = value.toBool();
        if (grouped) {
            for (const QModelIndex& selected : selection.indexes())
                if (selected.column() == EnabledColumn) setEnabledFlag(selected.row(), on);
            emit setItemSelection(selection, QItemSelectionModel::Select);
        } else {
            setEnabledFlag(row, on);
        }
        // Sent once per edit, after the flags are written, so a listener sees the whole group in
        // its new state.
        emit columnEnabledChanged();
        return true;
    }
    case NameColumn: {
        const QString name = value.toString();
        source->setColumnName(row, name);
        emit headerNameChanged(row, name);
        return true;
    }
    case TypeColumn: {
        const int type = value.toInt();
        if (grouped) {
            bool changed = false;
            // The |= operator does not short-circuit, so setTypeOf() runs for each selected row
            // even after one has changed.
            for (const QModelIndex& selected : selection.indexes())
                if (selected.column() == TypeColumn) changed |= setTypeOf(selected.row(), type);
            if (changed) emit setItemSelection(selection, QItemSelectionModel::Select);
        } else {
            setTypeOf(row, type);
        }
        return true;
    }
    // Reached only through the index that index() makes for MetadataColumn. The column's current
    // type decides how the value is read; a type that is neither date, string nor category has no
    // metadata and is refused.
    case MetadataColumn: {
        const int type = source->columnType(row);
        if (type == DateColumn) {
            source->setColumnDateFormat(row, value.toString());
        } else if (type == StringColumn || type == CategoryColumn) {
            CategoryDefinitions mapping;
            if (value.userType() == qMetaTypeId<CategoryDefinitions>()) {
                mapping = value.value<CategoryDefinitions>();
            } else {
                // convert() changes the variant in place, so it works on a copy.
                QVariant converted = value;
                if (converted.convert(qMetaTypeId<CategoryDefinitions>()))
                    mapping = converted.value<CategoryDefinitions>();
            }
            source->setColumnMapping(row, mapping);
        } else {
            return false;
        }
        emit dataChanged(index, index);
        return true;
    }
    default:
        return false;
    }
}

QVariant SymbolFilterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal) return int(Qt::AlignLeft);
    if ((role == Qt::DisplayRole || role == Qt::ToolTipRole) && orientation == Qt::Horizontal) {
        if (section == NameColumn) return QStringLiteral("Name");
        if (section == TypeColumn) return QStringLiteral("Type");
        return QVariant();
    }
    if (role == Qt::BackgroundRole) return QGuiApplication::palette().dark().color();
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Names can be edited whenever the source is not blocked, types only while their switch is on as
// well. Blocking removes the edit flag but leaves the check box flag, and setData() then refuses
// the tick.
Qt::ItemFlags SymbolFilterModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (index.column() == EnabledColumn) result |= Qt::ItemIsUserCheckable;
    if (index.column() == NameColumn) result |= Qt::ItemIsEditable;
    if (index.column() == TypeColumn && isColumnEditable(TypeColumn)) result |= Qt::ItemIsEditable;
    if (blocked()) result &= ~Qt::ItemIsEditable;
    return result;
}

void SymbolFilterModel::setColumnEditable(int column, bool editableColumn) {
    editable.insert(column, editableColumn);
    // The repaint makes views ask for the flags again; an empty list has no valid index to
    // announce.
    const int rows = rowCount();
    if (rows > 0) emit dataChanged(index(0, column), index(rows - 1, column));
}

bool SymbolFilterModel::isColumnEditable(int column) const {
    // A column that was never switched counts as editable.
    return editable.value(column, true);
}

void SymbolFilterModel::setSelection(const QItemSelection& newSelection) {
    selection = newSelection;
}

// The rows can be used directly as source column numbers: flags true, false, true give 0 and 2, or
// 1 when asked for the disabled ones.
QList<int> SymbolFilterModel::enabledColumns(bool state) const {
    QList<int> rows;
    for (int row = 0; row < enabled.size(); ++row)
        if (enabled[row] == state) rows << row;
    return rows;
}

bool SymbolFilterModel::isColumnEnabled(int row) const {
    return row >= 0 && row < enabled.size() && enabled[row];
}

void SymbolFilterModel::refreshNameColumn() {
    const int rows = rowCount();
    if (rows < 1) return;
    emit dataChanged(index(0, NameColumn), index(rows - 1, NameColumn),
                     {Qt::ForegroundRole, Qt::DisplayRole});
}

void SymbolFilterModel::revertChanges() {
    source->revertColumnChanges();
    source->clearHighlight();
    initEnabledState();
}

void SymbolFilterModel::initEnabledState() {
    const int rows = rowCount();
    // Flags survive a reset that keeps the column count, and also revertChanges(). Any other count
    // discards them all: three flags with one off become four flags that are all on.
    if (rows == enabled.size()) return;
    enabled = QVector<bool>(rows, true);
    emit columnEnabledChanged();
}
