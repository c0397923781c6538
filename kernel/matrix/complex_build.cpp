// complex(re, im): a complex matrix or N-dimensional array from the real
// parts of re and of im, a real 1 x 1 operand broadcast over the other and a
// matrix over the two-dimensional slices of an array.
#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "construction.h"
#include "df_metadata.h"
#include "errors.h"

namespace {

// The real elements of a MAT or ARRAY and, for an array, its sizes.
struct Parts {
    const double* real;
    uint64_t n;
    int64_t rows, cols; // a matrix's shape, an array's slice shape
    uint64_t dims;      // 0 for a matrix
    const double* sizes;
};

Parts parts_of(const ValueDescriptor* v) {
    const auto* d = static_cast<const double*>(v->data);
    if (type_code(v) == MAT) return {d, uint64_t(v->rows * v->cols), v->rows, v->cols, 0, nullptr};
    const uint64_t dims = uint64_t(v->rows);
    const uint64_t n = (v->count - dims) / (value_is_complex(v) ? 2 : 1);
    const int64_t rows = dims >= 2 ? truncate_to_int64(d[dims - 2]) : 1;
    return {d + dims, n, rows, truncate_to_int64(d[dims - 1]), dims, d};
}

bool real_single(const ValueDescriptor* v) {
    return type_code(v) == MAT && !value_is_complex(v) && v->rows == 1 && v->cols == 1;
}

// out[0 .. n) from the slice (or broadcast single value) of part p.
void fill_part(double* out, uint64_t n, const Parts& p) {
    if (p.n == 1) {
        for (uint64_t i = 0; i < n; ++i) out[i] = p.real[0];
        return;
    }
    for (uint64_t i = 0; i < n; i += p.n) std::memcpy(out + i, p.real, p.n * sizeof(double));
}

// A value a prepared operand can be: a MAT (a scalar made 1 x 1) without
// column metadata, or an ARRAY; 0 or an engine error number.
int prepare(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return value_scalar_to_matrix(v) ? ERR_NO_MEMORY : 0;
    value_drop_metadata(ws, v);
    return 0;
}

} // namespace

int intrinsic_complex(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top) {
    if (top - 1 <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* re = &stack[top - 1];
    ValueDescriptor* im = &stack[top];
    if (type_code(re) != SCALAR && (re->type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    for (ValueDescriptor* v : {re, im})
        if (int err = prepare(ws, v)) return raise_error(ws, stack, holder, top, err);
    for (ValueDescriptor* v : {re, im})
        if (type_code(v) != MAT && type_code(v) != ARRAY)
            return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    const Parts r = parts_of(re), i = parts_of(im);
    // The result's shape is that of `shape`; each part's element count is n.
    const ValueDescriptor* shape = re;
    if (type_code(re) == MAT && type_code(im) == MAT) {
        if (re->rows != im->rows || re->cols != im->cols) {
            if (real_single(re))
                shape = im;
            else if (!real_single(im))
                return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
        }
    } else if (type_code(re) == ARRAY && type_code(im) == MAT) {
        if (!(im->rows == r.rows && im->cols == r.cols) && !real_single(im))
            return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    } else if (type_code(re) == MAT) {
        if (!(re->rows == i.rows && re->cols == i.cols) && !real_single(re))
            return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
        shape = im;
    } else {
        bool same = r.dims == i.dims;
        for (uint64_t k = 0; same && k < r.dims; ++k) same = r.sizes[k] == i.sizes[k];
        if (!same) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    }
    const Parts s = shape == re ? r : i;
    const uint64_t words = s.dims + 2 * s.n;
    auto* out = static_cast<double*>(std::malloc((words ? words : 1) * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (s.dims) std::memcpy(out, s.sizes, s.dims * sizeof(double));
    fill_part(out + s.dims, s.n, r);
    fill_part(out + s.dims + s.n, s.n, i);
    const int64_t rows = shape->rows, cols = shape->cols;
    const uint32_t code = type_code(shape);
    value_release(ws, re);
    value_release(ws, im);
    re->type = code | tw::COMPLEX | (re->type & tw::KEEP_BIT7);
    re->inl.u = 0;
    re->data = out;
    re->count = words;
    re->rows = rows;
    re->cols = cols;
    return top - 1;
}
