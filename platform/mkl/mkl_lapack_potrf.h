// The Cholesky factorisation of the LAPACK layer, checked as the other
// LAPACK calls (mkl_lapack.h): counts that do not fit 32 bits are refused
// with BLAS_COUNT_TOO_LARGE, bad arguments with BLAS_BAD_ARGUMENT.
#pragma once

#include "mkl_blas.h"

namespace mkl {

// Factors the symmetric positive definite column-major n x n A: 'U' gives
// A = U^T U in the upper triangle, 'L' A = L L^T in the lower; the other
// triangle is not touched. *info > 0 when A is not positive definite.
int dpotrf(const char* uplo, const MKL_INT* n, double* a, const MKL_INT* lda, MKL_INT* info);

} // namespace mkl
