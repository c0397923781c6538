// The descriptor layer under the handle table and the data archives: opens
// with an advisory whole-file lock, and read and write loops that move a block
// of any size in chunks that one system call accepts.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files.h"

int fd_lock(int fd) {
    // Length 0 covers offset 0 to the end of the file and whatever is appended.
    return lockf(fd, F_LOCK, 0);
}

int fd_open_locked(const char* path, int mode) {
    int fd;
    switch (mode) {
    case FD_CREATE:
        fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        break;
    case FD_READ_WRITE:
        fd = open(path, O_RDWR | O_CLOEXEC);
        break;
    default:
        return open(path, O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) return -1;
    if (fd_lock(fd) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

namespace {

// One loop for both directions: whole chunks while they move whole, and the
// first short transfer ends it with its own result added.
template <class Call> int64_t move_all(int64_t count, Call call) {
    if (count <= 0) return 0;
    int64_t done = 0;
    for (;;) {
        const int64_t want = count - done < FD_MAX_TRANSFER ? count - done : FD_MAX_TRANSFER;
        ssize_t got;
        do {
            got = call(done, size_t(want));
        } while (got < 0 && errno == EINTR);
        if (got != want) return done + got;
        done += got;
        if (done == count) return done;
    }
}

} // namespace

int64_t fd_read_all(int fd, void* buffer, int64_t count) {
    char* p = static_cast<char*>(buffer);
    return move_all(count, [&](int64_t at, size_t n) { return read(fd, p + at, n); });
}

int64_t fd_write_all(int fd, const void* buffer, int64_t count) {
    const char* p = static_cast<const char*>(buffer);
    return move_all(count, [&](int64_t at, size_t n) { return write(fd, p + at, n); });
}

int64_t fd_read_block(int fd, void* buffer, int64_t count) {
    return fd_read_all(fd, buffer, count);
}

int64_t fd_write_block(int fd, const void* buffer, int64_t count) {
    return fd_write_all(fd, buffer, count);
}

int fd_close(int fd) {
    return close(fd);
}

int64_t fd_seek(int fd, int64_t offset, int whence) {
    return lseek(fd, off_t(offset), whence);
}

int fd_truncate(int fd, int64_t length) {
    return ftruncate(fd, off_t(length));
}
