// rotater(x, n) and shiftr(x, n, f): every row of x moved sideways by its
// count, the elements that leave one end coming back at the other (rotater)
// or the vacated places taking the row's fill value (shiftr). x, the counts
// and the fills broadcast by single rows.
#include <cstdlib>
#include <initializer_list>

#include "construction.h"
#include "errors.h"

namespace {

// Row kernel of both intrinsics. src holds src_rows x cols (src_words words,
// the imaginary block at src_words / 2); counts and fill are columns of
// count_rows and fill_rows entries; dst receives rows x cols (dst_words).
void rotate_shift_kernel(const double* src, int64_t src_rows, int64_t cols, uint64_t src_words,
                         const double* counts, int64_t count_rows, const double* fill,
                         int64_t fill_rows, int64_t rows, double* dst, uint64_t dst_words,
                         bool src_complex, bool fill_complex, bool dst_complex, bool rotate) {
    const double* src_im = src + src_words / 2;
    double* dst_im = dst + dst_words / 2;
    const double* f = fill;
    for (int64_t r = 0; r < rows; ++r) {
        const int64_t at = src_rows == 1 ? 0 : r * cols;
        const int64_t out = r * cols;
        int64_t s = truncate_to_int64(counts[count_rows == 1 ? 0 : r]);
        const int64_t mag = s == INT64_MIN ? INT64_MAX : s < 0 ? -s : s;
        if (mag > cols) {
            if (rotate)
                s = s == INT64_MIN ? 0 : s % cols;
            else
                s = s < 0 ? -cols : cols;
        }
        const int64_t k = s < 0 ? -s : s;
        const int64_t kept = cols - k;
        // The moved elements; then the vacated places.
        for (int part = 0; part < (dst_complex ? 2 : 1); ++part) {
            const double* from = part ? src_im + at : src + at;
            double* to = part ? dst_im + out : dst + out;
            const bool zero = part && !src_complex;
            for (int64_t j = 0; j < kept; ++j)
                to[s > 0 ? j + k : j] = zero ? 0.0 : from[s > 0 ? j : j + k];
            for (int64_t j = 0; j < k; ++j) {
                double v;
                if (rotate)
                    v = zero ? 0.0 : from[s > 0 ? kept + j : j];
                else
                    v = part ? (fill_complex ? f[fill_rows] : 0.0) : f[0];
                to[s > 0 ? j : kept + j] = v;
            }
        }
        if (!rotate && fill_rows != 1) ++f;
    }
}

bool numeric(const ValueDescriptor* v) {
    return type_code(v) == SCALAR || type_code(v) == MAT;
}

int promote(ValueDescriptor* v) {
    return type_code(v) == SCALAR && value_scalar_to_matrix(v) ? ERR_NO_MEMORY : 0;
}

} // namespace

int rotate_shift_rows(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top, int mode) {
    const bool rotate = mode == 1;
    const int operands = rotate ? 2 : 3;
    if (top - operands + 1 <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* last = &stack[top];
    ValueDescriptor* x = &stack[top - operands + 1];
    ValueDescriptor* n = &stack[top - operands + 2];
    if (!numeric(last)) return raise_error(ws, stack, holder, top, ERR_INPUT1_WRONG_TYPE);
    if (x->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // x and n are read as doubles: other values are refused first.
    if (!numeric(x) || !numeric(n)) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    for (ValueDescriptor* v : {last, n, x})
        if (promote(v)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    int64_t rows = x->rows > n->rows ? x->rows : n->rows;
    if (last->rows > rows) rows = last->rows;
    auto fits = [rows](const ValueDescriptor* v) { return v->rows == 1 || v->rows == rows; };
    if (!fits(x) || !fits(n) || n->cols != 1 || !fits(last) || last->cols != 1)
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    const bool fill_complex = !rotate && value_is_complex(last);
    const bool complex = value_is_complex(x) || fill_complex;
    const int64_t cols = x->cols;
    const uint64_t words = uint64_t(rows * cols) * (complex ? 2 : 1);
    auto* out = static_cast<double*>(std::malloc((words ? words : 1) * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    rotate_shift_kernel(static_cast<const double*>(x->data), x->rows, cols, x->count,
                        static_cast<const double*>(n->data), n->rows,
                        static_cast<const double*>(last->data), last->rows, rows, out, words,
                        value_is_complex(x), fill_complex, complex, rotate);
    value_release(ws, last);
    if (!rotate) value_release(ws, n);
    value_release(ws, x);
    x->type = MAT | (complex ? tw::COMPLEX : 0) | (x->type & tw::KEEP_BIT7);
    x->inl.u = 0;
    x->data = out;
    x->count = words;
    x->rows = rows;
    x->cols = cols;
    return top - operands + 1;
}

int intrinsic_rotater(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top) {
    return rotate_shift_rows(ws, stack, holder, frame_base, top, 1);
}

int intrinsic_shiftr(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const uint32_t* frame_base, int top) {
    return rotate_shift_rows(ws, stack, holder, frame_base, top, 0);
}
