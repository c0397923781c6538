// FileDownloader against a loopback HTTP server of the test: a body, a
// followed redirect, a 404, an aborted slow reply, a JSON post, the proxy
// preference, and the temporary file that lives exactly as long as the
// downloader and is never left half-written.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include "downloader/filedownloader.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"

namespace {

// The preferences store reads real settings: a home of its own, set before
// the application object exists.
QTemporaryDir& scratchHome() {
    // The directory is created on the first call, so it is ready for the static initializer below.
    // As a static it outlives every test, and QTemporaryDir removes it when the program exits.
    static QTemporaryDir dir;
    return dir;
}

// The lambda runs while statics are initialized, before main. qputenv and the two static
// QCoreApplication setters need no application instance.
const bool environmentReady = [] {
    qputenv("HOME", scratchHome().path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (scratchHome().path() + "/config").toLocal8Bit());
    // A proxy set in the surrounding environment would otherwise decide where loopback requests go
    // once the system proxy is in use. systemProxyWhenPreferred sets http_proxy itself.
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    qunsetenv("no_proxy");
    QCoreApplication::setOrganizationName(QStringLiteral("OrvikTests"));
    QCoreApplication::setApplicationName(QStringLiteral("downloader"));
    return true;
}();

struct Request {
    QByteArray head; // request line and headers
    QByteArray body;
    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& line : head.split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

// A body of 3 MiB, larger than the buffer a streamed reply reads through,
// whose every line differs.
QByteArray bigBody() {
    QByteArray body;
    // The shift binds tighter than the comparison, so the loop runs until the size reaches 3 *
    // 1048576 = 3145728 bytes and may pass it by part of the last line. The result is the same on
    // each call, which lets the test data and the server build the body independently and still
    // compare equal.
    for (int i = 0; body.size() < 3 << 20; ++i) body += "line " + QByteArray::number(i) + "\n";
    return body;
}

// A minimal HTTP/1.1 server: one request per connection, answered by path.
// As a proxy it answers every request itself and records its request line.
class LoopbackServer : public QObject {
  public:
    explicit LoopbackServer(const QByteArray& name) : name(name) {
        // With no port given the system picks a free one, so several servers can run at once.
        // url() and port() are meaningful only after this call.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the queue is
            // drained until it returns null.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    quint16 port() const { return server.serverPort(); }

    // Complete requests in order of arrival. Each is added before its answer is written, so a test
    // that has seen the reply also finds the request here. A followed redirect adds two entries.
    QList<Request> requests;

  private:
    // Collects one request per socket, since TCP may deliver it in any number of pieces. It
    // returns and waits for the next readyRead until the blank line after the headers has arrived,
    // and then until the body is as long as Content-Length says. A POST of "{}" with length 2 is
    // held back while only its headers are there; a GET without that header yields 0 and passes at
    // once.
    void read(QTcpSocket* socket) {
        QByteArray& buffer = buffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        Request request{buffer.left(end), buffer.mid(end + 4)};
        const int length = request.header("Content-Length").toInt();
        if (request.body.size() < length) return;
        // This ends the life of the reference buffer. Nothing below may use it; request holds its
        // own copies of head and body.
        buffers.remove(socket);
        requests << request;
        answer(socket, request);
    }

    // Sends a complete response and closes. Content-Length is taken from the body, 8 for "not
    // here", and each line in extra must bring its own "\r\n", because the next "\r\n" is the
    // blank line that ends the headers.
    static void reply(QTcpSocket* socket, const QByteArray& status, const QByteArray& body,
                      const QByteArray& extra = {}) {
        socket->write("HTTP/1.1 " + status +
                      "\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n" + extra + "\r\n" + body);
        // disconnectFromHost() closes only after pending bytes are written, so even the 3 MiB body
        // goes out whole.
        socket->disconnectFromHost();
    }

    void answer(QTcpSocket* socket, const Request& request) {
        const QByteArray line = request.head.left(request.head.indexOf("\r\n"));
        // The second word of the request line: "/file" in "GET /file HTTP/1.1". A client talking
        // to a proxy sends the whole URL there, which is why the proxy case is decided before the
        // paths are compared. value(1) gives an empty array if there is no second word, and that
        // ends in the 404.
        const QByteArray path = line.split(' ').value(1);
        if (name == "proxy") return reply(socket, "200 OK", "via proxy " + path);
        if (path == "/file") return reply(socket, "200 OK", "hello, file\n");
        if (path == "/redirect")
            return reply(socket, "302 Found", "", "Location: " + url("/file").toLatin1() + "\r\n");
        if (path == "/post") return reply(socket, "200 OK", "{\"ok\":true}");
        if (path == "/big") return reply(socket, "200 OK", bigBody());
        if (path == "/slow") {
            // A head and a first part; the rest never comes.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\npartial");
            // The socket stays open with 7 of the 1000000 announced bytes sent, so the reply
            // cannot complete and the client has to end it.
            return;
        }
        reply(socket, "404 Not Found", "not here");
    }

    QByteArray name;
    QTcpServer server;
    // The unfinished input of each connection; an entry is dropped once its request is complete.
    QHash<QTcpSocket*, QByteArray> buffers;
};

// A failed QVERIFY records the failure but returns only from this helper, not from the calling
// test. The file is flushed and closed on return, when QFile is destroyed.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a caller sees inside its handlers of downloaded and finished.
struct Outcome {
    QStringList signalOrder;
    // -1 means that no handler ran. It differs from NoError, which is 0, and from the status 0
    // expected when no HTTP response came.
    int error = -1;
    int status = -1;
    QByteArray body;
    QString savedPath;
    bool savedExistedInHandler = false;
    QByteArray savedContent;
};

// Copies the results out while the downloader is alive, since it deletes itself after finishing.
// The handlers write through the plain pointer outcome, which therefore has to outlive the
// downloader. With save set, the handler also asks for the temporary file and reads it on the
// spot, because the file goes away with the downloader.
void watch(FileDownloader* downloader, Outcome* outcome, bool save = false) {
    QObject::connect(downloader, &FileDownloader::downloaded, [downloader, outcome, save] {
        outcome->signalOrder << QStringLiteral("downloaded");
        outcome->error = downloader->error();
        outcome->status = downloader->httpStatusCode();
        outcome->body = downloader->downloadedData();
        if (!save) return;
        outcome->savedPath = downloader->saveToTemporaryFile();
        QFile file(outcome->savedPath);
        outcome->savedExistedInHandler = file.exists();
        if (file.open(QIODevice::ReadOnly)) outcome->savedContent = file.readAll();
        // A second save gives the same file without writing it again.
        QCOMPARE(downloader->saveToTemporaryFile(), outcome->savedPath);
    });
    QObject::connect(downloader, &FileDownloader::finished,
                     [outcome] { outcome->signalOrder << QStringLiteral("finished"); });
}

} // namespace

// Most tests share one shape: start a server, create a downloader with new, attach watch(), start
// the request and wait until the QPointer turns null. That wait runs the event loop, which serves
// both the client and the server in this thread. Afterwards only values copied by the handlers can
// be checked.
class FileDownloaderTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test function and each data row, so the proxy preference switched on by
    // systemProxyWhenPreferred does not carry over into the next test.
    void init() {
        PreferencesData::instance().setRunValue(PreferencesData::OptUseSystemProxy, false);
    }

