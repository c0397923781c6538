// One node of the project tree: a file or folder by its full path, its
// display name, its kind flags and the children read from disk so far.
#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <vector>

class FileTreeModel;
class QModelIndex;

class FileTreeItem {
  public:
    enum ItemFlag {
        DefaultItemFlag = 1,
        RootItemFlag = 2,
        FileItemFlag = 4,
        DirectoryItemFlag = 8,
        WorkingDirItemFlag = 16,
    };

    FileTreeItem(const QString& path, FileTreeItem* parent);
    ~FileTreeItem();
    FileTreeItem(const FileTreeItem&) = delete;
    FileTreeItem& operator=(const FileTreeItem&) = delete;

    // Sets the path; a non-empty one also sets the name and the file and
    // folder flags from the disk (a missing path counts as a file).
    void setPath(const QString& path);
    QString path() const { return m_path; }
    QString name() const { return m_name; }
    int flags() const { return m_flags; }
    void setFlags(int flags) { m_flags = flags; }
    FileTreeItem* parent() const { return m_parent; }
    bool isPopulated() const { return m_populated; }
    FileTreeModel* model() const { return m_model; }
    void setModel(FileTreeModel* model) { m_model = model; }

    FileTreeItem* child(int row) const;
    int childCount() const { return int(m_children.size()); }
    // The row among the parent's children: 0 without a parent, -1 when the
    // parent does not hold the item.
    int row() const;
    QVariant data(int column) const;
    QModelIndex index() const;

    FileTreeItem* addChild(const QString& path);
    FileTreeItem* prependChild(const QString& path);
    void appendChild(FileTreeItem* item);
    bool removeChild(int row);
    void clearChildren();

    // Reads the folder's children from disk: subfolders, then the files
    // matching the name filters (all files for none); neither hidden.
    void populate(const QStringList& nameFilters);

  private:
    // The model moves freshly read children in with its notifications.
    friend class FileTreeModel;

    // A child just listed from disk, whose name and kind the listing gave.
    void addListedChild(const QString& path, const QString& name, int kindFlag);

    QString m_path;
    QString m_name;
    int m_flags = DefaultItemFlag;
    std::vector<FileTreeItem*> m_children;
    FileTreeItem* m_parent = nullptr;
    bool m_populated = false;
    FileTreeModel* m_model = nullptr;
};

Q_DECLARE_METATYPE(FileTreeItem*)
