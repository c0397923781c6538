// Process-wide engine state: the engine mutexes, the per-thread values, the
// engine log, and their start and teardown.
#include "engine_global.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "engine_locale.h"
#include "error_numbers.h"
#include "error_text.h"
#include "hooks.h"
#include "paths.h"
#include "random/vsl_state.h"

namespace {
pthread_mutex_t g_mutexes[ENGINE_MUTEX_COUNT] = {
    PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER,
    PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER,
    PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER,
    PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER,
    PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER,
};

// Per-thread values live in thread_local storage rather than pthread keys:
// they exist on every thread without set-up and need no destructor.
thread_local int t_error = 0;
thread_local ThreadRunState t_run{};

constexpr size_t LOG_PATH_MAX = 1023;
char g_log_path[LOG_PATH_MAX + 1] = ""; // empty: no file logging
// The log is the engine's own mtrun.<pid>.log rather than a file the host chose.
bool g_log_own_name = false;
FILE* g_log_stream = stderr;

void time_stamp(char* out, size_t size) {
    time_t now = time(nullptr);
    struct tm tm_now;
    localtime_r(&now, &tm_now);
    strftime(out, size, "%Y-%m-%d %H:%M:%S", &tm_now);
}

void copy_bounded(char* dst, const char* src, size_t max_chars) {
    size_t n = strnlen(src, max_chars);
    memcpy(dst, src, n);
    dst[n] = '\0';
}
} // namespace

pthread_mutex_t* engine_mutex(EngineMutexId id) {
    return &g_mutexes[id];
}

char* process_temp_dir(char* buffer, size_t size) {
    char dir[KPATH_BUFFER];
    temp_dir(dir);
    std::string d = dir;
    if (d.empty() || d.back() != '/') d += '/';
    if (size > 0) copy_bounded(buffer, d.c_str(), size - 1);
    return buffer;
}

int engine_global_init() {
    engine_keep_c_numeric();
    char dir[1024];
    process_temp_dir(dir, sizeof dir);
    std::string path = std::string(dir) + "mtrun." + std::to_string(getpid()) + ".log";
    for (char& c : path)
        if (c == '\\') c = '/';
    {
        EngineLock lock(log_mutex());
        copy_bounded(g_log_path, path.c_str(), LOG_PATH_MAX);
        g_log_own_name = true;
        g_log_stream = stderr;
    }
    install_console_hooks();
    // The process-wide random stream exists from the start, seeded by the clock.
    global_stream_start();
    return 0;
}

int engine_global_teardown() {
    // The mutexes are static and the per-thread values thread_local: nothing
    // is destroyed, so engine code that runs after teardown (and a later
    // engine_global_init in the same process) still finds them.
    return 0;
}

int set_thread_error(int number) {
    int previous = t_error;
    t_error = number;
    return previous;
}

int get_thread_error() {
    return t_error;
}

ThreadRunState& thread_run_state() {
    return t_run;
}

void engine_log(int n, const char* text) {
    // The hook comes first and outside the log mutex, so a hook may itself
    // log. It hears the message as a line of its own: a text without its
    // line end (a bare path) would otherwise run into whatever the host
    // writes next, on a terminal the log line itself.
    if (text) {
        const size_t len = strlen(text);
        if (len == 0 || text[len - 1] == '\n') {
            call_error_hook(text);
        } else {
            std::string own_line(text, len);
            own_line += '\n';
            call_error_hook(own_line.c_str());
        }
    }

    char stamp[32];
    time_stamp(stamp, sizeof stamp);
    std::string line;
    char head[64];
    if (n != 0) {
        snprintf(head, sizeof head, "%s %04d ", stamp, n);
        line = head;
        line += error_text(n);
        line += text ? " : '" : " :";
        if (text) {
            line += text;
            line += '\'';
        }
    } else {
        line = stamp;
        if (text) {
            line += ' ';
            line += text;
        }
    }
    // Messages that bring their own line end (the configuration messages)
    // get no second one.
    if (n != 0 || line.back() != '\n') line += '\n';

    EngineLock lock(log_mutex());
    if (g_log_stream) {
        fputs(line.c_str(), g_log_stream);
        fflush(g_log_stream);
    }
    if (g_log_path[0]) {
        FILE* f = g_log_own_name ? open_log_append(g_log_path, true) : fopen(g_log_path, "a");
        if (f) {
            fputs(line.c_str(), f);
            fclose(f);
        }
    }
}

int set_log_file(const char* path, const char* mode) {
    pthread_mutex_lock(log_mutex());
    if (!path) {
        g_log_path[0] = '\0';
        pthread_mutex_unlock(log_mutex());
        return 0;
    }
    FILE* f = fopen(path, mode ? mode : "a");
    if (!f) {
        pthread_mutex_unlock(log_mutex());
        engine_log(484, path);
        return ERR_LOG_FILE_OPEN;
    }
    char stamp[32];
    time_stamp(stamp, sizeof stamp);
    if (fprintf(f, "%s Starting system logging\n", stamp) < 0 || fflush(f) != 0) {
        fclose(f);
        pthread_mutex_unlock(log_mutex());
        engine_log(485, path);
        return ERR_LOG_FILE_WRITE;
    }
    fclose(f);
    copy_bounded(g_log_path, path, LOG_PATH_MAX);
    g_log_own_name = false;
    pthread_mutex_unlock(log_mutex());
    return 0;
}

char* get_log_file_name(char* buffer) {
    EngineLock lock(log_mutex());
    if (!g_log_path[0]) return nullptr;
    strcpy(buffer, g_log_path);
    return buffer;
}

FILE* get_log_stream() {
    EngineLock lock(log_mutex());
    return g_log_stream;
}

void set_log_stream(FILE* stream) {
    EngineLock lock(log_mutex());
    g_log_stream = stream;
}

void set_engine_log_file(const char* path) {
    EngineLock lock(log_mutex());
    copy_bounded(g_log_path, path ? path : "", LOG_PATH_MAX);
    g_log_own_name = false;
}

void set_engine_log_stream_enabled(bool on) {
    set_log_stream(on ? stderr : nullptr);
}

char* locked_strcpy(char* dst, const char* src, pthread_mutex_t* mutex) {
    EngineLock lock(mutex);
    return strcpy(dst, src);
}

char* locked_strcat(char* dst, const char* src, pthread_mutex_t* mutex) {
    EngineLock lock(mutex);
    return strcat(dst, src);
}

size_t locked_strlen(const char* s, pthread_mutex_t* mutex) {
    EngineLock lock(mutex);
    return strlen(s);
}

extern "C" {
void engine_set_error(int n) {
    set_thread_error(n);
}

void engine_exit(int status) {
    exit(status);
}

int is_nan_value(double x) {
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    return ((bits >> 48) & 0x7FFF) > 0x7FF0 ? 1 : 0;
}

double missing_value_base() {
    const uint64_t bits = 0x7FFFFFFF00000000ull;
    double x;
    memcpy(&x, &bits, sizeof x);
    return x;
}
}
