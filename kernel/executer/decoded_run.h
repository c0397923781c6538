// The runner of the decoded form, inline in the executer loop: from the
// entry that starts at pc it runs entries for as long as each one's fast
// form applies, and returns the original position of the first word that
// needs its own handler (with the line markers before it already run).
// Every fast form does exactly what the word's handler does in that case;
// the conditions are tested before anything changes, so that leaving at a
// word leaves it unrun.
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
#include "profiler.h"
#include "indexing.h"
#include "indexing/index_internal.h"
#include "interrupt.h"
#include "ops/compare_rules.h"
#include "ops/operators.h"
#include "two_arg_frame.h"

namespace decoded {

using RelationDriver = int (*)(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*);
inline constexpr RelationDriver RELATION_DRIVERS[] = {op_eq, op_ne, op_lt, op_lte, op_gt, op_gte};

// Two scalar operands above the running statement's floor (the frame's top).
inline bool scalar_pair(const ValueDescriptor* sp, const ValueDescriptor* floor) {
    return sp - 1 > floor && type_code(sp) == SCALAR && type_code(sp - 1) == SCALAR;
}

// The interrupt test of the stores: the run's word (set by error and end
// statements; flag, which the run reads once and which points at a zero when
// the run has none) and the process-wide flag, both read, with one test.
// store_interrupted_here is the test always in place: for a handler that
// runs a store after its own work, where the call would keep fewer values
// in registers.
[[gnu::always_inline]] inline bool store_interrupted_here(int32_t* flag) {
    return (std::atomic_ref<int32_t>(*flag).load(std::memory_order_acquire) |
            g_interrupt_pending.load(std::memory_order_relaxed)) != 0;
}
inline bool store_interrupted(int32_t* flag) {
    return store_interrupted_here(flag);
}
// The run's interrupt word when its context has none.
inline int32_t no_interrupt_word = 0;

// A relation of two scalars: the ordered ones by their rule, as the driver
// applies it to two plain scalars; equality and inequality, and operands
// that carry more than a number, by the relation's driver itself (its scalar
// case cannot fail).
inline void relate(WorkspaceInfo* ws, uint16_t rel, ValueDescriptor* left, ValueDescriptor* right) {
    if (left->type == tw::SCALAR_WORD && right->type == tw::SCALAR_WORD) {
        const double a = left->inl.d, b = right->inl.d;
        switch (rel) {
        case REL_LT:
            left->inl.d = cmp::LtRule::test<false, false>(cmp::LtRule::ctx(ws, false), a, 0, b, 0);
            return;
        case REL_LTE:
            left->inl.d =
                cmp::LteRule::test<false, false>(cmp::LteRule::ctx(ws, false), a, 0, b, 0);
            return;
        case REL_GT:
            left->inl.d = cmp::GtRule::test<false, false>(cmp::GtRule::ctx(ws, false), a, 0, b, 0);
            return;
        case REL_GTE:
            left->inl.d =
                cmp::GteRule::test<false, false>(cmp::GteRule::ctx(ws, false), a, 0, b, 0);
            return;
        default:
            break;
        }
    }
    RELATION_DRIVERS[rel](ws, left, right);
}

// The remainder's rule (mod_rounded) for x % k. For a whole x and a whole k
// (whole_k, found at translation) below 2^52 in magnitude the rule's
// roundings change nothing and its fmod is exact, so the remainder of the
// integers (truncated, with the dividend's sign) is the same number, up to
// the sign of a zero result, which no use of it here can tell apart.
// With the divisor's factor (remainder_factor, E_MOD_K's b; 0 for none) the
// remainder of a 32-bit dividend takes two multiplications instead.
inline double remainder_of(double x, double k, bool whole_k, uint64_t factor = 0) {
    if (whole_k && x > -REMAINDER_LIMIT && x < REMAINDER_LIMIT) {
        const int64_t xi = static_cast<int64_t>(x), ki = static_cast<int64_t>(k);
        if (static_cast<double>(xi) == x) {
            // A 32-bit division where both fit (much faster than a 64-bit
            // one); a positive divisor keeps it from overflowing.
            if (ki > 0 && ki <= INT32_MAX && xi >= INT32_MIN && xi <= INT32_MAX)
                return factor ? remainder_by(int32_t(xi), factor, uint32_t(ki))
                              : static_cast<double>(int32_t(xi) % int32_t(ki));
            return static_cast<double>(xi % ki);
        }
    }
    return mod_rounded(&x, &k);
}

// The remainder's rule (mod_rounded) for x % k of any two numbers: for a
// whole x of 32 bits and a whole k from 1 to 2^31 - 1 the integers' own
// remainder, which is the same number (the rule's roundings change nothing,
// its fmod is exact, and a zero comes out as +0 from both); so too for a
// whole x below 2^52 in magnitude, by the 64-bit division.
inline double remainder_any(double x, double k) {
    const int32_t xi = _mm_cvttsd_si32(_mm_set_sd(x)), ki = _mm_cvttsd_si32(_mm_set_sd(k));
    if (double(ki) == k && ki > 0) {
        if (double(xi) == x) return double(xi % ki);
        if (x > -REMAINDER_LIMIT && x < REMAINDER_LIMIT) {
            const int64_t xl = static_cast<int64_t>(x);
            if (static_cast<double>(xl) == x) return static_cast<double>(xl % ki);
        }
    }
    return mod_rounded(&x, &k);
}

// a + b and a * b as the scalar operators' words compute them: when both
// are NaNs (two missing values) the result is a's, as the instruction with
// a as its destination gives it; the compiler, free to swap the operands of
// a sum or a product, could otherwise give b's.
[[gnu::always_inline]] inline double sum_left(double a, double b) {
    asm("addsd %1, %0" : "+x"(a) : "x"(b));
    return a;
}
[[gnu::always_inline]] inline double product_left(double a, double b) {
    asm("mulsd %1, %0" : "+x"(a) : "x"(b));
    return a;
}

// The value of an entry's in-place operand of kind (a global's record
// offset or a local's slot source) when it is a plain scalar, else null.
[[gnu::always_inline]] inline const ValueDescriptor*
plain_operand(const hot::GlobalRecords& globals, const ValueDescriptor* locals, unsigned kind,
              uint64_t source) {
    const ValueDescriptor* v =
        kind == OPERAND_GLOBAL ? globals.record_value(source) : locals + source;
    return v && v->type == tw::SCALAR_WORD ? v : nullptr;
}

// The pushes a fused statement makes above the statement's floor at most.
constexpr int STATEMENT_ROOM = 4;

// The statement-start facts for a stack top sp: it is the statement's floor,
// with room for STATEMENT_ROOM pushes above it, and the slot above it lies
// above the bounds' floor and the unwinding floor. Out of line: a run finds
// them once per floor.
[[gnu::noinline]] inline bool statement_facts(const ValueDescriptor* stack,
                                              const ValueDescriptor* sp,
                                              const ValueDescriptor* floor,
                                              const ValueDescriptor* full, const FrameBounds* fb,
                                              const ValueDescriptor* unwinding) {
    return sp == floor && sp + STATEMENT_ROOM < full && sp + 1 > stack + int64_t(fb->floor) &&
           sp + 1 > unwinding;
}

// The value of an entry's in-place operand of kind (as plain_operand's) in
// *x when it is a plain scalar: false when it is none.
[[gnu::always_inline]] inline bool plain_number(const hot::GlobalRecords& globals,
                                                const ValueDescriptor* locals, unsigned kind,
                                                uint64_t source, double* x) {
    const ValueDescriptor* v;
    if (kind == OPERAND_GLOBAL) {
        if (source >= globals.bytes) return false;
        v = &reinterpret_cast<const GlobalSymbolRecord*>(globals.records + source)->value;
    } else {
        v = locals + source;
    }
    *x = v->inl.d;
    return v->type == tw::SCALAR_WORD;
}

// The relation of class c (rel the entry's own) of two plain scalars: 1 true,
// 0 false, -1 when the words must find it (equality or inequality with a
// missing value). The ordered relations by their rule, equality and
// inequality of numbers that are not missing as the drivers find them.
template <CompareClass c>
[[gnu::always_inline]] inline int compare_class(WorkspaceInfo* ws, uint16_t rel, double a,
                                                double b) {
    if constexpr (c == CLASS_LT)
        return cmp::LtRule::test<false, false>(cmp::LtRule::ctx(ws, false), a, 0, b, 0) != 0;
    else if constexpr (c == CLASS_LTE)
        return cmp::LteRule::test<false, false>(cmp::LteRule::ctx(ws, false), a, 0, b, 0) != 0;
    else if constexpr (c == CLASS_GT)
        return cmp::GtRule::test<false, false>(cmp::GtRule::ctx(ws, false), a, 0, b, 0) != 0;
    else if constexpr (c == CLASS_GTE)
        return cmp::GteRule::test<false, false>(cmp::GteRule::ctx(ws, false), a, 0, b, 0) != 0;
    else {
        const uint64_t ua = cmp::bits(a), ub = cmp::bits(b);
        if (cmp::nan_class(ua) || cmp::nan_class(ub)) return -1;
        return cmp::same_number(ua, ub) == (rel == REL_EQ);
    }
}

// Whether type is a scalar's that owns nothing (a push of it needs no
// ownership mark): the common scalar word in one compare, then the general
// test.
[[gnu::always_inline]] inline bool plain_scalar_type(uint32_t type) {
    return type == tw::SCALAR_WORD ||
           ((type & tw::TYPE_MASK) == SCALAR && (type & (tw::BORROWED | tw::FRAME_OWNED)) != 0);
}

// Whether the slots first ... last (a call's arguments) all hold plain
// scalars: a call of such arguments is plain, as the call entries' calls are.
[[gnu::always_inline]] inline bool plain_arguments(const ValueDescriptor* first,
                                                   const ValueDescriptor* last) {
    bool plain = true;
    for (const ValueDescriptor* a = first; a <= last; ++a) plain &= plain_scalar_type(a->type);
    return plain;
}

// An entry's file and line markers made current in one copy: the entry's
// fields and the context's lie in the same order.
[[gnu::always_inline]] inline void set_file_line(ExecContext* ctx, const Entry* e) {
    static_assert(offsetof(ExecContext, line) == offsetof(ExecContext, file_id) + 4);
    static_assert(offsetof(Entry, line) == offsetof(Entry, file) + 4);
    std::memcpy(reinterpret_cast<char*>(ctx) + offsetof(ExecContext, file_id),
                reinterpret_cast<const char*>(e) + offsetof(Entry, file), 8);
}

// The line and file markers folded into an entry, as the words made them
// current.
inline void set_markers(ExecContext* ctx, const Entry* e) {
    ctx->line = e->line;
    if (e->has_line & MARK_FILE) ctx->file_id = e->file;
}

// A scalar stored into a slot, as the assignment and the element read leave
// it.
inline void store_scalar(ValueDescriptor* v, double x) {
    v->inl.d = x;
    v->type = tw::SCALAR_WORD;
    v->count = 0;
    v->data = nullptr;
    v->rows = 1;
    v->cols = 1;
}

// The global scalar that the assignment after a leaf call entry e takes the
// call's result into (to, the slot above the target at sp) at once: the
// assignment follows, no interrupt is pending, the target lies above the
// statement's floor and names a global that holds a scalar. Null otherwise.
[[gnu::always_inline]] inline GlobalSymbolRecord*
leaf_result_global(const Entry* e, const ValueDescriptor* sp, const ValueDescriptor* to,
                   const ValueDescriptor* floor, int32_t* run_flag,
                   const hot::GlobalRecords& globals) {
    if (e[1].op != E_ASSIGN || store_interrupted_here(run_flag) || to <= floor + 1) return nullptr;
    if (sp->type != (tw::NOT_OWNED | tw::TARGET | MAT)) return nullptr;
    GlobalSymbolRecord* const rec = globals.at(uint64_t(sp->rows));
    return rec && type_code(&rec->value) == SCALAR ? rec : nullptr;
}

// store_scalar for a slot that held a scalar: the number alone when the
// slot's other fields are those that store_scalar writes already (the
// common case of a variable that a loop updates), else all of them. The
// other fields are compared in two 16-byte loads; this function writes them
// 16 bytes at a time too, so that in a loop the loads never wait on
// narrower stores of its own.
[[gnu::always_inline]] inline void update_scalar(ValueDescriptor* v, double x) {
    static_assert(offsetof(ValueDescriptor, data) == offsetof(ValueDescriptor, count) + 8);
    static_assert(offsetof(ValueDescriptor, cols) == offsetof(ValueDescriptor, rows) + 8);
    const __m128i count_data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&v->count));
    const __m128i rows_cols = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&v->rows));
    const __m128i off = _mm_or_si128(count_data, _mm_xor_si128(rows_cols, _mm_set1_epi64x(1)));
    if (__builtin_expect(v->type == tw::SCALAR_WORD &&
                             _mm_movemask_epi8(_mm_cmpeq_epi8(off, _mm_setzero_si128())) == 0xFFFF,
                         1)) {
        v->inl.d = x;
        return;
    }
    v->inl.d = x;
    v->type = tw::SCALAR_WORD;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&v->count), _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&v->rows), _mm_set1_epi64x(1));
}

// Whether slot v holds a plain scalar with every field as update_scalar
// leaves it, so that a store of its number alone is the whole store.
[[gnu::always_inline]] inline bool plain_scalar_slot(const ValueDescriptor* v) {
    return v->type == tw::SCALAR_WORD && v->count == 0 && v->data == nullptr && v->rows == 1 &&
           v->cols == 1;
}

// The passes between two polls of the flags in the loops of accumulations
// (run_body_steps, accumulation_passes).
constexpr uint32_t ACC_POLL_PASSES = 1024;
// The poll of those loops: whether the flags are up, read when poll (1
// before the first pass) counts down to zero, so on the first pass and then
// once in ACC_POLL_PASSES.
[[gnu::always_inline]] inline bool flags_up_at_poll(uint32_t& poll, int32_t* flag) {
    if (--poll != 0) [[likely]]
        return false;
    poll = ACC_POLL_PASSES;
    return store_interrupted_here(flag);
}

// The number of passes left to a loop whose counter c, step and stop are
// whole numbers (a stop with a fraction counts as the whole number on its
// side) well inside the doubles' exact integers, where each step of the
// counter is exact, so that the counter passes stop after exactly that many
// steps: false for any other loop (a fraction in the counter or the step, a
// step of the other sign or none, a NaN or a number past 2^51). Counting
// the passes takes the compare of two doubles out of each pass, for an
// integer's: a pass then leaves more of a shared core's floating-point
// units to the thread beside it.
template <bool Up>
[[gnu::always_inline]] inline bool whole_passes(double c, double step, double stop, uint64_t& n) {
    constexpr double LIMIT = 2251799813685248.0; // 2^51
    if (!(Up ? step > 0 : step < 0) || !(std::fabs(c) <= LIMIT) ||
        !(std::fabs(step) <= LIMIT) || !(std::fabs(stop) <= LIMIT) || c != std::trunc(c) ||
        step != std::trunc(step))
        return false;
    const int64_t from = int64_t(c), by = int64_t(Up ? step : -step);
    const int64_t to = int64_t(Up ? std::floor(stop) : std::ceil(stop));
    const int64_t span = Up ? to - from : from - to;
    n = span < by ? 0 : by == 1 ? uint64_t(span) : uint64_t(span / by);
    return true;
}

// The passes of a counted loop from its counter c (left as the passes leave
// it): each pass steps the counter, polls the flags (flags_up_at_poll) and
// runs pass(c), the loop's work, for as long as the loop goes on; the passes
// are counted ahead where whole_passes can count them, else each pass
// compares the counter with stop. True when the loop ended (the counter
// past its stop), false when a flag stopped it before a pass's work; made
// counts the passes made.
template <class Pass>
[[gnu::always_inline]] inline bool loop_passes(double& c, double step, double stop, bool up,
                                               int32_t* flag, uint64_t& made, Pass pass) {
    uint32_t poll = 1;
    if (uint64_t left; up ? whole_passes<true>(c, step, stop, left)
                          : whole_passes<false>(c, step, stop, left)) [[likely]] {
        const uint64_t all = left;
        bool ended = true;
        for (; left; --left) {
            c += step;
            if (flags_up_at_poll(poll, flag)) [[unlikely]] {
                ended = false;
                break;
            }
            pass(c);
        }
        // (The step past stop that ends the loop, as the end test makes it.)
        if (ended) c += step;
        made += all - left;
        return ended;
    }
    for (;;) {
        c += step;
        if (up ? c > stop : stop > c) return true;
        if (flags_up_at_poll(poll, flag)) [[unlikely]]
            return false;
        ++made;
        pass(c);
    }
}

