// The IDE's link to the vector-graphics viewer over a real local socket,
// with a stand-in viewer (viewer_peer.py) that speaks the frame format: the
// first show starting a process with its arguments, later shows sent as
// frames, the "s" and "m" options, frames split across writes or several in
// one write, a missing viewer, a failed copy, a silent viewer, a command
// line too long for a frame, and a socket only this user may open.
#include <QtConcurrent/QtConcurrent>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "qttest.h"

namespace {

// The children of this process still listed (one that ended stays listed
// until its process object collects it). Only children count as this
// test's viewers, since tests started in the same second may draw the same
// server name.
QList<int> ownChildren() {
    QList<int> children;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid) continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // "pid (name) state ppid ...": the name may hold blanks, so the
        // fields are read after its closing parenthesis.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == getpid()) children << pid;
    }
    return children;
}

// Ends the viewers this process started: they run on after the IDE's side,
// as a user's viewer would. Their process objects live on the GUI thread,
// which collects them and deletes the objects, so none is left at the exit.
bool endOwnViewers() {
    for (const int pid : ownChildren()) kill(pid, SIGTERM);
    const bool collected = QTest::qWaitFor([] { return ownChildren().isEmpty(); }, 10000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return collected;
}

void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class ViewerLinkTest : public QObject {
    Q_OBJECT

    QString dir;
    QString logPath;
    CommandAction* bridge = nullptr;
    // Error boxes are closed as they come, their texts kept.
    QTimer boxCloser;
    QStringList boxes;

    // The launcher runs on an engine-side thread while this thread serves
    // the socket, as in the IDE.
    int show(const QByteArray& file, const QByteArray& options, qint64* elapsed = nullptr) {
        QElapsedTimer clock;
        clock.start();
        QFuture<int> result = QtConcurrent::run([this, file, options] {
            return bridge->showOldGraphic(file.constData(), options.constData());
        });
        if (!QTest::qWaitFor([&] { return result.isFinished(); }, 20000)) return -99;
        if (elapsed) *elapsed = clock.elapsed();
        return result.result();
    }

    QList<QJsonObject> logEntries() const {
        QList<QJsonObject> entries;
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly)) return entries;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty()) entries.append(QJsonDocument::fromJson(line).object());
        return entries;
    }

    QStringList lastArgv() const {
        QStringList argv;
        for (const QJsonObject& e : logEntries())
            if (e.contains("argv")) argv = e.value("argv").toVariant().toStringList();
        return argv;
    }

    QStringList lines() const {
        QStringList out;
        for (const QJsonObject& e : logEntries())
            if (e.contains("line")) out << e.value("line").toString();
        return out;
    }

    // The viewers started since the test function began.
    int starts() const { return allStarts() - startsBefore; }

    int allStarts() const {
        int n = 0;
        for (const QJsonObject& e : logEntries()) n += e.contains("argv");
        return n;
    }

    int startsBefore = 0;

  private slots:
    void initTestCase() {
        dir = orvik_qttest::scratchPath(QStringLiteral("viewerlink.%1")).arg(getpid());
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir + "/home"));
        QVERIFY(QDir().mkpath(dir + "/cfg"));
        QVERIFY(QDir().mkpath(dir + "/work"));
        writeFile(dir + "/home/liborvik.so", "not a library\n");
        chmod(QFile::encodeName(dir + "/home/liborvik.so").constData(), 0755);
        writeFile(dir + "/home/fakeviewer",
                  "#!/bin/sh\nexec python3 " ORVIK_TEST_SOURCE_DIR "/viewer_peer.py \"$@\"\n");
        chmod(QFile::encodeName(dir + "/home/fakeviewer").constData(), 0755);
        writeFile(dir + "/cfg/orvik.cfg", QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = "
                                                         "%1\nuser_lib = off\norvik_lib = off\n")
                                              .arg(dir)
                                              .toUtf8());
        qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
        qputenv("ORVIKHOME26", QFile::encodeName(dir + "/home"));
        qputenv("TMPDIR", QFile::encodeName(dir));
        logPath = dir + "/peer.log";
        qputenv("VIEWER_PEER_LOG", QFile::encodeName(logPath));
        bridge = CommandAction::instance();
        QCOMPARE(bridge->initialize(), 0);
        QVERIFY(QDir::setCurrent(dir + "/work"));
        writeFile(dir + "/work/pic.wqm", "WQM picture bytes\n");
        connect(&boxCloser, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes << box->windowTitle() + ": " + box->text();
                box->close();
            }
        });
        boxCloser.start(20);
    }

    // Each function counts only its own boxes and viewer starts.
    void init() {
        boxes.clear();
        startsBefore = allStarts();
    }

    void cleanupTestCase() {
        QVERIFY(endOwnViewers());
        if (bridge) bridge->shutdown();
    }

    // The first show starts the viewer with the copy, the program word that
    // named it, -tmp, -cwd= and the server's name; its answer, split
    // across two writes, ends the wait.
    void firstShowStartsTheViewer() {
        qputenv("VIEWER_PEER_MODE", "split");
        qint64 elapsed = 0;
        QCOMPARE(show("pic.wqm", "fakeviewer", &elapsed), 0);
        QVERIFY(bridge->viewerAccepted());
        // The answer ended the wait, before its five seconds were up.
        QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
        const QStringList argv = lastArgv();
        QCOMPARE(argv.size(), 5);
        QVERIFY2(argv[0].startsWith(dir + "/orvik_") && argv[0].endsWith(".wqm"),
                 qPrintable(argv[0]));
        QCOMPARE(argv.mid(1), (QStringList{"fakeviewer", "-tmp", "-cwd=" + QDir::currentPath(),
                                           "-svrname=" + bridge->viewerServerName()}));
        QFile copy(argv[0]);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("WQM picture bytes\n"));
        QCOMPARE(QFileInfo(argv[0]).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFileDevice::Permissions());

        // Only this user may open the server's socket.
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(QDir::tempPath() + "/" + bridge->viewerServerName()), &st),
                 0);
        QCOMPARE(st.st_mode & 077, 0u);

        // "s" reuses the connected viewer: one frame, no new process. A
        // missing file is shown as it is, without -tmp.
        QCOMPARE(show("/no/such/dir/missing.wqm", "fakeviewer s"), 0);
        QCOMPARE(starts(), 1);
        QCOMPARE(lines(), QStringList{"/no/such/dir/missing.wqm -cwd=" + QDir::currentPath()});
        QVERIFY(bridge->viewerAccepted());
        QCOMPARE(
            boxes.takeFirst(),
            QStringLiteral("ORVIK 26.1: Could not create temporary graphics file from original."));

        // "m" starts another viewer although one is connected; two frames
        // in one write (another text, then the ready text) are both read.
        qputenv("VIEWER_PEER_MODE", "double");
        QCOMPARE(show("", "fakeviewer m"), 0);
        // A loaded machine may start the second viewer after the launcher's
        // five seconds: the launcher goes on, and the viewer arrives later.
        QVERIFY(
            QTest::qWaitFor([this] { return starts() == 2 && bridge->viewerAccepted(); }, 20000));
        QVERIFY(lastArgv().last().startsWith("-svrname="));
        // An empty name is graphic.wqm in the current folder, which does
        // not exist: the original name goes out without -tmp.
        QCOMPARE(lastArgv().first(), dir + "/work/graphic.wqm");
        QVERIFY(bridge->viewerAccepted());
        QCOMPARE(show("pic.wqm", "fakeviewer s"), 0);
        QCOMPARE(starts(), 2);
        QVERIFY(lines().last().endsWith(" -tmp -cwd=" + QDir::currentPath()));
        QVERIFY(bridge->viewerAccepted());

        // A line too long for one frame is not sent and fails the show.
        const QByteArray longName = "/" + QByteArray(17000, 'a') + ".wqm";
        const int before = lines().size();
        QCOMPARE(show(longName, "fakeviewer s"), 1);
        QCOMPARE(lines().size(), before);
        QVERIFY(boxes.last().contains(QStringLiteral("too long")));
    }

    void missingViewer() {
        QCOMPARE(show("pic.wqm", "nosuchviewer"), 1);
        QCOMPARE(boxes, QStringList{"ORVIK 26.1: Viewer executable could not be located at: " +
                                    dir + "/home/nosuchviewer"});
        QCOMPARE(show("pic.wqm", ""), 1);
        QCOMPARE(starts(), 0);
    }

    // The real viewer: started with a copy, it announces itself; a second
    // picture reaches it as a frame and it answers again.
    void realViewer() {
        const QString viewer = QCoreApplication::applicationDirPath() + "/wqmview";
        if (!QFile::exists(viewer)) QSKIP("wqmview is not built");
        QVERIFY(QFile::link(viewer, dir + "/home/wqmview"));
        QCOMPARE(
            QProcess::execute(
                "python3", {ORVIK_TEST_SOURCE_DIR "/../../viewer/make_pictures.py", dir + "/work"}),
            0);
        QCOMPARE(show("cross.wqm", "wqmview"), 0);
        QVERIFY(bridge->viewerAccepted());
        QVERIFY(bridge->viewerConnected());
        QCOMPARE(show("cross_box.wqm", "wqmview s"), 0);
        QVERIFY(bridge->viewerAccepted());
    }

    // A viewer that never answers holds the program about five seconds.
    void silentViewer() {
        qputenv("VIEWER_PEER_MODE", "silent");
        qint64 elapsed = 0;
        QCOMPARE(show("pic.wqm", "fakeviewer m", &elapsed), 0);
        QVERIFY(!bridge->viewerAccepted());
        QVERIFY2(elapsed >= 5000 && elapsed < 12000, qPrintable(QString::number(elapsed)));
    }
};

ORVIK_QT_TEST(ViewerLinkTest)
#include "viewerlink_test.moc"
