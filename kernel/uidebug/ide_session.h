// The IDE's engine session: one record per served workspace through which the
// IDE pushes its engine options, reads the workspace's paths and quit
// request, keeps a private copy of the workspace's library state, lists and
// displays symbols, and runs one program at a time under its debugger.
//
// Results: 0 (or the count, number or flag an operation gives) on success,
// negated Linux error numbers on failure: -1 refused (no debug run, a bad
// argument, no such breakpoint; in the run and step operations: the program
// finished), -2 missing argument or file (run and step: stopped on an
// error), -3 no session (run and step: interrupted), -4 out of memory or a
// failed validating compile, -5 name not found, -6 wrong kind of symbol, -8
// index out of range.
//
// One session is used by one thread at a time; a debug run's start, steps and
// end run on the thread that has the engine's host hooks installed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "call_stack.h"
#include "conc.h"
#include "exec_context.h"
#include "value.h"

struct WorkspaceHandle_struct;
struct ProgramHandle_struct;
struct cpd;
struct IdeSession_struct;

constexpr int IDE_PATH_SIZE = 1024;

// The engine options the IDE takes from its preferences.
struct IdeEngineOptions {
    uint32_t user_lib;
    uint32_t orvik_lib;
    uint32_t autoload;
    uint32_t autodelete;
    uint32_t translator;
    uint32_t transtrack;
    uint32_t line_numbers;
    uint32_t compiler_trace; // 0 off, 1 file, 2 line, 3 symbol
    uint8_t declare_warn;
};

// One library file of the snapshot; its position is the file's number.
struct SnapshotLibraryFile {
    char path[IDE_PATH_SIZE];
    uint32_t library; // number of the library whose index lists the file
};

// One symbol of the snapshot.
struct SnapshotSymbol {
    char name[36];
    uint32_t count; // the number the index line carries after the kind
    uint32_t file;  // number of the declaring library file
    uint32_t kind;  // kind byte of the index entry
};

// Pointers into the snapshot's arrays, valid until the next refresh.
struct SymbolPointerList {
    int32_t count;
    void** items;
};

struct LineBreakpoint_struct {
    uint32_t file_id; // id in the workspace's source-file list (from 1)
    int32_t line;     // 0: every line of the file
    int32_t cycles;   // stops on every cycles-th pass
    int32_t passes;
};

struct ProcBreakpoint_struct {
    char* name;      // as the caller gave it, owned
    uint64_t record; // offset of the procedure's global record: the call identity
    int32_t period;  // stops on every period-th call
    int32_t passes;
};

// Everything a debug run keeps between commands. The call frames live inside
// the execution context.
struct IdeDebugRun {
    IdeSession_struct* session;
    ProgramHandle_struct* program; // not owned
    WorkspaceHandle_struct* workspace;
    ExecContext ctx;
    ValueDescriptor* stack; // owned
    tbbAddressHash* freed;  // the run's freed-address table holder
    cpd* record;            // the program's compiled record
    const char* pc;         // the next code word to run
    uint32_t top;
    int32_t error_line;
    char error_file[IDE_PATH_SIZE];
    char error_procedure[IDE_PATH_SIZE];
    char error_text[IDE_PATH_SIZE];
    int32_t line_bp_count;
    int32_t proc_bp_count;
    int32_t proc_bp_capacity;
    int32_t line_bp_capacity;
    int32_t statements; // statements begun in this debug run
    int32_t stop_line;
    int32_t saved_line_numbers;
    const CallFrame* stop_frame;
    uint32_t stop_file;
    LineBreakpoint_struct* line_bps;
    ProcBreakpoint_struct* proc_bps;
    // The run's interrupt word (the context points at it): kept with the
    // run, so that two sessions never share one.
    int32_t interrupt_word;
    // The calls not yet returned and the site of the one that returned
    // since the last statement began.
    DebugCallSites calls; // owned
};

struct IdeSession_struct {
    WorkspaceHandle_struct* workspace; // not owned
    // The library snapshot.
    double library_stamp;
    int32_t library_count;
    char (*libraries)[IDE_PATH_SIZE];
    int32_t library_file_count;
    SnapshotLibraryFile* library_files;
    int32_t symbol_count;
    SnapshotSymbol* symbols;
    IdeDebugRun run;
    int32_t debugger_active;
};

