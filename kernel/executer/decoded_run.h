// The runner of the decoded form, inline in the executer loop: from the
// entry that starts at pc it runs entries for as long as each one's fast
// form applies, and returns the original position of the first word that
// needs its own handler (with the line markers before it already run).
// Every fast form does exactly what the word's handler does in that case;
// the conditions are tested before anything changes, so that leaving at a
// word leaves it unrun. Its steps shared between entries are in
// decoded_run_helpers.h, the profiled form's hooks in decoded_hooks.h, and
// its call and return entries in decoded_run_calls.inc.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "exec_context.h"
#include "executer.h"
#include "executer/decoded.h"
#include "executer/decoded_strings.h"
#include "executer/hot_words.h"
#include "executer/shared_stores.h"
#include "profiler.h"
#include "indexing.h"
#include "indexing/index_internal.h"
#include "interrupt.h"
#include "ops/compare_rules.h"
#include "ops/operators.h"
#include "two_arg_frame.h"

#include "executer/decoded_hooks.h"
#include "executer/decoded_number_matrix.h"
#include "executer/decoded_member_op.h"
#include "executer/decoded_run_helpers.h"
#include "executer/decoded_text_arrays.h"

namespace decoded {

// Without cross-jumping and global common subexpressions GCC keeps each
// handler's dispatch jump apart, so that each is predicted from its own
// history (it merges most of them into a few shared jumps otherwise; clang
// has no such setting per function).
#if defined(__clang__)
#define ORVIK_SEPARATE_JUMPS
#else
#define ORVIK_SEPARATE_JUMPS [[gnu::optimize("no-crossjumping", "no-gcse")]]
#endif
// With GCC on x86-64, an optimised build keeps the profiled form's running
// entry and stack top in registers of their own (rbx and r15, local register
// variables), the plain form's where the compiler puts them: with the marker
// runs of its dispatches inlined, the profiled form kept both in stack slots,
// which every handler loaded and stored back, each dispatch waiting on the
// stores. A register variable only picks the register: the code means the
// same. Inside run, e and sp name the form's own variable.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__OPTIMIZE__)
#define ORVIK_PINNED_RUN_REGISTERS 1
#else
#define ORVIK_PINNED_RUN_REGISTERS 0
#endif

// The passes of an accumulation that is its loop's whole body, after the
// first (acc_steps): each pass the loop's step, its end test and the
// accumulation's work, the counter and the sum kept in registers and stored
// when the passes stop. The flags are read on the first pass and then once
// in ACC_POLL_PASSES, a few microseconds apart at most: a pass is a few
// instructions, about as many as the test of the two words. Inner is
// the inner operator (0 none, 1 plus k, 2 minus k, 3 and 4 times k), Minus the
// outer one, Up the step's sign, Own whether the term is this loop's counter
// (else an outer loop's, which these passes do not change). True when the
// loop ended (the counter past its stop), false when a flag stopped it
// before a pass's work; passes counts the passes made, where Count. A
// function of its own, called once a loop, so that the runner's registers
// do not crowd its few.
template <int Inner, bool Minus, bool Up, bool Own, bool Count>
[[gnu::noinline]] bool accumulation_passes(ForLoopEntry* loop, const double* counter, double k,
                                           ValueDescriptor* v, int32_t* flag, uint64_t& passes) {
    const double outer = Own ? 0.0 : *counter;
    double c = loop->counter, sum = v->inl.d;
    uint64_t made = 0;
    const bool ended = loop_passes(c, loop->step, loop->stop, Up, flag, made, [&](double at) {
        double t = Own ? at : outer;
        if constexpr (Inner == 1) t += k;
        if constexpr (Inner == 2) t -= k;
        if constexpr (Inner >= 3) t *= k;
        sum = Minus ? sum - t : sum + t;
    });
    if constexpr (Count) passes += made;
    loop->counter = c;
    v->inl.d = sum;
    return ended;
}

// The runner starts on a page of its own: where its handlers fall then
// depends on its own code alone, not on the size of every function that the
// linker puts before it (a change elsewhere moved the Takeuchi function's
// calls 23 % with the runner's code unchanged).
template <class Hooks = NoHooks>
ORVIK_SEPARATE_JUMPS [[gnu::aligned(4096)]] inline const char*
run(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, const char* pc, int& top_io,
    bool& interrupt_seen, const char* main_base, size_t main_length, Resume& resume) {
// The marked forms of the in-place compare with its branch, in the order of
// their forms (left kind, right kind, class).
// clang-format off
#define ORVIK_COMPARE_FORMS_OF(X, left, right)                                                     \
    X(left, right, LT) X(left, right, LTE) X(left, right, GT) X(left, right, GTE)                  \
    X(left, right, EQ_NE)
#define ORVIK_COMPARE_FORMS(X)                                                                     \
    ORVIK_COMPARE_FORMS_OF(X, GLOBAL, GLOBAL) ORVIK_COMPARE_FORMS_OF(X, GLOBAL, LOCAL)             \
    ORVIK_COMPARE_FORMS_OF(X, GLOBAL, CONSTANT) ORVIK_COMPARE_FORMS_OF(X, LOCAL, GLOBAL)           \
    ORVIK_COMPARE_FORMS_OF(X, LOCAL, LOCAL) ORVIK_COMPARE_FORMS_OF(X, LOCAL, CONSTANT)
    // clang-format on
// E_GLOBAL_ACC's forms in the order of aux: the outer MINUS in bit 0, the
// inner operator in bits 1-3.
// clang-format off
#define ORVIK_ACC_FORMS(X)                                                                         \
    X(0, 0) X(0, 1) X(1, 0) X(1, 1) X(2, 0) X(2, 1) X(3, 0) X(3, 1) X(4, 0) X(4, 1)
// clang-format on
// The kinds a push-then entry may take, in the order of THEN_KINDS.
// clang-format off
#define ORVIK_THEN_KINDS(X)                                                                        \
    X(plus) X(minus) X(dotmult) X(mult) X(plus_k) X(minus_k) X(mult_k) X(dotmult_k) X(compare)     \
    X(compare_k) X(mod_k_eq_k) X(compare_branch) X(compare_k_branch) X(mod_k_eq_k_branch)          \
    ORVIK_LATE_THEN_KINDS(X)
// The kinds of those whose handlers lie after the others (so that their size
// moves none of the others).
#define ORVIK_LATE_THEN_KINDS(X) X(mod_k) X(div_k)
    // clang-format on
    static const void* const handlers[] = {
        &&generic,
        &&line,
        &&real,
        &&integer,
        &&global,
        &&local,
        &&global_tgt,
        &&local_tgt,
        &&global_upd,
        &&local_upd,
        &&iterval,
        &&iterate,
        &&go_to,
        &&plus,
        &&minus,
        &&dotmult,
        &&mult,
        &&plus_k,
        &&minus_k,
        &&mult_k,
        &&dotmult_k,
        &&assign,
        &&plus_assign,
        &&minus_assign,
        &&plus_k_assign,
        &&compare,
        &&compare_k,
        &&mod_k_eq_k,
        &&global_add_k,
        &&local_add_k,
        &&global_acc,
        &&local_acc,
        &&element,
        &&operand_word,
        &&iterval_k,
        &&iterval_pair,
        &&operands_compare_branch,
        &&operand_mod_k_eq_k_branch,
        &&update_element_loops,
        &&branch_if,
        &&branch_while,
        &&branch_until,
        &&frame,
        &&call,
        &&ret,
        &&compare_branch,
        &&compare_k_branch,
        &&mod_k_eq_k_branch,
        &&call_args,
        &&ret_with,
        &&element_loops,
        &&store_element_loops,
        &&store_element_loops_value,
        &&string_append_assign,
        &&mod,
        &&div,
        &&mod_k,
        &&div_k,
        &&const_index,
        &&subscript,
        &&logic,
        &&unary,
        &&word,
        &&local_copy,
        &&member,
        &&member_target,
        &&local_strlen,
        &&global_add_local,
        &&frame_text,
        &&member_op,
        &&member_update,
        &&for_start,
        &&local_op_plus,
        &&local_op_plus_k,
        &&local_op_minus,
        &&local_op_minus_k,
        &&local_op_dotmult,
        &&local_op_dotmult_k,
        &&local_op_mult,
        &&local_op_mult_k,
        &&local_op_div,
        &&local_op_div_k,
        &&local_op_mod,
        &&local_op_mod_k,
#define ORVIK_GLOBAL_THEN_LABEL(kind) &&global_then_##kind,
#define ORVIK_LOCAL_THEN_LABEL(kind) &&local_then_##kind,
        ORVIK_THEN_KINDS(ORVIK_GLOBAL_THEN_LABEL) ORVIK_THEN_KINDS(ORVIK_LOCAL_THEN_LABEL)
#undef ORVIK_GLOBAL_THEN_LABEL
#undef ORVIK_LOCAL_THEN_LABEL
            && marked_line,
        &&marked_file,
        &&marked_global_tgt,
        &&marked_local_tgt,
        &&marked_global_upd,
        &&marked_local_upd,
        &&marked_iterate,
        &&marked_go_to,
        &&marked_assign,
        &&marked_plus_assign,
        &&marked_operands_compare_branch,
        &&marked_operand_mod_k_eq_k_branch,
        &&marked_update_element_loops,
        &&marked_global_add_k,
        &&marked_global_acc,
        &&marked_local_add_k,
        &&marked_element_loops,
        &&marked_store_element_loops,
        &&marked_store_element_loops_value,
        &&marked_local_acc,
        &&marked_call_args,
        &&marked_ret_with,
#define ORVIK_COMPARE_FORM_LABEL(left, right, c) &&marked_compare_##left##_##right##_##c,
        ORVIK_COMPARE_FORMS(ORVIK_COMPARE_FORM_LABEL)
#undef ORVIK_COMPARE_FORM_LABEL
        // The forms of DEFERRED_OPS, then of the compare, for MARK_DEFERRED.
        &&iterate,
        &&go_to,
        &&global_add_k,
        &&local_add_k,
        &&global_acc,
        &&local_acc,
        &&operand_mod_k_eq_k_branch,
#define ORVIK_COMPARE_FORM_LABEL(left, right, c) &&compare_##left##_##right##_##c,
        ORVIK_COMPARE_FORMS(ORVIK_COMPARE_FORM_LABEL)
#undef ORVIK_COMPARE_FORM_LABEL
        // E_GLOBAL_ACC's forms by aux, marked, then for MARK_DEFERRED.
#define ORVIK_ACC_FORM_LABEL(inner, minus) &&marked_acc_##inner##_##minus,
        ORVIK_ACC_FORMS(ORVIK_ACC_FORM_LABEL)
#undef ORVIK_ACC_FORM_LABEL
#define ORVIK_ACC_FORM_LABEL(inner, minus) &&acc_##inner##_##minus,
        ORVIK_ACC_FORMS(ORVIK_ACC_FORM_LABEL)
#undef ORVIK_ACC_FORM_LABEL
        // E_GLOBAL_ADD_K's forms, then the 32-bit remainder's, each marked
        // and for MARK_DEFERRED.
        &&marked_add_k_0,
        &&marked_add_k_1,
        &&add_k_0,
        &&add_k_1,
        &&marked_mod_int32_GLOBAL,
        &&marked_mod_int32_LOCAL,
        &&mod_int32_GLOBAL,
        &&mod_int32_LOCAL,
        &&marked_file_call_args,
        &&marked_file_ret_with,
        &&marked_file_operands_compare_branch,
        &&marked_file_assign,
#define ORVIK_COMPARE_FORM_LABEL(left, right, c) &&marked_file_compare_##left##_##right##_##c,
        ORVIK_COMPARE_FORMS(ORVIK_COMPARE_FORM_LABEL)
#undef ORVIK_COMPARE_FORM_LABEL
        // The accumulations that run their loop's step (steps_loop).
        &&steps_global_acc,
        &&steps_local_acc,
        // The returns by their result's form (return_form), without
        // markers, with a line marker, with both.
        &&ret_form_0,
        &&ret_form_1,
        &&ret_form_2,
        &&ret_form_3,
        &&marked_ret_form_0,
        &&marked_ret_form_1,
        &&marked_ret_form_2,
        &&marked_ret_form_3,
        &&marked_file_ret_form_0,
        &&marked_file_ret_form_1,
        &&marked_file_ret_form_2,
        &&marked_file_ret_form_3,
        &&checked_call_args,
        // The call statements' ops with a line marker, then with both
        // (CALL_MARKED_OPS).
        &&marked_frame_text,
        &&marked_local_strlen,
        &&marked_global_add_local,
        &&marked_ret,
        &&marked_member_op,
        &&marked_member_update,
        &&marked_file_frame_text,
        &&marked_file_local_strlen,
        &&marked_file_global_add_local,
        &&marked_file_ret,
        &&marked_file_member_op,
        &&marked_file_member_update,
    };
    static_assert(std::size(handlers) == HANDLER_COUNT);
    static_assert(RETURN_FORMS == 4);
    // The entries hold their handler's address in the plain run: its table
    // is registered before the first block is asked for (every run stores
    // the same; a run without code only registers it). A profiled run
    // dispatches through its own table, by the entries' dispatch numbers.
    if constexpr (Hooks::collect && Hooks::borrow) {
        // (The profiled borrowing runner goes on from where the profiled
        // runner left, which has registered both tables: its entries
        // dispatch through its own.)
        if (!pc || !handler_table.load(std::memory_order_relaxed)) [[unlikely]]
            return pc;
    } else if constexpr (Hooks::collect) {
        if (!handler_table.load(std::memory_order_relaxed)) [[unlikely]]
            run<NoHooks>(ws, ctx, stack, nullptr, top_io, interrupt_seen, main_base, main_length,
                         resume);
        if (!profiled_handler_table.load(std::memory_order_relaxed)) [[unlikely]]
            profiled_handler_table.store(handlers, std::memory_order_release);
    } else if constexpr (Hooks::borrow) {
        // (The plain runner has registered its table: this one's entries
        // dispatch through their own, ORVIK_HANDLER_OF.)
        if (!pc || !handler_table.load(std::memory_order_relaxed)) [[unlikely]]
            return pc;
    } else {
        if (!handler_table.load(std::memory_order_relaxed)) [[unlikely]]
            handler_table.store(handlers, std::memory_order_release);
        if (!pc) [[unlikely]]
            return pc;
    }
    // The calls and returns here write the bounds' fields, not where the
    // bounds point: a run starts only while they point at the frame's own
    // (nothing points them elsewhere).
    if (ctx->bounds != &ctx->frame_bounds) [[unlikely]]
        return pc;
    // The bounds are the running frame's while the run goes on: they are so
    // from here, and each call and return below makes them the new running
    // frame's (a leaf call, which makes no frame, leaves them as they are).
    hot::set_frame_bounds(ctx, ctx->frame->top, ctx->frame->base);
    // 32 bytes of no-ops, run once a run, that move every handler below by
    // as much. With the same instructions a pass (callgrind), the loops' times
    // moved by up to 7 % with where their handlers fall on the 64-byte lines
    // of the code (nested's four handlers at a line's start ran 6 % slower
    // than 32 bytes into one, whatever the stack's place); of the shifts
    // tried (16, 32, 48 bytes) this one gave every benchmark of the runner
    // its figure or a better one together (bench/README.md, "The runner's
    // handlers 32 bytes on"). A change of the runner's code moves them again:
    // time the loop benchmarks against the build before it.
    asm volatile(".nops 32");
    const Block* d;
    // The running entry (ORVIK_PINNED_RUN_REGISTERS).
#if ORVIK_PINNED_RUN_REGISTERS
    const Entry* entry_free;
    register const Entry* entry_pinned asm("rbx");
#define e (Hooks::collect ? entry_pinned : entry_free)
#else
    const Entry* e;
#endif
    // (The profiled borrowing runner also starts at the word of an entry
    // whose markers the profiled run that left there has run:
    // entry_start_of_word.)
    if (resume.block && resume.block->block == ctx->block &&
        resume.generation == generation_now()) {
        d = resume.block;
        e = d->entry_at(Hooks::collect && Hooks::borrow ? entry_start_of_word(d, pc) : pc);
        if (!e) return pc;
    } else {
        d = block_for(ctx, main_base, main_length);
        e = d ? d->entry_at(Hooks::collect && Hooks::borrow ? entry_start_of_word(d, pc) : pc)
              : nullptr;
        if (!e) return pc;
    }
    const Entry* base = d->entries.data();
    // No entry adds a global or moves the records: they are read once.
    const hot::GlobalRecords globals = hot::global_records(ws);
    // This run's number, for the call entries' sites.
    const uint64_t serial = ++run_serial;
    // The cache's generation at the run's start: while it stays, no decoded
    // block has been dropped since any call of the run was made, and a
    // return resumes in its caller's block as the call left it.
    const uint64_t run_generation = generation_now();
    // The stack top (ORVIK_PINNED_RUN_REGISTERS).
#if ORVIK_PINNED_RUN_REGISTERS
    ValueDescriptor* sp_free = stack + top_io;
    register ValueDescriptor* sp_pinned asm("r15") = sp_free;
#define sp (Hooks::collect ? sp_pinned : sp_free)
#else
    ValueDescriptor* sp = stack + top_io;
#endif
    ValueDescriptor* const full = stack + ws->local_slot_limit;
    // The run's interrupt word: no entry changes where it lies.
    int32_t* const run_flag = ctx->interrupt_flag ? ctx->interrupt_flag : &no_interrupt_word;
    // The running statement's floor and the frame's first local, renewed
    // by calls and returns.
    const ValueDescriptor* floor = stack + ctx->frame->top;
    ValueDescriptor* locals = stack + ctx->frame->base;
    const ValueDescriptor* value;
    // The variable of an accumulation that runs its loop's step (acc_steps).
    [[maybe_unused]] ValueDescriptor* accumulated = nullptr;
    int next_top;
    double saved;
    // The calls that this run entered, for their returns: returns[k] for
    // k from 0 to returns_depth - 1, which stays at most RETURN_SLOTS (a
    // call past it goes to its words). returns[-1] stands for the run's
    // outermost level: its shape is no plain return of one result, so that
    // a return's test of its caller's place needs no test of the depth.
    // (The places are left unset: each is written whole by its call before
    // a return reads it, and the outermost's shape is set here. Setting the
    // unused shape fields of every place cost about 1,300 instructions at
    // each run's start, which a statement with an intrinsic call pays at
    // each of its entries, a few times a pass; with them unset GCC keeps a
    // few of the run's values fewer in registers on the call paths, 5 to 8
    // instructions more a call.)
    ReturnPlace return_slots[RETURN_SLOTS + 1];
    return_slots[0].shape = ReturnShape{0, false, false};
    ReturnPlace* const returns = return_slots + 1;
    // (The plain form's in a register of its own, ORVIK_PINNED_RUN_REGISTERS:
    // every call and return reads and writes it, and each place's address
    // comes from it.)
#if ORVIK_PINNED_RUN_REGISTERS
    int returns_depth_free = 0;
    register int returns_depth_pinned asm("r13") = 0;
#define returns_depth (Hooks::collect ? returns_depth_free : returns_depth_pinned)
#else
    int returns_depth = 0;
#endif
    // A call entry runs here only while returns_depth is below call_room,
    // and goes to its words otherwise (a run then starts afresh after them).
    // Below it, a call needs neither its test of the call trace nor that of
    // the depth, and returns[] has a place for it: no call trace is on (only
    // its statement turns it on, and the run leaves for every statement's
    // word), and the call depth is at most the run's first one plus
    // returns_depth (each call of the run adds one to both, each return takes
    // one off the depth and at most one off returns_depth), so that one more
    // level stays within what the ownership marks hold.
    const int call_room = (ctx->trace_flags & 1)
                              ? 0
                              : std::clamp(hot::MAX_CALL_DEPTH - ctx->call_depth, 0, RETURN_SLOTS);
    // The calls returns[0 ... synced - 1] have their call state written to
    // the context; the newer ones, made by enter_frame, have not: the
    // context's frame, block and procedure are those of returns[synced]'s
    // caller, and the level saves of those calls are unwritten, until the
    // run leaves its entries or comes to one that reads them (write_pending).
    // running is the running frame, whichever.
    int synced = 0;
    // The call depth and the newest frame's index: the context's count the
    // written calls only (an unwritten call and its return change neither in
    // memory), write_pending adds the others.
#define ORVIK_CALL_DEPTH() (ctx->call_depth + (returns_depth - synced))
#define ORVIK_FRAME_INDEX() (ctx->frame_index + (returns_depth - synced))
    CallFrame* running = ctx->frame;
    CallSite* const sites = call_sites;
    EntrySite* const entry_table = entry_sites;
    CallSite* site;
    // The call entry's site, for the leaf paths that call_args goes on to.
    EntrySite* leaf_site = nullptr;
    // The push-then entry whose push has run: leaving at its word takes the
    // pushed value off again, so that the word is left unrun.
    const Entry* pushed = nullptr;
    // Whether a number matrix (decoded_number_matrix.h) may stand on the
    // stack: the way out to the words then makes each a 1 x 1 matrix.
    bool number_live = false;
    // What the fused statements test of the stack top at a statement's start
    // (the top at the statement's floor), found once per floor: room for
    // STATEMENT_ROOM pushes above it, and the slot above it above the bounds'
    // floor and the unwinding floor. fact_floor is the floor they hold at,
    // or null. They stay true while the run is at that floor: the stack's
    // capacity and the unwinding floor (slot 0) change only outside a run of
    // entries, and the bounds change only with the running frame, when a call
    // or a return makes them the frame's own (sync_bounds: the bounds' floor
    // is then the frame's top, the floor itself).
    const ValueDescriptor* fact_floor = nullptr;
    const ValueDescriptor* const unwinding = stack + int32_t(uint32_t(stack[0].count));
    // A string block kept for the next element read (SpareBlock), freed at
    // every way out of the run.
    SpareBlock spare;
    // The borrowing runner's way back to the plain one: whether the run went
    // on where the plain runner would have left (went_on: an entry's words
    // run in place, a word that stopped past its entry) since the last jump
    // back of a loop, and the count of arguments borrowed then. A loop pass
    // that needed neither hands the loop back (ORVIK_LOOP_BACK): the plain
    // runner, whose dispatch is a load quicker, runs it from its head.
    [[maybe_unused]] std::conditional_t<Hooks::borrow && !Hooks::collect, bool, Unused> went_on{};
    [[maybe_unused]] std::conditional_t<Hooks::borrow && !Hooks::collect, uint64_t, Unused>
        borrowed_then{};
    if constexpr (Hooks::borrow && !Hooks::collect) {
        went_on = true;
        borrowed_then = borrowed_arguments.load(std::memory_order_relaxed);
    }

    // A profiled run's way through the entries (ProfiledWay).
    [[maybe_unused]] ProfiledWay way{nullptr, pc, 0, nullptr, nullptr, 0};
    // The callers' line records (way.lines) at the calls of returns[], for
    // their returns (profiled_returned).
    [[maybe_unused]] ProfileLineRecord** return_lines[Hooks::collect ? RETURN_SLOTS : 1];
    // The record of the procedure whose return is under way (-1 at the
    // outermost level).
    [[maybe_unused]] int64_t returning = -1;
// The record of the running procedure, for a profiled return: a call whose
// state is unwritten has its record in its call entry (write_pending writes
// it from there), a written one in its frame; -1 at the outermost level.
#define ORVIK_RUNNING_RECORD()                                                                     \
    (ORVIK_CALL_DEPTH() <= 0        ? int64_t(-1)                                                  \
     : returns_depth > synced       ? int64_t(returns[returns_depth - 1].call->a.u)                \
                                    : running->record)
// A profiled run leaving its block for a callee or a caller: the entry that
// ran counts its loop values (while d is its block), and the next entry's
// markers run from its first one.
#define ORVIK_PROFILED_SWITCH()                                                                    \
    do {                                                                                           \
        if constexpr (Hooks::collect) {                                                            \
            if (way.counts) counted_end(way);                                                      \
            profiled_flush<Hooks>(way);                                                            \
            way.last = nullptr;                                                                    \
            way.from = nullptr;                                                                    \
        }                                                                                          \
    } while (0)
// A profiled run's return made: its entry's loop values, then the hook.
#define ORVIK_PROFILED_RETURNED()                                                                  \
    do {                                                                                           \
        if constexpr (Hooks::collect) {                                                            \
            ORVIK_PROFILED_SWITCH();                                                               \
            if (returning >= 0) Hooks::leave(ws, ctx, returning, way.record);                      \
        }                                                                                          \
    } while (0)
// A profiled return made to the entry after call entry call of the running
// block d, the call's place in returns[] popped (profiled_returned).
#define ORVIK_PROFILED_BACK(call)                                                                  \
    do {                                                                                           \
        if constexpr (Hooks::collect)                                                              \
            profiled_returned(way, d, base, (call), return_lines[returns_depth]);                  \
    } while (0)
// A profiled call's place in returns[] (the caller's line records), at its
// push.
#define ORVIK_PROFILED_PLACE()                                                                     \
    do {                                                                                           \
        if constexpr (Hooks::collect) return_lines[returns_depth] = way.lines;                     \
    } while (0)
// A counting run's way into entry x (counted_enter), then the handler of the
// entry's own form: the one its block holds, or in a profiled borrowing run
// (whose blocks hold the profiled runner's) its own of x's number.
#define ORVIK_COUNTED_ENTER(x)                                                                     \
    (Hooks::borrow ? ((void)counted_enter((x), way), handlers[(x)->dispatch])                     \
                   : counted_enter((x), way))
#define ORVIK_DISPATCH()                                                                           \
    do {                                                                                           \
        if constexpr (Hooks::collect) {                                                            \
            if (way.to_counts)                                                                     \
                goto* ORVIK_COUNTED_ENTER(e);                                                      \
            goto* profiled_enter<Hooks>(ctx, d, base, e, way, handlers);                           \
        } else if constexpr (Hooks::borrow) {                                                      \
            goto* handlers[e->dispatch];                                                           \
        } else {                                                                                   \
            goto* e->handler;                                                                      \
        }                                                                                          \
    } while (0)
// The same into the callee's first entry of a frame call just made.
#define ORVIK_DISPATCH_CALLED()                                                                    \
    do {                                                                                           \
        if constexpr (Hooks::collect) {                                                            \
            if (way.to_counts) goto* ORVIK_COUNTED_ENTER(e);                                       \
            goto* profiled_enter<Hooks, true>(ctx, d, base, e, way, handlers);                     \
        } else if constexpr (Hooks::borrow) {                                                      \
            goto* handlers[e->dispatch];                                                           \
        } else {                                                                                   \
            goto * e->handler;                                                                     \
        }                                                                                          \
    } while (0)
// The handler of entry x (an entry of the running block, or a site's first)
// in this runner: the one its block holds, or in a borrowing run (whose
// blocks hold the plain runner's) its own of x's number.
#define ORVIK_HANDLER_OF(x) (Hooks::borrow ? handlers[(x).dispatch] : (x).handler)
// The same for the first entry of call entry site c's callee (its site holds
// the plain runner's handler).
#define ORVIK_FIRST_HANDLER(c) (Hooks::borrow ? handlers[(c).first->dispatch] : (c).first_handler)
// The call state of the calls not yet written, written (d the running block,
// running the running frame): before an entry reads it or the run leaves.
#define ORVIK_WRITE_PENDING()                                                                      \
    do {                                                                                           \
        if (synced < returns_depth) [[unlikely]] {                                                 \
            write_pending(ctx, returns, synced, returns_depth, running, d);                        \
            synced = returns_depth;                                                                \
        }                                                                                          \
    } while (0)
#define ORVIK_NEXT()                                                                               \
    do {                                                                                           \
        ++e;                                                                                       \
        ORVIK_DISPATCH();                                                                          \
    } while (0)
// After an element store or update whose next entry is its loop's step (and
// where also holds): on to the loop's own passes (element_steps), which a
// profiled run takes only where its block's line records count its lines;
// else on to the next entry.
#define ORVIK_NEXT_OR_ELEMENT_STEPS(also)                                                          \
    do {                                                                                           \
        if (e->then == E_ITERATE && (also)) {                                                      \
            if constexpr (Hooks::collect) {                                                        \
                if (way.lines) goto element_steps;                                                 \
            } else {                                                                               \
                goto element_steps;                                                                \
            }                                                                                      \
        }                                                                                          \
        ORVIK_NEXT();                                                                              \
    } while (0)
// A block switch of a call or return: on in the decoded form of the block
// now running, or back to the executer loop at pc.
#define ORVIK_SWITCH_BLOCK()                                                                       \
    do {                                                                                           \
        ORVIK_PROFILED_SWITCH();                                                                   \
        sp = stack + next_top;                                                                     \
        running = ctx->frame;                                                                      \
        floor = stack + running->top;                                                              \
        locals = stack + running->base;                                                            \
        d = block_for(ctx, main_base, main_length);                                                \
        e = d ? d->entry_at(pc) : nullptr;                                                         \
        if (!e) goto leave_at_pc;                                                                  \
        base = d->entries.data();                                                                  \
        ORVIK_DISPATCH();                                                                          \
    } while (0)
// A procedure's return with the results above the stack top sp: to a call
// of this run by its result count from the call, and on at the entry after
// it; else by the record's count and the block's lookup. When it cannot
// run here, nothing has changed and the run goes on at label fail (but for
// the call states written, which are what the words' return reads).
#define ORVIK_RETURN(fail)                                                                         \
    do {                                                                                           \
        ORVIK_WRITE_PENDING();                                                                     \
        if (returns_depth > 0 && returns_depth <= RETURN_SLOTS) {                                  \
            const ReturnPlace& back = returns[returns_depth - 1];                                  \
            if (run_generation == generation_now()) {                                              \
                if ((next_top = leave_with_general(ctx, stack, pc, int(sp - stack),                \
                                                   back.shape.results, back.shape.plain)) < 0)     \
                    goto fail;                                                                     \
                synced = --returns_depth;                                                          \
                ORVIK_PROFILED_RETURNED();                                                         \
                d = back.block;                                                                    \
                e = back.call + 1;                                                                 \
                base = d->entries.data();                                                          \
                ORVIK_PROFILED_BACK(back.call);                                                    \
                sp = stack + next_top;                                                             \
                running = ctx->frame;                                                              \
                floor = stack + running->top;                                                      \
                locals = stack + running->base;                                                    \
                ORVIK_DISPATCH();                                                                  \
            }                                                                                      \
        }                                                                                          \
        if ((next_top = leave_procedure_general(ws, ctx, stack, pc, int(sp - stack))) < 0)         \
            goto fail;                                                                             \
        if (returns_depth > 0) --returns_depth;                                                    \
        synced = returns_depth;                                                                    \
        ORVIK_PROFILED_RETURNED();                                                                 \
        ORVIK_SWITCH_BLOCK();                                                                      \
    } while (0)
// Whether the stack top is at the statement's floor with the statement-start
// facts true there: a test of two pointers while the run stays at one floor.
#define ORVIK_STATEMENT_START()                                                                    \
    (__builtin_expect(sp == floor, 1) &&                                                           \
     (__builtin_expect(sp == fact_floor, 1) ||                                                     \
      (statement_facts(stack, sp, floor, full, ctx->bounds, unwinding) && (fact_floor = sp))))
// A test's way on by its outcome: the true way (alt) is most often the entry
// after the test (an if's or a while's body), which the branch reaches
// without waiting for the load of its index; the false way (target) by the
// index.
#define ORVIK_BRANCH(holds)                                                                        \
    do {                                                                                           \
        if (holds) {                                                                               \
            const int32_t to_ = e->alt;                                                            \
            if (to_ == int32_t(e - base) + 1) [[likely]]                                           \
                ++e;                                                                               \
            else                                                                                   \
                e = base + to_;                                                                    \
        } else {                                                                                   \
            e = base + e->target;                                                                  \
        }                                                                                          \
        ORVIK_DISPATCH();                                                                          \
    } while (0)
// A loop jump polls the interrupt flag; the executer loop then stops the run
// at the jump's destination (e, set by the jump).
#define ORVIK_JUMPED()                                                                             \
    do {                                                                                           \
        if (interrupt_flag_raised()) [[unlikely]] {                                                \
            interrupt_seen = true;                                                                 \
            if (e->has_line) set_markers(ctx, e);                                                  \
            pushed = nullptr;                                                                      \
            goto cold;                                                                             \
        }                                                                                          \
        ORVIK_DISPATCH();                                                                          \
    } while (0)
#define ORVIK_JUMP(to)                                                                             \
    do {                                                                                           \
        e = base + (to);                                                                           \
        ORVIK_JUMPED();                                                                            \
    } while (0)
// In the borrowing runner, a scalar store that neither the variable's nor
// the element's way took, made into a parameter that borrows its caller's
// data (store_into_borrowed; at the value, below the stack slots under it
// that the store takes too), and on at the next entry; else nothing.
#define ORVIK_STORE_INTO_BORROWED(at, below)                                                       \
    do {                                                                                           \
        if constexpr (Hooks::borrow && !Hooks::collect) {                                          \
            if (const int taken =                                                                  \
                    store_into_borrowed(stack, ctx->bounds, ORVIK_CALL_DEPTH(), (at), spare)) {    \
                sp -= taken + (below);                                                             \
                ORVIK_NEXT();                                                                      \
            }                                                                                      \
        }                                                                                          \
    } while (0)
// A scalar store that neither the variable's nor the element's way took,
// made into a member that holds one real number (store_member_scalar; at
// the value, below the stack slots under it that the store takes too), and
// on at the next entry; else nothing.
#define ORVIK_STORE_MEMBER(at, below)                                                              \
    do {                                                                                           \
        if (store_member_scalar(globals, stack, ctx->bounds, ORVIK_CALL_DEPTH(), (at))) {          \
            sp -= 2 + (below);                                                                     \
            ORVIK_NEXT();                                                                          \
        }                                                                                          \
    } while (0)
// A loop's jump back to entry to in a borrowing run: where the pass since
// the last one neither went on where the plain runner would have left nor
// borrowed an argument, and no global is lent to a running procedure's
// argument (whose element stores only this runner leaves to the words), the
// run leaves at the loop's head (the start of its markers), so that the
// plain runner goes on with the loop.
#define ORVIK_LOOP_BACK(to)                                                                        \
    do {                                                                                           \
        if constexpr (Hooks::borrow && !Hooks::collect) {                                          \
            const uint64_t borrowed_now = borrowed_arguments.load(std::memory_order_relaxed);      \
            if (!went_on && borrowed_now == borrowed_then &&                                       \
                size_t((to)-base) < d->marker_at.size() && !lent_globals()) [[unlikely]] {         \
                e = (to);                                                                          \
                if (synced < returns_depth)                                                        \
                    write_pending(ctx, returns, synced, returns_depth, running, d);                \
                top_io = int(sp - stack);                                                          \
                resume = {d, generation_now()};                                                    \
                std::free(spare.block);                                                            \
                return d->block + d->marker_at[size_t(e - base)];                                  \
            }                                                                                      \
            went_on = false;                                                                       \
            borrowed_then = borrowed_now;                                                          \
        }                                                                                          \
    } while (0)
// ORVIK_JUMP to the destination that lies bytes from the entry (a step's or
// a jump's, which they hold in b): no load of the entries' start.
#define ORVIK_JUMP_BY(bytes)                                                                       \
    do {                                                                                           \
        e = reinterpret_cast<const Entry*>(reinterpret_cast<const char*>(e) + (bytes));            \
        ORVIK_JUMPED();                                                                            \
    } while (0)

    ORVIK_DISPATCH();
    // An entry's markers, made current before its handler runs (a stub of
    // their own, so that an entry without them dispatches without a test).
marked_line:
    ctx->line = e->line;
    goto* handlers[e->op];
marked_file:
    ctx->line = e->line;
    ctx->file_id = e->file;
    goto* handlers[e->op];
line:
    ORVIK_NEXT();
real:
integer:
    if (sp >= full) goto cold;
    ++sp;
    sp->type = tw::SCALAR_WORD;
    sp->inl.d = e->a.d;
    ORVIK_NEXT();
global:
    if (sp >= full || !(value = globals.value(e->a.u))) goto cold;
    // (A string that thread tasks share goes to the word, which reads it whole.)
    if (type_code(value) != SCALAR) {
        if (shared_stores::active()) goto cold;
        goto push_string;
    }
    hot::put_scalar(++sp, value);
    ORVIK_NEXT();
local:
    if (sp >= full) goto cold;
    if (type_code(value = locals + e->a.u) != SCALAR) goto push_string;
    hot::put_scalar(++sp, value);
    ORVIK_NEXT();
push_string:
    // A string variable's push (or a 1 x 1 string array's), as the word
    // makes it: a copy of its descriptor, which borrows its text (anything
    // else, and a variable never assigned, goes to the word).
    if ((type_code(value) != STRING && !single_text_array(value)) || value->rows == 0) goto cold;
    *++sp = *value;
    ORVIK_NEXT();
marked_global_tgt:
    ctx->line = e->line;
global_tgt:
    if (sp >= full) goto cold;
    ++sp;
    sp->type = tw::NOT_OWNED | tw::TARGET | MAT;
    sp->rows = int64_t(e->a.u);
    ORVIK_NEXT();
marked_local_tgt:
    ctx->line = e->line;
local_tgt:
    if (sp >= full) goto cold;
    ++sp;
    sp->type = tw::NOT_OWNED | tw::TARGET | LMAT;
    sp->rows = int64_t(e->a.u);
    ORVIK_NEXT();
marked_global_upd:
    ctx->line = e->line;
global_upd:
    if (sp + 1 >= full || !(value = globals.value(e->a.u)) || type_code(value) != SCALAR) goto cold;
    sp[1].type = tw::NOT_OWNED | tw::TARGET | MAT;
    sp[1].rows = int64_t(e->a.u);
    hot::put_scalar(sp + 2, value);
    sp += 2;
    ORVIK_NEXT();
marked_local_upd:
    ctx->line = e->line;
local_upd:
    if (sp + 1 >= full || type_code(value = locals + e->a.u) != SCALAR) goto cold;
    sp[1].type = tw::NOT_OWNED | tw::TARGET | LMAT;
    sp[1].rows = int64_t(e->a.u);
    hot::put_scalar(sp + 2, value);
    sp += 2;
    ORVIK_NEXT();
iterval:
    if (sp >= full) goto cold;
    ++sp;
    sp->type = tw::SCALAR_WORD;
    sp->inl.d = ctx->for_table && e->a.u < uint64_t(FOR_LOOP_TABLE_ENTRIES)
                    ? ctx->for_table[e->a.u].counter
                    : -1.0;
    ORVIK_NEXT();
marked_iterate:
    ctx->line = e->line;
iterate : {
    // hot::loop_ended's test as two branches (its select of the two
    // compares makes a flag that is tested again).
    ForLoopEntry& loop = ctx->for_table[ctx->for_level];
    const double step = loop.step, c = loop.counter + step;
    loop.counter = c;
    if (step > 0) {
        if (c > loop.stop) goto iterate_ended;
    } else if (loop.stop > c) {
        goto iterate_ended;
    }
    if constexpr (Hooks::borrow && !Hooks::collect)
        ORVIK_LOOP_BACK(
            reinterpret_cast<const Entry*>(reinterpret_cast<const char*>(e) + int64_t(e->b.u)));
    ORVIK_JUMP_BY(int64_t(e->b.u));
}
iterate_ended:
    --ctx->for_level;
    ORVIK_JUMP(e->alt);
for_start : {
    // A counted loop's start of three plain scalars on the frame's floor, as
    // the word makes it; anything else (no loop table yet, a zero or missing
    // step) leaves for the word, nothing changed. (A profiled run leaves for
    // the word too: its run that starts after it counts the block's entries
    // from there, as a run's start does.)
    if constexpr (Hooks::collect) goto cold;
    ForLoopEntry* const loops = ctx->for_table;
    if (!loops || sp != floor + 3 || e->a.u >= uint64_t(FOR_LOOP_TABLE_ENTRIES) ||
        type_code(sp - 2) != SCALAR || type_code(sp - 1) != SCALAR || type_code(sp) != SCALAR)
        goto cold;
    const double step = sp->inl.d;
    if (!(step > 0) && !(step < 0)) goto cold;
    ForLoopEntry& loop = loops[e->a.u];
    const double start = sp[-2].inl.d, stop = sp[-1].inl.d;
    loop.counter = start;
    loop.stop = stop;
    loop.step = step;
    sp -= 3;
    if (step > 0 ? start > stop : stop > start) {
        ctx->for_level = int32_t(e->a.u) - 1;
        ORVIK_JUMP(e->target);
    }
    ctx->for_level = int32_t(e->a.u);
    ORVIK_NEXT();
}
marked_go_to:
    ctx->line = e->line;
go_to:
    if constexpr (Hooks::borrow && !Hooks::collect)
        if (int64_t(e->b.u) < 0)
            ORVIK_LOOP_BACK(
                reinterpret_cast<const Entry*>(reinterpret_cast<const char*>(e) + int64_t(e->b.u)));
    ORVIK_JUMP_BY(int64_t(e->b.u));
plus:
    if (!scalar_pair(sp, floor)) goto cold;
    sp[-1].inl.d = sum_left(sp[-1].inl.d, sp->inl.d);
    --sp;
    ORVIK_NEXT();
minus:
    if (!scalar_pair(sp, floor)) goto cold;
    sp[-1].inl.d -= sp->inl.d;
    --sp;
    ORVIK_NEXT();
dotmult:
    if (!scalar_pair(sp, floor)) goto cold;
    sp[-1].inl.d = product_left(sp[-1].inl.d, sp->inl.d);
    --sp;
    ORVIK_NEXT();
mult:
    // The product also keeps its left operand above the unwinding floor
    // that the executer holds in slot 0.
    if (sp - 1 <= stack + int32_t(uint32_t(stack[0].count)) || !scalar_pair(sp, floor)) goto cold;
    sp[-1].inl.d = product_left(sp[-1].inl.d, sp->inl.d);
    --sp;
    ORVIK_NEXT();
    // The constant forms: the constant's push, then the operator with the
    // constant as its right operand.
plus_k:
    if (sp >= full || sp <= floor || type_code(sp) != SCALAR) goto cold;
    sp->inl.d += e->a.d;
    ORVIK_NEXT();
minus_k:
    if (sp >= full || sp <= floor || type_code(sp) != SCALAR) goto cold;
    sp->inl.d -= e->a.d;
    ORVIK_NEXT();
dotmult_k:
    if (sp >= full || sp <= floor || type_code(sp) != SCALAR) goto cold;
    sp->inl.d *= e->a.d;
    ORVIK_NEXT();
mult_k:
    if (sp >= full || sp <= floor || sp <= stack + int32_t(uint32_t(stack[0].count)) ||
        type_code(sp) != SCALAR)
        goto cold;
    sp->inl.d *= e->a.d;
    ORVIK_NEXT();
marked_file_assign:
    ctx->file_id = e->file;
marked_assign:
    ctx->line = e->line;
assign:
    if (store_interrupted(run_flag)) goto cold;
    if (!hot::assign_scalar(globals, stack, ctx->bounds, sp)) {
        if (!store_element<Hooks::borrow>(globals, stack, ctx->bounds, ORVIK_CALL_DEPTH(), sp)) {
            ORVIK_STORE_MEMBER(sp, 0);
            ORVIK_STORE_INTO_BORROWED(sp, 0);
            goto assign_text;
        }
        --sp;
    }
    sp -= 2;
    ORVIK_NEXT();
    // The operator's result goes in place; the store then either takes it
    // or the operand is put back as it was.
marked_plus_assign:
    ctx->line = e->line;
plus_assign:
    if (store_interrupted(run_flag) || !scalar_pair(sp, floor)) goto cold;
    saved = sp[-1].inl.d;
    sp[-1].inl.d = sum_left(sp[-1].inl.d, sp->inl.d);
    if (!hot::assign_scalar(globals, stack, ctx->bounds, sp - 1)) {
        if (!store_element<Hooks::borrow>(globals, stack, ctx->bounds, ORVIK_CALL_DEPTH(), sp - 1)) {
            ORVIK_STORE_MEMBER(sp - 1, 1);
            ORVIK_STORE_INTO_BORROWED(sp - 1, 1);
            sp[-1].inl.d = saved;
            goto cold;
        }
        --sp;
    }
    sp -= 3;
    ORVIK_NEXT();
minus_assign:
    if (store_interrupted(run_flag) || !scalar_pair(sp, floor)) goto cold;
    saved = sp[-1].inl.d;
    sp[-1].inl.d -= sp->inl.d;
    if (!hot::assign_scalar(globals, stack, ctx->bounds, sp - 1)) {
        if (!store_element<Hooks::borrow>(globals, stack, ctx->bounds, ORVIK_CALL_DEPTH(), sp - 1)) {
            ORVIK_STORE_MEMBER(sp - 1, 1);
            ORVIK_STORE_INTO_BORROWED(sp - 1, 1);
            sp[-1].inl.d = saved;
            goto cold;
        }
        --sp;
    }
    sp -= 3;
    ORVIK_NEXT();
plus_k_assign:
    if (store_interrupted(run_flag) || sp >= full || sp <= floor || type_code(sp) != SCALAR)
        goto cold;
    saved = sp->inl.d;
    sp->inl.d += e->a.d;
    if (!hot::assign_scalar(globals, stack, ctx->bounds, sp)) {
        if (!store_element<Hooks::borrow>(globals, stack, ctx->bounds, ORVIK_CALL_DEPTH(), sp)) {
            ORVIK_STORE_MEMBER(sp, 0);
            ORVIK_STORE_INTO_BORROWED(sp, 0);
            sp->inl.d = saved;
            goto cold;
        }
        --sp;
    }
    sp -= 2;
    ORVIK_NEXT();
compare:
    if (!scalar_pair(sp, floor)) goto cold;
    relate(ws, e->aux, sp - 1, sp);
    --sp;
    ORVIK_NEXT();
compare_k : {
    if (sp >= full || sp <= floor || type_code(sp) != SCALAR) goto cold;
    ValueDescriptor* right = sp + 1;
    right->type = tw::SCALAR_WORD;
    right->inl.d = e->a.d;
    relate(ws, e->aux, sp, right);
    ORVIK_NEXT();
}
mod_k_eq_k : {
    // x % k == c for a plain scalar x: the remainder's rule, and the
    // equality of two numbers that are not missing, as the drivers find
    // them; a missing remainder or constant takes the words one by one.
    if (sp >= full || sp <= floor || sp <= stack + int32_t(uint32_t(stack[0].count)) ||
        sp->type != tw::SCALAR_WORD)
        goto cold;
    const double m = remainder_of(sp->inl.d, e->a.d, (e->aux & MOD_WHOLE) != 0);
    const uint64_t um = cmp::bits(m), uc = cmp::bits(e->b.d);
    if (cmp::nan_class(um) || cmp::nan_class(uc)) goto cold;
    sp->inl.d = cmp::same_number(um, uc) ? 1.0 : 0.0;
    ORVIK_NEXT();
}
    // The compare forms with the branch on their result: the branch's
    // place on the stack (the result alone above the floor) is tested
    // first, so that leaving at the compare leaves it unrun.
compare_branch:
    if (sp != floor + 2 || type_code(sp) != SCALAR || type_code(sp - 1) != SCALAR) goto cold;
    relate(ws, e->aux, sp - 1, sp);
    --sp;
    goto branch_on_result;
compare_k_branch : {
    if (sp != floor + 1 || sp >= full || type_code(sp) != SCALAR) goto cold;
    ValueDescriptor* right = sp + 1;
    right->type = tw::SCALAR_WORD;
    right->inl.d = e->a.d;
    relate(ws, e->aux, sp, right);
    goto branch_on_result;
}
mod_k_eq_k_branch : {
    if (sp != floor + 1 || sp >= full || sp <= stack + int32_t(uint32_t(stack[0].count)) ||
        sp->type != tw::SCALAR_WORD)
        goto cold;
    const double m = remainder_of(sp->inl.d, e->a.d, (e->aux & MOD_WHOLE) != 0);
    const uint64_t um = cmp::bits(m), uc = cmp::bits(e->b.d);
    if (cmp::nan_class(um) || cmp::nan_class(uc)) goto cold;
    sp->inl.d = cmp::same_number(um, uc) ? 1.0 : 0.0;
    goto branch_on_result;
}
marked_file_operands_compare_branch:
    ctx->file_id = e->file;
marked_operands_compare_branch:
    ctx->line = e->line;
operands_compare_branch : {
    // The pushes of the two operands, the compare and the branch, with the
    // operands read in place: the words' conditions (room for both pushes,
    // the result alone above the floor, two plain scalars) hold before any
    // of them runs. The ordered relations by their rule, equality and
    // inequality of two numbers that are not missing as the drivers find
    // them; anything else takes the words one by one.
    const ValueDescriptor* x;
    if (sp != floor || sp + 1 >= full) goto compare_cold;
    if (!(x = plain_operand(globals, locals, e->operands & 3, e->source))) goto compare_cold;
    double b;
    if (((e->operands >> 2) & 3) == OPERAND_CONSTANT) {
        b = e->a.d;
    } else {
        const ValueDescriptor* y = plain_operand(globals, locals, (e->operands >> 2) & 3, e->a.u);
        if (!y) goto compare_cold;
        b = y->inl.d;
    }
    const double a = x->inl.d;
    double result;
    switch (e->aux) {
    case REL_LT:
        result = cmp::LtRule::test<false, false>(cmp::LtRule::ctx(ws, false), a, 0, b, 0);
        break;
    case REL_LTE:
        result = cmp::LteRule::test<false, false>(cmp::LteRule::ctx(ws, false), a, 0, b, 0);
        break;
    case REL_GT:
        result = cmp::GtRule::test<false, false>(cmp::GtRule::ctx(ws, false), a, 0, b, 0);
        break;
    case REL_GTE:
        result = cmp::GteRule::test<false, false>(cmp::GteRule::ctx(ws, false), a, 0, b, 0);
        break;
    default: {
        const uint64_t ua = cmp::bits(a), ub = cmp::bits(b);
        if (cmp::nan_class(ua) || cmp::nan_class(ub)) goto compare_cold;
        result = cmp::same_number(ua, ub) == (e->aux == REL_EQ) ? 1.0 : 0.0;
        break;
    }
    }
    // (The first of two joined compares that decides alone: chain_lead_alone.)
    if (e->operands & CHAIN_LEAD) [[unlikely]] {
        if ((result != 0) == (((e + 1)->operands & CHAIN_OR) != 0)) goto chain_lead_alone;
    }
    ORVIK_BRANCH(result != 0);
}
    // The marked compare's forms: E_OPERANDS_COMPARE_BRANCH's work with its
    // operands' kinds and its relation's class fixed. (The file-marked form
    // has a copy of the work of its own: the first entry of a procedure is
    // often such a test, and it goes on without a jump.)
#define ORVIK_COMPARE_WORK(left, right, c)                                                         \
    {                                                                                              \
        if (sp != floor || sp + 1 >= full) goto cold;                                              \
        double a, b;                                                                               \
        if constexpr (OPERAND_##left == OPERAND_LOCAL) {                                           \
            const ValueDescriptor* const v = reinterpret_cast<const ValueDescriptor*>(             \
                reinterpret_cast<const char*>(locals) + (uint32_t(e->b.u) & ~uint32_t(7)));        \
            a = v->inl.d;                                                                          \
            if (v->type != tw::SCALAR_WORD) goto cold;                                             \
        } else if (!plain_number(globals, locals, OPERAND_##left, e->source, &a)) {                \
            goto cold;                                                                             \
        }                                                                                          \
        if constexpr (OPERAND_##right == OPERAND_CONSTANT)                                         \
            b = e->a.d;                                                                            \
        else if (!plain_number(globals, locals, OPERAND_##right, e->a.u, &b))                      \
            goto cold;                                                                             \
        const int holds = compare_class<CLASS_##c>(ws, e->aux, a, b);                              \
        if (holds < 0) goto cold;                                                                  \
        /* ORVIK_BRANCH with the true way's place found by the translation */                      \
        if (!holds)                                                                                \
            e = reinterpret_cast<const Entry*>(reinterpret_cast<const char*>(e) +                  \
                                               int32_t(uint32_t(e->b.u >> 32)));                   \
        else if (e->b.u & COMPARE_ALT_NEXT) [[likely]]                                             \
            ++e;                                                                                   \
        else                                                                                       \
            e = base + e->alt;                                                                     \
        ORVIK_DISPATCH();                                                                          \
    }
#define ORVIK_COMPARE_FORM(left, right, c)                                                         \
    marked_file_compare_##left##_##right##_##c : set_file_line(ctx, e);                            \
    ORVIK_COMPARE_WORK(left, right, c)                                                             \
    marked_compare_##left##_##right##_##c : ctx->line = e->line;                                   \
    compare_##left##_##right##_##c : ORVIK_COMPARE_WORK(left, right, c)
    ORVIK_COMPARE_FORMS(ORVIK_COMPARE_FORM)
#undef ORVIK_COMPARE_FORM
#undef ORVIK_COMPARE_WORK
    // The in-place remainder test with MOD_INT32 on a global or a local: a
    // dividend that is no whole number of 32 bits goes on to the general
    // form.
#define ORVIK_MOD_FORM(kind)                                                                       \
    marked_mod_int32_##kind : ctx->line = e->line;                                                 \
    mod_int32_##kind : {                                                                           \
        if (sp != floor || sp + 1 >= full || sp + 1 <= unwinding) [[unlikely]]                     \
            goto cold;                                                                             \
        double xd;                                                                                 \
        if (!plain_number(globals, locals, OPERAND_##kind, e->source, &xd)) [[unlikely]]           \
            goto cold;                                                                             \
        const int32_t xi = _mm_cvttsd_si32(_mm_set_sd(xd));                                        \
        if (double(xi) != xd) [[unlikely]]                                                         \
            goto operand_mod_k_eq_k_branch;                                                        \
        ORVIK_BRANCH(xi % int32_t(e->a.d) == int32_t(e->b.d));                                     \
    }
    ORVIK_MOD_FORM(GLOBAL)
    ORVIK_MOD_FORM(LOCAL)
#undef ORVIK_MOD_FORM
marked_operand_mod_k_eq_k_branch:
    ctx->line = e->line;
operand_mod_k_eq_k_branch : {
    // The push of x, then MOD_K_EQ_K_BRANCH's conditions and work on x read
    // in place.
    const ValueDescriptor* x;
    if (sp != floor || sp + 1 >= full || sp + 1 <= unwinding) goto cold;
    if (!(x = plain_operand(globals, locals, e->operands & 3, e->source))) goto cold;
    if (e->aux & MOD_INT32) {
        // The remainder of two 32-bit integers and its compare with the
        // constant as integers: the numbers that the words find for a whole
        // x of that range (the remainder is no missing value, the constant
        // none either: the translator made sure of it).
        const double xd = x->inl.d;
        const int32_t xi = _mm_cvttsd_si32(_mm_set_sd(xd));
        if (double(xi) == xd) {
            const bool equal = xi % int32_t(e->a.d) == int32_t(e->b.d);
            ORVIK_BRANCH(equal);
        }
    }
    const double m = remainder_of(x->inl.d, e->a.d, (e->aux & MOD_WHOLE) != 0);
    const uint64_t um = cmp::bits(m), uc = cmp::bits(e->b.d);
    if (cmp::nan_class(um) || cmp::nan_class(uc)) goto cold;
    ORVIK_BRANCH(cmp::same_number(um, uc));
}
marked_update_element_loops:
    ctx->line = e->line;
update_element_loops : {
    // The pushes of v's target and value, E_ELEMENT_LOOPS' reference, loop
    // values and element, the operator and the store, in one: the
    // conditions are those of each word (room for the four slots, the
    // target above the unwinding floor, the operands above the statement's),
    // tested before anything changes. v's value is read where its push reads
    // it and stored where the store writes; x is read as the element read
    // finds it (the translator checked a global's record offset).
    const FrameBounds* fb = ctx->bounds;
    const ForLoopEntry* loops = ctx->for_table;
    if (store_interrupted(run_flag) || sp + 4 >= full || sp + 1 <= stack + int64_t(fb->floor) ||
        sp + 2 <= floor || !loops)
        goto cold;
    ValueDescriptor* v;
    const ValueDescriptor* old;
    GlobalSymbolRecord* rec = nullptr;
    if ((e->operands & 3) == OPERAND_GLOBAL) {
        if (e->a.u >= globals.bytes) goto cold;
        rec = held_record(globals, e->a.u);
        old = v = &rec->value;
    } else {
        old = locals + e->a.u;
        v = &stack[fb->local_base + e->a.u];
        if (type_code(old) != SCALAR) goto cold;
    }
    const ValueDescriptor* var;
    if ((e->operands >> 2) == OPERAND_GLOBAL) {
        if (e->source >= globals.bytes) goto cold;
        var = &held_record(globals, e->source)->value;
    } else {
        var = &stack[fb->local_base + e->source];
    }
    const int64_t r = position_of(loops[e->target].counter);
    const int64_t c = position_of(loops[e->alt].counter);
    if (type_code(v) != SCALAR || !plain_real_matrix(var) || !within(var, r, c)) goto cold;
    const double x = static_cast<const double*>(var->data)[(r - 1) * var->cols + (c - 1)];
    store_scalar(v, e->aux ? old->inl.d - x : sum_left(old->inl.d, x));
    if (rec) rec->kind = SCALAR;
    // (The loop only where v's number is read where it is stored.)
    ORVIK_NEXT_OR_ELEMENT_STEPS(old == v);
}
iterval_pair : {
    // The two loop variables' pushes and the operator on them (the product
    // also needs its left operand above the unwinding floor).
    if (sp + 1 >= full || sp + 1 <= floor ||
        (e->aux == 3 && sp + 1 <= stack + int32_t(uint32_t(stack[0].count))))
        goto cold;
    const ForLoopEntry* loops = ctx->for_table;
    const double x = loops ? loops[e->a.u].counter : -1.0;
    const double y = loops ? loops[e->b.u].counter : -1.0;
    ++sp;
    sp->type = tw::SCALAR_WORD;
    switch (e->aux) {
    case 0:
        sp->inl.d = x + y;
        break;
    case 1:
        sp->inl.d = x - y;
        break;
    default:
        sp->inl.d = x * y;
        break;
    }
    ORVIK_NEXT();
}
mod:
    // % and / of two plain real scalars (the words' scalar cases: the
    // remainder's rule, the quotient), with the words' test that the left
    // operand lies above the unwinding floor.
    if (sp - 1 <= unwinding || sp - 1 <= floor || sp->type != tw::SCALAR_WORD ||
        sp[-1].type != tw::SCALAR_WORD)
        goto cold;
    sp[-1].inl.d = remainder_any(sp[-1].inl.d, sp->inl.d);
    --sp;
    ORVIK_NEXT();
div:
    if (sp - 1 <= unwinding || sp - 1 <= floor || sp->type != tw::SCALAR_WORD ||
        sp[-1].type != tw::SCALAR_WORD)
        goto cold;
    sp[-1].inl.d /= sp->inl.d;
    --sp;
    ORVIK_NEXT();
mod_k:
    // The constant's push (room for it), then % or / on a plain scalar (a
    // whole dividend of 32 bits by a divisor with its factor in b: by
    // multiplication, much faster than the division).
    if (sp >= full || sp <= floor || sp <= unwinding || sp->type != tw::SCALAR_WORD) goto cold;
    sp->inl.d = remainder_of(sp->inl.d, e->a.d, (e->aux & MOD_WHOLE) != 0, e->b.u);
    ORVIK_NEXT();
div_k:
    if (sp >= full || sp <= floor || sp <= unwinding || sp->type != tw::SCALAR_WORD) goto cold;
    sp->inl.d /= e->a.d;
    ORVIK_NEXT();
const_index : {
    // x[k] of a constant k: a scalar's one element or a real vector's k-th,
    // pushed as a scalar; an index out of range, a matrix, a complex, a
    // dataframe (whose element keeps its column) or a string value and
    // every error are the word's own.
    const ValueDescriptor* src = e->aux ? locals + e->a.u : globals.record_value(e->a.u);
    if (sp >= full || !src) goto cold;
    const uint64_t k = e->b.u;
    double x;
    if (type_code(src) == SCALAR && k == 0) {
        x = src->inl.d;
    } else if ((src->type & (tw::TYPE_MASK | tw::COMPLEX | tw::DATAFRAME)) == MAT && src->data &&
               (src->rows == 1 || src->cols == 1) && src->rows != 0 &&
               k < uint64_t(src->rows * src->cols)) {
        x = static_cast<const double*>(src->data)[k];
    } else {
        goto cold;
    }
    ++sp;
    sp->type = tw::SCALAR_WORD;
    sp->inl.d = x;
    ORVIK_NEXT();
}
subscript : {
    // RBRK of one whole scalar subscript p of at least 1: the p-th element
    // of a real vector variable (no dataframe) read in place of its
    // reference; for a target whose store follows plainly (aux), the
    // position kept in the subscript slot for the store. Anything else (a
    // position out of range or 0, a fraction, a matrix, a string, a sparse
    // or an N-d value, a temporary) takes the word.
    if (sp - 1 <= stack + int64_t(ctx->bounds->floor) || sp->type != tw::SCALAR_WORD) goto cold;
    const int64_t p = position_of(sp->inl.d);
    if (p < 1 || double(p) != sp->inl.d) goto cold;
    ValueDescriptor* ref = sp - 1;
    if (ref->type == (tw::NOT_OWNED | tw::TARGET | tw::REFERENCE | MAT) ||
        ref->type == (tw::NOT_OWNED | tw::TARGET | tw::REFERENCE | LMAT)) {
        if (!(e->aux & SUBSCRIPT_DEFERRED)) goto cold;
        set_deferred_position(sp, p);
        ORVIK_NEXT();
    }
    // (The variable found once for both kinds: a string array's element
    // read looked it up a second time.)
    const ValueDescriptor* const var = referenced_variable(globals, stack, ctx->bounds, ref);
    if (!var) goto cold;
    if (!real_elements(var)) goto subscript_text;
    if ((var->rows != 1 && var->cols != 1) || uint64_t(p) > uint64_t(var->rows * var->cols))
        goto cold;
    store_scalar(ref, static_cast<const double*>(var->data)[p - 1]);
    --sp;
    ORVIK_NEXT();
subscript_text:
    // The p-th element of a string array vector variable, as the words read
    // it: a STRING of its own block (its text zero-padded to whole words)
    // in place of the reference.
    if (!string_array_texts(var) || (var->rows != 1 && var->cols != 1) ||
        uint64_t(p) > uint64_t(var->rows * var->cols))
        goto cold;
    {
        const auto* entries = static_cast<const StringArrayEntry*>(var->data);
        const char* const area = reinterpret_cast<const char*>(entries + var->rows * var->cols);
        const uint64_t size = entries[p - 1].size, words = words_for_bytes(size);
        if constexpr (!Hooks::collect) {
            // (A compare with a constant through a call, on the text where it
            // lies: element_pair_call.)
            if (e + 2 < base + d->entries.size() &&
                (e[2].op == E_CALL || (e + 3 < base + d->entries.size() && e[3].op == E_CALL)) &&
                returns_depth < call_room) {
                if (const Entry* const call = element_pair_call(
                        ws, ctx, globals, sites, d, e, stack, locals, floor, full,
                        ORVIK_FRAME_INDEX(), ref, area + entries[p - 1].offset, size)) {
                    sp = ref;
                    e = call;
                    ORVIK_NEXT();
                }
            }
        }
        // (The last word zeroed before the copy, as the words' block ends.)
        uint64_t* const block = static_cast<uint64_t*>(block_of_words(words ? words : 1, spare));
        if (!block) goto cold;
        block[(words ? words : 1) - 1] = 0;
        char* const text = reinterpret_cast<char*>(block);
        copy_text(text, area + entries[p - 1].offset, size);
        ref->inl = ValueInline{};
        ref->type = STRING | (ref->type & tw::KEEP_BIT7);
        ref->data = text;
        ref->count = words;
        ref->rows = 1;
        ref->cols = int64_t(size);
    }
    --sp;
    ORVIK_NEXT();
}
// The push-then entries: the push, then straight on to the handler of
// the entry's second kind (one label per pair, so that each jump is
// predicted from its own history).
#define ORVIK_GLOBAL_THEN(kind)                                                                    \
    global_then_##kind : pushed = nullptr;                                                         \
    if (sp >= full || !(value = globals.value(e->source)) || type_code(value) != SCALAR)           \
        goto cold;                                                                                 \
    hot::put_scalar(++sp, value);                                                                  \
    pushed = e;                                                                                    \
    goto kind;
#define ORVIK_LOCAL_THEN(kind)                                                                     \
    local_then_##kind : pushed = nullptr;                                                          \
    if (sp >= full || type_code(value = locals + e->source) != SCALAR) goto cold;                  \
    hot::put_scalar(++sp, value);                                                                  \
    pushed = e;                                                                                    \
    goto kind;
#define ORVIK_EARLY_THEN_KINDS(X)                                                                  \
    X(plus)                                                                                        \
    X(minus) X(dotmult) X(mult) X(plus_k) X(minus_k) X(mult_k) X(dotmult_k) X(compare)             \
        X(compare_k) X(mod_k_eq_k) X(compare_branch) X(compare_k_branch) X(mod_k_eq_k_branch)
    ORVIK_EARLY_THEN_KINDS(ORVIK_GLOBAL_THEN)
    ORVIK_EARLY_THEN_KINDS(ORVIK_LOCAL_THEN)
#undef ORVIK_EARLY_THEN_KINDS
#undef ORVIK_THEN_KINDS
#undef ORVIK_COMPARE_FORMS
#undef ORVIK_COMPARE_FORMS_OF
branch_on_result:
    // A result that is no plain scalar goes to the branch word's handler.
    if (type_code(sp) != SCALAR || (value_owns_data(sp) && sp->data)) {
        ORVIK_WRITE_PENDING();
        // (The entry's pushes have run: their loop values count.)
        ORVIK_PROFILED_SWITCH();
        top_io = int(sp - stack);
        resume = {d, generation_now()};
        std::free(spare.block);
        return e->word + e->branch_at;
    }
    --sp;
    e = base + (sp[1].inl.d != 0 ? e->alt : e->target);
    ORVIK_DISPATCH();
branch_if:
    if (sp != floor + 1 || type_code(sp) != SCALAR || (value_owns_data(sp) && sp->data)) goto cold;
    --sp;
    if (sp[1].inl.d != 0) ORVIK_NEXT(); // a NaN, missing values included, is true
    e = base + e->target;
    ORVIK_DISPATCH();
branch_while:
    if (sp != floor + 1 || type_code(sp) != SCALAR || (value_owns_data(sp) && sp->data)) goto cold;
    --sp;
    e = base + (sp[1].inl.d != 0 ? e->alt : e->target);
    ORVIK_DISPATCH();
branch_until:
    if (sp != floor + 1 || type_code(sp) != SCALAR || (value_owns_data(sp) && sp->data)) goto cold;
    --sp;
    e = base + (sp[1].inl.d != 0 ? e->target : e->alt);
    ORVIK_DISPATCH();
#include "executer/decoded_run_calls.inc"
marked_global_add_k:
    ctx->line = e->line;
global_add_k:
    // The pushes of the target, the value and the constant, the operator
    // and the store of a scalar into its scalar variable, in one: the form
    // of its operator (aux 0 plus, any other minus).
    if (e->aux) goto add_k_1;
    goto add_k_0;
marked_global_acc:
    ctx->line = e->line;
global_acc : {
    // The pushes of the target, the value, the loop variable (and a
    // constant, with its operator), the outer operator and the store, in
    // one: the conditions are those of each word, the operations in their
    // order.
    const uint32_t inner = e->aux >> 1;
    GlobalSymbolRecord* rec;
    if (store_interrupted(run_flag) ||
        (!ORVIK_STATEMENT_START() &&
         (sp + 3 >= full || sp + 1 <= stack + int64_t(ctx->bounds->floor) || sp + 2 <= floor ||
          (inner == 4 && sp + 3 <= unwinding))) ||
        !(rec = globals.record(e->a.u)) || type_code(&rec->value) != SCALAR)
        goto cold;
    const double t = accumulated_term(ctx, e, inner);
    ValueDescriptor* v = &rec->value;
    update_scalar(v, (e->aux & 1) ? v->inl.d - t : v->inl.d + t);
    if (rec->kind != SCALAR) rec->kind = SCALAR;
    ORVIK_NEXT();
}
    // E_GLOBAL_ACC with its operators fixed (and its loop level one that
    // the loop table holds, as the translator found).
#define ORVIK_ACC_FORM(inner, minus)                                                               \
    marked_acc_##inner##_##minus : ctx->line = e->line;                                            \
    acc_##inner##_##minus : {                                                                      \
        if (store_interrupted(run_flag)) [[unlikely]]                                              \
            goto cold;                                                                             \
        if (!ORVIK_STATEMENT_START() &&                                                            \
            (sp + 3 >= full || sp + 1 <= stack + int64_t(ctx->bounds->floor) || sp + 2 <= floor || \
             (inner == 4 && sp + 3 <= unwinding))) [[unlikely]]                                    \
            goto cold;                                                                             \
        if (e->a.u >= globals.bytes) [[unlikely]]                                                  \
            goto cold;                                                                             \
        GlobalSymbolRecord* const rec =                                                            \
            reinterpret_cast<GlobalSymbolRecord*>(globals.records + e->a.u);                       \
        ValueDescriptor* const v = &rec->value;                                                    \
        if (type_code(v) != SCALAR) [[unlikely]]                                                   \
            goto cold;                                                                             \
        const ForLoopEntry* const loops = ctx->for_table;                                          \
        double t = loops ? loops[e->target].counter : -1.0;                                        \
        if constexpr (inner == 1) t += e->b.d;                                                     \
        if constexpr (inner == 2) t -= e->b.d;                                                     \
        if constexpr (inner >= 3) t *= e->b.d;                                                     \
        update_scalar(v, minus ? v->inl.d - t : v->inl.d + t);                                     \
        if (rec->kind != SCALAR) rec->kind = SCALAR;                                               \
        ORVIK_NEXT();                                                                              \
    }
    ORVIK_ACC_FORMS(ORVIK_ACC_FORM)
#undef ORVIK_ACC_FORM
marked_local_acc:
    ctx->line = e->line;
local_acc : {
    // E_GLOBAL_ACC's work on a local (a threadfor task's own variable lives
    // in its own frame): the conditions are those of each word, as
    // E_LOCAL_ADD_K's with the room for the loop variable's push. The value
    // is read where the local's push reads it and stored where its store
    // writes.
    const uint32_t inner = e->aux >> 1;
    const FrameBounds* fb = ctx->bounds;
    const ValueDescriptor* x = locals + e->a.u;
    ValueDescriptor* v = &stack[fb->local_base + e->a.u];
    if (store_interrupted(run_flag) ||
        (!ORVIK_STATEMENT_START() &&
         (sp + 3 >= full || sp + 1 <= stack + int64_t(fb->floor) || sp + 2 <= floor ||
          (inner == 4 && sp + 3 <= unwinding))) ||
        type_code(x) != SCALAR || (v != x && type_code(v) != SCALAR))
        goto cold;
    const double t = accumulated_term(ctx, e, inner);
    store_scalar(v, (e->aux & 1) ? x->inl.d - t : x->inl.d + t);
    ORVIK_NEXT();
}
marked_local_add_k:
    ctx->line = e->line;
local_add_k : {
    // The value is read where the local's push reads it and stored where
    // its store writes.
    const FrameBounds* fb = ctx->bounds;
    const ValueDescriptor* x = locals + e->a.u;
    ValueDescriptor* v = &stack[fb->local_base + e->a.u];
    if (store_interrupted(run_flag) ||
        (!ORVIK_STATEMENT_START() &&
         (sp + 2 >= full || sp + 1 <= stack + int64_t(fb->floor) || sp + 2 <= floor)) ||
        type_code(x) != SCALAR || (v != x && type_code(v) != SCALAR))
        goto cold;
    store_scalar(v, e->aux ? x->inl.d - e->b.d : x->inl.d + e->b.d);
    ORVIK_NEXT();
}
element : {
    // COMMAOP's direct form, which takes the RBRK after it: two scalar
    // subscripts of a real matrix variable that is no dataframe.
    if (sp - 2 <= stack + int64_t(ctx->bounds->floor) || type_code(sp) != SCALAR ||
        type_code(sp - 1) != SCALAR)
        goto cold;
    ValueDescriptor* ref = sp - 2;
    if (ref->type == (tw::NOT_OWNED | tw::TARGET | tw::REFERENCE | MAT) ||
        ref->type == (tw::NOT_OWNED | tw::TARGET | tw::REFERENCE | LMAT)) {
        // The element as a store's target: the positions wait in the
        // subscript slot for the store, which writes the element itself or
        // makes the index record then.
        const int64_t r = position_of(sp[-1].inl.d), c = position_of(sp->inl.d);
        if (r < 1 || c < 1) goto cold;
        set_deferred_element_index(sp - 1, r, c);
        --sp;
        ORVIK_NEXT();
    }
    const ValueDescriptor* var = element_variable(globals, stack, ctx->bounds, ref);
    if (!var) goto cold;
    const int64_t r = position_of(sp[-1].inl.d), c = position_of(sp->inl.d);
    if (!within(var, r, c)) goto cold;
    store_scalar(ref, static_cast<const double*>(var->data)[(r - 1) * var->cols + (c - 1)]);
    sp -= 2;
    ORVIK_NEXT();
}
marked_element_loops:
    ctx->line = e->line;
element_loops : {
    // The reference or target form of the variable, the two loop values
    // and the element, as E_OPERAND_WORD, two E_ITERVAL and E_ELEMENT run
    // them: their conditions are tested before anything below the stack top
    // changes. The translator chose the form and checked a read global's
    // record offset.
    const ForLoopEntry* loops = ctx->for_table;
    if (sp + 2 >= full || sp + 1 <= stack + int64_t(ctx->bounds->floor) || !loops) goto cold;
    const int64_t r = position_of(loops[e->target].counter);
    const int64_t c = position_of(loops[e->alt].counter);
    ValueDescriptor* ref = sp + 1;
    if (e->b.u & tw::TARGET) {
        if (r < 1 || c < 1) goto cold;
        ref->type = uint32_t(e->b.u);
        ref->rows = int64_t(e->a.u);
        set_deferred_element_index(sp + 2, r, c);
        sp += 2;
        ORVIK_NEXT();
    }
    const ValueDescriptor* var;
    if ((e->b.u & tw::TYPE_MASK) == MAT) {
        if (e->a.u >= globals.bytes) goto cold;
        var = &held_record(globals, e->a.u)->value;
    } else {
        var = &stack[ctx->bounds->local_base + e->a.u];
    }
    if (!plain_real_matrix(var) || !within(var, r, c)) goto cold;
    store_scalar(ref, static_cast<const double*>(var->data)[(r - 1) * var->cols + (c - 1)]);
    ++sp;
    ORVIK_NEXT();
}
marked_store_element_loops:
    ctx->line = e->line;
store_element_loops : {
    // The target form of x, the two loop values and the element, the value's
    // two pushes and its operator, and the store, in one: every condition of
    // the words is tested before anything changes (room for the three
    // slots and the value's two pushes, the subscripts above the unwinding
    // floor, the value's left operand above the statement's floor and, for
    // the product, above the executer's unwinding floor, and the store's:
    // positions within a real matrix variable that owns its data).
    const FrameBounds* fb = ctx->bounds;
    const ForLoopEntry* loops = ctx->for_table;
    const uint32_t kind = e->aux & 3;
    if (store_interrupted(run_flag) || sp + 3 >= full || sp + 1 <= stack + int64_t(fb->floor) ||
        sp + 3 <= floor || !loops ||
        (kind == 3 && sp + 3 <= stack + int32_t(uint32_t(stack[0].count))))
        goto cold;
    double* const at = stored_element<Hooks::borrow>(globals, stack, fb, ORVIK_CALL_DEPTH(), loops, e);
    if (!at) goto cold;
    const double x = loops[e->a.u].counter;
    const double y = (e->aux & 4) ? e->b.d : loops[e->b.u].counter;
    *at = kind == 0 ? x + y : kind == 1 ? x - y : x * y;
    ORVIK_NEXT_OR_ELEMENT_STEPS(true);
}
marked_store_element_loops_value:
    ctx->line = e->line;
store_element_loops_value : {
    // E_STORE_ELEMENT_LOOPS with the value's one push: room for the three
    // slots and the push, the subscripts above the unwinding floor, and the
    // store's conditions.
    const FrameBounds* fb = ctx->bounds;
    const ForLoopEntry* loops = ctx->for_table;
    if (store_interrupted(run_flag) || sp + 2 >= full || sp + 1 <= stack + int64_t(fb->floor) ||
        !loops)
        goto cold;
    double* const at = stored_element<Hooks::borrow>(globals, stack, fb, ORVIK_CALL_DEPTH(), loops, e);
    if (!at) goto cold;
    *at = e->aux ? e->b.d : loops[e->a.u].counter;
    ORVIK_NEXT_OR_ELEMENT_STEPS(true);
}
operand_word:
    if (sp >= full) goto cold;
    ++sp;
    sp->type = uint32_t(e->b.u);
    sp->rows = int64_t(e->a.u);
    ORVIK_NEXT();
iterval_k : {
    // The loop variable's push, the constant's push and the operator on
    // the two (the product also needs its left operand above the unwinding
    // floor).
    // (A level that the loop table holds, which the translator checked; a
    // run without the table takes the words.)
    if (sp + 1 >= full || sp + 1 <= floor || !ctx->for_table ||
        (e->aux == 3 && sp + 1 <= stack + int32_t(uint32_t(stack[0].count))))
        goto cold;
    const double x = ctx->for_table[e->a.u].counter;
    ++sp;
    sp->type = tw::SCALAR_WORD;
    switch (e->aux) {
    case 0:
        sp->inl.d = x + e->b.d;
        break;
    case 1:
        sp->inl.d = x - e->b.d;
        break;
    default:
        sp->inl.d = x * e->b.d;
        break;
    }
    ORVIK_NEXT();
}
string_append_assign : {
    // The statement's pushes, its appends and its store: nothing on the
    // stack changes, so that leaving for the words leaves the statement
    // unrun.
    if (store_interrupted(run_flag) || !ORVIK_STATEMENT_START()) goto cold;
    Text texts[STRING_PARTS];
    const size_t count = e->aux >> 2;
    const uint64_t at[STRING_PARTS] = {e->source, e->b.u, uint32_t(e->target), uint32_t(e->alt)};
    for (size_t k = 0; k < count && k < STRING_PARTS; ++k)
        if (!string_text(globals, locals, d->block, (e->operands >> (2 * k)) & 3, at[k],
                         &texts[k].p, &texts[k].n))
            goto cold;
    GlobalSymbolRecord* rec = nullptr;
    ValueDescriptor* V;
    if ((e->aux & 3) == OPERAND_GLOBAL) {
        if (e->a.u >= globals.bytes || shared_stores::active()) goto cold;
        rec = held_record(globals, e->a.u);
        V = &rec->value;
    } else {
        V = locals + e->a.u;
    }
    if (count < 2 || count > STRING_PARTS ||
        !append_into(V, rec != nullptr, ORVIK_CALL_DEPTH(), texts, count, stack, sp))
        goto cold;
    if (rec) rec->kind = SymbolKind(STRING);
    ORVIK_NEXT();
}
    // An accumulation that is its loop's whole body (steps_loop): its first
    // pass as global_acc or local_acc makes it (its line made current first
    // where the entry does not defer it), then the loop in acc_steps. A
    // profiled run takes the loop where its session writes no records: it
    // counts the passes, and the hits and loop values that the markers and
    // entries of those passes would have counted are added when it ends
    // (profiled_passes); the loop's time goes to the accumulation's line.
    // Else it makes the pass alone, and the loop's step runs as an entry.
steps_global_acc : {
    if ((e->has_line & (MARK_LINE | MARK_DEFERRED)) == MARK_LINE) ctx->line = e->line;
    const uint32_t inner = e->aux >> 1;
    GlobalSymbolRecord* rec;
    if (store_interrupted(run_flag) ||
        (!ORVIK_STATEMENT_START() &&
         (sp + 3 >= full || sp + 1 <= stack + int64_t(ctx->bounds->floor) || sp + 2 <= floor ||
          (inner == 4 && sp + 3 <= unwinding))) ||
        !(rec = globals.record(e->a.u)) || type_code(&rec->value) != SCALAR)
        goto cold;
    const double t = accumulated_term(ctx, e, inner);
    ValueDescriptor* v = &rec->value;
    update_scalar(v, (e->aux & 1) ? v->inl.d - t : v->inl.d + t);
    if (rec->kind != SCALAR) rec->kind = SCALAR;
    if (!ctx->for_table) ORVIK_NEXT();
    if constexpr (Hooks::collect)
        if (!way.lines) ORVIK_NEXT();
    accumulated = v;
    goto acc_steps;
}
steps_local_acc : {
    if ((e->has_line & (MARK_LINE | MARK_DEFERRED)) == MARK_LINE) ctx->line = e->line;
    const uint32_t inner = e->aux >> 1;
    const FrameBounds* fb = ctx->bounds;
    const ValueDescriptor* x = locals + e->a.u;
    ValueDescriptor* v = &stack[fb->local_base + e->a.u];
    if (store_interrupted(run_flag) ||
        (!ORVIK_STATEMENT_START() &&
         (sp + 3 >= full || sp + 1 <= stack + int64_t(fb->floor) || sp + 2 <= floor ||
          (inner == 4 && sp + 3 <= unwinding))) ||
        type_code(x) != SCALAR || (v != x && type_code(v) != SCALAR))
        goto cold;
    const double t = accumulated_term(ctx, e, inner);
    store_scalar(v, (e->aux & 1) ? x->inl.d - t : x->inl.d + t);
    // (The loop only where the value is read where it is stored.)
    if (v != x || !ctx->for_table) ORVIK_NEXT();
    if constexpr (Hooks::collect)
        if (!way.lines) ORVIK_NEXT();
    accumulated = v;
    goto acc_steps;
}
acc_steps:
    __attribute__((unused));
    {
        // The loop of the accumulation e of the variable accumulated, after
        // its first pass, in the form of its operators (aux < ACC_FORMS).
        static const void* const acc_loops[] = {
#define ORVIK_ACC_LOOP_LABEL(inner, minus) &&acc_steps_##inner##_##minus,
            ORVIK_ACC_FORMS(ORVIK_ACC_LOOP_LABEL)
#undef ORVIK_ACC_LOOP_LABEL
        };
        static_assert(std::size(acc_loops) == ACC_FORMS);
        // (A body of several accumulations runs in body_steps; a profiled run
        // makes its step as an entry.)
        if (e[1].target != int32_t(e - base)) {
            if constexpr (Hooks::collect)
                ORVIK_NEXT();
            else
                goto body_steps;
        }
        goto* acc_loops[e->aux];
    }
    // The loop's step (the entry after the accumulation) as its handler runs
    // it, then the accumulation's work, for as long as the loop goes on
    // (accumulation_passes). The accumulation's other tests hold from the
    // pass before: the stack top and the records have not moved, and the
    // variable holds the plain scalar that the pass stored (its other fields
    // as the store left them), so that only its number changes; the loop
    // table and its level change only when the loop ends.
#define ORVIK_ACC_PASSES(inner, minus, up, own)                                                    \
    accumulation_passes<inner, minus, up, own, Hooks::collect>(loop, counter, e->b.d, v, flag,    \
                                                               passes)
#define ORVIK_ACC_LOOP(inner, minus)                                                               \
    acc_steps_##inner##_##minus : {                                                                \
        /* The variable and the interrupt word as values of the loop's own */                      \
        /* (the empty asm keeps the compiler from folding them back into */                        \
        /* the run's, which it may keep in memory), handed to the passes */                        \
        /* in registers. */                                                                         \
        ValueDescriptor* v = accumulated;                                                          \
        int32_t* flag = run_flag;                                                                  \
        asm("" : "+r"(v), "+r"(flag));                                                             \
        ForLoopEntry* const loop = &ctx->for_table[ctx->for_level];                                \
        const double* const counter = &ctx->for_table[e->target].counter;                          \
        [[maybe_unused]] uint64_t passes = 0;                                                      \
        const bool own = counter == &loop->counter;                                                \
        const bool ended =                                                                         \
            loop->step > 0                                                                         \
                ? (own ? ORVIK_ACC_PASSES(inner, minus, true, true)                                \
                       : ORVIK_ACC_PASSES(inner, minus, true, false))                              \
                : (own ? ORVIK_ACC_PASSES(inner, minus, false, true)                               \
                       : ORVIK_ACC_PASSES(inner, minus, false, false));                            \
        if (!ended) [[unlikely]] {                                                                 \
            /* A profiled run's passes end on the step's markers: the pass */                      \
            /* that leaves is the accumulation's, at its own line. */                              \
            if constexpr (Hooks::collect) {                                                        \
                profiled_passes<Hooks>(ctx, d, base, e + 1, way, passes);                          \
                if (e->has_line) set_markers(ctx, e);                                              \
            }                                                                                      \
            if (interrupt_flag_raised()) {                                                         \
                interrupt_seen = true;                                                             \
                if (e->has_line) set_markers(ctx, e);                                              \
                pushed = nullptr;                                                                  \
            }                                                                                      \
            goto cold;                                                                             \
        }                                                                                          \
        ++e;                                                                                       \
        --ctx->for_level;                                                                          \
        if constexpr (Hooks::collect) profiled_passes<Hooks>(ctx, d, base, e, way, passes);        \
        ORVIK_JUMP(e->alt);                                                                        \
    }
    ORVIK_ACC_FORMS(ORVIK_ACC_LOOP)
#undef ORVIK_ACC_LOOP
#undef ORVIK_ACC_PASSES
body_steps:
    __attribute__((unused));
    {
        const Entry* const first = base + e[1].target;
        const BodyRun r = run_body(ctx, globals, stack, locals, first, size_t(e - first) + 1,
                                   run_flag, ORVIK_STATEMENT_START(), sp, floor, full, unwinding);
        if (r == BODY_NOT_TAKEN) ORVIK_NEXT();
        if (r == BODY_ENDED) {
            ++e;
            --ctx->for_level;
            ORVIK_JUMP(e->alt);
        }
        // A flag is up before the body's first accumulation, which its
        // handler (a marked one after its line) would find.
        e = first;
        if (interrupt_flag_raised()) {
            interrupt_seen = true;
            pushed = nullptr;
        }
        if (e->has_line) set_markers(ctx, e);
        goto cold;
    }
element_steps:
    __attribute__((unused));
    {
        // An element store or update that is its loop's whole body
        // (steps_element), after its pass: the loop's step and the passes
        // in element_steps, then on past the step as its handler goes when
        // the loop ends. Where a pass must leave (a flag up, a position
        // outside), the step is made and the entry's pass goes to the words
        // as its handler would, its markers current since its first pass.
        // A profiled run takes the loop where its session writes no records
        // (as an accumulation's, acc_steps) in a form of its own that counts
        // the passes, whose hits and loop values profiled_passes adds when
        // the loop ends or leaves; the loop's time goes to the entry's line.
        if constexpr (Hooks::collect) {
            uint64_t passes = 0;
            const Entry* const step = e + 1;
            const bool ended = profiled_element_steps(ctx, globals, stack, e, run_flag, passes);
            if (ended) --ctx->for_level;
            profiled_passes<Hooks>(ctx, d, base, step, way, passes);
            if (ended) {
                e = step;
                ORVIK_JUMP(e->alt);
            }
            // (The passes ended on the step's markers: the pass that leaves
            // is the entry's, at its own line.)
            if (e->has_line) set_markers(ctx, e);
        } else if (element_steps(ctx, globals, stack, e, run_flag)) {
            ++e;
            --ctx->for_level;
            ORVIK_JUMP(e->alt);
        }
        if (interrupt_flag_raised()) {
            interrupt_seen = true;
            if (e->has_line) set_markers(ctx, e);
            pushed = nullptr;
        }
        goto cold;
    }
call_leaf_pair_plain : {
    // call_leaf_pair for a site whose plan holds (EntrySite::pair_plain):
    // the result's operands are the arguments' values, with no operator of
    // their own. (Out of line, after the other handlers.)
    EntrySite& c = *leaf_site;
    const Entry* r = c.first;
    const ArgPush* p = d->args.data() + e->b.u;
    uint32_t t0, t1;
    double v0, v1;
    if (c.pair_args == EntrySite::PAIR_GLOBAL_ITERVAL) [[likely]] {
        // argument_value's steps for the two kinds, as the plan found them.
        const ArgPush global{ARG_GLOBAL, ARG_AS_IS, ARG_AS_IS, ARG_AS_IS, p[0].source, 0, 0, 0};
        if (!argument_value(globals, ctx, stack, locals, global, sp + 1, t0, v0)) {
            if constexpr (Hooks::borrow) goto call_args_borrowed;
            goto cold;
        }
        t1 = tw::SCALAR_WORD;
        v1 = ctx->for_table ? ctx->for_table[p[1].source].counter : -1.0;
    } else if (!argument_value(globals, ctx, stack, locals, p[0], sp + 1, t0, v0) ||
               !argument_value(globals, ctx, stack, locals, p[1], sp + 2, t1, v1)) {
        if constexpr (Hooks::borrow) goto call_args_borrowed;
        goto cold;
    }
    ValueDescriptor* const arg = sp + 2;
    if (arg + c.pair_room > full) {
        c.fits = FITS;
        goto cold;
    }
    const uint16_t form = c.pair_form;
    double x = v0, y = v1;
    uint32_t type = t0;
    if (!c.pair_in_order) [[unlikely]] {
        x = c.pair_x ? v1 : v0;
        type = c.pair_x ? t1 : t0;
        y = c.pair_y ? v1 : v0;
    }
    const double z = form == RET_ARG         ? x
                     : form == RET_ARGS_PLUS  ? x + y
                     : form == RET_ARGS_MINUS ? x - y
                                              : x * y;
    ValueDescriptor* to = sp + 1;
    // A profiled run passes the call, the callee's markers and the return
    // to its hooks as the callee's frame would (profiled_leaf), the call's
    // hook while the caller's line is current (a procedure's first call
    // records it), and pushes the result: the entry after the call then
    // runs its own markers, as after a return.
    // Where the run goes on as from the call (way.last), the assignment of
    // the result into a global scalar below it is made as the plain run
    // makes it, after the assignment's loop values and markers as its
    // dispatch would count and run them.
    if constexpr (Hooks::collect) {
        if (!profiled_leaf_deferred(ctx, way, d, e)) [[unlikely]]
            profiled_leaf<Hooks>(ws, ctx, way, c, int64_t(e->a.u), d, e);
        leaf_call_left(ctx, e, r);
        if (way.last == e) {
            if (GlobalSymbolRecord* const rec =
                    leaf_result_global(e, sp, to, floor, run_flag, globals)) {
                ++e;
                if (way.counts) {
                    // (Counted as its dispatch would count it.)
                    (void)counted_enter(e, way);
                } else {
                    const ProfiledEntry& pa = *reinterpret_cast<const ProfiledEntry*>(
                        reinterpret_cast<const char*>(e) + way.to_profiled);
                    way.last = e;
                    way.loops += pa.loop_values;
                    if (pa.flow_count)
                        profiled_marker_run<Hooks>(ctx, d, pa.flow, pa.flow_count, nullptr, way);
                }
                store_scalar(&rec->value, z);
                rec->kind = SCALAR;
                sp = to - 2;
                ORVIK_NEXT();
            }
        }
        ORVIK_LEAF_PAIR_PUSH();
    }
    leaf_call_left(ctx, e, r);
    ORVIK_LEAF_PAIR_ASSIGN();
    ORVIK_LEAF_PAIR_PUSH();
}
// (After the others, so that its size moves none of theirs.)
checked_call_args:
    // The caller's pending operands stop borrowing from variables that the
    // callee may change (the arguments made at call_args are scalars): a
    // failed copy is the words' to report.
    if (e->has_line & MARK_FILE)
        set_file_line(ctx, e);
    else if (e->has_line)
        ctx->line = e->line;
    if (!hot::keep_few_for_call(ws, floor, sp)) goto cold;
    goto call_args;
    // The forms added after the others, for the same reason.
logic : {
    // and, or, xor and eqv of two plain scalars, with the words' test that
    // the left operand lies above the unwinding floor: 1 or 0 in the left
    // operand's slot, a NaN (a missing value too) being true.
    if (sp - 1 <= unwinding || !scalar_pair(sp, floor)) goto cold;
    const bool a = sp[-1].inl.d != 0, b = sp->inl.d != 0;
    bool r;
    switch (e->aux) {
    case LOGIC_AND:
        r = a && b;
        break;
    case LOGIC_OR:
        r = a || b;
        break;
    case LOGIC_XOR:
        r = a != b;
        break;
    default:
        r = a == b;
        break;
    }
    sp[-1].inl.d = r ? 1.0 : 0.0;
    --sp;
    ORVIK_NEXT();
}
unary:
    // -x and not x of a plain scalar above the statement's and the
    // unwinding floors, as the words make them: the sign bit flipped (a
    // zero's and a NaN's too), or the truth of a zero.
    if (sp <= floor || sp <= unwinding || type_code(sp) != SCALAR) goto cold;
    if (e->aux)
        sp->inl.d = cmp::bits(sp->inl.d) << 1 ? 0.0 : 1.0;
    else
        sp->inl.u ^= 0x8000000000000000ull;
    ORVIK_NEXT();
word:
    // A word that the run calls in place (E_WORD). A profiled run takes the
    // string words' own forms, which the executer loop gives no hook but
    // strsect's call (char_compare makes that one), and leaves for any
    // other word, so that the loop's hooks time it; the block's last entry
    // leaves for its words, as in the plain run.
    if constexpr (Hooks::collect) {
        if (!e->aux) goto cold;
        if (e + 1 == base + d->entries.size()) {
            if (e->aux == WORD_STRING_PAIR_EQUALITY) goto string_pair_equality;
            goto cold;
        }
        if (e->aux == WORD_CHAR_COMPARE) goto char_compare;
        if (e->aux == WORD_STRING_CONSTANT) goto string_constant;
        if (e->aux == WORD_STRING_PAIR_EQUALITY) goto string_pair_equality;
        if (e->aux == WORD_STRING_EQUALITY) goto string_equality;
        if (e->aux == WORD_ELEMENT_COMPARE) goto element_compare;
        if (e->aux == WORD_MULTIPLE_ASSIGN) goto multiple_assign;
        if (e->aux == WORD_FLOOR) goto floor_scalar;
        if (e->aux == WORD_STRLEN) goto string_length;
        if (e->aux == WORD_TEXT_JOIN) goto profiled_text_join;
        if (e->aux == WORD_NUMBER_TEXT) goto profiled_number_text;
        if (e->aux == WORD_TEXT_SECTION) goto profiled_text_section;
        if (e->aux == WORD_MARKER) goto marker_push;
        goto cold;
    }
    if (e->aux) {
        // (A multiple assignment is never a procedure's last entry, its
        // return is: at the main program's last the word runs in place.)
        // (An element's compare first: it most often stands in a loop's
        // test, each pass.)
        const bool last = e + 1 == base + d->entries.size();
        if (e->aux == WORD_ELEMENT_COMPARE && !last) [[likely]]
            goto element_compare;
        if (last) goto word_words;
        if (e->aux == WORD_CHAR_COMPARE) goto char_compare;
        if (e->aux == WORD_STRING_CONSTANT) goto string_constant;
        if (e->aux == WORD_STRING_PAIR_EQUALITY) goto string_pair_equality;
        if (e->aux == WORD_STRING_EQUALITY) goto string_equality;
        if (e->aux == WORD_MULTIPLE_ASSIGN) goto multiple_assign;
        if (e->aux == WORD_FLOOR) goto floor_scalar;
        if (e->aux == WORD_TEXT_JOIN) goto text_join;
        if (e->aux == WORD_NUMBER_TEXT) goto number_text;
        if (e->aux == WORD_TEXT_SECTION) goto text_section;
        if (e->aux == WORD_MARKER) goto marker_push;
        goto string_length;
    }
word_words:
    // (A profiled run's words run in the executer loop, or with its hooks:
    // cold.)
    if constexpr (Hooks::collect) goto cold;
    if (!in_place_words) goto cold;
    ORVIK_WRITE_PENDING();
    if (e->has_line & MARK_DEFERRED) ctx->line = e->line;
run_word:
    __attribute__((unused));
    {
    // The word's handler, with the markers of the entry current, as the
    // executer loop would run it; on to the next entry where the handler
    // went on to the code after the word, else to the executer loop there.
    const uint32_t w = word_at(e->word);
    pc = e->word + 4;
    WordCall* const words = in_place_words;
    const int r = words->run(words, w, pc, int(sp - stack));
    pushed = nullptr;
    if (r < 0) {
        words->failed = r;
        words->word = w;
        goto leave_at_pc;
    }
    sp = stack + r;
    if (pc != e->next || e + 1 == base + d->entries.size()) {
        if constexpr (Hooks::borrow) {
            // The handler went on past the entry's words (a range's colon
            // word takes the subscript's bracket after it), or the entry
            // ends the block: on at the entry that starts where the handler
            // stopped, as a run started there would go on, else to the
            // executer loop. The words it ran change no frame, floor or flow
            // (in_place_words), so the run's state holds there as after any
            // entry; the entry there makes its own markers current. (The
            // plain runner leaves there and starts afresh: going on in it
            // moved its other loops' code.)
            e = entry_starting(d, pc);
            if (!e) goto leave_at_pc;
            if constexpr (!Hooks::collect) went_on = true;
            ORVIK_DISPATCH();
        }
        goto leave_at_pc;
    }
    ORVIK_NEXT();
}
multiple_assign : {
    // { a, b, ... } = (WORD_MULTIPLE_ASSIGN) of n scalars into n plain
    // variables that hold scalars (a local's first store too, into the empty
    // matrix that its call gave it), the n targets and then the n values
    // alone above the floor: every pair checked before the first store, then
    // each stored, the last first, as the words store them. Anything else
    // goes to multiple_assign_texts (a text among the values), then to the
    // word (in a procedure's block to the executer loop, as the block's
    // other stores of its kind).
    const FrameBounds* const fb = ctx->bounds;
    const int64_t n = int64_t(e->b.u);
    ValueDescriptor* const first = stack + int64_t(fb->floor) + 1;
    if (n < 1 || sp != first + 2 * n - 1 || store_interrupted(run_flag)) goto multiple_assign_words;
    for (int64_t k = 0; k < n; ++k) {
        const ValueDescriptor* const target = first + k;
        const ValueDescriptor* v;
        if (type_code(first + n + k) != SCALAR) goto multiple_assign_text;
        if (target->type == (tw::NOT_OWNED | tw::TARGET | MAT)) {
            if (!(v = globals.value(uint64_t(target->rows))) || type_code(v) != SCALAR)
                goto multiple_assign_text;
        } else if (target->type == (tw::NOT_OWNED | tw::TARGET | LMAT)) {
            v = &stack[fb->local_base + target->rows];
            if (type_code(v) != SCALAR && !hot::fresh_local(v)) goto multiple_assign_text;
        } else {
            goto multiple_assign_words;
        }
    }
    for (int64_t k = n - 1; k >= 0; --k) {
        const ValueDescriptor* const target = first + k;
        const double x = first[n + k].inl.d;
        if (target->type == (tw::NOT_OWNED | tw::TARGET | MAT)) {
            GlobalSymbolRecord* const rec = globals.at(uint64_t(target->rows));
            store_scalar(&rec->value, x);
            rec->kind = SCALAR;
        } else {
            store_scalar(&stack[fb->local_base + target->rows], x);
        }
    }
    sp = first - 1;
    ORVIK_NEXT();
}
multiple_assign_text:
    // (Out of line: the values' and the variables' tests and stores of a
    // text.)
    if (multiple_assign_texts(globals, stack, ctx->bounds, stack + int64_t(ctx->bounds->floor) + 1,
                              int64_t(e->b.u), ORVIK_CALL_DEPTH(),
                              returns_depth > 0 ? &returns[returns_depth - 1].shape : nullptr,
                              spare)) {
        sp = stack + int64_t(ctx->bounds->floor);
        ORVIK_NEXT();
    }
multiple_assign_words:
    if (e->a.u) goto cold;
    goto word_words;
assign_text:
    // A text of its own (a call's or an intrinsic's) stored by the
    // assignment into a plain variable: the one pair of
    // multiple_assign_texts, its target below it. (Here, out of the
    // assignment's way; a matrix goes to the words at once.)
    if ((type_code(sp) == STRING || type_code(sp) == STRARRAY) &&
        multiple_assign_texts(globals, stack, ctx->bounds, sp - 1, 1, ORVIK_CALL_DEPTH(),
                              returns_depth > 0 ? &returns[returns_depth - 1].shape : nullptr,
                              spare)) {
        sp -= 2;
        ORVIK_NEXT();
    }
    goto cold;
profiled_text_array_length:
    __attribute__((unused));
    {
    // The profiled runners' forms of text_array_length, text_join and
    // number_text (below): the same values, with ntos and strlen counted
    // and timed as intrinsic calls around the entry's work, as the executer
    // loop does around their words (which give the operator $+ no hook).
    // Only the profiled runners come here. (In a plain statement:
    // profiled_number_length, out of the handlers' way.)
    if (e->operands & NUMBER_MATRIX_PUSH) goto profiled_number_length;
    double* const block = single_length_block(sp, spare);
    if (!block) goto word_words;
    if constexpr (Hooks::collect) Hooks::template intrinsic_enter<STRLENTH>(way.record);
    store_single_length(sp, block);
    if constexpr (Hooks::collect) Hooks::intrinsic_leave(way.record);
    ORVIK_NEXT();
}
profiled_text_join:
    __attribute__((unused));
    {
    ValueDescriptor* const left = sp - 1;
    if (left <= floor || left <= unwinding || !join_single_texts(left, sp, spare, d->texts))
        goto word_words;
    sp = left;
    ORVIK_NEXT();
}
profiled_number_text:
    __attribute__((unused));
    {
    ValueDescriptor* const marker = sp - 1;
    char digits[16];
    const int n = marker <= floor || marker <= unwinding ? -1 : number_text_digits(marker, sp, digits);
    char* const block =
        n < 0 ? nullptr : static_cast<char*>(block_of_words(single_text_words(uint64_t(n)), spare));
    if (!block) goto word_words;
    if constexpr (Hooks::collect) Hooks::template intrinsic_enter<NTOS>(way.record);
    store_single_text_in(marker, block, digits, uint64_t(n));
    if constexpr (Hooks::collect) Hooks::intrinsic_leave(way.record);
    sp = marker;
    ORVIK_NEXT();
}
profiled_text_section:
    __attribute__((unused));
    {
    // The profiled runners' text_section (below), with strsect's call
    // counted and timed around the piece's store.
    ValueDescriptor* marker;
    strs::Text piece;
    if (!text_section_fits(sp, floor > unwinding ? floor : unwinding, &marker, &piece))
        goto word_words;
    auto* const block = static_cast<char*>(block_of_words(words_for_bytes(piece.n + 1), spare));
    if (!block) goto word_words;
    if constexpr (Hooks::collect) Hooks::template intrinsic_enter<STRSECT>(way.record);
    store_text_section(marker, piece, block, spare);
    if constexpr (Hooks::collect) Hooks::intrinsic_leave(way.record);
    sp = marker;
    ORVIK_NEXT();
}
floor_scalar:
    // floor of a scalar (WORD_FLOOR) above the statement's and the unwinding
    // floors, as the word makes it; a profiled run counts and times the
    // intrinsic's call around it, as the executer loop does around the word.
    if (sp <= floor || sp <= unwinding || type_code(sp) != SCALAR) goto word_words;
    if constexpr (Hooks::collect) Hooks::template intrinsic_enter<FLOOR>(way.record);
    sp->inl.d = std::floor(sp->inl.d);
    if constexpr (Hooks::collect) Hooks::intrinsic_leave(way.record);
    ORVIK_NEXT();
string_length : {
    // strlen of a string (WORD_STRLEN) above the statement's and the
    // unwinding floors: its length, and its own block freed (kept as the
    // spare), as the word leaves them; a profiled run counts and times the
    // intrinsic's call around it. Any other operand goes to the word.
    if (sp <= floor || sp <= unwinding) goto word_words;
    if ((sp->type & (tw::TYPE_MASK | tw::DATAFRAME | tw::TARGET)) != STRING) {
        if (single_text_array(sp)) {
            if constexpr (Hooks::collect) goto profiled_text_array_length;
            goto text_array_length;
        }
        // (A number matrix of the statement is the words' once made a
        // matrix: cold.)
        if (number_live) goto cold;
        goto word_words;
    }
    if constexpr (Hooks::collect) Hooks::template intrinsic_enter<STRLENTH>(way.record);
    const double length = sp->data && sp->cols > 0 ? double(sp->cols - 1) : 0.0;
    if (value_owns_data(sp)) free_or_keep(sp->data, sp->count, spare);
    store_scalar(sp, length);
    if constexpr (Hooks::collect) Hooks::intrinsic_leave(way.record);
    ORVIK_NEXT();
}
char_compare : {
    // strsect(t, p, 1) $== "c" (WORD_CHAR_COMPARE): where t holds a string
    // and p a whole position within it, the piece that strsect would make is
    // that one character, and the compare's truth is pushed as the words
    // leave it; any other operands (a position outside the text, a matrix of
    // texts, a string array, a dataframe) leave for the words, whose pushes
    // need room for four slots.
    const ValueDescriptor* const v =
        (e->operands & 3) == OPERAND_GLOBAL ? globals.record_value(e->source) : locals + e->source;
    if (!v || (v->type & (tw::TYPE_MASK | tw::DATAFRAME)) != STRING || sp + 4 >= full) goto cold;
    double x;
    if (!fused_position(ctx, globals, locals, e, x)) goto cold;
    const uint64_t length = v->data && v->cols > 0 ? uint64_t(v->cols) - 1 : 0;
    if (!(x >= 1.0 && x <= double(length)) || x != double(int64_t(x))) goto cold;
    // (A profiled run counts and times strsect's call around the read, as
    // the executer loop enters the intrinsic at its word and leaves it at
    // the next one.)
    if constexpr (Hooks::collect) Hooks::template intrinsic_enter<STRSECT>(way.record);
    const auto c = static_cast<const unsigned char*>(v->data)[int64_t(x) - 1];
    if constexpr (Hooks::collect) Hooks::intrinsic_leave(way.record);
    const bool same = c == (e->b.u & 0xff);
    ++sp;
    sp->type = tw::SCALAR_WORD;
    sp->inl.d = same != ((e->b.u & CHAR_COMPARE_NE) != 0) ? 1.0 : 0.0;
    if constexpr (Hooks::collect) goto profiled_string_next;
    ORVIK_NEXT();
}
marker_push:
    // An intrinsic's argument marker (WORD_MARKER), as the word pushes it (a
    // full stack is the word's to report); no hook of a profiled run takes
    // the word.
    if (sp >= full) goto word_words;
    ++sp;
    sp->type = tw::MARKER_WORD;
    sp->inl.u = e->b.u;
    ORVIK_NEXT();
string_constant:
    // A string constant's push (WORD_STRING_CONSTANT): a borrowed view of
    // the block's copy of its text, where the word makes a block of its own
    // (a full stack is the word's to report). Nothing frees or changes the
    // copy: a store or a procedure's result takes a copy of a borrowed
    // string, as of a global's.
    if (sp >= full) goto word_words;
    ++sp;
    sp->type = STRING | tw::BORROWED;
    sp->rows = 1;
    sp->count = e->b.u;
    sp->data = const_cast<uint64_t*>(d->texts.data()) + e->a.u;
    sp->cols = int64_t(e->source);
    if constexpr (Hooks::collect) goto profiled_string_next;
    ORVIK_NEXT();
string_equality : {
    // $== and $/= ($!=) of two strings (WORD_STRING_EQUALITY): equal when
    // their texts and lengths are, as the words compare them; the truth in
    // the left slot and each operand's own block freed, as the words leave
    // them. Any other operands go to the words.
    ValueDescriptor* const left = sp - 1;
    if (left <= floor || left <= unwinding || type_code(left) != STRING || type_code(sp) != STRING)
        goto word_words;
    const bool same = run_same_texts<Hooks>(left, sp);
    // (A block of its own, such as a string array's element that the
    // subscript copied, is kept as the spare for the next one.)
    if (value_owns_data(sp)) free_or_keep(sp->data, sp->count, spare);
    if (value_owns_data(left)) free_or_keep(left->data, left->count, spare);
    sp = left;
    sp->type = tw::SCALAR_WORD;
    sp->inl.d = same != ((e->b.u & CHAR_COMPARE_NE) != 0) ? 1.0 : 0.0;
    if constexpr (Hooks::collect) goto profiled_string_next;
    ORVIK_NEXT();
}
string_pair_equality : {
    // a $== b ($/=, $!=) of two variables (WORD_STRING_PAIR_EQUALITY): where
    // both hold strings, their texts compared where they lie and the truth
    // pushed, as the two pushes and the word leave it; anything else (a
    // variable that holds no string or was never assigned, a stack without
    // room for the two pushes) leaves for the words from the first push on.
    const ValueDescriptor* const left =
        (e->operands & 3) == OPERAND_GLOBAL ? globals.record_value(e->source) : locals + e->source;
    const ValueDescriptor* const right =
        ((e->operands >> 2) & 3) == OPERAND_GLOBAL ? globals.record_value(e->a.u) : locals + e->a.u;
    if (!left || !right || type_code(left) != STRING || type_code(right) != STRING ||
        left->rows == 0 || right->rows == 0 || sp + 2 >= full)
        goto cold;
    if constexpr (Hooks::collect) if (e + 1 == base + d->entries.size()) {
        // A profiled run at its block's last entry: the two pushes made
        // here, as their own entries make them, and the run left at the
        // compare's word. (Elsewhere it compares here, as the words do with
        // no hook.)
        *++sp = *left;
        *++sp = *right;
        pc = reinterpret_cast<const char*>(e->next) - COMPARE_WORD_BYTES;
        if (way.counts) counted_end(way);
        profiled_flush<Hooks>(way);
        if (synced < returns_depth) write_pending(ctx, returns, synced, returns_depth, running, d);
        if (e->has_line & MARK_DEFERRED) ctx->line = e->line;
        top_io = int(sp - stack);
        resume = {d, generation_now()};
        std::free(spare.block);
        return pc;
    }
    const bool same = run_same_texts<Hooks>(left, right);
    ++sp;
    sp->type = tw::SCALAR_WORD;
    sp->inl.d = same != ((e->b.u & CHAR_COMPARE_NE) != 0) ? 1.0 : 0.0;
    if constexpr (Hooks::collect) goto profiled_string_next;
    ORVIK_NEXT();
}
element_compare : {
    // sa[p] $== "text" (WORD_ELEMENT_COMPARE): where sa holds a string array
    // vector and p a whole position within it, the element's text is
    // compared with the constant where it lies and the truth pushed, as the
    // words leave it; anything else leaves for the words from the
    // reference's push on, whose pushes need room for three slots.
    const ValueDescriptor* const v =
        (e->operands & 3) == OPERAND_GLOBAL ? globals.record_value(e->source) : locals + e->source;
    // (A global that thread tasks replace is read by the words, whole.)
    if (!v || ((e->operands & 3) == OPERAND_GLOBAL && shared_stores::replaced(v)) ||
        !string_array_texts(v) || (v->rows != 1 && v->cols != 1) || sp + 3 >= full)
        goto cold;
    double x;
    if (!fused_position(ctx, globals, locals, e, x)) goto cold;
    const int64_t at = position_of(x);
    if (at < 1 || double(at) != x || uint64_t(at) > uint64_t(v->rows * v->cols)) goto cold;
    const auto* const entries = static_cast<const StringArrayEntry*>(v->data);
    const char* const area = reinterpret_cast<const char*>(entries + v->rows * v->cols);
    const uint64_t size = entries[at - 1].size ? entries[at - 1].size : 1;
    const char* const text = entries[at - 1].size ? area + entries[at - 1].offset : "";
    const bool same =
        size == uint64_t(e->alt) &&
        same_bytes(text, reinterpret_cast<const char*>(d->texts.data() + e->target), size);
    const bool holds = same != ((e->b.u & CHAR_COMPARE_NE) != 0);
    if constexpr (!Hooks::collect) {
        // An if that tests the truth alone at the statement's floor (the
        // next entry dispatches to branch_if with no markers of its own):
        // its branch taken here, as branch_if takes it, with no push of the
        // truth and no dispatch of that entry. (A compare is never its
        // block's last entry in this runner: word_words takes that one.)
        if (sp == floor && ORVIK_HANDLER_OF(e[1]) == &&branch_if) [[likely]] {
            ++e;
            if (holds) ORVIK_NEXT();
            e = base + e->target;
            ORVIK_DISPATCH();
        }
    }
    ++sp;
    sp->type = tw::SCALAR_WORD;
    sp->inl.d = holds ? 1.0 : 0.0;
    if constexpr (Hooks::collect) goto profiled_string_next;
    ORVIK_NEXT();
}
profiled_string_next:
    // (The string forms' way on in a profiled run: one copy of its dispatch
    // for the five.)
    __attribute__((unused));
    if constexpr (Hooks::collect) ORVIK_NEXT();
compare_cold:
    // The second of two joined compares, reached from the first at the
    // statement's floor, leaves the first one's outcome for the words' join.
    if ((e->operands & CHAINED) && sp == floor && sp < full) {
        ++sp;
        store_scalar(sp, (e->operands & CHAIN_AND) ? 1.0 : 0.0);
    }
    goto cold;
chain_lead_alone : {
    // The first of two joined compares that decides alone (false for and,
    // true for or) leaves the second unrun only where its operands are plain
    // scalars, whose compare the words would make without an error.
    const Entry* const second = e + 1;
    const unsigned right = (second->operands >> 2) & 3;
    if (!plain_operand(globals, locals, second->operands & 3, second->source) ||
        (right != OPERAND_CONSTANT && !plain_operand(globals, locals, right, second->a.u)))
        goto cold;
    ORVIK_BRANCH((e + 1)->operands & CHAIN_OR);
}
    ORVIK_LATE_THEN_KINDS(ORVIK_GLOBAL_THEN)
    ORVIK_LATE_THEN_KINDS(ORVIK_LOCAL_THEN)
    // (After the others, so that its size moves none of them: placed among
    // them, it made a loop of string calls 16 % slower on the clock with the
    // same instructions.)
local_copy : {
    // E_LOCAL_TARGET, E_LOCAL and E_ASSIGN with the conditions of each: room
    // for the two pushes, the value's slot above the bounds' floor, a plain
    // scalar value, and a target that frees nothing (a scalar, or the empty
    // matrix that its call gave it). The value is read where the local's
    // push reads it and stored where the store writes.
    const FrameBounds* fb = ctx->bounds;
    const ValueDescriptor* x = locals + e->b.u;
    ValueDescriptor* v = &stack[fb->local_base + e->a.u];
    if (store_interrupted(run_flag) ||
        (!ORVIK_STATEMENT_START() && (sp + 1 >= full || sp + 1 <= stack + int64_t(fb->floor))) ||
        type_code(x) != SCALAR || (type_code(v) != SCALAR && !hot::fresh_local(v)))
        goto cold;
    store_scalar(v, x->inl.d);
    ORVIK_NEXT();
}
marked_file_local_strlen:
    set_file_line(ctx, e);
    goto local_strlen;
marked_local_strlen:
    ctx->line = e->line;
local_strlen : {
    // E_LOCAL_TARGET, the push of a string local (a copy of its descriptor),
    // string_length's strlen and E_ASSIGN with the conditions of each: the
    // text's length, nothing freed (a string that the local owns, whose
    // copy the word would free, goes to the words), into a target that frees
    // nothing; a profiled run counts and times the intrinsic's call around
    // it, as at strlen's own entry.
    const FrameBounds* fb = ctx->bounds;
    const ValueDescriptor* const t = locals + e->alt;
    ValueDescriptor* const v = &stack[fb->local_base + e->source];
    if (store_interrupted(run_flag) ||
        (!ORVIK_STATEMENT_START() &&
         (sp + 2 >= full || sp + 1 <= stack + int64_t(fb->floor) || sp + 2 <= floor ||
          sp + 2 <= unwinding)) ||
        (t->type & (tw::TYPE_MASK | tw::DATAFRAME | tw::TARGET)) != STRING || t->rows == 0 ||
        value_owns_data(t) || (type_code(v) != SCALAR && !hot::fresh_local(v)))
        goto cold;
    if constexpr (Hooks::collect) Hooks::template intrinsic_enter<STRLENTH>(way.record);
    const double length = t->data && t->cols > 0 ? double(t->cols - 1) : 0.0;
    if constexpr (Hooks::collect) Hooks::intrinsic_leave(way.record);
    store_scalar(v, length);
    ORVIK_NEXT();
}
marked_file_frame_text:
    set_file_line(ctx, e);
    goto frame_text;
marked_frame_text:
    ctx->line = e->line;
frame_text : {
    // The frame entry's reserve, then string_constant's push of the text as
    // the call's first argument (room for both first: a full stack is the
    // words' to report).
    const int frame_index = ORVIK_FRAME_INDEX();
    if (sp + 1 >= full || frame_index > MAX_FRAME_INDEX) goto cold;
    CallFrame* f = &ctx->frames[frame_index + 1];
    f->top = f->base = int(sp - stack);
    f->record = int64_t(e->a.u);
    ++sp;
    sp->type = STRING | tw::BORROWED;
    sp->rows = 1;
    sp->count = e->b.u;
    sp->data = const_cast<uint64_t*>(d->texts.data()) + e->alt;
    sp->cols = int64_t(e->source);
    // (The text alone as the call's arguments: the call too, where it can,
    // in the plain run. A profiled run's call entry hands its call to the
    // hooks; the borrowing runner's keeps its code as it was.)
    if (!Hooks::collect && !Hooks::borrow && e->aux == FRAME_TEXT_CALL) goto frame_text_call;
    if constexpr (Hooks::collect && !Hooks::borrow) {
        if (e->aux == FRAME_TEXT_CALL) {
            // The profiled run's form: the same call, its state unwritten
            // as call_args' frames leave it, the hooks handed the call at the
            // call entry's site as that entry hands it (a callee that returns
            // the text's length answered as that entry answers it). A callee
            // answered by a compare of two texts and a run that counts its
            // block's entries take the call entry.
            const int unwritten = returns_depth - synced;
            const int top = int(sp - stack);
            CallSite* const cs = &call_site(sites, e->a.u);
            if (!way.to_counts && returns_depth < call_room &&
                hot::keep_few_for_call(ws, floor, stack + f->base) &&
                call_site_current(*cs, ws, globals, e->a.u, generation_now()) && cs->first &&
                !(cs->string_pair | cs->string_tail) && !counted_on(way, cs->callee) &&
                hot::arguments_fit(ws, stack, cs->target, f->base, top)) {
                const Entry* const call = e + 1;
                if (cs->text_length) {
                    // A callee that returns the text's length: the call
                    // entry's way in as its dispatch makes it, then its
                    // profiled length (the call entry's step), the reserved
                    // frame left uncounted; else that entry runs.
                    ORVIK_WRITE_PENDING();
                    const void* const own = profiled_enter<Hooks>(ctx, d, base, call, way, handlers);
                    if (const void* const next =
                            profiled_text_length<Hooks>(ws, ctx, way, d, *cs, call, int64_t(e->a.u),
                                                        stack + f->base, spare, handlers)) {
                        sp = stack + f->base + 1;
                        e = call + 1;
                        goto* next;
                    }
                    ++ctx->frame_index;
                    e = call;
                    goto* own;
                }
                const __m128i caller_loops = hot::loop_state(ctx);
                const ReturnShape shape{cs->results, false, false, cs->callee->loop_free};
                place_return(returns[returns_depth], d, call, floor, shape, call[1].handler, locals,
                             running, caller_loops);
                ORVIK_PROFILED_PLACE();
                next_top = hot::enter_frame<true>(ws, ctx, stack, top, f, cs->target, running,
                                                  caller_loops, ctx->call_depth + unwritten + 1,
                                                  !shape.kept_loops);
                ++returns_depth;
                sp = stack + next_top;
                running = f;
                floor = sp;
                locals = stack + f->base;
                ORVIK_PROFILED_SWITCH();
                const char* const first_word =
                    reinterpret_cast<const char*>(cs->target.block) + COMPILED_PROCEDURE_CODE;
                Hooks::call_at(ws, ctx, int64_t(e->a.u), first_word, call, way.record);
                profiled_called(ctx, way, d, cs->callee, cs->first, call);
                d = cs->callee;
                e = cs->first;
                base = d->entries.data();
                ORVIK_DISPATCH_CALLED();
            }
        }
    }
    ++ctx->frame_index;
    ORVIK_NEXT();
}
marked_file_global_add_local:
    set_file_line(ctx, e);
    goto global_add_local;
marked_global_add_local:
    ctx->line = e->line;
global_add_local : {
    // E_GLOBAL_UPDATE, the push of a scalar local, the operator and the
    // store (E_PLUS_ASSIGN, E_MINUS_ASSIGN) in one, with the conditions of
    // each, as E_GLOBAL_ADD_K's.
    if (store_interrupted(run_flag) ||
        (!ORVIK_STATEMENT_START() &&
         (sp + 3 >= full || sp + 1 <= stack + int64_t(ctx->bounds->floor) || sp + 2 <= floor)) ||
        e->a.u >= globals.bytes)
        goto cold;
    GlobalSymbolRecord* const rec = reinterpret_cast<GlobalSymbolRecord*>(globals.records + e->a.u);
    ValueDescriptor* const v = &rec->value;
    const ValueDescriptor* const l = locals + e->b.u;
    if (type_code(v) != SCALAR || type_code(l) != SCALAR) goto cold;
    update_scalar(v, e->aux ? v->inl.d - l->inl.d : sum_left(v->inl.d, l->inl.d));
    if (rec->kind != SCALAR) rec->kind = SCALAR;
    ORVIK_NEXT();
}
    // r = x op y of locals (E_LOCAL_OP): the conditions of E_LOCAL_TARGET,
    // the pushes, the operator (its left operand above the unwinding floor,
    // as the product's and the quotient's test it) and E_ASSIGN; x and y as
    // the operator's form takes them (any scalar for + - .* *, a plain one
    // for / and %). The operands are read where the pushes read them and the
    // result stored where the store writes.
#define ORVIK_LOCAL_OP(name, test, result)                                                         \
    local_op_##name : {                                                                            \
        const FrameBounds* fb = ctx->bounds;                                                       \
        const ValueDescriptor* const x = locals + e->alt;                                          \
        ValueDescriptor* const v = &stack[fb->local_base + e->source];                             \
        if (store_interrupted(run_flag) ||                                                         \
            (!ORVIK_STATEMENT_START() &&                                                           \
             (sp + 3 >= full || sp + 1 <= stack + int64_t(fb->floor) || sp + 2 <= floor ||         \
              sp + 2 <= unwinding)) ||                                                             \
            !(test) || (type_code(v) != SCALAR && !hot::fresh_local(v)))                           \
            goto cold;                                                                             \
        store_scalar(v, (result));                                                                 \
        ORVIK_NEXT();                                                                              \
    }
    // (ORVIK_Y, the right local's slot, is named only by the forms of two
    // locals: the constant forms hold their number where its slot would be.)
#define ORVIK_Y (locals + e->b.u)
#define ORVIK_ANY_PAIR (type_code(x) == SCALAR && type_code(ORVIK_Y) == SCALAR)
#define ORVIK_ANY_ONE (type_code(x) == SCALAR)
#define ORVIK_PLAIN_PAIR (x->type == tw::SCALAR_WORD && ORVIK_Y->type == tw::SCALAR_WORD)
#define ORVIK_PLAIN_ONE (x->type == tw::SCALAR_WORD)
    ORVIK_LOCAL_OP(plus, ORVIK_ANY_PAIR, sum_left(x->inl.d, ORVIK_Y->inl.d))
    ORVIK_LOCAL_OP(plus_k, ORVIK_ANY_ONE, sum_left(x->inl.d, e->b.d))
    ORVIK_LOCAL_OP(minus, ORVIK_ANY_PAIR, x->inl.d - ORVIK_Y->inl.d)
    ORVIK_LOCAL_OP(minus_k, ORVIK_ANY_ONE, x->inl.d - e->b.d)
    ORVIK_LOCAL_OP(dotmult, ORVIK_ANY_PAIR, product_left(x->inl.d, ORVIK_Y->inl.d))
    ORVIK_LOCAL_OP(dotmult_k, ORVIK_ANY_ONE, product_left(x->inl.d, e->b.d))
    ORVIK_LOCAL_OP(mult, ORVIK_ANY_PAIR, product_left(x->inl.d, ORVIK_Y->inl.d))
    ORVIK_LOCAL_OP(mult_k, ORVIK_ANY_ONE, product_left(x->inl.d, e->b.d))
    ORVIK_LOCAL_OP(div, ORVIK_PLAIN_PAIR, x->inl.d / ORVIK_Y->inl.d)
    ORVIK_LOCAL_OP(div_k, ORVIK_PLAIN_ONE, x->inl.d / e->b.d)
    ORVIK_LOCAL_OP(mod, ORVIK_PLAIN_PAIR, remainder_any(x->inl.d, ORVIK_Y->inl.d))
    ORVIK_LOCAL_OP(mod_k, ORVIK_PLAIN_ONE,
                   remainder_of(x->inl.d, e->b.d, (e->aux & MOD_WHOLE) != 0, e->a.u))
#undef ORVIK_Y
#undef ORVIK_ANY_PAIR
#undef ORVIK_ANY_ONE
#undef ORVIK_PLAIN_PAIR
#undef ORVIK_PLAIN_ONE
#undef ORVIK_LOCAL_OP
member : {
    // A member of a 1 x 1 structure that holds one real number, pushed as a
    // scalar: a scalar member, or a member of a 1 x 1 real matrix where its
    // statement stores plain arithmetic of it into a member (elsewhere the
    // words push the matrix, which intrinsics and stores tell from a
    // number); any other member, structure or path goes to the word.
    const double* x = nullptr;
    if (sp < full) {
        ValueDescriptor* st = e->aux ? locals + e->a.u : globals.value(e->a.u);
        // (A global that thread tasks replace is read by the words, whole.)
        if (st && !e->aux && shared_stores::replaced(st)) st = nullptr;
        if (StructMemberSlot* slot = st ? member_slot(st, e->b.u) : nullptr)
            if (slot->type == SCALAR || (e->operands & MEMBER_INTO_MEMBER))
                x = member_number(slot);
    }
    if (!x) goto cold;
    ++sp;
    sp->type = tw::SCALAR_WORD;
    sp->inl.d = *x;
    ORVIK_NEXT();
}
member_target:
    // The member's target as its word makes it (the store takes it:
    // store_member_scalar, or the words' store).
    if (sp >= full) goto cold;
    ++sp;
    sp->type = tw::NOT_OWNED | tw::TARGET | e->aux;
    sp->rows = int64_t(e->a.u);
    sp->pad_ = 0;
    sp->count = 1;
    sp->data = reinterpret_cast<void*>(uintptr_t(e->b.u));
    ORVIK_NEXT();
number_matrix : {
    // An entry of a plain statement whose fast form did not take its
    // operands: a push of a variable or member that holds a 1 x 1 real
    // matrix, an operator or a store of such a number matrix
    // (decoded_number_matrix.h), run here; anything else leaves for the
    // words with every number matrix made the words' 1 x 1 matrix first.
    const bool marked = (e->operands & NUMBER_MATRIX_PUSH) != 0;
    switch (e->op) {
    case E_GLOBAL:
    case E_LOCAL:
    case E_GLOBAL_UPDATE:
    case E_LOCAL_UPDATE: {
        const bool global = e->op == E_GLOBAL || e->op == E_GLOBAL_UPDATE;
        const bool update = e->op == E_GLOBAL_UPDATE || e->op == E_LOCAL_UPDATE;
        if (!marked || sp + update >= full || (global && shared_stores::active())) break;
        const ValueDescriptor* v = global ? globals.value(e->a.u) : locals + e->a.u;
        const double* x = v ? one_by_one_number(v) : nullptr;
        if (!x) break;
        // v = v + m and v = v - m of a member m, the usual reads of a
        // member into a sum: the three entries in one, where the store takes
        // the sum (else each entry as below).
        if constexpr (!Hooks::collect) {
            if (update && sp + 2 < full && e[1].op == E_MEMBER &&
                (e[1].operands & NUMBER_MATRIX_PUSH) && !e[1].has_line &&
                (e[2].op == E_PLUS_ASSIGN || e[2].op == E_MINUS_ASSIGN) && !e[2].has_line &&
                !store_interrupted(run_flag)) {
                ValueDescriptor* st = e[1].aux ? locals + e[1].a.u : globals.value(e[1].a.u);
                if (st && !(!e[1].aux && shared_stores::replaced(st)))
                    if (StructMemberSlot* slot = member_slot(st, e[1].b.u))
                        if (const double* y = member_number(slot);
                            y && !std::isnan(*x) && !std::isnan(*y)) {
                            sp[1].type = tw::NOT_OWNED | tw::TARGET | (global ? MAT : LMAT);
                            sp[1].rows = int64_t(e->a.u);
                            put_number_matrix(sp + 2,
                                              e[2].op == E_PLUS_ASSIGN ? *x + *y : *x - *y);
                            if (store_number_matrix(globals, stack, ctx->bounds,
                                                    ORVIK_CALL_DEPTH(), sp + 2)) {
                                e += 2;
                                ORVIK_NEXT();
                            }
                        }
            }
        }
        if (update) {
            ++sp;
            sp->type = tw::NOT_OWNED | tw::TARGET | (global ? MAT : LMAT);
            sp->rows = int64_t(e->a.u);
        }
        put_number_matrix(++sp, *x);
        number_live = true;
        ORVIK_NEXT();
    }
    case E_MEMBER: {
        if (!marked || sp >= full) break;
        ValueDescriptor* st = e->aux ? locals + e->a.u : globals.value(e->a.u);
        if (!st || (!e->aux && shared_stores::replaced(st))) break;
        StructMemberSlot* slot = member_slot(st, e->b.u);
        const double* x = slot && slot->type == MAT ? member_number(slot) : nullptr;
        if (!x) break;
        put_number_matrix(++sp, *x);
        number_live = true;
        ORVIK_NEXT();
    }
    case E_PLUS:
    case E_MINUS:
    case E_DOTMULT:
    case E_MULT: {
        double y;
        bool matrix;
        if (!number_live || sp - 1 <= floor || (e->op == E_MULT && sp - 1 <= unwinding) ||
            !number_operand(sp, &y, &matrix) ||
            !number_matrix_operate(NumberOp(e->op - E_PLUS), sp - 1, y, matrix))
            break;
        --sp;
        ORVIK_NEXT();
    }
    case E_PLUS_K:
    case E_MINUS_K:
    case E_MULT_K:
    case E_DOTMULT_K: {
        const NumberOp op = e->op == E_PLUS_K    ? NUMBER_PLUS
                            : e->op == E_MINUS_K ? NUMBER_MINUS
                            : e->op == E_MULT_K  ? NUMBER_MULT
                                                 : NUMBER_DOTMULT;
        if (!number_live || sp >= full || sp <= floor || (op == NUMBER_MULT && sp <= unwinding) ||
            !number_matrix_operate(op, sp, e->a.d, false))
            break;
        ORVIK_NEXT();
    }
    case E_ASSIGN:
        if (!number_live || store_interrupted(run_flag) ||
            !store_number_matrix(globals, stack, ctx->bounds, ORVIK_CALL_DEPTH(), sp))
            break;
        sp -= 2;
        number_live = sp > floor;
        ORVIK_NEXT();
    case E_PLUS_ASSIGN:
    case E_MINUS_ASSIGN:
    case E_PLUS_K_ASSIGN: {
        // The operator's result in place, put back as it was where the
        // store does not take it.
        const bool k = e->op == E_PLUS_K_ASSIGN;
        ValueDescriptor* const result = k ? sp : sp - 1;
        if (!number_live || store_interrupted(run_flag) || result <= floor || (k && sp >= full))
            break;
        const ValueDescriptor before = *result;
        double y = e->a.d;
        bool matrix = false;
        if (!k && !number_operand(sp, &y, &matrix)) break;
        if (!number_matrix_operate(e->op == E_MINUS_ASSIGN ? NUMBER_MINUS : NUMBER_PLUS, result, y,
                                   matrix))
            break;
        if (!store_number_matrix(globals, stack, ctx->bounds, ORVIK_CALL_DEPTH(), result)) {
            *result = before;
            break;
        }
        sp = result - 2;
        number_live = sp > floor;
        ORVIK_NEXT();
    }
    default:
        break;
    }
    if (number_live) {
        materialize_number_matrices(const_cast<ValueDescriptor*>(floor) + 1, sp);
        number_live = false;
    }
    goto cold_words;
}
text_array_length : {
    // strlen of a 1 x 1 string array (ntos's text of a number): its text's
    // length in a 1 x 1 matrix, as the word makes it (in the array's own
    // block where it owns it). (The plain runners' forms of these three
    // stand after the others, their work out of line, so that their code
    // moves none of the others'; the profiled runners' stand among the
    // string forms.)
    // In a plain statement (NUMBER_MATRIX_PUSH) the 1 x 1 matrix is carried
    // as a number matrix, for the statement's sums and store.
    if (e->operands & NUMBER_MATRIX_PUSH) {
        single_text_number_matrix(sp, spare);
        number_live = true;
        ORVIK_NEXT();
    }
    if (!single_text_length(sp, spare)) goto word_words;
    ORVIK_NEXT();
}
text_join : {
    // $+ of a 1 x 1 string array (ntos's text of a number) and another or a
    // string, above the statement's and the unwinding floors: the joined
    // 1 x 1 string array, as the word makes it; anything else goes to the
    // word.
    ValueDescriptor* const left = sp - 1;
    if (left <= floor || left <= unwinding || !join_single_texts(left, sp, spare, d->texts))
        goto word_words;
    sp = left;
    ORVIK_NEXT();
}
number_text : {
    // ntos of one whole number of a few digits, its marker above the
    // statement's and the unwinding floors: its 1 x 1 string array, as the
    // word makes it; anything else goes to the word.
    ValueDescriptor* const marker = sp - 1;
    if (marker <= floor || marker <= unwinding || !single_number_text(marker, sp, spare))
        goto word_words;
    sp = marker;
    ORVIK_NEXT();
}
text_section : {
    // strsect of a string and a plain position and length, its marker above
    // the statement's and the unwinding floors: the piece as a string of its
    // own, as the word makes it; anything else goes to the word.
    ValueDescriptor* const marker =
        text_section_in(sp, floor > unwinding ? floor : unwinding, spare);
    if (!marker) goto word_words;
    sp = marker;
    ORVIK_NEXT();
}
    // (The member entries stand past the others too, so that their code
    // moves none of the others'.)
marked_file_member_op:
    ctx->file_id = e->file;
marked_member_op:
    ctx->line = e->line;
member_op : {
    // Plain arithmetic of a member into a variable (E_MEMBER_OP): the
    // conditions of the target, the pushes (room for four) and the
    // operators (the left operands above the unwinding floor), the
    // operands read where the pushes read them (a global structure that
    // thread tasks replace is read by the words) and the result stored
    // where the store writes (run_member_op).
    // (A global variable only while no thread task runs: the words' stores
    // keep their rules for the values that the tasks share.)
    const FrameBounds* fb = ctx->bounds;
    ValueDescriptor* st = (e->aux & MEMBER_OP_LOCAL) ? locals + e->a.u : globals.value(e->a.u);
    if (st && !(e->aux & MEMBER_OP_LOCAL) && shared_stores::replaced(st)) st = nullptr;
    GlobalSymbolRecord* rec = nullptr;
    ValueDescriptor* v;
    if (e->aux & MEMBER_OP_GLOBAL) {
        rec = shared_stores::active() ? nullptr : globals.at(e->source);
        v = rec ? &rec->value : nullptr;
    } else {
        v = &stack[fb->local_base + e->source];
    }
    if (store_interrupted(run_flag) ||
        (!ORVIK_STATEMENT_START() &&
         (sp + 4 >= full || sp + 1 <= stack + int64_t(fb->floor) || sp + 2 <= floor ||
          sp + 2 <= unwinding)) ||
        !v || !run_member_op(e, v, rec, st, ORVIK_CALL_DEPTH(), stack, sp))
        goto cold;
    ORVIK_NEXT();
}
marked_file_member_update:
    ctx->file_id = e->file;
marked_member_update:
    ctx->line = e->line;
member_update : {
    // m = m op x of a member (E_MEMBER_UPDATE): the conditions of the
    // target, the pushes (room for four), the operators (the left operands
    // above the unwinding floor) and the store of a scalar into the member
    // (store_member_scalar's: a global's while no thread task runs, a
    // local's where it is its frame's own), then run_member_update.
    const FrameBounds* fb = ctx->bounds;
    ValueDescriptor* st;
    if (e->aux & MEMBER_OP_LOCAL) {
        st = &stack[fb->local_base + e->source];
        if (st->type != ixi::with_frame_owner(st->type, ORVIK_CALL_DEPTH())) st = nullptr;
    } else {
        st = shared_stores::active() ? nullptr : globals.value(e->source);
    }
    if (store_interrupted(run_flag) ||
        (!ORVIK_STATEMENT_START() &&
         (sp + 4 >= full || sp + 1 <= stack + int64_t(fb->floor) || sp + 2 <= floor ||
          sp + 2 <= unwinding)) ||
        !run_member_update(e, st, ctx->for_table, stack, sp))
        goto cold;
    ORVIK_NEXT();
}
#include "executer/decoded_run_text_length.inc"
#include "executer/decoded_run_borrowed.inc"
profiled_number_length:
    __attribute__((unused));
    // The profiled runners' strlen of a 1 x 1 string array in a plain
    // statement: its length carried as a number matrix, as the plain
    // runners' text_array_length carries it, strlen's call counted and timed
    // around it (profiled_number_text_length). (Here, after the other
    // handlers: among them, its code moved the profiled runners' and cost
    // other loops first-level instruction misses.)
    if constexpr (Hooks::collect) {
        profiled_number_text_length<Hooks>(sp, spare, way.record);
        number_live = true;
        ORVIK_NEXT();
    }
#undef ORVIK_LATE_THEN_KINDS
#undef ORVIK_GLOBAL_THEN
#undef ORVIK_LOCAL_THEN
#undef ORVIK_LEAF_PAIR_ASSIGN
#undef ORVIK_LEAF_PAIR_PUSH
#undef ORVIK_JUMP
#undef ORVIK_JUMP_BY
#undef ORVIK_LOOP_BACK
#undef ORVIK_STORE_MEMBER
#undef ORVIK_JUMPED
#undef ORVIK_ACC_FORMS
#undef ORVIK_BRANCH
#undef ORVIK_SEPARATE_JUMPS
#undef ORVIK_RETURN
#undef ORVIK_RUNNING_RECORD
#undef ORVIK_SWITCH_BLOCK
#undef ORVIK_NEXT
#undef ORVIK_NEXT_OR_ELEMENT_STEPS
#undef ORVIK_DISPATCH
#undef ORVIK_DISPATCH_CALLED
#undef ORVIK_HANDLER_OF
#undef ORVIK_STORE_INTO_BORROWED
#undef ORVIK_FIRST_HANDLER
#undef ORVIK_COUNTED_ENTER
#undef ORVIK_WRITE_PENDING
#undef ORVIK_CALL_DEPTH
#undef ORVIK_FRAME_INDEX
#undef ORVIK_PROFILED_SWITCH
#undef ORVIK_PROFILED_RETURNED
#undef ORVIK_PROFILED_BACK
#undef ORVIK_PROFILED_PLACE
generic:
cold:
    if (number_live || (e->operands & NUMBER_MATRIX_PUSH)) goto number_matrix;
cold_words:
    // (The entry left unrun counts no loop values: the words run them.)
    if constexpr (Hooks::collect) {
        if (way.counts) counted_end(way);
        if (way.last == e) way.loops -= d->profiled[size_t(e - base)].loop_values;
        profiled_flush<Hooks>(way);
    }
    if (synced < returns_depth) write_pending(ctx, returns, synced, returns_depth, running, d);
    if (e->has_line & MARK_DEFERRED) ctx->line = e->line;
    if (pushed == e) --sp;
    // A one-word entry whose word the run may call in place: its handler.
    if constexpr (!Hooks::collect) {
        if (e->then == E_WORD && in_place_words && pushed != e) {
            synced = returns_depth;
            goto run_word;
        }
    }
    if constexpr (Hooks::borrow && !Hooks::collect) {
        // Any other entry whose form did not apply (a fused statement on a
        // matrix, a store of a matrix into a procedure's local): its words
        // run one by one by their own handlers, as the executer loop would
        // run them from the entry's first word (where it stands unrun), and
        // the run goes on after them (run_entry_words, out of line: inlined,
        // it made GCC keep other helpers of this runner out of line).
        if (in_place_words) {
            const WordsRun run =
                run_entry_words(in_place_words, d, e, stack, int(sp - stack), full,
                                returns_depth > 0 ? &returns[returns_depth - 1].shape : nullptr);
            if (run.status != WORDS_UNRUN) {
                went_on = true;
                synced = returns_depth;
                pushed = nullptr;
                sp = stack + run.top;
                pc = run.pc;
                if (run.status == WORDS_NEXT) {
                    // (The borrowing runner's dispatch: ORVIK_DISPATCH is
                    // undefined here.)
                    ++e;
                    goto* handlers[e->dispatch];
                }
                if (run.status == WORDS_PAST && (e = entry_starting(d, pc)))
                    goto* handlers[e->dispatch];
                goto leave_at_pc;
            }
        }
    }
    if constexpr (Hooks::collect && Hooks::borrow) {
        // The same in the profiled borrowing runner, each word with the hooks
        // that the executer loop gives it (profiled_entry_words, out of
        // line), and on at the entry after them, entered as the one after
        // its entry before (through line's ORVIK_NEXT, the macros being
        // undefined here). Not after a loop's jump that found an interrupt:
        // the executer loop stops the run there.
        const ProfiledWords run =
            profiled_entry_words(interrupt_seen, d, e, way, stack, int(sp - stack), full,
                                 returns_depth > 0 ? &returns[returns_depth - 1].shape : nullptr);
        if (run.pc) {
            synced = returns_depth;
            pushed = nullptr;
            sp = stack + run.top;
            pc = run.pc;
            if (!run.entry) goto leave_at_pc;
            e = run.entry - 1;
            goto line;
        }
    }
    top_io = int(sp - stack);
    resume = {d, generation_now()};
    std::free(spare.block);
    return e->word;

leave_at_pc:
    // (Every way here has written the call states and, in a profiled run,
    // counted the loop values of the entry that ran.)
    top_io = int(sp - stack);
    resume = {};
    std::free(spare.block);
    return pc;
frame_text_call : {
    // The call entry after the text's push (E_CALL, whose call has the text
    // as its one argument), made here as that entry's fast call makes it,
    // where its checks hold: room for another call of the run, nothing
    // below the frame that borrows, a site current for the record with the
    // callee's decoded form, and the text fitting the callee's parameters.
    // The text is the block's own copy, borrowed: no mark is handed down,
    // and the return looks at the frame as after the call entry's call of a
    // string. Else the frame is counted as the frame entry counts it and the
    // call entry runs. (Here, past the run's end, out of the other handlers'
    // way: placed among them, it made a loop of nested calls of scalars 25 %
    // slower on the clock.)
    if constexpr (!Hooks::collect && !Hooks::borrow) {
        const int unwritten = returns_depth - synced;
        CallFrame* const f = ctx->frames + (ctx->frame_index + unwritten + 1);
        const int top = int(sp - stack);
        CallSite* const s = &call_site(sites, e->a.u);
        if (returns_depth < call_room && hot::keep_few_for_call(ws, floor, stack + f->base) &&
            call_site_current(*s, ws, globals, e->a.u, generation_now()) && s->first &&
            !(s->string_pair | s->string_tail) &&
            hot::arguments_fit(ws, stack, s->target, f->base, top)) {
            // A callee that returns the text's length: the length in the
            // text's slot, no frame (the reserved one left uncounted).
            if (s->text_length && text_length_call(ctx, e + 1, s->first, stack + f->base, spare)) {
                e += 2;
                goto* (Hooks::borrow ? handlers[e->dispatch] : e->handler);
            }
            const __m128i caller_loops = hot::loop_state(ctx);
            const ReturnShape shape{s->results, false, false, s->callee->loop_free};
            const void* const after = Hooks::borrow ? handlers[e[2].dispatch] : e[2].handler;
            place_return(returns[returns_depth], d, e + 1, floor, shape, after, locals, running,
                         caller_loops);
            next_top = hot::enter_frame<true>(ws, ctx, stack, top, f, s->target, running,
                                              caller_loops, ctx->call_depth + unwritten + 1,
                                              !shape.kept_loops);
            ++returns_depth;
            sp = stack + next_top;
            running = f;
            floor = sp;
            locals = stack + f->base;
            d = s->callee;
            e = s->first;
            base = d->entries.data();
            goto* (Hooks::borrow ? handlers[e->dispatch] : e->handler);
        }
    }
    ++ctx->frame_index;
    ++e;
    goto* (Hooks::borrow ? handlers[e->dispatch] : e->handler);
}
}
#if ORVIK_PINNED_RUN_REGISTERS
#undef e
#undef sp
#undef returns_depth
#endif
#undef ORVIK_PINNED_RUN_REGISTERS

} // namespace decoded