    void replies_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("200") << "/file" << int(QNetworkReply::NoError) << 200
                             << QByteArray("hello, file\n");
        // The expected status is that of the final response, 200, and not the 302 that led to it.
        QTest::newRow("302 followed")
            << "/redirect" << int(QNetworkReply::NoError) << 200 << QByteArray("hello, file\n");
        // An HTTP error still delivers its body, so the server's text is expected along with the
        // error code.
        QTest::newRow("404") << "/missing" << int(QNetworkReply::ContentNotFoundError) << 404
                             << QByteArray("not here");
    }

    void replies() {
        QFETCH(QString, path);
        QFETCH(int, error);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        LoopbackServer server("web");
        Outcome outcome;
        QPointer<FileDownloader> downloader = new FileDownloader(QUrl(server.url(path)));
        watch(downloader, &outcome);
        // Starts at -1 so that a missing progress signal cannot pass for a count of zero. The last
        // report has to equal the final body size, 12 for "hello, file\n", also when a redirect
        // came first.
        qint64 lastReceived = -1;
        connect(downloader, &FileDownloader::downloadProgress,
                [&lastReceived](qint64 bytes, qint64) { lastReceived = bytes; });
        downloader->get();
        QTRY_VERIFY(!downloader); // deleted itself after finishing
        QCOMPARE(lastReceived, qint64(body.size()));
        QCOMPARE(outcome.signalOrder, QStringList({"downloaded", "finished"}));
        QCOMPARE(outcome.error, error);
        QCOMPARE(outcome.status, status);
        QCOMPARE(outcome.body, body);
        QCOMPARE(server.requests.first().header("User-Agent"), QByteArray("ORVIK / 26"));
    }

