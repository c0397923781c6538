// The executer: the loop that runs a stream of code words on the operand
// stack, the handlers that push operands and constants, and the call protocol
// of procedures, keywords and single-line functions.
//
// Handlers return the new stack top (>= 0), -1 to end the run with nothing
// more to report, or minus an engine error number (usually from raise_error,
// which has released the operand stack's temporaries).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "conc.h"
#include "exec_context.h"
#include "globals.h"
#include "value.h"
#include "workspace.h"

struct WorkspaceHandle_struct;
struct ProgramInfo_struct;
struct cpd;

// ---- Result codes of exloop.
enum ExloopResult : int {
    EXLOOP_FINISHED = 0,
    EXLOOP_FAILED = 1,
    EXLOOP_INTERRUPTED = 2,
    EXLOOP_END = 6,
    EXLOOP_STOP = 7,
};

// Runs code from start until the program finishes, stops, is interrupted or
// fails. *top is the stack top on entry and the final top on return (-1 when
// a handler ended the run, an interrupt was found or a word was undefined).
// program may be null (a thread body has no compiled-program record).
int exloop(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info, ExecContext* ctx,
           cpd* program, const char* code_base, uint32_t code_length, const char* start,
           ValueDescriptor* stack, tbbAddressHash* hash, int32_t* top);
// The alternate executer: exloop's parameters and results; at the outermost
// level (no procedure active) the matrix operators and comparisons are
// carried out element by element, and x'y ends the run without a report.
int exloop_alt(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info, ExecContext* ctx,
               cpd* program, const char* code_base, uint32_t code_length, const char* start,
               ValueDescriptor* stack, tbbAddressHash* hash, int32_t* top);
// The loop a run takes: the alternate one when the program's alternate flag
// is set; with the context's profile stream set, that loop's collector form,
// which writes the collector records and calls the profiler's hooks.
int exloop_run(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info, ExecContext* ctx,
               cpd* program, const char* code_base, uint32_t code_length, const char* start,
               ValueDescriptor* stack, tbbAddressHash* hash, int32_t* top);

// The single-step executer of the debugger's stepping loops: carries out
// the one word already fetched (the code position stands after it), reading
// its operands at *pc and leaving the top in *top. 0 to go on stepping; -1
// when the run ended (finished, stopped, or failed with its error posted
// elsewhere); minus the engine error number when it failed here (posted).
int exloop_debug(uint32_t word, WorkspaceHandle_struct* workspace, ProgramInfo_struct* info,
                 ExecContext* ctx, cpd* program, ValueDescriptor* stack, tbbAddressHash* hash,
                 int32_t* top, const char** pc);

// Frees the data of a slot that a call level owns (owned: the slot owns its
// data outright rather than through a frame's mark), with its structure,
// sparse or column-metadata parts; the slot then owns nothing.
void release_level_slot(WorkspaceInfo* ws, ValueDescriptor* v, bool owned);

// ---- Operands that outlive a call (kernel/executer/README.md). An operand
// the running expression has pushed from a variable borrows the variable's
// data. Anything that may replace or change a variable while an expression
// still holds such an operand below it (the call of a procedure, keyword or
// function, varput, varputl) first makes each of those pending operands own
// a copy of its data, so that the expression goes on with the value it read.
// The arguments of a call are not copied: a variable that lets go of a block
// that a live slot still borrows hands the block to that slot
// (hand_block_to_borrower) instead of freeing or reusing it.

// Whether slot v borrows a variable's data that a call could free or change:
// a matrix, string, string array, N-d array, structure or sparse matrix held
// through a global's, member's or some call level's mark. Scalars are inline;
// references, targets and structure pointers name variables rather than hold
// a value; constants belong to code.
inline bool borrows_variable_data(const ValueDescriptor* v) {
    const uint32_t t = v->type;
    const uint32_t marks = t & tw::NOT_OWNED;
    if (marks != tw::BORROWED && marks != tw::FRAME_OWNED) return false;
    if (t & (tw::REFERENCE | tw::TARGET)) return false;
    switch (t & tw::TYPE_MASK) {
    case MAT:
    case STRING:
    case STRARRAY:
    case ARRAY:
    case GSTRUCT:
    case SPARSEMAT:
    case LSPARSEMAT:
        return v->data != nullptr;
    default:
        return false;
    }
}

