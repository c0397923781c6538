#include "shell/qtlocalpeer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QThread>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <unistd.h>

namespace SharedTools {

QString QtLocalPeer::serverNameFor(const QString& id) {
    const QByteArray bytes = id.toUtf8();
    const quint16 sum = qChecksum(bytes.constData(), static_cast<uint>(bytes.size()));
    return QStringLiteral("qtsingleapp-ORVIK-") + QString::number(sum, 16) + QLatin1Char('-') +
           QString::number(static_cast<qulonglong>(::getuid()), 16);
}

QtLocalPeer::QtLocalPeer(QObject* parent, const QString& id) : QObject(parent), m_id(id) {
    if (m_id.isEmpty()) m_id = QCoreApplication::applicationFilePath();
    m_serverName = serverNameFor(m_id);
    m_server = new QLocalServer(this);
    m_lockFile.setFileName(QDir(QDir::tempPath()).absolutePath() + QLatin1Char('/') + m_serverName +
                           QStringLiteral("-lockfile"));
    m_lockFile.open(QIODevice::ReadWrite);
}

bool QtLocalPeer::ownedByOtherProcess() {
    if (m_lockFile.isLocked()) return false;
    if (!m_lockFile.acquireLock(QtLockedFile::ExclusiveLock, false)) return true;
    // A message opens files and runs programs in the IDE: only the same
    // user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_serverName);
    m_server->listen(m_serverName);
    connect(m_server, &QLocalServer::newConnection, this, &QtLocalPeer::receiveConnection,
            Qt::UniqueConnection);
    return false;
}

bool QtLocalPeer::sendText(const QString& text, int timeoutMs, bool waitForClose) {
    if (!ownedByOtherProcess()) return false;
    QLocalSocket socket;
    bool connected = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        socket.connectToServer(m_serverName, QIODevice::ReadWrite);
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

void QtLocalPeer::receiveConnection() {
    QLocalSocket* socket = m_server->nextPendingConnection();
    if (!socket) return;
    // A client that stops sending is dropped after one quiet wait: the
    // waits block the event loop.
    while (socket->bytesAvailable() < static_cast<qint64>(sizeof(quint32))) {
        if (!socket->isValid() || !socket->waitForReadyRead(1000)) {
            socket->deleteLater();
            return;
        }
    }
    QDataStream ds(socket);
    quint32 remaining = 0;
    ds >> remaining;
    if (remaining > MaxMessageBytes) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    QByteArray bytes(static_cast<int>(remaining), Qt::Uninitialized);
    char* at = bytes.data();
    qint64 got = 0;
    while (remaining > 0) {
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(2000)) {
            got = -1;
            break;
        }
        got = ds.readRawData(at, static_cast<int>(remaining));
        if (got < 0) break;
        at += got;
        remaining -= static_cast<quint32>(got);
    }
    if (got < 0) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    const QString message = QString::fromUtf8(bytes);
    socket->write("ack", 3);
    socket->waitForBytesWritten(1000);
    emit messageReceived(message, socket);
}

} // namespace SharedTools
