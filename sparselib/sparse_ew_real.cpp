// The real sparse-with-sparse element-wise family: wrappers, the shape
// dispatcher and its ten kernels. Each kernel visits at least every position
// that an operand covers; a broadcast value that serves a whole row, column
// or matrix goes through the callback once.
#include <cstdlib>
#include <vector>

#include "sparse_ew.h"
#include "sparse_ew_kernels.h"
#include "sparse_insert.h"
#include "sparse_products.h"

// Applies a real callback f element by element to two sparse operands, or to a sparse and a dense
// one, broadcasting a single value, row or column to the larger shape. The public functions check
// pointers, then real type, then state, and hand the work to the run_ss or run_sd walk with a mode
// that selects a dense array, a sparse target or an all-nonzero flag. For a sparse target, the
// result where nothing is stored decides the route: zero goes straight to the sparse walk,
// anything else through a dense scratch and one block insert. Dense results are prefilled before
// the walk, so that order must stay.
EwShapeClass sparse_ew_shape_class(uint64_t rows, uint64_t cols, uint64_t m, uint64_t n) {
    if (rows == 1 && cols == 1) return EW_SCALAR;
    // The order of the tests settles shapes that fit several classes: a 1 x 5 operand in a 1 x 5
    // result is EW_ROW, not EW_FULL, and a 1 x 1 operand is EW_SCALAR even in a 1 x 1 result.
    if (rows == 1 && cols == n) return EW_ROW;
    if (rows == m && cols == 1) return EW_COLUMN;
    if (rows == m && cols == n) return EW_FULL;
    // For example, 2 x 3 beside 3 x 2 gives a 3 x 3 result, in which neither operand fits.
    return EW_NONE;
}

using namespace sparse_ew;

int sparse_ew_dispatch_ss(sparseMatrix* A, sparseMatrix* B, void* out, uint64_t m, uint64_t n,
                          EwRealFn f, int mode) {
    return run_ss<RealField>(A, B, out, nullptr, m, n, f, mode, nullptr);
}

namespace {

// Takes the larger extent in each dimension, so 4 x 1 with 1 x 5 gives 4 x 5. It does not check
// that the operands broadcast to that shape. False means that m * n does not fit in 64 bits, so
// callers may multiply freely only after true.
bool result_shape(const sparseMatrix* A, const sparseMatrix* B, uint64_t* m, uint64_t* n) {
    *m = A->rows > B->rows ? A->rows : B->rows;
    *n = A->cols > B->cols ? A->cols : B->cols;
    uint64_t count;
    return !__builtin_mul_overflow(*m, *n, &count);
}

} // namespace

int sparse_ew_dense_ss(sparseMatrix* A, sparseMatrix* B, double* out, EwRealFn f) {
    if (!out || !B || !A) return SPARSE_ERR_NULL;
    if (sparse_is_complex(A) || sparse_is_complex(B)) return SPARSE_ERR_NOT_REAL;
    if (A->state != SPARSE_STATE_VALID || B->state != SPARSE_STATE_VALID) return SPARSE_ERR_STATE;
    uint64_t m, n;
    if (!result_shape(A, B, &m, &n)) return SPARSE_ERR_MEMORY;
    double z = f(0.0, 0.0);
    // The fill comes before the walk, which need not visit positions that neither operand covers.
    // It also means that out is already overwritten if the dispatch then returns an error.
    for (uint64_t k = 0; k < m * n; ++k) out[k] = z;
    return sparse_ew_dispatch_ss(A, B, out, m, n, f, EW_DENSE);
}

int sparse_ew_ss(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwRealFn f) {
    if (!T || !B || !A) return SPARSE_ERR_NULL;
    if (sparse_is_complex(A) || sparse_is_complex(B) || sparse_is_complex(T))
        return SPARSE_ERR_NOT_REAL;
    if (A->state != SPARSE_STATE_VALID || B->state != SPARSE_STATE_VALID ||
        T->state != SPARSE_STATE_NEW)
        return SPARSE_ERR_STATE;
    // The sparse route passes T's own shape, not one computed from the operands. A NaN from f(0,
    // 0), as 0/0 gives, compares unequal to zero and so takes the dense route below.
    if (f(0.0, 0.0) == 0.0) return sparse_ew_dispatch_ss(A, B, T, T->rows, T->cols, f, EW_SPARSE);
    // Every position has a nonzero result: one dense pass, one block insert.
    // The scratch has the result's shape, which T must have.
    uint64_t m, n;
    if (!result_shape(A, B, &m, &n) || m != T->rows || n != T->cols) return SPARSE_ERR_DIMENSIONS;
    const uint64_t count = m * n;
    // An empty result still asks for one element, because malloc(0) may return null and would then
    // look like a failed allocation.
    auto* scratch = static_cast<double*>(malloc((count ? count : 1) * sizeof(double)));
    if (!scratch) return SPARSE_ERR_MEMORY;
    int s = sparse_ew_dense_ss(A, B, scratch, f);
    if (s == SPARSE_OK) s = sparse_insert_dense_real(T, scratch, m, n, 0, 0, 1, 1);
    free(scratch);
    return s;
}

