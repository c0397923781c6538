// The executer's per-run context: the record every opcode handler receives.
// This holds the fields that error raising and posting read; the executer adds
// its frame stack, output state and handler tables as it grows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conc.h"
#include "workspace.h"

// ---- Printing and call opcodes (print.h) ----
// One executer frame: CALL_LOC pushes one, `op_call` and the printer read the
// stack base of the live one (its first word).
struct ExecFrame {
    uint32_t stack_base;   // operand-stack index of the frame's base
    int32_t local_base;    // stack index of the frame's first local
    uint32_t call_file_id; // source file and line of the call
    uint32_t call_line;
    uint64_t procedure; // byte offset of the procedure's global record
    uint64_t reserved;
};
static_assert(sizeof(ExecFrame) == 32, "executer frames are 32 bytes");
static_assert(offsetof(ExecFrame, procedure) == 16);

// Entries of a run's frame stack; CALL_LOC refuses a call past depth 4095.
constexpr int EXEC_FRAME_CAPACITY = 4098;
constexpr int EXEC_MAX_CALL_DEPTH = 4095;
// Characters of the output file's pending line and of its name.
constexpr int OUTPUT_LINE_MAX = 256;
constexpr int OUTPUT_NAME_SIZE = 1024;
// ---- end of printing and call opcodes ----

struct ExecContext_struct {
    void* program;          // the program handle being run
    WorkspaceInfo* ws;      // the workspace of that handle
    uint32_t line;          // current source line (T_LINE, T_FILE markers)
    uint32_t file_id;       // current source file id (T_FILE marker)
    uint32_t trap;          // trap setting: bit 0 turns trappable errors into missing values
    uint32_t error_counter; // run-time messages posted in this run (at most three shown)
    uint32_t src_line;      // line of the #SRCLINE marker of generated code
    char src_file[1024];    // name of the #SRCFILE marker

    // ---- Printing and call opcodes (print.h) ----
    // Output file road: copied in from the process-wide state when a run
    // starts and back when it ends (output_state_load/output_state_store).
    uint32_t output_handle;                // file-handle slot of the output file; 0: output off
    int32_t output_pending;                // characters waiting in output_line
    int32_t output_width;                  // 1-256; 256 inserts no line breaks
    char output_line[OUTPUT_LINE_MAX + 1]; // the pending line
    char output_name[OUTPUT_NAME_SIZE];    // "output.out" until a program names another
    // Executer frames: frames[call_depth] is the live frame; null frames
    // means the main program with its base at stack index 0.
    ExecFrame* frames;
    int32_t call_depth;
    // The run's freed-address table holder that unwinding shares; null:
    // each unwinding uses a table of its own.
    tbbAddressHash* freed_holder;
    // ---- end of printing and call opcodes ----
};

using ExecContext = ExecContext_struct;

inline bool trap_enabled(const ExecContext* ctx) {
    return ctx && (ctx->trap & 1u);
}
