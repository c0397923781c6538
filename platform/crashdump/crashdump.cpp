// The crash-dump handler: fatal-signal handlers on an alternate stack that
// write a dump file with async-signal-safe calls only, the private dump
// directory, and the detached start of the reporter program.
#include "crashdump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

constexpr size_t PATH_CAP = 4096;
// The order matters only in that g_previous uses the same index: entry i there holds the earlier
// action of signal i here.
constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr size_t SIGNAL_COUNT = sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0];

// The handler reads these in the crashing thread without a lock: they are
// set at start-up, before any crash they serve.
char g_dir[PATH_CAP];
// An empty string means that no reporter is started.
char g_reporter[PATH_CAP];
std::atomic<int> g_handled_result{1};
// Keeps the names of dumps apart when one process writes several within the same second.
std::atomic<unsigned> g_serial{0};
std::mutex g_settings_mutex;
BreakpadQt::Logger g_logger = nullptr;
struct sigaction g_previous[SIGNAL_COUNT];
void* g_alt_stack = nullptr;

// Without a logger, warnings go to stderr and other messages are dropped.
void log_line(int warning, const char* text) {
    if (g_logger)
        g_logger(warning, text);
    else if (warning)
        fprintf(stderr, "%s\n", text);
}

// A path that does not fit together with its NUL is refused whole, and dst keeps its old text.
bool copy_path(char* dst, const std::string& src) {
    if (src.size() >= PATH_CAP) return false;
    memcpy(dst, src.c_str(), src.size() + 1);
    return true;
}

// ---- Async-signal-safe pieces.

size_t put_text(char* dst, size_t at, size_t cap, const char* text) {
    while (*text && at + 1 < cap) dst[at++] = *text++;
    // Text that does not fit is cut, with room always kept for the NUL. The returned end position
    // is where the next call continues.
    dst[at] = '\0';
    return at;
}

size_t put_number(char* dst, size_t at, size_t cap, unsigned long long n) {
    char digits[24];
    int k = 0;
    // Digits come out last first and are copied back in reverse: 407 is stored as 7, 0, 4. The
    // do-while makes 0 print as one digit.
    do {
        digits[k++] = char('0' + n % 10);
        n /= 10;
    } while (n);
    while (k > 0 && at + 1 < cap) dst[at++] = digits[--k];
    dst[at] = '\0';
    return at;
}

void write_all(int fd, const char* text, size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, text, n);
        // A signal that interrupts the write is no error, so the same bytes are tried again; a
        // short write continues after the bytes already taken.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        text += w;
        n -= size_t(w);
    }
}

void write_text(int fd, const char* text) {
    write_all(fd, text, strlen(text));
}