// One accumulation of a loop body that the body's last entry runs with the
// loop's step (steps_loop): the variable's number, the loop variable that it
// reads, and its term as counter * m + a, which for each operator is exactly
// the number that the operator makes (a times 1 is a; -0.0 added to a number
// leaves it as it is, a zero's sign too).
struct BodyLane {
    double* value;
    const double* counter;
    double m, a;
    bool minus;
};

// The loop of a body of N accumulations (lanes, in the body's order; lane j
// subtracts where bit j of MINUS is set) after a pass that made every test of
// their entries: the step as its handler runs it, then the accumulations, for
// as long as the loop goes on, the counter and the sums kept in registers and
// stored when the passes stop. The flags (the jump's and the stores', read at
// once) are polled on the first pass and then once in ACC_POLL_PASSES, as an
// accumulation's loop polls them (accumulation_passes): a flag raised during
// the passes is seen a few microseconds later at most, as if it had come a
// moment later. A lane whose loop variable is an outer loop's reads it once:
// these passes change only their own loop's counter. The variables hold the
// plain scalars that the pass stored, so that only their numbers change.
// True when the loop has ended; false when a flag is up, with the step made
// and the body's first accumulation next.
template <size_t N, unsigned MINUS>
[[gnu::noinline]] bool run_body_steps(ForLoopEntry* loop, int32_t* flag, const BodyLane* in) {
    return [&]<size_t... J>(std::index_sequence<J...>) {
        // (One copy of the work per lane, with its operator fixed, so that
        // the lanes and the sums live in registers and no lane branches.)
        BodyLane lanes[N] = {in[J]...};
        double sums[N] = {*in[J].value...};
        const bool own[N] = {(in[J].counter == &loop->counter)...};
        const double outer[N] = {(own[J] ? 0.0 : *in[J].counter)...};
        const double step = loop->step;
        double c = loop->counter;
        uint64_t made = 0;
        const bool ended = loop_passes(c, step, loop->stop, step > 0, flag, made, [&](double at) {
            (
                [&] {
                    const double t = (own[J] ? at : outer[J]) * lanes[J].m + lanes[J].a;
                    sums[J] = ((MINUS >> J) & 1) ? sums[J] - t : sums[J] + t;
                }(),
                ...);
        });
        loop->counter = c;
        ((*lanes[J].value = sums[J]), ...);
        return ended;
    }(std::make_index_sequence<N>{});
}

// run_body_steps of N lanes by the lanes' operators (bit j: lane j subtracts).
using BodyLoop = bool (*)(ForLoopEntry*, int32_t*, const BodyLane*);
template <size_t N>
inline constexpr auto body_loops = []<unsigned... M>(std::integer_sequence<unsigned, M...>) {
    return std::array<BodyLoop, sizeof...(M)>{&run_body_steps<N, M>...};
}(std::make_integer_sequence<unsigned, 1u << N>{});

// How run_body ended: its tests failed (the loop's step runs as an entry),
// the loop ended, or a flag is up before the body's first accumulation.
enum BodyRun { BODY_NOT_TAKEN, BODY_ENDED, BODY_FLAGGED };

// The loop of a body of n accumulations from first on (steps_loop), after the
// pass of its last: each of the others is tested as its handler tests it (the
// stack top sp is the same for all; at_start: it is the statement's floor
// with the facts that ORVIK_STATEMENT_START finds), with its variable a plain
// scalar of its own (no two the same), as its handler's pass leaves it; then
// the line that a pass of the words leaves current (the last of the body's
// markers), and run_body_steps. Out of line, so that the runner's own paths
// keep their registers.
[[gnu::noinline]] inline BodyRun run_body(ExecContext* ctx, const hot::GlobalRecords& globals,
                                          ValueDescriptor* stack, const ValueDescriptor* locals,
                                          const Entry* first, size_t n, int32_t* flag,
                                          bool at_start, const ValueDescriptor* sp,
                                          const ValueDescriptor* floor,
                                          const ValueDescriptor* full,
                                          const ValueDescriptor* unwinding) {
    const FrameBounds* const fb = ctx->bounds;
    ForLoopEntry* const loops = ctx->for_table;
    BodyLane lanes[STEPPED_BODY];
    const Entry* marked = nullptr;
    if (n < 2 || n > STEPPED_BODY || !loops) return BODY_NOT_TAKEN;
    for (size_t j = 0; j < n; ++j) {
        const Entry* const b = first + j;
        const uint32_t inner = b->aux >> 1;
        if (!at_start && (sp + 3 >= full || sp + 1 <= stack + int64_t(fb->floor) ||
                          sp + 2 <= floor || (inner == 4 && sp + 3 <= unwinding)))
            return BODY_NOT_TAKEN;
        ValueDescriptor* v;
        if (b->op == E_GLOBAL_ACC) {
            if (b->a.u >= globals.bytes) return BODY_NOT_TAKEN;
            GlobalSymbolRecord* const rec =
                reinterpret_cast<GlobalSymbolRecord*>(globals.records + b->a.u);
            if (rec->kind != SCALAR) return BODY_NOT_TAKEN;
            v = &rec->value;
        } else {
            v = &stack[fb->local_base + b->a.u];
            if (v != locals + b->a.u) return BODY_NOT_TAKEN;
        }
        if (!plain_scalar_slot(v)) return BODY_NOT_TAKEN;
        for (size_t i = 0; i < j; ++i)
            if (lanes[i].value == &v->inl.d) return BODY_NOT_TAKEN;
        const double k = b->b.d;
        lanes[j] = {&v->inl.d, &loops[b->target].counter, inner >= 3 ? k : 1.0,
                    inner == 1   ? k
                    : inner == 2 ? -k
                                 : -0.0,
                    bool(b->aux & 1)};
        if (b->has_line) marked = b;
    }
    if (marked) ctx->line = marked->line;
    unsigned minus = 0;
    for (size_t j = 0; j < n; ++j) minus |= unsigned(lanes[j].minus) << j;
    ForLoopEntry* const loop = &loops[ctx->for_level];
    static_assert(STEPPED_BODY == 4);
    const bool ended = n == 2   ? body_loops<2>[minus](loop, flag, lanes)
                       : n == 3 ? body_loops<3>[minus](loop, flag, lanes)
                                : body_loops<4>[minus](loop, flag, lanes);
    return ended ? BODY_ENDED : BODY_FLAGGED;
}

// The term that E_GLOBAL_ACC and E_LOCAL_ACC add or subtract: the loop
// variable of level target, with the constant b by the inner operator
// (aux >> 1).
inline double accumulated_term(const ExecContext* ctx, const Entry* e, uint32_t inner) {
    double t = ctx->for_table && uint32_t(e->target) < uint32_t(FOR_LOOP_TABLE_ENTRIES)
                   ? ctx->for_table[e->target].counter
                   : -1.0;
    switch (inner) {
    case 1:
        t += e->b.d;
        break;
    case 2:
        t -= e->b.d;
        break;
    case 3:
    case 4:
        t *= e->b.d;
        break;
    default:
        break;
    }
    return t;
}

// The real matrix that an indexed reference of a global or a local names,
// when it is no dataframe and holds its elements; else null.
inline const ValueDescriptor* element_variable(const hot::GlobalRecords& globals,
                                               ValueDescriptor* stack, const FrameBounds* fb,
                                               const ValueDescriptor* ref) {
    if ((ref->type & tw::TARGET) || !(ref->type & tw::REFERENCE)) return nullptr;
    const ValueDescriptor* var;
    if (type_code(ref) == MAT)
        var = globals.value(uint64_t(ref->rows));
    else if (type_code(ref) == LMAT)
        var = &stack[fb->local_base + ref->rows];
    else
        return nullptr;
    if (!var || type_code(var) != MAT || value_is_complex(var) || value_is_dataframe(var) ||
        !var->data)
        return nullptr;
    return var;
}

// A subscript's position: truncate_to_int64 of x (NaN and values out of
// range give INT64_MIN), which the processor's conversion is on x86-64.
[[gnu::always_inline]] inline int64_t position_of(double x) {
#if defined(__x86_64__)
    return _mm_cvttsd_si64(_mm_set_sd(x));
#else
    return truncate_to_int64(x);
#endif
}

// Whether the positions r and c (of position_of) lie within the rows and
// columns of the matrix var: both at least 1 and at most its extent.
[[gnu::always_inline]] inline bool within(const ValueDescriptor* var, int64_t r, int64_t c) {
    return uint64_t(r) - 1 < uint64_t(var->rows) && uint64_t(c) - 1 < uint64_t(var->cols);
}

// The global record at offset, a whole record's that the table holds (the
// translator checked the first, the caller the second: offset below
// globals.bytes).
[[gnu::always_inline]] inline GlobalSymbolRecord* held_record(const hot::GlobalRecords& globals,
                                                              uint64_t offset) {
    return reinterpret_cast<GlobalSymbolRecord*>(globals.records + offset);
}

// Whether var is a real matrix that is no dataframe and holds its elements.
[[gnu::always_inline]] inline bool plain_real_matrix(const ValueDescriptor* var) {
    return (var->type & (tw::TYPE_MASK | tw::COMPLEX | tw::DATAFRAME)) == MAT && var->data;
}

// The element of a loop store entry e (E_STORE_ELEMENT_LOOPS and its value
// form): the real matrix variable that the target names (a global record the
// table holds, or a local not shared with the caller), at the positions of
// the loop variables of levels target and alt within its extent; null when
// the words must store it.
[[gnu::always_inline]] inline double* stored_element(const hot::GlobalRecords& globals,
                                                     ValueDescriptor* stack, const FrameBounds* fb,
                                                     int call_depth, const ForLoopEntry* loops,
                                                     const Entry* e) {
    ValueDescriptor* var;
    if (e->operands == OPERAND_GLOBAL) {
        if (e->source >= globals.bytes) return nullptr;
        var = &held_record(globals, e->source)->value;
    } else {
        var = &stack[fb->local_base + e->source];
        if (ixi::shared_for_write(var->type, call_depth)) return nullptr;
    }
    const int64_t r = position_of(loops[e->target].counter);
    const int64_t c = position_of(loops[e->alt].counter);
    if (!plain_real_matrix(var) || !within(var, r, c)) return nullptr;
    return static_cast<double*>(var->data) + ((r - 1) * var->cols + (c - 1));
}

// store_deferred_element inline, with the run's global records: the store of
// the plain scalar value into the element that the deferred subscript below
// it names, of the real matrix variable that the target below that names.
// False, with nothing changed, when the general store must take it.
// The store of the plain scalar value into the element of a real vector
// variable (no dataframe) at the one position that the deferred subscript
// below it holds (set_deferred_position), as store_deferred_element stores
// an element of two positions: false, with nothing changed, when the
// general store must take it.
[[gnu::always_inline]] inline bool store_position(const hot::GlobalRecords& globals,
                                                  ValueDescriptor* stack, const FrameBounds* fb,
                                                  int call_depth, const ValueDescriptor* value) {
    const ValueDescriptor* index = value - 1;
    const ValueDescriptor* target = value - 2;
    if (target <= stack + int64_t(fb->floor) || value->type != tw::SCALAR_WORD) return false;
    ValueDescriptor* var;
    if (target->type == (tw::NOT_OWNED | tw::TARGET | tw::REFERENCE | MAT)) {
        GlobalSymbolRecord* rec = globals.at(uint64_t(target->rows));
        if (!rec) return false;
        var = &rec->value;
    } else if (target->type == (tw::NOT_OWNED | tw::TARGET | tw::REFERENCE | LMAT)) {
        var = &stack[fb->local_base + target->rows];
        if (ixi::shared_for_write(var->type, call_depth)) return false;
    } else {
        return false;
    }
    if (!plain_real_matrix(var) || (var->rows != 1 && var->cols != 1) ||
        uint64_t(index->rows) - 1 >= uint64_t(var->rows * var->cols))
        return false;
    static_cast<double*>(var->data)[index->rows - 1] = value->inl.d;
    return true;
}

[[gnu::always_inline]] inline bool store_element(const hot::GlobalRecords& globals,
                                                 ValueDescriptor* stack, const FrameBounds* fb,
                                                 int call_depth, const ValueDescriptor* value) {
    if (is_deferred_position(value - 1))
        return store_position(globals, stack, fb, call_depth, value);
    return ixi::store_deferred_element_with(
        [&globals](uint64_t offset) { return globals.at(offset); }, stack, fb, call_depth,
        value - stack);
}

// One step of an element loop (run_element_steps, profiled_element_steps):
// the loop's step as its handler runs it, then one poll of the flags (the
// jump's and the store's, read at once), then the positions of the loop
// variables row and col, tested within rows and cols. The element's offset
// in the matrix's data, or ELEMENT_LOOP_ENDED, or ELEMENT_LOOP_LEAVES when a
// flag is up or a position lies outside.
constexpr int64_t ELEMENT_LOOP_ENDED = -1, ELEMENT_LOOP_LEAVES = -2;
[[gnu::always_inline]] inline int64_t element_loop_step(ForLoopEntry* loop, double& c,
                                                        double step, double stop, int32_t* flag,
                                                        const double* row, const double* col,
                                                        uint64_t rows, uint64_t cols) {
    c += step;
    loop->counter = c;
    // (Two branches, as the step's handler tests them.)
    if (step > 0) {
        if (c > stop) return ELEMENT_LOOP_ENDED;
    } else if (stop > c) {
        return ELEMENT_LOOP_ENDED;
    }
    if (store_interrupted_here(flag)) [[unlikely]]
        return ELEMENT_LOOP_LEAVES;
    const int64_t r = position_of(*row), k = position_of(*col);
    if (uint64_t(r) - 1 >= rows || uint64_t(k) - 1 >= cols) [[unlikely]]
        return ELEMENT_LOOP_LEAVES;
    return (r - 1) * int64_t(cols) + (k - 1);
}

// The loop of an element store or update that is its loop's whole body
// (steps_element), after a pass that made every test of its entry: each
// step (element_loop_step) and pass on the element of the matrix whose
// elements data holds, for as long as the loop goes on.
// Nothing but this loop runs meanwhile, so the matrix keeps its shape, its
// elements and its ownership, and the stack, the loop table and the
// variables stay where the pass found them. True when the loop has ended;
// false when a flag is up or a position lies outside, with the step made and
// the entry's pass next.
template <class Pass>
[[gnu::noinline]] bool run_element_steps(ForLoopEntry* loop, int32_t* flag, const double* row,
                                         const double* col, double* data, uint64_t rows,
                                         uint64_t cols, Pass pass) {
    const double step = loop->step, stop = loop->stop;
    double c = loop->counter;
    for (;;) {
        const int64_t at = element_loop_step(loop, c, step, stop, flag, row, col, rows, cols);
        if (at < 0) return at == ELEMENT_LOOP_ENDED;
        pass(data + at);
    }
}

// The matrix variable of an element entry: a global's record value (at
// offset, which the entry's first pass found the table to hold) or the
// local in slot offset of the running frame.
[[gnu::always_inline]] inline ValueDescriptor* element_matrix(const hot::GlobalRecords& globals,
                                                              ValueDescriptor* stack,
                                                              const FrameBounds* fb, bool global,
                                                              uint64_t offset) {
    return global ? &held_record(globals, offset)->value : &stack[fb->local_base + offset];
}
// The matrix whose elements element entry e stores or reads (its source),
// and the scalar variable that an update adds them into (its target).
[[gnu::always_inline]] inline ValueDescriptor* element_source(const hot::GlobalRecords& globals,
                                                              ValueDescriptor* stack,
                                                              const FrameBounds* fb,
                                                              const Entry* e) {
    const uint32_t kind = e->op == E_UPDATE_ELEMENT_LOOPS ? e->operands >> 2 : e->operands;
    return element_matrix(globals, stack, fb, kind == OPERAND_GLOBAL, e->source);
}
[[gnu::always_inline]] inline ValueDescriptor* element_sum(const hot::GlobalRecords& globals,
                                                           ValueDescriptor* stack,
                                                           const FrameBounds* fb, const Entry* e) {
    return element_matrix(globals, stack, fb, (e->operands & 3) == OPERAND_GLOBAL, e->a.u);
}

