// The executer loop: walks the code words of a compiled program, pushes
// operands, hands every other word to its handler and ends the run with its
// result code. One loop body serves the main executer, the alternate one
// (element-wise operators at the outermost level) and their collector forms
// (profrun's records and profiler hooks); the main loop is the form in which
// every variant's addition compiles away.
//
// Per word the loop does a fetch and one switch; runs of line markers and
// the plain operand words (locals, globals, constants) take paths of their
// own before it. Interrupts are polled by the opcodes that the language
// gives that duty (assignments, sleep, checkinterrupt), by the jumps of loops
// (the for-loop step, goto and the jump back of do loops: one flag test each)
// and at the end of the run.
#include <link.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "codeword.h"
#include "engine_global.h"
#include "enorvik.h"
#include "errors.h"
#include "executer.h"
#include "executer/decoded.h"
#include "executer/decoded_run.h"
#include "executer/dispatch.h"
#include "executer/handler_lists.h"
#include "executer/hot_words.h"
#include "executer/system_stmt.h"
#include "executer/thread_ops.h"
#include "foreign/foreign.h"
#include "globals.h"
#include "indexing.h"
#include "interrupt.h"
#include "name_tables.h"
#include "opcodes.h"
#include "profiler.h"
#include "reset_services.h"
#include "source_files.h"

namespace {

// Out of line and cold: the loop that calls it at its end stays as it is.
[[gnu::noinline, gnu::cold]] void log_termination(ExecContext* ctx, WorkspaceInfo* ws, int top,
                                                  int result, uint32_t word) {
    char file[1024] = "";
    source_file_name(ws ? ws->source_files : nullptr, int(ctx->file_id), file);
    // The last word's description, when it has one (its operands are not
    // at hand here: a line or file marker shows no number or name).
    char what[256];
    opcode_text(ws, word, what, sizeof what, nullptr);
    char text[1700];
    if (what[0])
        std::snprintf(text, sizeof text,
                      "Executer terminated from '%s' with s = %d, r = %d, c = %d, line = %d, "
                      "file = '%s'\n",
                      what, top, result, int(word), int(ctx->line), file);
    else
        std::snprintf(text, sizeof text,
                      "Executer terminated with s = %d, r = %d, c = %d, line = %d, file = '%s'\n",
                      top, result, int(word), int(ctx->line), file);
    engine_log(0, text);
}

// 1 after an interrupt was found (the caller ends the run through -1).
inline bool interrupted(WorkspaceInfo* ws, ProgramInfo_struct* info, ExecContext* ctx) {
    return interrupt_pending(ctx) && check_interrupt(ws, info, ctx, current_thread_id()) != 0;
}

// OpenBLAS starts its threads as it is loaded, and each idle thread spins
// (2^28 cycles, about a tenth of a second) before it sleeps: a program that
// never makes a parallel BLAS call would hold every core busy for that long
// at its start. The engine's initializer ends those threads; the library
// starts them again, as many as before, at its first parallel call. The idle
// timeout stays the library's own (or the one the environment sets), as in
// any other program over the same library: with a short one the threads
// sleep between the many small parallel calls of a factorization (the
// matrix-vector products of a tridiagonal reduction, a thousand per
// eigenvalue call of order 1000), and every call then wakes each of them
// through a futex, which made such a call take up to twice as long.
//
// Only a program that holds the engine itself does this, while it starts
// and no BLAS call can be running: a host that loads the engine as a shared
// library (a script through its foreign-function layer) keeps its BLAS
// threads, which may be at work.
extern "C" int blas_thread_shutdown_(void);

// True when address lies in a loaded segment of the main program (the
// first object the dynamic loader lists).
bool in_main_program(const void* address) {
    struct Query {
        uintptr_t address;
        bool found;
    } query{reinterpret_cast<uintptr_t>(address), false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* q = static_cast<Query*>(data);
            for (int k = 0; k < info->dlpi_phnum; ++k) {
                const ElfW(Phdr)& h = info->dlpi_phdr[k];
                const uintptr_t first = info->dlpi_addr + h.p_vaddr;
                if (h.p_type == PT_LOAD && q->address >= first && q->address < first + h.p_memsz)
                    q->found = true;
            }
            return 1; // the main program only
        },
        &query);
    return query.found;
}

[[gnu::constructor]] void end_blas_threads_of_load() {
    if (in_main_program(reinterpret_cast<const void*>(&end_blas_threads_of_load)))
        blas_thread_shutdown_();
}

} // namespace

