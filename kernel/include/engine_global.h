// Process-wide engine state: the fifteen engine mutexes, the per-thread error
// slot and the engine log.
#pragma once

#include <pthread.h>

enum EngineMutexId : int {
    ENGINE_MUTEX_LOG = 0,
    ENGINE_MUTEX_PATH,
    ENGINE_MUTEX_DLL,          // dll_mutex: run-time library and dlibrary list
    ENGINE_MUTEX_ENGINE,
    ENGINE_MUTEX_INTERRUPT,    // also the freed-address tables of unwinding
    ENGINE_MUTEX_SPARE,
    ENGINE_MUTEX_UNWIND,       // stack_whack_mutex: a whole unwinding walk
    ENGINE_MUTEX_COMPILE,
    ENGINE_MUTEX_GRAPHICS,
    ENGINE_MUTEX_TRANSLATOR,
    ENGINE_MUTEX_SPARSE1,
    ENGINE_MUTEX_SPARSE2,
    ENGINE_MUTEX_SPARSE3,
    ENGINE_MUTEX_PARSER,
    ENGINE_MUTEX_THREAD_SETTINGS,
    ENGINE_MUTEX_COUNT
};

// The mutexes exist from program start, so the engine core can be used (and
// tested) before engine_global_init runs.
pthread_mutex_t* engine_mutex(EngineMutexId id);
inline pthread_mutex_t* freed_hash_mutex() { return engine_mutex(ENGINE_MUTEX_INTERRUPT); }
inline pthread_mutex_t* stack_whack_mutex() { return engine_mutex(ENGINE_MUTEX_UNWIND); }
inline pthread_mutex_t* dll_mutex() { return engine_mutex(ENGINE_MUTEX_DLL); }
inline pthread_mutex_t* parser_mutex() { return engine_mutex(ENGINE_MUTEX_PARSER); }
inline pthread_mutex_t* compile_mutex() { return engine_mutex(ENGINE_MUTEX_COMPILE); }
inline pthread_mutex_t* path_mutex() { return engine_mutex(ENGINE_MUTEX_PATH); }
inline pthread_mutex_t* global_mutex() { return engine_mutex(ENGINE_MUTEX_ENGINE); }

// RAII holder of one engine mutex.
class EngineLock {
public:
    explicit EngineLock(pthread_mutex_t* m) : m_(m) { pthread_mutex_lock(m_); }
    ~EngineLock() { pthread_mutex_unlock(m_); }
    EngineLock(const EngineLock&) = delete;
    EngineLock& operator=(const EngineLock&) = delete;

private:
    pthread_mutex_t* m_;
};

// The calling thread's last engine error; set_thread_error returns the previous one.
int set_thread_error(int number);
int get_thread_error();

// Engine log: time-stamped lines ("%Y-%m-%d %H:%M:%S") with error n's text
// (n 0 for a plain message). The log goes to the log file when one is set and
// to the log stream (standard error at start) when that is on.
void engine_log(int n, const char* text);
void set_engine_log_file(const char* path);  // null: no file logging
void set_engine_log_stream_enabled(bool on);