// run_element_steps for the element entry e after its pass (the entry's
// handler made every test and stored its element): its value's form picks
// the loop's pass, so that each loop makes its own operator without a test.
[[gnu::noinline]] inline bool element_steps(ExecContext* ctx, const hot::GlobalRecords& globals,
                                            ValueDescriptor* stack, const Entry* e,
                                            int32_t* flag) {
    ForLoopEntry* const loops = ctx->for_table;
    ForLoopEntry* const loop = &loops[ctx->for_level];
    const double* const row = &loops[e->target].counter;
    const double* const col = &loops[e->alt].counter;
    if (e->op == E_UPDATE_ELEMENT_LOOPS) {
        const ValueDescriptor* const var = element_source(globals, stack, ctx->bounds, e);
        // (The pass stored a plain scalar in the sum: only its number
        // changes.)
        double* const sum = &element_sum(globals, stack, ctx->bounds, e)->inl.d;
        double* const data = static_cast<double*>(var->data);
        const uint64_t rows = uint64_t(var->rows), cols = uint64_t(var->cols);
        if (e->aux)
            return run_element_steps(loop, flag, row, col, data, rows, cols,
                                     [sum](const double* x) { *sum = *sum - *x; });
        return run_element_steps(loop, flag, row, col, data, rows, cols,
                                 [sum](const double* x) { *sum = *sum + *x; });
    }
    const ValueDescriptor* const var = element_source(globals, stack, ctx->bounds, e);
    double* const data = static_cast<double*>(var->data);
    const uint64_t rows = uint64_t(var->rows), cols = uint64_t(var->cols);
    auto steps = [&](auto pass) {
        return run_element_steps(loop, flag, row, col, data, rows, cols, pass);
    };
    const double* const x = &loops[e->a.u].counter;
    if (e->op == E_STORE_ELEMENT_LOOPS_VALUE) {
        if (e->aux) return steps([k = e->b.d](double* at) { *at = k; });
        return steps([x](double* at) { *at = *x; });
    }
    const uint32_t kind = e->aux & 3;
    if (e->aux & 4) {
        const double k = e->b.d;
        if (kind == 0) return steps([x, k](double* at) { *at = *x + k; });
        if (kind == 1) return steps([x, k](double* at) { *at = *x - k; });
        return steps([x, k](double* at) { *at = *x * k; });
    }
    const double* const y = &loops[e->b.u].counter;
    if (kind == 0) return steps([x, y](double* at) { *at = *x + *y; });
    if (kind == 1) return steps([x, y](double* at) { *at = *x - *y; });
    return steps([x, y](double* at) { *at = *x * *y; });
}

// element_steps for a profiled run, which also counts in passes the passes
// that stored or added an element: one loop for every form of the entry,
// which picks its operator at each pass (a profiled run's loop need not be
// as fast as the plain run's, and its code stays in the profiled runs' own
// text, away from the plain runner's).
[[gnu::noinline]] ORVIK_PROFILED_TEXT static inline bool
profiled_element_steps(ExecContext* ctx, const hot::GlobalRecords& globals, ValueDescriptor* stack,
                       const Entry* e, int32_t* flag, uint64_t& passes) {
    ForLoopEntry* const loops = ctx->for_table;
    ForLoopEntry* const loop = &loops[ctx->for_level];
    const double* const row = &loops[e->target].counter;
    const double* const col = &loops[e->alt].counter;
    const bool update = e->op == E_UPDATE_ELEMENT_LOOPS;
    const ValueDescriptor* const var = element_source(globals, stack, ctx->bounds, e);
    // (The update's pass stored a plain scalar in its sum: only its number
    // changes.)
    double* const sum = update ? &element_sum(globals, stack, ctx->bounds, e)->inl.d : nullptr;
    double* const data = static_cast<double*>(var->data);
    const uint64_t rows = uint64_t(var->rows), cols = uint64_t(var->cols);
    const double step = loop->step, stop = loop->stop;
    double c = loop->counter;
    for (;;) {
        const int64_t offset = element_loop_step(loop, c, step, stop, flag, row, col, rows, cols);
        if (offset < 0) return offset == ELEMENT_LOOP_ENDED;
        ++passes;
        double* const at = data + offset;
        if (update) {
            *sum = e->aux ? *sum - *at : sum_left(*sum, *at);
        } else if (e->op == E_STORE_ELEMENT_LOOPS_VALUE) {
            *at = e->aux ? e->b.d : loops[e->a.u].counter;
        } else {
            const uint32_t kind = e->aux & 3;
            const double x = loops[e->a.u].counter;
            const double y = (e->aux & 4) ? e->b.d : loops[e->b.u].counter;
            *at = kind == 0 ? x + y : kind == 1 ? x - y : x * y;
        }
    }
}

// The procedures that a thread's calls reached lately, by their record
// offset: what the call checks of the record and its block (kept while the
// record holds the same block under the same type word and no code has
// changed, the cache's generation), its result count and the decoded entry
// of its first word.
struct CallSite {
    uint64_t generation = 0; // 0: empty
    hot::CallTarget target{};
    int results = 0;
    const Block* callee = nullptr;
    const Entry* first = nullptr;
};
constexpr size_t CALL_SITES = 16;
inline thread_local CallSite call_sites[CALL_SITES];

inline CallSite& call_site(CallSite* sites, uint64_t offset) {
    return sites[(offset >> 6) % CALL_SITES];
}

// The site's target, renewed when the record, its block or its type word
// are not those it holds or code has changed since: false when the fast
// call cannot run the record's procedure.
inline bool call_site_current(CallSite& c, WorkspaceInfo* ws, const hot::GlobalRecords& globals,
                              uint64_t offset, uint64_t now) {
    const GlobalSymbolRecord* rec = globals.at(offset);
    if (rec && rec == c.target.record && c.generation == now && rec->value.data == c.target.block &&
        rec->value.type == c.target.word)
        return true;
    c.generation = 0;
    if (!hot::call_target(ws, offset, &c.target)) return false;
    c.results = int((c.target.word >> proctw::RETURNS_SHIFT) & proctw::COUNT_MASK);
    c.callee = nullptr;
    c.first = nullptr;
    c.generation = now;
    return true;
}

// The operator of argument p (with its constant) on the value x of its
// variable, as a push of it would in slot: false when it refuses.
[[gnu::always_inline]] inline bool argument_operator(const ArgPush& p,
                                                     const ValueDescriptor* stack,
                                                     const ValueDescriptor* slot, double& x) {
    if (p.op == ARG_AS_IS) return true;
    if (p.op == ARG_PLUS) {
        x += p.k;
    } else if (p.op == ARG_MINUS) {
        x -= p.k;
    } else if (p.op == ARG_DOTMULT) {
        x *= p.k;
    } else {
        // The product, quotient and remainder keep their left operand above
        // the unwinding floor.
        if (slot <= stack + int32_t(uint32_t(stack[0].count))) return false;
        if (p.op == ARG_MULT)
            x *= p.k;
        else if (p.op == ARG_DIVIDE)
            x /= p.k;
        else
            x = remainder_any(x, p.k);
    }
    return true;
}

// Makes the argument or result p of an entry in slot, as the words that push
// it would: false when its variable holds no plain scalar or it needs what
// the words' own handlers do (slot may then hold anything; nothing else has
// changed). A variable's scalar comes without the data pointer that its slot
// may have left behind (a scalar is inline and uses none), so that a frame
// of such arguments holds no data.
[[gnu::always_inline]] inline bool make_argument(const hot::GlobalRecords& globals,
                                                 const ExecContext* ctx,
                                                 const ValueDescriptor* stack,
                                                 const ValueDescriptor* locals, const ArgPush& p,
                                                 ValueDescriptor* slot) {
    // Tests in the order of the kinds' frequency: a predicted branch each,
    // where a table jump costs more than the push itself.
    const ValueDescriptor* value;
    if (p.kind == ARG_LOCAL) {
        if (type_code(value = locals + p.source) != SCALAR) return false;
        hot::put_scalar(slot, value);
        if (value_owns_data(slot)) return false;
        slot->data = nullptr;
    } else if (p.kind == ARG_GLOBAL) {
        // (decode_argument made the offset a whole record's.)
        if (!(value = globals.record_value(p.source)) || type_code(value) != SCALAR) return false;
        hot::put_scalar(slot, value);
        if (value_owns_data(slot)) return false;
        slot->data = nullptr;
    } else if (p.kind == ARG_ITERVAL) {
        slot->type = tw::SCALAR_WORD;
        slot->inl.d = ctx->for_table && p.source < uint32_t(FOR_LOOP_TABLE_ENTRIES)
                          ? ctx->for_table[p.source].counter
                          : -1.0;
    } else {
        slot->type = tw::SCALAR_WORD;
        slot->inl.d = p.k;
        return true;
    }
    return argument_operator(p, stack, slot, slot->inl.d);
}

// The value that make_argument would make of p in slot, without writing
// it: false when make_argument would refuse it.
[[gnu::always_inline]] inline bool argument_value(const hot::GlobalRecords& globals,
                                                  const ExecContext* ctx,
                                                  const ValueDescriptor* stack,
                                                  const ValueDescriptor* locals, const ArgPush& p,
                                                  const ValueDescriptor* slot, uint32_t& type,
                                                  double& x) {
    if (p.kind == ARG_LOCAL || p.kind == ARG_GLOBAL) {
        const ValueDescriptor* value =
            p.kind == ARG_LOCAL ? locals + p.source : globals.record_value(p.source);
        if (!value || type_code(value) != SCALAR ||
            (value->type & (tw::BORROWED | tw::FRAME_OWNED)) == 0)
            return false;
        type = value->type;
        x = value->inl.d;
    } else if (p.kind == ARG_ITERVAL) {
        type = tw::SCALAR_WORD;
        x = ctx->for_table && p.source < uint32_t(FOR_LOOP_TABLE_ENTRIES)
                ? ctx->for_table[p.source].counter
                : -1.0;
    } else {
        type = tw::SCALAR_WORD;
        x = p.k;
        return true;
    }
    return argument_operator(p, stack, slot, x);
}

// The slots above the stack top that the words of a return's result q (of
// form RET_ARG, or two operands) push: one per operand, and one more for the
// constant of the last operand's operator (the first one's has been combined
// by then). A push needs its slot below the stack's capacity.
inline int result_room(const ArgPush* q, uint16_t form) {
    const ArgPush& last = form == RET_ARG ? q[0] : q[1];
    return (form == RET_ARG ? 1 : 2) + (last.op != ARG_AS_IS);
}

// What a leaf call (call entry e, the leaf's return entry r, from the
// running frame) leaves that its call and return would and that is read
// later: the callee's markers unless the entry after the call replaces both.
// The bounds that its return would set are the running frame's, which they
// are throughout a run (run sets them so at its start, and every call and
// return in it makes them the new running frame's). The call position that
// the call would give the running frame is read only while the frame calls
// (tracebacks and the call stack list callers alone), and the next call
// from it writes its own;
// the level that the call would reach is made ready (level_high, its loop
// table) by the next call that reaches it, which reads nothing else of it.
[[gnu::always_inline]] inline void leaf_call_left(ExecContext* ctx, const Entry* e,
                                                  const Entry* r) {
    if (r->has_line && (e[1].has_line & (MARK_LINE | MARK_FILE)) != (MARK_LINE | MARK_FILE))
        set_markers(ctx, r);
}

// What a return of a call finds of the call's kind: the callee's result
// count, and whether the call pushed its arguments as scalars without data
// (plain): while the callee runs here, its entries store only such scalars,
// so no argument or local of its frame can hold data when it returns. Eight
// bytes, which a call entry copies from its site in one.
// kept_loops: the callee's block is loop_free, and the plain run's call
// leaves the context's loop state as its caller had it while the callee runs
// here (its calls keep that state too, and their returns put it back), until
// write_pending makes it the callee's own; the callee's state is the one the
// call would have made, found from its level when it is written. (A profiled
// run's call makes the callee's state at once, which is that same state.)
struct ReturnShape {
    int results;
    bool plain;
    bool plain_one; // plain, one result, and a frame of arguments or locals
    bool kept_loops;
    uint8_t unused;

    ReturnShape() = default;
    // Made as one eight-byte word: a copy that follows at once then reads
    // what one store wrote (stores of the fields one by one would stall it).
    ReturnShape(int r, bool p, bool one) {
        const uint64_t w = uint64_t(uint32_t(r)) | uint64_t(p) << 32 | uint64_t(one) << 40;
        std::memcpy(static_cast<void*>(this), &w, sizeof w);
    }
    // Copies take all eight bytes at once (the compiler copies the fields
    // one by one otherwise).
    ReturnShape(const ReturnShape& o) { std::memcpy(static_cast<void*>(this), &o, sizeof o); }
    ReturnShape& operator=(const ReturnShape& o) {
        std::memcpy(static_cast<void*>(this), &o, sizeof o);
        return *this;
    }
};
static_assert(sizeof(ReturnShape) == 8);

// The call entries' own sites: a thread's table by the entry's site number,
// each slot guarded by the entry that filled it as well as by the record.
// fits: the entry's arguments (their count, and scalars for any declared
// types) are accepted by the procedure (FITS), and its body is also a
// leaf_body for them (FITS_LEAF), and of two arguments with a plan
// (EntrySite::pair_plain, FITS_LEAF_PAIR), or not (0).
enum Fit : uint8_t { FITS_NOT, FITS, FITS_LEAF, FITS_LEAF_PAIR };
struct alignas(ENTRY_SITE_BYTES) EntrySite : CallSite {
    const Entry* entry = nullptr;
    Fit fits = FITS_NOT;
    // For a leaf of two arguments (FITS_LEAF) that returns one of its
    // parameters as it is or two by an operator (pair_plain): the arguments
    // that the result is made of (their index from 0, pair_x and pair_y),
    // the return's form and the slots that its words push (result_room);
    // pair_in_order when pair_x is 0 and pair_y is 1 (or the result is the
    // first argument alone), the common case, which takes no selection.
    bool pair_plain = false;
    uint8_t pair_x = 0, pair_y = 0, pair_room = 0;
    uint16_t pair_form = 0;
    bool pair_in_order = false;
    // FIRST_NO_LOCALS when first is known and the procedure has no locals
    // besides its parameters (the plain run's common call then takes its
    // way with one test), FIRST_LOCAL_K when the entry's one argument is
    // also a local minus or plus a whole constant (CALL_LOCAL_MINUS_K,
    // CALL_LOCAL_PLUS_K), which is then the local plus arg_k (a - k is
    // a + (-k), the same number); 0 otherwise.
    uint8_t first_way = 0;
    static constexpr uint8_t FIRST_NO_LOCALS = 1, FIRST_LOCAL_K = 2;
    // For a planned leaf pair: PAIR_GLOBAL_ITERVAL when the entry's first
    // argument is a scalar global as it is and its second the loop variable
    // of a level that the loop table holds, as it is (a loop's s = f(s, i)),
    // whose values the pair then reads with their kinds known; 0 otherwise.
    uint8_t pair_args = 0;
    static constexpr uint8_t PAIR_GLOBAL_ITERVAL = 1;
    // With FIRST_LOCAL_K, when first is an in-place compare with its branch
    // of the procedure's first parameter and a constant, by < or >, with a
    // file marker (a procedure's first entry has one): TEST_LT or TEST_GT
    // (the plain run's call then tests the argument that it has just made
    // in its register, without loading it back from the slot it stored it
    // in); 0 otherwise.
    uint8_t first_test = 0;
    static constexpr uint8_t TEST_LT = 1, TEST_GT = 2;
    // The handler of first (set with it), for the call's jump to the
    // callee without the two loads that find it.
    const void* first_handler = nullptr;
    // The bytes above the stack top that the call needs below the stack's
    // capacity: its arguments' slots and the callee's locals; NO_ROOM when
    // the site does not fit (FITS_NOT), so that the test of room refuses it.
    uint64_t room = 0;
    static constexpr uint64_t NO_ROOM = uint64_t(1) << 62;
    // The shape of the entry's calls of the site's procedure.
    ReturnShape shape{};
    // The run (run_serial) in which the site last found its record holding
    // its block under its type word: while that run goes on they stay so
    // (see entry_site_current).
    uint64_t serial = 0;
    // (FIRST_LOCAL_K's constant, above.)
    double arg_k = 0;
};
static_assert(sizeof(EntrySite) == ENTRY_SITE_BYTES);
inline thread_local EntrySite entry_sites[ENTRY_SITES];
// The number of the thread's latest run of entries (counted from 1), which
// a site's serial compares with.
inline thread_local uint64_t run_serial = 0;