int dispatch::word_not_built(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* hash, int top, uint32_t word) {
    raise_error(ws, stack, hash, top, 0);
    const char* name = word >= FIRST_OPCODE ? intrinsic_name_by_code(int(word)) : nullptr;
    if (!name || !*name) {
        // A word that no table names has no text to name it by, so the
        // short form of the message is the one that applies.
        char text[64];
        std::snprintf(text, sizeof text, "[ %d ] Opcode Not Defined!\n", int(word));
        engine_log(0, text);
        return -1;
    }
    post_runtime_error(ctx, nullptr, ERR_NOT_IMPLEMENTED, name, ctx->file_id, ctx->line,
                       ctx->src_file, ctx->src_line, &ctx->error_counter);
    return ERROR_ALREADY_POSTED;
}

namespace {

// Whether handler is the remainder's, which the loop makes itself for two
// plain scalars (remainder_any, as the decoded form's entries do): its
// general form makes a 1 x 1 matrix of them, and a variable that took it
// would send every statement that reads it to the general operators, whose
// results are 1 x 1 matrices again. A loop whose first pass runs here, before
// the block's decoded form exists, would then never leave that road.
template <auto handler> constexpr bool scalar_remainder = false;
template <> constexpr bool scalar_remainder<op_modop> = true;

} // namespace

namespace dispatch {

// Each word's handler and argument class by opcode, from the areas' handler
// lists, so that the words that the decoded runners call in place
// (ORVIK_IN_PLACE_WORDS) run by the same handler as in the loop: the lists'
// rows numbered in their order (RowAt), and the row of each opcode by a
// switch over the same lists (a row may stand for a range of opcodes), both
// numbered by the preprocessor's counter from their own start.
template <int Row> struct RowAt;
constexpr int ROWS_START = __COUNTER__;
#define ORVIK_ROW_AT(opcode, h, C)                                                                 \
    template <> struct RowAt<__COUNTER__ - ROWS_START - 1> {                                       \
        using Class = C;                                                                           \
        static constexpr auto handler = h;                                                         \
    };
ORVIK_ALL_HANDLERS(ORVIK_ROW_AT)
#undef ORVIK_ROW_AT
constexpr int ROWS_COUNT = __COUNTER__ - ROWS_START - 1;
constexpr int INDEX_START = __COUNTER__;
constexpr int row_of(uint32_t word) {
    switch (word) {
#define ORVIK_ROW_INDEX(opcode, h, C)                                                              \
    case opcode:                                                                                   \
        return __COUNTER__ - INDEX_START - 1;
        ORVIK_ALL_HANDLERS(ORVIK_ROW_INDEX)
#undef ORVIK_ROW_INDEX
    default:
        return -1;
    }
}
static_assert(__COUNTER__ - INDEX_START - 1 == ROWS_COUNT);
template <uint32_t Word> using WordRow = RowAt<row_of(Word)>;

} // namespace dispatch

namespace {

// What the alternate executer carries out at the outermost level in place of
// an operator: its element-wise counterpart (same operands, same protocol).
// XPRIMEY maps to itself and is refused there.
constexpr uint32_t ALT_TABLE_SIZE = 2048;
constexpr std::array<uint16_t, ALT_TABLE_SIZE> ALT_WORDS = [] {
    std::array<uint16_t, ALT_TABLE_SIZE> t{};
    const std::pair<int, int> pairs[] = {
        {MULT, DOTMULT}, {DIV, DOTDIV},    {EQV, DOTEQV},      {AND, DOTAND},    {OR, DOTOR},
        {XOR, DOTXOR},   {NOT, DOTNOT},    {EQ, DOTEQ},        {EQF, DOTEQ},     {NE, DOTNE},
        {NEF, DOTNE},    {NEC, DOTNE},     {LT, DOTLT},        {LTF, DOTLT},     {LTE, DOTLTE},
        {LTEF, DOTLTE},  {GT, DOTGT},      {GTF, DOTGT},       {GTE, DOTGTE},    {GTEF, DOTGTE},
        {STRLT, DSTLT},  {STRLTE, DSTLTE}, {STRGT, DSTGT},     {STRGTE, DSTGTE}, {STREQ, DSTEQ},
        {STRNE, DSTNE},  {STRNEC, DSTNE},  {XPRIMEY, XPRIMEY},
    };
    for (auto [from, to] : pairs) t[size_t(from)] = uint16_t(to);
    return t;
}();

// A line or file marker's operands at pc, read by its traced form while the
// trace asks for lines: the position after them. (Out of line and by value,
// so that the loops keep their code position in a register.)
[[gnu::cold, gnu::noinline]] const char* traced_line_marker(WorkspaceInfo* ws, ExecContext* ctx,
                                                            const char* pc) {
    op_t_line(ws, ctx, &pc);
    return pc;
}
[[gnu::cold, gnu::noinline]] const char* traced_file_marker(WorkspaceInfo* ws, ExecContext* ctx,
                                                            const char* pc) {
    op_t_file(ws, ctx, &pc);
    return pc;
}

} // namespace

