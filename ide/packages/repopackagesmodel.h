// What the configured channels offer: one row per package with its name,
// version, summary and channel, installed ones shaded. The summaries come
// from each channel's channeldata.json, fetched once per channel and kept
// until the cache is cleared.
#pragma once

#include <QtCore/QAbstractTableModel>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMutex>

class RepoPackagesModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit RepoPackagesModel(QObject* parent = nullptr);

    void setPackages(const QJsonArray& packages);
    void clearMetadata();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    QVariant displayValue(int row, int column) const;
    QJsonObject metadataFor(const QJsonObject& package, QString* error = nullptr) const;
    QVariant metadataField(const QJsonObject& package, const QString& field) const;
    QJsonObject metadataAt(int row) const;
    int pendingDownloadCount() const { return pendingDownloads; }

  signals:
    void loadedMetadata();

  private:
    void storeChannelData(quint64 list, const QString& base, const QJsonDocument& document,
                          const QString& error);

    QJsonArray packages;
    QHash<QString, QJsonDocument> metadata;
    qint32 pendingDownloads = 0;
    // Counts the package lists: results fetched for an earlier list are kept
    // but never end the wait of a later one.
    quint64 listGeneration = 0;
    mutable QMutex mutex;
};
