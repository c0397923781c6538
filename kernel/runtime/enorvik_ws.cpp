// Workspace handles: creation with the defaults and the configuration file,
// release, and the workspace name.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "config.h"
#include "enorvik.h"
#include "engine_locale.h"
#include "runtime/enorvik_areas.h"
#include "runtime/enorvik_values.h"
#include "error_numbers.h"
#include "interrupt.h"
#include "library.h"
#include "negligible_imag.h"
#include "paths.h"
#include "pending_files.h"

namespace {
constexpr size_t NAME_MAX_CHARS = 1023;
constexpr size_t SPOOL_NAME_MAX = 254;

std::atomic<uint64_t> g_next_serial{1};

std::mutex g_retired_mutex;
std::vector<void*>* g_retired = nullptr; // never freed: the shells stay reachable

// A write past the file size limit (ulimit -f) then fails with EFBIG, which
// each writer reports as its error, where the signal's default action would
// end the whole process without a word. A handler that does nothing rather
// than SIG_IGN, so that programs the engine starts get the default back at
// their exec. A host that set its own disposition keeps it.
void file_size_signal_handler(int) {}

void catch_file_size_signal() {
    struct sigaction old {};
    if (sigaction(SIGXFSZ, nullptr, &old) != 0) return;
    if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) return;
    struct sigaction sa {};
    sa.sa_handler = file_size_signal_handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &sa, nullptr);
}

// Removes the workspace's file at path when it is a regular file of this
// user's: the names sit in shared folders (the temporary folder, the working
// folder), and a creation that failed half way leaves a name set whose file
// was never made, so whatever else stands there (a link, a FIFO, another
// user's file) is not the workspace's to remove.
void remove_own_file(const char* path) {
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) unlink(path);
}

void copy_text(char* dst, const char* src, size_t max_chars) {
    size_t n = strnlen(src, max_chars);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

void set_defaults(WorkspaceInfo_struct* ws) {
    ws->maxglobals = 1501;
    ws->local_slot_limit = 2000 + 4;
    const char* tmp = getenv("TMPDIR");
    copy_text(ws->tmp_path, tmp ? tmp : "/tmp", 1023);
    ws->user_lib = 1;
    ws->orvik_lib = 1;
    ws->complex_numbers = 1;
    ws->printer_width = 80;
    ws->screen_on = 1;
    strcpy(ws->alt_editor, "vi");
    ws->transtrack = 1;
    ws->line_numbers = 1;
    ws->file_permissions = 0666;
    ws->make = 1;
    ws->dat_fmt_version = 96;
    ws->coreleft_bytes = 1000000;
    strcpy(ws->spool_command, "/bin/lp -c $file");
    ws->maxdeclet = 2 * 1000000;
    ws->maxproclocals = 2000;
    ws->atomic_elem_single_numeric_index = 1;
    ws->df_lru_cache_size = 1024;

    ws->matrix_format = 0x08104482;
    ws->string_format = 0x101004C2;
    ws->string_array_format = 0x101004C2;
    strcpy(ws->missing_value_text, ".");
    strcpy(ws->imaginary_unit, "i");
    ws->signed_zeros = 1;

    ws->comparison_tolerance = 2.23e-16;
    ws->imag_tolerance_setting = IMAG_TOLERANCE_DEFAULT;
    set_eigen_select_tolerance(IMAG_TOLERANCE_DEFAULT);
    ws->missing_equal_result = 1.0;
    ws->lcg_seed = static_cast<uint64_t>(time(nullptr));
    ws->lcg_multiplier = 1664525;
    ws->lcg_increment = 1013904223;
    ws->matmul_tuning[0] = 5;
    ws->matmul_tuning[1] = 128;
    ws->matmul_tuning[2] = 128;
    ws->max_threads = engine_max_threads();
    ws->processor_count = engine_processor_count();
    ws->thread_limit = 0;
    ws->blas_worker_threads = 1;
    ws->thread_pool_size = -1;
    ws->thread_pool_cap = -1;
    ws->threadfor_affinity = 0;
    ws->bin_scan_limit = 15;
    ws->date_base_year = 1900;
}

// Opens the spool file as a new file that only its owner can read: a name
// already taken (another workspace of the same thread, or a file planted in
// a shared temporary directory) is not reused; the workspace serial tells the
// names of one thread apart.
FILE* open_spool_file(WorkspaceInfo_struct* ws) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd =
            open(ws->spool_file_name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            FILE* f = fdopen(fd, "w");
            if (!f) close(fd);
            pending_file_add(ws->spool_file_name);
            return f;
        }
        if (errno != EEXIST || attempt > 0) break;
        size_t n = strlen(ws->spool_file_name);
        snprintf(ws->spool_file_name + n, sizeof ws->spool_file_name - n, ".%llu",
                 static_cast<unsigned long long>(ws->serial));
    }
    ws->spool_file_name[0] = '\0';
    return nullptr;
}