#include "executer/collector_hooks.h"

namespace {

// The collector's hooks in the scalar words' runner: the alternate executer
// writes no line records; the loop value counts as the intrinsic of its
// opcode. Its push here is a few instructions, far less than one clock
// reading, so the profile counts its calls and leaves its time to its line:
// timing it took two readings a loop pass, which the profile then showed as
// the loop value's time.
template <bool Alt> struct CollectorWordHooks {
    static constexpr bool collect = true;
    static void line(ExecContext* ctx, const char* word, const char* next) {
        if constexpr (!Alt) collect_line(ctx, word, next);
    }
    static void call(WorkspaceInfo* ws, ExecContext* ctx, const char* next) {
        collect_call(ws, ctx, next);
    }
    static void loop_value_enter() {
        if (profiler_records(PROFILE_INTRINSICS))
            if (const char* name = opcode_intrinsic_name(ITERVAL)) profiler_builtin_count(name);
    }
    static void loop_value_leave() {}
};

// The words that the plain decoded run calls in place (decoded::WordCall):
// the loop's state that their handlers take, kept beside the call.
struct LoopWords : decoded::WordCall {
    dispatch::Loop state;
};

int run_more_words(dispatch::Loop& state, uint32_t word, int top);

// Runs one of the words of ORVIK_IN_PLACE_WORDS (decoded.h) by its own handler.
int run_inline_word(decoded::WordCall* call, uint32_t word, const char*& pc, int top) {
    dispatch::Loop& state = static_cast<LoopWords*>(call)->state;
    state.pc = pc;
    state.top = top;
    state.word = word;
    int r;
    switch (word) {
#define ORVIK_IN_PLACE_CASE(opcode)                                                                \
    case opcode: {                                                                                 \
        using Row = dispatch::WordRow<opcode>;                                                     \
        r = Row::Class::template run<Row::handler>(state);                                         \
        break;                                                                                     \
    }
        ORVIK_IN_PLACE_FIRST_WORDS(ORVIK_IN_PLACE_CASE)
#undef ORVIK_IN_PLACE_CASE
    default:
        r = run_more_words(state, word, top);
        break;
    }
    pc = state.pc;
    return r;
}

// Whether the next decoded run is the borrowing runner's after a run that
// borrowed an argument or not (borrowed): also while a global is lent to a
// running procedure's argument, whose element stores the plain runners would
// make in place. Back at the main level, no argument of this thread borrows.
[[gnu::always_inline]] inline bool borrows_on(const ExecContext* ctx, bool borrowed) {
    if (!lent_globals()) [[likely]]
        return borrowed;
    settle_lent_globals(ctx);
    return borrowed || lent_globals();
}

// The borrowing runners dispatch through the handler table that the plain
// runner registers at its first run: where a borrowing run comes first (a
// global lent by the words' call before any decoded run), a plain run
// without code registers it.
[[gnu::noinline]] void register_plain_handlers(WorkspaceInfo* ws, ExecContext* ctx,
                                               ValueDescriptor* stack, int top,
                                               bool& interrupt_seen, const char* code_base,
                                               uint32_t code_length, decoded::Resume& resume) {
    decoded::run(ws, ctx, stack, nullptr, top, interrupt_seen, code_base, code_length, resume);
}
[[gnu::always_inline]] inline void ready_borrowing(WorkspaceInfo* ws, ExecContext* ctx,
                                                   ValueDescriptor* stack, int top,
                                                   bool& interrupt_seen, const char* code_base,
                                                   uint32_t code_length,
                                                   decoded::Resume& resume) {
    if (!decoded::handler_table.load(std::memory_order_relaxed)) [[unlikely]]
        register_plain_handlers(ws, ctx, stack, top, interrupt_seen, code_base, code_length,
                                resume);
}

// The loop of every executer variant: Alt the alternate executer, Collect
// the collector build's records and hooks. The plain loop (both false) is
// the instantiation that if constexpr leaves untouched.
template <bool Alt, bool Collect>
inline int run_loop(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info, ExecContext* ctx,
                    cpd* program, const char* code_base, uint32_t code_length, const char* start,
                    ValueDescriptor* stack, tbbAddressHash* hash, int32_t* top_io) {
    WorkspaceInfo* ws = workspace ? workspace->info : ctx->ws;
    int top = *top_io;

    if constexpr (!Alt) {
        ThreadRunState& keys = thread_run_state();
        keys.workspace = workspace;
        keys.program = info;
        keys.context = ctx;
        keys.program_record = program;
    }

    // A zeroed context starts in the main program's frame.
    if (!ctx->frame) {
        ctx->frame_index = 0;
        ctx->frames[0].top = top;
        ctx->frames[0].base = top;
        ctx->frame = &ctx->frames[0];
    }
    if (!ctx->block) ctx->block = code_base;
    if (!ctx->ws) ctx->ws = ws;
    sync_frame_bounds(ctx);
    // What the handlers of other areas read: the interrupt word that error
    // and end statements set, the table that unwinding shares, and the output
    // file state (carried over between runs, not between nested runs).
    if (!ctx->interrupt_flag) ctx->interrupt_flag = &ctx->own_interrupt;
    tbbAddressHash* const outer_holder = ctx->freed_holder;
    ctx->freed_holder = hash;
    if (ctx->run_depth++ == 0) output_state_load(ctx);
    const std::size_t lent_before = lent_here();

    ThreadRun threads{};
    const char* pc = start;
    uint32_t word = 0;
    int r = 0;
    // Also kept here, so that a failure never reads as success whatever the
    // run's interrupt word holds.
    bool failed = false;
    // The plain loop and its collector form run blocks from their decoded
    // form once they loop or are called (the collector form with the hooks
    // of the words it stands for); the alternate executer runs the code
    // words as they stand.
    const bool use_decoded = !Alt && decoded::enabled();
    bool decoded_active = false;
    // Whether the next run of the decoded form is the borrowing runner's
    // (decoded::run_borrowing).
    [[maybe_unused]] bool borrowing = false;
    decoded::Resume resume;
    LoopWords in_place{};
    in_place.run = run_inline_word;
    in_place.state = {ws,   ctx,     stack,       hash,      pc,        top,     0,
                      info, program, code_length, workspace, code_base, &threads};
    decoded::WordCall* const outer_words = decoded::in_place_words;
    // (The profiled runner leaves for every such word, so that this loop's
    // hooks time it: the collector loop lends its words to the profiled
    // borrowing runner alone, which calls them in place with those hooks,
    // for the time of its run.)
    if constexpr (!Alt) decoded::in_place_words = Collect ? nullptr : &in_place;
    if (use_decoded) decoded::run_begins(ctx->run_depth == 1);
    for (;;) {
        if constexpr (Collect)
            if (t_profiler_builtin_open) profiler_builtin_leave();
        if constexpr (!Alt) {
            // While lines are traced the words run here, where every line
            // and file marker is met (the decoded form folds them into its
            // entries); the trace statement is a word of its own, run here,
            // so the test at this point sees every change of the trace word.
            if (decoded_active && !(ctx->trace_flags & TRACE_LINES)) {
                bool interrupt_seen = false;
                if constexpr (Collect) {
                    // The profiled runners switch as the plain ones below:
                    // the profiled borrowing runner makes the calls that
                    // pass such a variable, with the same hooks.
                    if (!borrowing && !lent_globals()) [[likely]] {
                        pc = decoded::run<CollectorDecodedHooks>(ws, ctx, stack, pc, top,
                                                                 interrupt_seen, code_base,
                                                                 code_length, resume);
                        uint32_t left_at;
                        std::memcpy(&left_at, pc, sizeof left_at);
                        if ((left_at == PROC || left_at == FUN) && !in_place.failed &&
                            !interrupt_seen) [[unlikely]] {
                            const uint64_t borrowed =
                                decoded::borrowed_arguments.load(std::memory_order_relaxed);
                            decoded::in_place_words = &in_place;
                            pc = decoded::run_profiled_borrowing(ws, ctx, stack, pc, top,
                                                                 interrupt_seen, code_base,
                                                                 code_length, resume, true);
                            decoded::in_place_words = nullptr;
                            borrowing = borrows_on(ctx, decoded::borrowed_arguments.load(
                                                               std::memory_order_relaxed) != borrowed);
                        }
                    } else {
                        const uint64_t borrowed =
                            decoded::borrowed_arguments.load(std::memory_order_relaxed);
                        ready_borrowing(ws, ctx, stack, top, interrupt_seen, code_base,
                                        code_length, resume);
                        decoded::in_place_words = &in_place;
                        pc =
                            decoded::run_profiled_borrowing(ws, ctx, stack, pc, top, interrupt_seen,
                                                            code_base, code_length, resume, false);
                        decoded::in_place_words = nullptr;
                        borrowing = borrows_on(
                            ctx, decoded::borrowed_arguments.load(std::memory_order_relaxed) !=
                                     borrowed);
                    }
                } else if (!borrowing && !lent_globals()) [[likely]] {
                    pc = decoded::run(ws, ctx, stack, pc, top, interrupt_seen, code_base,
                                      code_length, resume);
                    // A run that left at a call (its frame word) may have
                    // left at an argument that is a variable holding a
                    // matrix, a string or a string array; one that left at
                    // a statement on matrices, at the first word of its
                    // entry or past a range's bracket, at words that the
                    // borrowing runner calls in place: that runner goes on
                    // from there where it can (decoded::run_borrowing tests
                    // the rest; the plain runner's code stays as it is for
                    // every other program).
                    uint32_t left_at;
                    std::memcpy(&left_at, pc, sizeof left_at);
                    if (decoded::borrow_may_go_on(left_at) && !in_place.failed && !interrupt_seen)
                        [[unlikely]] {
                        const uint64_t borrowed =
                            decoded::borrowed_arguments.load(std::memory_order_relaxed);
                        pc = decoded::run_borrowing(ws, ctx, stack, pc, top, interrupt_seen,
                                                    code_base, code_length, resume, true);
                        borrowing = borrows_on(
                            ctx, decoded::borrowed_arguments.load(std::memory_order_relaxed) !=
                                     borrowed);
                    }
                } else {
                    const uint64_t borrowed =
                        decoded::borrowed_arguments.load(std::memory_order_relaxed);
                    ready_borrowing(ws, ctx, stack, top, interrupt_seen, code_base, code_length,
                                    resume);
                    pc = decoded::run_borrowing(ws, ctx, stack, pc, top, interrupt_seen, code_base,
                                                code_length, resume, false);
                    borrowing = borrows_on(
                        ctx, decoded::borrowed_arguments.load(std::memory_order_relaxed) !=
                                 borrowed);
                }
                if (in_place.failed) [[unlikely]] {
                    // A word that the run called in place failed or ended the
                    // run: its result is the loop's, as if it ran it here.
                    r = in_place.failed;
                    word = in_place.word;
                    in_place.failed = 0;
                    goto dispatched;
                }
                if (decoded::leaves_counted) [[unlikely]] {
                    uint32_t left_at;
                    std::memcpy(&left_at, pc, sizeof left_at);
                    decoded::count_leave(left_at);
                }
                if (interrupt_seen && interrupted(ws, info, ctx)) {
                    word = ITERATE;
                    r = raise_error(ws, stack, hash, top, 0);
                    goto dispatched;
                }
            }
        }
        word = code_read_u32(pc);
        while (word == T_LINE) {
            if (ctx->trace_flags & TRACE_LINES) [[unlikely]]
                pc = traced_line_marker(ws, ctx, pc);
            else
                ctx->line = code_read_u32(pc);
            if constexpr (Collect && !Alt) collect_line(ctx, pc - 8, pc);
            word = code_read_u32(pc);
        }
        // ---- Kept inline: the fast forms of the operand words that every
        // expression is made of (codes 2 to 7, one table jump); what they
        // leave goes on to the general pushes of the handler lists.
        if (word <= LMAT) {
            const ValueDescriptor* v;
            switch (word) {
            case LMAT:
                if (!hot::stack_full(ws, top) && (v = hot::scalar_local(stack, ctx->frame, pc))) {
                    hot::put_scalar(&stack[++top], v);
                    continue;
                }
                break;
            case INTSCAL:
                if (!hot::stack_full(ws, top)) {
                    hot::put_integer(&stack[++top], pc);
                    continue;
                }
                break;
            case MAT:
                if (!hot::stack_full(ws, top) && (v = hot::scalar_global(ws, pc))) {
                    hot::put_scalar(&stack[++top], v);
                    continue;
                }
                break;
            case SCAL:
                if (!hot::stack_full(ws, top)) {
                    hot::put_real(&stack[++top], pc);
                    continue;
                }
                break;
            default:
                break;
            }
        }

        if constexpr (Collect) {
            // The loop value takes a few instructions, far less than the
            // two clock readings of a timed call: it is counted, its time
            // left to its line, as in the decoded form and the scalar
            // words' runner.
            if (word == ITERVAL)
                CollectorDecodedHooks::loop_values(1);
            else if (may_count_as_intrinsic(word) && profiler_records(PROFILE_INTRINSICS))
                if (const char* name = opcode_intrinsic_name(word)) profiler_builtin_enter(name);
            if (word == FRET || word == PROCRET) collect_return(ws, ctx);
        }
        if constexpr (Alt) {
            if (ctx->call_depth == 0 && word < ALT_TABLE_SIZE && ALT_WORDS[word]) {
                if (word == XPRIMEY) {
                    // The transposed product has no element-wise meaning: the
                    // run ends without a report.
                    r = raise_error(ws, stack, hash, top, 0);
                    goto dispatched;
                }
                word = ALT_WORDS[word];
            }
        }

        switch (word) {
            // Every handler, from the areas' lists: each case runs its row's
            // handler through the adapter of the row's argument class, inlined.
            // A dense switch, because a table of adapter pointers (each adapter
            // then a call of its own) ran 12% more instructions on a loop of
            // comparisons.
#define ORVIK_HANDLER_CASE(opcode, handler, Class)                                                 \
    case opcode: {                                                                                 \
        using namespace dispatch;                                                                  \
        if constexpr (scalar_remainder<handler>) {                                                 \
            ValueDescriptor* const x = &stack[top - 1];                                            \
            if (top - 1 > int32_t(uint32_t(stack[0].count)) &&                                     \
                top - 1 > int64_t(ctx->bounds->floor) && x->type == tw::SCALAR_WORD &&             \
                x[1].type == tw::SCALAR_WORD) {                                                    \
                x->inl.d = decoded::remainder_any(x->inl.d, x[1].inl.d);                           \
                --top;                                                                             \
                continue;                                                                          \
            }                                                                                      \
        }                                                                                          \
        Loop state{ws,   ctx,     stack,       hash,      pc,        top,     word,                \
                   info, program, code_length, workspace, code_base, &threads};                    \
        r = Class::run<handler>(state);                                                            \
        pc = state.pc;                                                                             \
        break;                                                                                     \
    }
            ORVIK_ALL_HANDLERS(ORVIK_HANDLER_CASE)
#undef ORVIK_HANDLER_CASE

        // ---- Kept inline: the scalar fast path, the loop's own markers and
        // the words that end the run or leave the loop's state to it.
        case ITERATE:
        case GOTO: {
            // The step (or, for GOTO, mostly the jump back to a loop's head),
            // and the loop body after it for as long as it holds only scalar
            // words, run in the threaded loop of those words. Its jumps poll
            // the interrupt flag, so that a loop without assignments stops
            // too.
            bool interrupt_seen = false;
            if (use_decoded || (ctx->trace_flags & TRACE_LINES)) {
                // The step or jump, then the block runs on in its decoded
                // form, or, while lines are traced, word by word here.
                pc = word == ITERATE ? hot::iterate(ctx, pc) : code_goto_target(pc);
                decoded_active = use_decoded;
                if (interrupt_flag_raised() && interrupted(ws, info, ctx)) {
                    r = raise_error(ws, stack, hash, top, 0);
                    break;
                }
                continue;
            }
            if constexpr (Collect)
                pc = hot::run_scalar_words<CollectorWordHooks<Alt>>(ws, ctx, stack, pc - 4, top,
                                                                    interrupt_seen);
            else
                pc = hot::run_scalar_words(ws, ctx, stack, pc - 4, top, interrupt_seen);
            if (interrupt_seen && interrupted(ws, info, ctx)) {
                r = raise_error(ws, stack, hash, top, 0);
                break;
            }
            continue;
        }
        case T_FILE:
            if (ctx->trace_flags & TRACE_LINES) [[unlikely]] {
                pc = traced_file_marker(ws, ctx, pc);
            } else {
                ctx->file_id = code_read_u32(pc);
                ctx->line = code_read_u32(pc);
            }
            if constexpr (Collect && !Alt) collect_line(ctx, pc - 12, pc);
            continue;
        case T_SRCLINE:
            ctx->src_line = code_read_u32(pc);
            continue;
        case T_SRCFILE:
            hot::read_srcfile_marker(ctx, pc);
            continue;
        case MASKON:
        case MASKOFF:
        case NDPCLEX:
            continue;
        case CHKINTR:
            if (interrupted(ws, info, ctx)) {
                r = raise_error(ws, stack, hash, top, 0);
                break;
            }
            continue;
        case SYSTEM:
            // system resets the workspace (as new does) under the caller and
            // the other tasks: a task's system is refused.
            if (in_thread_body(ctx)) {
                r = refuse_in_thread_task(ws, ctx, stack, hash, top, "system");
                break;
            }
            top = op_system(ws, stack, hash, ctx->frame, top);
            ctx->run_status = 1;
            goto finished;
        case AUTOSTOP:
            ctx->run_status = 1;
            goto finished;
        case THREADEND:
            if (top != ctx->frame->top) {
                r = raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
                break;
            }
            ctx->run_status = 1;
            goto finished;
        case NEW:
            // Clearing the workspace would free what the caller and the other
            // tasks are running on: a task's `new` is refused.
            if (in_thread_body(ctx)) {
                r = refuse_in_thread_task(ws, ctx, stack, hash, top, "new");
                break;
            }
            if (use_decoded) decoded::forget_all();
            workspace_new(ws);
            dll_cache_forget();
            StackWhack(ws, stack, hash, top);
            top = 0;
            goto finished;

        default:
            r = dispatch::word_not_built(ws, ctx, stack, hash, top, word);
            break;
        }
    dispatched:
        __attribute__((unused));
        if constexpr (Collect)
            if (r >= 0 && (word == CALLUDF || word == CALLPROC || word == CALLKEY))
                collect_call(ws, ctx, pc);

        if (r >= 0) {
            top = r;
            // A call or a return runs on in the decoded form of its block.
            if (use_decoded && (word == CALLPROC || word == CALLUDF || word == CALLKEY ||
                                word == PROCRET || word == FRET))
                decoded_active = true;
            continue;
        }
        if (r == -1) {
            top = -1;
            goto finished;
        }
        failed = true;
        set_run_interrupt(ctx, RUN_ENDED_ERROR);
        if (r > ERROR_ALREADY_POSTED)
            post_runtime_error(ctx, nullptr, -r, nullptr, ctx->file_id, ctx->line, ctx->src_file,
                               ctx->src_line, &ctx->error_counter);
        report_active_call(ws, ctx, 0);
        top = -1;
        goto finished;
    }

finished:
    // No task outlives its run.
    if (threads.pool) thread_run_finish(ctx, &threads);
    const uint64_t tid = current_thread_id();
    const int reason = check_interrupt(ws, info, ctx, tid);
    int result;
    switch (reason) {
    case 0:
        result = ctx->run_status == 1 && !failed ? EXLOOP_FINISHED : EXLOOP_FAILED;
        break;
    case RUN_ENDED_ERROR:
        result = EXLOOP_FAILED;
        break;
    case RUN_ENDED_END:
        result = EXLOOP_END;
        break;
    case RUN_ENDED_STOP:
        result = EXLOOP_STOP;
        break;
    case 4:
        report_active_call(ws, ctx, 1);
        remove_thread_interrupt(tid);
        result = EXLOOP_INTERRUPTED;
        break;
    default:
        report_active_call(ws, ctx, 1);
        result = EXLOOP_INTERRUPTED;
        break;
    }
    if (process_settings().exitlog && top < 0) log_termination(ctx, ws, top, result, word);
    if (use_decoded) decoded::run_ends();
    drop_lent_since(lent_before);
    decoded::in_place_words = outer_words;
    ctx->freed_holder = outer_holder;
    if (--ctx->run_depth == 0) output_state_store(ctx);
    *top_io = top;
    return result;
}

// The collector forms of the loop, and of the runners it calls, in the
// profiled runs' own text section. (The decoded runner's collector helpers
// profiled_markers, profiled_start and profiled_leaf stay in the program's
// text: the section on their templates only keeps each one whole, without a
// cold part among the plain code's, and moving them out moves the plain code
// that follows them.)
template ORVIK_PROFILED_TEXT int run_loop<false, true>(WorkspaceHandle_struct*, ProgramInfo_struct*,
                                                       ExecContext*, cpd*, const char*, uint32_t,
                                                       const char*, ValueDescriptor*,
                                                       tbbAddressHash*, int32_t*);
template ORVIK_PROFILED_TEXT int run_loop<true, true>(WorkspaceHandle_struct*, ProgramInfo_struct*,
                                                      ExecContext*, cpd*, const char*, uint32_t,
                                                      const char*, ValueDescriptor*,
                                                      tbbAddressHash*, int32_t*);

} // namespace

