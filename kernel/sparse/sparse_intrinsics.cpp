// The sparse creation, conversion and query intrinsics over the engine-facing
// entries of the sparse library. Indices given by the user are one-based and
// reach the library with base code 222; library statuses become engine
// errors through sparse_status_to_error.
#include "sparse/sparse_intrinsics.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "error_numbers.h"
#include "errors.h"
#include "sparse_value.h"

namespace {

// Turns operand stack slots into sparse matrices and back. A creation handler checks its argument
// count, reads and checks the arguments, begins a matrix, inserts the entries, ends construction
// through finish, and only then releases the inputs that fed it and writes the result into the
// first argument's slot. Failures leave through raise_error, or through fail_with once a matrix is
// under construction. Index vectors and matrix handles are borrowed from the slots, so a slot must
// not be released while they are still in use. Dense data is stored by rows, a complex block
// holding all real parts before the imaginary ones.
constexpr uint64_t SPARSE_SLOT_WORDS = sizeof(sparseMatrix) / 8;

// 0 when n arguments lie above the frame base; else 105.
int argument_check(const uint32_t* frame_base, int top, int n) {
    // The lowest argument sits at top - n + 1 and must be strictly above the base. With base 4 and
    // top 6, two arguments start at slot 5 and pass; three would start at slot 4 and are refused.
    return top - n + 1 <= static_cast<int>(*frame_base) ? ERR_BAD_EXPRESSION : 0;
}

// A first argument that is not an inline scalar may be an assignment target,
// which is no value.
int target_check(const ValueDescriptor* v) {
    // The scalar test comes first, so the TARGET bit is consulted only for slots that are not
    // inline scalars.
    return type_code(v) != SCALAR && (v->type & tw::TARGET) ? ERR_BAD_EXPRESSION : 0;
}

// A count argument as a double (its range is checked once all arguments are
// read); a MAT gives its first element and is released at once.
int count_value(WorkspaceInfo* ws, ValueDescriptor* v, double* out) {
    // The element is copied out before the release, since the release may free the data it is read
    // from. The shape is not checked, so a larger MAT counts by its first element, unlike
    // threshold_value, which insists on 1 x 1.
    switch (type_code(v)) {
    case SCALAR:
        *out = v->inl.d;
        return 0;
    case MAT:
        *out = static_cast<const double*>(v->data)[0];
        value_release(ws, v);
        return 0;
    default:
        return ERR_TYPE_OR_ARGS;
    }
}

// The largest dimension: one more than it, times a word, still fits a size.
constexpr int64_t MAX_DIMENSION = int64_t{1} << 60;

// Counts below 1, NaN included, are refused, and so are counts beyond any
// matrix that could be addressed; the rest truncate toward zero.
int positive_count(double x, uint64_t* out) {
    // Written as a negated comparison because every comparison with NaN is false, so NaN lands
    // here too. The test runs on the untruncated number: 0.5 is refused, while 2.9 goes on and
    // becomes 2.
    if (!(x >= 1.0)) return ERR_NOT_POSITIVE;
    int64_t n;
    // The upper bound keeps later size arithmetic in range: (2^60 + 1) words of 8 bytes are 2^63 +
    // 8 bytes, which still fits an unsigned 64-bit size.
    if (!number_to_index(x, 1, MAX_DIMENSION, &n)) return ERR_OUT_OF_RANGE;
    *out = uint64_t(n);
    return 0;
}

// A vector argument: a scalar becomes a 1 x 1 MAT in its own slot.
int vector_value(ValueDescriptor* v) {
    // After success the slot is a MAT, so callers can read rows, cols and data without a scalar
    // case. The shape is left to them: any MAT passes here.
    if (type_code(v) == SCALAR) return value_scalar_to_matrix(v);
    return type_code(v) == MAT ? 0 : ERR_TYPE_OR_ARGS;
}

// Checks the sole argument of the query and conversion handlers. The order decides which error is
// reported, and the EMPTY test must come before anyone follows the handle.
int sparse_argument(const ValueDescriptor* v) {
    if (v->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    if (type_code(v) != SPARSEMAT) return ERR_TYPE_OR_ARGS;
    if (v->type & tw::EMPTY) return ERR_NOT_INITIALIZED;
    return 0;
}

// Borrows the slot's data; the pointer is good only until the slot is released or overwritten.
const double* data_of(const ValueDescriptor* v) {
    return static_cast<const double*>(v->data);
}

// A sparse slot's data pointer is the matrix object itself, not an array of values. Use it only
// once the slot's type is known to be SPARSEMAT.
sparseMatrix* handle_of(const ValueDescriptor* v) {
    return static_cast<sparseMatrix*>(v->data);
}

// Makes the slot the holder of A. The type word is assigned whole, so old bits such as NOT_OWNED
// vanish unless passed in flags, and the complex bit comes from the matrix rather than from the
// caller. Whatever the slot held before must already have been released or consumed.
void set_sparse(ValueDescriptor* v, sparseMatrix* A, uint32_t flags) {
    v->type = SPARSEMAT | flags | (sparse_is_complex(A) ? tw::COMPLEX : 0);
    v->count = SPARSE_SLOT_WORDS;
    v->data = A;
    v->rows = int64_t(A->rows);
    v->cols = int64_t(A->cols);
}

// Hands a malloc'd block to the slot. For complex data the count is doubled, because each element
// takes two doubles: a 3 x 2 complex matrix holds 12. The rows and cols stay those of the matrix.
void set_dense(ValueDescriptor* v, double* data, uint64_t rows, uint64_t cols, bool complex) {
    value_set_matrix(v, data, int64_t(rows), int64_t(cols));
    if (complex) {
        v->type |= tw::COMPLEX;
        v->count *= 2;
    }
}

// Frees a consumed sparse argument; a borrowed one is left to its owner.
void consume_sparse(ValueDescriptor* v) {
    // Call this only after the last read through the handle, since an owned matrix is gone
    // afterwards. The slot is then overwritten by the result.
    if (!(v->type & tw::NOT_OWNED)) sparse_value_free(v);
}

// Ends construction; a matrix that received no entry is still new, which the
// complex end refuses, so it is set open first.
int finish(sparseMatrix* A) {
    // This matters for spzeros and for a denseToSp whose elements all fall under the threshold:
    // both end construction without a single insertion.
    if (sparse_get_state(A) == SPARSE_STATE_NEW) sparse_set_state(A, SPARSE_STATE_OPEN);
    return sparse_status_to_error(sparse_end_result(A));
}

// Raises err after destroying the matrix under construction.
int fail_with(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top,
              sparseMatrix* A, int err) {
    // A null A is allowed and skips the destruction. A is not yet stored in any slot at this
    // point, so nothing else would free it.
    if (A) sp_destroy(A);
    return raise_error(ws, stack, holder, top, err);
}

// Converts a user's index to the zero-based one used by the single-entry inserts, which take no
// base code: 3.7 truncates to 3 and gives 2. Zero, negative, NaN and too large numbers give
// UINT64_MAX, which cannot be an index of a matrix whose dimensions stop at 2^60.
inline uint64_t one_based_index(double x) {
    double t = std::trunc(x);
    // The range has to be settled before the cast, because converting a NaN or a double of 2^64 or
    // more to uint64_t is undefined.
    if (!(t >= 1.0) || t >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<uint64_t>(t) - 1;
}

// The rows and cols count arguments of the creation intrinsics.
int read_counts(WorkspaceInfo* ws, ValueDescriptor* rows, ValueDescriptor* cols, double* r,
                double* c) {
    // Only the rows slot is tested for a target, as it is the handler's first argument. Both
    // numbers come back unchecked; the callers pass them to positive_count after reading their
    // other arguments, so a type error there is reported ahead of a bad count.
    if (int err = target_check(rows)) return err;
    if (int err = count_value(ws, rows, r)) return err;
    return count_value(ws, cols, c);
}

// ---- denseToSp and denseToSpRE ----

// The threshold argument: a scalar, or a 1 x 1 MAT released at once.
int threshold_value(WorkspaceInfo* ws, ValueDescriptor* v, double* out) {
    if (type_code(v) == SCALAR) {
        *out = v->inl.d;
        return 0;
    }
    if (type_code(v) != MAT) return ERR_TYPE_OR_ARGS;
    // A larger matrix is refused rather than reduced to its first element.
    if (v->rows != 1 || v->cols != 1) return ERR_NOT_SCALAR;
    *out = data_of(v)[0];
    value_release(ws, v);
    return 0;
}

// The dense argument x and the threshold t; relative makes t a multiple of
// the mean absolute nonzero real part of x.
int dense_to_sparse(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top, bool relative) {
    // The result goes to x's slot at top - 1. x stays untouched as the data source until the
    // sparse matrix is finished, because re and im point into it.
    if (int err = argument_check(frame_base, top, 2))
        return raise_error(ws, stack, holder, top, err);
    ValueDescriptor* x = &stack[top - 1];
    if (type_code(x) == SCALAR) {
        if (int err = value_scalar_to_matrix(x)) return raise_error(ws, stack, holder, top, err);
    } else if (x->type & tw::TARGET) {
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    } else if (type_code(x) != MAT) {
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    double t;
    if (int err = threshold_value(ws, &stack[top], &t))
        return raise_error(ws, stack, holder, top, err);
    const uint64_t rows = uint64_t(x->rows), cols = uint64_t(x->cols), n = rows * cols;
    const bool complex = value_is_complex(x);
    const double* re = data_of(x);
    // The imaginary parts follow the n real ones, so element k is re[k] with im[k].
    const double* im = complex ? re + n : nullptr;
    if (relative) {
        // A NaN counts as nonzero and makes the mean NaN, so nothing is kept.
        double s = 0.0;
        // m counts the nonzero elements, so zeros do not pull the mean down. For x = {0, 2, -4, 6}
        // and t = 0.5 the sum is 12 over 3 elements, the mean is 4 and the threshold becomes 2;
        // only -4 and 6 are then kept, as 2 is not greater than 2.
        uint64_t m = 0;
        for (uint64_t k = 0; k < n; ++k)
            if (!(re[k] == 0.0)) {
                s += std::fabs(re[k]);
                ++m;
            }
        // If x is all zeros, this is 0 / 0, a NaN. Every comparison with it is false, so the
        // result is a matrix without entries and no special case is needed.
        t = (s / double(m)) * t;
    }
    sparseMatrix* A = complex ? sp_begin_complex(rows, cols) : sp_begin_real(rows, cols);
    if (!A) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (uint64_t i = 0; i < rows; ++i)
        for (uint64_t j = 0; j < cols; ++j) {
            // Walks x in storage order, so entries reach the library by ascending row and, within
            // a row, by ascending column.
            uint64_t k = i * cols + j;
            int s = 0;
            if (!complex) {
                // The comparison is strict, so a threshold of 0 drops exact zeros. A NaN element
                // fails it as well and is left out.
                if (std::fabs(re[k]) > t) s = sp_insert_entry_real(A, i, j, re[k]);
            } else if (std::fabs(re[k]) > t || std::fabs(im[k]) > t) {
                // One part above the threshold is enough to keep the element, and then both parts
                // are stored, even if the other is small or zero.
                s = sp_insert_entry_complex(A, i, j, re[k], im[k]);
            }
            if (s) return fail_with(ws, stack, holder, top, A, sparse_status_to_error(s));
        }
    if (int err = finish(A)) return fail_with(ws, stack, holder, top, A, err);
    // x's other flag bits stay with the result; those that describe dense
    // data (empty matrix, dataframe) would misdescribe a sparse one.
    const uint32_t kept =
        x->type & ~(tw::TYPE_MASK | tw::NOT_OWNED | tw::EMPTY | tw::DATAFRAME | tw::COMPLEX);
    // The flags to keep were read just above and the entries are already in A, so x's dense data
    // is no longer needed. set_sparse then rebuilds the slot.
    value_release(ws, x);
    set_sparse(x, A, kept);
    return top - 1;
}

// ---- Selections ----

// An index argument of spDenseSubmat and spSubmat: a row or column vector
// (column_only: a column vector) whose single 0 selects everything (null).
int selection(const ValueDescriptor* v, bool column_only, const double** idx, uint64_t* n,
              uint64_t all) {
    // A 1 x 1 argument satisfies either form, so a scalar turned into a matrix by vector_value can
    // always be used as an index.
    if (column_only ? v->cols != 1 : (v->rows != 1 && v->cols != 1)) return ERR_NOT_COLUMN;
    const uint64_t count = uint64_t(v->rows) * uint64_t(v->cols);
    // Only a lone 0 means everything; a 0 within a longer vector is passed on like the other
    // indices. In the null case n still receives the full dimension, so callers can size their
    // result from it. Otherwise idx borrows the slot's data, which must outlive the library call.
    if (count == 1 && data_of(v)[0] == 0.0) {
        *idx = nullptr;
        *n = all;
    } else {
        *idx = data_of(v);
        *n = count;
    }
    return 0;
}

// Validates the matrix at top - 2 and the row and column selections above it. Scalars become
// matrices first, because selection reads shape and data. With sparse_result the column selection
// must be a column vector; the row selection may have either orientation in both cases.
int selection_args(ValueDescriptor* stack, int top, bool sparse_result, const double** ri,
                   uint64_t* nr, const double** ci, uint64_t* nc) {
    ValueDescriptor* x = &stack[top - 2];
    if (x->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    if (type_code(x) != SPARSEMAT) return ERR_TYPE_OR_ARGS;
    if (int err = vector_value(&stack[top - 1])) return err;
    if (int err = vector_value(&stack[top])) return err;
    if (x->type & tw::EMPTY) return ERR_NOT_INITIALIZED;
    const sparseMatrix* A = handle_of(x);
    if (int err = selection(&stack[top - 1], false, ri, nr, A->rows)) return err;
    return selection(&stack[top], sparse_result, ci, nc, A->cols);
}

// The dense block of a selection (null index vectors: everything).
int dense_block(sparseMatrix* A, const double* ri, uint64_t nr, const double* ci, uint64_t nc,
                double** out) {
    const bool complex = sparse_is_complex(A);
    uint64_t n;
    // The product is checked before it is used, and the limit leaves room for the complex case: 16
    // bytes times SIZE_MAX / 16, plus the 8 added below, still fits a size.
    if (__builtin_mul_overflow(nr, nc, &n) || n > (SIZE_MAX / 16)) return ERR_NO_MEMORY;
    // The extra 8 bytes keep the request above zero even for an empty block, so a null result can
    // only mean that memory ran out.
    auto* buf = static_cast<double*>(malloc((complex ? 2 * n : n) * sizeof(double) + 8));
    if (!buf) return ERR_NO_MEMORY;
    // The library gets length 0 along with a null index vector, while nr and nc keep the real
    // extent that sized the buffer.
    uint64_t lr = ri ? nr : 0, lc = ci ? nc : 0;
    int s = complex ? sp_dense_submat_complex(A, SPARSE_ONE_BASED, ri, lr, ci, lc, buf)
                    : sp_dense_submat_real(A, SPARSE_ONE_BASED, ri, lr, ci, lc, buf);
    if (s) {
        // On failure the block is freed here and out stays unset; on success the caller owns it
        // and passes it to a slot.
        free(buf);
        return sparse_status_to_error(s);
    }
    *out = buf;
    return 0;
}

} // namespace

int sp_compare_doubles(const void* a, const void* b) {
    double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    if (x > y) return 1;
    if (y > x) return -1;
    return 0;
}

// The slots from top - 4 upward are rows, cols, values, row indices and column indices. The whole
// triplet list goes to the library in one call, with the base code telling it that the indices are
// one-based.
int intrinsic_spcreate(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       const uint32_t* frame_base, int top) {
    if (int err = argument_check(frame_base, top, 5))
        return raise_error(ws, stack, holder, top, err);
    ValueDescriptor* res = &stack[top - 4];
    ValueDescriptor *vals = &stack[top - 2], *ri = &stack[top - 1], *ci = &stack[top];
    double r, c;
    if (int err = read_counts(ws, res, &stack[top - 3], &r, &c))
        return raise_error(ws, stack, holder, top, err);
    for (ValueDescriptor* v : {vals, ri, ci})
        if (int err = vector_value(v)) return raise_error(ws, stack, holder, top, err);
    // Lengths are compared before shapes, so a 3 x 1 value vector with a 1 x 3 index vector
    // reports a rows mismatch, not a missing column vector.
    if (vals->rows != ri->rows || vals->rows != ci->rows)
        return raise_error(ws, stack, holder, top, ERR_ROWS_MISMATCH);
    if (vals->cols != 1 || ri->cols != 1 || ci->cols != 1)
        return raise_error(ws, stack, holder, top, ERR_NOT_COLUMN);
    uint64_t rows, cols;
    if (int err = positive_count(r, &rows)) return raise_error(ws, stack, holder, top, err);
    if (int err = positive_count(c, &cols)) return raise_error(ws, stack, holder, top, err);
    const bool complex = value_is_complex(vals);
    sparseMatrix* A = complex ? sp_begin_complex(rows, cols) : sp_begin_real(rows, cols);
    if (!A) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const uint64_t n = uint64_t(vals->rows);
    int s = complex ? sp_insert_entries_complex(A, n, data_of(vals), data_of(ri), data_of(ci),
                                                SPARSE_ONE_BASED)
                    : sp_insert_entries_real(A, n, data_of(vals), data_of(ri), data_of(ci),
                                             SPARSE_ONE_BASED);
    if (s) return fail_with(ws, stack, holder, top, A, sparse_status_to_error(s));
    if (int err = finish(A)) return fail_with(ws, stack, holder, top, A, err);
    // The three vectors are released only now, as the insertion reads straight from their data.
    // The count slots need nothing here: count_value has already dealt with them.
    for (ValueDescriptor* v : {vals, ri, ci}) value_release(ws, v);
    set_sparse(res, A, 0);
    return top - 4;
}

// Each row of the packed matrix is one entry: value, row, column with three columns, or real part,
// imaginary part, row, column with four. The row {5, 2, 3} stores 5 at zero-based position (1, 2).
int intrinsic_packedtosp(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                         const uint32_t* frame_base, int top) {
    if (int err = argument_check(frame_base, top, 3))
        return raise_error(ws, stack, holder, top, err);
    ValueDescriptor *res = &stack[top - 2], *p = &stack[top];
    double r, c;
    if (int err = read_counts(ws, res, &stack[top - 1], &r, &c))
        return raise_error(ws, stack, holder, top, err);
    if (int err = vector_value(p)) return raise_error(ws, stack, holder, top, err);
    uint64_t rows, cols;
    if (int err = positive_count(r, &rows)) return raise_error(ws, stack, holder, top, err);
    if (int err = positive_count(c, &cols)) return raise_error(ws, stack, holder, top, err);
    // The column count alone decides between real and complex. A scalar argument has become 1 x 1
    // by now and is refused here.
    if (p->cols != 3 && p->cols != 4) return raise_error(ws, stack, holder, top, ERR_WRONG_SIZE);
    const bool complex = p->cols == 4;
    sparseMatrix* A = complex ? sp_begin_complex(rows, cols) : sp_begin_real(rows, cols);
    if (!A) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const double* d = data_of(p);
    const uint64_t w = uint64_t(p->cols);
    for (uint64_t k = 0; k < uint64_t(p->rows); ++k) {
        const double* e = d + k * w;
        int s = complex
                    ? sp_insert_entry_complex(A, one_based_index(e[2]), one_based_index(e[3]), e[0],
                                              e[1])
                    : sp_insert_entry_real(A, one_based_index(e[1]), one_based_index(e[2]), e[0]);
        // Entries inserted before the bad one are discarded along with the matrix; the user never
        // sees a partial result.
        if (s) return fail_with(ws, stack, holder, top, A, sparse_status_to_error(s));
    }
    if (int err = finish(A)) return fail_with(ws, stack, holder, top, A, err);
    value_release(ws, p);
    set_sparse(res, A, 0);
    return top - 2;
}

// Takes rows, cols, row indices and column indices, and stores 1.0 at each listed position. As
// there is no value vector, the result is always begun as a real matrix.
int intrinsic_spones(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const uint32_t* frame_base, int top) {
    if (int err = argument_check(frame_base, top, 4))
        return raise_error(ws, stack, holder, top, err);
    ValueDescriptor *res = &stack[top - 3], *ri = &stack[top - 1], *ci = &stack[top];
    double r, c;
    if (int err = read_counts(ws, res, &stack[top - 2], &r, &c))
        return raise_error(ws, stack, holder, top, err);
    for (ValueDescriptor* v : {ri, ci})
        if (int err = vector_value(v)) return raise_error(ws, stack, holder, top, err);
    if (ri->rows != ci->rows) return raise_error(ws, stack, holder, top, ERR_ROWS_MISMATCH);
    if (ri->cols != 1 || ci->cols != 1) return raise_error(ws, stack, holder, top, ERR_NOT_COLUMN);
    uint64_t rows, cols;
    if (int err = positive_count(r, &rows)) return raise_error(ws, stack, holder, top, err);
    if (int err = positive_count(c, &cols)) return raise_error(ws, stack, holder, top, err);
    sparseMatrix* A = sp_begin_real(rows, cols);
    if (!A) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (uint64_t k = 0; k < uint64_t(ri->rows); ++k) {
        // Indices are converted one by one here, because the single-entry insert has no base code
        // argument.
        int s = sp_insert_entry_real(A, one_based_index(data_of(ri)[k]),
                                     one_based_index(data_of(ci)[k]), 1.0);
        if (s) return fail_with(ws, stack, holder, top, A, sparse_status_to_error(s));
    }
    if (int err = finish(A)) return fail_with(ws, stack, holder, top, A, err);
    value_release(ws, ri);
    value_release(ws, ci);
    set_sparse(res, A, 0);
    return top - 3;
}

int intrinsic_densetosp(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                        const uint32_t* frame_base, int top) {
    return dense_to_sparse(ws, stack, holder, frame_base, top, false);
}

int intrinsic_densetospre(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                          const uint32_t* frame_base, int top) {
    return dense_to_sparse(ws, stack, holder, frame_base, top, true);
}

// The result is dense, so the column selection may be a row vector too.
int intrinsic_spdensesubmat(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                            const uint32_t* frame_base, int top) {
    if (int err = argument_check(frame_base, top, 3))
        return raise_error(ws, stack, holder, top, err);
    const double *ri, *ci;
    uint64_t nr, nc;
    if (int err = selection_args(stack, top, false, &ri, &nr, &ci, &nc))
        return raise_error(ws, stack, holder, top, err);
    ValueDescriptor* x = &stack[top - 2];
    double* buf;
    if (int err = dense_block(handle_of(x), ri, nr, ci, nc, &buf))
        return raise_error(ws, stack, holder, top, err);
    // The flag is read and the block filled before anything is released: consume_sparse may free
    // the matrix, and ri and ci point into the two upper slots.
    const bool complex = value_is_complex(x);
    consume_sparse(x);
    value_release(ws, &stack[top - 1]);
    value_release(ws, &stack[top]);
    set_dense(x, buf, nr, nc, complex);
    return top - 2;
}

int intrinsic_sptodense(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                        const uint32_t* frame_base, int top) {
    if (int err = argument_check(frame_base, top, 1))
        return raise_error(ws, stack, holder, top, err);
    ValueDescriptor* x = &stack[top];
    if (int err = sparse_argument(x)) return raise_error(ws, stack, holder, top, err);
    sparseMatrix* A = handle_of(x);
    double* buf;
    // Null index vectors select everything, so the full conversion shares its size checks with
    // spDenseSubmat.
    if (int err = dense_block(A, nullptr, A->rows, nullptr, A->cols, &buf))
        return raise_error(ws, stack, holder, top, err);
    const bool complex = sparse_is_complex(A);
    // The dimensions are copied out first, since A may no longer exist after consume_sparse.
    const uint64_t rows = A->rows, cols = A->cols;
    consume_sparse(x);
    set_dense(x, buf, rows, cols, complex);
    return top;
}

// Builds a new matrix B and leaves the source alone until B is finished, so an error on the way
// never costs the user's matrix.
int intrinsic_spsubmat(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       const uint32_t* frame_base, int top) {
    if (int err = argument_check(frame_base, top, 3))
        return raise_error(ws, stack, holder, top, err);
    const double *ri, *ci;
    uint64_t nr, nc;
    if (int err = selection_args(stack, top, true, &ri, &nr, &ci, &nc))
        return raise_error(ws, stack, holder, top, err);
    ValueDescriptor* x = &stack[top - 2];
    sparseMatrix* A = handle_of(x);
    const bool complex = sparse_is_complex(A);
    uint64_t lr = ri ? nr : 0, lc = ci ? nc : 0;
    sparseMatrix* B = nullptr;
    int s;
    if (complex) {
        B = sp_begin_complex(nr, nc);
        if (!B) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        // B was begun with the selected extent nr x nc, while lr and lc are 0 for a selection of
        // everything.
        s = sp_submat_complex(A, SPARSE_ONE_BASED, ri, lr, ci, lc, B);
    } else {
        // The library makes the real result itself, so that whole rows can
        // be copied into a matrix made with its rows in place.
        s = sp_submat_new_real(A, SPARSE_ONE_BASED, ri, lr, ci, lc, nr, nc, &B);
        // On the real path a null B is reported as lack of memory before the status is looked at.
        // With B set, a bad status goes to fail_with, which destroys it.
        if (!B) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    if (s) return fail_with(ws, stack, holder, top, B, sparse_status_to_error(s));
    if (int err = finish(B)) return fail_with(ws, stack, holder, top, B, err);
    consume_sparse(x);
    value_release(ws, &stack[top - 1]);
    value_release(ws, &stack[top]);
    set_sparse(x, B, 0);
    return top - 2;
}

int intrinsic_speye(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top) {
    if (int err = argument_check(frame_base, top, 1))
        return raise_error(ws, stack, holder, top, err);
    ValueDescriptor* res = &stack[top];
    double x;
    if (int err = target_check(res)) return raise_error(ws, stack, holder, top, err);
    if (int err = count_value(ws, res, &x)) return raise_error(ws, stack, holder, top, err);
    uint64_t n;
    if (int err = positive_count(x, &n)) return raise_error(ws, stack, holder, top, err);
    sparseMatrix* A = sp_begin_real(n, n);
    if (!A) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    // k is already zero-based, so the diagonal goes in without index conversion.
    for (uint64_t k = 0; k < n; ++k)
        if (int s = sp_insert_entry_real(A, k, k, 1.0))
            return fail_with(ws, stack, holder, top, A, sparse_status_to_error(s));
    if (int err = finish(A)) return fail_with(ws, stack, holder, top, A, err);
    set_sparse(res, A, 0);
    return top;
}

int intrinsic_spzeros(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top) {
    if (int err = argument_check(frame_base, top, 2))
        return raise_error(ws, stack, holder, top, err);
    ValueDescriptor* res = &stack[top - 1];
    double r, c;
    if (int err = read_counts(ws, res, &stack[top], &r, &c))
        return raise_error(ws, stack, holder, top, err);
    uint64_t rows, cols;
    if (int err = positive_count(r, &rows)) return raise_error(ws, stack, holder, top, err);
    if (int err = positive_count(c, &cols)) return raise_error(ws, stack, holder, top, err);
    sparseMatrix* A = sp_begin_real(rows, cols);
    if (!A) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    // No entry was inserted, so this relies on finish to move the matrix out of its new state.
    if (int err = finish(A)) return fail_with(ws, stack, holder, top, A, err);
    set_sparse(res, A, 0);
    return top - 1;
}

int intrinsic_spnumnze(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       const uint32_t* frame_base, int top) {
    if (int err = argument_check(frame_base, top, 1))
        return raise_error(ws, stack, holder, top, err);
    ValueDescriptor* x = &stack[top];
    if (int err = sparse_argument(x)) return raise_error(ws, stack, holder, top, err);
    // The count is taken before the matrix is consumed, as the same slot then receives the scalar.
    // A double holds it exactly up to 2^53.
    const uint64_t n = sp_get_property(handle_of(x), SPARSE_PROP_NONZEROS);
    consume_sparse(x);
    value_set_scalar(x, double(n));
    return top;
}

int intrinsic_spgetnze(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       const uint32_t* frame_base, int top) {
    // The results also use the slots top + 1 and top + 2, so top + 2 has to lie below the limit.
    // With a limit of 10, top 7 passes and top 8 is refused.
    if (ws->local_slot_limit <= top + 2)
        return raise_error(ws, stack, holder, top, ERR_EXEC_STACK_TOO_DEEP);
    if (int err = argument_check(frame_base, top, 1))
        return raise_error(ws, stack, holder, top, err);
    ValueDescriptor* x = &stack[top];
    if (int err = sparse_argument(x)) return raise_error(ws, stack, holder, top, err);
    sparseMatrix* A = handle_of(x);
    const uint64_t n = sp_get_property(A, SPARSE_PROP_NONZEROS);
    // Without nonzeros there would be vectors of length zero; three missing values are returned
    // instead, so the caller still finds three results.
    if (n == 0) {
        consume_sparse(x);
        for (int k = 0; k < 3; ++k) value_set_missing(&stack[top + k]);
        return top + 2;
    }
    const bool complex = sparse_is_complex(A);
    // Bounds n so that the 16 bytes per complex entry below cannot overflow the size.
    if (n > SIZE_MAX / 16) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    auto* values = static_cast<double*>(malloc((complex ? 2 * n : n) * sizeof(double)));
    auto* rows = static_cast<double*>(malloc(n * sizeof(double)));
    auto* cols = static_cast<double*>(malloc(n * sizeof(double)));
    // The three allocations are judged together; freeing a null pointer does nothing, so one
    // cleanup path covers any mix of failures.
    int err = values && rows && cols ? 0 : ERR_NO_MEMORY;
    if (!err) {
        int s = complex ? sp_get_nonzeros_complex(A, SPARSE_ONE_BASED, n, values, rows, cols)
                        : sp_get_nonzeros_real(A, SPARSE_ONE_BASED, values, rows, cols);
        err = sparse_status_to_error(s);
    }
    if (err) {
        free(values);
        free(rows);
        free(cols);
        return raise_error(ws, stack, holder, top, err);
    }
    // x is consumed only after all three vectors are filled, then its slot takes the values. Rows
    // and columns go above it as real n x 1 matrices, even when the values are complex.
    consume_sparse(x);
    set_dense(x, values, n, 1, complex);
    set_dense(&stack[top + 1], rows, n, 1, false);
    set_dense(&stack[top + 2], cols, n, 1, false);
    return top + 2;
}
