// The IDE's application object: a QApplication that records its process in
// the user's table of running instances (a file of the user's private
// folder, guarded by a lock file) and serves a local socket of its own, over which any tool can
// hand it text (the serialized arguments of files to open).
#pragma once

#include <QtWidgets/QApplication>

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
    // The table: TableBytes bytes of process ids (native byte order, ended
    // by a 0), read and written whole under the lock file, beside it in the
    // private folder, so that nothing in the temporary folder (a shared
    // memory key file, a semaphore another user made) decides what the
    // table says or keeps a start waiting. Removed by the last instance
    // that ends normally. Empty without the folder.
    static QString instancesTableFileName(const QString& appId);
    // The table's ids as they stand (zeros after a short file); false when
    // there is no table.
    static bool readTable(const QString& path, qint64* pids);

    bool event(QEvent* event) override;

    void raiseWindowToActivate();

  signals:
    void messageReceived(const QString& message, QObject* socket);
    void fileOpenRequest(const QString& file);

  private:
    void removeStalePeers();

    qint64 m_firstPeer = -1;
    // Recorded in the table (or found it full): the destructor then drops
    // this process and the dead ids.
    bool m_recorded = false;
    QtLocalPeer* m_ownPeer = nullptr;
    QWidget* m_window = nullptr;
    QString m_appId;
    bool m_waitForClose = false;
};

} // namespace SharedTools
