// The complex sparse-with-sparse element-wise family: its dispatcher and the
// five wrappers (dense complex, dense real, complex sparse, real sparse and
// whole-matrix results) over the shared kernels.
#include <cstdlib>

#include "sparse_ew.h"
#include "sparse_ew_kernels.h"
#include "sparse_insert.h"

using namespace sparse_ew;

namespace {

// The kind is tested before the state, so a real operand reports SPARSE_ERR_NOT_COMPLEX whatever
// its state.
int check_operands(const sparseMatrix* A, const sparseMatrix* B) {
    if (!sparse_is_complex(A) || !sparse_is_complex(B)) return SPARSE_ERR_NOT_COMPLEX;
    if (A->state != SPARSE_STATE_VALID || B->state != SPARSE_STATE_VALID) return SPARSE_ERR_STATE;
    return SPARSE_OK;
}

// Takes the larger extent in each dimension, so 1 x 5 with 4 x 1 gives 4 x 5. It does not judge
// whether the operands fit: 2 x 3 with 4 x 1 gives 4 x 3. False means that m * n exceeds 64 bits;
// callers may use the plain product only after true.
bool result_shape(const sparseMatrix* A, const sparseMatrix* B, uint64_t* m, uint64_t* n) {
    *m = A->rows > B->rows ? A->rows : B->rows;
    *n = A->cols > B->cols ? A->cols : B->cols;
    uint64_t count;
    return !__builtin_mul_overflow(*m, *n, &count);
}

// f at two zero elements; its status is not consulted.
Complex probe(EwComplexFn f) {
    // The zeros matter: a callback with a real result leaves the imaginary output alone, and the
    // callers test both parts.
    Complex z{0.0, 0.0};
    f(&z.re, &z.im, 0.0, 0.0, 0.0, 0.0);
    return z;
}

// A sparse result whose every position is nonzero goes through one dense
// scratch of the result's shape, which T must have.
int through_scratch(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwComplexFn f,
                    bool complex_result) {
    uint64_t m, n;
    // Tested before anything is allocated, since the insertion below writes the whole m x n block
    // into T.
    if (!result_shape(A, B, &m, &n) || m != T->rows || n != T->cols) return SPARSE_ERR_DIMENSIONS;
    // An empty shape still asks for one element, because malloc(0) may return null and would then
    // look like a memory failure.
    const uint64_t count = m * n == 0 ? 1 : m * n;
    auto* re = static_cast<double*>(malloc(count * sizeof(double)));
    auto* im = complex_result ? static_cast<double*>(malloc(count * sizeof(double))) : nullptr;
    // A null im is a failure only when a complex result was asked for.
    int s = re && (im || !complex_result) ? SPARSE_OK : SPARSE_ERR_MEMORY;
    if (s == SPARSE_OK)
        s = complex_result ? sparse_ew_dense_ss_cplx(A, B, re, im, f)
                           : sparse_ew_dense_real_ss_cplx(A, B, re, f);
    if (s == SPARSE_OK)
        s = complex_result ? sparse_insert_dense_complex(T, re, im, m, n, 0, 0, 1, 1)
                           : sparse_insert_dense_real(T, re, m, n, 0, 0, 1, 1);
    // Reached after success and failure alike; free accepts null, so a half-failed allocation
    // needs no case of its own.
    free(re);
    free(im);
    return s;
}

} // namespace

int sparse_ew_dispatch_ss_cplx(sparseMatrix* A, sparseMatrix* B, void* out1, double* out2,
                               uint64_t m, uint64_t n, EwComplexFn f, int mode) {
    return run_ss<ComplexField>(A, B, out1, out2, m, n, f, mode, nullptr);
}

// Fills both arrays with f(0, 0) and then lets the kernels overwrite the positions they visit. The
// fill has to come first, or it would wipe out their results. For an f that gives 1 on equal
// elements, a position stored in neither operand thus ends as 1.
int sparse_ew_dense_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* re, double* im,
                            EwComplexFn f) {
    if (!A || !B || !re || !im) return SPARSE_ERR_NULL;
    if (int s = check_operands(A, B)) return s;
    uint64_t m, n;
    if (!result_shape(A, B, &m, &n)) return SPARSE_ERR_NULL;
    Complex z = probe(f);
    for (uint64_t k = 0; k < m * n; ++k) {
        re[k] = z.re;
        im[k] = z.im;
    }
    return sparse_ew_dispatch_ss_cplx(A, B, re, im, m, n, f, EW_DENSE);
}

