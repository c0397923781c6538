// The executer's per-run context: the record every opcode handler receives.
// The executer owns it for the run: it sets up the frame bounds, the freed-
// address holder, the interrupt word and the output state that the indexing,
// printing and console handlers read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "conc.h"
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

// ---- Executer: call frames and the state one call level saves ----
// One procedure call on the operand stack. Frame 0 is the main program.
struct CallFrame {
    int32_t top;            // last slot of the frame (arguments, locals, extra arguments)
    int32_t base;           // the slot just below the first argument
    uint32_t call_file;     // file id of this frame's latest call
    uint32_t call_line;     // line of that call
    uint64_t record;        // offset of the callee's global symbol record
    uint64_t return_offset; // resume position in the caller, from the caller's block start
};
static_assert(sizeof(CallFrame) == 32);

// One counted for loop of a procedure invocation.
struct ForLoopEntry {
    double counter;
    double stop;
    double step;
};

struct CompiledProcedure;

// What a call saves for its caller, indexed by the callee's call depth. The
// fields up to depth_table are the context's call state (frame ...
// gosub_depth of ExecContext_struct) in the same order, so that a call saves
// it and its return restores it as one block (CALL_STATE_BYTES).
struct CallLevelSave {
    CallFrame* caller_frame;
    const char* caller_block;
    const CompiledProcedure* caller_procedure;
    ForLoopEntry* for_table;
    int32_t for_level;
    int32_t gosub_depth;
    // The loop table that the invocations at this depth reuse, kept here
    // while none runs (a call takes it, its return puts it back).
    ForLoopEntry* depth_table;
};

constexpr int MAX_FRAME_INDEX = 4095;  // a frame setup above this index is refused
constexpr int CALL_FRAME_COUNT = 4097; // frames 0 .. MAX_FRAME_INDEX + 1
constexpr int CALL_LEVEL_COUNT = 4098; // call depths 0 .. 4097
constexpr int GOSUB_RETURN_COUNT = 1000;
constexpr int FOR_LOOP_TABLE_ENTRIES = 100;

// ---- Printing: the output file's pending line and its name ----
constexpr int OUTPUT_LINE_MAX = 256; // characters of the pending line
constexpr int OUTPUT_NAME_SIZE = 1024;

// A determinant, real (is_complex 0, imag unused) or complex.
struct LastDeterminant {
    uint32_t is_complex;
    uint32_t reserved;
    double real;
    double imag;
};
static_assert(sizeof(LastDeterminant) == 24);

struct ExecContext_struct {
    // ---- Executer: run state and call frames (a zeroed context starts in
    // the main program's frame) ----
    // The run's interrupt word: 5 error, 6 end, 7 stop. Context copies of
    // thread bodies share it; a run started without one uses own_interrupt.
    int32_t* interrupt_flag;
    int32_t own_interrupt;
    // 1 once the run has ended without an error: the program's end, a stop,
    // a system statement or the end statement (which also sets the word 6).
    int32_t run_status;
    int32_t run_depth;   // exloop calls active on this context (nested runs share it)
    int32_t frame_index; // the newest reserved frame
    // The call state, which a call saves for its caller in one block and its
    // return restores (CallLevelSave's first fields, in their order).
    CallFrame* frame;  // the running frame
    const char* block; // start of the running code block (program code or procedure)
    const CompiledProcedure* procedure; // the running procedure; null in the main program
    ForLoopEntry* for_table;            // null until the invocation's first counted loop
    int32_t for_level;
    int32_t gosub_depth;
    uint32_t trace_flags; // `trace`: bit 0 calls, 3 screen, 4 printer, 5 output file, 6 messages
    uint32_t trace_level; // indentation of the call trace
    uint32_t output_activity; // bit 0 printer written, bit 1 output file written
    int32_t saved_errno;      // last stream error: errno of a failed stream call or close
    uint64_t gosub_returns[GOSUB_RETURN_COUNT];
    FrameBounds frame_bounds; // what `bounds` points at while the executer runs
    CallFrame frames[CALL_FRAME_COUNT];
    CallLevelSave levels[CALL_LEVEL_COUNT];

