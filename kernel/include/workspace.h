// The workspace record: the state of one workspace (its global symbols,
// structure definitions, source files, dataframe metadata, settings read from
// orvik.cfg and the print state). Each area keeps its own part behind the
// pointer or the fields of its section below.
#pragma once

#include <cstdint>

#include "conc.h"

struct GlobalSymbolTable;
struct SourceFileList;
struct StructDefTable;
struct metadataTables;

struct WorkspaceInfo_struct {
    // Global symbol table.
    GlobalSymbolTable* globals;
    int32_t maxglobals;  // capacity from `maxglobals`, default 1501

    // Structure definitions: the working table, its published copy and the
    // definitions lock (StructDefTable, strucsup.h).
    StructDefTable* structs;

    // Source files named by the compiler and the error messages.
    SourceFileList* source_files;

    // Dataframe column metadata.
    metadataTables* metadata;

    // Errors: the workspace error log file (appended to, never truncated).
    char error_log_path[1024];

    // Cleanup handlers registered with the workspace, run by `new`.
    tbbAddressHash cleanup_handlers;

    // The database handle of the database intrinsics.
    void* database;

    // Settings read from the configuration file.
    int32_t screen_on;
    int32_t printer_active;
    int32_t autoload;        // 0 off, 1 on with autodelete, 2 on without
    int32_t compiler_trace;  // 0 off, 1 file, 2 line, 3 symbol
    int32_t declare_warn;
    int32_t local_slot_limit;  // `maxlocals` + 4; the operand-stack capacity

    // Print state.
};

using WorkspaceInfo = WorkspaceInfo_struct;
