/*
 * Keeps one record per feed address and fills it from that address's JSON document. The setters
 * store what the caller knows, a check sends an asynchronous request, and replyFinished passes the
 * body to readFeed, which compares versions and writes the result into the same record.
 * checkingFinished then tells listeners that the getters hold the new result. The running version
 * has to be set before the reply arrives, because the comparison is made at that moment and is not
 * repeated.
 */
#include "qsimpleupdater.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

QSimpleUpdater::QSimpleUpdater(QObject* parent) : QObject(parent) {}

QSimpleUpdater* QSimpleUpdater::getInstance() {
    // Made on the first call and not deleted, so the pointer stays valid until the process ends.
    static QSimpleUpdater* updater = new QSimpleUpdater;
    return updater;
}

void QSimpleUpdater::setModuleVersion(const QString& url, const QString& version) {
    m_feeds[url].moduleVersion = version;
}
void QSimpleUpdater::setUseCustomInstallProcedures(const QString& url, bool custom) {
    m_feeds[url].customInstall = custom;
}
void QSimpleUpdater::setNotifyOnUpdate(const QString& url, bool notify) {
    m_feeds[url].notifyOnUpdate = notify;
}
QString QSimpleUpdater::getModuleVersion(const QString& url) const {
    // value() gives a default record for an unknown address and adds none, so the getters leave
    // the map unchanged; notifyOnUpdate is then true.
    return m_feeds.value(url).moduleVersion;
}
bool QSimpleUpdater::getUseCustomInstallProcedures(const QString& url) const {
    return m_feeds.value(url).customInstall;
}
bool QSimpleUpdater::getNotifyOnUpdate(const QString& url) const {
    return m_feeds.value(url).notifyOnUpdate;
}
bool QSimpleUpdater::getUpdateAvailable(const QString& url) const {
    return m_feeds.value(url).updateAvailable;
}
QString QSimpleUpdater::getLatestVersion(const QString& url) const {
    return m_feeds.value(url).latestVersion;
}
QString QSimpleUpdater::getDownloadUrl(const QString& url) const {
    return m_feeds.value(url).downloadUrl;
}
QString QSimpleUpdater::getChangelog(const QString& url) const {
    return m_feeds.value(url).changelog;
}
QString QSimpleUpdater::getCheckError(const QString& url) const {
    return m_feeds.value(url).checkError;
}

// Compares numbers, not text: "1.10" is newer than "1.9" because 10 > 9, and "1.2" equals "1.2.0".
// A part that is no number counts as 0.
int QSimpleUpdater::compareVersions(const QString& a, const QString& b) {
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (int i = 0; i < qMax(left.size(), right.size()); ++i) {
        const qlonglong x = i < left.size() ? left.at(i).toLongLong() : 0;
        const qlonglong y = i < right.size() ? right.at(i).toLongLong() : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool QSimpleUpdater::readFeed(const QString& url, const QByteArray& document) {
    Feed& feed = m_feeds[url];
    // The old result goes first, so each early return below leaves "no update" and not the answer
    // of an earlier check.
    feed.updateAvailable = false;
    feed.latestVersion.clear();
    feed.downloadUrl.clear();
    feed.changelog.clear();
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) return false;
    const QJsonObject entry = json.object()
                                  .value(QStringLiteral("updates"))
                                  .toObject()
                                  .value(QStringLiteral("linux"))
                                  .toObject();
    if (entry.isEmpty()) return false;
    feed.latestVersion = entry.value(QStringLiteral("latest-version")).toString();
    feed.downloadUrl = entry.value(QStringLiteral("download-url")).toString();
    feed.changelog = entry.value(QStringLiteral("changelog")).toString();
    // With no module version set, the empty text compares as 0, so a feed version above 0 counts
    // as an update.
    feed.updateAvailable = !feed.latestVersion.isEmpty() &&
                           compareVersions(feed.latestVersion, feed.moduleVersion) > 0;
    return true;
}

void QSimpleUpdater::checkForUpdates(const QString& url) {
    if (!m_network) m_network = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    // The lambda carries the address as the caller gave it, so after a redirect the result still
    // lands in the record the setters filled.
    connect(reply, &QNetworkReply::finished, this,
            [this, url, reply] { replyFinished(url, reply); });
}

void QSimpleUpdater::replyFinished(const QString& url, QNetworkReply* reply) {
    // The reply is still emitting its signal here, so its deletion waits for the event loop.
    reply->deleteLater();
    if (reply->error() == QNetworkReply::NoError) {
        readFeed(url, reply->readAll());
        m_feeds[url].checkError.clear();
    } else {
        // An empty document is not valid JSON, so this call only clears the result of the previous
        // check.
        readFeed(url, QByteArray());
        m_feeds[url].checkError = reply->errorString();
    }
    emit checkingFinished(url);
}
