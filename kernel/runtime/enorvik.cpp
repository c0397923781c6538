// Program handles: compiling into them, loading and saving compiled programs,
// and running them in their workspace. The compiler and the executer are
// reached through the seams of enorvik_seams.h.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "compiled_file.h"
#include "errors.h"
#include "enorvik.h"
#include "engine_locale.h"
#include "profiler.h"
#include "runtime/enorvik_seams.h"
#include "runtime/enorvik_values.h"
#include "globals.h"
#include "interrupt.h"
#include "library.h"
#include "paths.h"
#include "value.h"

namespace {
// Both limits count characters without the terminating null and are inclusive: a path of 1079
// characters is accepted, one of 1080 is refused.
constexpr size_t SOURCE_PATH_MAX = 1079;
constexpr size_t SOURCE_DIR_MAX = 1023;
constexpr size_t EXPRESSION_MAX = 81870;
// Holds the longest accepted text with room to spare: the prefix "expr " takes 5 characters, the
// text up to 81870 and the null 1, which makes 81876 of 81891 bytes.
constexpr size_t EXPRESSION_BUFFER = 81891;

// Returns the number it records, so a caller can report and return in one statement. The thread's
// error is set after logging because engine_log calls the host's error hook, and code run there
// could change the error.
int fail(int n, bool log, const char* text = nullptr) {
    if (log) engine_log(n, text);
    set_thread_error(n);
    return n;
}

// Tests the magic number, which ORVIK_FreeProgram overwrites for programs under the write lock.
// The operations below therefore take the handle's lock first and test afterwards; a result
// obtained before the lock could be out of date by the time it is used.
bool live(const WorkspaceHandle_struct* wh) {
    return wh && wh->magic == WORKSPACE_MAGIC;
}
bool live(const ProgramHandle_struct* ph) {
    return ph && ph->magic == PROGRAM_MAGIC;
}

// A new program handle bound to wh; null when memory runs out.
ProgramHandle_struct* new_program(WorkspaceHandle_struct* wh, int ro_compile, int ro_exec) {
    auto* ph = static_cast<ProgramHandle_struct*>(calloc(1, sizeof(ProgramHandle_struct)));
    auto* pi = static_cast<ProgramInfo_struct*>(calloc(1, sizeof(ProgramInfo_struct)));
    // The two allocations are checked together. free accepts null, so whichever one succeeded is
    // released without a separate branch.
    if (!ph || !pi) {
        free(ph);
        free(pi);
        return nullptr;
    }
    rwlock_init(&ph->lock);
    ph->magic = PROGRAM_MAGIC;
    ph->info = pi;
    pi->workspace = wh;
    pi->readonly_compile = ro_compile ? 1 : 0;
    pi->readonly_exec = ro_exec ? 1 : 0;
    return ph;
}

// Compiles into the program's record under the compile mutex: 0, 511 failed,
// 530 an interrupt stopped it (whether it failed or not).
int compile_into_program(ProgramHandle_struct* ph, int mode, const char* text, const char* path) {
    ProgramInfo_struct* pi = ph->info;
    int interrupted = 0;
    int failed;
    {
        // The mutex covers the compiler call alone. The block ends before the clean-up below,
        // which may call engine_log and through it the host's error hook.
        EngineLock lock(compile_mutex());
        failed = seam_compile_program(ph, mode, text, path, pi->readonly_compile, pi->readonly_exec,
                                      &interrupted);
    }
    WorkspaceInfo_struct* ws = pi->workspace->info;
    // With autoload at 1, a failed compilation can leave undefined symbols in the workspace. They
    // are purged only when the compilation was allowed to change the workspace; a read-only one
    // logs 192 with the workspace's name instead.
    if (failed && ws->autoload == 1 && seam_undefined_symbols_left(ph)) {
        if (pi->readonly_compile)
            engine_log(192, ws->name);
        else
            purge_undefined_symbols(ws, 1);
    }
    if (interrupted) {
        // The interrupt has been answered by stopping this compilation, so it is taken off the
        // thread; left there, it would still be pending for the thread's next piece of work.
        remove_thread_interrupt(current_thread_id());
        return ERR_USER_INTERRUPT;
    }
    return failed ? 511 : 0;
}

// The common steps of the compile operations; lock_workspace is false for
// compilations from inside a run that holds the workspace already.
ProgramHandle_struct* compile(WorkspaceHandle_struct* wh, int mode, const char* text,
                              const char* path, int ro_compile, int ro_exec, bool lock_workspace,
                              const char* source_dir) {
    // Keeps the thread in the C locale until the function returns, so a host locale with a decimal
    // comma cannot affect how numbers in the source are read.
    EngineLocaleScope c_locale;
    // A null lock means the caller already holds the workspace. The second argument is true when
    // the compilation may change the workspace, and false for a read-only one.
    HandleLock lock(lock_workspace ? lock_of(wh) : nullptr, !ro_compile);
    if (!live(wh)) {
        fail(ERR_WORKSPACE_INACTIVE, true);
        return nullptr;
    }
    ProgramHandle_struct* ph = new_program(wh, ro_compile, ro_exec);
    // ORVIK_FreeProgram accepts null, so one branch serves both a missing handle and a failed
    // record. The error is set after the release, so that nothing done while freeing can replace
    // it.
    if (!ph || seam_program_record_create(ph) != 0) {
        ORVIK_FreeProgram(ph);
        fail(ERR_NO_MEMORY, false);
        return nullptr;
    }
    // The compiler finds the directory through the program record, so a private copy is attached
    // for the length of the compilation.
    if (source_dir && !(ph->info->source_dir = strdup(source_dir))) {
        ORVIK_FreeProgram(ph);
        fail(ERR_NO_MEMORY, false);
        return nullptr;
    }
    int e = compile_into_program(ph, mode, text, path);
    free(ph->info->source_dir);
    // Cleared as well as freed: ORVIK_FreeProgram also frees source_dir, and the failure branch
    // just below calls it.
    ph->info->source_dir = nullptr;
    if (e) {
        ORVIK_FreeProgram(ph);
        fail(e, false);
        return nullptr;
    }
    return ph;
}

// Checks the arguments before any lock is taken, so a null or overlong path is reported even when
// the workspace is inactive. Compiling a file passes mode 2 with a path and no text; the string
// operations pass mode 1 with text and no path.
ProgramHandle_struct* compile_file(WorkspaceHandle_struct* wh, const char* path, int ro_compile,
                                   int ro_exec, bool lock_workspace, const char* source_dir) {
    if (!path) {
        fail(ERR_NULL_POINTER, false);
        return nullptr;
    }
    if (strlen(path) > SOURCE_PATH_MAX || (source_dir && strlen(source_dir) > SOURCE_DIR_MAX)) {
        // Logs the string that broke its limit; when both are too long, the path is the one named.
        fail(ERR_ARGUMENT_TOO_LONG, true, strlen(path) > SOURCE_PATH_MAX ? path : source_dir);
        return nullptr;
    }
    return compile(wh, 2, nullptr, path, ro_compile, ro_exec, lock_workspace, source_dir);
}

// One of path and image is given: a non-null image selects the in-memory loader and length applies
// to it alone, otherwise path is read. Both kinds of load ask for the workspace lock as a changing
// operation.
ProgramHandle_struct* load(WorkspaceHandle_struct* wh, const char* path, const void* image,
                           size_t length = 0) {
    EngineLocaleScope c_locale;
    HandleLock lock(lock_of(wh), true);
    if (!live(wh)) {
        fail(ERR_WORKSPACE_INACTIVE, true);
        return nullptr;
    }
    // Neither read-only flag is set, so a later run of a loaded program takes the workspace lock
    // as one that may change the workspace.
    ProgramHandle_struct* ph = new_program(wh, 0, 0);
    if (!ph || seam_program_record_create(ph) != 0) {
        ORVIK_FreeProgram(ph);
        fail(ERR_NO_MEMORY, false);
        return nullptr;
    }
    int e = image ? seam_load_program_image(ph, image, length) : seam_load_compiled_file(ph, path);
    if (e) {
        ORVIK_FreeProgram(ph);
        fail(e, false);
        return nullptr;
    }
    return ph;
}

// Turns the executer's small result codes into engine error numbers and records them for the
// thread without logging.
int map_run_result(int r) {
    switch (r) {
    case 0:
        return 0;
    case 1:
        return fail(ERR_EXECUTE_FAILED, false);
    case 2:
        return fail(ERR_USER_INTERRUPT, false);
    case 6:
        return fail(ERR_END, false);
    case 7:
        return fail(ERR_STOP, false);
    default:
        // Any other code goes back to the caller unchanged, and the thread's error is not touched.
        return r;
    }
}

// Locks the program first and its workspace second, the same order as ORVIK_SaveProgram; a new
// operation that needs both must keep it, or two threads could wait for each other. Both locks are
// held for the whole run, so ORVIK_FreeProgram on this handle waits until it ends.
int execute(ProgramHandle_struct* ph, FILE* profile) {
    EngineLocaleScope c_locale;
    HandleLock program_lock(lock_of(ph), false);
    if (!live(ph)) return fail(ERR_PROGRAM_INACTIVE, true);
    WorkspaceHandle_struct* wh = ph->info->workspace;
    // The workspace is reached through the program's record, which is why the program must be
    // locked and found live before this line.
    HandleLock workspace_lock(lock_of(wh), !ph->info->readonly_exec);
    if (!live(wh)) return fail(ERR_WORKSPACE_INACTIVE, true);

    ValueDescriptor* stack = nullptr;
    uint32_t top = 0;
    int r = run_on_new_stack(ph, &stack, &top, profile);
    // The run's lib statements flush the indexes they replaced.
    library_rebuild_end(wh->info, false);
    // A stack still null after the call means that none could be allocated. This is tested before
    // r, so the run's result code is not used in that case.
    if (!stack) return ERR_NO_MEMORY;
    free(stack);
    return map_run_result(r);
}
} // namespace