// Everything a workspace holds besides the record itself; also the clean-up
// of a creation that failed half way.
void release_workspace_resources(WorkspaceInfo_struct* ws) {
    remove_used_files_list(ws);
    workspace_printer_finish(ws);
    workspace_areas_free(ws);
    if (ws->spool_file) fclose(ws->spool_file);
    ws->spool_file = nullptr;
    if (ws->spool_file_name[0]) {
        remove_own_file(ws->spool_file_name);
        pending_file_drop(ws->spool_file_name);
    }
    if (ws->scratch_file[0]) remove_own_file(ws->scratch_file);
    if (ws->error_file_to_delete[0]) remove_own_file(ws->error_file_to_delete);
    free(ws->src_path);
    free(ws->src_path_effective);
    free(ws->extra_lib_path);
    free(ws->extra_lib_path_effective);
    free(ws->package_dir);
    ws->src_path = ws->src_path_effective = nullptr;
    ws->extra_lib_path = ws->extra_lib_path_effective = nullptr;
    ws->package_dir = nullptr;
}

int create_workspace(WorkspaceInfo_struct* ws) {
    // The name and the handle's interrupt flag were set by the handle.
    char name[NAME_MAX_CHARS + 1];
    copy_text(name, ws->name, NAME_MAX_CHARS);
    int32_t interrupt = ws->handle_interrupt;
    memset(static_cast<void*>(ws), 0, sizeof *ws);
    copy_text(ws->name, name, NAME_MAX_CHARS);
    ws->handle_interrupt = interrupt;
    set_defaults(ws);
    ws->serial = g_next_serial++;
    static std::once_flag file_size_signal;
    std::call_once(file_size_signal, catch_file_size_signal);
    ws->dbOwnerId = int64_t(ws->serial);

    char tmp[1024];
    process_temp_dir(tmp, sizeof tmp);
    // The spool files that killed runs left behind go at the first start
    // (when this user's last such sweep of the directory is ten minutes ago).
    static std::once_flag swept;
    std::call_once(swept, [&] { sweep_files_of_ended_runs(tmp, "lprinttmp.", 0); });
    std::string spool = tmp;
    spool += "lprinttmp." + std::to_string(getpid()) + "." +
             std::to_string(static_cast<unsigned long>(pthread_self()));
    copy_text(ws->spool_file_name, spool.c_str(), SPOOL_NAME_MAX);

    std::string cfg = config_file_path();
    if (int e = read_config_file(cfg.c_str(), ws)) {
        engine_log(e, "read_config_file() in ORVIK_CreateWorkspace()");
        return e;
    }

    if (const char* bundle = getenv("ORVIK_CA_BUNDLE"))
        copy_text(ws->ca_bundle, bundle, 1023);
    else if (access("/etc/ssl/certs/ca-certificates.crt", F_OK) == 0)
        strcpy(ws->ca_bundle, "/etc/ssl/certs/ca-certificates.crt");

    process_settings().fuzzy_tolerance = ws->comparison_tolerance;

    // A spool file that cannot be made leaves printing without one; the
    // workspace itself is still usable.
    ws->spool_file = open_spool_file(ws);
    ws->make = 1;
    if (!getcwd(ws->creation_dir, sizeof ws->creation_dir)) ws->creation_dir[0] = '\0';

    if (int e = workspace_areas_init(ws)) {
        engine_log(e, "ORVIK_CreateWorkspace");
        return e;
    }

    size_t n = strlen(ws->error_file);
    snprintf(ws->error_file + n, sizeof ws->error_file - n, "%p.err", static_cast<void*>(ws));
    strcpy(ws->error_file_to_delete, ws->error_file);
    // A make list that cannot be made leaves the workspace without one.
    used_files_list_create(ws);
    return 0;
}

