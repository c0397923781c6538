// The element-wise scheme over two operands: wrappers that check the operands
// and prepare the output, a shape dispatcher that classes each operand
// against the result shape (scalar, row, column, full) and one kernel per
// pair of classes that walks the operands and hands each result to the
// output mode. The operation itself is a callback that always receives the
// left operand's element first.
#pragma once

#include <cstdint>

#include "sparse_matrix.h"

// The operation of a real family.
using EwRealFn = double (*)(double a, double b);
// The operation of a complex family: 0 on success; a callback with a real
// result writes only the real output.
using EwComplexFn = int (*)(double* re_out, double* im_out, double a_re, double a_im, double b_re,
                            double b_im);

// What a kernel does with each result.
enum EwOutputMode : int {
    EW_ALL_TEST = 0,    // clear the flag (a double preset to 1.0) at the first zero result
    EW_SPARSE = 1,      // insert nonzero results into the sparse result
    EW_DENSE = 2,       // store results into the m x n row-major array
    EW_SPARSE_REAL = 3, // complex families: real parts into a real sparse result
    EW_DENSE_REAL = 4,  // complex families: real parts into one array
};

enum EwShapeClass : int { EW_SCALAR = 0, EW_ROW = 1, EW_COLUMN = 2, EW_FULL = 3, EW_NONE = 4 };

// The class of a rows x cols operand against the result shape m x n, tested
// in the order scalar, row, column, full.
EwShapeClass sparse_ew_shape_class(uint64_t rows, uint64_t cols, uint64_t m, uint64_t n);

// ---- Real sparse with real sparse ----

// out: the flag, the sparse result or the dense array, as mode says.
int sparse_ew_dispatch_ss(sparseMatrix* A, sparseMatrix* B, void* out, uint64_t m, uint64_t n,
                          EwRealFn f, int mode);
// Dense result of max(rows) x max(cols) doubles.
int sparse_ew_dense_ss(sparseMatrix* A, sparseMatrix* B, double* out, EwRealFn f);
// Sparse result T (real, new, of the result shape), left under construction.
int sparse_ew_ss(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwRealFn f);
// Whole-matrix test: *flag (preset to 1.0) becomes 0.0 when any position of
// the result shape gives a zero result.
int sparse_all_ss(sparseMatrix* A, sparseMatrix* B, double* flag, EwRealFn f);

// ---- Real sparse with real dense ----
// D is a row-major array of drows x dcols doubles; the _sd forms take S as the
// operation's left operand, the _ds forms as its right operand (swap 1).

int sparse_ew_dispatch_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols,
                          void* out, uint64_t m, uint64_t n, EwRealFn f, int swap, int mode);
int sparse_ew_dense_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols,
                       double* out, EwRealFn f);
int sparse_ew_dense_ds(const double* D, uint64_t drows, uint64_t dcols, sparseMatrix* S,
                       double* out, EwRealFn f);
int sparse_ew_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols, sparseMatrix* T,
                 EwRealFn f);
int sparse_ew_ds(const double* D, uint64_t drows, uint64_t dcols, sparseMatrix* S, sparseMatrix* T,
                 EwRealFn f);
// S with the dense scalar D[0] (its left operand when swap is set) into a
// new matrix of S's shape, not yet ended, where the result leaves every
// unstored position zero and S's packed rows exist: the same entries,
// capacities, state and order mark as sparse_ew_sd (sparse_ew_ds) gives in a
// target from sparse_begin_real, its rows made flat with the matrix so that
// each row's record is written once. *out null (SPARSE_OK) when that form
// does not apply, errors of the operands included: the caller then begins
// a target and calls sparse_ew_sd or sparse_ew_ds.
int sparse_ew_scalar_new(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols,
                         EwRealFn f, int swap, sparseMatrix** out);
int sparse_all_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols, double* flag,
                  EwRealFn f);
int sparse_all_ds(const double* D, uint64_t drows, uint64_t dcols, sparseMatrix* S, double* flag,
                  EwRealFn f);

// ---- Complex sparse with complex sparse ----
// out1 and out2 by mode: the flag; the complex (EW_SPARSE) or real
// (EW_SPARSE_REAL) sparse result; the real and imaginary dense arrays
// (EW_DENSE); one real dense array (EW_DENSE_REAL).

int sparse_ew_dispatch_ss_cplx(sparseMatrix* A, sparseMatrix* B, void* out1, double* out2,
                               uint64_t m, uint64_t n, EwComplexFn f, int mode);
int sparse_ew_dense_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* re, double* im,
                            EwComplexFn f);
int sparse_ew_dense_real_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* out, EwComplexFn f);
// T: complex (sparse_ew_ss_cplx) or real (sparse_ew_real_ss_cplx), new, of the result shape.
int sparse_ew_ss_cplx(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwComplexFn f);
int sparse_ew_real_ss_cplx(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwComplexFn f);
int sparse_all_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* flag, EwComplexFn f);

// ---- Complex sparse with complex dense ----
// The dense operand is two arrays (real parts, imaginary parts) of
// drows x dcols; the _sd forms take S as the left operand, the _ds forms as
// the right one.

int sparse_ew_dispatch_sd_cplx(sparseMatrix* S, const double* d_re, const double* d_im,
                               uint64_t drows, uint64_t dcols, void* out1, double* out2, uint64_t m,
                               uint64_t n, EwComplexFn f, int swap, int mode);
int sparse_ew_dense_sd_cplx(sparseMatrix* S, const double* d_re, const double* d_im, uint64_t drows,
                            uint64_t dcols, double* re, double* im, EwComplexFn f);
int sparse_ew_dense_ds_cplx(const double* d_re, const double* d_im, uint64_t drows, uint64_t dcols,
                            sparseMatrix* S, double* re, double* im, EwComplexFn f);
int sparse_ew_sd_cplx(sparseMatrix* S, const double* d_re, const double* d_im, uint64_t drows,
                      uint64_t dcols, sparseMatrix* T, EwComplexFn f);
int sparse_ew_ds_cplx(const double* d_re, const double* d_im, uint64_t drows, uint64_t dcols,
                      sparseMatrix* S, sparseMatrix* T, EwComplexFn f);
int sparse_ew_dense_real_sd_cplx(sparseMatrix* S, const double* d_re, const double* d_im,
                                 uint64_t drows, uint64_t dcols, double* out, EwComplexFn f);
int sparse_ew_dense_real_ds_cplx(const double* d_re, const double* d_im, uint64_t drows,
                                 uint64_t dcols, sparseMatrix* S, double* out, EwComplexFn f);
int sparse_ew_real_sd_cplx(sparseMatrix* S, const double* d_re, const double* d_im, uint64_t drows,
                           uint64_t dcols, sparseMatrix* T, EwComplexFn f);
int sparse_ew_real_ds_cplx(const double* d_re, const double* d_im, uint64_t drows, uint64_t dcols,
                           sparseMatrix* S, sparseMatrix* T, EwComplexFn f);
int sparse_all_sd_cplx(sparseMatrix* S, const double* d_re, const double* d_im, uint64_t drows,
                       uint64_t dcols, double* flag, EwComplexFn f);
int sparse_all_ds_cplx(const double* d_re, const double* d_im, uint64_t drows, uint64_t dcols,
                       sparseMatrix* S, double* flag, EwComplexFn f);
