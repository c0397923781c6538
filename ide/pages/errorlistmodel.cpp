/*
 * Keeps HTML fragments in a flat list that grows only at its end and empties only as a whole, so a
 * row number means the same entry until a reset; the delegate's documents, kept by row, rely on
 * this.
 */
#include "pages/errorlistmodel.h"

#include <QtGui/QTextDocument>

ErrorListModel::ErrorListModel(QObject* parent) : QAbstractListModel(parent) {}

int ErrorListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant ErrorListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size() || role != Qt::DisplayRole)
        return QVariant();
    return m_entries.at(index.row());
}

void ErrorListModel::appendEntries(const QStringList& entries) {
    QStringList added;
    added.reserve(entries.size());
    for (const QString& entry : entries)
        if (!entry.isEmpty()) added << entry;
    // With nothing to add, the last row would come before the first, which beginInsertRows does
    // not accept.
    if (added.isEmpty()) return;
    const int first = m_entries.size();
    // The last row is inclusive: two entries added to three become rows 3 to 4.
    beginInsertRows(QModelIndex(), first, first + added.size() - 1);
    m_entries += added;
    endInsertRows();
}

void ErrorListModel::clear() {
    if (m_entries.isEmpty()) return;
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

QString ErrorListModel::entryHtml(int row) const {
    return row >= 0 && row < m_entries.size() ? m_entries.at(row) : QString();
}

QString ErrorListModel::entryText(int row) const {
    if (row < 0 || row >= m_entries.size()) return QString();
    // Parsed anew at each call, so plainText costs one HTML parse per entry.
    QTextDocument document;
    document.setHtml(m_entries.at(row));
    return document.toPlainText();
}

QString ErrorListModel::plainText() const {
    QString text;
    for (int row = 0; row < m_entries.size(); ++row) text += entryText(row) + QLatin1Char('\n');
    return text;
}