extern "C" {
void ORVIK_FreeProgram(ProgramHandle_struct* ph) {
    if (!ph) return;
    // Waits for runs and saves that hold the program's lock. The magic number is tested under the
    // lock, so a second free of a handle whose shell is still readable is reported and does not
    // release the record twice.
    rwlock_write_lock(&ph->lock);
    if (ph->magic != PROGRAM_MAGIC) {
        rwlock_unlock(&ph->lock);
        fail(ERR_PROGRAM_INACTIVE, true);
        return;
    }
    ProgramInfo_struct* pi = ph->info;
    if (pi) {
        // A program can outlive its workspace, so the library index is cleared only while the
        // workspace is still live.
        if (live(pi->workspace)) seam_library_index_clear(pi->workspace->info);
        seam_program_record_free(ph);
        free(pi->source_dir);
        free(pi);
    }
    ph->info = nullptr;
    // Marked as freed while the lock is still held, so a thread waiting for it finds the handle
    // inactive as soon as it gets in.
    ph->magic = FREED_MAGIC;
    rwlock_unlock(&ph->lock);
    // The lock is part of the shell, so it has to be released before the shell is given up. The
    // shell is retired rather than passed to free, because other threads may still be looking at
    // its lock or magic number.
    retire_handle_shell(ph);
}

void set_program_alt_executer(ProgramHandle_struct* ph) {
    if (!ph) return;
    // A run holds the program's lock throughout, so the executer flag cannot change in the middle
    // of one.
    HandleLock lock(&ph->lock, true);
    if (!live(ph)) {
        fail(ERR_PROGRAM_INACTIVE, true);
        return;
    }
    ph->info->alt_executer = 1;
}

void clear_program_alt_executer(ProgramHandle_struct* ph) {
    if (!ph) return;
    HandleLock lock(&ph->lock, true);
    if (!live(ph)) {
        fail(ERR_PROGRAM_INACTIVE, true);
        return;
    }
    ph->info->alt_executer = 0;
}

// A null text is compiled as an empty one.
ProgramHandle_struct* ORVIK_CompileString(WorkspaceHandle_struct* wh, const char* text,
                                          int readonly_compile, int readonly_exec) {
    return compile(wh, 1, text ? text : "", nullptr, readonly_compile, readonly_exec, true,
                   nullptr);
}

ProgramHandle_struct* ORVIK_CompileStringWithPath(WorkspaceHandle_struct* wh, const char* text,
                                                  int readonly_compile, int readonly_exec,
                                                  const char* source_dir) {
    // compile() does not check the directory's length, so the limit that compile_file applies to
    // files is applied here for strings.
    if (source_dir && strlen(source_dir) > SOURCE_DIR_MAX) {
        fail(ERR_ARGUMENT_TOO_LONG, true, source_dir);
        return nullptr;
    }
    return compile(wh, 1, text ? text : "", nullptr, readonly_compile, readonly_exec, true,
                   source_dir);
}

ProgramHandle_struct* ORVIK_CompileEmpty(WorkspaceHandle_struct* wh, int readonly_exec) {
    // Compiled as read-only, so creating an empty program does not need the workspace lock for
    // changing.
    return ORVIK_CompileString(wh, "", 1, readonly_exec);
}

ProgramHandle_struct* ORVIK_CompileFile(WorkspaceHandle_struct* wh, const char* path,
                                        int readonly_compile, int readonly_exec) {
    return compile_file(wh, path, readonly_compile, readonly_exec, true, nullptr);
}

// Takes no workspace lock, unlike ORVIK_CompileFile and ORVIK_CompileStringWithPath. The caller
// must already hold the workspace for the whole call.
ProgramHandle_struct* ORVIK_CompileFileWithPath(WorkspaceHandle_struct* wh, const char* path,
                                                int readonly_compile, int readonly_exec,
                                                const char* source_dir) {
    return compile_file(wh, path, readonly_compile, readonly_exec, false, source_dir);
}

ProgramHandle_struct* ORVIK_CompileStringViaFile(WorkspaceHandle_struct* wh, const char* text,
                                                 int readonly_compile, int readonly_exec) {
    // The name is a heap string that this function must free. On the error paths it is released
    // after fail, which still logs it.
    char* name = make_temp_file(nullptr, "csaf");
    if (!name) {
        fail(ERR_TEMP_NAME, true);
        return nullptr;
    }
    FILE* f = fopen(name, "w");
    if (!f) {
        unlink(name);
        fail(ERR_TEMP_FILE_CREATE, true, name);
        free(name);
        return nullptr;
    }
    const char* t = text ? text : "";
    size_t n = strlen(t);
    fputs(t, f);
    // Ends the last statement when the text does not: "x = 1" is written as "x = 1;" and an empty
    // text as ";". Only the very last character is looked at, so "x = 1; " with a trailing space
    // gets a second semicolon.
    if (n == 0 || t[n - 1] != ';') fputc(';', f);
    fputc('\n', f);
    // The writes above are buffered, so a full disk may show up only when fclose flushes them.
    // Compiling after such a failure would read a cut-off program.
    if (fclose(f) != 0) {
        unlink(name);
        fail(ERR_TEMP_FILE_CREATE, true, name);
        free(name);
        return nullptr;
    }
    ProgramHandle_struct* ph = ORVIK_CompileFile(wh, name, readonly_compile, readonly_exec);
    // The file is needed for the compilation alone and is removed whether or not that succeeded.
    unlink(name);
    free(name);
    return ph;
}

ProgramHandle_struct* ORVIK_CompileExpression(WorkspaceHandle_struct* wh, const char* text,
                                              int readonly_compile, int readonly_exec) {
    const char* t = text ? text : "";
    if (strlen(t) > EXPRESSION_MAX) {
        fail(ERR_STATEMENT_TOO_LONG, true, t);
        return nullptr;
    }
    auto* buffer = static_cast<char*>(malloc(EXPRESSION_BUFFER));
    if (!buffer) {
        fail(ERR_NO_MEMORY, true, t);
        return nullptr;
    }
    // The text becomes the operand of an expr statement: "x + 1" is compiled as "expr x + 1". The
    // length test above guarantees that snprintf does not cut it.
    snprintf(buffer, EXPRESSION_BUFFER, "expr %s", t);
    ProgramHandle_struct* ph = ORVIK_CompileString(wh, buffer, readonly_compile, readonly_exec);
    free(buffer);
    return ph;
}

ProgramHandle_struct* ORVIK_LoadCompiledFile(WorkspaceHandle_struct* wh, const char* path) {
    // Must be caught here, because load takes a null image as the sign to use the path.
    if (!path) {
        fail(ERR_NULL_POINTER, false);
        return nullptr;
    }
    return load(wh, path, nullptr);
}

// The image's length is what its own header and records claim; the
// caller vouches that it holds that many bytes.
ProgramHandle_struct* ORVIK_LoadProgramImage(WorkspaceHandle_struct* wh, const void* image) {
    if (!image) {
        fail(ERR_NULL_POINTER, false);
        return nullptr;
    }
    // SIZE_MAX sets no upper bound on the measurement. A result of 0 means that no valid length
    // could be worked out, and the image is refused before a program handle is made.
    const size_t length = compiled_image_length(image, SIZE_MAX);
    if (length == 0) {
        fail(ERR_FILE_CORRUPTED, false);
        return nullptr;
    }
    return load(wh, nullptr, image, length);
}

// Takes the length from the caller instead of measuring the image, and hands it to the loader with
// the data.
ProgramHandle_struct* ORVIK_LoadProgramImageN(WorkspaceHandle_struct* wh, const void* image,
                                              size_t length) {
    if (!image) {
        fail(ERR_NULL_POINTER, false);
        return nullptr;
    }
    return load(wh, nullptr, image, length);
}

int read_compiled_file_workspace_name(const char* path, char* name) {
    return seam_compiled_file_workspace_name(path, name);
}

// Reads the workspace name stored in the file, creates a workspace of that name and loads the file
// into it. On success the caller owns the workspace and must free it.
WorkspaceHandle_struct* ORVIK_OpenCompiledFile(const char* path) {
    char name[1024];
    if (int e = read_compiled_file_workspace_name(path, name)) {
        fail(e, false);
        return nullptr;
    }
    WorkspaceHandle_struct* wh = ORVIK_NewWorkspace(name);
    if (!wh) return nullptr;
    ProgramHandle_struct* ph = ORVIK_LoadCompiledFile(wh, path);
    if (!ph) {
        // The host never sees this workspace: free it, keeping the load's error.
        int e = get_thread_error();
        ORVIK_FreeWorkspace(wh);
        set_thread_error(e);
        return nullptr;
    }
    // The caller asked for the workspace, so the program handle that the load produced is not
    // kept.
    ORVIK_FreeProgram(ph);
    return wh;
}

int ORVIK_SaveProgram(ProgramHandle_struct* ph, const char* path) {
    HandleLock program_lock(lock_of(ph), false);
    if (!live(ph)) return fail(ERR_PROGRAM_INACTIVE, true);
    WorkspaceHandle_struct* wh = ph->info->workspace;
    HandleLock workspace_lock(lock_of(wh), false);
    if (!live(wh)) return fail(ERR_WORKSPACE_INACTIVE, true);
    int e = seam_save_compiled_file(wh->info, ph, path);
    // The thread's error is written on failure only; a successful save leaves an earlier error in
    // place.
    if (e) set_thread_error(e);
    return e;
}

int ORVIK_SaveWorkspace(WorkspaceHandle_struct* wh, const char* path) {
    HandleLock workspace_lock(lock_of(wh), false);
    if (!live(wh)) return fail(ERR_WORKSPACE_INACTIVE, true);
    // Taken after the workspace lock and held until the file is written. Code that needs both
    // should keep this order.
    EngineLock engine(global_mutex());
    // A null program asks for the workspace to be saved without one.
    int e = seam_save_compiled_file(wh->info, nullptr, path);
    if (e) set_thread_error(e);
    return e;
}

int ORVIK_Execute(ProgramHandle_struct* ph) {
    return execute(ph, nullptr);
}

int ORVIK_ExecuteProfiled(ProgramHandle_struct* ph, FILE* profile, int top_level) {
    if (!profile) return fail(ERR_PROFILER_FILE, false);
    // A top-level run starts the collector's clock and is framed by the
    // "(main)" records; a nested run continues the clock of its parent.
    if (top_level) {
        // Reset before the first stamp is printed, so the times in this profile count from the
        // start of this run.
        collector_clock_reset();
        fprintf(profile, "+ (main)  %1.0f\n", collector_clock());
    }
    const int r = execute(ph, profile);
    // Written even when the run failed, so the opening "(main)" record has its closing one.
    if (top_level) fprintf(profile, "- (main)  %1.0f\n", collector_clock());
    return r;
}

int ORVIK_ExecuteProfiledTimed(ProgramHandle_struct* ph, FILE* profile) {
    return ORVIK_ExecuteProfiled(ph, profile, 1);
}
}