    void networkFailureStillFinishes() {
        // A port nobody listens on: a network error, still both signals.
        quint16 port;
        {
            // Listening for a moment yields a port number that was free. The server is destroyed
            // at the end of the block, so a connection to that port is refused.
            LoopbackServer closed("web");
            port = closed.port();
        }
        Outcome outcome;
        QString errorText;
        QPointer<FileDownloader> downloader =
            new FileDownloader(QUrl(QStringLiteral("http://127.0.0.1:%1/file").arg(port)));
        watch(downloader, &outcome);
        // The error text has to be fetched in the handler; once the wait below ends there is no
        // downloader left to ask.
        connect(downloader, &FileDownloader::finished,
                [&errorText, downloader] { errorText = downloader->errorString(); });
        downloader->get();
        QTRY_VERIFY(!downloader);
        QCOMPARE(outcome.signalOrder, QStringList({"downloaded", "finished"}));
        QCOMPARE(outcome.error, int(QNetworkReply::ConnectionRefusedError));
        // No response arrived, so there is no HTTP status. 0 rather than -1 shows that the handler
        // did run.
        QCOMPARE(outcome.status, 0);
        QVERIFY(outcome.body.isEmpty());
        QVERIFY(!errorText.isEmpty());
    }

    void replyDeliveredQueued() {
        // A reply handed over by name through a queued connection, as a
        // manager on another thread delivers it, is read and finishes.
        LoopbackServer server("web");
        Outcome outcome;
        QPointer<FileDownloader> downloader = new FileDownloader(QUrl(server.url("/unused")));
        watch(downloader, &outcome);
        QNetworkAccessManager manager;
        // Connecting by name is checked only at run time and returns false if the signal or slot
        // is not found, hence the QVERIFY. The slot then runs from the event loop, after the
        // manager's emit has returned. get() is not called on this downloader, so its own URL is
        // not requested.
        QVERIFY(connect(&manager, SIGNAL(finished(QNetworkReply*)), downloader,
                        SLOT(fileDownloaded(QNetworkReply*)), Qt::QueuedConnection));
        manager.get(QNetworkRequest(QUrl(server.url("/file"))));
        QTRY_VERIFY(!downloader);
        QCOMPARE(outcome.signalOrder, QStringList({"downloaded", "finished"}));
        QCOMPARE(outcome.status, 200);
        QCOMPARE(outcome.body, QByteArray("hello, file\n"));
    }

