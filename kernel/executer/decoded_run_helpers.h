// The steps that the runner of the decoded form (decoded_run.h) shares
// between its entries: scalar tests and stores, the lanes of element and
// accumulation loops, the records of call sites and entry sites, and the
// places a call returns into.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <malloc.h>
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
#include "strucsup.h"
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

// The n slots from first on each hold a scalar (a return's results).
inline bool scalar_run(const ValueDescriptor* first, int n) {
    for (const ValueDescriptor* v = first; v < first + n; ++v)
        if (type_code(v) != SCALAR) return false;
    return true;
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
        case REL_EQ:
        case REL_NE: {
            // Two numbers that are not missing, as the drivers find them; a
            // missing value or a NaN takes the driver, whose settings say
            // what such a pair gives.
            const uint64_t ua = cmp::bits(a), ub = cmp::bits(b);
            if (cmp::nan_class(ua) || cmp::nan_class(ub)) break;
            left->inl.d = cmp::same_number(ua, ub) == (rel == REL_EQ) ? 1.0 : 0.0;
            return;
        }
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
[[gnu::always_inline]] inline double remainder_any(double x, double k) {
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

// The position of a fused string entry (WORD_CHAR_COMPARE,
// WORD_ELEMENT_COMPARE: its kind in operands' bits 2-3, OPERAND_LOOP for a
// loop's counter, and its place in a) into x: false where it is no plain
// scalar.
[[gnu::always_inline]] inline bool fused_position(const ExecContext* ctx,
                                                  const hot::GlobalRecords& globals,
                                                  const ValueDescriptor* locals, const Entry* e,
                                                  double& x) {
    const unsigned kind = (e->operands >> 2) & 3;
    if (kind == OPERAND_LOOP) {
        if (!ctx->for_table) return false;
        x = ctx->for_table[e->a.u].counter;
        return true;
    }
    const ValueDescriptor* const p = plain_operand(globals, locals, kind, e->a.u);
    if (!p) return false;
    x = p->inl.d;
    return true;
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

// What a call's arguments (the slots first ... last) hold: all plain
// scalars (ARGUMENTS_PLAIN), plain scalars and strings of a constant, a
// variable, an operator or a call, whatever their ownership
// (ARGUMENTS_STRINGS: the call entry makes such a call as a plain one but
// for the strings that the arguments own, which it marks for the callee's
// level), or anything else (ARGUMENTS_OTHER).
enum ArgumentKinds { ARGUMENTS_OTHER, ARGUMENTS_STRINGS, ARGUMENTS_PLAIN };
[[gnu::always_inline]] inline ArgumentKinds argument_kinds(const ValueDescriptor* first,
                                                           const ValueDescriptor* last) {
    bool plain = true, strings = true;
    for (const ValueDescriptor* a = first; a <= last; ++a) {
        const bool scalar = plain_scalar_type(a->type);
        plain &= scalar;
        strings &=
            scalar ||
            (a->type & (tw::TYPE_MASK | tw::REFERENCE | tw::TARGET | tw::DATAFRAME)) == STRING;
    }
    return plain ? ARGUMENTS_PLAIN : strings ? ARGUMENTS_STRINGS : ARGUMENTS_OTHER;
}

// The 8 bytes at p (of a block of a whole word at least).
[[gnu::always_inline]] inline uint64_t load_word(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Whether the strings left and right have the same text and length, as $==
// compares them (a string without a text is the empty one).
[[gnu::always_inline]] inline bool same_texts(const ValueDescriptor* left,
                                              const ValueDescriptor* right) {
    const auto text_of = [](const ValueDescriptor* v, uint64_t& size) {
        if (v->data && v->cols > 0) {
            size = uint64_t(v->cols);
            return static_cast<const char*>(v->data);
        }
        size = 1;
        return "";
    };
    uint64_t left_size, right_size;
    const char* const a = text_of(left, left_size);
    const char* const b = text_of(right, right_size);
    // (Texts of at most 8 bytes with their NUL, each in a block of a whole
    // word at least, compare as one word of each, the bytes past the text
    // masked off: the call of memcmp cost more than the rest of the compare.)
    return left_size == right_size &&
           (left_size <= 8 && a == left->data && b == right->data && left->count && right->count
                ? ((load_word(a) ^ load_word(b)) & (~uint64_t{0} >> (64 - 8 * left_size))) == 0
                : std::memcmp(a, b, left_size) == 0);
}

// A string block that a return freed, kept by the run for the next string
// array element that it reads (a call's argument made from an element and
// freed by the callee's return, pass after pass): the block and its room.
// The run frees it when it ends.
struct SpareBlock {
    void* block = nullptr;
    size_t room = 0;
};
// The largest block kept (in bytes of room).
constexpr size_t SPARE_ROOM = 256;

// The block at p of words 8-byte words (a slot's count) freed, or kept as
// the spare when there is none and it is small. (The slot's count is the
// room: malloc_usable_size cost more than the rest of a string call's
// return.)
inline void free_or_keep(void* p, uint64_t words, SpareBlock& spare) {
    if (!spare.block && words && words <= SPARE_ROOM / 8) {
        spare.block = p;
        spare.room = size_t(words) * 8;
        return;
    }
    std::free(p);
}

// Whether the size bytes at a and at b are the same, the last eight first
// where there are as many (texts that differ, such as names numbered at
// their ends, mostly differ there), without reading past either.
[[gnu::always_inline]] inline bool same_bytes(const char* a, const char* b, uint64_t size) {
    if (size < 8) {
        // Short texts (most keys and labels) by two loads each that may
        // overlap, within the size: no call of memcmp.
        if (size >= 4) {
            uint32_t x0, x1, y0, y1;
            std::memcpy(&x0, a, 4);
            std::memcpy(&y0, b, 4);
            std::memcpy(&x1, a + size - 4, 4);
            std::memcpy(&y1, b + size - 4, 4);
            return ((x0 ^ y0) | (x1 ^ y1)) == 0;
        }
        if (size >= 2) {
            uint16_t x0, x1, y0, y1;
            std::memcpy(&x0, a, 2);
            std::memcpy(&y0, b, 2);
            std::memcpy(&x1, a + size - 2, 2);
            std::memcpy(&y1, b + size - 2, 2);
            return ((x0 ^ y0) | (x1 ^ y1)) == 0;
        }
        return size == 0 || a[0] == b[0];
    }
    uint64_t x, y;
    std::memcpy(&x, a + size - 8, 8);
    std::memcpy(&y, b + size - 8, 8);
    return x == y && std::memcmp(a, b, size - 8) == 0;
}

// A block of words 8-byte words, the spare when it has room for them.
[[gnu::always_inline]] inline void* block_of_words(uint64_t words, SpareBlock& spare) {
    if (spare.block && words * 8 <= spare.room) {
        void* const p = spare.block;
        spare.block = nullptr;
        return p;
    }
    return std::malloc(words * 8);
}

// The size bytes at from copied to to, for sizeof(W) <= size <=
// 2 * sizeof(W): by two loads of W that may overlap.
template <class W>
[[gnu::always_inline]] inline void copy_ends(char* to, const char* from, uint64_t size) {
    W a, b;
    std::memcpy(&a, from, sizeof(W));
    std::memcpy(&b, from + size - sizeof(W), sizeof(W));
    std::memcpy(to, &a, sizeof(W));
    std::memcpy(to + size - sizeof(W), &b, sizeof(W));
}

// size bytes from from to to, for the texts of string array elements: up
// to 16 bytes by two loads that may overlap (no byte outside the text is
// read), a longer text by memcpy. Most elements are short, where the
// library's call costs more than the copy.
[[gnu::always_inline]] inline void copy_text(char* to, const char* from, uint64_t size) {
    if (size >= 8 && size <= 16)
        copy_ends<uint64_t>(to, from, size);
    else if (size >= 4 && size < 8)
        copy_ends<uint32_t>(to, from, size);
    else if (size >= 2 && size < 4)
        copy_ends<uint16_t>(to, from, size);
    else if (size == 1)
        to[0] = from[0];
    else if (size > 16)
        std::memcpy(to, from, size);
}

// Whether the slot holds a scalar or a single block of its own (a result
// that a return may move down as it is).
[[gnu::always_inline]] inline bool own_single_result(const ValueDescriptor* v) {
    return type_code(v) == SCALAR || (hot::single_block(v->type) && value_owns_data(v));
}

// The walk of free_frame_for_result below over the slots first ... result
// - 1 for the mark of call depth d: the number of slots that hold a block of
// that depth (the last of them in owned), or -1 when one holds more than a
// single block, one holds the result's own block (not scalar) or one holds
// data that is neither of that depth nor borrowed.
[[gnu::always_inline]] inline int frame_blocks(ValueDescriptor* first,
                                               const ValueDescriptor* result, uint32_t mark,
                                               bool scalar, ValueDescriptor*& owned) {
    int n = 0;
    for (ValueDescriptor* v = first; v < result; ++v) {
        if (!v->data) continue;
        const uint32_t own = v->type & hot::OWNERSHIP_AND_LEVEL;
        if (own == mark) {
            if (!hot::single_block(v->type) || (!scalar && v->data == result->data)) return -1;
            owned = v;
            ++n;
        } else if (!(own & tw::NOT_OWNED)) {
            return -1;
        }
    }
    return n;
}

// The n blocks that frame_blocks found freed (one may be kept as the run's
// spare): the one it named in line, more by a second walk out of line.
[[gnu::noinline]] inline void free_marked_blocks(ValueDescriptor* first,
                                                 const ValueDescriptor* result, uint32_t mark,
                                                 SpareBlock& spare) {
    for (ValueDescriptor* v = first; v < result; ++v)
        if (v->data && (v->type & hot::OWNERSHIP_AND_LEVEL) == mark) {
            free_or_keep(v->data, v->count, spare);
            v->data = nullptr;
        }
}
[[gnu::always_inline]] inline void free_frame_blocks(ValueDescriptor* first,
                                                     const ValueDescriptor* result, uint32_t mark,
                                                     int n, ValueDescriptor* owned,
                                                     SpareBlock& spare) {
    if (n == 1) {
        free_or_keep(owned->data, owned->count, spare);
        owned->data = nullptr;
    } else if (n > 1) {
        free_marked_blocks(first, result, mark, spare);
    }
}

// The frame slots first ... result - 1 (a callee's arguments and locals) of
// the return of the one result in slot result from call depth d, when the
// result is a plain scalar or a single block of its own and each slot that
// holds data of depth d holds a single block that the result does not
// carry: those blocks freed (as hot::hand_over_results frees them; one may
// be kept as the run's spare), true.
// False, with nothing changed, for any other result or frame.
[[gnu::noinline]] inline bool free_frame_for_result(ValueDescriptor* first,
                                                    const ValueDescriptor* result, int d,
                                                    SpareBlock& spare) {
    const bool scalar = type_code(result) == SCALAR;
    if (!scalar && !(hot::single_block(result->type) && value_owns_data(result))) return false;
    const uint32_t mark = hot::frame_mark(d);
    ValueDescriptor* owned = nullptr;
    const int n = frame_blocks(first, result, mark, scalar, owned);
    if (n < 0) return false;
    free_frame_blocks(first, result, mark, n, owned, spare);
    return true;
}

// free_frame_for_result for a plain scalar in slot result, in line (a call
// given one string of its own frees one block).
[[gnu::always_inline]] inline bool free_frame_for_scalar(ValueDescriptor* first,
                                                         const ValueDescriptor* result, int d,
                                                         SpareBlock& spare) {
    const uint32_t mark = hot::frame_mark(d);
    ValueDescriptor* owned = nullptr;
    const int n = frame_blocks(first, result, mark, true, owned);
    if (n < 0) return false;
    free_frame_blocks(first, result, mark, n, owned, spare);
    return true;
}

// The n results from slot results on (a return of two or more, not all of
// them scalars) when each is a plain scalar or a single block of its own (a
// text that an operator, a call or a string array's element made), and the
// frame slots first ... results - 1 (a callee's arguments and locals at call
// depth d) hold nothing of depth d but single blocks that no result carries:
// those blocks freed (one may be kept as the run's spare), true. A plain
// call's frame holds no data: only the results are looked at. False, with
// nothing changed, for any other results or frame.
[[gnu::noinline]] inline bool free_frame_for_results(ValueDescriptor* first,
                                                     const ValueDescriptor* results, int n,
                                                     bool plain, int d, SpareBlock& spare) {
    for (int k = 0; k < n; ++k)
        if (!own_single_result(results + k)) return false;
    if (plain) return true;
    const uint32_t mark = hot::frame_mark(d);
    bool owned = false;
    for (const ValueDescriptor* v = first; v < results; ++v) {
        if (!v->data) continue;
        const uint32_t own = v->type & hot::OWNERSHIP_AND_LEVEL;
        if (own == mark) {
            if (!hot::single_block(v->type)) return false;
            for (int k = 0; k < n; ++k)
                if (type_code(results + k) != SCALAR && results[k].data == v->data) return false;
            owned = true;
        } else if (!(own & tw::NOT_OWNED)) {
            return false;
        }
    }
    if (owned) free_marked_blocks(first, results, mark, spare);
    return true;
}

// A return's result slot moved down to the frame's first slot, field by
// field in the widths that the entries write them (the type word alone, the
// rows and the columns each on their own): a wider load of fields that were
// just stored one by one cannot take them from the stores and waits for
// them to retire, which cost more than the rest of the return. (The empty
// asm keeps each value in a register of its own, so that the compiler does
// not join the moves.)
[[gnu::always_inline]] inline void move_result_slot(ValueDescriptor* to,
                                                    const ValueDescriptor* from) {
    uint64_t inl = from->inl.u, count = from->count, rows = uint64_t(from->rows),
             cols = uint64_t(from->cols), extra = from->extra;
    uint32_t type = from->type, pad = from->pad_;
    void* data = from->data;
    asm(""
        : "+r"(inl), "+r"(count), "+r"(rows), "+r"(cols), "+r"(extra), "+r"(type), "+r"(pad),
          "+r"(data));
    to->inl.u = inl;
    to->type = type;
    to->pad_ = pad;
    to->count = count;
    to->data = data;
    to->rows = int64_t(rows);
    to->cols = int64_t(cols);
    to->extra = extra;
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

// The variable, a global or a local, that the reference ref names; null for
// a target or any other operand.
inline const ValueDescriptor* referenced_variable(const hot::GlobalRecords& globals,
                                                  ValueDescriptor* stack, const FrameBounds* fb,
                                                  const ValueDescriptor* ref) {
    if ((ref->type & tw::TARGET) || !(ref->type & tw::REFERENCE)) return nullptr;
    if (type_code(ref) == MAT) {
        ValueDescriptor* v = globals.value(uint64_t(ref->rows));
        return v && !shared_stores::replaced(v) ? v : nullptr;
    }
    if (type_code(ref) == LMAT) return &stack[fb->local_base + ref->rows];
    return nullptr;
}

// Whether the variable var is a real matrix, no dataframe, that holds its
// elements.
[[gnu::always_inline]] inline bool real_elements(const ValueDescriptor* var) {
    return type_code(var) == MAT && !value_is_complex(var) && !value_is_dataframe(var) && var->data;
}

// Whether the variable var is a string array, no dataframe, with its texts.
[[gnu::always_inline]] inline bool string_array_texts(const ValueDescriptor* var) {
    return type_code(var) == STRARRAY && !value_is_dataframe(var) && var->data && var->rows >= 1 &&
           var->cols >= 1;
}

// The real matrix that an indexed reference of a global or a local names,
// when it is no dataframe and holds its elements; else null.
inline const ValueDescriptor* element_variable(const hot::GlobalRecords& globals,
                                               ValueDescriptor* stack, const FrameBounds* fb,
                                               const ValueDescriptor* ref) {
    const ValueDescriptor* var = referenced_variable(globals, stack, fb, ref);
    return var && real_elements(var) ? var : nullptr;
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

// Whether var is a real matrix that is no dataframe and holds its elements
// (the empty matrix's one-word block holds none: its stores are the words').
[[gnu::always_inline]] inline bool plain_real_matrix(const ValueDescriptor* var) {
    return (var->type & (tw::TYPE_MASK | tw::COMPLEX | tw::DATAFRAME | tw::EMPTY)) == MAT &&
           var->data;
}

// The element of a loop store entry e (E_STORE_ELEMENT_LOOPS and its value
// form): the real matrix variable that the target names (a global record the
// table holds, or a local not shared with the caller), at the positions of
// the loop variables of levels target and alt within its extent; null when
// the words must store it.
// (Lent: the borrowing runners', which leave a global that a running
// procedure's argument may borrow to the words.)
template <bool Lent = false>
[[gnu::always_inline]] inline double* stored_element(const hot::GlobalRecords& globals,
                                                     ValueDescriptor* stack, const FrameBounds* fb,
                                                     int call_depth, const ForLoopEntry* loops,
                                                     const Entry* e) {
    ValueDescriptor* var;
    if (e->operands == OPERAND_GLOBAL) {
        if (e->source >= globals.bytes) return nullptr;
        if constexpr (Lent)
            if (global_lent(held_record(globals, e->source))) return nullptr;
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
template <bool Lent = false>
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
        if constexpr (Lent)
            if (global_lent(rec)) return false;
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

// The slot of member number member of the structure s where s is a 1 x 1
// structure, or null where the words' push or store must take it (a
// structure array, a structure never built, a number out of range).
[[gnu::always_inline]] inline StructMemberSlot* member_slot(ValueDescriptor* s, uint64_t member) {
    if (type_code(s) != GSTRUCT || s->rows != 1 || s->cols != 1 || !s->data ||
        int64_t(member) >= int64_t(s->inl.st.members))
        return nullptr;
    return static_cast<StructMemberSlot*>(s->data) + member;
}

// Where a member's number lies when it holds one real number: in the slot
// of a scalar member, or in the block of a matrix member that holds a 1 x 1
// real matrix (as the member store of a scalar leaves it: no complex, no
// dataframe). Null for anything else (an empty matrix, a larger one, a
// string, a structure).
[[gnu::always_inline]] inline double* member_number(StructMemberSlot* slot) {
    ValueDescriptor& m = slot->value;
    if (slot->type == SCALAR) return &m.inl.d;
    if (slot->type == MAT && m.type == (tw::BORROWED | MAT) && m.rows == 1 && m.cols == 1 &&
        m.count == 1 && m.data)
        return static_cast<double*>(m.data);
    return nullptr;
}

// The store of the plain scalar at value into the member that the member
// target below it names (one member of a global or local structure, as
// E_MEMBER_TARGET pushes it) where the member holds one real number
// (member_number). The words' store writes a scalar member's slot, and
// gives a matrix member a new 1 x 1 block in place of its old one, which it
// frees unless a slot of the stack borrows it: here the number is written
// into the old block, where no slot of the stack up to the value borrows
// it. A local must already be its frame's own (the words' store first gives
// a local that shares its data a copy and marks it so). False, with nothing
// changed, where the words' store must take it.
[[gnu::always_inline]] inline bool store_member_scalar(const hot::GlobalRecords& globals,
                                                       ValueDescriptor* stack,
                                                       const FrameBounds* fb, int call_depth,
                                                       const ValueDescriptor* value) {
    const ValueDescriptor* target = value - 1;
    if (type_code(value) != SCALAR || value <= stack + int64_t(fb->floor) + 1 || target->count != 1)
        return false;
    ValueDescriptor* s;
    if (target->type == (tw::NOT_OWNED | tw::TARGET | GSTRUCTELEM)) {
        // (While thread tasks run, a global's member is stored by the words,
        // under their rules for values the tasks share.)
        if (shared_stores::active() || !(s = globals.value(uint64_t(target->rows)))) return false;
    } else if (target->type == (tw::NOT_OWNED | tw::TARGET | LGSTRUCTELEM)) {
        s = &stack[fb->local_base + target->rows];
        if (s->type != ixi::with_frame_owner(s->type, call_depth)) return false;
    } else {
        return false;
    }
    StructMemberSlot* slot = member_slot(s, *static_cast<const uint32_t*>(target->data));
    double* x = slot ? member_number(slot) : nullptr;
    if (!x) return false;
    if (slot->type != SCALAR) {
        if (block_borrowed(stack, value, x)) return false;
        slot->value.inl = ValueInline{};
    }
    *x = value->inl.d;
    return true;
}

template <bool Lent = false>
[[gnu::always_inline]] inline bool store_element(const hot::GlobalRecords& globals,
                                                 ValueDescriptor* stack, const FrameBounds* fb,
                                                 int call_depth, const ValueDescriptor* value) {
    if (is_deferred_position(value - 1))
        return store_position<Lent>(globals, stack, fb, call_depth, value);
    if constexpr (Lent)
        return ixi::store_deferred_element_with(
            [&globals](uint64_t offset) -> GlobalSymbolRecord* {
                GlobalSymbolRecord* rec = globals.at(offset);
                return rec && !global_lent(rec) ? rec : nullptr;
            },
            stack, fb, call_depth, value - stack);
    else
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
    // Whether callee's compares (GuardedLeaf) may make a call's result with
    // target.args arguments (guarded_fits), for the calls of a call word.
    bool guarded = false;
    // Whether the callee is a compare of two of its string parameters by
    // $==, $/= or $!= returned at once (string_pair_fits), for the calls of a
    // call word.
    bool string_pair = false;
    // Whether the callee is such a compare with one scalar step after it,
    // which its block's StringTail says (string_tail_fits).
    bool string_tail = false;
    // Whether the callee returns the length of its one string parameter at
    // once (text_length_fits), for the calls of a call word.
    bool text_length = false;
    const Block* callee = nullptr;
    const Entry* first = nullptr;
};
constexpr size_t CALL_SITES = 16;
inline thread_local CallSite call_sites[CALL_SITES];

inline CallSite& call_site(CallSite* sites, uint64_t offset) {
    return sites[(offset >> 6) % CALL_SITES];
}

// The site's target found again for the record at offset (call_site_current
// below): out of line, as a call finds its site current almost always.
[[gnu::noinline]] inline bool renew_call_site(CallSite& c, WorkspaceInfo* ws, uint64_t offset,
                                              uint64_t now) {
    c.generation = 0;
    if (!hot::call_target(ws, offset, &c.target)) return false;
    c.results = int((c.target.word >> proctw::RETURNS_SHIFT) & proctw::COUNT_MASK);
    c.guarded = false;
    c.string_pair = false;
    c.string_tail = false;
    c.text_length = false;
    c.callee = nullptr;
    c.first = nullptr;
    c.generation = now;
    return true;
}
// The site's target, renewed when the record, its block or its type word
// are not those it holds or code has changed since: false when the fast
// call cannot run the record's procedure.
[[gnu::always_inline]] inline bool call_site_current(CallSite& c, WorkspaceInfo* ws,
                                                     const hot::GlobalRecords& globals,
                                                     uint64_t offset, uint64_t now) {
    const GlobalSymbolRecord* rec = globals.at(offset);
    if (rec && rec == c.target.record && c.generation == now && rec->value.data == c.target.block &&
        rec->value.type == c.target.word) [[likely]]
        return true;
    return renew_call_site(c, ws, offset, now);
}

// x % k for a remainder of an argument, with the divisor's factor (0 for
// none). A factor says that k is a whole divisor of 2 to 2^31 - 1, so that a
// whole x of 32 bits takes remainder_by (a value out of that range converts
// to INT32_MIN, which is no such x unless it is INT32_MIN itself).
inline double factored_remainder(double x, double k, uint64_t factor) {
    const int32_t xi = _mm_cvttsd_si32(_mm_set_sd(x));
    if (factor && double(xi) == x) [[likely]]
        return remainder_by(xi, factor, uint32_t(k));
    return remainder_any(x, k);
}

// Operator op with the constant k on x (op of ARG_PLUS to ARG_MOD).
inline double argument_step(ArgOp op, double k, uint64_t factor, double x) {
    switch (op) {
    case ARG_PLUS:
        return x + k;
    case ARG_MINUS:
        return x - k;
    case ARG_DOTMULT:
    case ARG_MULT:
        return x * k;
    case ARG_DIVIDE:
        return x / k;
    default:
        return factored_remainder(x, k, factor);
    }
}

// An argument's remainder (ARG_MOD) or its two operators (ARG_CHAINED) on
// x: out of line, so that the runner's registers stay its own.
[[gnu::noinline]] inline double argument_rest(const ArgPush& p, double x) {
    if (p.op == ARG_MOD) return factored_remainder(x, p.k, p.factor);
    return argument_step(p.then, p.then_k, 0, argument_step(p.first, p.k, p.factor, x));
}

// The operators of argument p (with their constants) on the value x of its
// variable, as a push of it would in slot: false when it refuses.
[[gnu::always_inline]] inline bool argument_operator(const ArgPush& p,
                                                     const ValueDescriptor* stack,
                                                     const ValueDescriptor* slot, double& x) {
    if (p.op == ARG_AS_IS) return true;
    // (The three operators that need no floor first, then the remainder by
    // a factored divisor, the commonest of the others, before their chain.)
    static_assert(ARG_PLUS < ARG_DOTMULT && ARG_MINUS < ARG_DOTMULT && ARG_DOTMULT < ARG_MULT &&
                  ARG_DIVIDE > ARG_DOTMULT && ARG_MOD > ARG_DOTMULT && ARG_CHAINED > ARG_DOTMULT &&
                  ARG_NEGATE > ARG_DOTMULT);
    if (p.op <= ARG_DOTMULT) {
        if (p.op == ARG_PLUS)
            x += p.k;
        else if (p.op == ARG_MINUS)
            x -= p.k;
        else
            x *= p.k;
        return true;
    }
    // The product, quotient and remainder keep their left operand above
    // the unwinding floor, and so does the negation its operand. (Two
    // operators are held to it whichever they are: where it fails the words
    // make the push, as they would.)
    if (slot <= stack + int32_t(uint32_t(stack[0].count))) return false;
    if (p.op == ARG_MOD && p.factor) [[likely]] {
        // A whole 32-bit x by a factored divisor (`i % 100`): the multiply
        // in line, the other remainders and the two operators out of line.
        const int32_t xi = _mm_cvttsd_si32(_mm_set_sd(x));
        x = double(xi) == x ? remainder_by(xi, p.factor, uint32_t(p.k)) : argument_rest(p, x);
    } else if (p.op == ARG_MULT) {
        x *= p.k;
    } else if (p.op == ARG_DIVIDE) {
        x /= p.k;
    } else if (p.op == ARG_NEGATE) {
        x = -x;
    } else {
        x = argument_rest(p, x);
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
                                                 ValueDescriptor* slot, bool* words = nullptr) {
    // words (where given) stays true while each type written is the plain
    // scalar word, told from the type in hand rather than read back.
    // Tests in the order of the kinds' frequency: a predicted branch each,
    // where a table jump costs more than the push itself.
    // The value is made in a register and stored once: an operator on the
    // slot's own field would wait on the store of the value just made.
    const ValueDescriptor* value;
    double x;
    if (p.kind == ARG_LOCAL) {
        if (type_code(value = locals + p.source) != SCALAR) return false;
        hot::put_scalar(slot, value);
        if (value_owns_data(slot)) return false;
        slot->data = nullptr;
        if (words) *words &= slot->type == tw::SCALAR_WORD;
        x = value->inl.d;
    } else if (p.kind == ARG_GLOBAL) {
        // (decode_argument made the offset a whole record's.)
        if (!(value = globals.record_value(p.source)) || type_code(value) != SCALAR) return false;
        hot::put_scalar(slot, value);
        if (value_owns_data(slot)) return false;
        slot->data = nullptr;
        if (words) *words &= slot->type == tw::SCALAR_WORD;
        x = value->inl.d;
    } else if (p.kind == ARG_ITERVAL) {
        slot->type = tw::SCALAR_WORD;
        x = ctx->for_table && p.source < uint32_t(FOR_LOOP_TABLE_ENTRIES)
                ? ctx->for_table[p.source].counter
                : -1.0;
    } else {
        slot->type = tw::SCALAR_WORD;
        slot->inl.d = p.k;
        return true;
    }
    // (argument_operator passes an argument as is too, but this way first
    // keeps the profiled runner's call 8 % quicker: its code's layout.)
    if (p.op == ARG_AS_IS) {
        slot->inl.d = x;
        return true;
    }
    if (!argument_operator(p, stack, slot, x)) return false;
    slot->inl.d = x;
    return true;
}

// The argument p of a call entry in slot when make_argument refuses it for
// a variable that holds a matrix, a string or a string array, as the
// variable's push makes it: a copy of its descriptor with the variable's own
// ownership marks, which borrows the variable's data (nothing is copied; a
// callee's change of its parameter makes a block of its own, and a variable
// that lets go of the block hands it to the slot: borrowed_blocks.cpp).
// False for anything else: an operator on it, a variable never assigned
// (whose push is the words' error), one whose data the slot would own, a
// dataframe or any other kind (their words make those pushes). Only the
// borrowing runner calls it, out of line, counting the arguments made in
// borrowed_arguments (kept here, out of the runner's code).
// (borrowable: the variable of p that it would borrow, or null.)
inline const ValueDescriptor* borrowable(const hot::GlobalRecords& globals,
                                         const ValueDescriptor* locals, const ArgPush& p) {
    if (p.op != ARG_AS_IS) return nullptr;
    const ValueDescriptor* value;
    if (p.kind == ARG_GLOBAL) {
        if (!(value = globals.record_value(p.source)) || shared_stores::replaced(value))
            return nullptr;
    } else if (p.kind == ARG_LOCAL) {
        value = locals + p.source;
    } else {
        return nullptr;
    }
    const uint32_t code =
        value->type & (tw::TYPE_MASK | tw::REFERENCE | tw::TARGET | tw::DATAFRAME);
    // (A matrix first: the common one.)
    if (code != MAT) [[unlikely]]
        if (code != STRING && code != STRARRAY) return nullptr;
    if (value_owns_data(value) || value->rows == 0) return nullptr;
    return value;
}
// (Not thread-local: a variable of its own there would move every other
// one's place, which the runners' code reads. A thread's count may take in
// another's: it only picks the runner that goes on.)
inline std::atomic<uint64_t> borrowed_arguments{0};
[[gnu::noinline]] inline bool borrow_argument(const hot::GlobalRecords& globals,
                                              const ExecContext* ctx,
                                              const ValueDescriptor* locals, const ArgPush& p,
                                              ValueDescriptor* slot) {
    const ValueDescriptor* const value = borrowable(globals, locals, p);
    if (!value) return false;
    *slot = *value;
    // A global's matrix lent to the callee: its element stores leave the
    // parameter its value.
    if (p.kind == ARG_GLOBAL && type_code(value) == MAT)
        lend_global_again(globals.record(p.source), ctx);
    borrowed_arguments.store(borrowed_arguments.load(std::memory_order_relaxed) + 1,
                             std::memory_order_relaxed);
    return true;
}

// A call entry's arguments p ... end - 1 in the slots from arg on, where
// make_argument has refused p (call_args' own loop in the borrowing
// runner): p borrowed, each after it made or borrowed, as
// call_args_borrowed makes them, and the call counted once in
// borrowed_arguments; false where one is neither (the slots may then hold
// anything; nothing else has changed). Each variable is looked up once
// (borrowable, in line), and a loop variable's remainder by a whole
// constant with a constant added or taken (`i % 1000 + 1`), the common
// index, is made in line as argument_rest makes it.
[[gnu::noinline]] inline bool borrow_arguments(const hot::GlobalRecords& globals,
                                               const ExecContext* ctx, const ValueDescriptor* stack,
                                               const ValueDescriptor* locals, const ArgPush* p,
                                               const ArgPush* end, ValueDescriptor* arg) {
    for (;;) {
        const ValueDescriptor* const value = borrowable(globals, locals, *p);
        if (!value) return false;
        *arg = *value;
        if (p->kind == ARG_GLOBAL && type_code(value) == MAT)
            lend_global_again(globals.record(p->source), ctx);
        for (;;) {
            if (++p == end) {
                borrowed_arguments.store(borrowed_arguments.load(std::memory_order_relaxed) + 1,
                                         std::memory_order_relaxed);
                return true;
            }
            ++arg;
            if (p->kind == ARG_ITERVAL && p->op == ARG_CHAINED && p->first == ARG_MOD &&
                p->factor && (p->then == ARG_PLUS || p->then == ARG_MINUS) &&
                arg > stack + int32_t(uint32_t(stack[0].count))) {
                const double x = ctx->for_table && p->source < uint32_t(FOR_LOOP_TABLE_ENTRIES)
                                     ? ctx->for_table[p->source].counter
                                     : -1.0;
                const int32_t xi = _mm_cvttsd_si32(_mm_set_sd(x));
                if (double(xi) == x) {
                    const double r = remainder_by(xi, p->factor, uint32_t(p->k));
                    arg->type = tw::SCALAR_WORD;
                    arg->inl.d = p->then == ARG_PLUS ? r + p->then_k : r - p->then_k;
                    continue;
                }
            }
            if (!make_argument(globals, ctx, stack, locals, *p, arg)) break;
        }
    }
}

// The stores of a plain scalar (value, the stack's top) that the borrowing
// runner makes where assign_scalar and store_element refuse them, into a
// local of the running frame that holds data it does not own at call depth
// depth (a parameter that borrows its caller's matrix or string), as the
// words store them:
// - the whole local (a local's target below value): the local becomes the
//   scalar and frees nothing, the data staying its holder's;
// - an element of such a local real matrix (its target and the deferred
//   subscript below value, one position of a vector or a row and a
//   column): the local first takes a copy of its own (of
//   this depth, which the frame's return frees), so that the caller's
//   matrix keeps its elements, then the element is stored into the copy.
// The slots the store takes off the stack (2 or 3), or 0 where the words
// must make it (nothing changed then).
[[gnu::noinline]] inline int store_into_borrowed(ValueDescriptor* stack, const FrameBounds* fb,
                                                 int depth, const ValueDescriptor* value,
                                                 SpareBlock& spare) {
    if (type_code(value) != SCALAR || value <= stack + int64_t(fb->floor) + 1) return 0;
    const ValueDescriptor* const target = value - 1;
    if (target->type == (tw::NOT_OWNED | tw::TARGET | LMAT)) {
        ValueDescriptor* const v = &stack[fb->local_base + target->rows];
        if (!ixi::shared_for_write(v->type, depth)) return 0;
        ixi::set_scalar_result(v, value->inl.d);
        return 2;
    }
    const ValueDescriptor* const index = value - 1;
    const ValueDescriptor* const local = value - 2;
    if (value->type != tw::SCALAR_WORD || local <= stack + int64_t(fb->floor) ||
        !is_deferred_element_index(index) ||
        local->type != (tw::NOT_OWNED | tw::TARGET | tw::REFERENCE | LMAT))
        return 0;
    ValueDescriptor* const v = &stack[fb->local_base + local->rows];
    if (!ixi::shared_for_write(v->type, depth) || !plain_real_matrix(v) || (v->type & tw::EMPTY) ||
        v->count != uint64_t(v->rows * v->cols))
        return 0;
    // The element's offset: of one position in a vector, or of a row and a
    // column (set_deferred_element_index), each within the matrix.
    uint64_t at;
    if (is_deferred_position(index)) {
        if ((v->rows != 1 && v->cols != 1) ||
            uint64_t(index->rows) - 1 >= uint64_t(v->rows * v->cols))
            return 0;
        at = uint64_t(index->rows) - 1;
    } else {
        if (uint64_t(index->rows) - 1 >= uint64_t(v->rows) ||
            uint64_t(index->cols) - 1 >= uint64_t(v->cols))
            return 0;
        at = uint64_t(index->rows - 1) * uint64_t(v->cols) + uint64_t(index->cols - 1);
    }
    double* const copy = static_cast<double*>(block_of_words(v->count, spare));
    if (!copy) return 0;
    std::memcpy(copy, v->data, v->count * 8);
    copy[at] = value->inl.d;
    v->data = copy;
    v->type = ixi::with_frame_owner(v->type, depth);
    return 3;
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
// call would have made, found from its level when it is written. (A
// profiled run's call keeps it as well: no hook reads the loop state.)
struct ReturnShape {
    int results;
    bool plain;
    bool plain_one; // plain, one result, and a frame of arguments or locals
    bool kept_loops;
    uint8_t unused;

    ReturnShape() = default;
    // Made as one eight-byte word: a copy that follows at once then reads
    // what one store wrote (stores of the fields one by one would stall it).
    ReturnShape(int r, bool p, bool one, bool kept = false) {
        const uint64_t w =
            uint64_t(uint32_t(r)) | uint64_t(p) << 32 | uint64_t(one) << 40 | uint64_t(kept) << 48;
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
// (EntrySite::pair_plain, FITS_LEAF_PAIR), or its body is the return of a
// global's element (ElementLeaf) for them (FITS_ELEMENT_LEAF), or of a
// parameter's element given a variable (ElementLeaf::param, the borrowing
// runner's: FITS_PARAM_ELEMENT_LEAF; the other runners call it as FITS), or
// not (0).
enum Fit : uint8_t {
    FITS_NOT,
    FITS,
    FITS_LEAF,
    FITS_LEAF_PAIR,
    FITS_ELEMENT_LEAF,
    FITS_PARAM_ELEMENT_LEAF
};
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
    // FIRST_GUARDED in place of FIRST_NO_LOCALS when the procedure begins
    // with compares that may give the call's result (guarded_fits).
    uint8_t first_way = 0;
    // FIRST_GUARDED_LOCALS: the same for a procedure with locals, whose
    // call makes its frame with them where the compares give no result.
    static constexpr uint8_t FIRST_NO_LOCALS = 1, FIRST_LOCAL_K = 2, FIRST_GUARDED = 3,
                             FIRST_GUARDED_LOCALS = 5;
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
    // For FIRST_GUARDED: bit k set where the call's argument k (1 on) that
    // the callee's compares read may hold a type besides a plain real
    // scalar, an argument of a variable (the call entry makes constants and
    // loop variables as such scalars, whose types need no test);
    // GUARD_TYPES_UNKNOWN until the first call through the site finds them
    // (set_guard_types).
    uint32_t guard_types = 0;
    static constexpr uint32_t GUARD_TYPES_UNKNOWN = ~uint32_t(0);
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

// Whether a call of n arguments to site c's procedure (its callee and first
// known) may take its result from the callee's compares (GuardedLeaf): they
// begin the procedure, read only its parameters, set only its locals past
// them, and the procedure has one result.
inline bool guarded_fits(const CallSite& c, int n) {
    const GuardedLeaf& g = c.callee->guarded;
    return g.tests && c.first == c.callee->entries.data() && c.results == 1 && n == c.target.args &&
           g.params <= n && (!g.set_low || (g.set_low > n && g.set_high <= n + c.target.locals));
}

// Whether site c's procedure (its callee and first known) is one compare of
// two of its parameters by $==, $/= or $!= (WORD_STRING_PAIR_EQUALITY) that
// its return gives back: one result, no other locals and no extra
// arguments, each entry as its block made it.
inline bool string_pair_fits(const CallSite& c) {
    const Entry* const w = c.first;
    const uint32_t n = uint32_t(c.target.args);
    if (w != c.callee->entries.data() || c.callee->entries.size() < 2 || c.results != 1 ||
        c.target.locals || c.target.extra_ok || n < 1)
        return false;
    return w->op == E_WORD && w->aux == WORD_STRING_PAIR_EQUALITY &&
           (w->operands & 3) == OPERAND_LOCAL && ((w->operands >> 2) & 3) == OPERAND_LOCAL &&
           w->source >= 1 && w->source <= n && w->a.u >= 1 && w->a.u <= n &&
           w->dispatch == dispatch_of(*w) && w[1].op == E_RETURN && !w[1].has_line &&
           w[1].dispatch == dispatch_of(w[1]);
}

// Whether site c's procedure is the StringTail that its block plans
// (plan_string_tail in decoded.cpp) for the call's arguments and locals:
// one result, no extra arguments, the parameters that it reads among them
// and its local past them.
inline bool string_tail_fits(const CallSite& c) {
    const StringTail& t = c.callee->string_tail;
    const uint32_t n = uint32_t(c.target.args);
    return t.compare && c.first == c.callee->entries.data() && c.results == 1 &&
           !c.target.extra_ok && t.params <= n &&
           (!t.local || (t.local > n && t.local <= uint64_t(n) + uint64_t(c.target.locals)));
}

// The result of site c's StringTail procedure (string_tail_fits) for the
// compare's truth t with the arguments in slots args[1] on, in x, as its
// entries compute it: false where the step's parameter holds no plain
// scalar (the frame's run then gives what the words give).
inline bool string_tail_result(const CallSite& c, const ValueDescriptor* args, double t,
                               double& x) {
    const StringTail& tail = c.callee->string_tail;
    double v = tail.k;
    if (tail.param) {
        const ValueDescriptor* const y = args + tail.param;
        if (!plain_scalar_type(y->type)) return false;
        v = y->inl.d;
    }
    x = tail.op == StringTail::ADD        ? sum_left(t, v)
        : tail.op == StringTail::SUBTRACT ? t - v
                                          : product_left(t, v);
    return true;
}

// The markers that a call entry e of site c's string_pair or StringTail
// procedure leaves, as leaf_call_left leaves them: for a StringTail those
// of every entry of its body (its plan's line and file).
[[gnu::always_inline]] inline void pair_call_left(ExecContext* ctx, const Entry* e,
                                                  const CallSite& c, const Entry* w) {
    if (!c.string_tail) {
        leaf_call_left(ctx, e, w);
        return;
    }
    const StringTail& t = c.callee->string_tail;
    if (t.marks && (e[1].has_line & (MARK_LINE | MARK_FILE)) != (MARK_LINE | MARK_FILE)) {
        ctx->line = t.line;
        if (t.marks & MARK_FILE) ctx->file_id = t.file;
    }
}

// The call of site c's string_pair procedure with the arguments in slots
// args[1] on, its compare made where they stand: where both compared
// parameters hold strings, the arguments' own blocks freed (as the callee's
// return frees them; one may be kept as the run's spare), the truth made in
// args[1] and the markers left as the call and return would leave them
// (leaf_call_left), true; else false with nothing changed, and the call goes
// on. (Out of the runner, as guarded_call.)
// (Tail: site c's StringTail, its step made on the truth.)
template <bool Tail>
[[gnu::always_inline]] inline bool string_pair_call_of(ExecContext* ctx, const Entry* e,
                                                       const CallSite& c, ValueDescriptor* args,
                                                       SpareBlock& spare) {
    const Entry* const w = Tail ? c.callee->string_tail.compare : c.first;
    const ValueDescriptor* const left = args + w->source;
    const ValueDescriptor* const right = args + w->a.u;
    if (type_code(left) != STRING || type_code(right) != STRING || left->rows == 0 ||
        right->rows == 0)
        return false;
    const bool same = same_texts(left, right);
    double x = same != ((w->b.u & CHAR_COMPARE_NE) != 0) ? 1.0 : 0.0;
    if constexpr (Tail)
        if (!string_tail_result(c, args, x, x)) return false;
    for (ValueDescriptor *a = args + 1, *end = args + c.target.args; a <= end; ++a)
        if (a->data && value_owns_data(a)) {
            free_or_keep(a->data, a->count, spare);
            a->data = nullptr;
        }
    args[1].type = tw::SCALAR_WORD;
    args[1].inl.d = x;
    args[1].data = nullptr;
    pair_call_left(ctx, e, c, w);
    return true;
}
[[gnu::noinline]] inline bool string_pair_call(ExecContext* ctx, const Entry* e, const CallSite& c,
                                               ValueDescriptor* args, SpareBlock& spare) {
    return c.string_tail ? string_pair_call_of<true>(ctx, e, c, args, spare)
                         : string_pair_call_of<false>(ctx, e, c, args, spare);
}

// The read of a string array's element at entry e as the first argument of
// a call whose second argument is a constant text (e[1], the constant's
// push) and whose procedure compares its two string parameters
// (string_pair_call, at the call entry e[2]): where the call entry would
// take the call as a compare (its site current, its checks of the operands
// below the frame and of the arguments), the compare made at once on the
// element's text where it lies in the array's block (size bytes at text,
// its NUL among them) and the constant's, the truth in args[1] as the
// call's result, the frame that the frame entry reserved given back and
// the markers left as the call would leave them: the call entry, returned.
// The element is lent to no code that could change the array: the callee's
// body never runs, and nothing else runs between the read and the compare.
// Null with nothing changed (but for copies of borrowed operands below the
// frame, which the call entry makes as well) for anything else: the element
// is then copied and the entries run one by one.
// A StringTail procedure (string_tail_fits) is answered so too, its
// arguments after the constant plain scalar pushes (constants, scalar
// locals and globals: entries e[2] on up to the call), made into their
// slots as their entries make them, and its step made on the truth
// (string_tail_result).
[[gnu::noinline]] inline const Entry* element_pair_call(WorkspaceInfo* ws, ExecContext* ctx,
                                                const hot::GlobalRecords& globals, CallSite* sites,
                                                const Block* d, const Entry* e,
                                                ValueDescriptor* stack,
                                                const ValueDescriptor* locals,
                                                const ValueDescriptor* floor,
                                                const ValueDescriptor* full, int frame_index,
                                                ValueDescriptor* ref, const char* text,
                                                uint64_t size) {
    const Entry* const k = e + 1;
    const bool third = e[2].op != E_CALL;
    const Entry* const call = third ? e + 3 : e + 2;
    if (k->has_line || call->has_line || k->op != E_WORD || k->aux != WORD_STRING_CONSTANT ||
        call->op != E_CALL || frame_index > MAX_FRAME_INDEX)
        return nullptr;
    CallFrame* const f = ctx->frames + frame_index;
    ValueDescriptor* const args = stack + f->base;
    const int n = third ? 3 : 2;
    // (The element is the call's first argument, the constant its second.)
    if (ref != args + 1 || args + n >= full) return nullptr;
    // A third argument: a plain scalar's push, made in its slot as its
    // entry makes it (the slot lies above the stack's top: nothing reads
    // it unless the call is answered).
    if (third) {
        const Entry* const x = e + 2;
        ValueDescriptor* const slot = args + 3;
        const ValueDescriptor* value = nullptr;
        if (x->has_line) return nullptr;
        if (x->op == E_REAL || x->op == E_INTEGER) {
            slot->type = tw::SCALAR_WORD;
            slot->inl.d = x->a.d;
        } else if (x->op == E_LOCAL) {
            value = locals + x->a.u;
        } else if (x->op == E_GLOBAL) {
            value = globals.value(x->a.u);
        } else {
            return nullptr;
        }
        if (x->op == E_LOCAL || x->op == E_GLOBAL) {
            if (!value || type_code(value) != SCALAR) return nullptr;
            hot::put_scalar(slot, value);
        }
    }
    CallSite& c = call_site(sites, uint64_t(f->record));
    if (!(third ? c.string_tail : c.string_pair || c.string_tail) ||
        !hot::keep_few_for_call(ws, floor, args) ||
        !call_site_current(c, ws, globals, uint64_t(f->record), generation_now()) || !c.first ||
        !hot::arguments_fit(ws, stack, c.target, f->base, f->base + n))
        return nullptr;
    // The texts compared as same_texts compares them (the lengths with the
    // NUL, then the bytes): the constant's is zero-padded to whole words in
    // the block, the element's copied into a zeroed buffer where it is
    // short (no byte after it read), so that both compare as whole words.
    const char* const constant = reinterpret_cast<const char*>(d->texts.data() + k->a.u);
    const uint64_t constant_size = uint64_t(k->source);
    const Entry* const w = c.string_tail ? c.callee->string_tail.compare : c.first;
    // (The compared parameters are the element and the constant.)
    if (c.string_tail && (w->source > 2 || w->a.u > 2)) return nullptr;
    if (size == 0 || constant_size == 0 || k->b.u < words_for_bytes(constant_size)) return nullptr;
    bool same = size == constant_size;
    if (w->source == w->a.u) {
        same = true;
    } else if (same && size <= 16) {
        char buffer[16] = {};
        copy_text(buffer, text, size);
        same = load_word(buffer) == load_word(constant) &&
               (size <= 8 || load_word(buffer + 8) == load_word(constant + 8));
    } else if (same) {
        same = std::memcmp(text, constant, size) == 0;
    }
    double result = same != ((w->b.u & CHAR_COMPARE_NE) != 0) ? 1.0 : 0.0;
    // (Only the third argument's slot holds its value yet: a step of the
    // element or the constant, which the words refuse, takes the frame.)
    if (c.string_tail && (c.callee->string_tail.param == 1 || c.callee->string_tail.param == 2 ||
                          !string_tail_result(c, args, result, result)))
        return nullptr;
    ValueDescriptor* const r = args + 1;
    r->type = tw::SCALAR_WORD;
    r->inl.d = result;
    r->data = nullptr;
    pair_call_left(ctx, call, c, w);
    --ctx->frame_index;
    return call;
}

// The outcome (its index in g.out) that g's compares give the arguments in
// slots args[1] on, as the compares' entries find them; -1 where the body
// must run: its way, an operand that is no scalar of the common word (the
// entries leave it to the words), or an equality with a missing value (the
// words decide it). A strict relation is a < b (LEAF_LT) or a > b
// (LEAF_GT) as its rule has it, the plain IEEE compare.
// The relation rel of a and b (0 or 1) as the compares' entries find it, -1
// where the words decide it (an equality with a missing value).
[[gnu::always_inline]] inline int guarded_relation(WorkspaceInfo* ws, uint8_t rel, double a,
                                                   double b) {
    switch (rel) {
    case REL_LT:
        return compare_class<CLASS_LT>(ws, rel, a, b);
    case REL_LTE:
        return compare_class<CLASS_LTE>(ws, rel, a, b);
    case REL_GT:
        return compare_class<CLASS_GT>(ws, rel, a, b);
    case REL_GTE:
        return compare_class<CLASS_GTE>(ws, rel, a, b);
    default:
        return compare_class<CLASS_EQ_NE>(ws, rel, a, b);
    }
}

// The outcome (its index in g.out) that g's compares give the arguments in
// slots args[1] on, as the compares' entries find them; -1 where the body
// must run: its way, an argument that is no scalar of the common word (the
// entries leave it to the words), or an equality with a missing value (the
// words decide it). each: the types are tested where each test and outcome
// reads them, else those of the arguments of bits types (bit k for
// argument k) first, the only ones that may be of another type. (The call
// entries' arguments take the one test of all, a call word's, whose
// arguments are tested plain already, the tests one by one: each way ran
// faster so.)
template <bool each>
[[gnu::always_inline]] inline int guarded_outcome(WorkspaceInfo* ws, const GuardedLeaf& g,
                                                  const ValueDescriptor* args, unsigned types = 0) {
    if constexpr (!each) {
        bool ok = true;
        for (; types; types &= types - 1) ok &= args[__builtin_ctz(types)].type == tw::SCALAR_WORD;
        if (!ok) return -1;
    }
    unsigned i = 0;
    for (;;) {
        const LeafTest& t = g.test[i];
        const ValueDescriptor* const x = args + t.left;
        const ValueDescriptor* const y = args + t.right;
        if constexpr (each) {
            if (x->type != tw::SCALAR_WORD || (t.right && y->type != tw::SCALAR_WORD)) return -1;
        }
        const int holds = guarded_relation(ws, t.rel, x->inl.d, t.right ? y->inl.d : t.k);
        if (holds < 0) return -1;
        const unsigned w = t.ways[holds];
        if (w < LEAF_TESTS) {
            i = w;
            continue;
        }
        if (w == LEAF_BODY) return -1;
        if constexpr (each) {
            const LeafOutcome& o = g.out[w - LEAF_TESTS];
            if (o.param && args[o.param].type != tw::SCALAR_WORD) return -1;
        }
        return int(w - LEAF_TESTS);
    }
}

// Outcome o of a guarded call made into slot to (the first argument's), and
// what its call and return would leave: the callee's markers unless the
// entry after the call (e + 1) replaces both, as leaf_call_left leaves a
// leaf's.
[[gnu::always_inline]] inline void guarded_result(ExecContext* ctx, const Entry* e,
                                                  const LeafOutcome& o, ValueDescriptor* to) {
    to->inl.d = o.param ? to[o.param - 1].inl.d : o.k;
    to->type = tw::SCALAR_WORD;
    if ((e[1].has_line & (MARK_LINE | MARK_FILE)) != (MARK_LINE | MARK_FILE)) {
        static_assert(offsetof(ExecContext, line) == offsetof(ExecContext, file_id) + 4);
        static_assert(offsetof(LeafOutcome, line) == offsetof(LeafOutcome, file) + 4);
        std::memcpy(reinterpret_cast<char*>(ctx) + offsetof(ExecContext, file_id),
                    reinterpret_cast<const char*>(&o) + offsetof(LeafOutcome, file), 8);
    }
}

// A guarded call's result made into args[1] (the first argument's slot)
// where g's compares give one: true then, false where the call must go on
// (guarded_outcome). Out of the runner, so that its registers stay the
// other handlers' (a call word's guarded calls take it).
template <bool each>
[[gnu::noinline]] bool guarded_call(WorkspaceInfo* ws, ExecContext* ctx, const Entry* e,
                                    const GuardedLeaf& g, ValueDescriptor* args) {
    const int k = guarded_outcome<each>(ws, g, args);
    if (k < 0) return false;
    guarded_result(ctx, e, g.out[k], args + 1);
    return true;
}

// Site c's guard_types for its call entry e of block caller. (Out of the
// runner: made there, the loop cost the other handlers registers.)
[[gnu::noinline]] inline void set_guard_types(EntrySite& c, const Block* caller, const Entry* e) {
    static_assert(MAX_ENTRY_ARGS < 32);
    const GuardedLeaf& g = c.callee->guarded;
    uint32_t types = 0;
    const ArgPush* const p = caller->args.data() + e->b.u;
    for (unsigned k = 1; k <= g.params; ++k)
        if (p[k - 1].kind != ARG_CONSTANT && p[k - 1].kind != ARG_ITERVAL) types |= 1u << k;
    c.guard_types = types;
}

// Whether a procedure (its block callee, the entry first at which its call
// goes on, its result count and its call target) returns strlen of its one
// parameter and nothing else (the parameter's push, strlen's entry and the
// return, as its block made them): one result, no locals and no extra
// arguments.
inline bool text_length_body(const Block* callee, const Entry* first, int results,
                             const hot::CallTarget& target) {
    const Entry* const w = first;
    if (!w || w != callee->entries.data() || callee->entries.size() < 3 || results != 1 ||
        target.locals || target.extra_ok || target.args != 1)
        return false;
    return w->op == E_LOCAL && (w->then == E_GENERIC || w->then == E_WORD) && w->a.u == 1 &&
           w->dispatch == dispatch_of(*w) && w[1].op == E_WORD && w[1].aux == WORD_STRLEN &&
           !w[1].has_line && w[1].dispatch == dispatch_of(w[1]) && w[2].op == E_RETURN &&
           !w[2].has_line && w[2].dispatch == dispatch_of(w[2]);
}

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
    c.guard_types = EntrySite::GUARD_TYPES_UNKNOWN;
    if (c.first_way == EntrySite::FIRST_NO_LOCALS && guarded_fits(c, e->aux))
        c.first_way = EntrySite::FIRST_GUARDED;
    else if (c.target.locals && guarded_fits(c, e->aux))
        c.first_way = EntrySite::FIRST_GUARDED_LOCALS;
    c.text_length = e->aux == 1 && text_length_body(c.callee, c.first, c.shape.results, c.target);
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

// Whether site c's procedure (its callee and first known) is the return of
// a global's element (ElementLeaf) when called with n arguments: one
// result, no other locals and no extra arguments, the subscript reading
// parameters among them.
inline bool element_leaf_fits(const EntrySite& c, int n) {
    const ElementLeaf& l = c.callee->element;
    return l.planned && c.first == c.callee->entries.data() && c.results == 1 && !c.target.locals &&
           !c.target.extra_ok && n == c.target.args && n >= 1 &&
           (l.index.kind != ARG_LOCAL || (l.index.source >= 1 && l.index.source <= uint32_t(n)));
}

// Whether site c's procedure (its callee and first known) is the return of
// a parameter's element (ElementLeaf::param) when called by entry e of block
// caller: one result, no other locals, no extra arguments and no declared
// types, the subscript reading other parameters, and the matrix parameter's
// argument a variable as it is (the only one that the call may borrow).
inline bool param_element_leaf_fits(const EntrySite& c, const Block* caller, const Entry* e) {
    const ElementLeaf& l = c.callee->element;
    const uint32_t n = e->aux;
    if (!l.param || c.first != c.callee->entries.data() || c.results != 1 || c.target.locals ||
        c.target.extra_ok || c.target.typed || n != uint32_t(c.target.args) || l.param > n ||
        (l.index.kind == ARG_LOCAL &&
         (l.index.source < 1 || l.index.source > n || l.index.source == l.param)))
        return false;
    const ArgPush& m = caller->args[e->b.u + l.param - 1];
    return (m.kind == ARG_GLOBAL || m.kind == ARG_LOCAL) && m.op == ARG_AS_IS;
}

// The call of site c's parameter-element leaf by call entry e (its
// arguments p, made from the running frame's locals): where the matrix
// parameter's argument is a variable that holds a real vector and the
// subscript made of the other arguments is a whole position within it, the
// element (with the body's operator and constant) pushed in sp[1] as a
// scalar, the argument counted as borrowed (borrowed_arguments: the loop
// stays with the borrowing runner, as the call with a frame keeps it) and
// the markers left as the call and return would leave them
// (leaf_call_left), true. Else false with nothing changed that the words
// read: a matrix, a complex, sparse or string value, a fraction, a missing
// value or a position out of range take the call with its frame, whose
// words then give any error at the callee's line. (Out of the runner, as
// element_leaf_call.)
[[gnu::noinline]] inline bool
param_element_leaf_call(const hot::GlobalRecords& globals, ExecContext* ctx, ValueDescriptor* stack,
                        const ValueDescriptor* locals, const ArgPush* p, const Entry* e,
                        const EntrySite& c, ValueDescriptor* sp, const ValueDescriptor* full) {
    const uint32_t n = e->aux;
    if (sp + n + 2 >= full) return false;
    const ElementLeaf& l = c.callee->element;
    const ValueDescriptor* const var = borrowable(globals, locals, p[l.param - 1]);
    if (!var || !real_elements(var) || (var->rows != 1 && var->cols != 1)) return false;
    // The subscript's parameter (0 for a subscript of a constant or a
    // global), whose argument's value is made in a register; every other
    // argument is made in its slot as its push makes it, so that one the
    // push refuses takes the call's words.
    const uint32_t from = l.index.kind == ARG_LOCAL ? l.index.source : 0;
    for (uint32_t k = 1; k <= n; ++k)
        if (k != l.param && k != from &&
            !make_argument(globals, ctx, stack, locals, p[k - 1], sp + k))
            return false;
    uint32_t type;
    double x;
    if (from) {
        if (!argument_value(globals, ctx, stack, locals, p[from - 1], sp + from, type, x) ||
            type != tw::SCALAR_WORD ||
            (l.index.op != ARG_AS_IS && !argument_operator(l.index, stack, sp + n + 1, x)))
            return false;
    } else if (!argument_value(globals, ctx, stack, sp, l.index, sp + n + 1, type, x) ||
               type != tw::SCALAR_WORD) {
        return false;
    }
    const int64_t at = position_of(x);
    if (at < 1 || double(at) != x || uint64_t(at) > uint64_t(var->rows * var->cols)) return false;
    double z = static_cast<const double*>(var->data)[at - 1];
    if (l.param_op == 1)
        z += l.param_constant();
    else if (l.param_op == 2)
        z -= l.param_constant();
    else if (l.param_op == 3)
        z *= l.param_constant();
    store_scalar(sp + 1, z);
    borrowed_arguments.store(borrowed_arguments.load(std::memory_order_relaxed) + 1,
                             std::memory_order_relaxed);
    leaf_call_left(ctx, e, c.first);
    return true;
}

// Site c's leaf plan (FITS_LEAF, FITS_LEAF_PAIR, FITS_ELEMENT_LEAF) once its
// callee and first are known, for its call entry e of block caller, as
// call_args' first call makes it (the borrowing runner's first call of a
// site: call_args_borrowed). Out of line: a site's first call makes it.
[[gnu::noinline]] inline void plan_entry_leaf(EntrySite& c, const Block* caller, const Entry* e) {
    if (!leaf_body(c.first, c.callee, e->aux, c.target, c.results)) {
        if (element_leaf_fits(c, e->aux))
            c.fits = FITS_ELEMENT_LEAF;
        else if (param_element_leaf_fits(c, caller, e))
            c.fits = FITS_PARAM_ELEMENT_LEAF;
        return;
    }
    c.fits = FITS_LEAF;
    plan_leaf_pair(c, c.first, c.callee);
    if (c.pair_plain && e->aux == 2) {
        const ArgPush* const p = caller->args.data() + e->b.u;
        if (p[0].kind == ARG_GLOBAL && p[0].op == ARG_AS_IS && p[1].kind == ARG_ITERVAL &&
            p[1].op == ARG_AS_IS && p[1].source < uint32_t(FOR_LOOP_TABLE_ENTRIES))
            c.pair_args = EntrySite::PAIR_GLOBAL_ITERVAL;
    }
    if (c.pair_plain && e->aux == 2) c.fits = FITS_LEAF_PAIR;
}

// The call of site c's element leaf by call entry e (its arguments p, made
// from the running frame's locals): the arguments written above sp, the
// subscript made of them, and where the global holds a string array vector
// with an element there, that element pushed in sp[1] as the subscript's
// words push it (a STRING in a block of its own) and the markers left as
// the call and return would leave them (leaf_call_left), true; else false
// with nothing changed that the words read, and the call goes on: its words
// then give any error at the callee's line. (Out of the runner, as
// string_pair_call.)
[[gnu::noinline]] inline bool element_leaf_call(const hot::GlobalRecords& globals, ExecContext* ctx,
                                                ValueDescriptor* stack,
                                                const ValueDescriptor* locals, const ArgPush* p,
                                                const Entry* e, const EntrySite& c,
                                                ValueDescriptor* sp, const ValueDescriptor* full,
                                                SpareBlock& spare) {
    const int n = e->aux;
    ValueDescriptor* arg = sp;
    if (sp + n + 2 >= full) return false;
    for (const ArgPush* end = p + n; p < end; ++p)
        if (!make_argument(globals, ctx, stack, locals, *p, ++arg)) return false;
    const ElementLeaf& l = c.callee->element;
    uint32_t type;
    double x;
    if (!argument_value(globals, ctx, stack, sp, l.index, arg + 1, type, x) ||
        type != tw::SCALAR_WORD)
        return false;
    const int64_t at = position_of(x);
    if (at < 1 || double(at) != x) return false;
    const ValueDescriptor* const var = globals.record_value(l.record);
    if (!var || shared_stores::replaced(var) || !string_array_texts(var) || (var->rows != 1 && var->cols != 1) ||
        uint64_t(at) > uint64_t(var->rows * var->cols))
        return false;
    const auto* entries = static_cast<const StringArrayEntry*>(var->data);
    const char* const area = reinterpret_cast<const char*>(entries + var->rows * var->cols);
    const uint64_t size = entries[at - 1].size, words = words_for_bytes(size);
    // (The last word zeroed before the copy, as the words' block ends.)
    uint64_t* const block = static_cast<uint64_t*>(block_of_words(words ? words : 1, spare));
    if (!block) return false;
    block[(words ? words : 1) - 1] = 0;
    char* const text = reinterpret_cast<char*>(block);
    copy_text(text, area + entries[at - 1].offset, size);
    ValueDescriptor* const to = sp + 1;
    to->inl = ValueInline{};
    to->type = STRING;
    to->data = text;
    to->count = words;
    to->rows = 1;
    to->cols = int64_t(size);
    leaf_call_left(ctx, e, c.first);
    return true;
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

// { a, b, ... } = (WORD_MULTIPLE_ASSIGN) with a text among its values: the n
// targets first ... first + n - 1 and the n values after them, each value a
// plain scalar or a STRING or string array that owns its single block (as a
// return hands an operator's or a call's text over), stored into n plain
// variables as the general store leaves them: a text's block taken over by
// the variable, owned as a global's or as the frame's of call depth d, and
// the block that the variable owned freed (one may be kept as the run's
// spare); a scalar into a variable that holds a scalar (a local's first
// store too). Every pair is checked before the first store, then each is
// stored, the last first. A text stored into a local makes the running
// call's return (running, null at the run's outermost level) one that looks
// at its frame. False, with nothing changed, where any pair needs the
// general store: a variable named twice, a dataframe, a code symbol, a
// global that a running procedure's argument borrows or that thread tasks
// share, a scalar into a variable that holds a text, any other value or
// target.
[[gnu::noinline]] inline bool multiple_assign_texts(const hot::GlobalRecords& globals,
                                                    ValueDescriptor* stack, const FrameBounds* fb,
                                                    ValueDescriptor* first, int64_t n, int d,
                                                    ReturnShape* running, SpareBlock& spare) {
    constexpr uint32_t GLOBAL_TARGET = tw::NOT_OWNED | tw::TARGET | MAT;
    constexpr uint32_t LOCAL_TARGET = tw::NOT_OWNED | tw::TARGET | LMAT;
    if (shared_stores::active()) return false;
    const ValueDescriptor* const last = first + 2 * n - 1;
    for (int64_t k = 0; k < n; ++k) {
        const ValueDescriptor* const target = first + k;
        const ValueDescriptor* const S = first + n + k;
        const bool text = type_code(S) != SCALAR;
        if (text && (!hot::single_block(S->type) || !value_owns_data(S) ||
                     (type_code(S) != STRING && type_code(S) != STRARRAY)))
            return false;
        for (int64_t j = 0; j < k; ++j)
            if (first[j].type == target->type && first[j].rows == target->rows) return false;
        if (target->type == GLOBAL_TARGET) {
            const GlobalSymbolRecord* const rec = globals.at(uint64_t(target->rows));
            if (!rec) return false;
            const ValueDescriptor* const V = &rec->value;
            if (type_code(V) == SCALAR) continue;
            if (!text || !hot::single_block(V->type) || rec->kind == PROC || rec->kind == FUN ||
                rec->kind == KEYWORD)
                return false;
            // (The main level runs no procedure whose argument could borrow.)
            if (V->data && (global_lent(rec) || (d > 0 && block_borrowed(stack, last, V->data))))
                return false;
        } else if (target->type == LOCAL_TARGET) {
            const ValueDescriptor* const V = &stack[fb->local_base + target->rows];
            if (type_code(V) == SCALAR || hot::fresh_local(V)) continue;
            if (!text || !hot::single_block(V->type)) return false;
        } else {
            return false;
        }
    }
    bool into_local = false;
    for (int64_t k = n - 1; k >= 0; --k) {
        const ValueDescriptor* const target = first + k;
        ValueDescriptor* const S = first + n + k;
        const bool global = target->type == GLOBAL_TARGET;
        GlobalSymbolRecord* const rec = global ? globals.at(uint64_t(target->rows)) : nullptr;
        ValueDescriptor* const V = global ? &rec->value : &stack[fb->local_base + target->rows];
        if (type_code(S) == SCALAR) {
            store_scalar(V, S->inl.d);
            if (rec) rec->kind = SCALAR;
            continue;
        }
        // The block that the variable owns: a global's (0x8000 alone), or
        // this frame's local's unless a thread task was given it (the join
        // releases that one).
        const uint32_t own = V->type & hot::OWNERSHIP_AND_LEVEL;
        if (type_code(V) != SCALAR && V->data &&
            (global ? (own & tw::NOT_OWNED) == tw::BORROWED
                    : own == hot::frame_mark(d) && !task_received_block(V->data)))
            free_or_keep(V->data, V->count, spare);
        V->data = S->data;
        V->rows = S->rows;
        V->cols = S->cols;
        V->count = S->count;
        V->type = (S->type & ixi::STORE_CARRIED_BITS) |
                  (global ? ixi::with_global_owner(0) : ixi::with_frame_owner(0, d));
        S->type |= tw::NOT_OWNED;
        if (rec)
            rec->kind = SymbolKind(type_code(S));
        else
            into_local = true;
    }
    if (into_local && running)
        *running = ReturnShape(running->results, false, false, running->kept_loops);
    return true;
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
// The code word at p.
inline uint32_t word_at(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// A runner's local that its form does not use.
struct Unused {};

// What run_entry_words made of an entry's words: none run (WORDS_UNRUN:
// the entry's first word is none that it runs, or the stack is full there),
// all of them, the entry after them next (WORDS_NEXT), all of them and the
// word after them too (WORDS_PAST: a range's colon word takes the bracket
// after it), some of them, or all of them at the block's end (WORDS_LEFT:
// the run leaves at pc), or a word that failed or ended the run
// (WORDS_FAILED: its result in the WordCall). top and pc as the words left
// them.
enum WordsStatus : int32_t { WORDS_UNRUN, WORDS_NEXT, WORDS_PAST, WORDS_LEFT, WORDS_FAILED };
struct WordsRun {
    const char* pc;
    int32_t top;
    int32_t status;
};
// The borrowing runner's way for an entry e of block d whose form did not
// apply, left unrun at its first word: its words (those of inline_word and a
// variable's target) run one by one through words, from that word, with the
// stack top at top. A store makes the running call's return (running, null
// at the run's outermost level) one that looks at its frame. Out of line
// (decoded_borrow_run.cpp).
[[gnu::noinline]] WordsRun run_entry_words(WordCall* words, const Block* d, const Entry* e,
                                           ValueDescriptor* stack, int top,
                                           const ValueDescriptor* full, ReturnShape* running);
// run_entry_words' steps, each word's handler called as word(w, pc, top)
// (which returns the handler's result): the plain borrowing runner's calls
// the handler alone, the profiled one's times a word that counts as an
// intrinsic around it (profiled_entry_words).
template <class Word>
[[gnu::always_inline]] inline WordsRun entry_words_in_place(const Block* d, const Entry* e,
                                                            ValueDescriptor* stack, int top,
                                                            const ValueDescriptor* full,
                                                            ReturnShape* running, Word&& word) {
    const char* pc = e->word;
    for (;;) {
        const uint32_t w = word_at(pc);
        if (w == MAT + OP_TARGET || w == LMAT + OP_TARGET) {
            // A variable's target, pushed as its own word pushes it.
            if (stack + top >= full) break;
            pc += 4;
            hot::put_operand_word(stack + ++top, pc,
                                  tw::NOT_OWNED | tw::TARGET | (w == MAT + OP_TARGET ? MAT : LMAT));
        } else if (inline_word(w)) {
            // A store of a matrix or a string into a local makes the frame
            // hold a block: the running call's return then looks at the
            // frame (and frees it) as the general return does. (So does
            // { a, b } = with a text among its values.)
            if ((w == ASSIGN || w == MASSIGN) && running)
                *running = ReturnShape(running->results, false, false, running->kept_loops);
            pc += 4;
            const int r = word(w, pc, top);
            if (r < 0) return {pc, top, WORDS_FAILED};
            top = r;
        } else {
            break;
        }
        if (pc == e->next)
            return {pc, top,
                    e + 1 == d->entries.data() + d->entries.size() ? WORDS_LEFT : WORDS_NEXT};
        if (pc > e->next) return {pc, top, WORDS_PAST};
    }
    return {pc, top, pc == e->word ? WORDS_UNRUN : WORDS_LEFT};
}

struct Resume {
    const Block* block = nullptr;
    uint64_t generation = 0;
    // Whether the run left in the block that ctx runs, with the cache
    // dropping no block since: block's entries are then those of the code
    // at the place it left.
    bool current(const ExecContext* ctx) const {
        return block && block->block == ctx->block && generation == generation_now();
    }
};


} // namespace decoded
