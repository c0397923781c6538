// The executer's per-run context: the record every opcode handler receives.
// This holds the fields that error raising and posting read; the executer adds
// its frame stack, output state and handler tables as it grows.
#pragma once

#include <cstdint>

#include "workspace.h"

// ---- Indexing and assignment: the bounds of the running frame ----
// The handlers of indexing and assignment test their operand counts against
// `floor` (the last slot below the running statement's operands) and find a
// local of frame index i at `local_base` + i and a procedure argument at
// `arg_base` + i. The executer keeps one per frame record.
struct FrameBounds {
    uint32_t floor;
    uint32_t local_base;
    uint32_t arg_base;
    uint32_t reserved;
};
static_assert(sizeof(FrameBounds) == 16);

struct ExecContext_struct {
    void* program;          // the program handle being run
    WorkspaceInfo* ws;      // the workspace of that handle
    uint32_t line;          // current source line (T_LINE, T_FILE markers)
    uint32_t file_id;       // current source file id (T_FILE marker)
    uint32_t trap;          // trap setting: bit 0 turns trappable errors into missing values
    uint32_t error_counter; // run-time messages posted in this run (at most three shown)
    uint32_t src_line;      // line of the #SRCLINE marker of generated code
    char src_file[1024];    // name of the #SRCFILE marker

    // ---- Indexing and assignment ----
    int32_t call_depth;          // procedure nesting: 0 at the main level
    const FrameBounds* bounds;   // bounds of the running frame
    // Structure definition index of each local of the running procedure, by
    // frame index (-1 for a local that is no structure); null when unknown.
    const int32_t* local_struct_defs;
    uint32_t local_struct_def_count;
};

using ExecContext = ExecContext_struct;

inline bool trap_enabled(const ExecContext* ctx) {
    return ctx && (ctx->trap & 1u);
}
