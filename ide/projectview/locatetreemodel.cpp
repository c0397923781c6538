#include "projectview/locatetreemodel.h"

#include <QtCore/QDir>
#include <QtCore/QSet>

#include <algorithm>

#include "common/idehelpers.h"
#include "projectview/projectfileicons.h"

LocateTreeModel::LocateTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

LocateTreeModel::~LocateTreeModel() = default;

void LocateTreeModel::setProjectFiles(std::vector<QString>& files) {
    m_projectFiles.swap(files);
    rebuild();
}

void LocateTreeModel::setSourceFiles(std::vector<QString>& files) {
    m_sourceFiles.swap(files);
    rebuild();
}

void LocateTreeModel::setWorkingDirFiles(std::vector<QString>& files) {
    m_workingDirFiles.swap(files);
    rebuild();
}

void LocateTreeModel::rebuild() {
    beginResetModel();
    m_entries.clear();
    m_entries.reserve(m_projectFiles.size() + m_sourceFiles.size() + m_workingDirFiles.size());
    for (const auto* feed : {&m_projectFiles, &m_sourceFiles, &m_workingDirFiles})
        m_entries.insert(m_entries.end(), feed->begin(), feed->end());
    std::sort(m_entries.begin(), m_entries.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QSet<QString> seen;
    seen.reserve(int(m_entries.size()));
    auto kept = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (seen.contains(*it)) continue;
        seen.insert(*it);
        if (kept != it) *kept = std::move(*it);
        ++kept;
    }
    m_entries.erase(kept, m_entries.end());
    endResetModel();
}

QModelIndex LocateTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // A flat list: nothing lies under a row.
    if (parent.isValid() || !hasIndex(row, column, parent)) return QModelIndex();
    return createIndex(row, column);
}

QModelIndex LocateTreeModel::parent(const QModelIndex&) const {
    return QModelIndex();
}

int LocateTreeModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

int LocateTreeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant LocateTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_entries.size())) return QVariant();
    const QString& path = m_entries[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0) return path.mid(path.lastIndexOf(QDir::separator()) + 1);
        return tildeHomePath(path);
    case Qt::DecorationRole:
        if (index.column() != 0) return QVariant();
        return ProjectFileIcons::icon(
            ProjectFileIcons::idForFileName(path.mid(path.lastIndexOf(QDir::separator()) + 1)));
    case LocateDisplayPathRole:
        return tildeHomePath(path);
    case Qt::ToolTipRole:
    case LocateFullPathRole:
        return path;
    default:
        return QVariant();
    }
}

QVariant LocateTreeModel::headerData(int, Qt::Orientation, int) const {
    return QVariant();
}

Qt::ItemFlags LocateTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
