// One HTTP request of the IDE (a GET of a file or a feed, or a POST of a JSON
// object) whose whole body is handed to the caller. A downloader has no
// parent: it reports `downloaded` then `finished` when the reply ends, on
// failures too, and then deletes itself with its temporary file. Callers
// tell success from failure by error(), httpStatusCode() or an empty body.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtCore/QVariantHash>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
struct QJsonParseError;

namespace Utils {
class TempFileSaver;
}

class FileDownloader : public QObject {
    Q_OBJECT

  public:
    FileDownloader(const QUrl& url, const QHash<QByteArray, QByteArray>& headers = {});
    ~FileDownloader() override;

    void get();
    void postJson(const QVariantHash& object);
    void abort();

    QByteArray downloadedData() const { return data; }
    QJsonDocument jsonDocument(QJsonParseError* parseError = nullptr) const;
    int httpStatusCode() const;
    int error() const { return networkError; }
    QString errorString() const { return errorText; }

    // Writes the body once to a temporary file and returns its path, or an
    // empty text (errorString() then says why). The file lives as long as
    // the downloader.
    QString saveToTemporaryFile(const QString& nameTemplate = QString());

  signals:
    void downloaded();
    void finished();
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);

  private slots:
    void fileDownloaded(QNetworkReply* pReply);

  private:
    QNetworkRequest request() const;
    void track(QNetworkReply* pReply);

    // Each downloader has its own manager: its own connection cache and
    // proxy. Held through a pointer so that users' headers need no network
    // module.
    std::unique_ptr<QNetworkAccessManager> networkManager;
    QUrl url;
    QHash<QByteArray, QByteArray> headers;
    QByteArray data;
    int networkError = 0;
    QString errorText;
    std::unique_ptr<Utils::TempFileSaver> saver;
    QString temporaryFileName;
    QNetworkReply* reply = nullptr;
    // The finished reply, asked for its status inside the handlers.
    QNetworkReply* finishedReply = nullptr;
};
