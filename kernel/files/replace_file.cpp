// Whole-file replacement through a temporary file and a rename.
#include "replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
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

// Whether a link is one to follow: this user's own or the system's (the
// links of /dev and /proc belong to root); one that another user made is
// refused, since it could aim the write at any file this user may write.
bool trusted_owner(uid_t uid) {
    return uid == geteuid() || uid == 0;
}

// Whether path's folder is sticky and writable by everyone (a temporary
// folder): another user's file there was placed, not given.
bool in_shared_sticky_folder(const char* path) {
    const std::string dir = directory_of(path);
    struct stat st;
    if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return false;
    return (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
}

// Writes the whole temporary file into target where it stands (a device, a
// FIFO, another user's file, what a link names) and removes the temporary
// one: 0, or -1 with errno (a full device's ENOSPC).
int write_in_place(const char* temp, const char* target) {
    int err = 0;
    const int in = open(temp, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int out = in < 0 ? -1 : open_in_place(target);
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
            if (w <= 0)
                err = w < 0 ? errno : EIO;
            else
                done += w;
        }
    }
    if (out >= 0 && close(out) != 0 && !err) err = errno;
    if (in >= 0) close(in);
    unlink(temp);
    pending_file_drop(temp);
    errno = err;
    return err ? -1 : 0;
}

// Puts the flushed temp in target's place by the kind of target: 0, or -1
// with errno (temp is gone either way).
int put_in_place_of(const char* temp, const char* target) {
    char resolved[PATH_MAX];
    const WriteTargetKind kind = write_target_kind(target, resolved, sizeof resolved);
    if (kind == TARGET_REFUSED) {
        const int err = errno;
        unlink(temp);
        pending_file_drop(temp);
        errno = err;
        return -1;
    }
    if (kind == TARGET_IN_PLACE) return write_in_place(temp, target);
    // A link of this user's to a file of this user's: the file it names is
    // replaced and the link stays; on another file system than the link's
    // folder, the bytes are written into it instead.
    const char* dest = kind == TARGET_OWN_FILE && resolved[0] ? resolved : target;
    const int old = open_large_old_file(dest);
    if (rename(temp, dest) != 0) {
        const int err = errno;
        if (old >= 0) close(old);
        if (err == EXDEV && dest != target) return write_in_place(temp, target);
        unlink(temp);
        pending_file_drop(temp);
        errno = err;
        return -1;
    }
    pending_file_drop(temp);
    if (old >= 0) release_old_file(old);
    flush_directory_of(dest);
    return 0;
}

} // namespace

WriteTargetKind write_target_kind(const char* target, char* resolved, size_t size) {
    if (size) resolved[0] = '\0';
    struct stat st;
    // Any other failure (a missing folder, no search permission) is the
    // exclusive create's to report.
    if (lstat(target, &st) != 0) return TARGET_ABSENT;
    if (S_ISLNK(st.st_mode)) {
        if (!trusted_owner(st.st_uid)) {
            errno = EACCES;
            return TARGET_REFUSED;
        }
        struct stat to;
        // A dangling link of this user's: what it names is created.
        if (stat(target, &to) != 0) return errno == ENOENT ? TARGET_IN_PLACE : TARGET_REFUSED;
        if (S_ISDIR(to.st_mode)) {
            errno = EISDIR;
            return TARGET_REFUSED;
        }
        char real[PATH_MAX];
        if (S_ISREG(to.st_mode) && to.st_uid == geteuid() && realpath(target, real) &&
            std::strlen(real) < size) {
            std::strcpy(resolved, real);
            return TARGET_OWN_FILE;
        }
        return TARGET_IN_PLACE;
    }
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return TARGET_REFUSED;
    }
    if (S_ISREG(st.st_mode) && st.st_uid == geteuid()) return TARGET_OWN_FILE;
    if (st.st_uid != geteuid() && in_shared_sticky_folder(target)) {
        errno = EACCES;
        return TARGET_REFUSED;
    }
    return TARGET_IN_PLACE;
}

int open_in_place(const char* target) {
    struct stat st;
    const bool link = lstat(target, &st) == 0 && S_ISLNK(st.st_mode);
    // Only a link that was classified is followed (and may create what it
    // names); a name that became a link meanwhile is refused.
    int flags = O_WRONLY | O_TRUNC | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    flags |= link ? O_CREAT : O_NOFOLLOW;
    if (link && !trusted_owner(st.st_uid)) {
        errno = EACCES;
        return -1;
    }
    const int fd = open(target, flags, 0666);
    if (fd < 0) return -1;
    // Non-blocking only for the open: the writes wait as any write does.
    const int fl = fcntl(fd, F_GETFL);
    if (fl != -1) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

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
    if (!ok) {
        unlink(temp);
        pending_file_drop(temp);
        errno = err;
        return -1;
    }
    return put_in_place_of(temp, target);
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
    return put_in_place_of(temp, target);
}
