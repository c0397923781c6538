// Direct slices: x[a:b] of a vector and x[r, c] (element, row, column or all)
// of a scalar, matrix or sparse matrix, read straight from the variable.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "df_metadata.h"
#include "errors.h"
#include "indexing/index_internal.h"
#include "indexing/index_slices.h"
#include "sparse_value.h"

using namespace ixi;

namespace {

// The direct forms read plain readable variables only: a temporary (a
// result indexed at once, no reference) goes to the read engines, which
// hand its owned data on.
ValueDescriptor* direct_variable(WorkspaceInfo* ws, ValueDescriptor* stack, const FrameBounds* fb,
                                 const ValueDescriptor* ref, bool comma) {
    if ((ref->type & tw::TARGET) || !(ref->type & tw::REFERENCE)) return nullptr;
    const uint32_t code = type_code(ref);
    // Sparse matrices and GSTRUCTELEM references are taken only for the comma form. The callers
    // treat a null from here, or from locate_variable, as not taken.
    if (!(code == MAT || code == LMAT || (comma && (code == SPARSEMAT || code == GSTRUCTELEM))))
        return nullptr;
    return locate_variable(ws, stack, fb, ref);
}

// re and im are passed by value, so they are read before the slot r changes. two becomes r's data,
// and count is 2 because one complex element fills two doubles.
void set_complex_element(ValueDescriptor* r, double* two, double re, double im) {
    two[0] = re;
    two[1] = im;
    r->inl = ValueInline{};
    r->type = MAT | tw::COMPLEX | (r->type & tw::KEEP_BIT7);
    r->data = two;
    r->rows = r->cols = 1;
    r->count = 2;
}

// The element run [first, first + n) of var (stride 1) or its column
// (stride cols), ascending or descending, real and imaginary blocks.
double* gather(const ValueDescriptor* var, int64_t first0, int64_t n, int64_t stride, int64_t dir) {
    const bool cx = value_is_complex(var);
    // A complex result holds n real parts, then n imaginary ones; in the source the imaginary
    // block starts at half.
    double* out = static_cast<double*>(malloc((cx ? 2 : 1) * n * sizeof(double)));
    if (!out) return nullptr;
    const double* src = dbl(var);
    const int64_t half = var->rows * var->cols;
    // Column 2 of a 2 x 3 matrix has first0 = 1 and stride 3, so it reads src[1] and src[4]. The
    // vector slice 5:2 has first0 = 4 and dir = -1 and reads src[4] down to src[1].
    for (int64_t k = 0; k < n; ++k) out[k] = src[first0 + dir * k * stride];
    if (cx)
        for (int64_t k = 0; k < n; ++k) out[n + k] = src[half + first0 + dir * k * stride];
    return out;
}

} // namespace

// Writes the slice over the reference at top - 2 and leaves the bounds to op_colonop, which has
// already checked that both are at least 1. DIRECT_NOT_TAKEN is returned before the stack is
// changed, so the caller can go on to build a record.
int direct_colon_slice(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       const FrameBounds* fb, int top, int64_t a, int64_t b) {
    ValueDescriptor* ref = &stack[top - 2];
    ValueDescriptor* var = direct_variable(ws, stack, fb, ref, false);
    if (!var) return DIRECT_NOT_TAKEN;
    const uint32_t code = type_code(var);
    if (code == SCALAR) {
        if (a != 1 || b != 1) return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
        set_scalar_result(ref, var->inl.d);
        return top - 2;
    }
    if (code != MAT) return DIRECT_NOT_TAKEN;
    const int64_t m = var->rows, n = var->cols;
    // A local that was declared but never given a value has no rows.
    if (m == 0) return raise_error(ws, stack, holder, top, ERR_NOT_INITIALIZED);
    const bool row = m == 1;
    if (!row && n != 1) return raise_error(ws, stack, holder, top, ERR_MATRIX_AS_VECTOR);
    const int64_t length = row ? n : m;
    if ((a > b ? a : b) > length) return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
    const bool cx = value_is_complex(var);
    const double* src = dbl(var);
    if (a == b) {
        if (cx) {
            double* two = static_cast<double*>(malloc(2 * sizeof(double)));
            if (!two) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
            // In a vector the imaginary parts start at src[length], so element 3 of 5 pairs src[2]
            // with src[7].
            set_complex_element(ref, two, src[a - 1], src[length + a - 1]);
        } else {
            set_scalar_result(ref, src[a - 1]);
        }
        return top - 2;
    }
    const int64_t dir = a < b ? 1 : -1;
    const int64_t count = (a < b ? b - a : a - b) + 1;
    double* out = gather(var, a - 1, count, 1, dir);
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    ValueInline key = var->inl;
    bool df = !cx && dir > 0 && value_is_dataframe(var);
    // The elements of a column vector share one column, so its slice keeps var's key. In a row
    // vector each element is a column of its own, and the slice needs a new record.
    if (df && row) {
        metainfoRecord* src_meta = metainfo_lookup(ws, value_metainfo_key(var));
        if (!src_meta) {
            df = false;
        } else {
            metainfoRecord* m2 = metainfo_create(ws, static_cast<uint64_t>(count));
            if (!m2) {
                // out does not belong to the stack yet, so it must be freed here.
                free(out);
                return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
            }
            for (int64_t k = 0; k < count; ++k) {
                const uint64_t col = static_cast<uint64_t>(a - 1 + k);
                // The slice 2:4 copies the ids of source columns 1, 2 and 3, counted from 0, to
                // places 0, 1 and 2. A column past the recorded ones gets id 0. The id is stored
                // before the column is attached.
                m2->ids[k] = col < src_meta->columns ? src_meta->ids[col] : 0;
                metadata_attach_column(ws, m2, static_cast<uint64_t>(k));
            }
            key.d = static_cast<double>(m2->key);
        }
    }
    set_matrix_result(ref, out, row ? 1 : count, row ? count : 1, cx, var);
    if (df) {
        ref->type |= tw::DATAFRAME;
        ref->inl = key;
    } else {
        ref->type &= ~tw::DATAFRAME;
        ref->inl = ValueInline{};
    }
    return top - 2;
}

