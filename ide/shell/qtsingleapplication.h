// The IDE's application object: a QApplication that records its process in
// the user's table of running instances (shared memory, guarded by a lock
// file) and serves a local socket of its own, over which any tool can hand
// it text (the serialized arguments of files to open).
#pragma once

#include <QtWidgets/QApplication>

class QSharedMemory;

namespace SharedTools {

class QtLocalPeer;

class QtSingleApplication : public QApplication {
    Q_OBJECT

  public:
    // The table holds 127 process ids and the 0 that ends them.
    static constexpr int TableBytes = 1024;
    static constexpr int TableSlots = TableBytes / int(sizeof(qint64));

    QtSingleApplication(const QString& appId, int& argc, char** argv);
    ~QtSingleApplication() override;

    // pid -1 stands for the first other instance found at start-up.
    bool isInstanceAlive(qint64 pid = -1);
    bool sendTextToInstance(const QString& text, int timeoutMs, qint64 pid = -1);

    QString applicationIdText() const { return m_appId; }
    void setWaitForClose(bool wait) { m_waitForClose = wait; }
    void setWindowToActivate(QWidget* window, bool onMessage = true);
    QWidget* windowToActivate() const { return m_window; }

    // The lock file that serialises the processes on the table.
    static QString instancesLockFileName(const QString& appId);

    bool event(QEvent* event) override;

    void raiseWindowToActivate();

  signals:
    void messageReceived(const QString& message, QObject* socket);
    void fileOpenRequest(const QString& file);

  private:
    void removeStalePeers();

    qint64 m_firstPeer = -1;
    QSharedMemory* m_instances = nullptr;
    QtLocalPeer* m_ownPeer = nullptr;
    QWidget* m_window = nullptr;
    QString m_appId;
    bool m_waitForClose = false;
};

} // namespace SharedTools
