// The sparse transformation intrinsics: spTrTDense (the transpose of a sparse
// matrix times a dense one), spTScalar (stored entries of selected rows and
// columns times a scalar) and spDiagRvMat (pages of a 3-D array written into
// a sparse matrix as blocks).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "error_numbers.h"
#include "errors.h"
#include "sparse/sparse_intrinsics.h"
#include "sparse_products.h"
#include "sparse_set.h"
#include "sparse_transform.h"
#include "sparse_value.h"

namespace {

// Runs three operations on stack arguments whose result takes the slot of the sparse first
// argument. Each handler checks the slot count and the types, turns scalars into matrices where it
// wants to read a table, does its work and returns the slot of that first argument as the new top.
// Ownership steers the steps: a matrix flagged NOT_OWNED is copied before it is changed in place,
// and is not freed when a new result replaces it. Dense complex data is a real block followed by
// an imaginary block throughout.
int sparse_first_argument(const ValueDescriptor* v) {
    if (type_code(v) != SPARSEMAT) return ERR_TYPE_OR_ARGS;
    return v->type & tw::TARGET ? ERR_BAD_EXPRESSION : 0;
}

int matrix_argument(ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return value_scalar_to_matrix(v) ? ERR_NO_MEMORY : 0;
    return type_code(v) == MAT ? 0 : ERR_TYPE_OR_ARGS;
}

sparseMatrix* handle_of(const ValueDescriptor* v) {
    return static_cast<sparseMatrix*>(v->data);
}

const double* data_of(const ValueDescriptor* v) {
    return static_cast<const double*>(v->data);
}

// R (cols(s) x cols(d), complex: real block then imaginary block) += s' * d.
int transpose_times(sparseMatrix* s, const double* d, uint64_t drows, uint64_t dcols, bool complex,
                    double* R) {
    // s must already be complex when complex is set, and d must then hold both halves; the caller
    // widens whichever of them is real. A single column goes through the vector product, where d's
    // imaginary half starts at d + drows.
    const uint64_t rrows = s->cols;
    if (!complex) {
        if (dcols == 1) return sp_times_vector_op_real(SPARSE_TRANSPOSE, s, d, R);
        sparseDenseOperand B{drows, dcols, SPARSE_PROP_REAL, const_cast<double*>(d)};
        sparseDenseOperand C{rrows, dcols, SPARSE_PROP_REAL, R};
        return sp_times_dense_real(SPARSE_TRANSPOSE, s, &B, &C);
    }
    if (dcols == 1)
        return sp_times_vector_op_complex(SPARSE_TRANSPOSE, s, d, d + drows, R, R + rrows, 1.0,
                                          0.0);
    sparseDenseOperand B{drows, dcols, SPARSE_PROP_COMPLEX, const_cast<double*>(d)};
    sparseDenseOperand C{rrows, dcols, SPARSE_PROP_COMPLEX, R};
    return sp_times_dense_complex(SPARSE_TRANSPOSE, s, &B, &C, 1.0, 0.0);
}

} // namespace