// Site c's first_way (and arg_k) for its call entry e, and whether its
// calls keep their caller's loop state, once its first is known.
inline void set_first_way(EntrySite& c, const Entry* e) {
    c.first_way = c.target.locals ? 0
                  : e->operands   ? EntrySite::FIRST_LOCAL_K
                                  : EntrySite::FIRST_NO_LOCALS;
    c.arg_k = e->operands == CALL_LOCAL_MINUS_K ? -double(e->alt) : double(e->alt);
    c.shape.kept_loops = c.callee->loop_free;
    c.first_test = 0;
    const Entry& f = *c.first;
    if (c.first_way == EntrySite::FIRST_LOCAL_K && f.op == E_OPERANDS_COMPARE_BRANCH &&
        (f.aux == REL_LT || f.aux == REL_GT) && (f.operands & 3) == OPERAND_LOCAL &&
        (f.operands >> 2) == OPERAND_CONSTANT &&
        (uint32_t(f.b.u) & ~uint32_t(7)) == sizeof(ValueDescriptor) &&
        f.has_line == (MARK_LINE | MARK_FILE) && f.dispatch == dispatch_of(f))
        c.first_test = f.aux == REL_LT ? EntrySite::TEST_LT : EntrySite::TEST_GT;
}

// The renewal of call entry e's site for the record at offset, as a
// CallSite is renewed and then also when the slot was another entry's:
// FITS_NOT when the fast call cannot run the record's procedure with the
// entry's arguments. Out of line: the common call finds its site current.
[[gnu::noinline]] inline Fit renew_entry_site(EntrySite& c, const Entry* e, WorkspaceInfo* ws,
                                              const hot::GlobalRecords& globals, uint64_t offset,
                                              uint64_t now, uint64_t serial) {
    c.entry = nullptr;
    c.room = EntrySite::NO_ROOM;
    c.pair_plain = false;
    c.first_way = 0;
    c.first_test = 0;
    if (!call_site_current(c, ws, globals, offset, now)) return FITS_NOT;
    const int n = e->aux;
    const hot::CallTarget& t = c.target;
    bool fits = n == t.args || (t.extra_ok && n > t.args);
    if (fits && t.typed) {
        const ProcTableEntry* table = procedure_local_table(t.block);
        for (int i = 0; i < t.args; ++i)
            if (table[i].type_declared && table[i].kind != SCALAR) fits = false;
    }
    c.fits = fits ? FITS : FITS_NOT;
    c.room = fits ? (uint64_t(n) + t.locals) * sizeof(ValueDescriptor) : EntrySite::NO_ROOM;
    // (A plain return of one result goes to the frame's first slot: it
    // needs a frame of arguments or locals, which the site knows.)
    c.shape = {c.results, true, c.results == 1 && n + t.locals > 0};
    if (c.first) set_first_way(c, e);
    c.entry = e;
    c.serial = serial;
    return c.fits;
}

// Whether the procedure whose first decoded entry is first (of block callee)
// is one return of one result that an entry makes from its parameters,
// constants and globals, when called with n arguments and no other locals
// (target t, one result): such a body runs without its frame, as
// call_args' leaf form does.
[[gnu::noinline]] inline bool leaf_body(const Entry* first, const Block* callee, int n, const hot::CallTarget& t,
                      int results) {
    if (first->op != E_RETURN_WITH || first->aux > RET_ARGS_DOTMULT || results != 1 || t.locals ||
        n != t.args || n < 1)
        return false;
    const ArgPush* q = callee->args.data() + first->b.u;
    for (int k = 0; k < (first->aux == RET_ARG ? 1 : 2); ++k)
        if (q[k].kind == ARG_ITERVAL ||
            (q[k].kind == ARG_LOCAL && (q[k].source < 1 || q[k].source > uint32_t(n))))
            return false;
    return true;
}

// The plan of site c's leaf pair (EntrySite::pair_plain), for its leaf's
// return entry r of block callee.
inline void plan_leaf_pair(EntrySite& c, const Entry* r, const Block* callee) {
    const ArgPush* q = callee->args.data() + r->b.u;
    const uint16_t form = r->aux;
    auto plain = [](const ArgPush& a) {
        return a.kind == ARG_LOCAL && a.op == ARG_AS_IS && (a.source == 1 || a.source == 2);
    };
    c.pair_plain = form <= RET_ARGS_DOTMULT && plain(q[0]) && (form == RET_ARG || plain(q[1]));
    c.pair_args = 0;
    if (!c.pair_plain) return;
    c.pair_x = uint8_t(q[0].source - 1);
    c.pair_y = form == RET_ARG ? c.pair_x : uint8_t(q[1].source - 1);
    c.pair_room = uint8_t(result_room(q, form));
    c.pair_form = form;
    c.pair_in_order = c.pair_x == 0 && (form == RET_ARG || c.pair_y == 1);
}

// Whether call entry e may take the fast call of the record at offset: its
// site holds the record, the block and the type word that it checked, as of
// the cache's generation now, or is renewed. The site was filled for this
// entry's offset, a whole record's: the offset names the record that the
// site holds while it lies within the table and the records lie where they
// did. Within one run (serial) the site's first check holds for its later
// calls as long as the generation stays: the run reads the records' place
// and extent once, and no entry writes a record that holds a procedure (the
// entries' stores take records that hold a scalar, a real matrix or a
// string, and leave anything else to the words, which run outside the run).
[[gnu::always_inline]] inline Fit entry_site_current(EntrySite& c, const Entry* e,
                                                     WorkspaceInfo* ws,
                                                     const hot::GlobalRecords& globals,
                                                     uint64_t offset, uint64_t now,
                                                     uint64_t serial) {
    if (c.entry != e || c.generation != now || c.serial != serial) [[unlikely]] {
        const GlobalSymbolRecord* rec = c.target.record;
        if (c.entry != e || c.generation != now || offset >= globals.bytes ||
            reinterpret_cast<uintptr_t>(globals.records) + offset !=
                reinterpret_cast<uintptr_t>(rec) ||
            rec->value.data != c.target.block || rec->value.type != c.target.word)
            return renew_entry_site(c, e, ws, globals, offset, now, serial);
        c.serial = serial;
    }
    return c.fits;
}

// The general returns of the runner (hot::leave_with and
// hot::leave_procedure), out of line: the plain returns of the call entries
// take their own forms, and the runner's common paths keep their registers.
[[gnu::noinline]] inline int leave_with_general(ExecContext* ctx, ValueDescriptor* stack,
                                                const char*& pc, int top, int r, bool plain_frame) {
    return hot::leave_with(ctx, stack, pc, top, r, plain_frame);
}
[[gnu::noinline]] inline int leave_procedure_general(WorkspaceInfo* ws, ExecContext* ctx,
                                                     ValueDescriptor* stack, const char*& pc,
                                                     int top) {
    return hot::leave_procedure(ws, ctx, stack, pc, top);
}

// A call that a run entered, for its return.
struct ReturnPlace {
    const Block* block; // the caller's
    const Entry* call;
    // The caller's statement floor (its frame's top), which its return makes
    // the floor again without finding it from the frame's index. (No
    // generation is kept: a return here tests the run's, from which no call
    // of the run is older.)
    const ValueDescriptor* caller_floor;
    // The callee's result count, and whether the call pushed its arguments
    // as scalars without data (plain): while the callee runs here, its
    // entries store only such scalars, so no argument or local of its frame
    // can hold data when it returns.
    ReturnShape shape;
    // The handler of the entry after the call, read at the call: the
    // return's jump then waits on one load less.
    const void* resume;
    // The caller's first local (its frame's base slot), which its return
    // makes the running locals again without finding them from the frame.
    ValueDescriptor* caller_locals;
    // The caller's frame, and the loop state (hot::loop_state) that it ran
    // with, for the return of a call whose call state is written late
    // (write_pending).
    CallFrame* caller_frame;
    __m128i caller_loops;
};
constexpr int RETURN_SLOTS = 256;

// A call's place, stored field by field: the runner's profiled form is too
// large for the compiler to inline the assignment of a braced record, which
// it then calls on every call.
[[gnu::always_inline]] inline void place_return(ReturnPlace& to, const Block* block,
                                                const Entry* call,
                                                const ValueDescriptor* caller_floor,
                                                const ReturnShape& shape, const void* resume,
                                                ValueDescriptor* caller_locals,
                                                CallFrame* caller_frame, __m128i caller_loops) {
    to.block = block;
    to.call = call;
    to.caller_floor = caller_floor;
    to.shape = shape;
    to.resume = resume;
    to.caller_locals = caller_locals;
    to.caller_frame = caller_frame;
    to.caller_loops = caller_loops;
}

// Writes the call state of the calls returns[from] ... returns[to - 1] (the
// run's newest, made by hot::enter_frame, which the context's call depth and
// frame index do not count yet) to the context, oldest first, as each call's
// hot::enter_level would have written it: the caller's level save and the
// callee's frame, block and procedure, and then counts them. Each callee's
// frame and block are the
// next call's caller's; running and block are the newest callee's. Out of
// line: a run comes here only where it leaves its entries or meets one that
// reads the call state.
[[gnu::noinline]] inline void write_pending(ExecContext* ctx, const ReturnPlace* returns, int from,
                                            int to, CallFrame* running, const Block* block) {
    const int newest = ctx->call_depth + (to - from);
    // The loop state of the callee of the call before, when that call kept
    // its caller's (ReturnShape::kept_loops): what the call would have made
    // it, read from the callee's level before the call's state is written
    // (which takes the level's table). The caller of returns[from] is
    // written, and the context holds its own state.
    __m128i kept{};
    for (int k = from; k < to; ++k) {
        const ReturnPlace& r = returns[k];
        const bool last = k + 1 == to;
        const int d = newest - (to - 1 - k);
        const __m128i caller_loops =
            k > from && returns[k - 1].shape.kept_loops ? kept : r.caller_loops;
        if (r.shape.kept_loops) kept = hot::level_loop_state(ctx, d, caller_loops);
        CallFrame* const callee = last ? running : returns[k + 1].caller_frame;
        const char* const code = last ? block->block : returns[k + 1].block->block;
        // (A call entry holds its record; a call word's frame holds it from
        // the frame entry that reserved it.)
        const uint64_t record = r.call->op == E_CALL ? uint64_t(callee->record) : r.call->a.u;
        hot::write_call_state(ctx, d, callee, reinterpret_cast<const CompiledProcedure*>(code),
                              caller_loops, record, r.call->next);
    }
    if (returns[to - 1].shape.kept_loops) hot::set_loop_state(ctx, kept);
    hot::count_calls(ctx, to - from);
}

// The block in which the runner handed a word to the executer loop, as of
// the cache's generation: while the loop stays in that block and no code has
// changed, the run resumes there without the cache's lookup.
struct Resume {
    const Block* block = nullptr;
    uint64_t generation = 0;
};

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
// The hooks of a run: none in the plain one. A profiled run's hooks (collect
// true) take every line and file marker that the entries run, with the
// marker word's position and the position after it, as the words' loop
// passes them (line), the loop-value words of each entry that has run
// (loop_values), a call once its callee's frame is set up (call, with the
// callee's record and first word) and a return once it is made (leave, with
// the record of the procedure that returned). The hooks read no call state
// of the context (a call may leave it unwritten while its callee runs in the
// entries); a leaf call (no frame) is taken only in the form that hands its
// callee's markers to the hooks (profiled_leaf).
struct NoHooks {
    static constexpr bool collect = false;
    static void line(ExecContext*, const char*, const char*) {}
    static void loop_values(unsigned) {}
    static void call(WorkspaceInfo*, ExecContext*, int64_t, const char*) {}
    static void leave(WorkspaceInfo*, ExecContext*, int64_t) {}
};

// The line and file markers from code position from up to end, made current
// and handed to the hooks one by one, as the words' loop runs them. The
// first one's word is given as first_word (the position the hooks compare
// with the end of the last hook's word, to share its clock reading).
template <class Hooks>
inline void run_markers(ExecContext* ctx, const char* from, const char* end,
                        const char* first_word) {
    for (const char* p = from; p < end; first_word = nullptr) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        if (w == T_LINE) {
            std::memcpy(&ctx->line, p + 4, 4);
            Hooks::line(ctx, first_word ? first_word : p, p + 8);
            p += 8;
        } else if (w == T_FILE) {
            std::memcpy(&ctx->file_id, p + 4, 4);
            std::memcpy(&ctx->line, p + 8, 4);
            Hooks::line(ctx, first_word ? first_word : p, p + 12);
            p += 12;
        } else {
            return;
        }
    }
}

// What a profiled run keeps of its way through the entries: the last entry
// dispatched, where the next entry's markers start when the run did not
// flow on to it from there (the run's start, or null for the entry's first
// marker), the loop values counted and not yet handed to the hooks (an
// entry's are counted as it is dispatched, and taken back when it leaves
// for the words unrun), and, where the thread's hooks count without records
// (profiler_counts_alone), its record and its line records of the running
// block's markers (null otherwise). Found again after every block switch.
struct ProfiledWay {
    const Entry* last;
    const char* from;
    uint64_t loops;
    ProfilerThreadRecord* record;
    ProfileLineRecord** lines;
    // From an entry's address to its ProfiledEntry's, in the running block.
    ptrdiff_t to_profiled;
    // While the run counts the running block's hits per entry
    // (counted_start): the thread's counts (null when it does not), from an
    // entry's address to its counts, the end of the list of entries
    // counted, the block, the index of the marker the run passed last (-1:
    // none since the counting started, when the line that ran then runs
    // still), that line, and the file of every marker the run passes. The
    // distance is zero exactly when the run does not count (the counts and
    // the entries are two live allocations, never at one address), so that
    // the dispatch tells the two ways apart by the one word it then adds.
    struct EntryCount* counts = nullptr;
    ptrdiff_t to_counts = 0;
    uint32_t* counted_end = nullptr;
    const Block* counted_block = nullptr;
    int32_t marker = -1;
    ProfileLineRecord* start_line = nullptr;
    uint32_t file = 0;
    // The running line's start (the thread record's pending_start) as the
    // counting last set or read it, which the counting dispatch compares
    // with the session clock without going through the record. The record's
    // start only ever moves on to a later reading of that clock, so the copy
    // is never later than it: a reading equal to the copy equals the start
    // too, and one that differs goes on to counted_sync, which compares the
    // record's own.
    uint64_t start = 0;
};

// A counted entry's counts: the times the run came to it less one (all ones
// while it has not come to it, so that the add of its first coming gives
// zero), and of those the times it jumped there (the others it flowed on
// from the entry before). At the entries' own stride, so that the counting
// dispatch finds an entry's counts by adding one distance to the entry's
// address, as it finds its ProfiledEntry.
struct EntryCount {
    uint64_t total = ~uint64_t(0);
    uint64_t jumps = 0;
    char room[sizeof(Entry) - 2 * sizeof(uint64_t)];
};
static_assert(sizeof(EntryCount) == sizeof(Entry));

// The calling thread's counts of the block that its profiled run counts,
// none but those of the entries listed in touched: one block at a time
// (held), so that a run inside that run counts nothing.
struct CountedBlocks {
    std::vector<EntryCount> counts;
    std::vector<uint32_t> touched;
    bool held = false;
};
inline thread_local CountedBlocks t_counted_blocks;

