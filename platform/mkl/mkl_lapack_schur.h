// The LAPACK Hessenberg, Schur and Sylvester routines of the mkl layer, with 64-bit
// counts checked to fit the 32-bit OpenBLAS as in mkl_lapack.h (a count that
// does not fit is BLAS_COUNT_TOO_LARGE and nothing is written then).
// Matrices are column-major; lwork = -1 asks for the work size in work[0].
//
// The selection predicates of the Schur routines are the engine's: they take
// their arguments by address and return a 64-bit logical (nonzero: move the
// eigenvalue to the front). The layer hands LAPACK a trampoline with
// OpenBLAS's 32-bit logical result that calls the engine's predicate, and
// narrows the caller's 64-bit bwork entries to 32-bit logicals.
#pragma once

#include "mkl_blas.h"

namespace mkl {

using DgeesSelect = MKL_INT (*)(const double* wr, const double* wi);
using ZgeesSelect = MKL_INT (*)(const MKL_Complex16* w);

// Reduction of rows and columns ilo..ihi of a to upper Hessenberg form, and
// the orthogonal (unitary) matrix of that reduction from its reflections.
int dgehrd(const MKL_INT* n, const MKL_INT* ilo, const MKL_INT* ihi, double* a, const MKL_INT* lda,
           double* tau, double* work, const MKL_INT* lwork, MKL_INT* info);
int dorghr(const MKL_INT* n, const MKL_INT* ilo, const MKL_INT* ihi, double* a, const MKL_INT* lda,
           const double* tau, double* work, const MKL_INT* lwork, MKL_INT* info);
int zgehrd(const MKL_INT* n, const MKL_INT* ilo, const MKL_INT* ihi, MKL_Complex16* a,
           const MKL_INT* lda, MKL_Complex16* tau, MKL_Complex16* work, const MKL_INT* lwork,
           MKL_INT* info);
int zunghr(const MKL_INT* n, const MKL_INT* ilo, const MKL_INT* ihi, MKL_Complex16* a,
           const MKL_INT* lda, const MKL_Complex16* tau, MKL_Complex16* work, const MKL_INT* lwork,
           MKL_INT* info);

// The Schur form of a (overwritten) with the Schur vectors in vs; with sort
// 'S' the eigenvalues that select picks lead. bwork holds n entries.
int dgees(const char* jobvs, const char* sort, DgeesSelect select, const MKL_INT* n, double* a,
          const MKL_INT* lda, MKL_INT* sdim, double* wr, double* wi, double* vs,
          const MKL_INT* ldvs, double* work, const MKL_INT* lwork, MKL_INT* bwork, MKL_INT* info);
int zgees(const char* jobvs, const char* sort, ZgeesSelect select, const MKL_INT* n,
          MKL_Complex16* a, const MKL_INT* lda, MKL_INT* sdim, MKL_Complex16* w, MKL_Complex16* vs,
          const MKL_INT* ldvs, MKL_Complex16* work, const MKL_INT* lwork, double* rwork,
          MKL_INT* bwork, MKL_INT* info);

// The quasi-triangular Sylvester equation op(A) X + isgn X op(B) = scale C,
// X overwriting c.
int dtrsyl(const char* trana, const char* tranb, const MKL_INT* isgn, const MKL_INT* m,
           const MKL_INT* n, const double* a, const MKL_INT* lda, const double* b,
           const MKL_INT* ldb, double* c, const MKL_INT* ldc, double* scale, MKL_INT* info);
int ztrsyl(const char* trana, const char* tranb, const MKL_INT* isgn, const MKL_INT* m,
           const MKL_INT* n, const MKL_Complex16* a, const MKL_INT* lda, const MKL_Complex16* b,
           const MKL_INT* ldb, MKL_Complex16* c, const MKL_INT* ldc, double* scale, MKL_INT* info);

} // namespace mkl
