#include "shell/qtlocalpeer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace SharedTools {

QString QtLocalPeer::serverNameFor(const QString& id) {
    const QByteArray bytes = id.toUtf8();
    const quint16 sum = qChecksum(bytes.constData(), static_cast<uint>(bytes.size()));
    return QStringLiteral("qtsingleapp-ORVIK-") + QString::number(sum, 16) + QLatin1Char('-') +
           QString::number(static_cast<qulonglong>(::getuid()), 16);
}

namespace {

// A folder (not a link to one) of the user's own that no one else may
// enter.
bool isPrivateFolder(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

QString QtLocalPeer::privateFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime)) return QDir::cleanPath(runtime);
    const QString folder =
        QDir(QDir::tempPath())
            .absoluteFilePath(QStringLiteral("orvik-") +
                              QString::number(static_cast<qulonglong>(::geteuid()), 16));
    // An existing name is never followed: mkdir makes no folder through a
    // link, and the check below looks at the name itself.
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return isPrivateFolder(folder) ? folder : QString();
}

QtLocalPeer::QtLocalPeer(QObject* parent, const QString& id) : QObject(parent), m_id(id) {
    if (m_id.isEmpty()) m_id = QCoreApplication::applicationFilePath();
    m_serverName = serverNameFor(m_id);
    m_server = new QLocalServer(this);
    const QString folder = privateFolder();
    if (folder.isEmpty()) return;
    m_serverPath = folder + QLatin1Char('/') + m_serverName;
    m_lockFile.setFileName(m_serverPath + QStringLiteral("-lockfile"));
    m_lockFile.open(QIODevice::ReadWrite);
}

bool QtLocalPeer::ownedByOtherProcess() {
    // Without a private folder no other process can be reached: this one
    // is on its own.
    if (m_serverPath.isEmpty() || !m_lockFile.isOpen()) return false;
    if (m_lockFile.isLocked()) return false;
    if (!m_lockFile.acquireLock(QtLockedFile::ExclusiveLock, false)) return true;
    // A message opens files and runs programs in the IDE: only the same
    // user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_serverPath);
    m_server->listen(m_serverPath);
    connect(m_server, &QLocalServer::newConnection, this, &QtLocalPeer::receiveConnection,
            Qt::UniqueConnection);
    return false;
}

bool QtLocalPeer::sendText(const QString& text, int timeoutMs, bool waitForClose) {
    if (!ownedByOtherProcess()) return false;
    QLocalSocket socket;
    bool connected = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        socket.connectToServer(m_serverPath, QIODevice::ReadWrite);
        connected = socket.waitForConnected(timeoutMs / 2);
        if (connected || attempt == 1) break;
        QThread::msleep(250);
    }
    if (!connected) return false;

    const QByteArray bytes = text.toUtf8();
    QDataStream ds(&socket);
    ds.writeBytes(bytes.constData(), static_cast<uint>(bytes.size()));
    bool ok = socket.waitForBytesWritten(timeoutMs);
    if (ok) {
        ok = socket.bytesAvailable() >= 3 || socket.waitForReadyRead(timeoutMs);
        while (ok && socket.bytesAvailable() < 3) ok = socket.waitForReadyRead(timeoutMs);
        ok = ok && socket.read(3) == QByteArrayLiteral("ack");
    }
    if (waitForClose) {
        while (socket.state() == QLocalSocket::ConnectedState) socket.waitForDisconnected(-1);
    }
    return ok;
}

// Each connection is read as its bytes arrive, on readyRead, so that a
// client that sends slowly holds nobody else: the event loop serves the
// other connections and the IDE meanwhile. A message must be whole within
// MessageDeadlineMs of its connection; a client that is slower, or breaks
// off, is dropped unanswered. The buffer grows with what arrived, never to
// an announced length ahead of the bytes.
void QtLocalPeer::receiveConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) readMessage(socket);
}

void QtLocalPeer::readMessage(QLocalSocket* socket) {
    struct Pending {
        qint64 length = -1;
        QByteArray bytes;
        // Delivered or dropped: nothing more is read.
        bool done = false;
    };
    auto pending = std::make_shared<Pending>();
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    const auto drop = [socket, deadline, pending] {
        pending->done = true;
        deadline->stop();
        QObject::disconnect(socket, nullptr, deadline, nullptr);
        socket->abort();
        socket->deleteLater();
    };
    const auto read = [this, socket, deadline, pending, drop] {
        if (pending->done) return;
        if (pending->length < 0) {
            if (socket->bytesAvailable() < qint64(sizeof(quint32))) return;
            quint32 length = 0;
            QDataStream ds(socket);
            ds >> length;
            if (length > MaxMessageBytes) {
                drop();
                return;
            }
            pending->length = length;
        }
        const qint64 missing = pending->length - pending->bytes.size();
        if (missing > 0) pending->bytes += socket->read(missing);
        if (pending->bytes.size() < pending->length) return;
        // Whole: the connection is the receiver's from here on.
        pending->done = true;
        deadline->stop();
        QObject::disconnect(socket, nullptr, deadline, nullptr);
        deadline->deleteLater();
        socket->write("ack", 3);
        socket->flush();
        emit messageReceived(QString::fromUtf8(pending->bytes), socket);
    };
    connect(deadline, &QTimer::timeout, deadline, drop);
    connect(socket, &QLocalSocket::readyRead, deadline, read);
    connect(socket, &QLocalSocket::disconnected, deadline, [read, pending, drop] {
        // What arrived before the close may still make the message whole.
        read();
        if (!pending->done) drop();
    });
    deadline->start(MessageDeadlineMs);
    // Bytes that came with the connection raise no readyRead of their own.
    if (socket->bytesAvailable() > 0) read();
}

} // namespace SharedTools