// A subscript of 0 selects the whole dimension, which gives four forms: element, row, column and
// everything. The result replaces the reference; r and c come from plain scalars, so the caller
// has nothing to release.
int direct_comma_element(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                         const FrameBounds* fb, int top, int64_t r, int64_t c) {
    ValueDescriptor* ref = &stack[top - 2];
    ValueDescriptor* var = direct_variable(ws, stack, fb, ref, true);
    if (!var) return DIRECT_NOT_TAKEN;
    const uint32_t code = type_code(var);
    if (code == SCALAR) {
        if (r < 0 || r > 1 || c < 0 || c > 1)
            return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
        set_scalar_result(ref, var->inl.d);
        return top - 2;
    }
    if (code == SPARSEMAT) {
        // A declared sparse matrix holds the empty value until it is assigned.
        if (var->type & tw::EMPTY) return raise_error(ws, stack, holder, top, ERR_NOT_INITIALIZED);
        const int64_t m = var->rows, n = var->cols;
        if ((r != 0 && r > m) || (c != 0 && c > n))
            return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
        const bool cx = value_is_complex(var);
        // x[0, 2] of a 4 x 6 matrix gives nr = 4 and nc = 1; the 0 is passed on as a null list of
        // length 0.
        const uint64_t nr = r != 0 ? 1 : static_cast<uint64_t>(m);
        const uint64_t nc = c != 0 ? 1 : static_cast<uint64_t>(n);
        const double rd = static_cast<double>(r), cd = static_cast<double>(c);
        sparseMatrix* A = static_cast<sparseMatrix*>(var->data);
        if (int e = set_sparse_submatrix_result(ref, A, cx, r ? &rd : nullptr, r ? 1 : 0,
                                                c ? &cd : nullptr, c ? 1 : 0, nr, nc))
            return raise_error(ws, stack, holder, top, e);
        return top - 2;
    }
    if (code != MAT) return DIRECT_NOT_TAKEN;
    const int64_t m = var->rows, n = var->cols;
    if (m == 0) return raise_error(ws, stack, holder, top, ERR_NOT_INITIALIZED);
    if (r < 0 || c < 0 || r > m || c > n)
        return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
    const bool cx = value_is_complex(var);
    const double* src = dbl(var);
    if (r >= 1 && c >= 1) {
        // Rows are stored one after another: in a 3 x 4 matrix x[2, 3] is element 1 * 4 + 2 = 6,
        // and its imaginary part is at 12 + 6 = 18.
        const int64_t e = (r - 1) * n + (c - 1);
        if (cx) {
            double* two = static_cast<double*>(malloc(2 * sizeof(double)));
            if (!two) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
            set_complex_element(ref, two, src[e], src[m * n + e]);
        } else if (policy_scalar_df_indexing(ws) && value_is_dataframe(var)) {
            const ValueDescriptor source = *var;
            if (int err = scalar_with_column_metadata(ws, ref, &source, c, src[e]))
                return raise_error(ws, stack, holder, top, err);
        } else {
            set_scalar_result(ref, src[e]);
        }
        return top - 2;
    }
    if (r >= 1) {
        double* out = gather(var, (r - 1) * n, n, 1, 1);
        if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        set_matrix_result(ref, out, 1, n, cx, var);
        return top - 2;
    }
    if (c >= 1) {
        // A column starts at c - 1 and steps by the row length: column 2 of a 3 x 4 matrix reads
        // elements 1, 5 and 9.
        double* out = gather(var, c - 1, m, n, 1);
        if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        // Keeps the source's flags and metadata key at hand after ref has been rewritten.
        const ValueDescriptor source = *var;
        set_matrix_result(ref, out, m, 1, cx, &source);
        if (value_is_dataframe(&source)) {
            metainfoRecord* src_meta = metainfo_lookup(ws, value_metainfo_key(&source));
            if (!src_meta) {
                ref->type &= ~tw::DATAFRAME;
                ref->inl = ValueInline{};
            } else {
                // The result has one column, so it gets a record of its own with just that
                // column's id.
                metainfoRecord* m2 = metainfo_create(ws, 1);
                if (!m2) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
                const uint64_t col = static_cast<uint64_t>(c - 1);
                m2->ids[0] = col < src_meta->columns ? src_meta->ids[col] : 0;
                metadata_attach_column(ws, m2, 0);
                ref->inl.d = static_cast<double>(m2->key);
            }
        }
        return top - 2;
    }
    *ref = *var;
    // With both subscripts 0 the slot has taken var's whole descriptor, so it points at var's data
    // and no elements are copied.
    return top - 2;
}
