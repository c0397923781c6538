// The workspace record: the state of one workspace (its global symbols,
// structure definitions, source files, dataframe metadata, settings read from
// orvik.cfg and the print state). Each area keeps its own part behind the
// pointer or the fields of its section below.
#pragma once

#include <cstdint>
#include <cstdio>

#include "conc.h"
#include "files.h"

struct GlobalSymbolTable;
struct SourceFileList;
struct StructDefTable;
struct metadataTables;
struct pLibd;

// The plot layout cell: mode 1 grid, 2 custom; fractions of the canvas, y
// measured downwards from the top.
struct PlotLayoutSetting {
    uint32_t mode;
    double x;
    double y;
    double width;
    double height;
};

// The canvas size: units 0 inherit, 1 fill, 2 px, 3 mm, 4 in; dpi 0 when not given.
struct CanvasSizeSetting {
    uint32_t units;
    double width;
    double height;
    double dpi;
};

struct WorkspaceInfo_struct {
    // Global symbol table.
    GlobalSymbolTable* globals;
    int32_t maxglobals; // capacity from `maxglobals`, default 1501

    // Structure definitions: the working table, its published copy and the
    // definitions lock (StructDefTable, strucsup.h).
    StructDefTable* structs;

    // Source files named by the compiler and the error messages.
    SourceFileList* source_files;

    // Dataframe column metadata.
    metadataTables* metadata;

    // Libraries: the active library list and the index of the symbols they
    // define (pLibd, library.h); made on first use, null before.
    pLibd* libraries;
    // The directories #includedir added to the source path, newest first
    // (';'-separated, owned; null when none). The effective source path is
    // this list followed by the configured `src_path`.
    char* includedir_paths;
    // The command log: while it is on, the compiler appends every statement
    // of a compiled text to the file named here (opened and closed each
    // time). The comlog statement names, resets and switches it.
    uint32_t command_log_on;
    char command_log_name[1024]; // empty while no name was given

    // Errors: the workspace error log file (appended to, never truncated).
    char error_log_path[1024];

    // Cleanup handlers registered with the workspace, run by `new`.
    tbbAddressHash cleanup_handlers;

    // The workspace's owner key in the database library (its serial): the
    // first argument of every _db call, so that the library keeps this
    // workspace's connections and queries apart from every other's.
    int64_t dbOwnerId;

    // Settings read from the configuration file (defaults set by
    // ORVIK_CreateWorkspace). Paths hold at most 1023 characters; a path list
    // is kept as written and as the effective list with relative entries
    // resolved against the engine directory (malloc'd, null when unset).
    char engine_dir[1024]; // ORVIKDIR line, else the home directory; ends in '/'
    char* src_path;
    char* src_path_effective;
    char* extra_lib_path;
    char* extra_lib_path_effective;
    char lib_path[1024];
    char err_path[1024];
    char log_file[1024];
    char loadexe_path[1024]; // ends in '/' when set
    char save_path[1024];
    char loadm_path[1024];
    char loadp_path[1024];
    char loads_path[1024];
    char tmp_path[1024];  // absolute, an existing directory, ends in '/'
    char dlib_path[1024]; // ends in '/' when set
    char* package_dir;    // PACKAGEDIR; null when no such line
    int32_t autoload;     // 0 off, 1 on with autodelete, 2 on without
    int32_t autoload_on;  // the two keys as read; combined into autoload at the end
    int32_t autodelete_on;
    int32_t declare_warn;
    int32_t compiler_trace; // 0 off, 1 file, 2 line, 3 symbol
    int32_t user_lib;
    int32_t orvik_lib;
    int32_t complex_numbers;
    int32_t screen_on; // also the `screen` statement
    int32_t printer_active;
    int32_t printer_width; // `lpwidth`, 0-256, default 80
    double crout_tol;
    double chol_tol;
    char alt_editor[1024];
    int32_t translator;
    int32_t transtrack;
    int32_t local_slot_limit; // `maxlocals` + 4; the operand stack has 12 slots more
    char unix_shell[1024];
    int32_t line_numbers;
    uint32_t file_permissions;    // octal in the file, default 0666
    int32_t file_permissions_set; // the key was given: created files get exactly that mode
    int32_t trace_files;
    int32_t make;             // set on after the file is read
    int32_t dat_fmt_version;  // 92 or 96
    int64_t coreleft_bytes;   // `coreleft_val` megabytes x 1048576
    char spool_command[1024]; // `unix_spooler_cmd`; "$file" names the spool file
    char printer_device[1024];
    int64_t maxdeclet; // twice the configured number
    int32_t maxproclocals;
    int32_t chained_plus_minus;
    int32_t atomic_elem_single_numeric_index;
    uint32_t policy_word; // bits 0-4: fn_iter, scalar_df_indexing, check_df_header_dupes,
                          // formula_auto_infer, string_literal_type
    int32_t df_lru_cache_size;
    char fred_api_key[33];

