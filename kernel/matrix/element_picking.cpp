// diagrv (the main diagonal replaced), submat (rows and columns chosen as a
// two-index subscript chooses them) and subvec (one element of every row,
// by a column of column numbers).
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "construction.h"
#include "df_metadata.h"
#include "errors.h"
#include "indexing.h"
#include "small_kernels.h"

namespace {

// Only a scalar is converted; any other value passes through untouched with 0, so callers must
// still check the type themselves.
int promote(ValueDescriptor* v) {
    return type_code(v) == SCALAR && value_scalar_to_matrix(v) ? ERR_NO_MEMORY : 0;
}

} // namespace

// Writes v over the diagonal in x's own buffer when x owns it, otherwise in a private copy, so
// data that x merely borrows is never changed. The result stays in x's slot, top - 1.
int intrinsic_diagrv(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const uint32_t* frame_base, int top) {
    if (int err = matrix_frame_check(stack, frame_base, top, 2))
        return raise_error(ws, stack, holder, top, err);
    ValueDescriptor* x = &stack[top - 1];
    ValueDescriptor* v = &stack[top];
    // Other values hold no diagonal of doubles to write.
    for (ValueDescriptor* o : {x, v})
        if (type_code(o) != SCALAR && type_code(o) != MAT)
            return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    for (ValueDescriptor* o : {x, v})
        if (promote(o)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const int64_t rows = x->rows, cols = x->cols;
    const int64_t d = rows < cols ? rows : cols;
    const bool single = v->rows == 1 && v->cols == 1;
    // For a 2 x 3 x, d is 2, so v may be 1 x 1, 1 x 2 or 2 x 1; a 1 x 3 v is refused.
    if (!single && !(v->rows == 1 && v->cols == d) && !(v->cols == 1 && v->rows == d))
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    const uint64_t n = uint64_t(rows * cols);
    // A complex v forces a real x to become complex, which doubles the buffer: n real parts
    // followed by n imaginary ones.
    const bool grow = !value_is_complex(x) && value_is_complex(v);
    const uint64_t words = grow ? 2 * n : x->count;
    double* buf;
    if (value_owns_data(x)) {
        buf = static_cast<double*>(x->data);
        if (grow) {
            value_drop_metadata(ws, x);
            // The result goes to buf first because a failed realloc returns null and leaves the
            // old block allocated, with x->data still pointing at it.
            buf = static_cast<double*>(std::realloc(buf, words * sizeof(double)));
            if (!buf) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        }
    } else {
        buf = static_cast<double*>(std::malloc(words * sizeof(double)));
        if (!buf) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        std::memcpy(buf, x->data, x->count * sizeof(double));
    }
    // The added half is uninitialised after either allocation, and the loop below writes only
    // diagonal places, so the off-diagonal imaginary parts must be zeroed here.
    if (grow) std::memset(buf + n, 0, n * sizeof(double));
    x->data = buf;
    x->count = words;
    x->type &= ~tw::NOT_OWNED;
    if (grow) x->type |= tw::COMPLEX;
    const auto* src = static_cast<const double*>(v->data);
    const uint64_t vn = uint64_t(v->rows * v->cols);
    const bool v_complex = value_is_complex(v);
    for (int64_t i = 0; i < d; ++i) {
        const uint64_t k = single ? 0 : uint64_t(i);
        // Stepping by cols + 1 moves one row down and one column right: in a 2 x 3 matrix the
        // diagonal lies at offsets 0 and 4.
        buf[i * (cols + 1)] = src[k];
        // The flag was updated above, so this also covers an x that has just grown. A real v
        // written into a complex x clears the old imaginary part of the diagonal.
        if (value_is_complex(x)) buf[n + i * (cols + 1)] = v_complex ? src[vn + k] : 0.0;
    }
    value_release(ws, v);
    return top - 1;
}

int intrinsic_submat(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const FrameBounds* fb, const CodeWord** pc, int top) {
    if (top - 2 <= static_cast<int>(fb->floor) || target_among_arguments(stack, top, 3))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 2];
    for (int i = top - 2; i <= top; ++i)
        if (promote(&stack[i])) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (int i = top - 2; i <= top; ++i)
        if (type_code(&stack[i]) != MAT)
            return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    // A missing row or column index makes the whole result the missing value, without reading x.
    if (is_scalar_missing(&stack[top - 1]) || is_scalar_missing(&stack[top])) {
        for (int i = top - 2; i <= top; ++i) value_release(ws, &stack[i]);
        value_set_missing(x);
        return top - 2;
    }
    const int joined = op_commaop(ws, stack, holder, fb, pc, top);
    if (joined < 0) return joined;
    // The read engine takes its source from a copy of x's descriptor, which
    // now holds the data; x's slot receives the selection.
    ValueDescriptor source = *x;
    // Set after the copy, so source keeps the original ownership flag while x's slot no longer
    // claims the data that the read still needs.
    x->type |= tw::NOT_OWNED;
    return index_read_matrix(ws, x, &stack[top - 1], &source, stack, holder, fb, top - 2);
}

int intrinsic_subvec(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const uint32_t* frame_base, int top) {
    if (top - 1 <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 1];
    ValueDescriptor* c = &stack[top];
    // A scalar has one row and one column, so the only index accepted is one that truncates to 1;
    // x is then already the result.
    if (type_code(x) == SCALAR) {
        double k;
        if (type_code(c) == SCALAR)
            k = c->inl.d;
        else if (type_code(c) == MAT && c->rows == 1 && c->cols == 1)
            k = static_cast<const double*>(c->data)[0];
        else
            return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
        if (truncate_to_int64(k) != 1) return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
        value_release(ws, c);
        return top - 1;
    }
    if (x->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (type_code(x) == STRING) {
        if (value_string_to_char_matrix(x))
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    } else if (type_code(x) != MAT) {
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    if (type_code(c) == SCALAR) {
        if (value_scalar_to_matrix(c)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    } else if (type_code(c) != MAT) {
        return raise_error(ws, stack, holder, top, ERR_INPUT2_TYPE);
    }
    const int64_t rows = x->rows, cols = x->cols;
    if (c->rows != rows) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    if (c->cols != 1) return raise_error(ws, stack, holder, top, ERR_NOT_COLUMN);
    const bool complex = value_is_complex(x);
    const uint64_t words = uint64_t(rows) * (complex ? 2 : 1);
    // The result needs its own buffer because x is read throughout the loop; a bad index frees it
    // and leaves both operands unreleased.
    auto* out = static_cast<double*>(std::malloc(words * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const auto* src = static_cast<const double*>(x->data);
    const auto* idx = static_cast<const double*>(c->data);
    const bool c_complex = value_is_complex(c);
    for (int64_t i = 0; i < rows; ++i) {
        int64_t k;
        // Each index must fall in 1 .. cols, and a complex index is accepted only if its imaginary
        // part truncates to 0.
        if (!number_to_index(idx[i], 1, cols, &k) ||
            (c_complex && truncate_to_int64(idx[rows + i]) != 0)) {
            std::free(out);
            return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
        }
        // k counts from 1. With a 2 x 3 x and c = (3, 1), the offsets read are 2 and 3; for a
        // complex x the imaginary parts come from 8 and 9.
        out[i] = src[i * cols + k - 1];
        if (complex) out[rows + i] = src[rows * cols + i * cols + k - 1];
    }
    // Both operands are released only now, since src and idx point into their data. The row count
    // and complex flag of x carry over to the result.
    value_release(ws, c);
    value_release(ws, x);
    x->type &= ~tw::NOT_OWNED;
    x->data = out;
    x->cols = 1;
    x->count = words;
    return top - 1;
}
