/*
 * Supplies the addresses used by the package manager, read from the settings at each call with a
 * built-in fallback, so a changed setting takes effect without a restart.
 */
#include "packages/packageaddresses.h"

#include <QtCore/QSettings>
#include <QtCore/QUrl>

namespace PackageAddresses {

namespace {

QString setting(const char* name, const char* fallback) {
    QSettings settings;
    QString value =
        settings.value(settingsKey(QLatin1String(name)), QLatin1String(fallback)).toString();
    while (value.endsWith(QLatin1Char('/'))) value.chop(1);
    return value;
}

} // namespace

QString settingsKey(const QString& name) {
    return QStringLiteral("26/x64/PackageManager/") + name;
}

QString repositoryAddress() {
    return setting("RepositoryAddress", "https://repo.tavmor.com");
}

QString repositoryHost() {
    const QUrl url(repositoryAddress());
    const QString host = url.host();
    return url.port() > 0 ? host + QLatin1Char(':') + QString::number(url.port()) : host;
}

QString installerAddress() {
    return setting("InstallerAddress", "https://repo.anaconda.com");
}

QString makerSite() {
    return setting("MakerSite", "https://www.tavmor.com");
}

QString supportAddress() {
    return setting("SupportAddress", "support@tavmor.com");
}

QString salesAddress() {
    return setting("SalesAddress", "sales@tavmor.com");
}

QString publicRepositoryPrefix() {
    return setting("PublicRepositoryPrefix", "repo.anaconda");
}

QString messageBoxTitle() {
    return QStringLiteral("ORVIK %1.%2").arg(26).arg(1);
}

} // namespace PackageAddresses