    // Print state.
    uint32_t matrix_format;       // default 0x08104482
    uint32_t string_format;       // default 0x101004C2
    uint32_t string_array_format; // default 0x101004C2
    char missing_value_text[9];   // default "."
    char imaginary_unit[2];       // `complex_char`, default "i"
    int32_t signed_zeros;         // default on
    char spool_file_name[256];    // "<tmp>lprinttmp.<pid>.<tid>"
    FILE* spool_file;             // open for writing while the workspace lives
    int32_t printer_pending;      // printer output waits to be spooled
    char printer_line[257];       // the pending printer line (printer_pending characters)

    // Handle and runtime state of the embedding interface.
    char name[1024];
    int32_t handle_interrupt; // set by raise_workspace_handle_interrupt
    uint64_t serial;          // from 1, one more for every workspace of the process
    char creation_dir[1024];  // current directory at creation
    char error_file[1024];    // "<err_path>/orvik.<record address>.err"
    char error_file_to_delete[1024];
    char used_files_list[1024];  // "<tmp_path>orvik_used.<pid>.<record address>"
    char scratch_file[1024];     // deleted at free when set
    char ca_bundle[1024];        // ORVIK_CA_BUNDLE, else the system bundle when present
    double comparison_tolerance; // 2.23e-16
    // The tolerance for negligible imaginary parts that every run starts
    // with (sysstate case 34), 2.23e-16.
    double imag_tolerance_setting;
    double missing_equal_result; // 1.0: two missing values compare equal
    uint64_t lcg_seed;
    uint64_t lcg_multiplier;   // 1664525
    uint64_t lcg_increment;    // 1013904223
    uint64_t matmul_tuning[3]; // 5, 128, 128
    int32_t max_threads;       // thread settings found at engine start
    int32_t processor_count;
    int32_t thread_limit; // 0: no limit
    // Thread settings of sysstate, guarded by the thread-settings mutex: the
    // BLAS threads inside each worker thread (1), the pool size of
    // threadbegin and threadfor and its cap (-1: none), and the threadfor
    // scheduling flag (nonzero: an affinity partitioner hands out iterations).
    int32_t blas_worker_threads;
    int32_t thread_pool_size;
    int32_t thread_pool_cap;
    int32_t threadfor_affinity;
    // Counting values into bins scans the bins in order below this many (15).
    int32_t bin_scan_limit;
    // Base year of the `date` intrinsic: 1900, or 0.
    int32_t date_base_year;

    // Comparison settings. The equality-type result for a pair of missing
    // elements is missing_equal_result above; this is its counterpart for
    // /= and ./=, 0.0 in a new (zero-filled) workspace.
    double missing_unequal_value;

    // Exit request of a run: set by the `system` statement (its code, 0
    // without one) and by the terminal's exit codes; the host reads both
    // after a run and ends the process with the code.
    int32_t exit_requested;
    int32_t exit_code;
    // How often `new` or `system` has reset the workspace: a handler that
    // runs a procedure of the program tells from it that the run ended
    // under the call.
    uint64_t resets;

    // Every open file of the workspace (files.h).
    FileHandleTable file_handles;

    // Where the next graph goes on the canvas and how large the canvas is:
    // written by the layout and canvas-size commands, copied into every graph
    // record; both sides hold the plot-settings lock (graphics/plot_settings.h)
    // for the copy, so that a thread never sees a half-written setting.
    PlotLayoutSetting plot_layout;
    CanvasSizeSetting plot_canvas;
};

using WorkspaceInfo = WorkspaceInfo_struct;

// `policy_scalar_df_indexing`: a one-element row-and-column read of a
// dataframe gives a 1x1 dataframe instead of a scalar.
inline bool policy_scalar_df_indexing(const WorkspaceInfo_struct* ws) {
    return (ws->policy_word & (1u << 1)) != 0;
}