template ORVIK_PROFILED_PAGE const char*
decoded::run<CollectorDecodedHooks>(WorkspaceInfo*, ExecContext*, ValueDescriptor*, const char*,
                                    int&, bool&, const char*, size_t, decoded::Resume&);
template ORVIK_PROFILED_TEXT const char*
hot::run_scalar_words<CollectorWordHooks<false>>(WorkspaceInfo*, ExecContext*, ValueDescriptor*,
                                                 const char*, int&, bool&);
template ORVIK_PROFILED_TEXT const char*
hot::run_scalar_words<CollectorWordHooks<true>>(WorkspaceInfo*, ExecContext*, ValueDescriptor*,
                                                const char*, int&, bool&);

int exloop(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info, ExecContext* ctx,
           cpd* program, const char* code_base, uint32_t code_length, const char* start,
           ValueDescriptor* stack, tbbAddressHash* hash, int32_t* top) {
    return run_loop<false, false>(workspace, info, ctx, program, code_base, code_length, start,
                                  stack, hash, top);
}

int exloop_alt(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info, ExecContext* ctx,
               cpd* program, const char* code_base, uint32_t code_length, const char* start,
               ValueDescriptor* stack, tbbAddressHash* hash, int32_t* top) {
    return run_loop<true, false>(workspace, info, ctx, program, code_base, code_length, start,
                                 stack, hash, top);
}