// Makes slot v, which borrows its data, own a copy of it (a column metadata
// key it carries is left to the caller): 0, or 30 when memory ran out (slot
// unchanged).
int value_take_own_copy(WorkspaceInfo* ws, ValueDescriptor* v);

// value_take_own_copy for every slot of first ... last that
// borrows_variable_data, each copy with its own hold on a dataframe's column
// metadata; false when memory ran out (the slots before the failing one are
// copied, which changes no value).
bool own_pending_operands(WorkspaceInfo* ws, ValueDescriptor* first, ValueDescriptor* last);

// The common case inline: nothing pending borrows (an expression that holds
// only scalars and temporaries, or nothing, at its call).
[[gnu::always_inline]] inline bool keep_pending_operands(WorkspaceInfo* ws, ValueDescriptor* first,
                                                         ValueDescriptor* last) {
    for (ValueDescriptor* v = first; v <= last; ++v)
        if (borrows_variable_data(v)) [[unlikely]]
            return own_pending_operands(ws, v, last);
    return true;
}

// Called before a variable's heap block (v's data) is freed, resized or
// overwritten whole, with the handler's stack and top: when a slot of
// stack[0 .. top] still borrows the block (a running procedure's argument,
// an operand of a handler that calls procedures), the block passes to the
// lowest such slot, which lives longest: an argument of its frame's level
// or an owned operand, with its own hold on a dataframe's column metadata;
// any other slot that holds the block (or a member block of it) goes on in
// a copy of its own, owned likewise. True then: the variable must neither
// free nor reuse the block (it keeps its own metadata hold to release as
// usual). False when nothing borrows it. A null ctx stands for the context
// that the executer loop of this thread runs.
// Whether block is the data of a slot that the thread task this thread
// runs received from the code that started it (the parent and the other
// tasks hold it too): a store through the task's copy of the slot must not
// free it or write into it as its own. False outside a task.
bool task_received_block(const void* block);
// Whether this thread runs the body of a thread block or a threadfor task
// (the thread that joins may run one itself).
bool running_thread_task();
// Whether ctx runs a thread body: a task on this thread, or a thread block
// that the debugger steps through on the caller's context.
bool in_thread_body(const ExecContext* ctx);
// Refuses a statement that a thread task may not run (error 576 "Threading
// error" naming it, the stack unwound): -1.
int refuse_in_thread_task(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top, const char* name);
// Whether ctx is the context of the thread task this thread runs and its
// output file is the one the task's caller lent it (the caller's file, which
// only the caller closes).
bool output_handle_lent(const ExecContext* ctx);
// The output file's slot the running thread task was started with (its
// caller's file, which the task may have turned off since); 0 outside a task.
uint32_t task_lent_output_handle();
bool hand_block_to_borrower(WorkspaceInfo* ws, const ExecContext* ctx, ValueDescriptor* stack,
                            int top, const ValueDescriptor* v);

// Before structure v is freed whole (it is not borrowed itself): each member
// block (at any depth) that a slot of stack[0 .. top] borrows passes to that
// slot as hand_block_to_borrower does, and leaves the structure.
void hand_member_blocks_to_borrowers(WorkspaceInfo* ws, const ExecContext* ctx,
                                     ValueDescriptor* stack, int top, ValueDescriptor* v);

// Before an element store into global structure v, which frees or
// overwrites member blocks in place: when a slot of stack[0 .. top] other
// than skip borrows v's slot array or one of its member blocks, v goes on
// in a deep copy of its own and its old data passes to the borrowers as
// above (the rest of it is freed). False when memory ran out.
bool unshare_borrowed_structure(WorkspaceInfo* ws, const ExecContext* ctx, ValueDescriptor* stack,
                                int top, ValueDescriptor* v, const ValueDescriptor* skip);

// ---- Globals lent to a running procedure. A call whose argument borrows a
// global's matrix, N-d array or sparse matrix marks the global's record
// (GlobalSymbolRecord::lent, one count per thread that lends it); an element
// store into a marked global looks for a borrower on its stack and, where
// one is, gives the borrower a copy of its own, so that the argument keeps
// the value it was given. Where the
// search finds none, or the thread is back at the main level, the thread's
// mark goes. The decoded runners leave an element store into a marked
// global to the words, and the executer loop runs only the borrowing
// runner while any mark is set (lent_globals).
struct GlobalSymbolRecord;

