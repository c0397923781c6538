// Ranges outside brackets (a:b and a:s:b build column vectors) and the
// opcodes that push the inline constants of let, matrix, string and sparse
// statements.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "globals.h"
#include "indexing/index_internal.h"

using namespace ixi;

namespace {

// The header of an inline constant, at the first 8-byte aligned address after
// the opcode; its data words follow.
struct InlineConstant {
    uint64_t rows;
    uint64_t cols;
    uint32_t complex;
    uint32_t empty;
    uint32_t type;
    // Brings words to offset 32 without hidden padding: two 8-byte fields, then four 4-byte ones.
    uint32_t reserved;
    uint64_t words;
};
// c + 1 must land on the first data word, 40 bytes after the header's start.
static_assert(sizeof(InlineConstant) == 40);

const InlineConstant* constant_at(const CodeWord* pc) {
    uintptr_t p = reinterpret_cast<uintptr_t>(pc);
    // Rounds up to a multiple of 8: address 20 becomes 24, and 24 stays as it is.
    p = (p + 7) & ~uintptr_t{7};
    return reinterpret_cast<const InlineConstant*>(p);
}

const CodeWord* after_constant(const InlineConstant* c) {
    // Three data words put the next opcode 40 + 24 = 64 bytes after the header's start.
    const char* end = reinterpret_cast<const char*>(c + 1) + c->words * 8;
    return reinterpret_cast<const CodeWord*>(end);
}

// Overwrites the slot without releasing what it held, so callers drop the operand first. Flags
// other than KEEP_BIT7 are cleared along with the inline value.
void set_column(ValueDescriptor* v, double* d, int64_t count) {
    v->inl = ValueInline{};
    v->type = MAT | (v->type & tw::KEEP_BIT7);
    v->data = d;
    v->count = static_cast<uint64_t>(count);
    v->rows = count;
    v->cols = 1;
}

} // namespace

int op_colonvec(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                const FrameBounds* fb, int top) {
    if (static_cast<int64_t>(fb->floor) + 1 >= top)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    double x[2];
    for (int k = 0; k < 2; ++k)
        if (!scalar_like(&stack[top - 1 + k], &x[k]))
            return raise_error(ws, stack, holder, top, ERR_NOT_SCALAR);
    // Ranges need finite ends: a missing value is out of range.
    if (!std::isfinite(x[0]) || !std::isfinite(x[1]) || std::fabs(x[0]) > 9e15 ||
        std::fabs(x[1]) > 9e15)
        return raise_error(ws, stack, holder, top, ERR_ARGUMENT_OUT_OF_RANGE);
    // The ends lose their fractions, so 1.9:4.2 gives 1, 2, 3, 4, and 5:2 counts down over 4
    // entries.
    const double a = std::trunc(x[0]), b = std::trunc(x[1]);
    const int64_t count = static_cast<int64_t>(std::fabs(b - a)) + 1;
    const double step = a <= b ? 1.0 : -1.0;
    double* d = static_cast<double*>(malloc(static_cast<size_t>(count) * sizeof(double)));
    if (!d) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    // Both ends are whole and below 2^53 in size, so adding 1 or -1 repeatedly is exact.
    double e = a;
    for (int64_t k = 0; k < count; ++k, e += step) d[k] = e;
    drop_operand(ws, &stack[top - 1]);
    drop_operand(ws, &stack[top]);
    set_column(&stack[top - 1], d, count);
    return top - 1;
}

