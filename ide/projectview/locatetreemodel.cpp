#include "projectview/locatetreemodel.h"

#include <QtCore/QDir>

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
    std::vector<QString> all;
    all.reserve(m_projectFiles.size() + m_sourceFiles.size() + m_workingDirFiles.size());
    for (const auto* feed : {&m_projectFiles, &m_sourceFiles, &m_workingDirFiles})
        all.insert(all.end(), feed->begin(), feed->end());
    // Sorted ignoring case through case-folded keys, folded once per entry
    // rather than in every comparison; the order is that of a
    // case-insensitive comparison.
    std::vector<std::pair<QString, int>> keys;
    keys.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i) keys.emplace_back(all[i].toCaseFolded(), int(i));
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Exact duplicates share a folded key: each run of equal keys keeps
    // the first of each text.
    m_entries.reserve(all.size());
    size_t run = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0 && keys[i].first != keys[i - 1].first) run = m_entries.size();
        QString& text = all[size_t(keys[i].second)];
        if (std::find(m_entries.begin() + long(run), m_entries.end(), text) != m_entries.end())
            continue;
        m_entries.push_back(std::move(text));
    }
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