int intrinsic_sptrtdense(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                         const uint32_t* frame_base, int top) {
    if (top - 1 <= static_cast<int>(*frame_base) || target_among_arguments(stack, top, 2))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor *sv = &stack[top - 1], *dv = &stack[top];
    if (int err = sparse_first_argument(sv)) return raise_error(ws, stack, holder, top, err);
    if (int err = matrix_argument(dv)) return raise_error(ws, stack, holder, top, err);
    if (sv->rows != dv->rows)
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    if (sv->type & tw::EMPTY) return raise_error(ws, stack, holder, top, ERR_NOT_INITIALIZED);
    sparseMatrix* s = handle_of(sv);
    const uint64_t drows = uint64_t(dv->rows), dcols = uint64_t(dv->cols);
    const bool s_complex = sparse_is_complex(s), d_complex = value_is_complex(dv);
    const bool complex = s_complex || d_complex;
    uint64_t n;
    // The bound leaves room for the largest R: 2n + 1 doubles are 16n + 8 bytes, which still fit
    // in size_t when n <= SIZE_MAX / 16.
    if (__builtin_mul_overflow(s->cols, dcols, &n) || n > SIZE_MAX / 16)
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    // R must start at zero because the product is added into it. The extra double keeps the size
    // above zero, so null means a failed allocation.
    auto* R = static_cast<double*>(calloc(complex ? 2 * n + 1 : n + 1, sizeof(double)));
    if (!R) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);

    // A real operand beside a complex one takes a zero imaginary part.
    double* widened = nullptr;
    const double* d = data_of(dv);
    sparseMatrix* copy = nullptr;
    int err = 0;
    if (s_complex && !d_complex) {
        widened = static_cast<double*>(calloc(2 * drows * dcols + 1, sizeof(double)));
        if (!widened)
            err = ERR_NO_MEMORY;
        else {
            memcpy(widened, d, drows * dcols * sizeof(double));
            d = widened;
        }
    } else if (!s_complex && d_complex) {
        // The widened matrix is a separate copy, so s stays as it was and the copy has to be
        // destroyed below.
        err = sparse_real_to_complex(s, &copy);
    }
    if (!err)
        err = sparse_status_to_error(transpose_times(copy ? copy : s, d, drows, dcols, complex, R));
    free(widened);
    // The copy is destroyed on both paths, but the status of that counts only when the product
    // succeeded, so that an earlier error is not overwritten.
    if (copy && !err)
        err = sparse_status_to_error(sp_destroy(copy));
    else if (copy)
        sp_destroy(copy);
    if (err) {
        free(R);
        return raise_error(ws, stack, holder, top, err);
    }
    // s is the handle inside sv, so its column count has to be read before the free below.
    const uint64_t rows = s->cols;
    if (!(sv->type & tw::NOT_OWNED)) sparse_value_free(sv);
    value_release(ws, dv);
    value_set_matrix(sv, R, int64_t(rows), int64_t(dcols));
    if (complex) {
        sv->type |= tw::COMPLEX;
        sv->count *= 2;
    }
    return top - 1;
}