int op_colonstepvec(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const FrameBounds* fb, int top) {
    if (static_cast<int64_t>(fb->floor) + 2 >= top)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    double x[3];
    for (int k = 0; k < 3; ++k)
        if (!scalar_like(&stack[top - 2 + k], &x[k]))
            return raise_error(ws, stack, holder, top, ERR_NOT_SCALAR);
    const double a = x[0], s = x[1], b = x[2];
    // A step of 0 must be refused before the division, and so must a step that leads away from b;
    // a = b passes with either sign and yields one entry.
    if (!std::isfinite(a) || !std::isfinite(s) || !std::isfinite(b) || s == 0 || (s > 0 && a > b) ||
        (s < 0 && b > a))
        return raise_error(ws, stack, holder, top, ERR_ARGUMENT_OUT_OF_RANGE);
    // Unlike in op_colonvec nothing is truncated first: 0:0.25:1 gives 5 entries, and 1:2:6 gives
    // floor(2.5) + 1 = 3, namely 1, 3, 5. The size is tested as a double, since converting a huge
    // or infinite n to int64_t would be undefined.
    const double n = std::floor((b - a) / s) + 1;
    if (n > 1e9) return raise_error(ws, stack, holder, top, ERR_TOO_LARGE);
    const int64_t count = static_cast<int64_t>(n);
    double* d = static_cast<double*>(malloc(static_cast<size_t>(count) * sizeof(double)));
    if (!d) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    // Each entry is computed from a, so rounding errors do not add up along the column.
    for (int64_t k = 0; k < count; ++k) d[k] = a + static_cast<double>(k) * s;
    for (int k = 0; k < 3; ++k) drop_operand(ws, &stack[top - 2 + k]);
    set_column(&stack[top - 2], d, count);
    return top - 2;
}

int op_let(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, const CodeWord** pc,
           int top) {
    // The new slot top + 1 must lie below the limit: with a limit of 100, a top of 98 still fits.
    if (ws->local_slot_limit <= top + 1)
        return raise_error(ws, stack, holder, top, ERR_EXEC_STACK_TOO_DEEP);
    ValueDescriptor* v = &stack[top + 1];
    *v = ValueDescriptor{};
    const InlineConstant* c = constant_at(*pc);
    v->rows = static_cast<int64_t>(c->rows);
    v->cols = static_cast<int64_t>(c->cols);
    v->type = (c->type & tw::TYPE_MASK) | ((c->complex & 1) ? tw::COMPLEX : 0) |
              ((c->empty & 1) ? tw::EMPTY : 0);
    v->count = c->words;
    const void* words_in = c + 1;
    *pc = reinterpret_cast<const CodeWord*>(words_in);
    // At least 8 bytes are asked for, as malloc(0) may return null and would look like a failure.
    void* d = malloc(c->words ? c->words * 8 : 8);
    if (!d) {
        v->type |= tw::NOT_OWNED;
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    // The value gets its own copy, so changing or releasing it does not touch the code stream.
    memcpy(d, words_in, c->words * 8);
    v->data = d;
    *pc = after_constant(c);
    return top + 1;
}

int op_sparsematlet(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const CodeWord** pc, int top) {
    const ValueDescriptor* t = &stack[top];
    if ((t->type & tw::TARGET) && type_code(t) == SPARSEMAT) {
        // A global that holds a value of another kind cannot become sparse; a
        // global never assigned (0 rows) takes whatever is assigned first.
        const GlobalSymbolRecord* rec = global_symbol_record(ws, t->rows);
        if (rec && rec->kind != SPARSEMAT && rec->value.rows != 0)
            return raise_error(ws, stack, holder, top, ERR_ILLEGAL_ASSIGNMENT);
    }
    if (ws->local_slot_limit <= top + 1)
        return raise_error(ws, stack, holder, top, ERR_EXEC_STACK_TOO_DEEP);
    ValueDescriptor* v = &stack[top + 1];
    *v = ValueDescriptor{};
    uint64_t* d = static_cast<uint64_t*>(malloc(sizeof(uint64_t)));
    if (!d) {
        v->type = tw::NOT_OWNED;
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    *d = MISSING_DEFAULT_BITS;
    // The data is a single 8-byte missing value, not a sparseMatrix, so EMPTY must be tested
    // before data is used as one, as the subscript reads do.
    v->type = SPARSEMAT | tw::EMPTY;
    v->rows = v->cols = 1;
    v->count = 1;
    v->data = d;
    *pc = after_constant(constant_at(*pc));
    return top + 1;
}