extern "C" {
// ---- The session, its options and the workspace queries.
IdeSession_struct* ide_session_create(WorkspaceHandle_struct* workspace,
                                      const IdeEngineOptions* options, int skip_check);
void ide_session_free(IdeSession_struct* session);
int ide_session_apply_options(IdeSession_struct* session, const IdeEngineOptions* options);
int ide_session_read_options(IdeSession_struct* session, IdeEngineOptions* options);
int ide_session_quit_requested(IdeSession_struct* session, int32_t* status);
int ide_session_get_src_path(IdeSession_struct* session, char** copy);
int ide_session_get_tmp_path(IdeSession_struct* session, char* buffer);
int ide_session_get_lib_paths(IdeSession_struct* session, char* buffer, char** extra);
int ide_session_get_package_dir(IdeSession_struct* session, char** copy);
int ide_session_refresh_paths(IdeSession_struct* session);
// Adds a directory at the end of the workspace's extra library path unless
// the path names it already, and rebuilds the effective path, so that the
// library statement finds the index files there by name. Made while no
// program runs, as the path rebuild is: 1 added, 0 named already, -3 no
// session, -2 no directory, -4 out of memory.
int ide_session_add_lib_path(IdeSession_struct* session, const char* directory);
// The workspace's library change stamp (the time its library list was last
// set), read under the compile mutex: 0, -3 no session, -2 no stamp argument,
// -4 the library record cannot be made.
int ide_session_library_stamp(IdeSession_struct* session, double* stamp);
int64_t ide_session_find_source_file(IdeSession_struct* session, char* name);
int64_t ide_session_find_source_by_name(IdeSession_struct* session, char* name);
int ide_session_write_banner(IdeSession_struct* session);

// ---- Debugger run control.
int ide_session_debug_start(IdeSession_struct* session, ProgramHandle_struct* program);
void ide_session_debug_release_stack(IdeSession_struct* session);
void ide_session_debug_end(IdeSession_struct* session);
int ide_session_run(IdeSession_struct* session);
int ide_session_run_to_line(IdeSession_struct* session, const char* file, int32_t line,
                            int32_t cycles);
int ide_session_step_into(IdeSession_struct* session, int32_t count);
int ide_session_step_over(IdeSession_struct* session, int32_t count);
int ide_session_step_out(IdeSession_struct* session);
int ide_session_current_line(IdeSession_struct* session);
int ide_session_current_file(IdeSession_struct* session, char* buffer);
int ide_session_current_procedure(IdeSession_struct* session, char* buffer);
int ide_session_lines_executed(IdeSession_struct* session);
int ide_session_last_error(IdeSession_struct* session, int32_t* line, char* text, char* file,
                           char* procedure, int32_t n);
int ide_session_breakpoint_set(IdeSession_struct* session, const char* path, int32_t line,
                               int32_t cycles);
int ide_session_breakpoint_clear(IdeSession_struct* session, const char* path, int32_t line);
int ide_session_breakpoints_clear_all(IdeSession_struct* session);
int ide_session_breakpoint_count(IdeSession_struct* session);
int ide_session_breakpoint_get(IdeSession_struct* session, int32_t number, char* file,
                               int32_t* line, int32_t* cycles, int32_t* counter);
int ide_session_breakpoint_find(IdeSession_struct* session, const char* path, int32_t line,
                                int32_t* cycles, int32_t* counter);
int ide_session_proc_breakpoint_set(IdeSession_struct* session, const char* name, int32_t period);
int ide_session_proc_breakpoint_clear(IdeSession_struct* session, const char* name);
int ide_session_proc_breakpoints_clear_all(IdeSession_struct* session);
int ide_session_proc_breakpoint_count(IdeSession_struct* session);
int ide_session_proc_breakpoint_get(IdeSession_struct* session, int32_t number, char* name,
                                    int32_t* period, int32_t* counter);
int ide_session_proc_breakpoint_find(IdeSession_struct* session, const char* name, int32_t* period,
                                     int32_t* counter);
int ide_session_clear_all_breakpoints(IdeSession_struct* session);

// ---- Symbol lists and value display.
int ide_session_global_count(IdeSession_struct* session);
// name holds 33 bytes: a name of 32 characters gets its terminator too.
int ide_session_global_info(IdeSession_struct* session, uint32_t index, char* name, uint32_t* kind,
                            uint64_t* rows, uint64_t* cols, uint64_t* nonzeros,
                            int32_t* complex_flag, int32_t* empty_flag);
int ide_session_array_dims_text(IdeSession_struct* session, uint32_t index, char* text,
                                int32_t max);
ValueDescriptor* ide_session_find_value(IdeSession_struct* session, const char* name,
                                        int32_t* is_local, int32_t* scalar_member,
                                        int32_t globals_only);
ValueDescriptor* ide_session_find_value_any(IdeSession_struct* session, const char* name,
                                            int32_t* is_local, int32_t* scalar_member);
CallStackSnapshot* ide_session_callstack_snapshot(IdeSession_struct* session);
void ide_session_callstack_free(CallStackSnapshot* snapshot);
ValueDescriptor* ide_session_callstack_lookup(CallStackSnapshot* snapshot, int32_t level,
                                              const char* name, int32_t* scalar_member);
// Lines are caller buffers of IDE_DISPLAY_LINE bytes: 2 + 5 of them at most.
int ide_session_value_display(IdeSession_struct* session, const char* name, int32_t numeric,
                              char** lines, int32_t* line_count, uint64_t* rows, uint64_t* cols);
uint64_t value_data_size(const ValueDescriptor* value);

// ---- The library snapshot.
int ide_session_refresh_libraries(IdeSession_struct* session, int32_t skip_compile, int32_t force);
int ide_session_list_libraries(IdeSession_struct* session, SymbolPointerList* list);
int ide_session_list_library_files(IdeSession_struct* session, const char* library,
                                   SymbolPointerList* list);
int ide_session_list_file_symbols(IdeSession_struct* session, const char* file,
                                  SymbolPointerList* list);
int ide_session_free_list(SymbolPointerList* list);
int ide_session_find_library_symbol(IdeSession_struct* session, const char* name, char* library,
                                    char* file, uint32_t* count);
void ide_session_free_library_snapshot(IdeSession_struct* session);
}

// Display lines hold this many bytes; longer texts are cut.
constexpr size_t IDE_DISPLAY_LINE = 1024;
constexpr int IDE_DISPLAY_ROWS = 5;
