// The LAPACK calls of the engine with 64-bit counts, over the 32-bit-integer
// OpenBLAS of the process, checked as the BLAS layer checks them (mkl_blas.h):
// a count or leading dimension that does not fit 32 bits is refused with
// BLAS_COUNT_TOO_LARGE, an argument LAPACK would reject with BLAS_BAD_ARGUMENT,
// and nothing is written on a refusal. Otherwise the routine runs, its INFO is
// stored through info and BLAS_OK is returned.
//
// Pivot vectors are 64-bit entries, 1-based as LAPACK writes them. Matrices
// are column-major.
#pragma once

#include "mkl_blas.h"

namespace mkl {

// Solves A X = B for a general n x n A by LU with partial pivoting; A is
// overwritten by its factors, B (n x nrhs) by X.
int dgesv(const MKL_INT* n, const MKL_INT* nrhs, double* a, const MKL_INT* lda, MKL_INT* ipiv,
          double* b, const MKL_INT* ldb, MKL_INT* info);
int zgesv(const MKL_INT* n, const MKL_INT* nrhs, MKL_Complex16* a, const MKL_INT* lda,
          MKL_INT* ipiv, MKL_Complex16* b, const MKL_INT* ldb, MKL_INT* info);
// Solves A X = B for a symmetric (Hermitian) positive definite A through its
// Cholesky factor, of which the uplo triangle is read and overwritten.
int dposv(const char* uplo, const MKL_INT* n, const MKL_INT* nrhs, double* a, const MKL_INT* lda,
          double* b, const MKL_INT* ldb, MKL_INT* info);
int zposv(const char* uplo, const MKL_INT* n, const MKL_INT* nrhs, MKL_Complex16* a,
          const MKL_INT* lda, MKL_Complex16* b, const MKL_INT* ldb, MKL_INT* info);

// *result := the norm of the m x n A that the letter names: 'M' the largest
// absolute value, '1' (or 'O') the largest column sum, 'I' the largest row
// sum (work holds m doubles), 'F' the Frobenius norm. 0 for an empty A.
int dlange(const char* norm, const MKL_INT* m, const MKL_INT* n, const double* a,
           const MKL_INT* lda, double* work, double* result);
// Selected singular values of the m x n A (destroyed), by index range il..iu
// when range is 'I'; *ns receives how many were found. lwork = -1 asks for
// the work size in work[0]. iwork holds 12 min(m, n) entries.
int dgesvdx(const char* jobu, const char* jobvt, const char* range, const MKL_INT* m,
            const MKL_INT* n, double* a, const MKL_INT* lda, const double* vl, const double* vu,
            const MKL_INT* il, const MKL_INT* iu, MKL_INT* ns, double* s, double* u,
            const MKL_INT* ldu, double* vt, const MKL_INT* ldvt, double* work, const MKL_INT* lwork,
            MKL_INT* iwork, MKL_INT* info);
// The singular values (and with jobz other than 'N' the vectors) of the
// m x n A (destroyed) by divide and conquer. iwork holds 8 min(m, n) entries.
int dgesdd(const char* jobz, const MKL_INT* m, const MKL_INT* n, double* a, const MKL_INT* lda,
           double* s, double* u, const MKL_INT* ldu, double* vt, const MKL_INT* ldvt, double* work,
           const MKL_INT* lwork, MKL_INT* iwork, MKL_INT* info);

} // namespace mkl
