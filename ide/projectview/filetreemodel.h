// The model of the project tree: one top-level row per project folder, and
// optionally a first row for the working directory, each read from disk
// lazily, when a view expands it or the project view refreshes it.
#pragma once

#include <QtCore/QAbstractItemModel>
#include <QtCore/QStringList>

#include "projectview/filetreeitem.h"

class FileTreeModel : public QAbstractItemModel {
    Q_OBJECT

  public:
    explicit FileTreeModel(QObject* parent = nullptr);
    ~FileTreeModel() override;

    FileTreeItem* rootItem() const { return m_root; }
    FileTreeItem* topLevelItem(int row) const { return m_root->child(row); }
    QModelIndex indexForItem(const FileTreeItem* item) const;
    FileTreeItem* itemForIndex(const QModelIndex& index) const;

    // A new top-level row for the path, at the end, not read yet.
    FileTreeItem* appendTopLevelPath(const QString& path);
    bool removeItemRow(int row, const QModelIndex& parent);
    void setShowCurrentWorkingDir(bool show);
    void setNameFilters(const QStringList& filters) { m_nameFilters = filters; }
    QStringList nameFilters() const { return m_nameFilters; }
    // Reads the item's folder from disk (its old children removed and the
    // new ones inserted, each announced), then emits itemRefreshed.
    void readItem(FileTreeItem* item);
    void refreshItem(const QModelIndex& index);
    void refreshAll();

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void fetchMore(const QModelIndex& parent) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  signals:
    void itemRefreshed(FileTreeItem* item);

  private:
    FileTreeItem* m_root;
    QStringList m_nameFilters;
};
