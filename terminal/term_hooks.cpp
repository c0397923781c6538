// The terminal's host hooks (output, flush, error output with its log, keys
// and line input), the SIGINT, SIGUSR1, SIGTERM and SIGHUP handlers, and the
// error log.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "hooks.h"
#include "interrupt.h"
#include "paths.h"
#include "pending_files.h"
#include "terminal.h"

namespace {
// What is left of the last line read for the wait-key and line-input hooks.
struct PendingInputLine {
    char text[2048];
    int32_t count;
};
PendingInputLine g_pending;

// SIGINT reaches the engine through a watcher thread: the engine's
// interrupt flags are guarded by a mutex that the interrupted thread itself
// may hold, so the handler only counts the signal and wakes the watcher,
// which raises the interrupt outside the signal context. The two counters
// let the prompt wait until every signal received has been raised, so that
// clearing the flags cannot be overtaken by a raise still on its way.
int g_wake[2] = {-1, -1};
std::atomic<uint32_t> g_signals_received{0};
std::atomic<uint32_t> g_signals_raised{0};

void count_raised() {
    g_signals_raised.fetch_add(1);
    g_signals_raised.notify_all();
}

void* interrupt_watcher(void*) {
    // Signals go to the main thread, whose reads they interrupt, never here.
    sigset_t mine;
    sigemptyset(&mine);
    sigaddset(&mine, SIGINT);
    sigaddset(&mine, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &mine, nullptr);
    for (;;) {
        char b;
        ssize_t r = read(g_wake[0], &b, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return nullptr;
        raise_global_interrupt();
        count_raised();
    }
}

void install(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

void terminal_interrupt_handler(int) {
    int saved = errno;
    g_signals_received.fetch_add(1);
    char b = 1;
    // A wake-up that cannot be written (no watcher, or a pipe full of
    // earlier ones that will raise the same flags) counts as raised at once.
    if (g_wake[1] < 0 || write(g_wake[1], &b, 1) != 1) count_raised();
    terminal_state().interrupted.store(1);
    errno = saved;
}

void terminal_usr1_handler(int) {}

// The process that installed the end handler.
pid_t g_end_handler_owner = 0;

// SIGTERM and SIGHUP end the run as before, but first remove the temporary
// files it holds (a save's unfinished new file, the make list, the spool
// file), which nothing would remove afterwards.
void terminal_end_handler(int sig) {
    // A child between its fork and its exec has the handler too, and the
    // files are its parent's.
    if (getpid() == g_end_handler_owner) pending_files_remove_all();
    signal(sig, SIG_DFL);
    // Delivered once the handler returns, the signal being blocked in it.
    raise(sig);
}

// Installs the end handler unless the signal is ignored (nohup keeps SIGHUP
// ignored for the whole run).
void install_end_handler(int sig) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    struct sigaction sa {};
    sa.sa_handler = terminal_end_handler;
    sigemptyset(&sa.sa_mask);
    sigaddset(&sa.sa_mask, SIGTERM);
    sigaddset(&sa.sa_mask, SIGHUP);
    sigaction(sig, &sa, nullptr);
}

// Waits until standard input has a byte or its end to give, looking at the
// interrupt flag ten times a second: false when the run was interrupted
// first. A read that blocks (a pipe that sends nothing) is never entered,
// since the interrupt may reach another thread than the one reading.
bool wait_for_input() {
    // Bytes the stream has buffered already are there to be read.
    if (stdin->_IO_read_ptr < stdin->_IO_read_end) return true;
    for (;;) {
        if (interrupt_flag_raised()) return false;
        pollfd p{0, POLLIN, 0};
        const int r = poll(&p, 1, 100);
        if (r > 0 || (r < 0 && errno != EINTR)) return true;
    }
}

void refill() {
    if (g_pending.count != 0) return;
    if (!wait_for_input() || !fgets(g_pending.text, sizeof g_pending.text, stdin)) {
        g_pending.text[0] = '\0';
        return;
    }
    size_t n = strlen(g_pending.text);
    if (n > 1 && g_pending.text[n - 1] == '\n') g_pending.text[--n] = '\0';
    g_pending.count = static_cast<int32_t>(n);
}

// Drops the first n characters of the pending line.
void consume(int32_t n) {
    memmove(g_pending.text, g_pending.text + n, static_cast<size_t>(g_pending.count - n) + 1);
    g_pending.count -= n;
}
} // namespace

void install_signal_handlers() {
    if (pipe2(g_wake, O_CLOEXEC) == 0) {
        // The handler must never block on a full pipe.
        fcntl(g_wake[1], F_SETFL, fcntl(g_wake[1], F_GETFL) | O_NONBLOCK);
        pthread_t t;
        if (pthread_create(&t, nullptr, interrupt_watcher, nullptr) == 0)
            pthread_detach(t);
        else {
            close(g_wake[0]);
            close(g_wake[1]);
            g_wake[0] = g_wake[1] = -1;
        }
    }
    install(SIGINT, terminal_interrupt_handler);
    install(SIGUSR1, terminal_usr1_handler);
    g_end_handler_owner = getpid();
    install_end_handler(SIGTERM);
    install_end_handler(SIGHUP);
}

void settle_interrupts() {
    // The watcher needs only the interrupt mutex, which the caller does not
    // hold, so the wait ends as soon as it has caught up.
    for (;;) {
        uint32_t raised = g_signals_raised.load();
        if (raised == g_signals_received.load()) return;
        g_signals_raised.wait(raised);
    }
}

void install_terminal_hooks() {
    set_output_hook(terminal_output_hook);
    set_flush_hook(terminal_flush_hook);
    set_error_hook(terminal_error_writer);
    set_key_hook(terminal_key_hook);
    set_wait_key_hook(terminal_wait_key_hook);
    set_line_input_hook(terminal_line_input_hook);
}

void terminal_output_hook(const char* text) {
    fputs(text, stdout);
    fflush(stdout);
}

void terminal_flush_hook() {
    fflush(stdout);
}

// The error logs of ended runs kept in err_path beside the running ones,
// and the age below which none is removed (so that whoever ran a program
// that just ended can still read its log).
constexpr size_t ERROR_LOGS_KEPT = 20;
constexpr long ERROR_LOG_MIN_AGE = 600;

void terminal_error_writer(const char* text) {
    TerminalState& st = terminal_state();
    // Without `err_path` the log lies in the current directory.
    std::string dir = st.error_log_dir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    const std::string own = dir + "orvik.log." + std::to_string(getpid());
    if (!st.batch_log_path[0]) {
        // A path that does not fit stays unset: the text still reaches
        // standard error, and no truncated name is written to.
        if (own.size() < sizeof st.batch_log_path)
            memcpy(st.batch_log_path, own.c_str(), own.size() + 1);
    }
    fputs(text, stderr);
    if (own == st.batch_log_path) {
        // Each batch run has a log of its own (its job line comes here at
        // its start): at its first message, those of ended runs beyond the
        // newest few go, when this user's last such sweep of the directory
        // is ten minutes ago, so that a start does not walk thousands of
        // logs.
        static std::once_flag pruned;
        std::call_once(pruned, [&] {
            sweep_files_of_ended_runs(dir.c_str(), "orvik.log.", ERROR_LOGS_KEPT,
                                      ERROR_LOG_MIN_AGE);
        });
    }
    // The log named with -l or -L is opened as given; the default one has a
    // name anyone can foresee in a directory others may write to.
    FILE* log = own == st.batch_log_path ? open_log_append(st.batch_log_path, true)
                                         : fopen(st.batch_log_path, "a");
    if (log) {
        fputs(text, log);
        fclose(log);
    }
}

int read_key_nonblocking(int fd) {
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return 0;
    if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return 0;
    termios saved{};
    bool tty = tcgetattr(fd, &saved) == 0;
    if (tty) {
        termios t = saved;
        t.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        tty = tcsetattr(fd, TCSANOW, &t) == 0;
    }
    unsigned char c = 0;
    int result = 0;
    // Through the stream when fd is standard input, so that bytes it has
    // buffered already are seen first.
    if (fd == 0) {
        bool had_error = ferror(stdin);
        int got = getc(stdin);
        if (got != EOF)
            result = got;
        else if (errno == EAGAIN && !had_error)
            clearerr(stdin);
        if (got == EOF) errno = EAGAIN;
    } else if (read(fd, &c, 1) == 1) {
        result = c;
    }
    if (tty) tcsetattr(fd, TCSANOW, &saved);
    fcntl(fd, F_SETFL, flags);
    return result;
}

int terminal_key_hook() {
    return read_key_nonblocking(0);
}

int terminal_wait_key_hook() {
    refill();
    int c = static_cast<unsigned char>(g_pending.text[0]);
    if (g_pending.count < 2) {
        g_pending.text[0] = '\0';
        g_pending.count = 0;
    } else {
        consume(1);
    }
    return c;
}

int terminal_line_input_hook(char* buffer, int size) {
    if (size <= 0) return 0;
    refill();
    int32_t n = std::min(size - 1, g_pending.count);
    memcpy(buffer, g_pending.text, static_cast<size_t>(n));
    buffer[n] = '\0';
    consume(n);
    return n;
}

void reset_pending_input() {
    g_pending.text[0] = '\0';
    g_pending.count = 0;
}
