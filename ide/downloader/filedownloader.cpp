#include "downloader/filedownloader.h"

#include "common/idehelpers.h"
#include "preferences/preferencesdata.h"
#include "framework/utils/filesaver.h"
#include "framework/utils/savefile.h"
#include "framework/version.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxyFactory>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace {
// A reply reaches fileDownloaded through a queued connection only with its
// meta-type known; moc cannot register it, since the header names the class
// without its definition.
[[maybe_unused]] const int replyTypeId = qRegisterMetaType<QNetworkReply*>("QNetworkReply*");

// A saver's failure: the message with the saver's folder and its reason.
QString saverFailure(const QString& message, const Utils::FileSaverBase& saver) {
    return message.arg(nativeDirPathFromInfo(QFileInfo(saver.fileName())), saver.errorString());
}

// A failure to write a named target.
QString targetFailure(const QString& path, const QString& reason) {
    return FileDownloader::tr("Could not write %1: %2").arg(QDir::toNativeSeparators(path), reason);
}
} // namespace

FileDownloader::FileDownloader(const QUrl& url, const QHash<QByteArray, QByteArray>& headers)
    : networkManager(std::make_unique<QNetworkAccessManager>()), url(url), headers(headers) {
    connect(networkManager.get(), &QNetworkAccessManager::finished, this,
            &FileDownloader::fileDownloaded);
    if (PreferencesData::instance().value(PreferencesData::OptUseSystemProxy, false).toBool()) {
        const QList<QNetworkProxy> proxies =
            QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
        if (!proxies.isEmpty()) networkManager->setProxy(proxies.first());
    }
}

FileDownloader::~FileDownloader() {
    // Unfinished replies go with the manager, before the saver removes its
    // file; an unfinished body never reaches its target.
    networkManager.reset();
    if (target) target->rollback();
}

QNetworkRequest FileDownloader::request() const {
    QNetworkRequest request(url);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key(), it.value());
    request.setRawHeader("User-Agent",
                         QStringLiteral("ORVIK / %1").arg(orvik::VERSION_MAJOR).toUtf8());
    // Redirects are followed, but never from HTTPS down to plain HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

void FileDownloader::track(QNetworkReply* pReply) {
    reply = pReply;
    connect(pReply, &QNetworkReply::downloadProgress, this, &FileDownloader::downloadProgress);
}

void FileDownloader::get() {
    openStream();
    track(networkManager->get(request()));
    if (streaming()) {
        // A bounded buffer, drained as it fills: the network thread reuses
        // its memory instead of mapping fresh pages for every part, which
        // took a third of the time of a large download.
        reply->setReadBufferSize(1 << 20);
        connect(reply, &QIODevice::readyRead, this, &FileDownloader::receive);
    }
}

void FileDownloader::saveTo(const QString& path) {
    streamKind = StreamToTarget;
    streamName = path;
}

void FileDownloader::streamToTemporaryFile(const QString& nameTemplate) {
    streamKind = StreamToTemporary;
    streamName = nameTemplate;
}

void FileDownloader::openStream() {
    if (streamKind == StreamToTarget) {
        target = std::make_unique<Utils::SaveFile>(streamName);
        // Each part goes to the disk as it arrives: the parts are large, and
        // a second buffer would only copy them.
        if (!target->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            streamError = targetFailure(streamName, target->errorString());
            target.reset();
        }
    } else if (streamKind == StreamToTemporary) {
        saver = std::make_unique<Utils::TempFileSaver>(streamName);
        if (saver->hasError()) {
            streamError = saverFailure(tr("Could not create temporary file in %1: %2"), *saver);
            saver.reset();
        }
    }
}

void FileDownloader::writeStream(const QByteArray& bytes) {
    if (!streamError.isEmpty() || bytes.isEmpty()) return;
    if (target) {
        if (target->write(bytes) != bytes.size())
            streamError = targetFailure(streamName, target->errorString());
    } else if (saver) {
        if (!saver->write(bytes) || !saver->file()->flush())
            streamError = saverFailure(tr("Could not write to temporary file in %1: %2"), *saver);
    }
}

void FileDownloader::receive() {
    auto* source = qobject_cast<QNetworkReply*>(sender());
    if (!source) return;
    writeStream(source->readAll());
    // A file that cannot take the body ends the download.
    if (!streamError.isEmpty() && source == reply) abort();
}

void FileDownloader::closeStream(bool keep) {
    keep = keep && streamError.isEmpty();
    if (target) {
        if (keep && !target->commit())
            streamError = targetFailure(streamName, target->errorString());
        if (!keep || !streamError.isEmpty())
            target->rollback();
        else
            savedName = streamName;
        target.reset();
    } else if (saver) {
        if (keep && !saver->finalize())
            streamError = saverFailure(tr("Could not close temporary file in %1: %2"), *saver);
        if (keep && streamError.isEmpty())
            savedName = temporaryFileName = saver->fileName();
        else
            saver.reset();
    }
}

void FileDownloader::postJson(const QVariantHash& object) {
    headers.insert("Content-Type", "application/json");
    const QByteArray body =
        QJsonDocument(QJsonObject::fromVariantHash(object)).toJson(QJsonDocument::Compact);
    track(networkManager->post(request(), body));
}

void FileDownloader::abort() {
    if (!reply) return;
    QNetworkReply* aborted = reply;
    reply = nullptr;
    aborted->abort();
}

QJsonDocument FileDownloader::jsonDocument(QJsonParseError* parseError) const {
    return QJsonDocument::fromJson(data, parseError);
}

int FileDownloader::httpStatusCode() const {
    QNetworkReply* current = finishedReply ? finishedReply : reply;
    if (!current) return 0;
    return current->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

void FileDownloader::fileDownloaded(QNetworkReply* pReply) {
    networkError = pReply->error();
    errorText = pReply->errorString();
    if (streaming()) {
        // A failed reply's body (an error page, a part) is never kept.
        if (networkError == QNetworkReply::NoError) writeStream(pReply->readAll());
        closeStream(networkError == QNetworkReply::NoError);
        if (!streamError.isEmpty()) errorText = streamError;
    } else {
        data = pReply->readAll();
    }
    finishedReply = pReply;
    pReply->deleteLater();
    emit downloaded();
    emit finished();
    finishedReply = nullptr;
    if (reply == pReply) reply = nullptr;
    deleteLater();
}

QString FileDownloader::saveToTemporaryFile(const QString& nameTemplate) {
    if (!temporaryFileName.isEmpty()) return temporaryFileName;
    if (data.isEmpty()) return QString();
    saver = std::make_unique<Utils::TempFileSaver>(nameTemplate);
    // A failed file is removed with its saver, and its name never recorded:
    // a later call must not hand out a half-written file.
    const auto fail = [&](const QString& message) {
        errorText = saverFailure(message, *saver);
        saver.reset();
        return QString();
    };
    if (saver->hasError()) return fail(tr("Could not create temporary file in %1: %2"));
    saver->write(data);
    if (saver->hasError()) return fail(tr("Could not write to temporary file in %1: %2"));
    if (!saver->finalize()) return fail(tr("Could not close temporary file in %1: %2"));
    temporaryFileName = saver->fileName();
    return temporaryFileName;
}
