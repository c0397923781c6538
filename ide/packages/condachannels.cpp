// The channels every install, update and search names, conda's
// configuration file, the download account and the channels' index files.
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMutex>
#include <QtCore/QSettings>
#include <QtCore/QUrl>

#include "downloader/filedownloader.h"
#include "packages/condautils.h"
#include "packages/packageaddresses.h"
#include "packages/protectedsecret.h"

namespace CondaUtils {

namespace {

QString userKey() {
    return QStringLiteral("26/x64/PackageManager/AuthUser");
}

QString passwordKey() {
    return QStringLiteral("26/x64/PackageManager/AuthPassword");
}

struct AccountCache {
    QMutex mutex;
    bool loaded = false;
    Credentials account;
};

AccountCache& accountCache() {
    static AccountCache cache;
    return cache;
}

QString productChannelPath() {
    return PackageAddresses::repositoryHost() + QStringLiteral("/pkgs/orvik");
}

} // namespace

Credentials credentials() {
    AccountCache& cache = accountCache();
    QMutexLocker lock(&cache.mutex);
    if (!cache.loaded) {
        QSettings settings;
        cache.account.user = settings.value(userKey()).toString();
        cache.account.password = ProtectedSecret::reveal(settings.value(passwordKey()).toString());
        cache.loaded = true;
    }
    return cache.account;
}

void setCredentials(const QString& user, const QString& password) {
    {
        QSettings settings;
        settings.setValue(userKey(), user);
        settings.setValue(passwordKey(), ProtectedSecret::protect(password));
        settings.sync();
    }
    AccountCache& cache = accountCache();
    QMutexLocker lock(&cache.mutex);
    cache.loaded = false;
    cache.account = Credentials();
}

bool isSafeChannelText(const QString& text) {
    for (const QChar c : text)
        if (c == QLatin1Char('"') || c.category() == QChar::Other_Control) return false;
    return true;
}

QJsonDocument configGet(const QString& key) {
    return exec(QStringLiteral("config --env --get ") + key, condarcArgument);
}

bool configAppend(const QString& key, const QString& value) {
    if (!isSafeChannelText(value)) return false;
    return isSuccess(
        exec(QStringLiteral("config --env --append %1 \"%2\"").arg(key, value), condarcArgument));
}

bool configRemove(const QString& key, const QString& value) {
    if (!isSafeChannelText(value)) return false;
    return isSuccess(
        exec(QStringLiteral("config --env --remove %1 \"%2\"").arg(key, value), condarcArgument));
}

bool configRemoveKey(const QString& key) {
    return isSuccess(exec(QStringLiteral("config --env --remove-key ") + key, condarcArgument));
}

QStringList channels(bool withProductChannels, bool withDefault) {
    QStringList list;
    const QJsonDocument answer = configGet(QStringLiteral("channels"));
    if (!isSuccess(answer)) return list;
    const QJsonArray configured = answer.object()
                                      .value(QStringLiteral("get"))
                                      .toObject()
                                      .value(QStringLiteral("channels"))
                                      .toArray();
    const QString product = productChannelPath();
    if (withProductChannels) {
        const Credentials account = credentials();
        // The account goes in as URL user information, percent-encoded, so
        // that "@", ":" or "/" in it cannot change the host or the user.
        QString userInfo;
        if (!account.user.isEmpty() && !account.password.isEmpty())
            userInfo =
                QString::fromLatin1(QUrl::toPercentEncoding(account.user)) + QLatin1Char(':') +
                QString::fromLatin1(QUrl::toPercentEncoding(account.password)) + QLatin1Char('@');
        list << QStringLiteral("https://") + userInfo + product
             << QStringLiteral("https://") + PackageAddresses::repositoryHost() +
                    QStringLiteral("/pkgs/orvik-free");
    }
    for (const QJsonValue& value : configured) {
        // An entry that is no text, or an empty one, names no channel: it
        // would leave an empty slot in the dialog and a bare "-c" in every
        // command.
        const QString text = value.toString();
        if (text.isEmpty() || text == QLatin1String("default")) continue;
        if (text.contains(product)) continue;
        list << text;
    }
    if (withDefault) list << QStringLiteral("default");
    return list;
}

QString quotedArgument(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString channelOptions(bool withDefault) {
    const QStringList list = channels(true, withDefault);
    if (list.isEmpty()) return QString();
    QString options;
    for (const QString& channel : list) options += QStringLiteral(" -c ") + quotedArgument(channel);
    return options + QStringLiteral(" --override-channels ");
}

QString channelBaseUrl(const QString& channelUrl) {
    QStringList fields = channelUrl.split(QLatin1Char('/'));
    fields.removeLast();
    return fields.join(QLatin1Char('/'));
}

void fetchChannelData(const QString& channelUrl,
                      const std::function<void(const QJsonDocument&, const QString&)>& callback) {
    const QString address = channelUrl + QStringLiteral("/channeldata.json");
    auto* downloader = new FileDownloader(QUrl(address, QUrl::TolerantMode));
    QObject::connect(
        downloader, &FileDownloader::downloaded, downloader,
        [downloader, callback, address] {
            const QByteArray body = downloader->downloadedData();
            if (body.isEmpty()) {
                callback(QJsonDocument(), QStringLiteral("Invalid URL or no data returned"));
                return;
            }
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(body, &error);
            if (error.error != QJsonParseError::NoError)
                callback(QJsonDocument(), QStringLiteral("Failed to parse ") + address);
            else if (document.isObject())
                callback(document, QString());
            else
                callback(QJsonDocument(), QStringLiteral("Invalid json response."));
        },
        Qt::DirectConnection);
    downloader->get();
}

} // namespace CondaUtils
