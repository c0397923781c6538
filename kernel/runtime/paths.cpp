// Path and file utilities: slashes, path normalisation, temporary files and
// directories, directory names for generated source, file sizes and log files.
#include "paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "dynarray.h"

namespace {
// How much of a base directory or of $HOME a path may start with.
constexpr size_t BASE_MAX = 1028;
constexpr size_t HOME_MAX = 1033;
constexpr size_t QUOTE_DIR_MAX = 1000;

bool has_invalid_path_char(const char* path) {
    return strpbrk(path, "\"\\[]*<>|+=;,?:") != nullptr || strstr(path, "//") != nullptr;
}

std::string current_dir() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// normalised, without a trailing "/", and the current directory when it is not
// a directory.
void complete_directory(char* dir) {
    if (normalize_path(dir) == 0) {
        size_t n = strlen(dir);
        if (n > 1 && dir[n - 1] == '/') dir[n - 1] = '\0';
        struct stat st;
        if (stat(dir, &st) == 0 && S_ISDIR(st.st_mode)) return;
    }
    g_strlcpy(dir, current_dir().c_str(), KPATH_BUFFER);
}
} // namespace

void backslash_to_slash_inplace(char* text) {
    if (!text) return;
    for (char* p = text; *p; ++p)
        if (*p == '\\') *p = '/';
}

char* backslash_to_slash(char* text) {
    backslash_to_slash_inplace(text);
    return text;
}

int normalize_path_from(char* path, const char* base) {
    if (!path) return 1;
    std::string dir = base ? std::string(base) : current_dir();
    if (dir.size() > BASE_MAX) dir.resize(BASE_MAX);
    if (path[0] == '\0') {
        g_strlcpy(path, dir.c_str(), KPATH_BUFFER);
        return 0;
    }
    backslash_to_slash_inplace(path);
    if (has_invalid_path_char(path)) return 1;

    std::string result;
    const char* rest = path;
    if (path[0] == '/') {
        // absolute: the result starts empty
    } else if (path[0] == '~' && getenv("HOME")) {
        result = getenv("HOME");
        if (result.size() > HOME_MAX) result.resize(HOME_MAX);
        if (!result.empty() && result.back() == '/') result.pop_back();
        rest = path + 1;
    } else {
        // A "~" without $HOME reads as "."; the path is then relative.
        if (path[0] == '~') rest = path + 1;
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        result = dir == "/" ? std::string() : dir;
    }

    const bool trailing_slash = path[strlen(path) - 1] == '/';
    for (const char* p = rest; *p;) {
        const char* end = strchr(p, '/');
        size_t n = end ? size_t(end - p) : strlen(p);
        std::string part(p, n);
        p += n;
        if (*p == '/') ++p;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!result.empty() && result.back() == '/') result.pop_back();
            size_t slash = result.rfind('/');
            result.erase(slash == std::string::npos ? 0 : slash);
            continue;
        }
        result += '/';
        result += part;
    }
    if (trailing_slash || result.empty()) result += '/';
    if (result.size() >= size_t(KPATH_BUFFER)) return 1;
    memcpy(path, result.c_str(), result.size() + 1);
    return 0;
}

int normalize_path(char* path) {
    return normalize_path_from(path, nullptr);
}

char* get_current_dir(char* buffer, int size) {
    if (!buffer || size <= 0) return buffer;
    if (!getcwd(buffer, size_t(size))) buffer[0] = '\0';
    return buffer;
}

