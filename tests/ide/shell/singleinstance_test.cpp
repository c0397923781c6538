// The single-instance machinery across real processes: the names of the
// protocol, the instance table with live, killed and ended instances, the
// socket's wire format from a client written in Python, broken, oversized
// and slow messages, and the whole-file locks against a forked child.
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "qttest.h"
#include "shell/qtlocalpeer.h"
#include "shell/qtlockedfile.h"
#include "shell/qtsingleapplication.h"

using SharedTools::QtLocalPeer;
using SharedTools::QtLockedFile;
using SharedTools::QtSingleApplication;

namespace {

// A child process that holds a lock on a path until told to let go.
class LockHolder {
  public:
    LockHolder(const QString& path, short type) {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            // Our copy of the write end would keep the read below waiting.
            close(release[1]);
            close(ready[0]);
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0600);
            struct flock fl {};
            fl.l_type = type;
            fl.l_whence = SEEK_SET;
            char c = fcntl(fd, F_SETLKW, &fl) == 0 ? 'y' : 'n';
            (void)!write(ready[1], &c, 1);
            (void)!read(release[0], &c, 1);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        char c = 0;
        m_locked = read(ready[0], &c, 1) == 1 && c == 'y';
        close(ready[0]);
    }
    ~LockHolder() { let_go(); }
    void let_go() {
        if (m_pid <= 0) return;
        close(m_release);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    bool locked() const { return m_locked; }

  private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_locked = false;
};

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    QByteArray m_oldTmp;
    QByteArray m_oldRuntime;
    std::vector<std::unique_ptr<QProcess>> m_processes;

