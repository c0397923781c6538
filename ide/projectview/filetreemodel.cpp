/*
 * Presents a tree of FileTreeItem nodes to Qt views and keeps their rows in step with the disk.
 * Each valid index carries its item as internal pointer, while the invalid index stands for the
 * hidden root. A view asks canFetchMore, then fetchMore, which leads to readItem; refreshes take
 * the same path. Changes to children made here run between the begin and end calls that Qt
 * requires, so that views and persistent indexes stay correct.
 */
#include "projectview/filetreemodel.h"

#include <QtCore/QFileInfo>
#include <QtGui/QColor>

#include "projectview/projectfileicons.h"

FileTreeModel::FileTreeModel(QObject* parent)
    : QAbstractItemModel(parent), m_root(new FileTreeItem(QString(), nullptr)) {
    m_root->setFlags(FileTreeItem::RootItemFlag);
    // Items added later copy this pointer from their parent, and FileTreeItem::index() needs it to
    // find the model.
    m_root->setModel(this);
    qRegisterMetaType<FileTreeItem*>();
}

FileTreeModel::~FileTreeModel() {
    delete m_root;
}

QModelIndex FileTreeModel::indexForItem(const FileTreeItem* item) const {
    // The root has no parent and so maps to the invalid index, which itemForIndex turns back into
    // the root.
    if (!item || !item->parent()) return QModelIndex();
    return createIndex(item->row(), 0, const_cast<FileTreeItem*>(item));
}

FileTreeItem* FileTreeModel::itemForIndex(const QModelIndex& index) const {
    return index.isValid() ? static_cast<FileTreeItem*>(index.internalPointer()) : m_root;
}

FileTreeItem* FileTreeModel::appendTopLevelPath(const QString& path) {
    const int row = m_root->childCount();
    beginInsertRows(QModelIndex(), row, row);
    FileTreeItem* item = m_root->addChild(path);
    endInsertRows();
    return item;
}

bool FileTreeModel::removeItemRow(int row, const QModelIndex& parent) {
    FileTreeItem* item = itemForIndex(parent);
    // Checked before beginRemoveRows, because a removal once announced must take place.
    if (row < 0 || row >= item->childCount()) return false;
    beginRemoveRows(parent, row, row);
    const bool removed = item->removeChild(row);
    endRemoveRows();
    return removed;
}

// The flag on row 0 tells whether the row is already there, so repeating a call changes nothing.
// The new item has an empty path, and readItem skips it until a path is set.
void FileTreeModel::setShowCurrentWorkingDir(bool show) {
    FileTreeItem* first = m_root->child(0);
    const bool shown = first && (first->flags() & FileTreeItem::WorkingDirItemFlag);
    if (show && !shown) {
        beginInsertRows(QModelIndex(), 0, 0);
        FileTreeItem* item = m_root->prependChild(QString());
        item->setFlags(item->flags() | FileTreeItem::WorkingDirItemFlag);
        endInsertRows();
    } else if (!show && shown) {
        removeItemRow(0, QModelIndex());
    }
}