// The marks that all threads hold.
uint64_t lent_globals();
// This thread's mark on rec, once, made by the context of tag (lender_tag).
void lend_global(GlobalSymbolRecord* rec, uint32_t tag);
// A context's tag in the records it marks (GlobalSymbolRecord::lender): a
// call that lends the global that its context marked last, and whose thread
// still marks it, skips the look at the thread's list; inline, with no
// thread-local read.
inline uint32_t lender_tag(const ExecContext* ctx) {
    return uint32_t(uintptr_t(ctx) >> 4) | 1u;
}
[[gnu::always_inline]] inline void lend_global_again(GlobalSymbolRecord* rec,
                                                     const ExecContext* ctx) {
    const uint32_t tag = lender_tag(ctx);
    if (__atomic_load_n(&rec->lender, __ATOMIC_RELAXED) != tag) [[unlikely]]
        lend_global(rec, tag);
}
// The words' call: a mark on the global whose block each of the arguments
// first ... last borrows (a matrix, an N-d array or a sparse matrix).
void lend_argument_globals(WorkspaceInfo* ws, const ExecContext* ctx, const ValueDescriptor* first,
                           const ValueDescriptor* last);
// The arguments first ... last hold a block that lend_argument_globals
// looks at; inline, for the words' fast call.
[[gnu::always_inline]] inline bool lends_global_block(const ValueDescriptor* first,
                                                      const ValueDescriptor* last) {
    bool any = false;
    for (const ValueDescriptor* v = first; v <= last; ++v) {
        const uint32_t code = v->type & (tw::TYPE_MASK | tw::NOT_OWNED);
        any |= code == (tw::BORROWED | MAT) || code == (tw::BORROWED | ARRAY) ||
               code == (tw::BORROWED | SPARSEMAT);
    }
    return any;
}
// Before an element store into the marked global rec: each slot of
// stack[0 .. top] that borrows its block goes on in a copy of its own, owned
// as hand_block_to_borrower's borrower owns the block it is handed; this
// thread's mark goes. False when memory ran out (the slots copied keep
// their copies, which changes no value).
bool unshare_lent_global(WorkspaceInfo* ws, const ExecContext* ctx, ValueDescriptor* stack,
                         int top, GlobalSymbolRecord* rec);
// At the main level (ctx's call depth 0) no argument of this thread borrows:
// its marks go.
void settle_lent_globals(const ExecContext* ctx);
// The marks this thread holds, and the end of a run that began with count
// of them (a thread task's, a nested run's): its frames are gone, and the
// marks made since go. (An older mark that a store took meanwhile leaves a
// newer one kept, which only costs a look at a later store.)
std::size_t lent_here();
void drop_lent_since(std::size_t count);

// Whether a slot of first ... last holds block without owning it (the
// test of hand_block_to_borrower, for a fast path that leaves such a
// variable's store to the handlers); out of line.
bool block_borrowed(const ValueDescriptor* first, const ValueDescriptor* last, const void* block);

// ---- Reading the code stream. The code base is 8-byte aligned, so aligned
// items sit at 8-byte aligned addresses.
inline const char* code_align8(const char* pc) {
    return reinterpret_cast<const char*>((reinterpret_cast<uintptr_t>(pc) + 7) & ~uintptr_t{7});
}
inline uint32_t code_read_u32(const char*& pc) {
    uint32_t w;
    std::memcpy(&w, pc, 4);
    pc += 4;
    return w;
}
inline uint32_t code_peek_u32(const char* pc) {
    return code_read_u32(pc);
}
inline uint64_t code_read_aligned_u64(const char*& pc) {
    pc = code_align8(pc);
    uint64_t w;
    std::memcpy(&w, pc, 8);
    pc += 8;
    return w;
}
// Where a GOTO goes, pc just past its word: the distance in the aligned
// item that follows, counted from that item.
inline const char* code_goto_target(const char* pc) {
    pc = code_align8(pc);
    int64_t distance;
    std::memcpy(&distance, pc, 8);
    return pc + distance;
}

// ---- Compiled procedures as the call protocol reads them. The block is
// the data of the procedure's global record; its code starts after the
// 64-byte header.
constexpr int32_t COMPILED_PROCEDURE_MAGIC = -3;
constexpr size_t COMPILED_PROCEDURE_CODE = 64;

