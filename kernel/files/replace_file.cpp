// Whole-file replacement through a temporary file and a rename.
#include "replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::atomic<unsigned long> g_replacement_counter{0};

// After the rename the directory entry is what makes the new file the file:
// flushing the directory makes the replacement itself survive a power loss.
// A directory that cannot be opened for that (no read permission) still has
// the rename, so its failure is not the write's.
void flush_directory_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const std::string dir = slash ? std::string(path, size_t(slash - path) + 1) : std::string(".");
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

} // namespace

int replacement_name(const char* target, char* temp, size_t size) {
    const unsigned long n = g_replacement_counter.fetch_add(1, std::memory_order_relaxed);
    const int w = std::snprintf(temp, size, "%s.%ld-%lu.tmp", target, long(getpid()), n);
    return w > 0 && size_t(w) < size ? 0 : -1;
}

int replacement_commit(const char* temp, const char* target) {
    const int fd = open(temp, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    bool ok = fd >= 0 && fsync(fd) == 0;
    int err = errno;
    if (fd >= 0) close(fd);
    if (ok && rename(temp, target) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(temp);
        errno = err;
        return -1;
    }
    flush_directory_of(target);
    return 0;
}

void replacement_abandon(const char* temp) {
    const int err = errno;
    unlink(temp);
    errno = err;
}

int replacement_open(const char* target, unsigned mode, char* temp, size_t size) {
    // The counter makes each name new; O_EXCL refuses whatever someone may
    // have placed under it all the same.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (replacement_name(target, temp, size) != 0) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int fd =
            open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode & 07777));
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

int replacement_finish(int fd, const char* temp, const char* target, bool whole) {
    int err = 0;
    if (whole && fsync(fd) != 0) {
        whole = false;
        err = errno;
    }
    if (close(fd) != 0 && whole) {
        whole = false;
        err = errno;
    }
    if (!whole) {
        unlink(temp);
        errno = err ? err : EIO;
        return -1;
    }
    if (rename(temp, target) != 0) {
        err = errno;
        unlink(temp);
        errno = err;
        return -1;
    }
    flush_directory_of(target);
    return 0;
}
