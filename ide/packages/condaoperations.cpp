// The package operations of the dialogs: queries run in the background and
// return conda's JSON; changes run under the output dialog.
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include "packages/condautils.h"

namespace CondaUtils {

QJsonDocument listPackages() {
    return exec(QStringLiteral("list"), condarcArgument);
}

QJsonDocument cleanCache() {
    return exec(QStringLiteral("clean -a -y"), condarcArgument);
}

QJsonDocument search() {
    return exec(QStringLiteral("search ") + channelOptions(false), condarcArgument);
}

SearchResult searchPackages() {
    return searchResultOf(search());
}

// Expects an object that maps each package name to an array of its entries; an answer that is no
// object gives an empty result. packages gets the last entry of each array, versions the versions
// in the array's order: entries 1.0, 1.0 and 1.1 yield the 1.1 entry and the list 1.0, 1.1.
SearchResult searchResultOf(const QJsonDocument& answer) {
    SearchResult result;
    if (!answer.isObject()) return result;
    const QJsonObject object = answer.object();
    // QJsonObject's keys come in ascending order.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QJsonArray entries = it.value().toArray();
        if (!entries.isEmpty()) result.packages.append(entries.last().toObject());
        QString previous;
        for (const QJsonValue& entry : entries) {
            const QString version = entry.toObject().value(QStringLiteral("version")).toString();
            // Only neighbours are compared, so a version is listed once as long as its entries
            // stand together. A leading entry without a version is dropped too, since it equals
            // the empty start value.
            if (version == previous) continue;
            result.versions[it.key()].append(version);
            previous = version;
        }
    }
    return result;
}

QJsonDocument updateJson(const QString& package) {
    return exec(QStringLiteral("update %1 -y %2").arg(package, channelOptions(true)),
                condarcArgument);
}

// The options take the package's place in the command: a dry run sends update --all --dry-run -y
// plus the channel options, which reports the plan and changes no package.
QJsonDocument updateAllJson(bool dryRun) {
    return updateJson(QStringLiteral("--all ") +
                      (dryRun ? QStringLiteral("--dry-run ") : QString()));
}

QHash<QString, QString> latestVersions() {
    return latestVersionsOf(updateAllJson(true));
}

// Maps each package name in the plan to its version and build: version 1.2.0 with build number 3
// becomes 1.2.0-3, and a missing build number counts as 0. Without the actions or LINK part the
// result is empty.
QHash<QString, QString> latestVersionsOf(const QJsonDocument& answer) {
    QHash<QString, QString> latest;
    if (answer.isNull() || answer.isEmpty()) return latest;
    const QJsonArray links = answer.object()
                                 .value(QStringLiteral("actions"))
                                 .toObject()
                                 .value(QStringLiteral("LINK"))
                                 .toArray();
    for (const QJsonValue& value : links) {
        const QJsonObject link = value.toObject();
        latest.insert(link.value(QStringLiteral("name")).toString(),
                      QStringLiteral("%1-%2")
                          .arg(link.value(QStringLiteral("version")).toString())
                          .arg(link.value(QStringLiteral("build_number")).toInt(0)));
    }
    return latest;
}

// Unlike updateJson(), this shows the run in the output dialog and returns its exit code: 0 for
// success, -1 for a run that never started or timed out.
int updatePackage(const QString& package, QWidget* parent) {
    return raw_callback(QStringLiteral("update %1 -y %2").arg(package, channelOptions(true)),
                        parent, condarcArgument);
}

int updateAllPackages(QWidget* parent) {
    return updatePackage(QStringLiteral("--all"), parent);
}

int installPackage(const QString& package, QWidget* parent) {
    return raw_callback(QStringLiteral("install %1 -y %2").arg(package, channelOptions(false)),
                        parent, condarcArgument);
}

int removePackage(const QString& package, QWidget* parent) {
    return raw_callback(QStringLiteral("remove %1 -y").arg(package), parent, condarcArgument);
}

} // namespace CondaUtils
