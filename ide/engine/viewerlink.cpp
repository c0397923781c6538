// The link between the IDE and the vector-graphics viewer: a local server
// that every viewer started from here connects back to, frames of one text
// each way, and the launcher behind the old graph commands' show request.
//
// A frame is a QDataStream (Qt 4.0 format, big-endian) of a signed 16-bit
// count of the bytes that follow and one QString. The viewer announces
// itself with the ready text after connecting and after each command line.
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include "engine/bridgeutils.h"
#include "engine/commandaction.h"
#include "engine/orvikthread.h"
#include "engine/ovprogramoutput.h"

namespace {

const QString kReady = QStringLiteral("huy-kwmvnm-mvtdpvb");

// The longest text whose frame length still fits the signed 16-bit count:
// 4 bytes of string length and 2 per character.
constexpr int kLongestCommand = (32767 - 4) / 2;

QString viewerBoxTitle() {
    return QStringLiteral("ORVIK %1.%2").arg(26).arg(1);
}

// Copies into the temporary file made for it (created, for this user only,
// by makeTempFileName), so that no one can swap the file in between.
bool copyInto(const QString& source, const QString& target) {
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() && in.error() != QFile::NoError) return false;
        if (out.write(chunk) != chunk.size()) return false;
    }
    return out.flush();
}

} // namespace

void CommandAction::startViewerServer() {
    m_viewerServer = new QLocalServer(this);
    // Only this user's viewers may connect: a frame makes the IDE believe a
    // file was shown.
    m_viewerServer->setSocketOptions(QLocalServer::UserAccessOption);
    do {
        m_viewerServerName = QStringLiteral("orvik_viewer_") + randomAlphaNumString(6);
    } while (!m_viewerServer->listen(m_viewerServerName));
    connect(m_viewerServer, &QLocalServer::newConnection, this,
            &CommandAction::acceptWqvConnection);
    connect(this, &CommandAction::wqvDataReadyToSend, this, &CommandAction::sendWqvData,
            Qt::BlockingQueuedConnection);
}

bool CommandAction::viewerConnected() const {
    return m_viewerSocket && m_viewerSocket->state() == QLocalSocket::ConnectedState;
}

void CommandAction::acceptWqvConnection() {
    if (m_viewerSocket) {
        m_viewerSocket->disconnect(this);
        m_viewerSocket->disconnectFromServer();
        m_viewerSocket->deleteLater();
    }
    m_viewerSocket = m_viewerServer->nextPendingConnection();
    m_viewerBlockSize = 0;
    if (!m_viewerSocket) return;
    connect(m_viewerSocket, &QLocalSocket::readyRead, this, &CommandAction::readWqvData);
    connect(m_viewerSocket, &QLocalSocket::disconnected, this, &CommandAction::deleteSocket);
    // Frames may have come with the connection itself.
    readWqvData();
}

void CommandAction::deleteSocket() {
    if (m_viewerSocket) m_viewerSocket->deleteLater();
    m_viewerSocket = nullptr;
}

// Reads every complete frame in the buffer: a frame that came together with
// the one before it raises no signal of its own.
void CommandAction::readWqvData() {
    if (!m_viewerSocket) return;
    QDataStream in(m_viewerSocket);
    in.setVersion(QDataStream::Qt_4_0);
    for (;;) {
        if (m_viewerBlockSize == 0) {
            if (m_viewerSocket->bytesAvailable() < qint64(sizeof(qint16))) return;
            in >> m_viewerBlockSize;
            if (m_viewerBlockSize <= 0) {
                // Not a frame of the link: nothing after it can be trusted.
                m_viewerBlockSize = 0;
                m_viewerSocket->readAll();
                return;
            }
        }
        if (m_viewerSocket->bytesAvailable() < m_viewerBlockSize) return;
        QString text;
        in >> text;
        m_viewerBlockSize = 0;
        if (text == kReady) m_viewerAccepted = true;
    }
}