int sparse_all_ss(sparseMatrix* A, sparseMatrix* B, double* flag, EwRealFn f) {
    if (!A || !B || !flag) return SPARSE_ERR_NULL;
    if (sparse_is_complex(A) || sparse_is_complex(B)) return SPARSE_ERR_NOT_REAL;
    if (A->state != SPARSE_STATE_VALID || B->state != SPARSE_STATE_VALID) return SPARSE_ERR_STATE;
    uint64_t m, n;
    if (!result_shape(A, B, &m, &n)) return SPARSE_ERR_MEMORY;
    // Positions no kernel visits are uncovered: f(0, 0) judges them once.
    uint64_t visits = 0;
    int s = run_ss<RealField>(A, B, flag, nullptr, m, n, f, EW_ALL_TEST, &visits);
    // Only lowers the flag, so a zero result found by the walk stands. In a 3 x 4 result with 5
    // visits, 5 < 12 and f(0, 0) is tested; an empty result has 0 < 0 and skips the test.
    if (s == SPARSE_OK && visits < m * n && f(0.0, 0.0) == 0.0) *flag = 0.0;
    return s;
}

// ---- Real sparse with real dense ----
//
namespace {

int run_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols, void* out, uint64_t m,
           uint64_t n, EwRealFn f, int swap, int mode, uint64_t* visits) {
    // The qualification is needed: inside this namespace the plain name would find the wrapper
    // itself, which hides the template.
    return sparse_ew::run_sd<RealField>(S, D, nullptr, drows, dcols, out, nullptr, m, n, f, swap,
                                        mode, visits);
}

int dense_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols, double* out,
             EwRealFn f, int swap) {
    uint64_t m = S->rows > drows ? S->rows : drows, n = S->cols > dcols ? S->cols : dcols, count;
    if (__builtin_mul_overflow(m, n, &count)) return SPARSE_ERR_MEMORY;
    double z = f(0.0, 0.0);
    for (uint64_t k = 0; k < count; ++k) out[k] = z;
    return sparse_ew_dispatch_sd(S, D, drows, dcols, out, m, n, f, swap, EW_DENSE);
}

// The result where S stores nothing: f(0, d) (f(d, 0) when swapped) for a
// scalar d, so that a sparse matrix over 4 stays sparse though 0/0 is not
// zero; f(0, 0) stands for it beside a dense matrix.
double unstored_result(const double* D, uint64_t drows, uint64_t dcols, EwRealFn f, int swap) {
    if (drows != 1 || dcols != 1) return f(0.0, 0.0);
    // With S as divisor of a scalar 4, the swapped call is 4/0, which is infinite, so sparse_sd
    // takes the dense route.
    return swap ? f(D[0], 0.0) : f(0.0, D[0]);
}

int sparse_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols, sparseMatrix* T,
              EwRealFn f, int swap) {
    if (unstored_result(D, drows, dcols, f, swap) == 0.0)
        return sparse_ew_dispatch_sd(S, D, drows, dcols, T, T->rows, T->cols, f, swap, EW_SPARSE);
    // The scratch has the result's shape, which T must have.
    uint64_t m = S->rows > drows ? S->rows : drows, n = S->cols > dcols ? S->cols : dcols, count;
    // An overflowing shape is reported as a mismatch with T here, whereas dense_sd reports it as
    // SPARSE_ERR_MEMORY. Past this test, count is T's number of positions.
    if (__builtin_mul_overflow(m, n, &count) || m != T->rows || n != T->cols)
        return SPARSE_ERR_DIMENSIONS;
    auto* scratch = static_cast<double*>(malloc((count ? count : 1) * sizeof(double)));
    if (!scratch) return SPARSE_ERR_MEMORY;
    int s = dense_sd(S, D, drows, dcols, scratch, f, swap);
    if (s == SPARSE_OK) s = sparse_insert_dense_real(T, scratch, m, n, 0, 0, 1, 1);
    free(scratch);
    return s;
}

// Positions the walk skips are uncovered: f(0, 0) judges them once.
int all_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols, double* flag,
           EwRealFn f, int swap) {
    uint64_t m = S->rows > drows ? S->rows : drows, n = S->cols > dcols ? S->cols : dcols, count;
    if (__builtin_mul_overflow(m, n, &count)) return SPARSE_ERR_MEMORY;
    uint64_t visits = 0;
    int s = run_sd(S, D, drows, dcols, flag, m, n, f, swap, EW_ALL_TEST, &visits);
    if (s == SPARSE_OK && visits < count && f(0.0, 0.0) == 0.0) *flag = 0.0;
    return s;
}

