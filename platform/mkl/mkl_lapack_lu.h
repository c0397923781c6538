// The LAPACK LU factorisation and inverse of the mkl layer, with 64-bit
// counts checked to fit the 32-bit OpenBLAS as in mkl_lapack.h: a count that
// does not fit is BLAS_COUNT_TOO_LARGE, a bad argument BLAS_BAD_ARGUMENT, and
// nothing is written then. Pivots are 64-bit, 1-based, as LAPACK writes them.
#pragma once

#include "mkl_blas.h"

namespace mkl {

// A (m x n, column-major) = P L U in place.
int dgetrf(const MKL_INT* m, const MKL_INT* n, double* a, const MKL_INT* lda, MKL_INT* ipiv,
           MKL_INT* info);
int zgetrf(const MKL_INT* m, const MKL_INT* n, MKL_Complex16* a, const MKL_INT* lda, MKL_INT* ipiv,
           MKL_INT* info);
// The inverse from the factors of dgetrf; lwork = -1 asks for the work size
// in work[0].
int dgetri(const MKL_INT* n, double* a, const MKL_INT* lda, const MKL_INT* ipiv, double* work,
           const MKL_INT* lwork, MKL_INT* info);

} // namespace mkl
