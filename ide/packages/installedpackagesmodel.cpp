/*
 * Serves an array of conda package records to a table view, one JSON object per row. The version
 * key, version and build number joined by a dash, ties it together: it is shown as the installed
 * version, stands in for an unknown latest version, and decides whether a row is marked as having
 * an update. Records are expected to pass through withLatestVersions before setPackages, since
 * data only reads the "latest_version" stored in them.
 */
#include "packages/installedpackagesmodel.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

InstalledPackagesModel::InstalledPackagesModel(QObject* parent) : QAbstractTableModel(parent) {}

// The array must change between the two reset calls: attached views then drop their old indexes
// and read the row count again.
void InstalledPackagesModel::setPackages(const QJsonArray& array) {
    beginResetModel();
    packages = array;
    endResetModel();
}

int InstalledPackagesModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children, so a valid parent reports no rows; only the invisible root holds the
    // table.
    return parent.isValid() ? 0 : packages.size();
}

int InstalledPackagesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant InstalledPackagesModel::headerData(int section, Qt::Orientation orientation,
                                            int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    switch (section) {
    case 0:
        return QStringLiteral("Name");
    case 1:
        return QStringLiteral("Version");
    case 2:
        return QStringLiteral("Latest Version");
    case 3:
        return QStringLiteral("Channel");
    default:
        return {};
    }
}

// Version "1.2" with build_number 3 gives "1.2-3"; without a numeric build_number the key ends in
// "-0".
QString InstalledPackagesModel::versionKey(const QJsonObject& package) {
    return QStringLiteral("%1-%2")
        .arg(package.value(QStringLiteral("version")).toString())
        .arg(package.value(QStringLiteral("build_number")).toInt(0));
}

// The two texts are compared for difference, not order, so "latest_version" has to be in the form
// versionKey builds. A record without one counts as up to date.
bool InstalledPackagesModel::hasUpdate(const QJsonObject& package) {
    const QString latest = package.value(QStringLiteral("latest_version")).toString();
    return !latest.isEmpty() && latest != versionKey(package);
}

QJsonArray InstalledPackagesModel::withLatestVersions(QJsonArray packages,
                                                      const QHash<QString, QString>& latest) {
    for (int i = 0; i < packages.size(); ++i) {
        // toObject gives a copy, so the changed record has to be put back with replace below.
        QJsonObject package = packages.at(i).toObject();
        const QString name = package.value(QStringLiteral("name")).toString();
        package.insert(QStringLiteral("latest_version"), latest.value(name, versionKey(package)));
        packages.replace(i, package);
    }
    return packages;
}

QVariant InstalledPackagesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= packages.size()) return {};
    const QJsonValue value = packages.at(index.row());
    if (!value.isObject()) return {};
    const QJsonObject package = value.toObject();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case 0:
            return package.value(QStringLiteral("name")).toString();
        case 1:
            return versionKey(package);
        case 2:
            return package.value(QStringLiteral("latest_version")).toString();
        case 3:
            return package.value(QStringLiteral("base_url")).toString();
        default:
            return {};
        }
    case Qt::FontRole:
        if (index.column() == 2 && hasUpdate(package)) {
            QFont font;
            font.setWeight(75);
            return font;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == 1 || index.column() == 2)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        if (hasUpdate(package)) {
            QColor colour(Qt::darkGreen);
            colour.setAlphaF(0.1);
            return colour;
        }
        return {};
    default:
        return {};
    }
}

// Lets callers read a cell's text by position; a position outside the table yields an invalid
// index and so an empty value.
QVariant InstalledPackagesModel::displayValue(int row, int column) const {
    return data(index(row, column), Qt::DisplayRole);
}
