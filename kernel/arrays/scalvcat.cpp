// The operator "||": appends a scalar, or a one-element matrix, to a column
// vector, or joins two scalars into a column, so that a column can be grown
// one value at a time: an owned column grows by one word in place. Every
// other combination, and every complex, empty-flagged or dataframe operand,
// is the vertical concatenation of "|", which joins complex blocks and
// drops an empty operand.
#include <cstdlib>
#include <cstring>

#include "arrays/array_common.h"
#include "arrays/array_ops.h"
#include "errors.h"
#include "ops/operators.h"

using namespace ndarray_detail;

namespace {

// A plain real value: the fast paths look at nothing else.
bool plain(const ValueDescriptor* v) {
    return !(v->type & (tw::COMPLEX | tw::EMPTY | tw::DATAFRAME));
}

// b's single value: a SCALAR, or a real MAT of one word.
bool single_value(const ValueDescriptor* b, double* x) {
    if (type_code(b) == SCALAR) {
        *x = b->inl.d;
        return true;
    }
    if (type_code(b) != MAT || b->count != 1 || !b->data || !plain(b)) return false;
    *x = static_cast<const double*>(b->data)[0];
    return true;
}

// a (one value, or a SCALAR) and x as a fresh 2 x 1 column in a's slot.
int pair_column(WorkspaceInfo* ws, ValueDescriptor* a, double first, double x) {
    double* buf = alloc_words(2);
    if (!buf) return ERR_NO_MEMORY;
    buf[0] = first;
    buf[1] = x;
    const uint32_t type = type_code(a) == SCALAR
                              ? static_cast<uint32_t>(MAT)
                              : a->type & ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK);
    value_release(ws, a);
    set_matrix(a, buf, 2, 1, 2, type & ~tw::TYPE_MASK);
    return 0;
}

// x appended to the column a of two or more rows.
int append(ValueDescriptor* a, double x) {
    const uint64_t n = static_cast<uint64_t>(a->rows);
    double* buf;
    if (value_owns_data(a)) {
        buf = static_cast<double*>(realloc(a->data, (n + 1) * sizeof(double)));
        if (!buf) return ERR_NO_MEMORY;
    } else {
        buf = alloc_words(n + 1);
        if (!buf) return ERR_NO_MEMORY;
        memcpy(buf, a->data, n * sizeof(double));
        a->type &= ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK);
    }
    buf[n] = x;
    a->data = buf;
    a->rows = static_cast<int64_t>(n + 1);
    a->count = n + 1;
    return 0;
}

} // namespace

int op_scalvcat(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
                int top) {
    ValueDescriptor* a = &stack[top - 1];
    ValueDescriptor* b = &stack[top];
    const uint32_t ac = type_code(a), bc = type_code(b);
    if (ac != SCALAR && ac != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    if (ac == MAT && a->cols >= 2) return op_vcat(ws, ctx, stack, holder, top);
    if (bc != SCALAR && bc != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    double x;
    if (!plain(a) || (ac == MAT && (a->cols != 1 || !a->data || a->count != uint64_t(a->rows))) ||
        !single_value(b, &x))
        return op_vcat(ws, ctx, stack, holder, top);
    if (ac == MAT && a->rows < 1) return op_vcat(ws, ctx, stack, holder, top);
    int e;
    if (ac == SCALAR)
        e = pair_column(ws, a, a->inl.d, x);
    else if (a->rows == 1)
        e = pair_column(ws, a, static_cast<const double*>(a->data)[0], x);
    else
        e = append(a, x);
    if (e) return raise_error(ws, stack, holder, top, e);
    value_release(ws, b);
    return top - 1;
}