    void* program;     // the program handle being run
    WorkspaceInfo* ws; // the workspace of that handle
    // (file and line in the order of a frame's call_file and call_line, which
    // a call copies them to)
    uint32_t file_id;       // current source file id (T_FILE marker)
    uint32_t line;          // current source line (T_LINE, T_FILE markers)
    uint32_t trap;          // trap setting: bit 0 turns trappable errors into missing values
    uint32_t error_counter; // run-time messages posted in this run (at most three shown)
    uint32_t src_line;      // line of the #SRCLINE marker of generated code
    char src_file[1024];    // name of the #SRCFILE marker

    // ---- Numerical tolerances of the run, copied in when it starts (worker
    // copies of the context keep their parent's) ----
    double crout_tol;        // pivot tolerance of the Crout kernels (`crout_tol`)
    double chol_tol;         // smallest pivot of the own Cholesky kernel (`chol_tol`)
    double sparse_solve_tol; // residual tolerance of the iterative sparse solve, 1e-14
    double imag_tolerance;   // largest imaginary part that counts as zero, 2.23e-16

    // ---- Linear algebra: the determinant left by the last factorising
    // handler, which `detl` returns ----
    LastDeterminant last_determinant;

    // ---- Indexing and assignment ----
    int32_t call_depth; // procedure nesting: 0 at the main level
    // The deepest call level whose entry of `levels` a call has written since
    // the context started: a call that goes deeper starts its entry afresh,
    // so copies and clean-ups need not visit the entries above.
    int32_t level_high;
    const FrameBounds* bounds; // bounds of the running frame
    // Structure definition index of each local of the running procedure, by
    // frame index (-1 for a local that is no structure); null when unknown.
    const int32_t* local_struct_defs;
    uint32_t local_struct_def_count;

    // ---- Printing ----
    // Output file road: copied in from the process-wide state when a run
    // starts and back when it ends (output_state_load/output_state_store).
    uint32_t output_handle;                // file-handle slot of the output file; 0: output off
    int32_t output_pending;                // characters waiting in output_line
    int32_t output_width;                  // 1-256; 256 inserts no line breaks
    char output_line[OUTPUT_LINE_MAX + 1]; // the pending line
    char output_name[OUTPUT_NAME_SIZE];    // "output.out" until a program names another
    // The run's freed-address table holder that unwinding shares (set by the
    // executer for the run); null: each unwinding uses a table of its own.
    tbbAddressHash* freed_holder;

    // ---- Profiler collector: the stream that the collector build's records
    // of this run go to (worker copies share it); null in runs that are not
    // profiled ----
    FILE* profile_stream;

    // ---- Debugger: the thread blocks that the stepping executer has entered
    // and not yet left. It runs their bodies in order on its own thread, as
    // the caller's statements, but they are thread bodies all the same: what
    // a task may not run is refused there too ----
    int32_t stepped_thread_blocks;
};

using ExecContext = ExecContext_struct;

// The bytes of the call state, and the layout that lets a call copy it whole.
constexpr size_t CALL_STATE_BYTES = offsetof(CallLevelSave, depth_table);
static_assert(offsetof(ExecContext, gosub_depth) + sizeof(int32_t) - offsetof(ExecContext, frame) ==
                  CALL_STATE_BYTES &&
              offsetof(ExecContext, block) - offsetof(ExecContext, frame) ==
                  offsetof(CallLevelSave, caller_block) &&
              offsetof(ExecContext, procedure) - offsetof(ExecContext, frame) ==
                  offsetof(CallLevelSave, caller_procedure) &&
              offsetof(ExecContext, for_table) - offsetof(ExecContext, frame) ==
                  offsetof(CallLevelSave, for_table) &&
              offsetof(ExecContext, for_level) - offsetof(ExecContext, frame) ==
                  offsetof(CallLevelSave, for_level) &&
              offsetof(ExecContext, gosub_depth) - offsetof(ExecContext, frame) ==
                  offsetof(CallLevelSave, gosub_depth));

inline bool trap_enabled(const ExecContext* ctx) {
    return ctx && (ctx->trap & 1u);
}