int exloop_run(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info, ExecContext* ctx,
               cpd* program, const char* code_base, uint32_t code_length, const char* start,
               ValueDescriptor* stack, tbbAddressHash* hash, int32_t* top) {
    const bool alt = info && info->alt_executer;
    if (ctx->profile_stream)
        return alt ? run_loop<true, true>(workspace, info, ctx, program, code_base, code_length,
                                          start, stack, hash, top)
                   : run_loop<false, true>(workspace, info, ctx, program, code_base, code_length,
                                           start, stack, hash, top);
    return alt ? exloop_alt(workspace, info, ctx, program, code_base, code_length, start, stack,
                            hash, top)
               : exloop(workspace, info, ctx, program, code_base, code_length, start, stack, hash,
                        top);
}

namespace {

// The rest of ORVIK_IN_PLACE_WORDS, in a section of its own after the
// program's other code, so that its size moves neither runner's code: the
// word's handler, with state's cursor moved past its operands.
[[gnu::noinline, gnu::section("orvik_in_place")]] int run_more_words(dispatch::Loop& state,
                                                                     uint32_t word, int top) {
    switch (word) {
#define ORVIK_IN_PLACE_CASE(opcode)                                                                \
    case opcode: {                                                                                 \
        using Row = dispatch::WordRow<opcode>;                                                     \
        if constexpr (scalar_remainder<Row::handler>) {                                            \
            /* Two plain scalars' remainder, as the executer loop makes it. */                     \
            ValueDescriptor* const x = &state.stack[top - 1];                                      \
            if (top - 1 > int32_t(uint32_t(state.stack[0].count)) &&                               \
                top - 1 > int64_t(state.ctx->bounds->floor) && x->type == tw::SCALAR_WORD &&       \
                x[1].type == tw::SCALAR_WORD) {                                                    \
                x->inl.d = decoded::remainder_any(x->inl.d, x[1].inl.d);                           \
                return top - 1;                                                                    \
            }                                                                                      \
        }                                                                                          \
        return Row::Class::template run<Row::handler>(state);                                      \
    }
        ORVIK_IN_PLACE_MORE_WORDS(ORVIK_IN_PLACE_CASE)
#undef ORVIK_IN_PLACE_CASE
    default:
        return dispatch::word_not_built(state.ws, state.ctx, state.stack, state.hash, top, word);
    }
}

} // namespace
