#include "shell/qtlockedfile.h"

#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace SharedTools {

QtLockedFile::QtLockedFile() = default;

QtLockedFile::QtLockedFile(const QString& name) : QFile(name) {}

QtLockedFile::~QtLockedFile() {
    if (isOpen()) releaseLock();
    close();
}

bool QtLockedFile::lockOpenFile(LockKind kind, bool wait) {
    struct flock fl {};
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    fl.l_type = kind == SharedLock ? F_RDLCK : F_WRLCK;
    int rc;
    do {
        rc = fcntl(handle(), wait ? F_SETLKW : F_SETLK, &fl);
    } while (rc == -1 && errno == EINTR && wait);
    return rc != -1;
}

// Whether the open file is still the one the path names: the holder before
// us deletes the file when it releases, and a third process may meanwhile
// have created and locked a new file under the same path.
bool QtLockedFile::isStillThePath() const {
    struct stat opened {};
    struct stat named {};
    if (fstat(handle(), &opened) != 0) return false;
    if (stat(QFile::encodeName(fileName()).constData(), &named) != 0) return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool QtLockedFile::acquireLock(LockKind kind, bool wait) {
    if (!isOpen()) return false;
    if (kind == Unlocked) return releaseLock();
    if (kind == m_lockKind) return true;
    const OpenMode mode = openMode();
    if (m_lockKind != Unlocked && !releaseLock()) return false;
    // Releasing closed and deleted the file: open it again.
    if (!isOpen() && !open(mode)) return false;
    for (;;) {
        if (!lockOpenFile(kind, wait)) return false;
        if (isStillThePath()) break;
        // We hold the lock of a file that is gone from its path; the lock
        // that counts is the one on the file the path names now.
        close();
        if (!open(mode)) return false;
    }
    m_lockKind = kind;
    return true;
}

bool QtLockedFile::releaseLock() {
    if (!isOpen()) return false;
    if (!isLocked()) return true;
    struct flock fl {};
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    fl.l_type = F_UNLCK;
    // The path goes while the lock is still held: whoever waits on this file
    // then finds it gone and opens the path anew, so no two processes can
    // hold locks on two files of one name.
    const bool removed = ::unlink(QFile::encodeName(fileName()).constData()) == 0;
    if (fcntl(handle(), F_SETLKW, &fl) == -1 && !removed) return false;
    m_lockKind = Unlocked;
    close();
    return true;
}

} // namespace SharedTools
