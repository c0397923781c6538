// The IDE log (silent unless an argument is exactly "--debug", then
// "<temp>/orvik.log", never through a name that someone else planted there)
// and the update check's feed reading, with the feed served from a file.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include "qsimpleupdater.h"
#include "qttest.h"
#include "qxtlogger.h"
#include "shell/mainwindow.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty; the startsWith() check in the caller then fails.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A MainWindow started with "--debug" and TMPDIR at the folder, one line
// logged.
void startWithDebug(const QString& folder) {
    // The temporary folder comes from TMPDIR, so it is set before the window is built and put back
    // once the window is gone.
    const QByteArray old = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder));
    {
        MainWindow window(QStringList{"orvik", "--debug"});
        qxtLog->info(QStringLiteral("an info line"));
    }
    qputenv("TMPDIR", old);
    // The logger is shared by the whole process and its engine is removed by name here; otherwise
    // the next data row would start with the engine of this one.
    qxtLog->removeLoggerEngine(QStringLiteral("orvik"));
}

} // namespace

class LogUpdaterTest : public QObject {
    Q_OBJECT

  private slots:
    void logOnlyWithDebug_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("written");
        QTest::newRow("none") << QStringList{"orvik"} << false;
        QTest::newRow("other case") << QStringList{"orvik", "--DEBUG"} << false;
        QTest::newRow("single dash") << QStringList{"orvik", "-debug"} << false;
        // The flag sits behind another argument here: its position does not matter, its exact
        // spelling does.
        QTest::newRow("debug") << QStringList{"orvik", "-b", "--debug"} << true;
    }
    void logOnlyWithDebug() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, written);
        QTemporaryDir tmp(orvik_qttest::scratchPath(QStringLiteral("log-XXXXXX")));
        const QByteArray old = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        {
            MainWindow window(arguments);
            qxtLog->debug(QStringLiteral("a debug line"), 7);
            qxtLog->info(QStringLiteral("an info line"));
        }
        qputenv("TMPDIR", old);
        QFile log(tmp.filePath(QStringLiteral("orvik.log")));
        // Existence is checked, not size: without the flag not even an empty file may appear.
        QCOMPARE(log.exists(), written);
        // Before the early return, so the silent rows clean up as well.
        qxtLog->removeLoggerEngine(QStringLiteral("orvik"));
        if (!written) return;
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY2(text.contains(QRegularExpression(
                     "\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] \\[Debug\\] a debug line 7\n")),
                 qPrintable(text));
        QVERIFY(text.contains("[Info] an info line\n"));
    }

    // What lies under the log's name decides: a file of this user with one
    // name is appended to; a link (symbolic or hard) or another user's file
    // gets nothing, and the other file stays as it was.
    void logNeverThroughPlantedName_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("written");
        QTest::newRow("own file") << "own" << true;
        QTest::newRow("link to a file") << "symlink" << false;
        QTest::newRow("dangling link") << "dangling" << false;
        QTest::newRow("hard link") << "hardlink" << false;
        QTest::newRow("another user's file") << "foreign" << false;
    }
    void logNeverThroughPlantedName() {
        QFETCH(QString, planted);
        QFETCH(bool, written);
        QTemporaryDir tmp(orvik_qttest::scratchPath(QStringLiteral("plant-XXXXXX")));
        const QString log = tmp.filePath(QStringLiteral("orvik.log"));
        const QString victim = tmp.filePath(QStringLiteral("victim"));
        const QByteArray before("kept as it was\n");
        // A QVERIFY inside the lambda leaves the lambda alone. The file is flushed and closed by
        // its destructor.
        const auto makeFile = [&before](const QString& path) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        };
        if (planted == "own") {
            makeFile(log);
        } else if (planted == "symlink") {
            makeFile(victim);
            QVERIFY(QFile::link(victim, log));
        } else if (planted == "dangling") {
            // victim is not created, so following the link would bring it into being, which is
            // checked below.
            QVERIFY(QFile::link(victim, log));
        } else if (planted == "hardlink") {
            makeFile(victim);
            // Both names lead to one inode, a regular file of this user; the link count is what
            // tells it from the "own" row.
            QCOMPARE(::link(QFile::encodeName(victim), QFile::encodeName(log)), 0);
        } else {
            if (::geteuid() != 0) QSKIP("a file of another user needs root to plant");
            makeFile(log);
            // Giving a file away takes root, hence the skip above; afterwards its owner is no
            // longer the user running the test.
            QCOMPARE(::chown(QFile::encodeName(log), 65534, 65534), 0);
        }
        startWithDebug(tmp.path());
        struct stat st {};
        // lstat() looks at the name itself, so a link that was replaced by a plain file would be
        // noticed.
        QCOMPARE(::lstat(QFile::encodeName(log), &st), 0);
        if (planted == "symlink" || planted == "dangling") QVERIFY(S_ISLNK(st.st_mode));
        if (planted == "dangling") {
            QVERIFY(!QFile::exists(victim));
            return;
        }
        // For the symbolic link the target is read, otherwise the log's own name. The old content
        // must lead in each case, so even the user's own file is appended to and not truncated.
        const QByteArray now = readAll(planted == "symlink" ? victim : log);
        QVERIFY(now.startsWith(before));
        QCOMPARE(now.contains("[Info] an info line\n"), written);
        // startsWith() would allow additions; equality does not.
        if (planted == "hardlink") QCOMPARE(readAll(victim), before);
    }

    void versionsCompareByNumbers_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("equal") << "26.1.4.5614"
                               << "26.1.4.5614" << 0;
        QTest::newRow("build") << "26.1.4.5614"
                               << "26.1.4.5620" << -1;
        // As text 26.10 sorts before 26.9; as numbers 10 is above 9, hence 1.
        QTest::newRow("numbers, not text") << "26.10"
                                           << "26.9" << 1;
        QTest::newRow("missing part is 0") << "26.1"
                                           << "26.1.0.0" << 0;
        QTest::newRow("shorter newer") << "27"
                                       << "26.9.9.9999" << 1;
    }
    void versionsCompareByNumbers() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // Clamped to -1..1, so just the sign of the result counts: any negative value passes for
        // 5614 against 5620.
        QCOMPARE(qBound(-1, QSimpleUpdater::compareVersions(a, b), 1), order);
    }

    void feedReadFromItsAddress_data() {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("latest");
        QTest::newRow("newer")
            << QByteArray("{\"updates\":{\"linux\":{\"latest-version\":\"26.1.4.5620\",\"download-"
                          "url\":\"https://example.invalid/o.tar.gz\",\"changelog\":\"fixes\"}}}")
            << true << "26.1.4.5620";
        // An equal version is no update, but the latest version is still reported; without an
        // entry for this platform it stays empty.
        QTest::newRow("same")
            << QByteArray("{\"updates\":{\"linux\":{\"latest-version\":\"26.1.4.5614\"}}}") << false
            << "26.1.4.5614";
        QTest::newRow("other platform only")
            << QByteArray("{\"updates\":{\"windows\":{\"latest-version\":\"99\"}}}") << false << "";
        QTest::newRow("broken") << QByteArray("{\"updates\":") << false << "";
    }
    void feedReadFromItsAddress() {
        QFETCH(QByteArray, feed);
        QFETCH(bool, available);
        QFETCH(QString, latest);
        QTemporaryDir tmp(orvik_qttest::scratchPath(QStringLiteral("feed-XXXXXX")));
        QFile file(tmp.filePath(QStringLiteral("appcast.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(feed);
        // Writes the buffered text out before the updater reads the file.
        file.close();
        const QString url = QUrl::fromLocalFile(file.fileName()).toString();
        // The updater is one shared object with settings kept per address; each row has its own
        // folder and so its own address.
        QSimpleUpdater* updater = QSimpleUpdater::getInstance();
        updater->setModuleVersion(url, QStringLiteral("26.1.4.5614"));
        updater->setUseCustomInstallProcedures(url, true);
        updater->setNotifyOnUpdate(url, false);
        QSignalSpy finished(updater, &QSimpleUpdater::checkingFinished);
        updater->checkForUpdates(url);
        // wait() counts emissions from now on, so the signal has to come through the event loop
        // and not from within checkForUpdates().
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().first().toString(), url);
        QCOMPARE(updater->getUpdateAvailable(url), available);
        QCOMPARE(updater->getLatestVersion(url), latest);
        QVERIFY(updater->getUseCustomInstallProcedures(url));
        QVERIFY(!updater->getNotifyOnUpdate(url));
    }

    void unreadableFeedFinishesWithoutUpdate() {
        const QString url =
            QUrl::fromLocalFile(orvik_qttest::scratchPath(QStringLiteral("no-such-feed.json")))
                .toString();
        QSimpleUpdater* updater = QSimpleUpdater::getInstance();
        updater->setModuleVersion(url, QStringLiteral("1"));
        QSignalSpy finished(updater, &QSimpleUpdater::checkingFinished);
        // The signal must come even though there is nothing to read; a caller waiting for it would
        // hang otherwise.
        updater->checkForUpdates(url);
        QVERIFY(finished.wait(5000));
        QVERIFY(!updater->getUpdateAvailable(url));
    }
};

ORVIK_QT_TEST(LogUpdaterTest)
#include "logupdater_test.moc"
