// Every file the locate field can offer: the files under the project
// folders, under the library and source paths and under the working
// directory, each group replaced whole by a finished scan, shown merged as
// one sorted flat list without duplicates.
#pragma once

#include <QtCore/QAbstractItemModel>
#include <QtCore/QString>

#include <vector>

class LocateTreeModel : public QAbstractItemModel {
    Q_OBJECT

  public:
    enum { LocateDisplayPathRole = Qt::UserRole + 1, LocateFullPathRole = Qt::UserRole + 2 };

    explicit LocateTreeModel(QObject* parent = nullptr);
    ~LocateTreeModel() override;

    // Each takes the vector's contents over (the caller gets the old feed
    // back) and rebuilds the list.
    void setProjectFiles(std::vector<QString>& files);
    void setSourceFiles(std::vector<QString>& files);
    void setWorkingDirFiles(std::vector<QString>& files);
    std::vector<QString> sourceFiles() const { return m_sourceFiles; }
    void rebuild();

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    std::vector<QString> m_entries;
    std::vector<QString> m_projectFiles;
    std::vector<QString> m_sourceFiles;
    std::vector<QString> m_workingDirFiles;
};