void FileTreeModel::readItem(FileTreeItem* item) {
    if (!item || item->path().isEmpty()) return;
    const QModelIndex index = indexForItem(item);
    if (item->childCount() > 0) {
        // Qt takes the last row inclusively: three children are announced as rows 0 to 2.
        beginRemoveRows(index, 0, item->childCount() - 1);
        item->clearChildren();
        endRemoveRows();
    }
    // Read into a stand-in, so that the new rows are announced with their
    // number before they appear under the item.
    FileTreeItem staging(item->path(), nullptr);
    // The children copy this pointer while they are listed, so it has to be set before populate.
    staging.setModel(this);
    staging.populate(m_nameFilters);
    const int oldFlags = item->flags();
    int flags = oldFlags & ~(FileTreeItem::FileItemFlag | FileTreeItem::DirectoryItemFlag);
    // A folder that vanished stays a folder (painted red, no children)
    // rather than turning into a file row.
    if ((oldFlags & FileTreeItem::DirectoryItemFlag) && !QFileInfo::exists(item->path()))
        flags |= FileTreeItem::DirectoryItemFlag;
    else
        flags |= staging.flags() & (FileTreeItem::FileItemFlag | FileTreeItem::DirectoryItemFlag);
    // Set before the rows are announced, so that a view reacting to them does not find the folder
    // still waiting to be fetched. For a vanished folder it becomes false, and a later fetch tries
    // the disk again.
    item->m_populated = staging.m_populated;
    if (!staging.m_children.empty()) {
        beginInsertRows(index, 0, int(staging.m_children.size()) - 1);
        // Ownership moves here. The children must point to the lasting item, not to the local one,
        // and the swap hands staging the emptied list, so its destructor deletes none of them.
        for (FileTreeItem* child : staging.m_children) child->m_parent = item;
        item->m_children.swap(staging.m_children);
        item->setFlags(flags);
        endInsertRows();
    } else {
        item->setFlags(flags);
    }
    // Sent just when the kind changed, whereas itemRefreshed follows every completed read, even
    // one that found no children.
    if (flags != oldFlags && index.isValid()) emit dataChanged(index, index);
    emit itemRefreshed(item);
}

void FileTreeModel::refreshItem(const QModelIndex& index) {
    if (index.isValid()) readItem(itemForIndex(index));
}

void FileTreeModel::refreshAll() {
    // Only top-level rows are read again. Their old subtrees are deleted, so folders below them
    // start out unread.
    for (int row = 0; row < m_root->childCount(); ++row) refreshItem(index(row, 0));
}

QModelIndex FileTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent)) return QModelIndex();
    FileTreeItem* child = itemForIndex(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex FileTreeModel::parent(const QModelIndex& index) const {
    if (!index.isValid()) return QModelIndex();
    FileTreeItem* parentItem = itemForIndex(index)->parent();
    // Top-level items report no parent, since the root itself is never exposed as an index.
    if (!parentItem || parentItem == m_root) return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int FileTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    return itemForIndex(parent)->childCount();
}

int FileTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool FileTreeModel::hasChildren(const QModelIndex& parent) const {
    // The root claims children even while it has no rows.
    if (!parent.isValid()) return true;
    const FileTreeItem* item = itemForIndex(parent);
    if (!(item->flags() & FileTreeItem::DirectoryItemFlag)) return false;
    // Rows still held count too, until the refresh that drops them.
    return item->childCount() > 0 || QFileInfo::exists(item->path());
}

QVariant FileTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    const FileTreeItem* item = itemForIndex(index);
    const bool isDir = item->flags() & FileTreeItem::DirectoryItemFlag;
    switch (role) {
    case Qt::DisplayRole:
        if (item->flags() & FileTreeItem::WorkingDirItemFlag)
            return QStringLiteral("[CWD] ") + item->name();
        return item->name();
    case Qt::DecorationRole:
        return ProjectFileIcons::icon(isDir ? ProjectFileIcons::DirectoryIcon
                                            : ProjectFileIcons::idForFileName(item->name()));
    case Qt::ToolTipRole:
        return item->path();
    case Qt::ForegroundRole:
        // The disk is asked on each request for the colour, so a deleted folder turns red at its
        // next repaint without a refresh.
        if (isDir && !QFileInfo::exists(item->path())) return QColor(Qt::red);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant FileTreeModel::headerData(int, Qt::Orientation, int) const {
    return QVariant();
}

void FileTreeModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) readItem(itemForIndex(parent));
}

bool FileTreeModel::canFetchMore(const QModelIndex& parent) const {
    if (!parent.isValid()) return false;
    const FileTreeItem* item = itemForIndex(parent);
    // An empty folder that was read is populated as well, which ends the fetching.
    return (item->flags() & FileTreeItem::DirectoryItemFlag) && !item->isPopulated();
}

Qt::ItemFlags FileTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
