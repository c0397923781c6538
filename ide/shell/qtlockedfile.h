// A file with an advisory lock over its whole length (POSIX fcntl locks),
// shared for reading or exclusive for writing. Releasing a lock deletes the
// file: lock files exist only while someone holds them.
#pragma once

#include <QtCore/QFile>

namespace SharedTools {

class QtLockedFile : public QFile {
  public:
    enum LockKind { Unlocked = 0, SharedLock = 1, ExclusiveLock = 2 };

    QtLockedFile();
    explicit QtLockedFile(const QString& name);
    // Releases a held lock (deleting the file), then closes.
    ~QtLockedFile() override;

    // The file must be open. Without waiting, a lock held by another process
    // makes this false at once.
    bool acquireLock(LockKind kind, bool wait = true);
    bool releaseLock();
    bool isLocked() const { return m_lockKind != Unlocked; }
    LockKind lockKind() const { return m_lockKind; }

  private:
    bool lockOpenFile(LockKind kind, bool wait);
    bool isStillThePath() const;

    LockKind m_lockKind = Unlocked;
};

} // namespace SharedTools
