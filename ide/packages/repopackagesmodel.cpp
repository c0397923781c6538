/*
 * Serves a JSON array of packages as a four-column table and fills the description column from
 * per-channel metadata that arrives later. setPackages shows the rows at once and starts a fetch
 * for each channel base not yet cached; storeChannelData caches the results and counts them down.
 * When the last one is in, the descriptions are refreshed and loadedMetadata is emitted. Cells
 * look their summary up in the cache each time they are asked for, so nothing is copied into the
 * rows.
 */
#include "packages/repopackagesmodel.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

#include "packages/condautils.h"

RepoPackagesModel::RepoPackagesModel(QObject* parent) : QAbstractTableModel(parent) {}

int RepoPackagesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : packages.size();
}

int RepoPackagesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant RepoPackagesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    switch (section) {
    case 0:
        return QStringLiteral("Name");
    case 1:
        return QStringLiteral("Version");
    case 2:
        return QStringLiteral("Description");
    case 3:
        return QStringLiteral("Channel");
    default:
        return {};
    }
}

QVariant RepoPackagesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= packages.size()) return {};
    const QJsonValue value = packages.at(index.row());
    // An array element that is not an object still counts as a row, but its cells are blank.
    if (!value.isObject()) return {};
    const QJsonObject package = value.toObject();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case 0:
            return package.value(QStringLiteral("name")).toString();
        case 1:
            return package.value(QStringLiteral("version")).toString();
        case 2:
            return metadataField(package, QStringLiteral("summary"));
        case 3:
            return package.value(QStringLiteral("channel")).toString();
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        if (index.column() == 1) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        if (package.value(QStringLiteral("installed_local")).toBool()) {
            QColor colour(Qt::green);
            colour.setAlphaF(0.2);
            return colour;
        }
        return {};
    default:
        return {};
    }
}

QVariant RepoPackagesModel::displayValue(int row, int column) const {
    return data(index(row, column), Qt::DisplayRole);
}

QJsonObject RepoPackagesModel::metadataFor(const QJsonObject& package, QString* error) const {
    const QString base =
        CondaUtils::channelBaseUrl(package.value(QStringLiteral("channel")).toString());
    QJsonDocument document;
    {
        // The lock covers only taking the document out; the lookup below works on the local copy.
        // A base not in the cache gives a null document.
        QMutexLocker lock(&mutex);
        document = metadata.value(base);
    }
    if (document.isNull() || document.isEmpty()) {
        if (error) *error = QStringLiteral("Error processing channeldata.json");
        return {};
    }
    const QJsonObject entry = document.object()
                                  .value(QStringLiteral("packages"))
                                  .toObject()
                                  .value(package.value(QStringLiteral("name")).toString())
                                  .toObject();
    // A missing entry is returned as an empty object, with the reason in error if the caller
    // passed one.
    if (entry.isEmpty() && error)
        *error = QStringLiteral("Package metadata not found in channeldata.json");
    return entry;
}

QVariant RepoPackagesModel::metadataField(const QJsonObject& package, const QString& field) const {
    QString error;
    const QJsonObject entry = metadataFor(package, &error);
    // The error text becomes the field's value, so a description cell shows it while its channel's
    // data is still being fetched or after the fetch failed.
    if (!error.isEmpty()) return error;
    return entry.value(field).toVariant();
}

QJsonObject RepoPackagesModel::metadataAt(int row) const {
    if (row < 0 || row >= packages.size()) return {};
    return metadataFor(packages.at(row).toObject());
}

void RepoPackagesModel::clearMetadata() {
    // Only the cache is emptied: the countdown goes on, and a fetch under way still stores its
    // result.
    QMutexLocker lock(&mutex);
    metadata.clear();
}

void RepoPackagesModel::setPackages(const QJsonArray& array) {
    beginResetModel();
    packages = array;
    endResetModel();
    if (packages.isEmpty()) return;
    QStringList bases;
    {
        QMutexLocker lock(&mutex);
        for (const QJsonValue& value : packages) {
            if (!value.isObject()) continue;
            const QString base = CondaUtils::channelBaseUrl(
                value.toObject().value(QStringLiteral("channel")).toString());
            // One fetch serves all packages of a base: rows with bases A, A and B, where B is
            // cached, leave only A to fetch and a count of 1.
            if (metadata.contains(base) || bases.contains(base)) continue;
            bases << base;
        }
        // The count is set before the first fetch starts, so that even a callback run at once
        // finds it. The lock ends with this block because storeChannelData takes the same
        // non-recursive mutex.
        pendingDownloads = bases.size();
        ++listGeneration;
    }
    if (bases.isEmpty()) {
        // With everything cached the signal comes before setPackages returns, so listeners must be
        // connected beforehand.
        emit loadedMetadata();
        return;
    }
    const quint64 list = listGeneration;
    // The callbacks hold the model weakly: a result that arrives after the
    // model is gone is dropped.
    QPointer<RepoPackagesModel> self(this);
    for (const QString& base : bases)
        CondaUtils::fetchChannelData(
            base, [self, list, base](const QJsonDocument& document, const QString& error) {
                if (self) self->storeChannelData(list, base, document, error);
            });
}

void RepoPackagesModel::storeChannelData(quint64 list, const QString& base,
                                         const QJsonDocument& document, const QString& error) {
    bool done = false;
    {
        QMutexLocker lock(&mutex);
        // A failed fetch is not cached, so the next setPackages tries that base again, but it
        // still counts down below; otherwise the wait would never end.
        if (error.isEmpty()) metadata.insert(base, document);
        // With two fetches pending, the first result leaves 1 and the second reaches 0 and sets
        // done.
        if (list == listGeneration && pendingDownloads > 0) done = --pendingDownloads == 0;
    }
    // The mutex is released by now, as it must be: a view may answer dataChanged by calling data,
    // which locks it again in metadataFor.
    if (!done) return;
    // The rows stay (and so do the selection and the current row); only the
    // descriptions change.
    if (!packages.isEmpty()) emit dataChanged(index(0, 2), index(packages.size() - 1, 2));
    emit loadedMetadata();
}