namespace {

// A selection of rows or columns: everything, or the given one-based numbers.
struct Selection {
    bool all;
    std::vector<double> numbers; // sorted, without NaN (a NaN selects nothing)
    // The comparison is exact, so 2.5 in the list matches no entry. binary_search needs the sorted
    // order that selection_of sets up.
    bool has(double x) const {
        return all || std::binary_search(numbers.begin(), numbers.end(), x);
    }
};

Selection selection_of(const ValueDescriptor* v) {
    const double* d = data_of(v);
    // Only a one-row argument that starts with 0 selects everything; a 0 in a longer list matches
    // no one-based number. An argument without rows never reads d[0] and selects nothing.
    if (v->rows == 1 && d[0] == 0.0) return {true, {}};
    Selection s{false, {}};
    for (int64_t k = 0; k < v->rows; ++k)
        if (!std::isnan(d[k])) s.numbers.push_back(d[k]);
    std::sort(s.numbers.begin(), s.numbers.end());
    return s;
}

// The stored entries of s with the selected ones multiplied, in a new matrix.
int rebuilt_scaled(sparseMatrix* s, double scal, const Selection& rows, const Selection& cols,
                   sparseMatrix** out) {
    const bool complex = sparse_is_complex(s);
    const uint64_t nnz = sp_get_property(s, SPARSE_PROP_NONZEROS);
    std::vector<double> values, ri, ci;
    try {
        // One spare element keeps data() non-null for a matrix without entries. Complex values
        // take nnz real parts, then nnz imaginary parts.
        values.resize(complex ? 2 * nnz + 1 : nnz + 1);
        ri.resize(nnz + 1);
        ci.resize(nnz + 1);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
    int st =
        sparse_entries(s, complex, SPARSE_ONE_BASED, nnz, values.data(), ri.data(), ci.data());
    if (st) return sparse_status_to_error(st);
    // Entries outside the selection stay in the result unchanged. With scal 10, rows {2} and
    // columns {3}, a 5 at (2,3) becomes 50 and a 5 at (2,1) stays 5.
    for (uint64_t k = 0; k < nnz; ++k)
        if (rows.has(ri[k]) && cols.has(ci[k])) {
            values[k] *= scal;
            if (complex) values[nnz + k] *= scal;
        }
    sparseMatrix* B =
        complex ? sp_begin_complex(s->rows, s->cols) : sp_begin_real(s->rows, s->cols);
    if (!B) return ERR_NO_MEMORY;
    st = complex ? sp_insert_entries_complex(B, nnz, values.data(), ri.data(), ci.data(),
                                             SPARSE_ONE_BASED)
                 : sp_insert_entries_real(B, nnz, values.data(), ri.data(), ci.data(),
                                          SPARSE_ONE_BASED);
    // sparse_end_result takes this step only for complex matrices, so a real B that is still NEW
    // is opened here.
    if (!st && sparse_get_state(B) == SPARSE_STATE_NEW) sparse_set_state(B, SPARSE_STATE_OPEN);
    if (!st) st = sparse_end_result(B);
    if (st) {
        sp_destroy(B);
        return sparse_status_to_error(st);
    }
    *out = B;
    return 0;
}

} // namespace

int intrinsic_sptscalar(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                        const uint32_t* frame_base, int top) {
    if (top - 3 <= static_cast<int>(*frame_base) || target_among_arguments(stack, top, 4))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor *sv = &stack[top - 3], *scv = &stack[top - 2];
    ValueDescriptor *rv = &stack[top - 1], *cv = &stack[top];
    if (int err = sparse_first_argument(sv)) return raise_error(ws, stack, holder, top, err);
    double scal;
    if (type_code(scv) == SCALAR) {
        scal = scv->inl.d;
    } else if (type_code(scv) == MAT) {
        // A real matrix gives its first element whatever its size; a complex one is accepted only
        // as 1 x 1, and then its real part counts.
        if (value_is_complex(scv) && scv->rows * scv->cols != 1)
            return raise_error(ws, stack, holder, top, ERR_NOT_SCALAR);
        scal = data_of(scv)[0];
        value_release(ws, scv);
    } else {
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    if (int err = matrix_argument(rv)) return raise_error(ws, stack, holder, top, err);
    if (int err = matrix_argument(cv)) return raise_error(ws, stack, holder, top, err);
    if (sv->type & tw::EMPTY) return raise_error(ws, stack, holder, top, ERR_NOT_INITIALIZED);
    Selection rows, cols;
    try {
        rows = selection_of(rv);
        cols = selection_of(cv);
    } catch (const std::bad_alloc&) {
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    sparseMatrix* s = handle_of(sv);
    if (!sparse_is_complex(s) && rows.all && cols.all) {
        // Scaling in place would change a matrix that belongs elsewhere, so a slot that does not
        // own its matrix gets a copy first.
        if ((sv->type & tw::NOT_OWNED) && sparse_value_copy(sv))
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        // The handle is read again because the copy may have replaced it; s could still be the old
        // one.
        if (int st = sp_scale_real(handle_of(sv), scal))
            return raise_error(ws, stack, holder, top, sparse_status_to_error(st));
    } else {
        sparseMatrix* B = nullptr;
        if (int err = rebuilt_scaled(s, scal, rows, cols, &B))
            return raise_error(ws, stack, holder, top, err);
        if (!(sv->type & tw::NOT_OWNED)) sparse_value_free(sv);
        // B was made for this slot, which now owns it even if it did not own the old matrix.
        sv->type &= ~tw::NOT_OWNED;
        sv->data = B;
    }
    value_release(ws, rv);
    value_release(ws, cv);
    return top - 3;
}

namespace {

// An index or size argument of spDiagRvMat: "zero" (a 1 x 1 holding 0), or a
// d1 x 2 matrix.
int block_table(const ValueDescriptor* v, uint64_t d1, bool* zero) {
    if (v->rows == 1 && v->cols == 1) {
        *zero = data_of(v)[0] == 0.0;
        if (*zero) return 0;
        // A nonzero 1 x 1 cannot serve as a table: with d1 = 1 its single column is the error,
        // otherwise its row count is.
        return d1 != 1 ? ERR_INVALID_ARGUMENT : ERR_NOT_COLUMN;
    }
    *zero = false;
    if (uint64_t(v->rows) != d1) return ERR_INVALID_ARGUMENT;
    return v->cols == 2 ? 0 : ERR_NOT_COLUMN;
}

// A count or one-based position given as a double; false below the bound.
bool whole(double x, double low, uint64_t* out) {
    // The negated test also refuses NaN. The upper bound is 2^53, up to which a double holds every
    // integer exactly. A fraction is dropped, not refused: 2.7 gives 2.
    if (!(x >= low) || x >= 9007199254740992.0) return false;
    *out = static_cast<uint64_t>(x);
    return true;
}

} // namespace

int intrinsic_spdiagrvmat(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                          const uint32_t* frame_base, int top) {
    if (top - 3 <= static_cast<int>(*frame_base) || target_among_arguments(stack, top, 4))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor *xv = &stack[top - 3], *iv = &stack[top - 2];
    ValueDescriptor *sv = &stack[top - 1], *av = &stack[top];
    if (int err = sparse_first_argument(xv)) return raise_error(ws, stack, holder, top, err);
    if (int err = matrix_argument(iv)) return raise_error(ws, stack, holder, top, err);
    if (int err = matrix_argument(sv)) return raise_error(ws, stack, holder, top, err);
    if (type_code(av) != ARRAY) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    // For an ARRAY, rows is the number of dimensions; the data start with the three sizes and the
    // elements follow.
    if (av->rows != 3) return raise_error(ws, stack, holder, top, ERR_WRONG_SIZE);
    // Blocks are written straight into x, so it must be the slot's own matrix before the first
    // entry is set.
    if ((xv->type & tw::NOT_OWNED) && sparse_value_copy(xv))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const double* a = data_of(av);
    uint64_t d1, d2, d3;
    if (!whole(a[0], 0.0, &d1) || !whole(a[1], 0.0, &d2) || !whole(a[2], 0.0, &d3))
        return raise_error(ws, stack, holder, top, ERR_WRONG_SIZE);
    bool no_inds, no_size;
    if (int err = block_table(iv, d1, &no_inds)) return raise_error(ws, stack, holder, top, err);
    if (int err = block_table(sv, d1, &no_size)) return raise_error(ws, stack, holder, top, err);
    const bool a_complex = value_is_complex(av);
    if (a_complex && !sparse_is_complex(handle_of(xv))) {
        sparseMatrix* C = nullptr;
        if (int err = sparse_real_to_complex(handle_of(xv), &C))
            return raise_error(ws, stack, holder, top, err);
        // No ownership test is needed: the copy step above has already made the slot the owner.
        sparse_value_free(xv);
        xv->data = C;
        xv->type |= tw::COMPLEX;
    }
    sparseMatrix* x = handle_of(xv);
    const bool x_complex = sparse_is_complex(x);
    const double* re = a + 3;
    // count includes the three sizes: a complex 2 x 2 x 2 array has count 19, so the imaginary
    // block starts 8 doubles after re.
    const double* im = a_complex ? re + (av->count - 3) / 2 : nullptr;
    const double* inds = data_of(iv);
    const double* size = data_of(sv);
    // Running corner for blocks without given positions: sizes (2,1) and (1,3) put block 0 at
    // (0,0) and block 1 at (2,1), and leave the next corner at (3,4).
    uint64_t r_next = 0, c_next = 0;
    for (uint64_t k = 0; k < d1; ++k) {
        uint64_t h = d2, w = d3, r0, c0;
        // A block is the top-left part of its page: it cannot be larger.
        if (!no_size &&
            (!whole(size[2 * k], 0.0, &h) || !whole(size[2 * k + 1], 0.0, &w) || h > d2 || w > d3))
            return raise_error(ws, stack, holder, top, ERR_INVALID_ARGUMENT);
        if (no_inds) {
            r0 = no_size ? k * d2 : r_next;
            c0 = no_size ? k * d3 : c_next;
        } else if (!whole(inds[2 * k], 1.0, &r0) || !whole(inds[2 * k + 1], 1.0, &c0)) {
            return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
        } else {
            --r0;
            --c0;
        }
        r_next += h;
        c_next += w;
        const uint64_t page = k * d2 * d3;
        for (uint64_t p = 0; p < h; ++p)
            for (uint64_t q = 0; q < w; ++q) {
                // Rows of a page stay d3 apart even when the block is narrower. With d2 = 2 and d3
                // = 3, page 1, row 1, column 2 is element 6 + 3 + 2 = 11.
                const uint64_t e = page + p * d3 + q;
                int st = x_complex ? sp_set_entry_complex(x, SPARSE_ZERO_BASED, r0 + p, c0 + q,
                                                          re[e], im ? im[e] : 0.0)
                                   : sp_set_entry_real(x, SPARSE_ZERO_BASED, r0 + p, c0 + q, re[e]);
                if (st) return raise_error(ws, stack, holder, top, sparse_status_to_error(st));
            }
    }
    value_release(ws, av);
    value_release(ws, sv);
    value_release(ws, iv);
    return top - 3;
}
