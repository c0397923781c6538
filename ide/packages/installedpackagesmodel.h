// The packages of the active conda environment, one row each: name,
// installed version, the newest version conda would install, and channel.
// A package with a newer build is shown bold in its latest version and
// shaded.
#pragma once

#include <QtCore/QAbstractTableModel>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

class InstalledPackagesModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit InstalledPackagesModel(QObject* parent = nullptr);

    void setPackages(const QJsonArray& packages);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    QVariant displayValue(int row, int column) const;
    static QString versionKey(const QJsonObject& package);
    static bool hasUpdate(const QJsonObject& package);
    // The installed records with their "latest_version": the latest table's
    // entry for the name, else the record's own version key.
    static QJsonArray withLatestVersions(QJsonArray packages,
                                         const QHash<QString, QString>& latest);

  private:
    QJsonArray packages;
};
