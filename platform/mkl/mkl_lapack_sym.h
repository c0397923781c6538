// The LAPACK symmetric indefinite factorisation (Bunch-Kaufman) and solve of
// the mkl layer, with 64-bit counts checked to fit the 32-bit OpenBLAS as in
// mkl_lapack.h (a count that does not fit is BLAS_COUNT_TOO_LARGE, a bad
// argument BLAS_BAD_ARGUMENT, and nothing is written then). Pivots are
// 64-bit, 1-based, with equal negative entries marking a 2 x 2 block, as
// LAPACK writes them. Matrices are column-major.
#pragma once

#include "mkl_blas.h"

namespace mkl {

// A = L D L' (uplo 'L') or U D U' in place; lwork = -1 asks for the work size.
int dsytrf(const char* uplo, const MKL_INT* n, double* a, const MKL_INT* lda, MKL_INT* ipiv,
           double* work, const MKL_INT* lwork, MKL_INT* info);
// Solves A X = B (n x nrhs) with the factorisation of dsytrf.
int dsytrs(const char* uplo, const MKL_INT* n, const MKL_INT* nrhs, const double* a,
           const MKL_INT* lda, const MKL_INT* ipiv, double* b, const MKL_INT* ldb, MKL_INT* info);
// Converts the factor storage of dsytrf to a unit triangular factor (way
// 'C'): the off-diagonal entries of the 2 x 2 blocks move into e (n
// entries) and the interchanges are applied to the factor's earlier columns.
int dsyconv(const char* uplo, const char* way, const MKL_INT* n, double* a, const MKL_INT* lda,
            const MKL_INT* ipiv, double* e, MKL_INT* info);
// The row interchanges ipiv[k1-1 .. k2-1] applied to the n columns of a
// (forwards for incx 1, backwards for incx -1).
int dlaswp(const MKL_INT* n, double* a, const MKL_INT* lda, const MKL_INT* k1, const MKL_INT* k2,
           const MKL_INT* ipiv, const MKL_INT* incx);

} // namespace mkl
