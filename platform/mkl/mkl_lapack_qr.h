// The LAPACK Householder QR factorisation of the mkl layer, with 64-bit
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

} // namespace mkl