    // Set by a test to give the processes another temporary folder, or
    // another runtime folder (empty: none).
    QString m_sharedTmp;
    std::unique_ptr<QString> m_runtime;

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), m_sharedTmp.isEmpty() ? m_tmp->path() : m_sharedTmp);
        const QString runtime = m_runtime ? *m_runtime : m_tmp->path();
        if (runtime.isEmpty())
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        else
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        return env;
    }

    QProcess* start(const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(SINGLEAPP_PROBE), arguments);
        process->waitForStarted(10000);
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    static QString line(QProcess* process) {
        while (!process->canReadLine())
            if (!process->waitForReadyRead(10000)) return QStringLiteral("<no line>");
        return QString::fromUtf8(process->readLine()).chopped(1);
    }

    // "ready <pid> <alive>" of a serving probe: its pid and whether it
    // found a live first peer.
    std::pair<qint64, bool> serve() {
        QProcess* process = start({QStringLiteral("serve")});
        const QStringList ready = line(process).split(QLatin1Char(' '));
        if (ready.size() != 3 || ready[0] != QLatin1String("ready")) return {-1, false};
        return {ready[1].toLongLong(), ready[2] == QLatin1String("1")};
    }

    QProcess* server(qint64 pid) {
        for (auto& p : m_processes)
            if (p->processId() == pid) return p.get();
        return nullptr;
    }

    QString runProbe(const QStringList& arguments) {
        QProcess* process = start(arguments);
        process->waitForFinished(20000);
        return QString::fromUtf8(process->readAllStandardOutput()).trimmed();
    }

    QStringList runClient(qint64 pid, const QStringList& arguments) {
        QProcess client;
        client.setProcessEnvironment(environment());
        client.start(QStringLiteral("python3"),
                     QStringList{QStringLiteral(PEER_CLIENT), QString::number(pid)} + arguments);
        client.waitForFinished(20000);
        return QString::fromUtf8(client.readAllStandardOutput())
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void quit(qint64 pid) {
        QCOMPARE(runClient(pid, {QStringLiteral("send"), QStringLiteral("quit")}),
                 QStringList{QStringLiteral("ack")});
        QProcess* process = server(pid);
        QVERIFY(process->waitForFinished(10000));
        QCOMPARE(process->exitCode(), 0);
    }

  private slots:
    void init() {
        m_tmp =
            std::make_unique<QTemporaryDir>(orvik_qttest::scratchPath(QStringLiteral("si-XXXXXX")));
        m_oldTmp = qgetenv("TMPDIR");
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_tmp->path()));
    }

    void cleanup() {
        for (auto& p : m_processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        m_processes.clear();
        m_sharedTmp.clear();
        m_runtime.reset();
        qputenv("TMPDIR", m_oldTmp);
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        m_tmp.reset();
    }

    void namesOfTheProtocol() {
        const QString uid = QString::number(getuid(), 16);
        // 0x906e is the published check value of this CRC over "123456789".
        QCOMPARE(QtLocalPeer::serverNameFor(QStringLiteral("123456789")),
                 QStringLiteral("qtsingleapp-ORVIK-906e-") + uid);
        // The fixed part stays whatever the id; no leading zeros.
        QVERIFY(
            QtLocalPeer::serverNameFor(QStringLiteral("other")).startsWith("qtsingleapp-ORVIK-"));
        QCOMPARE(QtSingleApplication::instancesLockFileName(QStringLiteral("ORVIK")),
                 m_tmp->path() + QLatin1Char('/') +
                     QtLocalPeer::serverNameFor(QStringLiteral("ORVIK")) + "-instances");
        QtLocalPeer peer(nullptr, QStringLiteral("ORVIK-4711"));
        QCOMPARE(peer.lockFileName(), m_tmp->path() + QLatin1Char('/') +
                                          QtLocalPeer::serverNameFor("ORVIK-4711") + "-lockfile");
    }

    void instancesFindEachOther() {
        const auto [first, firstAlive] = serve();
        QVERIFY(first > 0);
        QVERIFY(!firstAlive);
        const auto [second, secondAlive] = serve();
        QVERIFY(second > 0);
        QVERIFY(secondAlive);
        QCOMPARE(runProbe({QStringLiteral("table")}),
                 QString::number(first) + QLatin1Char(' ') + QString::number(second));
        // A sender's first peer is the first instance started.
        QCOMPARE(runProbe({QStringLiteral("send"), QStringLiteral("héllo wörld")}),
                 QStringLiteral("sent 1"));
        QCOMPARE(line(server(first)), QStringLiteral("msg héllo wörld"));

        // Killed, the first stays in the table, but the walk skips it: a
        // third instance finds the second as its first peer, and so does
        // the next sender.
        ::kill(static_cast<pid_t>(first), SIGKILL);
        QVERIFY(server(first)->waitForFinished(10000));
        QCOMPARE(runProbe({QStringLiteral("table")}),
                 QString::number(first) + QLatin1Char(' ') + QString::number(second));
        const auto [third, thirdAlive] = serve();
        QVERIFY(thirdAlive);
        QCOMPARE(runProbe({QStringLiteral("table")}),
                 QStringLiteral("%1 %2 %3").arg(first).arg(second).arg(third));
        QCOMPARE(runProbe({QStringLiteral("send"), QStringLiteral("to second")}),
                 QStringLiteral("sent 1"));
        QCOMPARE(line(server(second)), QStringLiteral("msg to second"));
        // An instance that ends normally (the sender) drops itself and the
        // dead ids.
        QCOMPARE(runProbe({QStringLiteral("table")}),
                 QString::number(second) + QLatin1Char(' ') + QString::number(third));
        quit(second);
        QCOMPARE(runProbe({QStringLiteral("table")}), QString::number(third));
        quit(third);
        QCOMPARE(runProbe({QStringLiteral("table")}), QStringLiteral("no table"));
        QVERIFY(!QFile::exists(QtSingleApplication::instancesLockFileName("ORVIK")));
    }

    // A killed instance leaves its socket and lock file; the next instance
    // to start removes them, also when the table names a live instance
    // before the dead one, and the table keeps the dead id until an
    // instance ends normally.
    void staleFilesOfAKilledInstanceAreTakenOver() {
        const auto [first, firstAlive] = serve();
        const auto [killed, killedAlive] = serve();
        QVERIFY(first > 0 && killed > 0);
        const QString socket =
            m_tmp->filePath(QtLocalPeer::serverNameFor("ORVIK-" + QString::number(killed)));
        const QString lock = socket + "-lockfile";
        ::kill(static_cast<pid_t>(killed), SIGKILL);
        QVERIFY(server(killed)->waitForFinished(10000));
        QVERIFY(QFile::exists(lock));
        QVERIFY(QFileInfo(socket).exists());
        const auto [third, thirdAlive] = serve();
        QVERIFY(thirdAlive);
        QVERIFY(!QFile::exists(lock));
        QVERIFY(!QFileInfo(socket).exists());
        QCOMPARE(runProbe({QStringLiteral("table")}),
                 QStringLiteral("%1 %2 %3").arg(first).arg(killed).arg(third));
        // The live ones keep theirs.
        QCOMPARE(runClient(first, {QStringLiteral("send"), QStringLiteral("one")}),
                 QStringList{QStringLiteral("ack")});
        QCOMPARE(line(server(first)), QStringLiteral("msg one"));
        quit(first);
        quit(third);
        QCOMPARE(runProbe({QStringLiteral("table")}), QStringLiteral("no table"));
    }

    void wireFormatFromAnotherClient() {
        const auto [pid, alive] = serve();
        QVERIFY(pid > 0);
        QProcess* ide = server(pid);
        // The socket is the user's alone.
        QCOMPARE(
            runClient(pid, {QStringLiteral("name")}),
            QStringList{QtLocalPeer::serverNameFor("ORVIK-" + QString::number(pid)) + " 0o700"});
        QCOMPARE(runClient(pid, {QStringLiteral("send"), QStringLiteral("abc"), QString()}),
                 (QStringList{QStringLiteral("ack"), QStringLiteral("ack")}));
        QCOMPARE(line(ide), QStringLiteral("msg abc"));
        QCOMPARE(line(ide), QStringLiteral("msg "));

        // An announced 2 MiB is refused unanswered; a length cut after two
        // bytes is dropped; neither is delivered, and the server goes on.
        QCOMPARE(runClient(pid, {QStringLiteral("oversize")}),
                 QStringList{QStringLiteral("closed b''")});
        QCOMPARE(runClient(pid, {QStringLiteral("cut")}), QStringList{QStringLiteral("cut")});
        QCOMPARE(runClient(pid, {QStringLiteral("send"), QStringLiteral("after")}),
                 QStringList{QStringLiteral("ack")});
        QCOMPARE(line(ide), QStringLiteral("msg after"));
        quit(pid);
        QCOMPARE(QString::fromUtf8(ide->readAllStandardOutput()), QStringLiteral("msg quit\n"));
    }

    // A client that announces 100,000 bytes and sends one a second holds
    // nobody: a second client's message is answered and delivered while the
    // first still drips, and the slow one is dropped unanswered once its
    // time for the whole message is up.
    void aSlowClientHoldsNobody() {
        const auto [pid, alive] = serve();
        QVERIFY(pid > 0);
        QProcess dripper;
        dripper.setProcessEnvironment(environment());
        dripper.start(QStringLiteral("python3"),
                      {QStringLiteral(PEER_CLIENT), QString::number(pid), QStringLiteral("drip"),
                       QStringLiteral("100000")});
        QCOMPARE(line(&dripper), QStringLiteral("dripping"));
        QCOMPARE(runClient(pid, {QStringLiteral("send"), QStringLiteral("prompt")}),
                 QStringList{QStringLiteral("ack")});
        QCOMPARE(line(server(pid)), QStringLiteral("msg prompt"));
        const QString dropped = line(&dripper);
        QVERIFY2(dropped.startsWith(QLatin1String("closed after ")) &&
                     dropped.endsWith(QLatin1String(" bytes, answer b''")),
                 qPrintable(dropped));
        QVERIFY(dripper.waitForFinished(10000));
        quit(pid);
    }

    // The temporary folder is everyone's: what another user plants there
    // under the names the instances once used (a held lock, a link) stops
    // and aims nothing, with the runtime folder and with the user's own
    // folder in the temporary one that stands in for it. A folder there of
    // the name that is not the user's private one is not used: the
    // instances start, each on its own.
    void plantsInTheTemporaryFolderStopNothing() {
        const QString shared = m_tmp->filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        m_sharedTmp = shared;
        const QString instances =
            shared + QLatin1Char('/') + QtLocalPeer::serverNameFor(QStringLiteral("ORVIK"));
        const QString aimed = shared + QStringLiteral("/aimed");
        const QString runtime = m_tmp->filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
        const QString own = shared + QStringLiteral("/orvik-") + QString::number(geteuid(), 16);
        for (const QString& folder : {runtime, QString()}) {
            const QString label = folder.isEmpty() ? QStringLiteral("without a runtime folder")
                                                   : QStringLiteral("with a runtime folder");
            m_runtime = std::make_unique<QString>(folder);
            {
                // Another process holds the lock of the old table lock file.
                LockHolder holder(instances + QStringLiteral("-instances"), F_WRLCK);
                QVERIFY(holder.locked());
                // A link at the old lock file name of the next instance's peer.
                QVERIFY(QFile::link(aimed, instances + QStringLiteral("-lockfile")));
                const auto [first, firstAlive] = serve();
                QVERIFY2(first > 0, qPrintable(label));
                QVERIFY(!firstAlive);
                // The hand-over still works.
                const auto [second, secondAlive] = serve();
                QVERIFY2(second > 0 && secondAlive, qPrintable(label));
                QCOMPARE(runProbe({QStringLiteral("send"), QStringLiteral("over")}),
                         QStringLiteral("sent 1"));
                QCOMPARE(line(server(first)), QStringLiteral("msg over"));
                // Nothing of theirs is in the temporary folder: no socket,
                // lock, table or key file of a shared segment or semaphore.
                QStringList made = QDir(shared).entryList(QDir::AllEntries | QDir::System |
                                                          QDir::Hidden | QDir::NoDotAndDotDot);
                made.removeAll(QFileInfo(instances).fileName() + QStringLiteral("-instances"));
                made.removeAll(QFileInfo(instances).fileName() + QStringLiteral("-lockfile"));
                made.removeAll(QFileInfo(own).fileName());
                // Qt's own stand-in for a missing runtime folder, which Qt
                // makes private and checks itself.
                made = made.filter(QRegularExpression(QStringLiteral("^(?!runtime-)")));
                QVERIFY2(made.isEmpty(), qPrintable(made.join(QLatin1Char(' '))));
                quit(first);
                quit(second);
            }
            QVERIFY2(!QFileInfo::exists(aimed), qPrintable(label));
            QVERIFY(QFile::remove(instances + QStringLiteral("-lockfile")));
            QFile::remove(instances + QStringLiteral("-instances"));
        }
        QVERIFY(QDir(own).removeRecursively());
        // The stand-in folder as a link, or as a folder others may enter.
        m_runtime = std::make_unique<QString>();
        const QString elsewhere = m_tmp->filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        for (int variant = 0; variant < 2; ++variant) {
            if (variant == 0) {
                QVERIFY(QFile::link(elsewhere, own));
            } else {
                QVERIFY(QDir().mkpath(own));
                QVERIFY(::chmod(QFile::encodeName(own).constData(), 0777) == 0);
            }
            const auto [first, firstAlive] = serve();
            QVERIFY(first > 0);
            const auto [second, secondAlive] = serve();
            QVERIFY(second > 0);
            QVERIFY(!secondAlive);
            QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList());
            QCOMPARE(QDir(own).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
            for (const qint64 pid : {first, second}) {
                ::kill(static_cast<pid_t>(pid), SIGTERM);
                QVERIFY(server(pid)->waitForFinished(10000));
            }
            if (variant == 0)
                QVERIFY(QFile::remove(own));
            else
                QVERIFY(QDir().rmdir(own));
        }
    }

    void fileOpenEvent() {
        QCOMPARE(runProbe({QStringLiteral("open"), QStringLiteral("/data/a b.ov")}),
                 QStringLiteral("open /data/a b.ov\nconsumed 1"));
    }

    // A full table (127 ids) is left as it is; the instance still serves its
    // socket.
    void fullTable() {
        qint64 pids[QtSingleApplication::TableSlots] = {};
        QStringList ids;
        // Ids of no live instance: nobody holds their lock files.
        for (int i = 0; i < QtSingleApplication::TableSlots - 1; ++i) {
            pids[i] = 4000000 + i;
            ids << QString::number(pids[i]);
        }
        pids[QtSingleApplication::TableSlots - 1] = 0;
        QFile file(QtSingleApplication::instancesTableFileName(QStringLiteral("ORVIK")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(reinterpret_cast<const char*>(pids), sizeof pids),
                 qint64(QtSingleApplication::TableBytes));
        file.close();
        const auto [pid, alive] = serve();
        QVERIFY(pid > 0);
        QVERIFY(!alive);
        QCOMPARE(runProbe({QStringLiteral("table")}), ids.join(QLatin1Char(' ')));
        QCOMPARE(runClient(pid, {QStringLiteral("send"), QStringLiteral("still here")}),
                 QStringList{QStringLiteral("ack")});
        QCOMPARE(line(server(pid)), QStringLiteral("msg still here"));
        // Ending normally, it drops the dead ids, and as the last instance
        // the table.
        quit(pid);
        QCOMPARE(runProbe({QStringLiteral("table")}), QStringLiteral("no table"));
    }

    void lockAgainstAnotherProcess() {
        const QString path = m_tmp->filePath(QStringLiteral("held"));
        QtLockedFile file(path);
        QVERIFY(!file.acquireLock(QtLockedFile::ExclusiveLock)); // not open
        QVERIFY(file.open(QIODevice::ReadWrite));
        {
            LockHolder child(path, F_WRLCK);
            QVERIFY(child.locked());
            QVERIFY(!file.acquireLock(QtLockedFile::ExclusiveLock, false));
            QVERIFY(!file.acquireLock(QtLockedFile::SharedLock, false));
            QVERIFY(!file.isLocked());
        }
        QVERIFY(file.acquireLock(QtLockedFile::ExclusiveLock, false));
        QCOMPARE(file.lockKind(), QtLockedFile::ExclusiveLock);
        {
            // While we hold it, another process cannot even read-lock it.
            // (The child opens the file itself: closing any descriptor of
            // the file here would drop our own lock.)
            const QByteArray name = QFile::encodeName(path);
            const pid_t pid = fork();
            if (pid == 0) {
                const int fd = ::open(name.constData(), O_RDWR);
                struct flock fl {};
                fl.l_type = F_RDLCK;
                _exit(fd >= 0 && fcntl(fd, F_SETLK, &fl) == 0 ? 0 : 1);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            QCOMPARE(WEXITSTATUS(status), 1);
        }
        // A shared lock of another process goes beside our shared lock.
        QVERIFY(file.acquireLock(QtLockedFile::SharedLock, false));
        QCOMPARE(file.lockKind(), QtLockedFile::SharedLock);
        {
            LockHolder reader(path, F_RDLCK);
            QVERIFY(reader.locked());
        }
        // Releasing deletes the file.
        QVERIFY(file.releaseLock());
        QVERIFY(!file.isLocked());
        QVERIFY(!QFile::exists(path));
    }

    void lockFollowsTheFileThePathNames() {
        const QString path = m_tmp->filePath(QStringLiteral("swapped"));
        QtLockedFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Between our open and our lock, the file is deleted and another
        // process creates and locks a new one under the name.
        QVERIFY(QFile::remove(path));
        LockHolder other(path, F_WRLCK);
        QVERIFY(other.locked());
        QVERIFY(!file.acquireLock(QtLockedFile::ExclusiveLock, false));
        other.let_go();
        QVERIFY(file.acquireLock(QtLockedFile::ExclusiveLock, false));
        struct stat opened {};
        QCOMPARE(fstat(file.handle(), &opened), 0);
        QCOMPARE(opened.st_ino, inodeOf(path));
    }
};

ORVIK_QT_TEST(SingleInstanceTest)
#include "singleinstance_test.moc"