void stamp_error(int n, bool log) {
    if (log) engine_log(n, nullptr);
    set_thread_error(n);
}
} // namespace

void retire_handle_shell(void* shell) {
    std::lock_guard<std::mutex> lock(g_retired_mutex);
    try {
        if (!g_retired) g_retired = new std::vector<void*>;
        g_retired->push_back(shell);
    } catch (const std::bad_alloc&) {
        // The shell cannot be listed; it stays allocated, merely unlisted.
    }
}

extern "C" {
int ORVIK_CreateWorkspace(WorkspaceInfo_struct* ws) {
    int e;
    try {
        e = create_workspace(ws);
    } catch (const std::bad_alloc&) {
        engine_log(30, "ORVIK_CreateWorkspace");
        e = ERR_NO_MEMORY;
    }
    if (e) {
        release_workspace_resources(ws);
        set_thread_error(e);
    }
    return e;
}

WorkspaceHandle_struct* ORVIK_NewWorkspace(const char* name) {
    // The configuration file's numbers and words are read in the C locale.
    EngineLocaleScope c_locale;
    auto* wh = static_cast<WorkspaceHandle_struct*>(calloc(1, sizeof(WorkspaceHandle_struct)));
    auto* ws = static_cast<WorkspaceInfo_struct*>(calloc(1, sizeof(WorkspaceInfo_struct)));
    if (!wh || !ws) {
        free(wh);
        free(ws);
        set_thread_error(ERR_NO_MEMORY);
        return nullptr;
    }
    rwlock_init(&wh->lock);
    wh->magic = WORKSPACE_MAGIC;
    wh->info = ws;
    copy_text(ws->name, name ? name : "", NAME_MAX_CHARS);
    if (ORVIK_CreateWorkspace(ws) != 0) {
        rwlock_destroy(&wh->lock);
        free(ws);
        free(wh);
        return nullptr;
    }
    return wh;
}

void ORVIK_FreeWorkspace(WorkspaceHandle_struct* wh) {
    if (!wh) return;
    rwlock_write_lock(&wh->lock);
    if (wh->magic != WORKSPACE_MAGIC) {
        rwlock_unlock(&wh->lock);
        stamp_error(ERR_WORKSPACE_INACTIVE, true);
        return;
    }
    wh->magic = FREED_MAGIC;
    WorkspaceInfo_struct* ws = wh->info;
    release_workspace_resources(ws);
    free(ws);
    wh->info = nullptr;
    rwlock_unlock(&wh->lock);
    retire_handle_shell(wh);
}

char* get_workspace_name(WorkspaceHandle_struct* wh, char* buffer) {
    EngineLock paths(path_mutex());
    strcpy(buffer, wh && wh->info ? wh->info->name : "");
    return buffer;
}

void set_workspace_name(WorkspaceHandle_struct* wh, const char* name) {
    if (!wh || !wh->info) return;
    EngineLock paths(path_mutex());
    copy_text(wh->info->name, name ? name : "", NAME_MAX_CHARS);
}

void remove_used_files_list(WorkspaceInfo_struct* ws) {
    if (ws->used_files_list[0]) {
        unlink(ws->used_files_list);
        pending_file_drop(ws->used_files_list);
    }
    ws->used_files_list[0] = '\0';
}
}
