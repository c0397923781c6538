// One HTTP request of the IDE (a GET of a file or a feed, or a POST of a JSON
// object) whose whole body is handed to the caller, in memory or written to
// a file as it arrives. A downloader has no parent: it reports `downloaded`
// then `finished` when the reply ends, on failures too, and then deletes
// itself with its temporary file. Callers tell success from failure by
// error(), httpStatusCode() or an empty body (or no saved file).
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
class SaveFile;
class TempFileSaver;
} // namespace Utils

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
    // the downloader. After streamToTemporaryFile, the file the body went to.
    QString saveToTemporaryFile(const QString& nameTemplate = QString());

    // Called before get(): the body goes to a file as it arrives, not into
    // memory (downloadedData() stays empty). saveTo writes a temporary file
    // beside path and renames it to path when the reply ended without error;
    // streamToTemporaryFile writes a new temporary file made from the
    // template, which saveToTemporaryFile returns once the reply ended
    // without error. A failed reply or write removes the file, so that no
    // partial body is ever left under the file's name; errorString() says
    // why.
    void saveTo(const QString& path);
    void streamToTemporaryFile(const QString& nameTemplate = QString());
    // The file that holds the whole body: saveTo's path or the streamed
    // temporary file; empty until the reply ended well.
    QString savedFileName() const { return savedName; }

  signals:
    void downloaded();
    void finished();
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);

  private slots:
    void fileDownloaded(QNetworkReply* pReply);

  private:
    // Writes what the streamed reply has brought so far.
    void receive();
    QNetworkRequest request() const;
    void track(QNetworkReply* pReply);
    bool streaming() const { return streamKind != StreamNone; }
    void openStream();
    void writeStream(const QByteArray& bytes);
    void closeStream(bool keep);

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
    // The file a streamed body goes to: the target of saveTo (written
    // through a temporary file beside it) or a temporary file of its own.
    enum StreamKind { StreamNone, StreamToTarget, StreamToTemporary };
    StreamKind streamKind = StreamNone;
    QString streamName; // saveTo's path or the temporary file's template
    std::unique_ptr<Utils::SaveFile> target;
    QString streamError;
    QString savedName;
    QNetworkReply* reply = nullptr;
    // The finished reply, asked for its status inside the handlers.
    QNetworkReply* finishedReply = nullptr;
};
