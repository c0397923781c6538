// Temporary file names. Outside the shared temporary directory the middle
// part is the process id, the thread id and the clock to the millisecond;
// inside it, where other users could create a guessed name first, names go
// into a directory only this process can enter, with a random middle part.
#include "temp_names.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "interrupt.h"

namespace {

std::string shared_temp_root() {
    const char* t = getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

// The directory's canonical form, or empty when it does not resolve.
std::string canonical(const std::string& dir) {
    char buf[PATH_MAX];
    if (!realpath(dir.empty() ? "." : dir.c_str(), buf)) return {};
    return buf;
}

bool is_shared_temp(const char* dir) {
    if (!dir || !*dir) return false;
    const std::string d = canonical(dir);
    if (d.empty()) return false;
    return d == canonical(shared_temp_root()) || d == canonical("/tmp");
}

std::string g_private_dir;
pid_t g_private_dir_owner = 0;

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
}

// The folder is the process's own: whatever the program left in it goes
// with it. A child forked from the process (which inherits the exit
// handler) leaves it to the process that made it.
void remove_private_dir() {
    if (g_private_dir.empty() || getpid() != g_private_dir_owner) return;
    nftw(g_private_dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void milliseconds_now(uint32_t* seconds, uint32_t* ms) {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    *seconds = static_cast<uint32_t>(ts.tv_sec);
    *ms = static_cast<uint32_t>(ts.tv_nsec / 1000000);
}

// The middle part from the process, the thread and the clock.
void clock_middle(char* out, size_t size) {
    uint32_t s, ms;
    milliseconds_now(&s, &ms);
    std::snprintf(out, size, "%04x%04x%08x%05x", unsigned(getpid()),
                  unsigned(current_thread_id() & 0xFFFFFFFFu), s, ms);
}

// The same widths from the system's random source.
bool random_middle(char* out, size_t size) {
    uint32_t r[4];
    if (getrandom(r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) return false;
    std::snprintf(out, size, "%04x%04x%08x%05x", r[0] & 0xFFFFu, r[1] & 0xFFFFu, r[2],
                  r[3] & 0xFFFFFu);
    return true;
}

} // namespace

const char* private_temp_dir() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::string root = shared_temp_root();
        if (root.back() != '/') root += '/';
        std::string pattern = root + "orvik-XXXXXX";
        if (mkdtemp(pattern.data())) {
            g_private_dir = pattern;
            g_private_dir_owner = getpid();
            std::atexit(remove_private_dir);
        }
    });
    if (g_private_dir.empty()) return nullptr;
    static const std::string with_slash = g_private_dir + "/";
    return with_slash.c_str();
}

int make_unique_temp_name(char* out, const char* dir, const char* prefix, const char* suffix) {
    out[0] = '\0';
    const bool shared = is_shared_temp(dir);
    const char* base = dir;
    if (shared) {
        base = private_temp_dir();
        if (!base) return errno ? errno : EACCES;
    }
    char middle[32];
    std::string name, previous;
    for (;;) {
        if (shared) {
            if (!random_middle(middle, sizeof middle)) return errno ? errno : EIO;
        } else {
            clock_middle(middle, sizeof middle);
        }
        name = std::string(base) + prefix + middle + suffix;
        if (name.size() > TEMP_NAME_MAX) return ENAMETOOLONG;
        if (name == previous) continue;
        const int fd = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            unlink(name.c_str());
            break;
        }
        if (errno != EEXIST) return errno;
        previous = name;
    }
    // The clock moves on before the name is handed out, so the next call on
    // this thread cannot build the same one.
    if (!shared) {
        char again[32];
        do clock_middle(again, sizeof again);
        while (std::strcmp(again, middle) == 0);
    }
    std::memcpy(out, name.c_str(), name.size() + 1);
    return 0;
}