// A block whose session runs on the session clock (profiler_counts_alone,
// and the inline path reads that clock) is counted where it can be
// (Block::counted, or from a run's start Block::counted_leaves): its
// entries run in their own forms, which set their markers as the plain
// run's do, and each counts in the thread's table how often the run came to
// it by flowing on and by a jump; the markers' hits are added from those
// counts when the counting ends (counted_end). The line times stay those
// that the marker runs would give: before each entry that passes markers
// the run compares the session clock with the running line's start, and
// where it has moved on, the line that runs (that of the last marker
// passed) takes the time up to it (counted_sync), as the next line switch
// would have given it to that same line. Called once the run's first entry
// of the block has run its markers, with the thread record's line table
// in way.
[[gnu::noinline]] ORVIK_PROFILED_TEXT static inline void
counted_start(const ExecContext* ctx, const Block* d, ProfiledWay& way) {
    CountedBlocks& c = t_counted_blocks;
    // (A block made before the profiled run registered its handlers has
    // none of the entries' own forms.)
    if (c.held || g_profiler_fast_counter || d->profiled.empty() ||
        !d->profiled[0].counted_handler ||
        (d->counted_files && ctx->file_id != d->counted_file))
        return;
    const size_t n = d->entries.size();
    if (c.counts.size() < n) c.counts.resize(n);
    if (c.touched.size() < n) c.touched.resize(n);
    c.held = true;
    way.counts = c.counts.data();
    way.to_counts = reinterpret_cast<const char*>(way.counts) -
                    reinterpret_cast<const char*>(d->entries.data());
    way.counted_end = c.touched.data();
    way.counted_block = d;
    way.marker = -1;
    way.start_line = way.record->pending_record;
    way.start = way.record->pending_start;
    way.file = ctx->file_id;
}

// The record of marker at of the counted block in the thread's table, found
// for the counting's file where the table holds none of it (null when no
// memory is left).
[[gnu::always_inline]] inline ProfileLineRecord* counted_record(const ProfiledWay& way,
                                                                uint32_t at) {
    ProfileLineRecord* l = way.lines[at];
    if (l && l->file_id == way.file) [[likely]]
        return l;
    return way.lines[at] = profiler_line_record(way.record, way.file,
                                                way.counted_block->markers[at].line);
}

// The line that runs takes the time from its start up to the session
// clock's reading, and is the thread's running line from then on.
[[gnu::noinline]] ORVIK_PROFILED_TEXT static inline void counted_sync(ProfiledWay& way) {
    ProfilerThreadRecord* const r = way.record;
    ProfileLineRecord* const l =
        way.marker >= 0 ? counted_record(way, uint32_t(way.marker)) : way.start_line;
    const uint64_t now = profiler_fast_now();
    if (now != r->pending_start) {
        if (l) l->cumulative_ns += now - r->pending_start;
        r->pending_start = now;
    }
    r->pending_record = l;
    way.start = now;
}

// The end of the counting: the running line made the thread's, then the
// hits of the markers passed added to their records and the entries' loop
// values to those counted, each entry's counts made none again.
[[gnu::noinline]] ORVIK_PROFILED_TEXT static inline void counted_end(ProfiledWay& way) {
    counted_sync(way);
    CountedBlocks& c = t_counted_blocks;
    const Block* const d = way.counted_block;
    auto hit = [&](uint32_t at, unsigned n, uint64_t hits) {
        if (!hits) return;
        for (; n; --n, ++at)
            if (ProfileLineRecord* const l = counted_record(way, at)) l->hits += hits;
    };
    for (const uint32_t* p = c.touched.data(); p < way.counted_end; ++p) {
        EntryCount& n = way.counts[*p];
        const ProfiledEntry& pe = d->profiled[*p];
        const uint64_t total = n.total + 1;
        hit(pe.flow, pe.flow_count, total - n.jumps);
        hit(pe.jump, pe.jump_count, n.jumps);
        way.loops += total * pe.loop_values;
        n.total = ~uint64_t(0);
        n.jumps = 0;
    }
    way.counts = nullptr;
    way.to_counts = 0;
    way.counted_end = nullptr;
    way.counted_block = nullptr;
    c.held = false;
}

// A counting run's way into entry e: its counts (its jumps only where its
// runs of markers differ by the way it came), and where it passes
// markers, the clock compared before them (the time up to here is the
// running line's) and the last of them made the running line; then the
// entry's own form to run. An entry that passes no marker leaves the line
// that runs as it is, and the next entry that passes one, or the counting's
// end, compares the clock for that same line.
[[gnu::always_inline]] inline const void* counted_enter(const Entry* e, ProfiledWay& way) {
    const char* const at = reinterpret_cast<const char*>(e);
    const ProfiledEntry& pe = *reinterpret_cast<const ProfiledEntry*>(at + way.to_profiled);
    EntryCount& n = *reinterpret_cast<EntryCount*>(const_cast<char*>(at) + way.to_counts);
    if (++n.total == 0) [[unlikely]]
        *way.counted_end++ = pe.index;
    if (!pe.same_runs)
        // (The entry before's address worked out from this one's, so that
        // the last entry's is compared where it lies.)
        n.jumps += reinterpret_cast<uintptr_t>(way.last) != uintptr_t(at) - sizeof(Entry);
    way.last = e;
    if (const int32_t marker = pe.last_marker; marker >= 0) {
        if (g_profiler_session_clock.ticks.load(std::memory_order_relaxed) != way.start)
            [[unlikely]]
            counted_sync(way);
        way.marker = marker;
    }
    return pe.counted_handler;
}

// The calling thread's line records of block d's markers in the running
// session (its thread record's table for the block), or null when its hooks
// do not count alone. (A session starts and stops only outside a run of
// entries.)
ORVIK_PROFILED_TEXT static inline ProfileLineRecord** profiled_lines(const Block* d) {
    if (!profiler_counts_alone() || d->markers.empty() || d->markers.size() > UINT32_MAX)
        return nullptr;
    return profiler_block_lines(t_profiler_fast_record, d, generation_now(),
                                uint32_t(d->markers.size()));
}

// The markers at..at + n - 1 of block d's table, made current and handed to
// the hooks one by one as run_markers hands them (the first one's word given
// as first_word when that is not null). With line records (lines, of record
// r), each marker's record comes from the table (found once by its file and
// line) and its hit is the profiler's inline one.
template <class Hooks>
[[gnu::noinline]] ORVIK_PROFILED_TEXT void
profiled_markers(ExecContext* ctx, const Block* d, uint32_t at, unsigned n, const char* first_word,
                 ProfileLineRecord** lines, ProfilerThreadRecord* r) {
    for (const Marker* m = d->markers.data() + at; n; --n, ++m, ++at, first_word = nullptr) {
        if (m->has_file) ctx->file_id = m->file;
        ctx->line = m->line;
        ProfileLineRecord* l;
        if (lines && (((l = lines[at]) && l->line == m->line && l->file_id == ctx->file_id) ||
                      (l = lines[at] = profiler_line_record(r, ctx->file_id, m->line))))
            profiler_line_record_hit(r, l);
        else
            Hooks::line(ctx, first_word ? first_word : m->word, m->word + m->size);
    }
}

// The same, inline for markers whose records the table holds (up to the
// first one it does not). The markers of a run follow each other with
// nothing run between them: each counts its hit, and the run ends as one
// hook of its last line (profiler_line_run_end), the lines before it taking
// no time of their own. A table's record of a marker is of the marker's
// line (the table is the block's own, made empty for it), so that only the
// file of a marker that sets none is compared: the one the run made current.
// A run of one marker (most runs: a statement's line) takes no loop.
// (n > 0: every caller runs a run of markers only where it has one.)
template <class Hooks>
[[gnu::always_inline]] inline void profiled_marker_run(ExecContext* ctx, const Block* d,
                                                       uint32_t at, unsigned n,
                                                       const char* first_word,
                                                       const ProfiledWay& way) {
    if (n == 1 && way.lines) [[likely]] {
        const Marker& m = d->markers.data()[at];
        ProfileLineRecord* const l = way.lines[at];
        const uint32_t file = m.has_file ? m.file : ctx->file_id;
        if (l && l->file_id == file) [[likely]] {
            ++l->hits;
            ctx->file_id = file;
            ctx->line = l->line;
            profiler_line_run_end(way.record, l, 1);
            return;
        }
    } else if (way.lines) [[likely]] {
        const Marker* const m = d->markers.data() + at;
        ProfileLineRecord* const* const lines = way.lines + at;
        uint32_t file = ctx->file_id;
        ProfileLineRecord* last = nullptr;
        unsigned k = 0;
        do {
            ProfileLineRecord* const l = lines[k];
            if (m[k].has_file) file = m[k].file;
            if (!l || l->file_id != file) [[unlikely]]
                break;
            ++l->hits;
            last = l;
        } while (++k < n);
        if (k) [[likely]] {
            ctx->file_id = file;
            ctx->line = last->line;
            profiler_line_run_end(way.record, last, k);
            if (k == n) [[likely]]
                return;
            at += k;
            n -= k;
            first_word = nullptr;
        }
    }
    profiled_markers<Hooks>(ctx, d, at, n, first_word, way.lines, way.record);
}

// A run of two markers at..at + 1 of block d's table whose records the
// table holds, inline as profiled_marker_run takes it, without its loop: the
// markers of a procedure's first entry (its declaration's line and its first
// statement's), which a frame call jumps to. False when it took nothing (a
// record not found, or of another file), and the caller then takes
// profiled_marker_run.
[[gnu::always_inline]] inline bool profiled_marker_pair(ExecContext* ctx, const Block* d,
                                                        uint32_t at, const ProfiledWay& way) {
    if (!way.lines) return false;
    const Marker* const m = d->markers.data() + at;
    ProfileLineRecord* const a = way.lines[at];
    ProfileLineRecord* const b = way.lines[at + 1];
    const uint32_t file_a = m[0].has_file ? m[0].file : ctx->file_id;
    const uint32_t file_b = m[1].has_file ? m[1].file : file_a;
    if (!a || !b || a->file_id != file_a || b->file_id != file_b) return false;
    ++a->hits;
    ++b->hits;
    ctx->file_id = file_b;
    ctx->line = b->line;
    profiler_line_run_end(way.record, b, 2);
    return true;
}

// The loop values counted, handed to the hooks (before a call, a return or
// the run's end, so that they count for the procedure they ran in).
template <class Hooks> [[gnu::always_inline]] inline void profiled_flush(ProfiledWay& way) {
    for (; way.loops; way.loops -= std::min<uint64_t>(way.loops, 1u << 30))
        Hooks::loop_values(unsigned(std::min<uint64_t>(way.loops, 1u << 30)));
}

// The first entry of a run, or the first after a call, a return or a block
// switch: its markers from where the run started (from), else from its
// first marker.
template <class Hooks>
[[gnu::noinline]] ORVIK_PROFILED_TEXT void
profiled_start(ExecContext* ctx, const Block* d, const Entry* e, const char* from,
               ProfileLineRecord** lines, ProfilerThreadRecord* r) {
    if (from) {
        run_markers<Hooks>(ctx, from, e->op == E_LINE ? e->next : e->word, nullptr);
        return;
    }
    const ProfiledEntry& pe = d->profiled[size_t(e - d->entries.data())];
    if (pe.jump_count) {
        const ProfiledWay way{nullptr, nullptr, 0, r, lines, 0};
        profiled_marker_run<Hooks>(ctx, d, pe.jump, pe.jump_count, nullptr, way);
    }
}

// The hits of the markers that passes more passes of an accumulation's loop
// passed (profiled_passes) without their hooks: each pass the step's markers,
// then the accumulation's from its first one (the step's jump), each line
// marker of the file that the last file marker made current.
[[gnu::noinline]] ORVIK_PROFILED_TEXT static inline void
profiled_pass_hits(const ExecContext* ctx, const Block* d, const ProfiledEntry& step,
                   const ProfiledEntry& acc, uint64_t passes) {
    uint32_t file = ctx->file_id;
    auto hits = [&](uint32_t at, unsigned n) {
        for (const Marker* m = d->markers.data() + at; n; --n, ++m) {
            if (m->has_file) file = m->file;
            profiler_line_hits(file, m->line, m->word, passes);
        }
    };
    hits(step.flow, step.flow_count);
    hits(acc.jump, acc.jump_count);
}

// The end of an accumulation's loop that a profiled run ran in the
// accumulation's handler (acc_steps), at its step (the entry after it):
// after the accumulation's first pass, passes more went back through the
// step, and the step was reached once more, where the loop ended (or where
// an interrupt stopped it). The hits and loop values of those passes are
// counted without the clock, then the last step's markers run through the
// hooks, which ends the accumulation line's time (it ran the whole loop);
// the run goes on from the step.
template <class Hooks>
[[gnu::always_inline]] inline void profiled_passes(ExecContext* ctx, const Block* d,
                                                   const Entry* base, const Entry* step,
                                                   ProfiledWay& way, uint64_t passes) {
    const ProfiledEntry& acc = d->profiled[size_t(step - 1 - base)];
    const ProfiledEntry& own = d->profiled[size_t(step - base)];
    way.loops += uint64_t(acc.loop_values) * passes + uint64_t(own.loop_values) * (passes + 1);
    if (passes && way.lines) profiled_pass_hits(ctx, d, own, acc, passes);
    // (A counting run makes its running line the thread's before the step's
    // markers switch from it, and the step's last marker the one it passed.)
    if (way.counts) counted_sync(way);
    if (own.flow_count) {
        profiled_marker_run<Hooks>(ctx, d, own.flow, own.flow_count, nullptr, way);
        if (way.counts) {
            way.marker = own.last_marker;
            way.start = way.record->pending_start;
        }
    }
    way.last = step;
}

// A profiled run's call from call entry call (of block d) into the callee's
// entry first (of block callee), once the call's hooks have run: the entry
// then runs the markers that a jump to it runs, as at a block switch, from
// the thread's table of the callee's line records, which is found here
// without the block switch's lookup. Where the caller's block has no table
// (its session does not count alone, or it has no markers), the switch's
// lookup stays (way.last stays null).
[[gnu::always_inline]] inline void profiled_called(const ExecContext* ctx, ProfiledWay& way,
                                                   const Block* d,
                                                   const Block* callee, const Entry* first,
                                                   const Entry* call) {
    if (!way.lines || first == call + 1) return;
    ProfileLineRecord** lines = way.lines;
    if (callee != d) {
        if (callee->markers.empty() || callee->markers.size() > UINT32_MAX) return;
        // (The generation read in place, as in profiled_leaf_deferred.)
        lines = profiler_block_lines(way.record, callee,
                                     cache_generation.load(std::memory_order_acquire),
                                     uint32_t(callee->markers.size()));
        if (!lines) return;
    }
    way.to_profiled = reinterpret_cast<const char*>(callee->profiled.data()) -
                      reinterpret_cast<const char*>(callee->entries.data());
    way.lines = lines;
    way.last = call;
    // (The callee's first entry then counts as one jumped to.)
    if (callee->counted) counted_start(ctx, callee, way);
}

// A profiled run's return to the entry after call entry call (of block d,
// entries base), once the return's hooks have run, with lines the caller's
// table of line records as the call found it: where the markers that the
// entry runs after a return (those from its first marker on) are the ones
// it passes when the run flows on to it from the call entry, and lines is
// still the thread's table for d, the run goes on as from the call entry,
// without the block switch's lookup.
[[gnu::always_inline]] inline void profiled_returned(ProfiledWay& way, const Block* d,
                                                     const Entry* base, const Entry* call,
                                                     ProfileLineRecord** lines) {
    if (!lines) return;
    // (The callee's way holds the thread's record where its block has line
    // records: the caller's, as one session runs the whole run.)
    ProfilerThreadRecord* const r = way.record ? way.record : t_profiler_fast_record;
    // (The entry after a call is never the block's first: its same_runs
    // says whether its two runs of markers are one.)
    const ptrdiff_t to_profiled =
        reinterpret_cast<const char*>(d->profiled.data()) - reinterpret_cast<const char*>(base);
    const ProfiledEntry& next = *reinterpret_cast<const ProfiledEntry*>(
        reinterpret_cast<const char*>(call + 1) + to_profiled);
    if (!next.same_runs || !r || !profiler_block_lines_held(r, d, lines)) return;
    way.to_profiled = to_profiled;
    way.lines = lines;
    way.record = r;
    way.last = call;
}