struct CompiledProcedure {
    int32_t magic;
    uint32_t version_major;
    uint32_t version_minor;
    uint32_t version_revision;
    uint32_t other_locals;  // locals besides the parameters
    uint32_t table_entries; // parameters + other locals
    uint64_t table_offset;  // of the ProcTableEntry array
    uint32_t typed_returns;
    // A single-line function defined inside a procedure: that procedure's
    // global record, as its byte offset / 64 (0: defined at the main level,
    // or compiled before functions kept it).
    uint32_t fn_definer;
    uint64_t typed_return_offset;
    uint32_t keyword_defaults;
    uint32_t reserved2;
    uint64_t keyword_default_offset;
};
static_assert(sizeof(CompiledProcedure) == 64);
static_assert(offsetof(CompiledProcedure, table_offset) == 24);
static_assert(offsetof(CompiledProcedure, fn_definer) == 36);
static_assert(offsetof(CompiledProcedure, keyword_default_offset) == 56);

// One entry of a procedure's local table: the parameters first, then the
// other locals. Stored inside compiled procedures, so the layout is fixed.
struct ProcTableEntry {
    char name[32];
    uint32_t reserved1;
    int32_t struct_def;     // structure definition index for kinds 19 and 23
    uint32_t kind;          // 0 untyped, else the declared TypeCode or symbol kind
    uint32_t type_declared; // 1: the call checks the argument's type
    uint32_t set_count;
    uint32_t ref_count;
    uint32_t reserved2;
};
static_assert(sizeof(ProcTableEntry) == 60);
static_assert(offsetof(ProcTableEntry, struct_def) == 36);
static_assert(offsetof(ProcTableEntry, type_declared) == 44);

inline const ProcTableEntry* procedure_local_table(const CompiledProcedure* p) {
    return reinterpret_cast<const ProcTableEntry*>(reinterpret_cast<const char*>(p) +
                                                   p->table_offset);
}

// Procedure type word of a procedure, keyword or function record.
namespace proctw {
constexpr uint32_t RETURNS_SHIFT = 9;
constexpr uint32_t ARGS_SHIFT = 19;
constexpr uint32_t COUNT_MASK = 0x3FF;
constexpr uint32_t EXTRA_ARGS = 0x20000000; // more arguments than parameters accepted
} // namespace proctw

// One argument a host passes to a procedure call.
struct ArgEntry_s {
    uint32_t type; // 6 matrix, 13 string, 15 string array, 16 scalar, 17 array
    uint64_t rows; // array: number of dimensions
    uint64_t cols;
    uint32_t complex;
    uint64_t length; // string bytes including the NUL
    void* data;
    double value;   // scalar value; a dataframe's metadata key
    uint64_t words; // 8-byte words of data
    uint32_t dataframe;
    uint32_t owns; // the entry owns its data block
};

// ---- Operand pushes.
int op_push_global(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                   const char** code, int top);
int op_push_global_string(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                          const char** code, int top);
int op_push_local(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                  const CallFrame* frame, const char** code, int top);
int op_push_local_string(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                         const CallFrame* frame, const char** code, int top);
// A local of the procedure that called the running single-line function
// (past the single-line functions between them); error 25 naming the
// function where its caller has no such local.
int op_push_fn_argument(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, const char** code, int top);
// Its indexed reference: the slot's rows word is the local's stack index.
int op_push_fn_argument_reference(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                  tbbAddressHash* hash, const char** code, int top);
// Indexed references and assignment targets: type_word is the slot's whole
// type word (for example tw::NOT_OWNED | tw::REFERENCE | MAT, a global dense
// reference); the operand goes into the rows word. A full stack is error 57.
int op_push_operand_word(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                         const char** code, int top, uint32_t type_word);
// Reserves the callee's frame of a following call; returns top unchanged.
int op_frame_setup(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, const char** code, int top);
// The "..." of a procedure that accepts extra arguments: pushes copies of them.
int op_push_extra_args(ExecContext* ctx, WorkspaceInfo* ws, ValueDescriptor* stack,
                       tbbAddressHash* hash, const CallFrame* frame, int top);
// The operand that follows a statement handler's own operand code.
int push_statement_operand(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, const char** code, int top, uint32_t operand);

// ---- Constant and argument pushes.
int op_push_real(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash, const char** code,
                 int top);
int op_push_integer(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                    const char** code, int top);
int op_push_string_constant(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                            const char** code, int top);
int op_push_matrix_literal(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                           const char** code, int top);
int op_push_value_literal(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                          const char** code, int top);
int op_push_constant_index(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                           const CallFrame* frame, const char** code, int top);
int op_marker(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash, const char** code,
              int top);
int op_hsec(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash, int top);
int op_pushargument(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                    const char** code, int top);
int op_pushfreeableargument(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                            const char** code, int top);