void CommandAction::sendWqvData(QString text) {
    if (!m_viewerSocket || !m_viewerSocket->isOpen()) return;
    m_viewerSocket->flush();
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << qint16(0) << text;
    out.device()->seek(0);
    out << qint16(frame.size() - int(sizeof(qint16)));
    m_viewerSocket->write(frame);
    m_viewerSocket->waitForBytesWritten(30000);
    m_viewerSocket->flush();
}

int CommandAction::showOldGraphic(const char* file, const char* options) {
    QString fileName = engineDecode(file ? file : "");
    if (fileName.isEmpty()) fileName = QStringLiteral("graphic.wqm");

    const QString optionText = engineDecode(options ? options : "");
    QStringList words = optionText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString program;
    if (words.size() >= 2)
        program = words.takeFirst();
    else
        program = optionText.trimmed();
    bool wantNew = false;
    if (words.contains(QStringLiteral("s"))) {
        words.removeAll(QStringLiteral("s"));
    } else if (words.contains(QStringLiteral("m"))) {
        words.removeAll(QStringLiteral("m"));
        wantNew = true;
    }

    OrvikThread* worker = OrvikThread::active();
    const QString path = engineHomeDirectory() + program;
    if (program.isEmpty() || !QFileInfo(path).isFile()) {
        forwardShowErrorBox(worker, viewerBoxTitle(),
                            tr("Viewer executable could not be located at: ") + path);
        return 1;
    }

    if (!fileName.contains(QLatin1Char('\\')) && !fileName.contains(QLatin1Char('/')) &&
        !fileName.contains(QLatin1Char(':')))
        fileName = QDir::currentPath() + QDir::separator() + fileName;
    const QString temp = makeTempFileName(QStringLiteral("orvik_"), QStringLiteral(".wqm"));
    if (!temp.isEmpty() && copyInto(fileName, temp)) {
        fileName = temp;
        words.append(QStringLiteral("-tmp"));
    } else {
        if (!temp.isEmpty()) QFile::remove(temp);
        forwardShowErrorBox(worker, viewerBoxTitle(),
                            tr("Could not create temporary graphics file from original."));
    }

    QCoreApplication::processEvents();
    words.prepend(fileName);
    const QString cwd = m_viewerCwd.isEmpty() ? QDir::currentPath() : m_viewerCwd;
    words.append(QStringLiteral("-cwd=") + cwd);

    if (wantNew || !m_viewerSocket || !m_viewerSocket->isOpen()) {
        words.append(QStringLiteral("-svrname=") + m_viewerServerName);
        m_viewerAccepted = false;
        // The caller is a program's thread, whose event loop waits while the
        // program runs, or a thread without one: a process made there may
        // never see its end nor be deleted. It is made on this object's
        // thread instead, whose loop serves both.
        const auto launch = [path, words] {
            auto* process = new QProcess;
            QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished),
                             process, &QObject::deleteLater);
            QObject::connect(process, &QProcess::errorOccurred, process,
                             [process](QProcess::ProcessError error) {
                                 if (error == QProcess::FailedToStart) process->deleteLater();
                             });
            process->start(path, words, QIODevice::ReadWrite);
        };
        if (QThread::currentThread() == thread())
            launch();
        else
            QMetaObject::invokeMethod(this, launch, Qt::BlockingQueuedConnection);
    } else {
        const QString line = words.join(QLatin1Char(' '));
        // A longer line would wrap the frame's count and leave the viewer
        // reading the rest as frames of their own.
        if (line.size() > kLongestCommand) {
            forwardShowErrorBox(worker, viewerBoxTitle(),
                                tr("The viewer command line is too long (%1 characters, at most "
                                   "%2).")
                                    .arg(line.size())
                                    .arg(kLongestCommand));
            if (words.contains(QStringLiteral("-tmp"))) QFile::remove(fileName);
            return 1;
        }
        m_viewerAccepted = false;
        emitWqvDataReadyToSend(line);
    }

    for (int round = 0; round < 502 && !m_viewerAccepted; ++round) {
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
    return 0;
}
