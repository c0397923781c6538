/*
 * Presents a category mapping as a table of key, label and renamed label, of which only the last
 * takes edits. Keys belong to positions: moving rows carries the labels along and hands the
 * effective keys round, so that each row shows the same key as before. Replacing the mapping
 * resets the model, while an edit or a move announces just its own change.
 */
#include "filters/categorysettingsmodel.h"

CategorySettingsModel::CategorySettingsModel(const CategoryDefinitions& mapping, QObject* parent)
    : QAbstractTableModel(parent), m_mapping(mapping) {}

void CategorySettingsModel::setMapping(const CategoryDefinitions& mapping) {
    beginResetModel();
    m_mapping = mapping;
    endResetModel();
}

int CategorySettingsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_mapping.entries().size();
}

int CategorySettingsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant CategorySettingsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_mapping.entries().size()) return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return QVariant();
    const CategoryDefinition& entry = m_mapping.entries().at(index.row());
    switch (index.column()) {
    case 0:
        return entry.effectiveKey();
    case 1:
        return entry.label();
    case 2:
        return entry.newLabel();
    default:
        return QVariant();
    }
}

bool CategorySettingsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Q_UNUSED(role);
    if (!index.isValid() || index.column() != 2 || index.row() >= m_mapping.entries().size())
        return false;
    const QString text = value.toString();
    // An empty text withdraws a renaming and skips the checks: entries not renamed have an empty
    // new label, so the search below would find one of them and refuse.
    if (!text.isEmpty()) {
        if (indexOfRenamedLabel(text) >= 0) return false;
        // With labels A and B, renaming A to B is refused until B has been renamed, say to C.
        const int owner = indexOfLabel(text);
        // A label stays taken until its category has been given another.
        if (owner >= 0 && m_mapping.entries().at(owner).newLabel().isEmpty()) return false;
    }
    CategoryDefinition& entry = m_mapping.entries()[index.row()];
    // Typing the entry's own label back is stored as no renaming.
    entry.setNewLabel(text == entry.label() ? QString() : text);
    emit dataChanged(index, index);
    return true;
}

QVariant CategorySettingsModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    switch (section) {
    case 0:
        return QStringLiteral("Key");
    case 1:
        return QStringLiteral("Label");
    case 2:
        return QStringLiteral("Renamed Label");
    default:
        return QVariant();
    }
}

// destinationRow is the row the block's first row has afterwards, not the row to insert before as
// Qt counts it, so a move down passes d + m to beginMoveRows. A block moved onto itself is refused
// there, and nothing changes.
bool CategorySettingsModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                                     const QModelIndex& destinationParent, int destinationRow) {
    const int m = count;
    const int s = sourceRow;
    const int d = destinationRow;
    const int rows = m_mapping.entries().size();
    // Qt checks the ranges only in debug builds: a block that does not fit
    // is refused here so that nothing moves.
    if (m <= 0 || s < 0 || d < 0 || s + m > rows || d + m > rows) return false;
    QList<CategoryDefinition>& entries = m_mapping.entries();
    if (s > d) {
        if (!beginMoveRows(sourceParent, s, s + m - 1, destinationParent, d)) return false;
        // Moving C to the top of A 1, B 2, C 3: A takes 2, B takes 3, the row moves, and C gets
        // the saved 1, giving C 1, A 2, B 3. Starting with the block's first row leaves its later
        // rows where s + k expects them.
        for (int k = 0; k < m; ++k) {
            const int key = entries.at(d + k).effectiveKey();
            // Ascending, so that each key is read before it is overwritten.
            for (int p = d + k + 1; p <= s + k; ++p)
                entries[p - 1].setNewKey(entries.at(p).effectiveKey());
            m_mapping.move(s + k, d + k);
            entries[d + k].setNewKey(key);
        }
    } else {
        if (!beginMoveRows(sourceParent, s, s + m - 1, destinationParent, d + m)) return false;
        // From the block's last row back, since taking a row out shifts those after it up, and the
        // earlier ones must still be found at s + k.
        for (int k = m - 1; k >= 0; --k) {
            const int key = entries.at(d + k).effectiveKey();
            // Descending, so that each key is read before it is overwritten.
            if (s < d)
                for (int p = d + k; p > s + k; --p)
                    entries[p].setNewKey(entries.at(p - 1).effectiveKey());
            m_mapping.move(s + k, d + k);
            entries[d + k].setNewKey(key);
        }
    }
    // The mapping has to be complete before endMoveRows, whose signal lets views read the rows
    // again.
    m_mapping.reindex();
    endMoveRows();
    return true;
}

Qt::ItemFlags CategorySettingsModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the area outside the rows, which only accepts drops.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled |
                      Qt::ItemIsDropEnabled | Qt::ItemNeverHasChildren;
    if (index.column() == 2) f |= Qt::ItemIsEditable;
    return f;
}

int CategorySettingsModel::indexOfLabel(const QString& text) const {
    const QList<CategoryDefinition>& entries = m_mapping.entries();
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).label() == text) return i;
    return -1;
}

int CategorySettingsModel::indexOfRenamedLabel(const QString& text) const {
    const QList<CategoryDefinition>& entries = m_mapping.entries();
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).newLabel() == text) return i;
    return -1;
}
