// Dense kernels of the sparse library.
#include "sparse_dense.h"

#include <vector>

#include "sparse_sort.h"

// Computes on row-major arrays of doubles held in operand records. The element-wise entry points
// pass one of the small arithmetic functions to a shared loop, which settles the result shape
// first and then reads both operands through an accessor that repeats scalars and vectors. The two
// products add into their output, so a caller wanting a plain product clears it beforehand.
// Submatrix extraction turns the index lists into sorted zero-based ones before it copies
// anything.
double elem_add(double a, double b) {
    return a + b;
}
double elem_sub(double a, double b) {
    return a - b;
}
double elem_mul(double a, double b) {
    return a * b;
}
// Without the test 0/0 would give NaN. Only that pair is special: 1/0 still gives infinity.
// Negative zero compares equal to 0.0, so it counts as zero here too.
double elem_div_safe(double a, double b) {
    return a == 0.0 && b == 0.0 ? 0.0 : a / b;
}

namespace {

enum Shape { SCALAR_SHAPE, ROW_SHAPE, COLUMN_SHAPE, MATRIX_SHAPE };

// The 1 by 1 test comes first because such an operand would also pass as a row. An empty 0 by 0
// operand counts as a matrix.
Shape shape_of(const sparseDenseOperand* X) {
    if (X->rows == 1 && X->cols == 1) return SCALAR_SHAPE;
    if (X->rows == 1) return ROW_SHAPE;
    if (X->cols == 1) return COLUMN_SHAPE;
    return MATRIX_SHAPE;
}

// The result shape of a pair; false when the pair does not combine.
bool combined(const sparseDenseOperand* A, const sparseDenseOperand* B, uint64_t* m, uint64_t* n) {
    Shape a = shape_of(A), b = shape_of(B);
    if (a == SCALAR_SHAPE || b == SCALAR_SHAPE) {
        const sparseDenseOperand* X = a == SCALAR_SHAPE ? B : A;
        *m = X->rows;
        *n = X->cols;
        return true;
    }
    // Operands of the same kind are never stretched, so two rows of lengths 3 and 4 are refused.
    if (a == b) {
        *m = A->rows;
        *n = A->cols;
        return A->rows == B->rows && A->cols == B->cols;
    }
    // A column and a row combine like an outer product: 3 by 1 with 1 by 4 gives 3 by 4, whichever
    // comes first.
    if ((a == ROW_SHAPE && b == COLUMN_SHAPE) || (a == COLUMN_SHAPE && b == ROW_SHAPE)) {
        *m = a == COLUMN_SHAPE ? A->rows : B->rows;
        *n = a == ROW_SHAPE ? A->cols : B->cols;
        return true;
    }
    // A vector with a matrix: the vector matches the matrix in its long dimension.
    const sparseDenseOperand* V = a == MATRIX_SHAPE ? B : A;
    const sparseDenseOperand* M = a == MATRIX_SHAPE ? A : B;
    *m = M->rows;
    *n = M->cols;
    // A 1 by 4 row fits a 3 by 4 matrix and repeats down its rows; a column must have 3 elements
    // and repeats across.
    return shape_of(V) == ROW_SHAPE ? V->cols == M->cols : V->rows == M->rows;
}

// A dimension of length 1 pins its index to 0, which is what broadcasts: a row ignores i, a column
// ignores j and a scalar ignores both.
inline double element(const sparseDenseOperand* X, uint64_t i, uint64_t j) {
    return X->data[(X->rows == 1 ? 0 : i) * X->cols + (X->cols == 1 ? 0 : j)];
}

} // namespace

int dense_elementwise(DenseElemFn op, const sparseDenseOperand* A, const sparseDenseOperand* B,
                      sparseDenseOperand* R) {
    if (!A || !B || !R || !A->data || !B->data || !R->data) return SPARSE_ERR_NULL_ARRAY;
    uint64_t m, n;
    if (!combined(A, B, &m, &n) || R->rows != m || R->cols != n) return SPARSE_ERR_DIMENSIONS;
    for (uint64_t i = 0; i < m; ++i)
        for (uint64_t j = 0; j < n; ++j)
            R->data[i * n + j] = op(element(A, i, j), element(B, i, j));
    return SPARSE_OK;
}

int dense_add(const sparseDenseOperand* A, const sparseDenseOperand* B, sparseDenseOperand* R) {
    return dense_elementwise(elem_add, A, B, R);
}
int dense_sub(const sparseDenseOperand* A, const sparseDenseOperand* B, sparseDenseOperand* R) {
    return dense_elementwise(elem_sub, A, B, R);
}
int dense_mul(const sparseDenseOperand* A, const sparseDenseOperand* B, sparseDenseOperand* R) {
    return dense_elementwise(elem_mul, A, B, R);
}
int dense_div(const sparseDenseOperand* A, const sparseDenseOperand* B, sparseDenseOperand* R) {
    return dense_elementwise(elem_div_safe, A, B, R);
}

