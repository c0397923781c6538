// Whole-file replacement through a temporary file and a rename.
#include "replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>

#include "paths.h"
#include "pending_files.h"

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

// The old file of a replacement that is large enough for its removal to
// cost time (its blocks and cached pages are freed when its last name and
// descriptor go): a descriptor of it, or -1.
constexpr off_t LARGE_OLD_FILE_BYTES = off_t(16) << 20;
int open_large_old_file(const char* target) {
    struct stat st;
    if (lstat(target, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < LARGE_OLD_FILE_BYTES)
        return -1;
    return open(target, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// Closes the descriptor of a replaced file, which frees the file, on a
// thread of its own, so that the replacement does not wait for that; here
// when no thread can be started.
void release_old_file(int fd) {
    try {
        std::thread([fd] { close(fd); }).detach();
    } catch (const std::exception&) {
        close(fd);
    }
}

// The directory part of path, ending in '/', or "" for the current one.
std::string directory_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? std::string(path, size_t(slash - path) + 1) : std::string();
}

// The process id in a name "NAME.EXT.<pid>-<n>.tmp" of a save's new file,
// EXT one of the saves' extensions; 0 for any other name.
long replacement_pid(const char* name) {
    const size_t n = std::strlen(name);
    if (n < 4 || std::strcmp(name + n - 4, ".tmp") != 0) return 0;
    const char* end = name + n - 4;
    const char* p = end;
    while (p > name && p[-1] >= '0' && p[-1] <= '9') --p;
    if (p == end || p == name || p[-1] != '-') return 0;
    const char* count_start = p;
    p = count_start - 1;
    const char* pid_end = p;
    while (p > name && p[-1] >= '0' && p[-1] <= '9') --p;
    if (p == pid_end || p - name < 5 || p[-1] != '.') return 0;
    const char* ext = p - 5;
    if (std::strncmp(ext, ".fmt.", 5) != 0 && std::strncmp(ext, ".fst.", 5) != 0 &&
        std::strncmp(ext, ".fco.", 5) != 0)
        return 0;
    if (pid_end - p > 9) return 0;
    return std::strtol(p, nullptr, 10);
}

// Whether the target names a device, a pipe or a socket: a rename would put
// the new file in place of the node itself (for a process that may, of
// /dev/null or /dev/full for everyone), so the bytes are written into it.
bool special_target(const char* target) {
    struct stat st;
    return lstat(target, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode) &&
           !S_ISDIR(st.st_mode);
}

// Writes the whole temporary file into the special file target and removes
// the temporary one: 0, or -1 with errno (a full device's ENOSPC).
int write_into_special(const char* temp, const char* target) {
    int err = 0;
    const int in = open(temp, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int out = in < 0 ? -1 : open(target, O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (in < 0 || out < 0) err = errno;
    char buf[1 << 16];
    while (!err) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n && !err;) {
            const ssize_t w = write(out, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) err = w < 0 ? errno : EIO;
            else done += w;
        }
    }
    if (out >= 0 && close(out) != 0 && !err) err = errno;
    if (in >= 0) close(in);
    unlink(temp);
    pending_file_drop(temp);
    errno = err;
    return err ? -1 : 0;
}

} // namespace

void sweep_replacements_of_ended_runs(const char* target) {
    static std::mutex mutex;
    static std::set<std::string>* swept = nullptr;
    try {
        const std::string dir = directory_of(target);
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!swept) swept = new std::set<std::string>;
            if (!swept->insert(dir).second) return;
        }
        DIR* d = opendir(dir.empty() ? "." : dir.c_str());
        if (!d) return;
        while (const dirent* e = readdir(d)) {
            const long pid = replacement_pid(e->d_name);
            if (!pid) continue;
            const std::string path = dir + e->d_name;
            if (left_by_ended_run(path.c_str(), pid, SWEEP_INTERVAL)) unlink(path.c_str());
        }
        closedir(d);
    } catch (const std::bad_alloc&) {
        // The folder is swept at a later save.
    }
}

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
    if (ok && special_target(target)) return write_into_special(temp, target);
    const int old = ok ? open_large_old_file(target) : -1;
    if (ok && rename(temp, target) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) unlink(temp);
    pending_file_drop(temp);
    if (old >= 0) release_old_file(old);
    if (!ok) {
        errno = err;
        return -1;
    }
    flush_directory_of(target);
    return 0;
}

void replacement_abandon(const char* temp) {
    const int err = errno;
    unlink(temp);
    pending_file_drop(temp);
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
        // Listed before it exists, so that a terminating signal that comes
        // as the file is made still finds it.
        pending_file_add(temp);
        const int fd =
            open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode & 07777));
        if (fd < 0) {
            const int err = errno;
            pending_file_drop(temp);
            errno = err;
        }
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
        pending_file_drop(temp);
        errno = err ? err : EIO;
        return -1;
    }
    if (special_target(target)) return write_into_special(temp, target);
    if (rename(temp, target) != 0) {
        err = errno;
        unlink(temp);
        pending_file_drop(temp);
        errno = err;
        return -1;
    }
    pending_file_drop(temp);
    flush_directory_of(target);
    return 0;
}
