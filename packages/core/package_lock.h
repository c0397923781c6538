// The lock that makes the installs, removals and rebuilds of one package
// follow each other, across processes and across the managers of one
// process.
#pragma once

#include <QString>

namespace ovpkg {

// A hidden file ".NAME.lk" in the package directory, locked for as long as
// the object holds it and removed when it lets go, so that nothing is left
// beside the packages. A holder always holds the file that the name shows:
// one that gets the lock of a file already removed takes the new one.
class PackageLock {
  public:
    PackageLock() = default;
    // Waits for the package's lock.
    PackageLock(const QString& packageDirectory, const QString& name) {
        acquire(packageDirectory, name);
    }
    ~PackageLock() { release(); }
    PackageLock(const PackageLock&) = delete;
    PackageLock& operator=(const PackageLock&) = delete;

    // Waits for the package's lock, letting go of any held before. A lock
    // file that cannot be made (a package directory that cannot be written,
    // where nothing can be installed either) leaves the package unlocked.
    // The name is opened without following a link, and only a regular file
    // of this user is taken: false (nothing held) for anything else under
    // it (a FIFO, another user's file, which its owner could hold for ever).
    bool acquire(const QString& packageDirectory, const QString& name);
    // The lock file's path for a package.
    static QString pathFor(const QString& packageDirectory, const QString& name);
    // Takes the package's lock only when no one holds it: false, and
    // nothing held, when another install (or this process) has it.
    bool tryAcquire(const QString& packageDirectory, const QString& name);
    void release();

    // Removes the lock files in the package directory that no one holds,
    // those of killed installs and removals.
    static void removeStale(const QString& packageDirectory);

  private:
    // 1 held, 0 held by someone else (wait false only), -1 no lock file,
    // -2 a name that is no lock file of this user's.
    int take(const QString& packageDirectory, const QString& name, bool wait);
    int fd_ = -1;
    QString path_;
};

} // namespace ovpkg