// The lengths of x and y can't be checked here: x needs n elements and y needs m, or the reverse
// when transposed. y is written while x is still being read, so they must not overlap.
int dense_gemv(int op, const sparseDenseOperand* A, const double* x, double* y, double alpha) {
    if (!A || !A->data || !x || !y) return SPARSE_ERR_NULL_ARRAY;
    const uint64_t m = A->rows, n = A->cols;
    if (op == SPARSE_NO_TRANSPOSE) {
        for (uint64_t i = 0; i < m; ++i) {
            double s = 0.0;
            for (uint64_t j = 0; j < n; ++j) s += A->data[i * n + j] * x[j];
            y[i] += alpha * s;
        }
    } else {
        // Walks down column j in steps of n, so the transpose is never formed.
        for (uint64_t j = 0; j < n; ++j) {
            double s = 0.0;
            for (uint64_t i = 0; i < m; ++i) s += A->data[i * n + j] * x[i];
            y[j] += alpha * s;
        }
    }
    return SPARSE_OK;
}

int dense_gemm(int op, const sparseDenseOperand* A, const sparseDenseOperand* B,
               sparseDenseOperand* R, double alpha) {
    if (!A || !B || !R || !A->data || !B->data || !R->data) return SPARSE_ERR_NULL_ARRAY;
    const bool tr = op != SPARSE_NO_TRANSPOSE;
    // k is the inner dimension that op(A) and B share. A 2 by 3 A taken transposed gives m = 3 and
    // k = 2, so B needs 2 rows and R 3.
    const uint64_t m = tr ? A->cols : A->rows, k = tr ? A->rows : A->cols, n = B->cols;
    // The products read within the operands only when their shapes fit.
    if (B->rows != k || R->rows != m || R->cols != n) return SPARSE_ERR_DIMENSIONS;
    for (uint64_t i = 0; i < m; ++i)
        for (uint64_t j = 0; j < n; ++j) {
            double s = 0.0;
            for (uint64_t l = 0; l < k; ++l)
                s +=
                    (tr ? A->data[l * A->cols + i] : A->data[i * A->cols + l]) * B->data[l * n + j];
            R->data[i * n + j] += alpha * s;
        }
    return SPARSE_OK;
}

namespace {

constexpr int ASCENDING = 1;

// Works on a copy, leaving the caller's list as it was. An empty list is an error, unlike a null
// one, which the caller handles as a full selection.
int selection(const uint64_t* idx, uint64_t count, uint64_t bound, uint64_t b,
              std::vector<uint64_t>& out) {
    if (count == 0) return SPARSE_ERR_ARGUMENT;
    out.assign(idx, idx + count);
    for (uint64_t& v : out) {
        // A one-based index of 0 wraps round to the largest uint64_t, so the single upper bound
        // check below rejects it as well.
        v -= b;
        if (v >= bound) return SPARSE_ERR_INDEX;
    }
    // count comes back as the number of distinct keys, and the resize drops what lies beyond it.
    sort_unique_keys(&count, out.data(), ASCENDING);
    out.resize(count);
    return SPARSE_OK;
}

} // namespace

int dense_submatrix_by_index(int base, const uint64_t* rows, uint64_t nrows, const uint64_t* cols,
                             uint64_t ncols, const void*, const sparseDenseOperand* src,
                             sparseDenseOperand* dst) {
    if (!src || !dst || !src->data || !dst->data) return SPARSE_ERR_NULL_ARRAY;
    if (src->field != SPARSE_PROP_REAL || dst->field != SPARSE_PROP_REAL)
        return SPARSE_ERR_NOT_REAL;
    const uint64_t b = base == SPARSE_ZERO_BASED ? 0 : 1;
    std::vector<uint64_t> r, c;
    try {
        if (rows)
            if (int s = selection(rows, nrows, src->rows, b, r)) return s;
        if (cols)
            if (int s = selection(cols, ncols, src->cols, b, c)) return s;
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_MEMORY;
    }
    // The sizes come from the lists after repeats are gone: one-based rows 3, 1, 3 become 0, 2, so
    // dst must have 2 rows, not 3. dst is written only once this check has passed.
    const uint64_t m = rows ? r.size() : src->rows, n = cols ? c.size() : src->cols;
    if (dst->rows != m || dst->cols != n) return SPARSE_ERR_DIMENSIONS;
    for (uint64_t i = 0; i < m; ++i)
        for (uint64_t j = 0; j < n; ++j)
            dst->data[i * n + j] = src->data[(rows ? r[i] : i) * src->cols + (cols ? c[j] : j)];
    return SPARSE_OK;
}
