// Engine initialization and shutdown, the home directory and the named
// system values.
#include <malloc.h>
#include <omp.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "foreign/dynamic_libraries.h"
#include "runtime/curl_library.h"
#include "system/child_process.h"
#include "engine_locale.h"
#include "enorvik.h"
#include "error_numbers.h"
#include "interrupt.h"
#include "mkl.h"

namespace {
constexpr size_t HOME_MAX = 1023;
constexpr size_t HOME_ENV_NAME_MAX = 127;

// Guarded by the path mutex.
char g_home[HOME_MAX + 2] = ""; // room for the '/' that is appended
bool g_home_set = false;
char g_home_env_name[HOME_ENV_NAME_MAX + 1] = "ORVIKHOME26";

// Guarded by the engine mutex.
bool g_initialized = false;
int32_t g_max_threads = 1;
int32_t g_processor_count = 1;
// The BLAS thread count that the first start found, 0 before it.
int g_blas_threads = 0;

ProcessSettings g_settings = {256, 4096, 0, 500, 0, 0, 2, 0, 2.23e-16};

// Stores path with backslashes turned into slashes and a '/' appended; the
// caller holds the path mutex and has checked the length.
void store_home(const char* path) {
    size_t n = strlen(path);
    memcpy(g_home, path, n + 1);
    for (char* c = g_home; *c; ++c)
        if (*c == '\\') *c = '/';
    if (n == 0 || g_home[n - 1] != '/') {
        g_home[n] = '/';
        g_home[n + 1] = '\0';
    }
}

// Checks the run-time procedure library before it is opened: 0, or the
// error that stops the engine start (logged with the path).
int check_runtime_library(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        engine_log(488, path.c_str());
        return ERR_CANNOT_STAT;
    }
    if (!S_ISREG(st.st_mode)) {
        engine_log(85, path.c_str());
        return ERR_INVALID_FILE_TYPE;
    }
    if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) {
        engine_log(489, path.c_str());
        return ERR_NOT_EXECUTABLE;
    }
    return 0;
}

// OpenBLAS reads its thread count from the environment as it is loaded, as
// in every other program over it: OPENBLAS_NUM_THREADS, else
// GOTO_NUM_THREADS, else OMP_NUM_THREADS, else one per processor, and never
// more than the processors. The first start keeps that count (setting the
// same count again would only restart the library's threads); a later start
// puts it back where a program had changed it.
void keep_blas_threads() {
    const int now = mkl::mkl_get_max_threads();
    if (g_blas_threads == 0)
        g_blas_threads = now;
    else if (now != g_blas_threads)
        mkl::mkl_set_num_threads(g_blas_threads);
}

// The C library's limits for the blocks it keeps, set once per process
// unless its own tunables are given: blocks up to 64 MiB come from the heap,
// and a trim leaves 32 MiB at the heap's top, the most it keeps there (the
// trim threshold is as large). A matrix of a few tens of megabytes made after
// others were freed (a loaded table, a result in a loop) then lands in pages
// the process has already touched, where a fresh mapping pays a fault per
// page on its first write: about a fifth of a one-thread load of a CSV of
// numbers and texts. The C library's moving thresholds reach 32 MiB for
// blocks and 64 MiB kept after the first large free; fixed here, a block of
// 32 to 64 MiB is no mapping of its own and the kept top is no larger.
// Under a limit of address space the C library's own limits stay: each heap
// growth would ask for the 32 MiB more.
void keep_freed_blocks() {
    rlimit room;
    if (getrlimit(RLIMIT_AS, &room) == 0 && room.rlim_cur != RLIM_INFINITY) return;
    const char* tunables = getenv("GLIBC_TUNABLES");
    if (tunables && strstr(tunables, "glibc.malloc.")) return;
    for (const char* name : {"MALLOC_MMAP_THRESHOLD_", "MALLOC_TRIM_THRESHOLD_", "MALLOC_TOP_PAD_"})
        if (getenv(name)) return;
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, 32 << 20);
}

void reset_x87() {
#if defined(__x86_64__) || defined(__i386__)
    __asm__ __volatile__("fninit");
#endif
}
} // namespace

ProcessSettings& process_settings() {
    return g_settings;
}
int32_t engine_max_threads() {
    return g_max_threads;
}
int32_t engine_processor_count() {
    return g_processor_count;
}

