// One named local server of this process and the lock file that says who
// owns the name, both in a folder of the user's own (privateFolder). The owner serves messages: a
// big-endian 32-bit length and that many bytes of UTF-8 text, answered by the three bytes "ack".
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "shell/qtlockedfile.h"

class QLocalServer;
class QLocalSocket;

namespace SharedTools {

class QtLocalPeer : public QObject {
    Q_OBJECT

  public:
    // The longest message a server accepts; a longer announced length is a
    // broken or hostile client, whose connection is closed unanswered.
    static constexpr quint32 MaxMessageBytes = 1u << 20;
    // How long a client may take over its whole message, from its
    // connection on; a slower one is dropped unanswered.
    static constexpr int MessageDeadlineMs = 5000;

    QtLocalPeer(QObject* parent, const QString& id);

    // False when this process owns the name (and then serves it); true when
    // another live process does.
    bool ownedByOtherProcess();
    bool sendText(const QString& text, int timeoutMs, bool waitForClose);

    // "qtsingleapp-ORVIK-" + the CRC-16 (ISO 3309) of the id's UTF-8 bytes
    // in lower-case hex + "-" + the user id in lower-case hex.
    static QString serverNameFor(const QString& id);

    // The folder of the single-instance sockets and lock files, one that
    // only the user can write to: XDG_RUNTIME_DIR when it is such a folder
    // (the user's own, mode 0700), else "<temp>/orvik-<uid in hex>", made
    // 0700 when missing and taken only when it is the user's own folder
    // with no access for others. Empty when neither is (someone else made
    // the second, or planted a link there): the IDE then runs without the
    // hand-over rather than use a file another user can aim or hold.
    static QString privateFolder();

    QString id() const { return m_id; }
    QString serverName() const { return m_serverName; }
    // The socket's full path, empty without a private folder.
    QString serverPath() const { return m_serverPath; }
    QString lockFileName() const { return m_lockFile.fileName(); }

  signals:
    void messageReceived(const QString& message, QObject* socket);

  protected slots:
    void receiveConnection();

  private:
    void readMessage(QLocalSocket* socket);

    QString m_id;
    QString m_serverName;
    QString m_serverPath;
    QLocalServer* m_server = nullptr;
    QtLockedFile m_lockFile;
};

} // namespace SharedTools
