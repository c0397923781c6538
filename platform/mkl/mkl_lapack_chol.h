// The LAPACK Cholesky factorisation and inverse of the mkl layer, with 64-bit
// counts checked to fit the 32-bit OpenBLAS as in mkl_lapack.h (a count that
// does not fit is BLAS_COUNT_TOO_LARGE, a bad argument BLAS_BAD_ARGUMENT,
// and nothing is written then). Matrices are column-major.
#pragma once

#include "mkl_blas.h"

namespace mkl {

// The uplo triangle of the symmetric (Hermitian) positive definite A is
// replaced by its Cholesky factor; info > 0 names the first minor that is
// not positive definite.
int dpotrf(const char* uplo, const MKL_INT* n, double* a, const MKL_INT* lda, MKL_INT* info);
int zpotrf(const char* uplo, const MKL_INT* n, MKL_Complex16* a, const MKL_INT* lda, MKL_INT* info);
// The uplo triangle of A^-1 from the factor of dpotrf.
int dpotri(const char* uplo, const MKL_INT* n, double* a, const MKL_INT* lda, MKL_INT* info);

} // namespace mkl
