#include "package_lock.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ovpkg {

namespace {

// True when fd is the file that path names now: a lock file that its last
// holder removed before letting go is not.
bool stillNamed(int fd, const QByteArray& path) {
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

bool PackageLock::acquire(const QString& packageDirectory, const QString& name) {
    return take(packageDirectory, name, true) != -2;
}

QString PackageLock::pathFor(const QString& packageDirectory, const QString& name) {
    // The name part is at most 251 bytes (a package name), so that the file
    // name stays within 255.
    return QDir(packageDirectory).absoluteFilePath(QStringLiteral(".%1.lk").arg(name));
}

bool PackageLock::tryAcquire(const QString& packageDirectory, const QString& name) {
    return take(packageDirectory, name, false) == 1;
}

int PackageLock::take(const QString& packageDirectory, const QString& name, bool wait) {
    release();
    const QString path = pathFor(packageDirectory, name);
    const QByteArray encoded = QFile::encodeName(path);
    for (;;) {
        const int fd = ::open(encoded.constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        if (fd < 0) {
            // Something under the name that cannot be opened (a link,
            // another user's file) is refused; no file at all and a folder
            // that takes none leave the package unlocked.
            struct stat there;
            return errno == ELOOP || ::lstat(encoded.constData(), &there) == 0 ? -2 : -1;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            ::close(fd);
            return -2;
        }
        int locked;
        do {
            locked = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const bool busy = errno == EWOULDBLOCK;
            ::close(fd);
            return busy ? 0 : -1;
        }
        if (stillNamed(fd, encoded)) {
            fd_ = fd;
            path_ = path;
            return 1;
        }
        ::close(fd);
    }
}

void PackageLock::release() {
    if (fd_ < 0) return;
    // Removed while still locked: whoever waits for this file finds it gone
    // and takes a new one.
    QFile::remove(path_);
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

void PackageLock::removeStale(const QString& packageDirectory) {
    const QDir dir(packageDirectory);
    const QStringList names =
        dir.entryList(QStringList{QStringLiteral(".*.lk")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(dir.absoluteFilePath(name));
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, path))
            ::unlink(path.constData());
        ::close(fd);
    }
}

} // namespace ovpkg