// Works like the complex form but keeps only real parts: the imaginary part of the probe is
// dropped, and the null second output goes with EW_DENSE_REAL.
int sparse_ew_dense_real_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* out, EwComplexFn f) {
    if (!A || !B || !out) return SPARSE_ERR_NULL;
    if (int s = check_operands(A, B)) return s;
    uint64_t m, n;
    if (!result_shape(A, B, &m, &n)) return SPARSE_ERR_NULL;
    Complex z = probe(f);
    for (uint64_t k = 0; k < m * n; ++k) out[k] = z.re;
    return sparse_ew_dispatch_ss_cplx(A, B, out, nullptr, m, n, f, EW_DENSE_REAL);
}

int sparse_ew_ss_cplx(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwComplexFn f) {
    if (!A || !B || !T) return SPARSE_ERR_NULL;
    if (!sparse_is_complex(T)) return SPARSE_ERR_NOT_COMPLEX;
    if (int s = check_operands(A, B)) return s;
    if (T->state != SPARSE_STATE_NEW) return SPARSE_ERR_STATE;
    Complex z = probe(f);
    // With f(0, 0) zero, a position the kernels skip can stay unstored, so they insert straight
    // into T. Otherwise every skipped position needs an entry and the scratch is used. A NaN, as
    // from 0 / 0, compares unequal to zero and so takes the scratch too.
    if (z.re == 0.0 && z.im == 0.0)
        return sparse_ew_dispatch_ss_cplx(A, B, T, nullptr, T->rows, T->cols, f, EW_SPARSE);
    return through_scratch(A, B, T, f, true);
}

int sparse_ew_real_ss_cplx(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwComplexFn f) {
    if (!A || !B || !T) return SPARSE_ERR_NULL;
    // The test is the reverse of the one in sparse_ew_ss_cplx: here a complex T is refused, with
    // the same status.
    if (sparse_is_complex(T)) return SPARSE_ERR_NOT_COMPLEX;
    if (int s = check_operands(A, B)) return s;
    if (T->state != SPARSE_STATE_NEW) return SPARSE_ERR_STATE;
    Complex z = probe(f);
    // For a callback that writes only the real output, z.im keeps the zero set by probe, so the
    // real part alone decides.
    if (z.re == 0.0 && z.im == 0.0)
        return sparse_ew_dispatch_ss_cplx(A, B, T, nullptr, T->rows, T->cols, f, EW_SPARSE_REAL);
    return through_scratch(A, B, T, f, false);
}

// Positions no kernel visits are uncovered: f(0, 0) judges them once.
int sparse_all_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* flag, EwComplexFn f) {
    if (!A || !B || !flag) return SPARSE_ERR_NULL;
    if (int s = check_operands(A, B)) return s;
    uint64_t m, n;
    if (!result_shape(A, B, &m, &n)) return SPARSE_ERR_NULL;
    uint64_t visits = 0;
    // The caller presets the flag to 1.0; this function only ever clears it. The visit count tells
    // afterwards whether some positions were left out.
    int s = run_ss<ComplexField>(A, B, flag, nullptr, m, n, f, EW_ALL_TEST, &visits);
    // For a 3 x 3 result with 4 visits, 5 positions remain and all of them have the value f(0, 0).
    // An empty result has 0 visits of 0 positions, so the flag keeps its preset.
    if (s == SPARSE_OK && visits < m * n && probe(f).re == 0.0) *flag = 0.0;
    return s;
}

// ---- Complex sparse with complex dense ----