// Callers return any nonzero result as the error, which relies on SPARSE_OK being zero.
int check_sd(const sparseMatrix* S) {
    if (sparse_is_complex(S)) return SPARSE_ERR_NOT_REAL;
    return S->state == SPARSE_STATE_VALID ? SPARSE_OK : SPARSE_ERR_STATE;
}

// T must still be in the new state, while S must be finished. A complex operand is reported before
// a wrong state.
int check_sd_result(const sparseMatrix* S, const sparseMatrix* T) {
    if (sparse_is_complex(S) || sparse_is_complex(T)) return SPARSE_ERR_NOT_REAL;
    if (S->state != SPARSE_STATE_VALID || T->state != SPARSE_STATE_NEW) return SPARSE_ERR_STATE;
    return SPARSE_OK;
}

} // namespace

int sparse_ew_dispatch_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols,
                          void* out, uint64_t m, uint64_t n, EwRealFn f, int swap, int mode) {
    return run_sd(S, D, drows, dcols, out, m, n, f, swap, mode, nullptr);
}

int sparse_ew_dense_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols,
                       double* out, EwRealFn f) {
    if (!out || !D || !S) return SPARSE_ERR_NULL;
    if (int s = check_sd(S)) return s;
    return dense_sd(S, D, drows, dcols, out, f, 0);
}

int sparse_ew_dense_ds(const double* D, uint64_t drows, uint64_t dcols, sparseMatrix* S,
                       double* out, EwRealFn f) {
    if (!out || !S || !D) return SPARSE_ERR_NULL;
    if (int s = check_sd(S)) return s;
    // The last argument is swap: the sparse operand is passed first, but f still receives the
    // dense value as its first argument, which matters for subtraction or division.
    return dense_sd(S, D, drows, dcols, out, f, 1);
}

int sparse_ew_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols, sparseMatrix* T,
                 EwRealFn f) {
    if (!T || !D || !S) return SPARSE_ERR_NULL;
    if (int s = check_sd_result(S, T)) return s;
    return sparse_sd(S, D, drows, dcols, T, f, 0);
}

int sparse_ew_ds(const double* D, uint64_t drows, uint64_t dcols, sparseMatrix* S, sparseMatrix* T,
                 EwRealFn f) {
    if (!T || !S || !D) return SPARSE_ERR_NULL;
    if (int s = check_sd_result(S, T)) return s;
    return sparse_sd(S, D, drows, dcols, T, f, 1);
}

// SPARSE_OK with *out null means that the form was not taken, so a caller must test *out before
// using it and otherwise go through a target matrix.
int sparse_ew_scalar_new(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols,
                         EwRealFn f, int swap, sparseMatrix** out) {
    if (!out) return SPARSE_ERR_NULL;
    *out = nullptr;
    // Anything this form does not take, errors included, is left to the
    // walk into a target, which reports them.
    if (!S || !D || drows != 1 || dcols != 1 || check_sd(S) != SPARSE_OK ||
        unstored_result(D, drows, dcols, f, swap) != 0.0)
        return SPARSE_OK;
    Sink<RealField> sink{EW_SPARSE, nullptr, nullptr, S->cols};
    Walk<RealField> w{f, swap != 0, sink, S->rows, S->cols};
    // S is classed against its own shape, since a scalar never enlarges the result; a 1 x n matrix
    // is therefore EW_ROW here.
    DenseWalk<RealField> dw{
        S, D, nullptr, sparse_ew_shape_class(S->rows, S->cols, S->rows, S->cols), EW_SCALAR, w};
    int status;
    sparseMatrix* T = dw.scale_new(&status);
    // status is read only when a matrix came back. One that came back with an error is destroyed
    // here and *out stays null; otherwise the caller receives the matrix, or null if none was
    // made.
    if (T && status != SPARSE_OK) {
        sparse_destroy(T);
        return status;
    }
    *out = T;
    return SPARSE_OK;
}

int sparse_all_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols, double* flag,
                  EwRealFn f) {
    if (!S || !D || !flag) return SPARSE_ERR_NULL;
    if (int s = check_sd(S)) return s;
    return all_sd(S, D, drows, dcols, flag, f, 0);
}

int sparse_all_ds(const double* D, uint64_t drows, uint64_t dcols, sparseMatrix* S, double* flag,
                  EwRealFn f) {
    if (!D || !S || !flag) return SPARSE_ERR_NULL;
    if (int s = check_sd(S)) return s;
    return all_sd(S, D, drows, dcols, flag, f, 1);
}
