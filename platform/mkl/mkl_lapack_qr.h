// The LAPACK Householder QR factorisation and least-squares drivers of the
// mkl layer, with 64-bit
// counts checked to fit the 32-bit OpenBLAS as in mkl_lapack.h (a count that
// does not fit is BLAS_COUNT_TOO_LARGE, a bad argument BLAS_BAD_ARGUMENT,
// and nothing is written then). Matrices are column-major.
#pragma once

#include "mkl_blas.h"

namespace mkl {

// A (m x n) = Q R: R in the upper trapezoid, the reflectors below with
// their scalars in tau (min(m, n)); lwork = -1 asks for the work size.
int dgeqrf(const MKL_INT* m, const MKL_INT* n, double* a, const MKL_INT* lda, double* tau,
           double* work, const MKL_INT* lwork, MKL_INT* info);

// Least squares or minimum norm by QR or LQ of A (m x n, trans 'N' or 'T'):
// the solutions overwrite B (ldb >= max(m, n), nrhs columns). As the MKL
// routine does, a matrix holding an infinity or a NaN is refused before any
// work: info -5 for A, -7 for B. An argument LAPACK would refuse gives its
// negative position in info (nothing is printed).
int dgels(char trans, const MKL_INT* m, const MKL_INT* n, const MKL_INT* nrhs, double* a,
          const MKL_INT* lda, double* b, const MKL_INT* ldb, double* work, const MKL_INT* lwork,
          MKL_INT* info);
// Minimum-norm least squares by the singular value decomposition of A (m x
// n): singular values below rcond times the largest count as zero; s gets
// min(m, n) singular values and rank the effective rank.
int dgelss(const MKL_INT* m, const MKL_INT* n, const MKL_INT* nrhs, double* a, const MKL_INT* lda,
           double* b, const MKL_INT* ldb, double* s, double rcond, MKL_INT* rank, double* work,
           const MKL_INT* lwork, MKL_INT* info);

} // namespace mkl