char* make_temp_file(const char* dir, const char* prefix) {
    try {
        std::string name;
        if (dir && dir[0]) {
            name = dir;
            for (char& c : name)
                if (c == '\\') c = '/';
            while (name.size() > 1 && name.back() == '/') name.pop_back();
            name += '/';
        }
        name += prefix ? prefix : "";
        name += "XXXXXX";
        int fd = mkstemp(name.data());
        if (fd < 0) return nullptr;
        close(fd);
        char* copy = copy_string(name.c_str());
        if (!copy) unlink(name.c_str());
        return copy;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

char* temp_dir(char* buffer) {
    const char* env = getenv("TMPDIR");
    g_strlcpy(buffer, env ? env : "/tmp", KPATH_BUFFER);
    complete_directory(buffer);
    return buffer;
}

char* quote_dir(char* text, int quoted) {
    if (!text) return text;
    if (strlen(text) > QUOTE_DIR_MAX) text[QUOTE_DIR_MAX] = '\0';
    backslash_to_slash_inplace(text);
    size_t n = strlen(text);
    if (n == 0 || text[n - 1] != '/') {
        text[n++] = '/';
        text[n] = '\0';
    }
    if (quoted) {
        memmove(text + 1, text, n);
        text[0] = '"';
        text[n + 1] = '"';
        text[n + 2] = '\0';
    }
    return text;
}

int64_t file_size_of_descriptor(int fd) {
    off_t here = lseek(fd, 0, SEEK_CUR);
    if (here < 0) return -1;
    off_t end = lseek(fd, 0, SEEK_END);
    lseek(fd, here, SEEK_SET);
    return end < 0 ? -1 : int64_t(end);
}

int make_temp_file_name(char* buffer, const char* dir, const char* prefix) {
    char* name = make_temp_file(dir, prefix);
    if (!name) return 1;
    int rc = 0;
    if (strlen(name) >= 1024) {
        unlink(name);
        rc = 1;
    } else {
        strcpy(buffer, name);
    }
    free(name);
    return rc;
}

FILE* open_log_append(const char* path, bool own_name) {
    // O_NONBLOCK: a FIFO that no one reads (a log file named by the
    // configuration) fails at once instead of stopping the open; it is
    // taken off again for the writes.
    const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = open(path, flags | O_CREAT | (own_name ? O_EXCL : 0), 0600);
    if (fd < 0 && own_name && errno == EEXIST) {
        // Written before by this process, or left by an earlier one with the
        // same id: taken when it is this user's regular file. O_NONBLOCK keeps
        // a planted FIFO from stopping the open.
        fd = open(path, flags);
        struct stat sb;
        if (fd >= 0 && (fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_uid != geteuid())) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return nullptr;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "a");
    if (!f) close(fd);
    return f;
}

int open_regular_file(const char* path, int flags) {
    // O_NONBLOCK keeps the open of a FIFO without a writer from waiting; it
    // is taken off again once the file is known to be a regular one.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | (flags & ~O_ACCMODE));
    if (fd < 0) return -1;
    struct stat st;
    const bool known = fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        const int err = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        close(fd);
        errno = err;
        return -1;
    }
    if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FILE* fopen_regular(const char* path, const char* mode) {
    const int fd = open_regular_file(path);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, mode && mode[0] ? mode : "r");
    if (!f) {
        const int err = errno;
        close(fd);
        errno = err;
    }
    return f;
}

void skip_byte_order_mark(FILE* f) {
    unsigned char mark[3];
    if (std::fread(mark, 1, 3, f) != 3 || mark[0] != 0xEF || mark[1] != 0xBB || mark[2] != 0xBF)
        std::rewind(f);
}

bool regular_file_readable(const char* path) {
    const int fd = open_regular_file(path);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool left_by_ended_run(const char* path, long pid, long min_age, struct timespec* mtime) {
    if (pid <= 0 || pid == long(getpid())) return false;
    // A process that still runs (or one of another user's, which cannot be
    // asked) keeps its files.
    if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) return false;
    struct stat st;
    if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) return false;
    if (min_age > 0 && st.st_mtim.tv_sec > time(nullptr) - min_age) return false;
    if (mtime) *mtime = st.st_mtim;
    return true;
}

int remove_files_of_ended_runs(const char* dir, const char* prefix, size_t keep, long min_age) {
    DIR* d = opendir(dir && dir[0] ? dir : ".");
    if (!d) return 0;
    const size_t n = strlen(prefix);
    std::vector<std::pair<struct timespec, std::string>> ended;
    try {
        while (const dirent* e = readdir(d)) {
            if (strncmp(e->d_name, prefix, n) != 0) continue;
            const char* digits = e->d_name + n;
            char* end = nullptr;
            errno = 0;
            const long pid = strtol(digits, &end, 10);
            if (end == digits || errno || pid <= 0 || (*end && *end != '.')) continue;
            const std::string path = std::string(dir ? dir : "") + e->d_name;
            struct timespec mtime;
            if (left_by_ended_run(path.c_str(), pid, min_age, &mtime))
                ended.emplace_back(mtime, path);
        }
    } catch (const std::bad_alloc&) {
        // Whatever was listed is still handled.
    }
    closedir(d);
    std::sort(ended.begin(), ended.end(), [](const auto& a, const auto& b) {
        return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec > b.first.tv_sec
                                                : a.first.tv_nsec > b.first.tv_nsec;
    });
    int removed = 0;
    for (size_t i = keep; i < ended.size(); ++i)
        if (unlink(ended[i].second.c_str()) == 0) ++removed;
    return removed;
}

int sweep_files_of_ended_runs(const char* dir, const char* prefix, size_t keep, long min_age) {
    std::string stamp;
    try {
        stamp = std::string(dir ? dir : "") + ".orvik_swept." + prefix + std::to_string(geteuid());
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const time_t now = time(nullptr);
    struct stat st;
    // A stamp from the future (a clock set back) is as good as none.
    if (lstat(stamp.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
        st.st_mtim.tv_sec <= now && st.st_mtim.tv_sec > now - SWEEP_INTERVAL)
        return -1;
    // O_NONBLOCK keeps a planted FIFO from stopping the open.
    const int fd =
        open(stamp.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            futimens(fd, nullptr);
        close(fd);
    }
    return remove_files_of_ended_runs(dir, prefix, keep, min_age);
}
