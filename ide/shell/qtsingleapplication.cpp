#include "shell/qtsingleapplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QFileOpenEvent>
#include <QtNetwork/QLocalServer>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "shell/qtlocalpeer.h"
#include "shell/qtlockedfile.h"

namespace SharedTools {

QString QtSingleApplication::instancesLockFileName(const QString& appId) {
    const QString dir = QtLocalPeer::privateFolder();
    if (dir.isEmpty()) return QString();
    return dir + QLatin1Char('/') + QtLocalPeer::serverNameFor(appId) +
           QStringLiteral("-instances");
}

QString QtSingleApplication::instancesTableFileName(const QString& appId) {
    const QString dir = QtLocalPeer::privateFolder();
    if (dir.isEmpty()) return QString();
    return dir + QLatin1Char('/') + QtLocalPeer::serverNameFor(appId) + QStringLiteral("-table");
}

bool QtSingleApplication::readTable(const QString& path, qint64* pids) {
    std::memset(pids, 0, TableBytes);
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ssize_t got = 0;
    for (ssize_t n; got < TableBytes; got += n) {
        n = ::read(fd, reinterpret_cast<char*>(pids) + got, size_t(TableBytes - got));
        if (n <= 0) break;
    }
    ::close(fd);
    // The walks never pass the last slot.
    pids[TableSlots - 1] = 0;
    return true;
}

namespace {

bool writeTable(const QString& path, const qint64* pids) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool whole =
        ::pwrite(fd, pids, QtSingleApplication::TableBytes, 0) == QtSingleApplication::TableBytes;
    ::close(fd);
    return whole;
}

} // namespace

QtSingleApplication::QtSingleApplication(const QString& appId, int& argc, char** argv)
    : QApplication(argc, argv), m_appId(appId) {
    // Without a folder of the user's own there is no lock to guard the
    // table: this instance runs on its own, with no hand-over.
    if (instancesLockFileName(appId).isEmpty()) return;

    QtLockedFile lock(instancesLockFileName(appId));
    lock.open(QIODevice::ReadWrite);
    lock.acquireLock(QtLockedFile::ExclusiveLock);
    removeStalePeers();

    qint64 pids[TableSlots];
    readTable(instancesTableFileName(appId), pids);
    // The walk never passes the table's slots, even when its end marker
    // was overwritten.
    int end = 0;
    for (; end < TableSlots && pids[end] != 0; ++end)
        if (m_firstPeer == -1 && isInstanceAlive(pids[end])) m_firstPeer = pids[end];
    // A full table leaves this process unrecorded; it still serves its
    // socket, so tools that know its id reach it.
    if (end < TableSlots - 1) {
        pids[end] = QCoreApplication::applicationPid();
        pids[end + 1] = 0;
        writeTable(instancesTableFileName(appId), pids);
    }
    m_recorded = true;

    m_ownPeer = new QtLocalPeer(this, appId + QLatin1Char('-') +
                                          QString::number(QCoreApplication::applicationPid()));
    connect(m_ownPeer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::messageReceived);
    m_ownPeer->ownedByOtherProcess();
    lock.releaseLock();
}

// A process that was killed or crashed leaves its peer's socket and lock
// file in the temporary folder, whatever the table says of it. A lock file
// exists only while its owner holds its lock, so one whose lock can be
// taken has no owner: its socket and the file go. Run under the table's
// lock, which a starting instance holds from opening its own lock file to
// locking it, so that no instance's new file is taken for a stale one.
void QtSingleApplication::removeStalePeers() {
    static const QLatin1String lockSuffix("-lockfile");
    // Every server name: the fixed part, a checksum, the user's id.
    const QString pattern = QStringLiteral("qtsingleapp-ORVIK-*-") +
                            QString::number(static_cast<qulonglong>(::getuid()), 16) + lockSuffix;
    const QDir folder(QtLocalPeer::privateFolder());
    const QStringList names = folder.entryList({pattern}, QDir::Files);
    for (const QString& name : names) {
        QtLockedFile file(folder.absoluteFilePath(name));
        if (!file.open(QIODevice::ReadWrite) ||
            !file.acquireLock(QtLockedFile::ExclusiveLock, false))
            continue;
        QLocalServer::removeServer(folder.absoluteFilePath(name.chopped(lockSuffix.size())));
        file.releaseLock();
    }
}

QtSingleApplication::~QtSingleApplication() {
    if (!m_recorded) return;
    QtLockedFile lock(instancesLockFileName(m_appId));
    lock.open(QIODevice::ReadWrite);
    lock.acquireLock(QtLockedFile::ExclusiveLock);
    const QString table = instancesTableFileName(m_appId);
    qint64 pids[TableSlots];
    if (!readTable(table, pids)) {
        lock.releaseLock();
        return;
    }
    const qint64 self = QCoreApplication::applicationPid();
    int kept = 0;
    for (int i = 0; i < TableSlots && pids[i] != 0; ++i) {
        const qint64 pid = pids[i];
        if (pid != self && isInstanceAlive(pid)) pids[kept++] = pid;
    }
    pids[qMin(kept, TableSlots - 1)] = 0;
    // The last one takes the table with it.
    if (kept == 0)
        QFile::remove(table);
    else
        writeTable(table, pids);
    lock.releaseLock();
}

bool QtSingleApplication::isInstanceAlive(qint64 pid) {
    if (pid == -1) pid = m_firstPeer;
    if (pid == -1) return false;
    QtLocalPeer peer(nullptr, m_appId + QLatin1Char('-') + QString::number(pid));
    return peer.ownedByOtherProcess();
}

bool QtSingleApplication::sendTextToInstance(const QString& text, int timeoutMs, qint64 pid) {
    if (pid == -1) pid = m_firstPeer;
    if (pid == -1) return false;
    QtLocalPeer peer(nullptr, m_appId + QLatin1Char('-') + QString::number(pid));
    return peer.sendText(text, timeoutMs, m_waitForClose);
}

void QtSingleApplication::setWindowToActivate(QWidget* window, bool onMessage) {
    m_window = window;
    if (!m_ownPeer) return;
    if (onMessage)
        connect(m_ownPeer, &QtLocalPeer::messageReceived, this,
                &QtSingleApplication::raiseWindowToActivate, Qt::UniqueConnection);
    else
        disconnect(m_ownPeer, &QtLocalPeer::messageReceived, this,
                   &QtSingleApplication::raiseWindowToActivate);
}

void QtSingleApplication::raiseWindowToActivate() {
    if (!m_window) return;
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->raise();
    m_window->activateWindow();
}

bool QtSingleApplication::event(QEvent* event) {
    if (event->type() == QEvent::FileOpen) {
        emit fileOpenRequest(static_cast<QFileOpenEvent*>(event)->file());
        return true;
    }
    return QApplication::event(event);
}

} // namespace SharedTools
