// Process-wide engine state: the fifteen engine mutexes, the per-thread
// values (error slot and the current run), the engine log, and the start and
// teardown of all of it.
#pragma once

#include <pthread.h>

#include <cstdio>

enum EngineMutexId : int {
    ENGINE_MUTEX_LOG = 0,
    ENGINE_MUTEX_PATH,       // home directory, its variable's name, workspace names
    ENGINE_MUTEX_DLL,        // dll_mutex: run-time library and dlibrary list
    ENGINE_MUTEX_ENGINE,     // engine initialisation and shutdown; saving a workspace
    ENGINE_MUTEX_INTERRUPT,  // interrupt state; also the freed-address tables of unwinding
    ENGINE_MUTEX_SPARE,      // taken by no operation
    ENGINE_MUTEX_UNWIND,     // stack_whack_mutex: a whole unwinding walk
    ENGINE_MUTEX_COMPILE,    // every compilation into a program record
    ENGINE_MUTEX_GRAPHICS,   // graph generation of the plot intrinsics
    ENGINE_MUTEX_TRANSLATOR, // the data-loop translator
    ENGINE_MUTEX_SPARSE1,
    ENGINE_MUTEX_SPARSE2,
    ENGINE_MUTEX_SPARSE3,
    ENGINE_MUTEX_PARSER,          // the scanner and parser; the sysstate intrinsic
    ENGINE_MUTEX_THREAD_SETTINGS, // the thread-count fields of the workspace record
    ENGINE_MUTEX_COUNT
};

// The mutexes are statically initialised plain (non-recursive) mutexes, so
// they exist from program start and stay usable after engine_global_teardown:
// the engine core can be used (and tested) outside the host sequence.
pthread_mutex_t* engine_mutex(EngineMutexId id);
inline pthread_mutex_t* log_mutex() {
    return engine_mutex(ENGINE_MUTEX_LOG);
}
inline pthread_mutex_t* path_mutex() {
    return engine_mutex(ENGINE_MUTEX_PATH);
}
inline pthread_mutex_t* dll_mutex() {
    return engine_mutex(ENGINE_MUTEX_DLL);
}
inline pthread_mutex_t* global_mutex() {
    return engine_mutex(ENGINE_MUTEX_ENGINE);
}
inline pthread_mutex_t* interrupt_mutex() {
    return engine_mutex(ENGINE_MUTEX_INTERRUPT);
}
inline pthread_mutex_t* freed_hash_mutex() {
    return engine_mutex(ENGINE_MUTEX_INTERRUPT);
}
inline pthread_mutex_t* stack_whack_mutex() {
    return engine_mutex(ENGINE_MUTEX_UNWIND);
}
inline pthread_mutex_t* compile_mutex() {
    return engine_mutex(ENGINE_MUTEX_COMPILE);
}
inline pthread_mutex_t* graphics_mutex() {
    return engine_mutex(ENGINE_MUTEX_GRAPHICS);
}
inline pthread_mutex_t* translator_mutex() {
    return engine_mutex(ENGINE_MUTEX_TRANSLATOR);
}
inline pthread_mutex_t* parser_mutex() {
    return engine_mutex(ENGINE_MUTEX_PARSER);
}
inline pthread_mutex_t* thread_settings_mutex() {
    return engine_mutex(ENGINE_MUTEX_THREAD_SETTINGS);
}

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

// Process start and end of the engine. engine_global_init sets the log file
// path to "<temporary directory>mtrun.<pid>.log" (the file is not created),
// the log stream to standard error and installs the console hooks on the
// calling thread; engine_global_teardown leaves the log file alone. Both
// return 0.
int engine_global_init();
int engine_global_teardown();

// The temporary directory of the process: TMPDIR, else "/tmp", made absolute,
// the current directory when it is no existing directory, with a trailing '/'.
// At most size bytes are written; returns buffer.
char* process_temp_dir(char* buffer, size_t size);

// The calling thread's last engine error; set_thread_error returns the previous one.
int set_thread_error(int number);
int get_thread_error();

// The run that the calling thread's executer loop is running, for code entered
// from outside the loop (foreign functions calling back into the engine).
struct WorkspaceHandle_struct;
struct ProgramInfo_struct;
struct ExecContext_struct;
struct ValueDescriptor;
struct ThreadRunState {
    WorkspaceHandle_struct* workspace; // set by the executer loop
    ValueDescriptor* operand_stack;    // set by foreign-function calls
    ProgramInfo_struct* program;       // set by the executer loop
    ExecContext_struct* context;       // set by the executer loop and thread join
    void* program_record;              // set by the executer loop
    void* status_word;                 // set by foreign-function calls
};
ThreadRunState& thread_run_state();

// Engine log: the log of the engine's own failures (not program output).
// A line is "<time> <nnnn> <error text> : '<text>'", or without the quoted
// text, or "<time> <text>" for number 0; the text is first handed to the
// calling thread's error-output hook. The line goes to the log stream when one
// is set and is appended to the log file when a path is set.
void engine_log(int n, const char* text);
// Null turns file logging off (0). Otherwise the file is opened with mode and
// a start line written: 484 when it cannot be opened, 485 when the line cannot
// be written (both logged); the path is kept only on success.
int set_log_file(const char* path, const char* mode);
char* get_log_file_name(char* buffer); // null when no log file is set; buffer >= 1024 bytes
FILE* get_log_stream();
void set_log_stream(FILE* stream); // null turns stream output off
// Convenience for tests and hosts that silence the log stream.
void set_engine_log_file(const char* path); // null: no file logging; no start line
void set_engine_log_stream_enabled(bool on);

// The string operation done while holding the given mutex.
char* locked_strcpy(char* dst, const char* src, pthread_mutex_t* mutex);
char* locked_strcat(char* dst, const char* src, pthread_mutex_t* mutex);
size_t locked_strlen(const char* s, pthread_mutex_t* mutex);

extern "C" {
void engine_set_error(int n);
[[noreturn]] void engine_exit(int status);
// 1 when the top 16 bits of x without the sign exceed 0x7FF0 (every missing
// value and the NaNs whose top four mantissa bits are not all zero).
int is_nan_value(double x);
double missing_value_base(); // the value with bits 0x7FFFFFFF00000000
}