// ---- Procedure calls and returns.
int op_callproc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                const char** code, int top);
int op_procret(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
               const char** code, int top);
int intrinsic_currentprocname(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                              tbbAddressHash* hash, int top, int opcode);
void trace_procedure_line(WorkspaceInfo* ws, ExecContext* ctx, int entering);
// Nine characters and the terminator: "MATRIX   ", "STRING   ", "??? (%d)" ...
char* local_type_name(char* buffer, uint32_t type_code);
// The name of the global whose record lies at offset (at most 32 characters
// and the terminator), or the empty text.
char* global_name_by_record(WorkspaceInfo* ws, uint64_t offset, char* buffer);
// Keeps the indexing handlers' view of the running frame in step.
void sync_frame_bounds(ExecContext* ctx);

// ---- Statement handlers: screen, locate, printdos and the single-step
// executer's line and file markers.
// The mode word behind SCREEN, stored as the workspace's screen state; output
// treats every mode but off as on.
enum ScreenMode : uint32_t {
    SCREEN_MODE_OFF = 0,
    SCREEN_MODE_ON = 1,
    SCREEN_MODE_QUERY = 2, // `screen` alone: reports the state, then counts as on
    SCREEN_MODE_OUT = 3,
};
// screen: reads the mode word; the query prints "Screen is off" or "Screen is
// on" first.
void op_screen(WorkspaceInfo* ws, const char** code);
// locate row, column: the two operands above the frame, each a scalar or a
// real 1x1 matrix, truncated; the terminal's cursor sequence "ESC[row;colH".
// Errors 159, 41, 165, 105 and 94 ("ROW" or "COLUMN"); returns top - 2.
int op_locate(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
              int top);
// printdos text: the top operand's text to the output hook in pieces of at
// most PRINTDOS_PIECE bytes; the operands above the frame are released and
// frame->top returned. Errors 105 and 165.
constexpr size_t PRINTDOS_PIECE = 1023;
int op_printdos(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                const CallFrame* frame, int top);
// The bit of the trace word that asks for every line and file marker to be
// traced (the other bits choose the sinks).
constexpr uint32_t TRACE_LINES = 0x02;
// The markers as the executer loops run them while that bit is set (and the
// single-step executer always): they store the line (and file id) and, when
// the trace asks for lines, write "[line]" or the file's name to each trace
// sink.
void op_t_line(WorkspaceInfo* ws, ExecContext* ctx, const char** code);
void op_t_file(WorkspaceInfo* ws, ExecContext* ctx, const char** code);

// ---- show and lshow: the listing of the global symbols.
// The flags word behind SHOW and LSHOW: which symbols are listed. A
// procedure, function or keyword needs its kind bit and the bit of its kind
// of references.
enum ShowFlag : uint32_t {
    SHOW_PAGED = 0x1, // show (not lshow) may stop after each screen
    SHOW_LOCAL_REFS = 0x2,
    SHOW_GLOBAL_REFS = 0x4,
    SHOW_STRINGS = 0x8,
    SHOW_PROCEDURES = 0x10,
    SHOW_FUNCTIONS = 0x20,
    SHOW_MATRICES = 0x40, // scalars and sparse matrices too
    SHOW_KEYWORDS = 0x80,
    SHOW_STRUCTURES = 0x100,
    SHOW_ARRAYS = 0x200,
    SHOW_ALL_KINDS = 0x3F8,
    SHOW_WITHOUT_OPTIONS = 0x3FF,
};
// The listing flags of a group of option letters (m f k p s t a for the
// kinds, g and l for the references, n): kinds default to all.
uint32_t show_flags(const char* letters);
// Reads the 40 bytes behind the opcode (flags, 32-byte name pattern, a spare
// word) and writes the listing with program_bytes and top (the active
// locals) in its summary: destination PRINT_TO_SCREEN (the screen when it is
// on, and the output file) or PRINT_TO_PRINTER. Returns top, or -1 after a
// failed output-file write (error 132 posted).
int show_symbols(WorkspaceInfo* ws, ExecContext* ctx, uint32_t program_bytes, const char** cursor,
                 int top, int destination);
int op_show(WorkspaceInfo* ws, ExecContext* ctx, uint32_t program_bytes, const char** code,
            int top);
int op_lshow(WorkspaceInfo* ws, ExecContext* ctx, uint32_t program_bytes, const char** code,
             int top);