namespace {

// The dense operand as the wrappers received it. It borrows both arrays and frees nothing, so they
// must outlive the call.
struct DenseSide {
    const double* re;
    const double* im;
    uint64_t rows, cols;
};

int check_sparse(const sparseMatrix* S) {
    if (!sparse_is_complex(S)) return SPARSE_ERR_NOT_COMPLEX;
    return S->state == SPARSE_STATE_VALID ? SPARSE_OK : SPARSE_ERR_STATE;
}

// The same rule as result_shape, with the dense extents in place of the second matrix; here too m
// * n may be used only after true.
bool shape_with(const sparseMatrix* S, const DenseSide& D, uint64_t* m, uint64_t* n) {
    *m = S->rows > D.rows ? S->rows : D.rows;
    *n = S->cols > D.cols ? S->cols : D.cols;
    uint64_t count;
    return !__builtin_mul_overflow(*m, *n, &count);
}

// re (and im) of the result shape filled with f(0, 0), then the walk.
int dense_sd(sparseMatrix* S, const DenseSide& D, double* re, double* im, EwComplexFn f, int swap) {
    uint64_t m, n;
    if (!shape_with(S, D, &m, &n)) return SPARSE_ERR_NULL;
    Complex z = probe(f);
    for (uint64_t k = 0; k < m * n; ++k) {
        re[k] = z.re;
        // A null im stands for a real result throughout this function: it skips the imaginary fill
        // here and selects EW_DENSE_REAL below.
        if (im) im[k] = z.im;
    }
    return run_sd<ComplexField>(S, D.re, D.im, D.rows, D.cols, re, im, m, n, f, swap,
                                im ? EW_DENSE : EW_DENSE_REAL, nullptr);
}

// Shared by the four wrappers with a sparse result. swap set makes D the left operand, and
// complex_result must agree with the kind of T. The wrappers leave the checks on S and T to this
// function, which makes them before it calls f.
int sparse_sd(sparseMatrix* S, const DenseSide& D, sparseMatrix* T, EwComplexFn f, int swap,
              bool complex_result) {
    if (sparse_is_complex(T) != complex_result) return SPARSE_ERR_NOT_COMPLEX;
    if (int s = check_sparse(S)) return s;
    if (T->state != SPARSE_STATE_NEW) return SPARSE_ERR_STATE;
    // The result where S stores nothing, as for real operands: with the
    // scalar itself when D is one.
    Complex z = probe(f);
    // Every unstored position of S then meets D[0] rather than zero, so f(0, 0) would mislead.
    // With D[0] = 2, a product gives 0 and can go straight into T, while a sum gives 2 and needs
    // the scratch.
    if (D.rows == 1 && D.cols == 1) {
        z = {0.0, 0.0};
        // The operand order follows swap, which matters for operations such as a difference or a
        // quotient: f(D, 0) and f(0, D) can differ in being zero.
        if (swap)
            f(&z.re, &z.im, D.re[0], D.im[0], 0.0, 0.0);
        else
            f(&z.re, &z.im, 0.0, 0.0, D.re[0], D.im[0]);
    }
    // This path passes T's own shape to the kernels; the comparison with the operands' shape below
    // belongs to the scratch path.
    if (z.re == 0.0 && z.im == 0.0)
        return run_sd<ComplexField>(S, D.re, D.im, D.rows, D.cols, T, nullptr, T->rows, T->cols, f,
                                    swap, complex_result ? EW_SPARSE : EW_SPARSE_REAL, nullptr);
    uint64_t m, n;
    if (!shape_with(S, D, &m, &n) || m != T->rows || n != T->cols) return SPARSE_ERR_DIMENSIONS;
    const uint64_t count = m * n == 0 ? 1 : m * n;
    auto* re = static_cast<double*>(malloc(count * sizeof(double)));
    auto* im = complex_result ? static_cast<double*>(malloc(count * sizeof(double))) : nullptr;
    int s = re && (im || !complex_result) ? SPARSE_OK : SPARSE_ERR_MEMORY;
    // dense_sd derives the same m and n from S and D, so its fill matches the size of the scratch.
    if (s == SPARSE_OK) s = dense_sd(S, D, re, im, f, swap);
    if (s == SPARSE_OK)
        s = complex_result ? sparse_insert_dense_complex(T, re, im, m, n, 0, 0, 1, 1)
                           : sparse_insert_dense_real(T, re, m, n, 0, 0, 1, 1);
    free(re);
    free(im);
    return s;
}

// Runs the whole-matrix test for both operand orders. S is checked here, so the two wrappers only
// test for null.
int all_sd(sparseMatrix* S, const DenseSide& D, double* flag, EwComplexFn f, int swap) {
    if (int s = check_sparse(S)) return s;
    uint64_t m, n;
    if (!shape_with(S, D, &m, &n)) return SPARSE_ERR_NULL;
    uint64_t visits = 0;
    int s = run_sd<ComplexField>(S, D.re, D.im, D.rows, D.cols, flag, nullptr, m, n, f, swap,
                                 EW_ALL_TEST, &visits);
    // The positions left over are judged by f(0, 0), where both arguments are equal and swap makes
    // no difference.
    if (s == SPARSE_OK && visits < m * n && probe(f).re == 0.0) *flag = 0.0;
    return s;
}

} // namespace

// Adds no checks or prefill of its own: a caller that wants a dense result must have filled the
// arrays with f(0, 0) beforehand, as dense_sd does.
int sparse_ew_dispatch_sd_cplx(sparseMatrix* S, const double* d_re, const double* d_im,
                               uint64_t drows, uint64_t dcols, void* out1, double* out2, uint64_t m,
                               uint64_t n, EwComplexFn f, int swap, int mode) {
    return run_sd<ComplexField>(S, d_re, d_im, drows, dcols, out1, out2, m, n, f, swap, mode,
                                nullptr);
}