extern "C" {
int engine_initialize() {
    // Also for hosts that set the locale between the two starts.
    engine_keep_c_numeric();
    EngineLocaleScope c_locale;
    mkl::vmlSetMode(mkl::VML_ERRMODE_IGNORE);
    g_max_threads = omp_get_max_threads();
    g_processor_count = omp_get_num_procs();
    keep_blas_threads();
    static const bool kept = (keep_freed_blocks(), true);
    (void)kept;
    clear_interrupt_flags();

    EngineLock engine(global_mutex());
    if (g_initialized) {
        engine_log(482, nullptr);
        set_thread_error(ERR_ALREADY_INITIALIZED);
        return ERR_ALREADY_INITIALIZED;
    }
    reset_x87();

    // The log calls below come after the path mutex is released, so that an
    // error-output hook may read the home directory.
    std::string library;
    int home_error = 0;
    std::string too_long;
    {
        EngineLock paths(path_mutex());
        if (!g_home_set) {
            const char* env = getenv(g_home_env_name);
            if (!env)
                home_error = 483;
            else if (strlen(env) > HOME_MAX)
                too_long = env;
            else
                store_home(env);
        }
        library = std::string(g_home) + "liborvik.so";
    }
    if (home_error) {
        engine_log(home_error, nullptr);
        set_thread_error(home_error);
        return home_error;
    }
    if (!too_long.empty()) {
        engine_log(486, too_long.c_str());
        set_thread_error(ERR_ARGUMENT_TOO_LONG);
    }

    if (int e = check_runtime_library(library)) {
        close_all_dynamic_libraries();
        set_thread_error(e);
        return e;
    }
    open_default_dll();
    g_initialized = true;
    return 0;
}

void engine_shutdown() {
    EngineLock engine(global_mutex());
    if (!g_initialized) return;
    clear_interrupt_records();
    close_all_dynamic_libraries();
    curl_library_release();
    reap_background_children();
    g_initialized = false;
}

int engine_is_initialized() {
    EngineLock engine(global_mutex());
    return g_initialized ? 1 : 0;
}

int set_home_dir(const char* path) {
    if (!path) {
        set_thread_error(ERR_NULL_POINTER);
        return ERR_NULL_POINTER;
    }
    if (strlen(path) > HOME_MAX) {
        engine_log(486, path);
        set_thread_error(ERR_ARGUMENT_TOO_LONG);
        return ERR_ARGUMENT_TOO_LONG;
    }
    EngineLock paths(path_mutex());
    store_home(path);
    g_home_set = true;
    return 0;
}

char* get_home_dir(char* buffer) {
    EngineLock paths(path_mutex());
    strcpy(buffer, g_home);
    return buffer;
}

int set_home_env_name(const char* name) {
    if (!name) {
        set_thread_error(ERR_NULL_POINTER);
        return ERR_NULL_POINTER;
    }
    if (strlen(name) > HOME_ENV_NAME_MAX) {
        engine_log(486, name);
        set_thread_error(ERR_ARGUMENT_TOO_LONG);
        return ERR_ARGUMENT_TOO_LONG;
    }
    EngineLock paths(path_mutex());
    strcpy(g_home_env_name, name);
    return 0;
}

char* get_home_env_name(char* buffer) {
    EngineLock paths(path_mutex());
    strcpy(buffer, g_home_env_name);
    return buffer;
}

int get_system_value(char* value, const char* name) {
    int error = 0;
    if (!name)
        error = ERR_NULL_POINTER;
    else if (!*name)
        error = ERR_INVALID_NAME;
    if (error) {
        set_thread_error(error);
        return error;
    }
    char env_name[HOME_ENV_NAME_MAX + 1];
    get_home_env_name(env_name);
    if (strcasecmp(name, env_name) == 0) {
        get_home_dir(value);
    } else if (strcasecmp(name, "KERNEL_VERSION") == 0 || strcasecmp(name, "KERNEL_RELEASE") == 0) {
        strcpy(value, "26.1.4");
    } else if (strcasecmp(name, "KERNEL_TYPE") == 0) {
        strcpy(value, "0");
    } else {
        set_thread_error(ERR_SYMBOL_NOT_FOUND);
        return ERR_SYMBOL_NOT_FOUND;
    }
    return 0;
}
}
