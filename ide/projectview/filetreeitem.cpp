#include "projectview/filetreeitem.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include "projectview/filetreemodel.h"

FileTreeItem::FileTreeItem(const QString& path, FileTreeItem* parent) : m_parent(parent) {
    setPath(path);
}

FileTreeItem::~FileTreeItem() {
    clearChildren();
}

void FileTreeItem::setPath(const QString& path) {
    m_path = path;
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    // A file-system root has no file name: it is shown by its own path.
    m_name = info.isRoot() ? QDir::toNativeSeparators(info.absoluteFilePath()) : info.fileName();
    m_flags &= ~(FileItemFlag | DirectoryItemFlag);
    m_flags |= info.isDir() ? DirectoryItemFlag : FileItemFlag;
}

FileTreeItem* FileTreeItem::child(int row) const {
    if (row < 0 || row >= childCount()) return nullptr;
    return m_children[size_t(row)];
}

int FileTreeItem::row() const {
    if (!m_parent) return 0;
    const auto& siblings = m_parent->m_children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == this) return int(i);
    return -1;
}

QVariant FileTreeItem::data(int column) const {
    return column == 0 ? QVariant(m_name) : QVariant();
}

QModelIndex FileTreeItem::index() const {
    return m_model ? m_model->indexForItem(this) : QModelIndex();
}

FileTreeItem* FileTreeItem::addChild(const QString& path) {
    auto* item = new FileTreeItem(path, this);
    item->m_model = m_model;
    m_children.push_back(item);
    return item;
}

void FileTreeItem::addListedChild(const QString& path, const QString& name, int kindFlag) {
    auto* item = new FileTreeItem(QString(), this);
    item->m_path = path;
    item->m_name = name;
    item->m_flags = DefaultItemFlag | kindFlag;
    item->m_model = m_model;
    m_children.push_back(item);
}

FileTreeItem* FileTreeItem::prependChild(const QString& path) {
    auto* item = new FileTreeItem(path, this);
    item->m_model = m_model;
    m_children.insert(m_children.begin(), item);
    return item;
}

void FileTreeItem::appendChild(FileTreeItem* item) {
    item->m_parent = this;
    m_children.push_back(item);
}

bool FileTreeItem::removeChild(int row) {
    if (row < 0 || row >= childCount()) return false;
    FileTreeItem* item = m_children[size_t(row)];
    m_children.erase(m_children.begin() + row);
    delete item;
    return true;
}

void FileTreeItem::clearChildren() {
    for (FileTreeItem* item : m_children) delete item;
    m_children.clear();
}

void FileTreeItem::populate(const QStringList& nameFilters) {
    clearChildren();
    m_flags &= ~(FileItemFlag | DirectoryItemFlag);
    const QFileInfo info(m_path);
    if (!info.isDir()) {
        m_flags |= FileItemFlag;
        return;
    }
    m_flags |= DirectoryItemFlag;
    const QString base = QDir::toNativeSeparators(info.absoluteFilePath());
    if (base.isEmpty()) return;
    const QDir dir(m_path);
    const QStringList folders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    const QFileInfoList files =
        nameFilters.isEmpty()
            ? dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)
            : dir.entryInfoList(nameFilters, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // No doubled separator after a root: "/" + "etc", not "//etc".
    const QString separator = info.isRoot() ? QString() : QString(QDir::separator());
    // The listed entries exist: base + name is their cleaned native
    // absolute path, and the listing gave their kind, so no entry is looked
    // up on disk again.
    for (const QString& name : folders)
        addListedChild(base + separator + name, name, DirectoryItemFlag);
    for (const QFileInfo& file : files)
        addListedChild(base + separator + file.fileName(), file.fileName(), FileItemFlag);
    // Marked read also when the folder could not be listed: it stays empty
    // instead of being asked again on every expansion.
    m_populated = true;
}