// A leaf call (no frame) of the procedure of record in a profiled run, at
// call entry site c: what its frame's call and return would hand the hooks,
// in their order: the call, the markers of the callee's first entry as a
// jump to it runs them, the entry's loop values, and the return. The loop
// values the caller counted before the call stay counted in way: they are
// handed to the hooks where the run next switches, still in the caller,
// as the call is over by then. The run's next entry (the one after call
// entry e of block d) then starts its markers afresh, as after a return;
// where those are the ones it passes when the run flows on to it from e,
// and the caller's line records are still the thread's table for d, the run
// goes on as from e. A run that counts its block's entries (a block counted
// through its leaf calls) counts on through a call that takes its site's
// kept records; any other ends the counting, which starts again after it.
template <class Hooks>
[[gnu::noinline]] ORVIK_PROFILED_TEXT void
profiled_leaf(WorkspaceInfo* ws, ExecContext* ctx, ProfiledWay& way, const EntrySite& c,
              int64_t record, const Block* d, const Entry* e) {
    way.from = nullptr;
    const char* const next =
        reinterpret_cast<const char*>(c.target.block) + COMPILED_PROCEDURE_CODE;
    const Block* const callee = c.callee;
    const ProfiledEntry& first = callee->profiled[size_t(c.first - callee->entries.data())];
    // A callee whose first entry passes a few markers and counts no loop
    // value, in a session that counts alone (the caller's block has its line
    // records): the site's kept records where it has them (the common call),
    // else the general hooks, after which the site keeps them.
    const uint32_t start_file = ctx->file_id;
    const bool keepable = way.lines && first.jump_count >= 1 &&
                          first.jump_count <= PROFILER_LEAF_LINES && !first.loop_values &&
                          !collector_keeps_records(ctx->profile_stream);
    if (keepable) {
        // A counting run counts on through the call: the line that runs is
        // made the thread's, whose time the callee's line switch then ends
        // (the session clock compared there); the callee's last line runs
        // on after the return, as the line the counting started with, up to
        // the caller's next marker. A callee whose markers end in another
        // file than the counting's ends the counting after the call.
        // (Where the session clock has not moved since the running line
        // started, the call only counts: profiler_leaf_call_deferred.)
        const uint64_t generation = generation_now();
        const ProfilerLeafSite* s =
            profiler_leaf_call_deferred(way.record, e, generation, start_file);
        if (!s) {
            if (way.counts)
                way.record->pending_record =
                    way.marker >= 0 ? counted_record(way, uint32_t(way.marker)) : way.start_line;
            s = profiler_leaf_call_fast(way.record, e, generation, start_file, next);
        }
        if (s) [[likely]] {
            ctx->file_id = s->end_file;
            ctx->line = s->lines[s->count - 1]->line;
            if (way.counts) {
                way.marker = -1;
                way.start_line = way.record->pending_record;
                way.start = way.record->pending_start;
                if (s->end_file == way.file) [[likely]] {
                    // (The next entry counts as one flowed to where its two
                    // runs of markers are one, else as one jumped to: its
                    // markers start afresh, as after a return.)
                    way.last = d->profiled[size_t(e + 1 - d->entries.data())].same_runs
                                   ? e
                                   : nullptr;
                    return;
                }
                counted_end(way);
            }
            way.last = nullptr;
            goto returned;
        }
    }
    if (way.counts) counted_end(way);
    way.last = nullptr;
    Hooks::call(ws, ctx, record, next);
    // (Where the caller's block has its line records the session counts
    // alone: the callee's come from the same thread record.)
    if (way.lines && !callee->markers.empty() && callee->markers.size() <= UINT32_MAX) {
        ProfileLineRecord** const lines = profiler_block_lines(
            way.record, callee, generation_now(), uint32_t(callee->markers.size()));
        if (first.jump_count) {
            const ProfiledWay own{nullptr, nullptr, 0, lines ? way.record : nullptr, lines, 0};
            profiled_marker_run<Hooks>(ctx, callee, first.jump, first.jump_count, nullptr, own);
        }
        if (keepable && lines) {
            // (The records that the markers' run found, where it found them
            // all: of each marker's line in the file current there.)
            ProfileLineRecord* kept[PROFILER_LEAF_LINES];
            uint32_t file = start_file, n = 0;
            for (; n < first.jump_count; ++n) {
                const Marker& m = callee->markers[first.jump + n];
                if (m.has_file) file = m.file;
                ProfileLineRecord* const l = lines[first.jump + n];
                if (!l || l->file_id != file || l->line != m.line) break;
                kept[n] = l;
            }
            Hooks::leave(ws, ctx, record);
            if (n == first.jump_count)
                profiler_leaf_site_keep(way.record, e, generation_now(), Hooks::name(ws, record),
                                        start_file, file, kept, n);
            goto returned;
        }
    } else {
        ProfileLineRecord** const lines = profiled_lines(callee);
        profiled_start<Hooks>(ctx, callee, c.first, nullptr, lines,
                              lines ? t_profiler_fast_record : nullptr);
    }
    if (const unsigned n = first.loop_values) Hooks::loop_values(n);
    Hooks::leave(ws, ctx, record);
returned:
    const ProfiledEntry& after = d->profiled[size_t(e + 1 - d->entries.data())];
    if (!way.lines || !profiler_block_lines_held(way.record, d, way.lines)) return;
    // (A block counted through its leaf calls counts again after one that
    // took the general hooks: an overhead's sample, a site's first call.)
    if (d->counted_leaves && !way.counts) counted_start(ctx, d, way);
    if (after.same_runs)
        way.last = e;
}

// profiled_leaf's common way, inline at the call entry: a counting run's
// leaf call whose site keeps its records, while the session clock still
// reads the running line's start (profiler_leaf_call_deferred: the call only
// counts) and the callee's markers end in the counting's file. The run
// counts on as profiled_leaf's counting way leaves it. False when it took
// nothing: the caller then takes profiled_leaf. (The site is kept only by
// profiled_leaf's way for a callee whose records it may keep, and only for
// the cache generation it was kept in.)
[[gnu::always_inline]] inline bool profiled_leaf_deferred(ExecContext* ctx, ProfiledWay& way,
                                                          const Block* d, const Entry* e) {
    ProfilerThreadRecord* const r = way.record;
    if (!way.counts || r->leaf_sites[profiler_site_slot(e)].end_file != way.file) return false;
    // (The generation is read in place: GCC makes generation_now a call in
    // the profiled runner, which cost more than the load.)
    const ProfilerLeafSite* const s = profiler_leaf_call_deferred(
        r, e, cache_generation.load(std::memory_order_acquire), ctx->file_id);
    if (!s) [[unlikely]]
        return false;
    way.from = nullptr;
    ctx->file_id = s->end_file;
    ctx->line = s->lines[s->count - 1]->line;
    way.marker = -1;
    way.start_line = r->pending_record;
    way.start = r->pending_start;
    way.last = d->profiled[size_t(e + 1 - d->entries.data())].same_runs ? e : nullptr;
    return true;
}

// A profiled run's way into entry e, before its handler: the entry's loop
// values counted, then the markers that the words' loop would pass on the
// way to the entry's word: from the end of the entry before when the run
// flows on to it, else from its first marker. A loop's step or jump back
// does next to nothing beside a clock reading: the markers it lands on take
// the reading of a marker right before it, as if they followed that marker
// directly (the step's time goes to the line it jumps to). Returns the
// handler to run.
// Called: e is the first entry of a frame call's callee, whose markers
// (most often two: the declaration's line and the first statement's) the
// run then passes without the marker loop where it can (profiled_marker_pair);
// only the calls' dispatch takes that way, which keeps its code out of every
// other dispatch.
template <class Hooks, bool Called = false>
[[gnu::always_inline]] inline const void*
profiled_enter(ExecContext* ctx, const Block* d, const Entry* base, const Entry* e,
               ProfiledWay& way, const void* const* handlers) {
    const Entry* const last = way.last;
    if (!last) [[unlikely]]
        way.to_profiled =
            reinterpret_cast<const char*>(d->profiled.data()) - reinterpret_cast<const char*>(base);
    const ProfiledEntry& pe =
        *reinterpret_cast<const ProfiledEntry*>(reinterpret_cast<const char*>(e) + way.to_profiled);
    way.last = e;
    way.loops += pe.loop_values;
    if (!last) [[unlikely]] {
        way.lines = profiled_lines(d);
        way.record = way.lines ? t_profiler_fast_record : nullptr;
        const bool run_start = way.from != nullptr;
        profiled_start<Hooks>(ctx, d, e, way.from, way.lines, way.record);
        way.from = nullptr;
        if ((d->counted || (d->counted_leaves && run_start)) && way.lines)
            counted_start(ctx, d, way);
    } else if (e == last + 1) {
        if (pe.flow_count) profiled_marker_run<Hooks>(ctx, d, pe.flow, pe.flow_count, nullptr, way);
    } else if (pe.jump_count &&
               (!Called || pe.jump_count != 2 || !profiled_marker_pair(ctx, d, pe.jump, way))) {
        profiled_marker_run<Hooks>(ctx, d, pe.jump, pe.jump_count,
                                   last->op == E_ITERATE || last->op == E_GOTO ? last->word
                                                                               : nullptr,
                                   way);
    }
    if (const void* h = pe.handler) [[likely]]
        return h;
    return handlers[pe.dispatch];
}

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

