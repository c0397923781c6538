// The executer's per-run context: the record every opcode handler receives.
// This holds the fields that error raising and posting read; the executer adds
// its frame stack, output state and handler tables as it grows.
#pragma once

#include <cstdint>

#include "workspace.h"

struct ExecContext_struct {
    void* program;          // the program handle being run
    WorkspaceInfo* ws;      // the workspace of that handle
    uint32_t line;          // current source line (T_LINE, T_FILE markers)
    uint32_t file_id;       // current source file id (T_FILE marker)
    uint32_t trap;          // trap setting: bit 0 turns trappable errors into missing values
    uint32_t error_counter; // run-time messages posted in this run (at most three shown)
    uint32_t src_line;      // line of the #SRCLINE marker of generated code
    char src_file[1024];    // name of the #SRCFILE marker

    // ---- Console statements ----
    uint32_t ended; // set by the end statement: the run stops, with no error posted
};

using ExecContext = ExecContext_struct;

inline bool trap_enabled(const ExecContext* ctx) {
    return ctx && (ctx->trap & 1u);
}