// The dump directory exists, is a real directory of this user and is open
// to nobody else. A directory of another user, or a link, is refused.
bool private_directory(const char* dir) {
    if (mkdir(dir, 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    // lstat looks at the link itself where stat would follow it, so a link fails the S_ISDIR test.
    if (lstat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    // A mode of 0755 leaves 055 under the mask and is narrowed to 0700; a mode of 0700 leaves 0
    // and needs no chmod.
    if ((st.st_mode & 077) != 0 && chmod(dir, 0700) != 0) return false;
    return true;
}

// Writes the dump of signal signo (0: on demand) into a new file of the dump
// directory; its path goes to path.
bool write_dump(int signo, char* path, size_t cap) {
    // The directory is checked again for each dump, which also creates it if it is not there yet.
    if (!g_dir[0] || !private_directory(g_dir)) return false;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    size_t at = put_text(path, 0, cap, g_dir);
    at = put_text(path, at, cap, "/orvik-");
    at = put_number(path, at, cap, (unsigned long long)getpid());
    at = put_text(path, at, cap, "-");
    at = put_number(path, at, cap, (unsigned long long)now.tv_sec);
    at = put_text(path, at, cap, "-");
    at = put_number(path, at, cap, g_serial.fetch_add(1));
    at = put_text(path, at, cap, ".dmp");
    // put_text cuts silently, so a full buffer may hold a shortened name; such a name is refused
    // rather than opened.
    if (at + 1 >= cap) return false;
    // O_EXCL insists on a new file, and O_CLOEXEC keeps the descriptor out of any program started
    // meanwhile.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The fixed text takes 43 characters and three numbers at most 20 digits each, so 103
    // characters fit.
    char line[128];
    size_t n = put_text(line, 0, sizeof line, "Orvik crash dump\nsignal ");
    n = put_number(line, n, sizeof line, (unsigned long long)signo);
    n = put_text(line, n, sizeof line, "\npid ");
    n = put_number(line, n, sizeof line, (unsigned long long)getpid());
    n = put_text(line, n, sizeof line, "\ntime ");
    n = put_number(line, n, sizeof line, (unsigned long long)now.tv_sec);
    n = put_text(line, n, sizeof line, "\nstack:\n");
    write_all(fd, line, n);
    void* frames[128];
    const int count = backtrace(frames, 128);
    // Writes straight to the descriptor, whereas backtrace_symbols would call malloc, which may be
    // unusable in a crashed process.
    backtrace_symbols_fd(frames, count, fd);
    write_text(fd, "maps:\n");
    // The memory map lets the raw stack addresses be matched to their modules. If it cannot be
    // opened, the dump still counts as written.
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0) {
        char buffer[4096];
        ssize_t r;
        while ((r = read(maps, buffer, sizeof buffer)) > 0) write_all(fd, buffer, size_t(r));
        close(maps);
    }
    return close(fd) == 0;
}

// Takes no lock on g_settings_mutex: the interrupted thread may itself hold it and would then wait
// forever.
void on_fatal_signal(int signo, siginfo_t* info, void* context) {
    char path[PATH_CAP + 64];
    const bool written = write_dump(signo, path, sizeof path);
    const bool handled = BreakpadQt::dumpCallback(written ? path : nullptr, written);
    for (size_t i = 0; i < SIGNAL_COUNT; ++i) {
        if (FATAL_SIGNALS[i] != signo) continue;
        const struct sigaction& old = g_previous[i];
        // An earlier handler runs only if this crash was not handled. SA_SIGINFO tells which of
        // the two handler forms is stored, and so which arguments it expects.
        if (!handled && (old.sa_flags & SA_SIGINFO) && old.sa_sigaction) {
            old.sa_sigaction(signo, info, context);
            return;
        }
        // SIG_DFL and SIG_IGN are markers and not functions to call; with either, control falls
        // through to the default action below.
        if (!handled && !(old.sa_flags & SA_SIGINFO) && old.sa_handler != SIG_DFL &&
            old.sa_handler != SIG_IGN && old.sa_handler) {
            old.sa_handler(signo);
            return;
        }
    }
    // The handler was reset on entry: raising again ends the process as the
    // signal would have.
    signal(signo, SIG_DFL);
    // The signal is blocked while its own handler runs, so the raised one stays pending and takes
    // effect when this function returns.
    raise(signo);
}

std::string default_directory() {
    const char* tmp = getenv("TMPDIR");
    // An empty TMPDIR counts as unset. With user id 1000 the directory name ends in "-1000", which
    // gives each user a separate one.
    std::string base = tmp && *tmp ? tmp : "/tmp";
    return BreakpadQt::besideProgram(base + "/orvik-dumps-" + std::to_string(geteuid()));
}

std::string clean_path(const std::string& path) {
    // Works on the text alone and follows no links: "/a/./b/../c/" becomes "/a/c/", and the loop
    // below then drops the last slash. With that slash left on, parent_path in make_directory
    // would return the directory itself.
    std::string s = std::filesystem::path(path).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The directory and its parents; the directory itself is private.
void make_directory(const std::string& dir) {
    std::error_code ec;
    // An error here is not reported; if the directory stays unusable, write_dump finds out through
    // its own check.
    std::filesystem::create_directories(std::filesystem::path(dir).parent_path(), ec);
    private_directory(dir.c_str());
}

} // namespace

BreakpadQt& BreakpadQt::instance() {
    // Built on the first call, which is when the signal handlers are installed; destroyed at
    // normal exit, which puts the earlier ones back.
    static BreakpadQt handler;
    return handler;
}

BreakpadQt::BreakpadQt() {
    {
        std::lock_guard<std::mutex> lock(g_settings_mutex);
        // Only the name is set here; the default directory is created by the first dump.
        copy_path(g_dir, default_directory());
    }
    // The first backtrace loads the unwinder; later ones in a crash then
    // allocate nothing.
    void* warm[1];
    backtrace(warm, 1);
    // After a stack overflow the normal stack has no room for a handler. This one must hold the
    // path buffer, the 4096-byte read buffer and the frame array of the dump together.
    const size_t stack_size = 64 * 1024;
    g_alt_stack = malloc(stack_size);
    if (g_alt_stack) {
        stack_t ss{};
        ss.ss_sp = g_alt_stack;
        ss.ss_size = stack_size;
        sigaltstack(&ss, nullptr);
    }
    struct sigaction sa {};
    sa.sa_sigaction = on_fatal_signal;
    // SA_RESETHAND restores the default action on entry, so the same fault inside the handler ends
    // the process instead of looping.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    // Comes last, so that the directory, the unwinder and the alternate stack are ready before the
    // first signal can arrive.
    for (size_t i = 0; i < SIGNAL_COUNT; ++i) sigaction(FATAL_SIGNALS[i], &sa, &g_previous[i]);
}

BreakpadQt::~BreakpadQt() {
    // Only the signal actions are put back; the alternate stack stays allocated because it is
    // still registered with the kernel.
    for (size_t i = 0; i < SIGNAL_COUNT; ++i) sigaction(FATAL_SIGNALS[i], &g_previous[i], nullptr);
}

std::string BreakpadQt::besideProgram(const std::string& path) {
    if (!path.empty() && path[0] == '/') return clean_path(path);
    std::error_code ec;
    // Relative paths are resolved against the program's directory, not the working directory: for
    // /opt/app/bin/prog, "../dumps" gives /opt/app/dumps. If the link cannot be read, "." makes
    // the result relative to the working directory.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string dir = ec ? std::string(".") : exe.parent_path().string();
    return clean_path(dir + "/" + path);
}

void BreakpadQt::setDumpPath(const std::string& path) {
    const std::string full = besideProgram(path);
    if (path.empty() || path[0] != '/') {
        std::string text = "BreakpadQt: setDumpPath: " + path + " -> " + full;
        log_line(0, text.c_str());
    }
    // Done before the lock is taken, so the mutex covers only the copy and not the file system
    // work.
    make_directory(full);
    std::lock_guard<std::mutex> lock(g_settings_mutex);
    copy_path(g_dir, full);
}

void BreakpadQt::setReporter(const std::string& path) {
    // An empty path switches the reporter off; without this case besideProgram would turn it into
    // the program's own directory.
    if (path.empty()) {
        std::lock_guard<std::mutex> lock(g_settings_mutex);
        g_reporter[0] = '\0';
        return;
    }
    const std::string full = besideProgram(path);
    if (path[0] != '/') {
        std::string text = "BreakpadQt: setReporter: " + path + " -> " + full;
        log_line(0, text.c_str());
    }
    std::lock_guard<std::mutex> lock(g_settings_mutex);
    copy_path(g_reporter, full);
}

bool BreakpadQt::writeMinidump() {
    char path[PATH_CAP + 64];
    bool ok;
    {
        // Held while the dump is written so that setDumpPath cannot change g_dir midway, and
        // released before the reporter is started.
        std::lock_guard<std::mutex> lock(g_settings_mutex);
        ok = write_dump(0, path, sizeof path);
    }
    const bool result = dumpCallback(ok ? path : nullptr, ok);
    if (ok)
        log_line(0, "BreakpadQt: writeMinidump() successed.");
    else
        log_line(1, "BreakpadQt: writeMinidump() failed.");
    // False does not prove that no dump was written: it also comes back when the handled result is
    // anything but 1.
    return result;
}

void BreakpadQt::setHandledResult(int value) {
    g_handled_result = value;
}

bool BreakpadQt::dumpCallback(const char* dump_path, bool succeeded) {
    if (!succeeded || !dump_path) return false;
    // The reporter is started whatever the handled result is; that value decides only what the
    // caller is told.
    startReporter(dump_path);
    return g_handled_result.load() == 1;
}

// True means only that a start was tried. If the program cannot be executed, the second child ends
// with 127 and nobody here sees it.
bool BreakpadQt::startReporter(const char* dump_path) {
    if (!g_reporter[0]) return false;
    // The reporter runs detached: a first child starts it in a session of
    // its own and ends at once, so the reporter outlives the crashing
    // process and nobody has to wait for it.
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        if (fork() == 0) {
            // Open files and sockets of the crashed process would otherwise stay open for as long
            // as the reporter runs; descriptors 0 to 2 are kept.
            for (int fd = 3; fd < 1024; ++fd) close(fd);
            char* argv[] = {g_reporter, const_cast<char*>(dump_path), nullptr};
            execvp(g_reporter, argv);
            // _exit skips the exit handlers and static destructors, which belong to the parent and
            // must not run in a forked copy.
            _exit(127);
        }
        _exit(0);
    }
    // Collects the first child, which ends at once, so it does not remain as a zombie; an
    // interrupted wait is repeated.
    if (child > 0)
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    return true;
}

std::string BreakpadQt::dumpPath() const {
    std::lock_guard<std::mutex> lock(g_settings_mutex);
    // The returned string is built before the lock is released, so the caller gets a copy that
    // later changes do not touch.
    return g_dir;
}

std::string BreakpadQt::reporter() const {
    std::lock_guard<std::mutex> lock(g_settings_mutex);
    return g_reporter;
}

void BreakpadQt::setLogger(Logger logger) {
    // Passing null brings back the default output of log_line.
    g_logger = logger;
}