int sparse_ew_dense_sd_cplx(sparseMatrix* S, const double* d_re, const double* d_im, uint64_t drows,
                            uint64_t dcols, double* re, double* im, EwComplexFn f) {
    if (!S || !d_re || !d_im || !re || !im) return SPARSE_ERR_NULL;
    // dense_sd does not look at the kind or state of S, so each dense wrapper has to do it first.
    if (int s = check_sparse(S)) return s;
    return dense_sd(S, {d_re, d_im, drows, dcols}, re, im, f, 0);
}

int sparse_ew_dense_ds_cplx(const double* d_re, const double* d_im, uint64_t drows, uint64_t dcols,
                            sparseMatrix* S, double* re, double* im, EwComplexFn f) {
    if (!S || !d_re || !d_im || !re || !im) return SPARSE_ERR_NULL;
    if (int s = check_sparse(S)) return s;
    // The final 1 is swap: D's element reaches f as the first argument.
    return dense_sd(S, {d_re, d_im, drows, dcols}, re, im, f, 1);
}

int sparse_ew_dense_real_sd_cplx(sparseMatrix* S, const double* d_re, const double* d_im,
                                 uint64_t drows, uint64_t dcols, double* out, EwComplexFn f) {
    if (!S || !d_re || !d_im || !out) return SPARSE_ERR_NULL;
    if (int s = check_sparse(S)) return s;
    // Passing nullptr for the imaginary array is what requests the real-only result.
    return dense_sd(S, {d_re, d_im, drows, dcols}, out, nullptr, f, 0);
}

int sparse_ew_dense_real_ds_cplx(const double* d_re, const double* d_im, uint64_t drows,
                                 uint64_t dcols, sparseMatrix* S, double* out, EwComplexFn f) {
    if (!S || !d_re || !d_im || !out) return SPARSE_ERR_NULL;
    if (int s = check_sparse(S)) return s;
    return dense_sd(S, {d_re, d_im, drows, dcols}, out, nullptr, f, 1);
}

int sparse_ew_sd_cplx(sparseMatrix* S, const double* d_re, const double* d_im, uint64_t drows,
                      uint64_t dcols, sparseMatrix* T, EwComplexFn f) {
    // The null test must stay ahead of the call, since sparse_sd reads D.re[0] and D.im[0] when D
    // is 1 x 1.
    if (!S || !d_re || !d_im || !T) return SPARSE_ERR_NULL;
    return sparse_sd(S, {d_re, d_im, drows, dcols}, T, f, 0, true);
}

int sparse_ew_ds_cplx(const double* d_re, const double* d_im, uint64_t drows, uint64_t dcols,
                      sparseMatrix* S, sparseMatrix* T, EwComplexFn f) {
    if (!S || !d_re || !d_im || !T) return SPARSE_ERR_NULL;
    return sparse_sd(S, {d_re, d_im, drows, dcols}, T, f, 1, true);
}

int sparse_ew_real_sd_cplx(sparseMatrix* S, const double* d_re, const double* d_im, uint64_t drows,
                           uint64_t dcols, sparseMatrix* T, EwComplexFn f) {
    if (!S || !d_re || !d_im || !T) return SPARSE_ERR_NULL;
    // With false as the last argument, T has to be a real matrix and just the real parts of f are
    // inserted.
    return sparse_sd(S, {d_re, d_im, drows, dcols}, T, f, 0, false);
}

int sparse_ew_real_ds_cplx(const double* d_re, const double* d_im, uint64_t drows, uint64_t dcols,
                           sparseMatrix* S, sparseMatrix* T, EwComplexFn f) {
    if (!S || !d_re || !d_im || !T) return SPARSE_ERR_NULL;
    return sparse_sd(S, {d_re, d_im, drows, dcols}, T, f, 1, false);
}

// The flag must hold 1.0 on entry, as nothing here sets it; on an error status its value is no
// answer.
int sparse_all_sd_cplx(sparseMatrix* S, const double* d_re, const double* d_im, uint64_t drows,
                       uint64_t dcols, double* flag, EwComplexFn f) {
    if (!S || !d_re || !d_im || !flag) return SPARSE_ERR_NULL;
    return all_sd(S, {d_re, d_im, drows, dcols}, flag, f, 0);
}

int sparse_all_ds_cplx(const double* d_re, const double* d_im, uint64_t drows, uint64_t dcols,
                       sparseMatrix* S, double* flag, EwComplexFn f) {
    if (!S || !d_re || !d_im || !flag) return SPARSE_ERR_NULL;
    return all_sd(S, {d_re, d_im, drows, dcols}, flag, f, 1);
}
