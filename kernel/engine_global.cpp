/*
 * Keeps process-wide engine state: a table of mutexes picked by id, an error number per thread,
 * and a log whose destinations can change at run time. The log settings are shared by all threads,
 * so the setters and the writer take the log mutex, while the error number needs no lock.
 */
#include "engine_global.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "error_text.h"

namespace {
pthread_mutex_t g_mutexes[ENGINE_MUTEX_COUNT] = {
    PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER,
    PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER,
    PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER,
    PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER,
    PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER,
};

thread_local int t_error = 0;

std::string g_log_path;
bool g_log_stream = true;
}  // namespace

pthread_mutex_t* engine_mutex(EngineMutexId id) { return &g_mutexes[id]; }

// Hands back the number it replaces, so a caller can put it back later.
int set_thread_error(int number) {
    int previous = t_error;
    t_error = number;
    return previous;
}

int get_thread_error() { return t_error; }

void set_engine_log_file(const char* path) {
    EngineLock lock(engine_mutex(ENGINE_MUTEX_LOG));
    // A null path becomes the empty one, which turns file logging off.
    g_log_path = path ? path : "";
}

void set_engine_log_stream_enabled(bool on) {
    EngineLock lock(engine_mutex(ENGINE_MUTEX_LOG));
    g_log_stream = on;
}

void engine_log(int n, const char* text) {
    char stamp[32];
    time_t now = time(nullptr);
    struct tm tm_now;
    localtime_r(&now, &tm_now);
    strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm_now);

    std::string line = stamp;
    line += ' ';
    if (n != 0) {
        line += error_text(n);
        line += ' ';
    }
    line += text ? text : "";
    // Text that already ends in a newline gets no second one.
    if (line.empty() || line.back() != '\n') line += '\n';

    // Held across both outputs, so messages from different threads cannot interleave.
    EngineLock lock(engine_mutex(ENGINE_MUTEX_LOG));
    if (!g_log_path.empty()) {
        // Reopened for each message, so a new path applies from the next one; if opening fails,
        // only the file copy is lost.
        if (FILE* f = fopen(g_log_path.c_str(), "a")) {
            fputs(line.c_str(), f);
            fclose(f);
        }
    }
    if (g_log_stream) fputs(line.c_str(), stderr);
}
