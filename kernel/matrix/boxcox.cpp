// boxcox(x, lambda): the Box-Cox transform element by element over broadcast
// operands: scalars, matrices, character data and N-dimensional arrays
// (whose leading orders must agree, the last two broadcasting as matrices).
#include <cstdlib>
#include <cstring>

#include "broadcast.h"
#include "construction.h"
#include "df_metadata.h"
#include "errors.h"
#include "math_kernels.h"
#include "negligible_imag.h"

namespace {

bool dimension_fits(int64_t a, int64_t b) {
    return a == b || a == 1 || b == 1;
}

// out (nr x nc) from x (xr x xc) and l (lr x lc), a one-row operand repeating
// its row and a one-column one its column. out may be the buffer of a
// full-size operand: each position is read before it is written.
void transform(const double* x, int64_t xr, int64_t xc, const double* l, int64_t lr, int64_t lc,
               double* out, int64_t nr, int64_t nc) {
    for (int64_t i = 0; i < nr; ++i)
        for (int64_t j = 0; j < nc; ++j) {
            const double a = x[(xr > 1 ? i : 0) * xc + (xc > 1 ? j : 0)];
            const double b = l[(lr > 1 ? i : 0) * lc + (lc > 1 ? j : 0)];
            out[i * nc + j] = boxcox_scalar(a, b);
        }
}

// The error of a complex operand that stays complex; 0 when it is real.
int make_real(ExecContext* ctx, ValueDescriptor* v) {
    if (!value_is_complex(v)) return 0;
    return drop_negligible_imag_of(ctx, v) ? 0 : ERR_COMPLEX;
}

// The broadcast error, posted for the statement by conform_elementwise.
int incompatible(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                 tbbAddressHash* holder, int top, int64_t r1, int64_t c1, int64_t r2, int64_t c2) {
    BroadcastSteps s;
    s.loop_rows = r1 > r2 ? r1 : r2;
    s.loop_cols = c1 > c2 ? c1 : c2;
    if (conform_elementwise(ws, ctx, r1, c1, r2, c2, &s.left_row_adjust, &s.left_col_step,
                            &s.right_row_adjust, &s.right_col_step, &s.loop_rows,
                            &s.loop_cols) == 0)
        return 0;
    raise_error(ws, stack, holder, top, 0);
    return ERROR_ALREADY_POSTED;
}

// Puts the result buffer into x's slot and releases what x and lambda held
// besides it.
void install(WorkspaceInfo* ws, ValueDescriptor* x, ValueDescriptor* l, double* out,
             uint64_t words) {
    if (out == l->data) l->type |= tw::NOT_OWNED;
    value_release(ws, l);
    if (out != x->data && value_owns_data(x)) std::free(x->data);
    x->type &= ~tw::NOT_OWNED;
    x->data = out;
    x->count = words;
}

int boxcox_dense(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                 tbbAddressHash* holder, int top, ValueDescriptor* x, ValueDescriptor* l) {
    for (ValueDescriptor* v : {x, l})
        if (int err = make_real(ctx, v)) return raise_error(ws, stack, holder, top, err);
    const int64_t nr = x->rows > l->rows ? x->rows : l->rows;
    const int64_t nc = x->cols > l->cols ? x->cols : l->cols;
    if (!dimension_fits(x->rows, l->rows) || !dimension_fits(x->cols, l->cols))
        return incompatible(ws, ctx, stack, holder, top, x->rows, x->cols, l->rows, l->cols);
    const uint64_t words = uint64_t(nr * nc);
    double* out = nullptr;
    for (ValueDescriptor* v : {x, l})
        if (!out && value_owns_data(v) && v->count == words) out = static_cast<double*>(v->data);
    if (!out) out = static_cast<double*>(std::malloc(words * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    transform(static_cast<const double*>(x->data), x->rows, x->cols,
              static_cast<const double*>(l->data), l->rows, l->cols, out, nr, nc);
    if (nc != x->cols) value_drop_metadata(ws, x);
    value_drop_metadata(ws, l);
    install(ws, x, l, out, words);
    x->rows = nr;
    x->cols = nc;
    return top - 1;
}

// An array's orders and its last two as a matrix shape (one dimension: 1 x n).
struct ArrayShape {
    int64_t dims;
    const double* orders;
    int64_t rows, cols;
    const double* elements;
};

ArrayShape shape_of(const ValueDescriptor* v) {
    const auto* d = static_cast<const double*>(v->data);
    const int64_t dims = v->rows;
    const int64_t rows = dims >= 2 ? truncate_to_int64(d[dims - 2]) : 1;
    return {dims, d, rows, truncate_to_int64(d[dims - 1]), d + dims};
}

int boxcox_kernel(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top, ValueDescriptor* x, ValueDescriptor* l) {
    for (ValueDescriptor* v : {x, l})
        if (int err = make_real(ctx, v)) return raise_error(ws, stack, holder, top, err);
    const ArrayShape a = shape_of(x), b = shape_of(l);
    if (a.dims >= 3 || b.dims >= 3) {
        bool same = a.dims == b.dims;
        for (int64_t k = 0; same && k + 2 < a.dims; ++k) same = a.orders[k] == b.orders[k];
        if (!same) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    }
    if (!dimension_fits(a.rows, b.rows) || !dimension_fits(a.cols, b.cols))
        return incompatible(ws, ctx, stack, holder, top, a.rows, a.cols, b.rows, b.cols);
    const int64_t nr = a.rows > b.rows ? a.rows : b.rows;
    const int64_t nc = a.cols > b.cols ? a.cols : b.cols;
    const int64_t dims = a.dims > b.dims ? a.dims : b.dims;
    int64_t slices = 1;
    for (int64_t k = 0; k + 2 < dims; ++k) slices *= truncate_to_int64(a.orders[k]);
    const uint64_t words = uint64_t(dims) + uint64_t(slices * nr * nc);
    // An operand's buffer serves when its orders are the result's.
    double* out = nullptr;
    for (ValueDescriptor* v : {x, l}) {
        const ArrayShape s = shape_of(v);
        if (!out && value_owns_data(v) && s.dims == dims && s.rows == nr && s.cols == nc)
            out = static_cast<double*>(v->data);
    }
    const bool fresh = !out;
    if (fresh) out = static_cast<double*>(std::malloc(words * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (fresh) {
        for (int64_t k = 0; k + 2 < dims; ++k) out[k] = a.orders[k];
        if (dims >= 2) out[dims - 2] = double(nr);
        out[dims - 1] = double(nc);
    }
    for (int64_t s = 0; s < slices; ++s)
        transform(a.elements + s * a.rows * a.cols, a.rows, a.cols,
                  b.elements + s * b.rows * b.cols, b.rows, b.cols, out + dims + s * nr * nc, nr,
                  nc);
    install(ws, x, l, out, words);
    x->rows = dims;
    return top - 1;
}

int to_matrix(ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return value_scalar_to_matrix(v) ? ERR_NO_MEMORY : 0;
    if (type_code(v) == STRING) return value_string_to_char_matrix(v);
    return 0;
}

} // namespace

int intrinsic_boxcox(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    if (top - 1 <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 1];
    ValueDescriptor* l = &stack[top];
    const uint32_t cx = type_code(x), cl = type_code(l);
    if (cx != SCALAR && (x->type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (cx == SCALAR && cl == SCALAR) {
        x->inl.d = boxcox_scalar(x->inl.d, l->inl.d);
        return top - 1;
    }
    auto dense_type = [](uint32_t c) { return c == SCALAR || c == MAT || c == STRING; };
    if (dense_type(cx) && dense_type(cl)) {
        for (ValueDescriptor* v : {x, l})
            if (int err = to_matrix(v)) return raise_error(ws, stack, holder, top, err);
        return boxcox_dense(ws, ctx, stack, holder, top, x, l);
    }
    if ((cx == ARRAY && (cl == ARRAY || cl == SCALAR)) || (cx == SCALAR && cl == ARRAY)) {
        for (ValueDescriptor* v : {x, l})
            if (type_code(v) == SCALAR && value_scalar_to_array(v))
                return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        return boxcox_kernel(ws, ctx, stack, holder, top, x, l);
    }
    // Arrays and strings against what they cannot pair with are shapes that
    // do not fit; every other pairing is a type the transform does not take.
    const bool shapes = cx == ARRAY || cx == STRING;
    return raise_error(ws, stack, holder, top,
                       shapes ? ERR_INCOMPATIBLE_DIMENSIONS : ERR_TYPE_OR_ARGS);
}