    void abortedSlowReply() {
        LoopbackServer server("web");
        Outcome outcome;
        QPointer<FileDownloader> downloader = new FileDownloader(QUrl(server.url("/slow")));
        watch(downloader, &outcome);
        downloader->get();
        // The server has answered with a head and part of the body.
        QTRY_COMPARE(server.requests.size(), 1);
        QVERIFY(downloader);
        QVERIFY(outcome.signalOrder.isEmpty());
        downloader->abort();
        QTRY_VERIFY(!downloader);
        QCOMPARE(outcome.signalOrder, QStringList({"downloaded", "finished"}));
        QCOMPARE(outcome.error, int(QNetworkReply::OperationCanceledError));
        // The server records the request before it writes, so the wait above does not prove that
        // any of the body reached the client. Both nothing and any leading part of "partial" are
        // therefore accepted.
        QVERIFY(outcome.body.isEmpty() || QByteArray("partial").startsWith(outcome.body));
    }

    void postsCompactJson() {
        LoopbackServer server("web");
        Outcome outcome;
        QPointer<FileDownloader> downloader = new FileDownloader(QUrl(server.url("/post")));
        watch(downloader, &outcome);
        // An empty object must still send a body, the two bytes "{}".
        downloader->postJson({});
        QTRY_VERIFY(!downloader);
        QCOMPARE(server.requests.size(), 1);
        // This refers into the server's list, so it is read before the second post appends to that
        // list.
        const Request& seen = server.requests.first();
        QVERIFY(seen.head.startsWith("POST /post "));
        QCOMPARE(seen.body, QByteArray("{}"));
        QCOMPARE(seen.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(outcome.body, QByteArray("{\"ok\":true}"));

        QPointer<FileDownloader> second = new FileDownloader(QUrl(server.url("/post")));
        QJsonObject parsed;
        // The reply is parsed inside the handler and the object copied out, as the document can be
        // asked for only while the downloader exists.
        connect(second, &FileDownloader::finished, [&parsed, second] {
            QJsonParseError error;
            parsed = second->jsonDocument(&error).object();
            QCOMPARE(error.error, QJsonParseError::NoError);
        });
        second->postJson({{QStringLiteral("name"), QStringLiteral("x y")}});
        QTRY_VERIFY(!second);
        QCOMPARE(server.requests.last().body, QByteArray("{\"name\":\"x y\"}"));
        QCOMPARE(parsed.value(QStringLiteral("ok")).toBool(), true);
    }

    void systemProxyWhenPreferred() {
        LoopbackServer web("web");
        LoopbackServer proxy("proxy");
        // The variable is set before both downloads, so the preference is the only difference
        // between them. One request at the proxy then shows that the first download went straight
        // to the web server.
        qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()).toLatin1());
        Outcome direct, viaProxy;
        QPointer<FileDownloader> one = new FileDownloader(QUrl(web.url("/file")));
        watch(one, &direct);
        one->get();
        QTRY_VERIFY(!one);
        PreferencesData::instance().setRunValue(PreferencesData::OptUseSystemProxy, true);
        QPointer<FileDownloader> two = new FileDownloader(QUrl(web.url("/file")));
        watch(two, &viaProxy);
        two->get();
        QTRY_VERIFY(!two);
        // Cleared before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the variable set for later tests.
        qunsetenv("http_proxy");
        QCOMPARE(direct.body, QByteArray("hello, file\n"));
        QCOMPARE(proxy.requests.size(), 1);
        // A proxied request names the full URL in its request line, where a direct one has just
        // the path.
        QVERIFY(proxy.requests.first().head.startsWith("GET " + web.url("/file").toLatin1() + " "));
        QCOMPARE(viaProxy.body, "via proxy " + web.url("/file").toLatin1());
    }

    void temporaryFileLivesWithTheDownloader() {
        LoopbackServer server("web");
        Outcome outcome;
        QPointer<FileDownloader> downloader = new FileDownloader(QUrl(server.url("/file")));
        watch(downloader, &outcome, true);
        downloader->get();
        QTRY_VERIFY(!downloader);
        QVERIFY(!outcome.savedPath.isEmpty());
        QVERIFY(outcome.savedExistedInHandler);
        QCOMPARE(outcome.savedContent, QByteArray("hello, file\n"));
        // The handler saw the file and read it; with the downloader gone, the file has to be gone
        // too.
        QVERIFY(!QFile::exists(outcome.savedPath));
    }

    void saveFailuresLeaveNoFile() {
        LoopbackServer server("web");
        QTemporaryDir scratch;
        const QString readOnly = scratch.path() + "/locked";
        QVERIFY(QDir().mkdir(readOnly));
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
        // Root may write anywhere: a directory that does not exist fails
        // for everyone.
        const QString missing = readOnly + "/gone";
        QString first, second, errorText;
        bool emptyBodySaved = true;
        QPointer<FileDownloader> downloader = new FileDownloader(QUrl(server.url("/file")));
        // Before the reply there is no body: nothing to save.
        emptyBodySaved = !downloader->saveToTemporaryFile().isEmpty();
        connect(downloader, &FileDownloader::downloaded, [&, downloader] {
            first = downloader->saveToTemporaryFile(missing + "/dl_XXXXXX");
            // Read right after the failed save, so that the second save cannot affect the text
            // being checked.
            errorText = downloader->errorString();
            // A failed save records nothing: the next one writes a new file.
            second = downloader->saveToTemporaryFile(scratch.path() + "/dl_XXXXXX");
        });
        downloader->get();
        QTRY_VERIFY(!downloader);
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!emptyBodySaved);
        QVERIFY(first.isEmpty());
        QVERIFY2(errorText.startsWith("Could not create temporary file in "),
                 qPrintable(errorText));
        QVERIFY(!second.isEmpty());
        QVERIFY(second.startsWith(scratch.path() + "/dl_"));
        // The failed save created neither the missing directory nor a stray file next to it.
        QVERIFY(QDir(readOnly).isEmpty());
        QVERIFY(!QFile::exists(second));
    }

    // A body saved to a named file: the whole body under the name at the
    // end and nothing else beside it; a failed reply leaves the file that
    // was there as it was, and no temporary file.
    void savesToTheTarget_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("saved");
        QTest::newRow("200") << "/file" << QByteArray("hello, file\n") << "target.txt";
        // The target holds "old\n" beforehand, so this row expects the old content to survive, and
        // an empty saved name.
        QTest::newRow("404") << "/missing" << QByteArray("old\n") << "";
        QTest::newRow("3 MiB") << "/big" << bigBody() << "target.txt";
    }
    void savesToTheTarget() {
        QFETCH(QString, path);
        QFETCH(QByteArray, content);
        QFETCH(QString, saved);
        LoopbackServer server("web");
        QTemporaryDir scratch;
        const QString file = scratch.path() + "/target.txt";
        writeFile(file, "old\n");
        Outcome outcome;
        QString savedName;
        QPointer<FileDownloader> downloader = new FileDownloader(QUrl(server.url(path)));
        watch(downloader, &outcome);
        connect(downloader, &FileDownloader::finished,
                [&savedName, downloader] { savedName = downloader->savedFileName(); });
        // The destination is chosen before get(), as in the other tests that write to disk.
        downloader->saveTo(file);
        downloader->get();
        QTRY_VERIFY(!downloader);
        // A body sent to a file is not offered in memory as well.
        QVERIFY(outcome.body.isEmpty());
        // savedFileName() gives the full path after success and an empty string after a failed
        // reply. The column only tells the two cases apart.
        QCOMPARE(savedName, saved.isEmpty() ? QString() : file);
        QCOMPARE(readFile(file), content);
        // Any leftover working file beside the target would show up in this listing.
        QCOMPARE(QDir(scratch.path()).entryList(QDir::Files), QStringList({"target.txt"}));
    }

    // The body reaches the disk while it arrives, in a file beside the
    // target; a download that ends early takes that file away and leaves no
    // file under the target's name.
    void streamsBesideTheTarget() {
        LoopbackServer server("web");
        QTemporaryDir scratch;
        const QString file = scratch.path() + "/part.bin";
        Outcome outcome;
        QPointer<FileDownloader> downloader = new FileDownloader(QUrl(server.url("/slow")));
        watch(downloader, &outcome);
        downloader->saveTo(file);
        downloader->get();
        // Joins the contents of all files in the directory, so the test need not know what the
        // file beside the target is called.
        const auto written = [&scratch] {
            QByteArray all;
            for (const QFileInfo& info : QDir(scratch.path()).entryInfoList(QDir::Files))
                all += readFile(info.filePath());
            return all;
        };
        // The reply cannot complete, so finding these 7 bytes on disk proves that they were
        // written during the transfer and not at its end.
        QTRY_COMPARE(written(), QByteArray("partial"));
        QVERIFY(!QFile::exists(file));
        downloader->abort();
        QTRY_VERIFY(!downloader);
        QCOMPARE(outcome.error, int(QNetworkReply::OperationCanceledError));
        QVERIFY(QDir(scratch.path()).entryList(QDir::Files).isEmpty());
    }

    // A body streamed to a temporary file is the file saveToTemporaryFile
    // hands out; it goes with the downloader.
    void streamsToATemporaryFile() {
        LoopbackServer server("web");
        QTemporaryDir scratch;
        Outcome outcome;
        QPointer<FileDownloader> downloader = new FileDownloader(QUrl(server.url("/file")));
        // With save on, the handler calls saveToTemporaryFile() without a template. The path it
        // returns must still lie in scratch under "dl_", which shows that it is the streamed file
        // and not a second copy.
        watch(downloader, &outcome, true);
        downloader->streamToTemporaryFile(scratch.path() + "/dl_XXXXXX");
        downloader->get();
        QTRY_VERIFY(!downloader);
        QVERIFY(outcome.body.isEmpty());
        QVERIFY(outcome.savedPath.startsWith(scratch.path() + "/dl_"));
        QCOMPARE(outcome.savedContent, QByteArray("hello, file\n"));
        QVERIFY(QDir(scratch.path()).entryList(QDir::Files).isEmpty());
    }

    // A file that cannot be made ends the download with the reason; nothing
    // is saved anywhere.
    void unwritableTargetEndsTheDownload_data() {
        QTest::addColumn<bool>("temporary");
        QTest::newRow("target") << false;
        QTest::newRow("temporary file") << true;
    }
    void unwritableTargetEndsTheDownload() {
        QFETCH(bool, temporary);
        LoopbackServer server("web");
        QTemporaryDir scratch;
        const QString missing = scratch.path() + "/gone";
        Outcome outcome;
        QString errorText, savedName;
        QPointer<FileDownloader> downloader = new FileDownloader(QUrl(server.url("/file")));
        // Only the temporary row asks for a temporary file in the handler, and it must get an
        // empty path. In the other row savedPath simply keeps its initial empty value.
        watch(downloader, &outcome, temporary);
        connect(downloader, &FileDownloader::finished, [&, downloader] {
            errorText = downloader->errorString();
            savedName = downloader->savedFileName();
        });
        if (temporary)
            downloader->streamToTemporaryFile(missing + "/dl_XXXXXX");
        else
            downloader->saveTo(missing + "/file.txt");
        downloader->get();
        QTRY_VERIFY(!downloader);
        QVERIFY(savedName.isEmpty());
        QVERIFY(outcome.savedPath.isEmpty());
        QVERIFY2(errorText.startsWith(temporary ? "Could not create temporary file in "
                                                : "Could not write "),
                 qPrintable(errorText));
        // The missing parent directory is not created on the way to the failure.
        QVERIFY(!QDir(missing).exists());
    }
};

ORVIK_QT_TEST(FileDownloaderTest)
#include "filedownloader_test.moc"