template <class Hooks = NoHooks>
ORVIK_SEPARATE_JUMPS inline const char*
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
    };
    static_assert(std::size(handlers) == HANDLER_COUNT);
    static_assert(RETURN_FORMS == 4);
    // The entries hold their handler's address in the plain run: its table
    // is registered before the first block is asked for (every run stores
    // the same; a run without code only registers it). A profiled run
    // dispatches through its own table, by the entries' dispatch numbers.
    if constexpr (Hooks::collect) {
        if (!handler_table.load(std::memory_order_relaxed)) [[unlikely]]
            run<NoHooks>(ws, ctx, stack, nullptr, top_io, interrupt_seen, main_base, main_length,
                         resume);
        if (!profiled_handler_table.load(std::memory_order_relaxed)) [[unlikely]]
            profiled_handler_table.store(handlers, std::memory_order_release);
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
    const Block* d;
    // The running entry (ORVIK_PINNED_RUN_REGISTERS).
#if ORVIK_PINNED_RUN_REGISTERS
    const Entry* entry_free;
    register const Entry* entry_pinned asm("rbx");
#define e (Hooks::collect ? entry_pinned : entry_free)
#else
    const Entry* e;
#endif
    if (resume.block && resume.block->block == ctx->block &&
        resume.generation == generation_now()) {
        d = resume.block;
        e = d->entry_at(pc);
        if (!e) return pc;
    } else {
        d = block_for(ctx, main_base, main_length);
        e = d ? d->entry_at(pc) : nullptr;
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
#define ORVIK_DISPATCH()                                                                           \
    do {                                                                                           \
        if constexpr (Hooks::collect) {                                                            \
            if (way.to_counts)                                                                     \
                goto* counted_enter(e, way);                                                       \
            goto* profiled_enter<Hooks>(ctx, d, base, e, way, handlers);                           \
        } else {                                                                                   \
            goto* e->handler;                                                                      \
        }                                                                                          \
    } while (0)
// The same into the callee's first entry of a frame call just made.
#define ORVIK_DISPATCH_CALLED()                                                                    \
    do {                                                                                           \
        if constexpr (Hooks::collect) {                                                            \
            if (way.to_counts) goto* counted_enter(e, way);                                        \
            goto* profiled_enter<Hooks, true>(ctx, d, base, e, way, handlers);                     \
        } else {                                                                                   \
            goto * e->handler;                                                                     \
        }                                                                                          \
    } while (0)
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
    if (sp >= full || !(value = globals.value(e->a.u)) || type_code(value) != SCALAR) goto cold;
    hot::put_scalar(++sp, value);
    ORVIK_NEXT();
local:
    if (sp >= full || type_code(value = locals + e->a.u) != SCALAR) goto cold;
    hot::put_scalar(++sp, value);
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
    ORVIK_JUMP_BY(int64_t(e->b.u));
}
iterate_ended:
    --ctx->for_level;
    ORVIK_JUMP(e->alt);
marked_go_to:
    ctx->line = e->line;
go_to:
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
        if (!store_element(globals, stack, ctx->bounds, ORVIK_CALL_DEPTH(), sp)) goto cold;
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
        if (!store_element(globals, stack, ctx->bounds, ORVIK_CALL_DEPTH(), sp - 1)) {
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
        if (!store_element(globals, stack, ctx->bounds, ORVIK_CALL_DEPTH(), sp - 1)) {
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
        if (!store_element(globals, stack, ctx->bounds, ORVIK_CALL_DEPTH(), sp)) {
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
    const ValueDescriptor* var = element_variable(globals, stack, ctx->bounds, ref);
    if (!var || (var->rows != 1 && var->cols != 1) || uint64_t(p) > uint64_t(var->rows * var->cols))
        goto cold;
    store_scalar(ref, static_cast<const double*>(var->data)[p - 1]);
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
frame : {
    // The frame of the call that the argument pushes lead to, as
    // op_frame_setup reserves it.
    const int frame_index = ORVIK_FRAME_INDEX();
    if (sp >= full || frame_index > MAX_FRAME_INDEX) goto cold;
    ++ctx->frame_index;
    CallFrame* f = &ctx->frames[frame_index + 1];
    f->top = f->base = int(sp - stack);
    f->record = int64_t(e->a.u);
    ORVIK_NEXT();
}
call : {
    if constexpr (!Hooks::collect) {
        // A call whose arguments are all scalars owning no data, to a
        // procedure whose decoded form its site knows, is made as call_args
        // makes its calls: its call state stays unwritten while the callee
        // runs here (write_pending writes it, the frame's record from the
        // frame that the frame entry reserved). That frame, counted into the
        // context's frame index when it was reserved, becomes the unwritten
        // call's, which the index counts only when written.
        if (returns_depth < call_room) {
            CallFrame* const f = ctx->frames + ORVIK_FRAME_INDEX();
            const int top = int(sp - stack);
            const bool plain = plain_arguments(stack + f->base + 1, sp);
            site = &call_site(sites, f->record);
            if (plain && hot::keep_for_call(ws, floor, stack + f->base) &&
                call_site_current(*site, ws, globals, f->record, generation_now()) &&
                site->first && hot::arguments_fit(ws, stack, site->target, f->base, top)) {
                --ctx->frame_index;
                const __m128i caller_loops = hot::loop_state(ctx);
                place_return(returns[returns_depth], d, e, floor,
                             {site->results, true,
                              site->results == 1 && top - f->base + site->target.locals > 0},
                             e[1].handler, locals, running, caller_loops);
                next_top = hot::enter_frame<true>(ws, ctx, stack, top, f, site->target, running,
                                                  caller_loops, ORVIK_CALL_DEPTH() + 1);
                ++returns_depth;
                sp = stack + next_top;
                running = f;
                floor = sp;
                locals = stack + f->base;
                d = site->callee;
                e = site->first;
                base = d->entries.data();
                goto* e->handler;
            }
        }
    }
    // The procedure's checks from its call site while they hold; a call
    // that the fast path cannot take goes to its word's handler unrun (the
    // call states written first: the words read them, and so do the call's
    // tests of the depth and its frame).
    ORVIK_WRITE_PENDING();
    if (!hot::fast_call_allowed(ctx) || returns_depth >= RETURN_SLOTS) goto cold;
    CallFrame* f = &ctx->frames[ctx->frame_index];
    // What the caller's expression holds below the arguments stops
    // borrowing from variables that the callee may change (a failed copy is
    // the handler's to report); the arguments stay borrowed.
    if (!hot::keep_for_call(ws, floor, stack + f->base)) goto cold;
    const uint64_t now = generation_now();
    site = &call_site(sites, f->record);
    if (!call_site_current(*site, ws, globals, f->record, now) ||
        !hot::arguments_fit(ws, stack, site->target, f->base, int(sp - stack)))
        goto cold;
    pc = e->next;
    // Arguments that are all scalars owning no data make a plain call, as
    // call_args' are: the callee's entries store only such scalars, so its
    // return needs no look at the frame, and one result from a frame of
    // arguments or locals is made straight into the frame's first slot.
    const bool plain = plain_arguments(stack + f->base + 1, sp);
    const int arg_count = int(sp - stack) - f->base;
    // The caller's place, for the return to resume at the entry after the
    // call without a lookup.
    place_return(returns[returns_depth], d, e, floor,
                 {site->results, plain,
                  plain && site->results == 1 && arg_count + site->target.locals > 0},
                 e[1].handler, locals, running, hot::loop_state(ctx));
    ORVIK_PROFILED_PLACE();
    next_top = plain ? hot::enter_target<true>(ws, ctx, stack, pc, int(sp - stack), f,
                                               site->target)
                     : hot::enter_target(ws, ctx, stack, pc, int(sp - stack), f, site->target);
    synced = ++returns_depth;
    sp = stack + next_top;
    running = f;
    floor = stack + f->top;
    locals = stack + f->base;
    if constexpr (Hooks::collect) {
        ORVIK_PROFILED_SWITCH();
        Hooks::call_at(ws, ctx, f->record, pc, e, way.record);
        if (site->first) profiled_called(ctx, way, d, site->callee, site->first, e);
    }
    if (site->first) {
        d = site->callee;
        e = site->first;
        base = d->entries.data();
        ORVIK_DISPATCH_CALLED();
    }
    d = block_for(ctx, main_base, main_length);
    e = d ? d->entry_at(pc) : nullptr;
    if (!e) goto leave_at_pc;
    base = d->entries.data();
    site->callee = d;
    site->first = e;
    ORVIK_DISPATCH();
}
    // The frame of a call from call_args to a procedure without locals (the
    // target's locals known to be none, so that the frame needs no test of
    // them), its arguments written: the call made as below, the run then at
    // the callee's first entry.
#define ORVIK_CALL_NO_LOCALS()                                                                     \
    const int base_index = int(sp - stack);                                                        \
    CallFrame* const f = ctx->frames + (ORVIK_FRAME_INDEX() + 1);                                  \
    f->base = base_index;                                                                          \
    const __m128i caller_loops = hot::loop_state(ctx);                                             \
    place_return(returns[returns_depth], d, e, floor, c.shape, e[1].handler, locals, running,      \
                 caller_loops);                                                                    \
    hot::CallTarget no_locals = c.target;                                                          \
    no_locals.locals = 0;                                                                          \
    hot::enter_frame<true>(ws, ctx, stack, base_index + e->aux, f, no_locals, running,             \
                           caller_loops, ORVIK_CALL_DEPTH() + 1, !c.shape.kept_loops);             \
    ++returns_depth;                                                                               \
    running = f;                                                                                   \
    locals = sp;                                                                                   \
    sp = reinterpret_cast<ValueDescriptor*>(reinterpret_cast<char*>(sp) + c.room);                 \
    floor = sp;                                                                                    \
    d = c.callee;                                                                                  \
    e = c.first;                                                                                   \
    base = d->entries.data()
marked_file_call_args:
    set_file_line(ctx, e);
    goto call_args;
marked_call_args:
    ctx->line = e->line;
call_args : {
    // The frame, the argument pushes and the call in one: every condition
    // of the words is tested before anything changes that the words' own
    // handlers would see, so that a call this cannot take goes to the frame
    // word's handler unrun. The arguments are written above the stack top
    // first; they are scalars that own nothing, so that no argument needs an
    // ownership mark.
    // (The frame index's test adds every call of the run, the written ones
    // too, which is at least the uncounted ones and needs no count of them:
    // near the last frame a call may then go to its words, which take it or
    // refuse it as they would.)
    if (returns_depth >= call_room || ctx->frame_index + returns_depth > MAX_FRAME_INDEX ||
        sp < floor)
        goto cold;
    // (What the caller holds below the call borrows nothing here: the
    // translator found that it cannot, or checked_call_args made it so.)
    // The site's check changes nothing that the words see: it comes before
    // the pushes, which a leaf makes its own way (call_leaf_pair none), and
    // before the test of room, which the site holds for the arguments and
    // the callee's locals in one (the words test room for the arguments,
    // then for the locals above them).
    EntrySite& c = *reinterpret_cast<EntrySite*>(reinterpret_cast<char*>(entry_table) + e->source);
    // (A site not yet checked in this run is checked or renewed out of the
    // way, and the entry runs again: the common call then calls nothing
    // here, and its values stay in registers.)
    if (c.entry != e || c.generation != generation_now() || c.serial != serial) [[unlikely]]
        goto call_args_site;
    const Fit fit = c.fits;
    // A planned leaf pair writes no argument's slot: its own test of room
    // (the result's words') is the one it needs.
    if (fit >= FITS_LEAF) [[unlikely]] {
        leaf_site = &c;
        if (fit == FITS_LEAF_PAIR) goto call_leaf_pair_plain;
    }
    // (A site that does not fit has no room.)
    if (reinterpret_cast<uintptr_t>(sp) + c.room >= reinterpret_cast<uintptr_t>(full)) goto cold;
    if (!Hooks::collect && fit == FITS_LEAF) [[unlikely]] {
        if (e->aux == 2) goto call_leaf_pair;
        ValueDescriptor* arg = sp;
        for (const ArgPush *p = d->args.data() + e->b.u, *end = p + e->aux; p < end; ++p)
            if (!make_argument(globals, ctx, stack, locals, *p, ++arg)) goto cold;
        goto call_leaf;
    }
    if (!Hooks::collect && c.first_way == EntrySite::FIRST_LOCAL_K) [[likely]] {
        // One argument, a local minus or plus a whole constant, to a
        // procedure without locals: as FIRST_NO_LOCALS' way below, with the
        // constant's sign found once and no test of the form.
        const ValueDescriptor* const v = reinterpret_cast<const ValueDescriptor*>(
            reinterpret_cast<const char*>(locals) + e->target);
        const uint32_t type = v->type;
        if (!plain_scalar_type(type)) goto cold;
        ValueDescriptor* const slot = sp + 1;
        const double x = v->inl.d + c.arg_k;
        slot->inl.d = x;
        slot->type = type;
        slot->data = nullptr;
        ORVIK_CALL_NO_LOCALS();
        if (c.first_test) [[likely]] {
            // The callee's first entry tests its first parameter, the
            // argument x made above, against a constant: its handler's work
            // on x held here, which then waits on no load of the slot just
            // stored. (The frame is new: the stack top is its floor.) An
            // argument or a stack that its handler would leave to the words
            // goes to its handler. The relation is the rule's a < b
            // (LtRule), x > k as -x < -k: a change of sign is exact, and a
            // missing value or a NaN stays one, neither less nor more than
            // any number.
            if (type != tw::SCALAR_WORD || sp + 1 >= full) [[unlikely]]
                goto* c.first_handler;
            const __m128d sign = _mm_castsi128_pd(
                _mm_cvtsi64_si128(int64_t(uint64_t(c.first_test >> 1) << 63)));
            const bool holds = _mm_cvtsd_f64(_mm_xor_pd(_mm_set_sd(x), sign)) <
                               _mm_cvtsd_f64(_mm_xor_pd(_mm_set_sd(e->a.d), sign));
            set_file_line(ctx, e);
            // (The branch as the compare's forms take it.)
            if (!holds)
                e = reinterpret_cast<const Entry*>(reinterpret_cast<const char*>(e) +
                                                   int32_t(uint32_t(e->b.u >> 32)));
            else if (e->b.u & COMPARE_ALT_NEXT) [[likely]]
                ++e;
            else
                e = base + e->alt;
            ORVIK_DISPATCH();
        }
        goto* c.first_handler;
    }
    if (const uint8_t form = e->operands; form) {
        // One argument, a local minus or plus a whole constant: make_argument's
        // steps with the kind and the operator known.
        const ValueDescriptor* const v = reinterpret_cast<const ValueDescriptor*>(
            reinterpret_cast<const char*>(locals) + e->target);
        const uint32_t type = v->type;
        if (!plain_scalar_type(type)) goto cold;
        ValueDescriptor* const slot = sp + 1;
        const double k = double(e->alt);
        slot->inl.d = form == CALL_LOCAL_MINUS_K ? v->inl.d - k : v->inl.d + k;
        slot->type = type;
        slot->data = nullptr;
    } else {
        ValueDescriptor* arg = sp;
        for (const ArgPush *p = d->args.data() + e->b.u, *end = p + e->aux; p < end; ++p)
            if (!make_argument(globals, ctx, stack, locals, *p, ++arg)) goto cold;
    }
    // (Each way below makes the frame and its base itself, so that the
    // common one keeps fewer values across its block.)
    if (!Hooks::collect && c.first_way == EntrySite::FIRST_NO_LOCALS) [[likely]] {
        // The common way of the plain run for a procedure without locals.
        ORVIK_CALL_NO_LOCALS();
        goto* c.first_handler;
    }
#undef ORVIK_CALL_NO_LOCALS
    if (c.first) [[likely]] {
        // The frame's base as an index, by one division.
        const int base_index = int(sp - stack);
        CallFrame* const f = ctx->frames + (ORVIK_FRAME_INDEX() + 1);
        f->base = base_index;
        // The call's state stays unwritten while the callee runs here: the
        // caller's loop state is kept for its return (and the frame's record
        // and resume point come from the call entry).
        const __m128i caller_loops = hot::loop_state(ctx);
        place_return(returns[returns_depth], d, e, floor, c.shape, e[1].handler, locals, running,
                     caller_loops);
        ORVIK_PROFILED_PLACE();
        hot::enter_frame<true>(ws, ctx, stack, base_index + e->aux, f, c.target, running,
                               caller_loops, ORVIK_CALL_DEPTH() + 1,
                               Hooks::collect || !c.shape.kept_loops);
        ++returns_depth;
        running = f;
        // The callee's frame is f: its base is the stack top before the
        // arguments, its top the new stack top, which lies the site's room
        // (the arguments' slots and the callee's locals) above the base.
        locals = sp;
        sp = reinterpret_cast<ValueDescriptor*>(reinterpret_cast<char*>(sp) + c.room);
        floor = sp;
        if constexpr (Hooks::collect) {
            // The hook is given the callee's record and first word, which
            // the unwritten call state does not hold.
            ORVIK_PROFILED_SWITCH();
            Hooks::call_at(ws, ctx, int64_t(e->a.u),
                           reinterpret_cast<const char*>(c.target.block) + COMPILED_PROCEDURE_CODE,
                           e, way.record);
            profiled_called(ctx, way, d, c.callee, c.first, e);
        }
        d = c.callee;
        e = c.first;
        base = d->entries.data();
        if constexpr (Hooks::collect)
            ORVIK_DISPATCH_CALLED();
        else
            goto* c.first_handler;
    }
    // The first call from this entry (whose callee's block is looked up
    // from the context): the call's state is written, the older calls'
    // first.
    const Block* const caller = d;
    const Entry* const call_entry = e;
    const int base_index = int(sp - stack), top_index = base_index + e->aux;
    ORVIK_WRITE_PENDING();
    CallFrame* const f = &ctx->frames[++ctx->frame_index];
    f->base = base_index;
    f->record = int64_t(e->a.u);
    pc = e->next;
    place_return(returns[returns_depth], d, e, floor, c.shape, e[1].handler, locals, running,
                 hot::loop_state(ctx));
    ORVIK_PROFILED_PLACE();
    next_top = hot::enter_target<true>(ws, ctx, stack, pc, top_index, f, c.target);
    synced = ++returns_depth;
    running = f;
    // The callee's frame is f: its base is the stack top before the
    // arguments, its top the new stack top.
    locals = sp;
    sp = stack + next_top;
    floor = sp;
    if constexpr (Hooks::collect) {
        ORVIK_PROFILED_SWITCH();
        Hooks::call_at(ws, ctx, f->record, pc, e, way.record);
        if (c.first) profiled_called(ctx, way, d, c.callee, c.first, e);
    }
    if (c.first) {
        d = c.callee;
        e = c.first;
        base = d->entries.data();
        if constexpr (Hooks::collect)
            ORVIK_DISPATCH_CALLED();
        else
            goto* c.first_handler;
    }
    d = block_for(ctx, main_base, main_length);
    e = d ? d->entry_at(pc) : nullptr;
    if (!e) goto leave_at_pc;
    base = d->entries.data();
    c.callee = d;
    c.first = e;
    c.first_handler = e->handler;
    set_first_way(c, c.entry);
    if (leaf_body(e, d, top_index - base_index, c.target, c.results)) {
        c.fits = FITS_LEAF;
        plan_leaf_pair(c, e, d);
        if (c.pair_plain && call_entry->aux == 2) {
            const ArgPush* const p = caller->args.data() + call_entry->b.u;
            if (p[0].kind == ARG_GLOBAL && p[0].op == ARG_AS_IS && p[1].kind == ARG_ITERVAL &&
                p[1].op == ARG_AS_IS && p[1].source < uint32_t(FOR_LOOP_TABLE_ENTRIES))
                c.pair_args = EntrySite::PAIR_GLOBAL_ITERVAL;
        }
        if (c.pair_plain && top_index - base_index == 2) c.fits = FITS_LEAF_PAIR;
    }
    ORVIK_DISPATCH();
}
call_args_site:
    // call_args' site made current for its entry (entry_site_current), then
    // the entry again; nothing has changed that the words see.
    if (entry_site_current(
            *reinterpret_cast<EntrySite*>(reinterpret_cast<char*>(entry_table) + e->source), e, ws,
            globals, e->a.u, generation_now(), serial) == FITS_NOT)
        goto cold;
    goto call_args;
    // A plain return of one result made (x, of type word type), to the
    // call of this run at back: the result stored straight into the
    // frame's first slot, where the words' return puts it, and on at the
    // entry after the call.
#define ORVIK_RETURN_MADE()                                                                        \
    do {                                                                                           \
        ValueDescriptor* to = locals + 1;                                                          \
        to->inl.d = x;                                                                             \
        to->type = type;                                                                           \
        /* The caller's place, read before the ways part (each would find */                     \
        /* it again otherwise). */                                                                 \
        const Block* const caller_block = back.block;                                              \
        const Entry* const caller_call = back.call;                                                \
        const void* const caller_resume = back.resume;                                             \
        ValueDescriptor* const caller_locals = back.caller_locals;                                 \
        int32_t caller_top, caller_base;                                                           \
        if constexpr (Hooks::collect) returning = ORVIK_RUNNING_RECORD();                          \
        if (returns_depth > synced) [[likely]] {                                                   \
            hot::leave_frame_to(ctx, back.caller_frame, back.caller_loops, caller_top,             \
                                caller_base);                                                      \
            running = back.caller_frame;                                                           \
            floor = back.caller_floor;                                                             \
        } else {                                                                                   \
            running = hot::leave_to_caller(ctx, ctx->call_depth, caller_top, caller_base);         \
            --synced;                                                                              \
            floor = stack + caller_top;                                                            \
        }                                                                                          \
        --returns_depth;                                                                           \
        d = caller_block;                                                                          \
        e = caller_call + 1;                                                                       \
        base = d->entries.data();                                                                  \
        sp = to;                                                                                   \
        locals = caller_locals;                                                                    \
        if constexpr (Hooks::collect) {                                                            \
            ORVIK_PROFILED_RETURNED();                                                             \
            ORVIK_PROFILED_BACK(caller_call);                                                      \
            ORVIK_DISPATCH();                                                                      \
        }                                                                                          \
        goto* caller_resume;                                                                       \
    } while (0)
ret:
    // One plain scalar on the stack (a call's or an operator's result) to a
    // plain call of this run that expects one: made straight into the
    // frame's first slot, as the forms below make theirs.
    if constexpr (!Hooks::collect) {
        if (returns_depth > 0 && returns_depth <= RETURN_SLOTS && sp == floor + 1 &&
            plain_scalar_type(sp->type)) {
            const ReturnPlace& back = returns[returns_depth - 1];
            if (back.shape.plain_one && run_generation == generation_now()) {
                const uint32_t type = sp->type;
                const double x = sp->inl.d;
                ORVIK_RETURN_MADE();
            }
        }
    }
    if constexpr (Hooks::collect) returning = ORVIK_RUNNING_RECORD();
    ORVIK_RETURN(cold);
    // The returns of the forms that have handlers of their own
    // (return_form): ret_with's steps for the form alone, without its tests
    // of the form. A profiled run takes ret_with itself.
#define ORVIK_RETURN_FORM(k, ...)                                                                  \
    marked_file_ret_form_##k : set_file_line(ctx, e);                                              \
    goto ret_form_##k;                                                                             \
    marked_ret_form_##k : ctx->line = e->line;                                                     \
    ret_form_##k : {                                                                               \
        if constexpr (Hooks::collect) goto ret_with;                                               \
        {                                                                                          \
            const ReturnPlace& back = returns[returns_depth - 1];                                  \
            if (back.shape.plain_one && run_generation == generation_now()) {                      \
                uint32_t type;                                                                     \
                double x;                                                                          \
                __VA_ARGS__                                                                        \
                ORVIK_RETURN_MADE();                                                               \
            }                                                                                      \
        }                                                                                          \
        goto ret_with_words;                                                                       \
    }
    // A local as it is (argument_value's steps for it, with room for the
    // most that the words push).
    ORVIK_RETURN_FORM(0, {
        if (sp != floor || sp + 2 > full) goto ret_with_words;
        const ValueDescriptor* const v = reinterpret_cast<const ValueDescriptor*>(
            reinterpret_cast<const char*>(locals) + e->source);
        type = v->type;
        x = v->inl.d;
        if (!plain_scalar_type(type)) goto ret_with_words;
    })
    // The operator on the two scalars on the stack (each type's common
    // scalar word first).
#define ORVIK_RETURN_STACKED(op)                                                                   \
    {                                                                                              \
        if (sp != floor + 2 || (sp->type != tw::SCALAR_WORD && type_code(sp) != SCALAR) ||         \
            (sp[-1].type != tw::SCALAR_WORD && type_code(sp - 1) != SCALAR))                       \
            goto ret_with_words;                                                                   \
        type = sp[-1].type;                                                                        \
        x = sp[-1].inl.d op sp->inl.d;                                                             \
    }
    ORVIK_RETURN_FORM(1, ORVIK_RETURN_STACKED(+))
    ORVIK_RETURN_FORM(2, ORVIK_RETURN_STACKED(-))
    ORVIK_RETURN_FORM(3, ORVIK_RETURN_STACKED(*))
#undef ORVIK_RETURN_STACKED
#undef ORVIK_RETURN_FORM
marked_file_ret_with:
    set_file_line(ctx, e);
    goto ret_with;
marked_ret_with:
    ctx->line = e->line;
ret_with:
    // The result's pushes (or the operator on the two on the stack) and the
    // return in one. A pushed result is taken off again when the return
    // cannot run here; an operator's result is put back as it was.
    // To a plain call of this run that expects one result, from a frame
    // with arguments or locals (the call's shape says both): the result is
    // made in registers and stored straight into the frame's first slot,
    // where the words' return puts it, when each word's conditions hold;
    // else the words' steps below.
    {
        // (returns[-1], at the run's outermost level, is no plain call.)
        const ReturnPlace& back = returns[returns_depth - 1];
        if (back.shape.plain_one && run_generation == generation_now()) {
            const uint16_t form = e->aux;
            uint32_t type;
            double x;
            // Each form has its own jump on to the caller's entry, predicted
            // from its own history.
            if (form == RET_ARG) {
                // (Room for the most that a result's words push: where there
                // is less, the words' steps test what they need.)
                if (sp != floor || sp + 2 > full) goto ret_with_words;
                if (e->operands == RETURN_LOCAL) {
                    // A local as it is: argument_value's steps for it.
                    const ValueDescriptor* const v = reinterpret_cast<const ValueDescriptor*>(
                        reinterpret_cast<const char*>(locals) + e->source);
                    type = v->type;
                    x = v->inl.d;
                    if (!plain_scalar_type(type)) goto ret_with_words;
                } else if (!argument_value(globals, ctx, stack, locals, d->args[e->b.u], sp + 1,
                                           type, x)) {
                    goto ret_with_words;
                }
                ORVIK_RETURN_MADE();
            } else if (form <= RET_ARGS_DOTMULT) {
                const ArgPush* q = d->args.data() + e->b.u;
                uint32_t second_type;
                double y;
                if (sp != floor || sp + result_room(q, RET_ARGS_PLUS) > full ||
                    !argument_value(globals, ctx, stack, locals, q[0], sp + 1, type, x) ||
                    !argument_value(globals, ctx, stack, locals, q[1], sp + 2, second_type, y))
                    goto ret_with_words;
                x = form == RET_ARGS_PLUS ? x + y : form == RET_ARGS_MINUS ? x - y : x * y;
                ORVIK_RETURN_MADE();
            } else {
                // (Each type's common scalar word first.)
                if (sp != floor + 2 ||
                    (sp->type != tw::SCALAR_WORD && type_code(sp) != SCALAR) ||
                    (sp[-1].type != tw::SCALAR_WORD && type_code(sp - 1) != SCALAR))
                    goto ret_with_words;
                type = sp[-1].type;
                x = form == RET_PLUS    ? sp[-1].inl.d + sp->inl.d
                    : form == RET_MINUS ? sp[-1].inl.d - sp->inl.d
                                        : sp[-1].inl.d * sp->inl.d;
                ORVIK_RETURN_MADE();
            }
#undef ORVIK_RETURN_MADE
        }
    }
ret_with_words:
    // The words' steps: the result pushed (or the operator run), then the
    // general return. (A plain return that these steps could make has been
    // made above.)
    pushed = nullptr;
    if constexpr (Hooks::collect) returning = ORVIK_RUNNING_RECORD();
    switch (e->aux) {
    case RET_ARG:
        if (sp < floor || sp + result_room(d->args.data() + e->b.u, RET_ARG) > full ||
            !make_argument(globals, ctx, stack, locals, d->args[e->b.u], sp + 1))
            goto cold;
        ++sp;
        pushed = e;
        break;
    case RET_ARGS_PLUS:
    case RET_ARGS_MINUS:
    case RET_ARGS_DOTMULT:
        if (sp < floor || sp + result_room(d->args.data() + e->b.u, RET_ARGS_PLUS) > full ||
            !make_argument(globals, ctx, stack, locals, d->args[e->b.u], sp + 1) ||
            !make_argument(globals, ctx, stack, locals, d->args[e->b.u + 1], sp + 2))
            goto cold;
        ++sp;
        sp->inl.d = e->aux == RET_ARGS_PLUS    ? sp->inl.d + sp[1].inl.d
                    : e->aux == RET_ARGS_MINUS ? sp->inl.d - sp[1].inl.d
                                               : sp->inl.d * sp[1].inl.d;
        pushed = e;
        break;
    default:
        if (!scalar_pair(sp, floor)) goto cold;
        saved = sp[-1].inl.d;
        sp[-1].inl.d = e->aux == RET_PLUS    ? saved + sp->inl.d
                       : e->aux == RET_MINUS ? saved - sp->inl.d
                                             : saved * sp->inl.d;
        --sp;
        ORVIK_RETURN(ret_undo);
    }
    ORVIK_RETURN(cold);
ret_undo:
    sp->inl.d = saved;
    ++sp;
    goto cold;
call_leaf : {
    // A leaf callee (leaf_body): its return's result is made from the
    // arguments where they stand, above what would be its frame's top,
    // and moved to the first argument's slot; what the call and the
    // return would leave changed is set as they would (the caller's
    // frame's call position, the deepest level reached, the bounds, and
    // the callee's markers unless the entry after the call replaces
    // both).
    // (A leaf has no locals: the call's room for them is no test.)
    const int n = e->aux;
    ValueDescriptor* const arg = sp + n;
    EntrySite& c = *leaf_site;
    const Entry* r = c.first;
    const ArgPush* q = c.callee->args.data() + r->b.u;
    const bool one = r->aux == RET_ARG;
    if (arg + result_room(q, r->aux) <= full &&
        make_argument(globals, ctx, stack, sp, q[0], arg + 1) &&
        (one || make_argument(globals, ctx, stack, sp, q[1], arg + 2))) {
        ValueDescriptor* to = sp + 1;
        const double x = arg[1].inl.d;
        to->inl.d = one                        ? x
                    : r->aux == RET_ARGS_PLUS  ? x + arg[2].inl.d
                    : r->aux == RET_ARGS_MINUS ? x - arg[2].inl.d
                                               : x * arg[2].inl.d;
        to->type = arg[1].type;
        leaf_call_left(ctx, e, r);
        sp = to;
        ORVIK_NEXT();
    }
    // The result cannot be made here: the call's words take it, and the
    // site's next calls make the frame.
    c.fits = FITS;
    goto cold;
}
    // E_GLOBAL_ADD_K with its operator fixed (aux 0 plus, 1 minus).
#define ORVIK_ADD_K_FORM(minus)                                                                    \
    marked_add_k_##minus : ctx->line = e->line;                                                    \
    add_k_##minus : {                                                                              \
        if (store_interrupted(run_flag)) [[unlikely]]                                              \
            goto cold;                                                                             \
        if (!ORVIK_STATEMENT_START() &&                                                            \
            (sp + 2 >= full || sp + 1 <= stack + int64_t(ctx->bounds->floor) || sp + 2 <= floor))  \
            [[unlikely]]                                                                           \
            goto cold;                                                                             \
        if (e->a.u >= globals.bytes) [[unlikely]]                                                  \
            goto cold;                                                                             \
        GlobalSymbolRecord* const rec =                                                            \
            reinterpret_cast<GlobalSymbolRecord*>(globals.records + e->a.u);                       \
        ValueDescriptor* const v = &rec->value;                                                    \
        if (type_code(v) != SCALAR) [[unlikely]]                                                   \
            goto cold;                                                                             \
        update_scalar(v, minus ? v->inl.d - e->b.d : v->inl.d + e->b.d);                          \
        if (rec->kind != SCALAR) rec->kind = SCALAR;                                               \
        ORVIK_NEXT();                                                                              \
    }
    ORVIK_ADD_K_FORM(0)
    ORVIK_ADD_K_FORM(1)
#undef ORVIK_ADD_K_FORM
    // The end of a leaf pair's call, its result z (of type word type) in the
    // first argument's slot to. ORVIK_LEAF_PAIR_ASSIGN: the plain assignment
    // of the result into the target below it, when leaf_result_global finds
    // one: its markers (those of its handler: dispatch_of's forms) and
    // stores, with the result's slot above the stack top that the assignment
    // leaves. ORVIK_LEAF_PAIR_PUSH: else the result is pushed and the
    // assignment's handler runs. (The bounds' floor is the running frame's
    // top, the floor itself.)
#define ORVIK_LEAF_PAIR_ASSIGN()                                                                   \
    do {                                                                                           \
        if (GlobalSymbolRecord* const rec =                                                        \
                leaf_result_global(e, sp, to, floor, run_flag, globals)) {                         \
            ++e;                                                                                   \
            if (const uint8_t marks = e->has_line) {                                               \
                if (marks & MARK_FILE)                                                             \
                    set_file_line(ctx, e);                                                         \
                else                                                                               \
                    ctx->line = e->line;                                                           \
            }                                                                                      \
            store_scalar(&rec->value, z);                                                          \
            rec->kind = SCALAR;                                                                    \
            sp = to - 2;                                                                           \
            ORVIK_NEXT();                                                                          \
        }                                                                                          \
    } while (0)
#define ORVIK_LEAF_PAIR_PUSH()                                                                     \
    do {                                                                                           \
        if (p[0].kind == ARG_LOCAL || p[0].kind == ARG_GLOBAL) to->data = nullptr;                 \
        to->inl.d = z;                                                                             \
        to->type = type;                                                                           \
        sp = to;                                                                                   \
        ORVIK_NEXT();                                                                              \
    } while (0)
call_leaf_pair : {
    // call_leaf for a leaf of two arguments that returns one of its
    // parameters or two by an operator: the arguments' values stay in
    // registers. The pushes' conditions are tested as make_argument tests
    // them in their slots, the result is made as call_leaf makes it from the
    // pushed slots, and only the result's slot is written (the first
    // argument's, as its push leaves it, then the result over it).
    EntrySite& c = *leaf_site;
    if (c.pair_plain) [[likely]]
        goto call_leaf_pair_plain;
    const Entry* r = c.first;
    const ArgPush* q = c.callee->args.data() + r->b.u;
    const uint16_t form = r->aux;
    if (q[0].kind != ARG_LOCAL || (form != RET_ARG && q[1].kind != ARG_LOCAL))
        goto call_leaf_words;
    const ArgPush* p = d->args.data() + e->b.u;
    uint32_t types[2];
    double values[2];
    if (!argument_value(globals, ctx, stack, locals, p[0], sp + 1, types[0], values[0]) ||
        !argument_value(globals, ctx, stack, locals, p[1], sp + 2, types[1], values[1]))
        goto cold;
    ValueDescriptor* const arg = sp + 2;
    double x = values[q[0].source - 1];
    const uint32_t type = types[q[0].source - 1];
    double y = 0;
    if (arg + result_room(q, form) > full || !argument_operator(q[0], stack, arg + 1, x) ||
        (form != RET_ARG &&
         !argument_operator(q[1], stack, arg + 2, y = values[q[1].source - 1]))) {
        c.fits = FITS;
        goto cold;
    }
    const double z = form == RET_ARG         ? x
                     : form == RET_ARGS_PLUS  ? x + y
                     : form == RET_ARGS_MINUS ? x - y
                                              : x * y;
    leaf_call_left(ctx, e, r);
    ValueDescriptor* to = sp + 1;
    ORVIK_LEAF_PAIR_ASSIGN();
    ORVIK_LEAF_PAIR_PUSH();
}
call_leaf_words : {
    // The leaf's pushes, then call_leaf.
    ValueDescriptor* arg = sp;
    for (const ArgPush *p = d->args.data() + e->b.u, *end = p + 2; p < end; ++p)
        if (!make_argument(globals, ctx, stack, locals, *p, ++arg)) goto cold;
    goto call_leaf;
}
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
    double* const at = stored_element(globals, stack, fb, ORVIK_CALL_DEPTH(), loops, e);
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
    double* const at = stored_element(globals, stack, fb, ORVIK_CALL_DEPTH(), loops, e);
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
        if (e->a.u >= globals.bytes) goto cold;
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
            if constexpr (Hooks::collect)                                                          \
                profiled_passes<Hooks>(ctx, d, base, e + 1, way, passes);                          \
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
        ArgPush global = p[0], loop = p[1];
        global.kind = ARG_GLOBAL;
        global.op = ARG_AS_IS;
        loop.kind = ARG_ITERVAL;
        loop.op = ARG_AS_IS;
        if (!argument_value(globals, ctx, stack, locals, global, sp + 1, t0, v0)) goto cold;
        t1 = tw::SCALAR_WORD;
        v1 = ctx->for_table ? ctx->for_table[loop.source].counter : -1.0;
    } else if (!argument_value(globals, ctx, stack, locals, p[0], sp + 1, t0, v0) ||
               !argument_value(globals, ctx, stack, locals, p[1], sp + 2, t1, v1)) {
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
    if (!hot::keep_for_call(ws, floor, sp)) goto cold;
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
#undef ORVIK_LATE_THEN_KINDS
#undef ORVIK_GLOBAL_THEN
#undef ORVIK_LOCAL_THEN
#undef ORVIK_LEAF_PAIR_ASSIGN
#undef ORVIK_LEAF_PAIR_PUSH
#undef ORVIK_JUMP
#undef ORVIK_JUMP_BY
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
#undef ORVIK_WRITE_PENDING
#undef ORVIK_CALL_DEPTH
#undef ORVIK_FRAME_INDEX
#undef ORVIK_PROFILED_SWITCH
#undef ORVIK_PROFILED_RETURNED
#undef ORVIK_PROFILED_BACK
#undef ORVIK_PROFILED_PLACE
generic:
cold:
    // (The entry left unrun counts no loop values: the words run them.)
    if constexpr (Hooks::collect) {
        if (way.counts) counted_end(way);
        if (way.last == e) way.loops -= d->profiled[size_t(e - base)].loop_values;
        profiled_flush<Hooks>(way);
    }
    if (synced < returns_depth) write_pending(ctx, returns, synced, returns_depth, running, d);
    if (e->has_line & MARK_DEFERRED) ctx->line = e->line;
    if (pushed == e) --sp;
    top_io = int(sp - stack);
    resume = {d, generation_now()};
    return e->word;
leave_at_pc:
    // (Every way here has written the call states and, in a profiled run,
    // counted the loop values of the entry that ran.)
    top_io = int(sp - stack);
    resume = {};
    return pc;
}
#if ORVIK_PINNED_RUN_REGISTERS
#undef e
#undef sp
#undef returns_depth
#endif
#undef ORVIK_PINNED_RUN_REGISTERS

} // namespace decoded
