// The LAPACK symmetric, bounded and generalised eigenproblem drivers and the
// generalised Schur form of the mkl layer, with 64-bit counts checked to fit
// the 32-bit OpenBLAS as in mkl_lapack.h (a count that does not fit is
// BLAS_COUNT_TOO_LARGE and nothing is written then). Integer arrays (iwork,
// ifail, bwork) are the caller's 64-bit buffers, narrowed for the call and
// widened back where they are results. Matrices are column-major; lwork = -1
// asks for the work size in work[0]. The selection predicates of dgges and
// zgges are the engine's, called through trampolines as in mkl_lapack_schur.h.
#pragma once

#include "mkl_blas.h"

namespace mkl {

using DggesSelect = MKL_INT (*)(const double* alphar, const double* alphai, const double* beta);
using ZggesSelect = MKL_INT (*)(const MKL_Complex16* alpha, const MKL_Complex16* beta);

// Selected eigenvalues (range 'I' by index, 'V' in (vl, vu]) and vectors of
// a symmetric or Hermitian a; iwork holds 5 n entries, ifail n.
int dsyevx(const char* jobz, const char* range, const char* uplo, const MKL_INT* n, double* a,
           const MKL_INT* lda, const double* vl, const double* vu, const MKL_INT* il,
           const MKL_INT* iu, const double* abstol, MKL_INT* m, double* w, double* z,
           const MKL_INT* ldz, double* work, const MKL_INT* lwork, MKL_INT* iwork, MKL_INT* ifail,
           MKL_INT* info);
int zheevx(const char* jobz, const char* range, const char* uplo, const MKL_INT* n,
           MKL_Complex16* a, const MKL_INT* lda, const double* vl, const double* vu,
           const MKL_INT* il, const MKL_INT* iu, const double* abstol, MKL_INT* m, double* w,
           MKL_Complex16* z, const MKL_INT* ldz, MKL_Complex16* work, const MKL_INT* lwork,
           double* rwork, MKL_INT* iwork, MKL_INT* ifail, MKL_INT* info);

// A x = lambda B x with B positive definite; the vectors overwrite a.
int dsygv(const MKL_INT* itype, const char* jobz, const char* uplo, const MKL_INT* n, double* a,
          const MKL_INT* lda, double* b, const MKL_INT* ldb, double* w, double* work,
          const MKL_INT* lwork, MKL_INT* info);
int zhegv(const MKL_INT* itype, const char* jobz, const char* uplo, const MKL_INT* n,
          MKL_Complex16* a, const MKL_INT* lda, MKL_Complex16* b, const MKL_INT* ldb, double* w,
          MKL_Complex16* work, const MKL_INT* lwork, double* rwork, MKL_INT* info);

// The generalised eigenvalues (alpha, beta) and left and right vectors of
// the pair (a, b).
int dggev(const char* jobvl, const char* jobvr, const MKL_INT* n, double* a, const MKL_INT* lda,
          double* b, const MKL_INT* ldb, double* alphar, double* alphai, double* beta, double* vl,
          const MKL_INT* ldvl, double* vr, const MKL_INT* ldvr, double* work, const MKL_INT* lwork,
          MKL_INT* info);
int zggev(const char* jobvl, const char* jobvr, const MKL_INT* n, MKL_Complex16* a,
          const MKL_INT* lda, MKL_Complex16* b, const MKL_INT* ldb, MKL_Complex16* alpha,
          MKL_Complex16* beta, MKL_Complex16* vl, const MKL_INT* ldvl, MKL_Complex16* vr,
          const MKL_INT* ldvr, MKL_Complex16* work, const MKL_INT* lwork, double* rwork,
          MKL_INT* info);

// The generalised Schur form (a, b overwritten) with the Schur vectors;
// bwork holds n entries.
int dgges(const char* jobvsl, const char* jobvsr, const char* sort, DggesSelect select,
          const MKL_INT* n, double* a, const MKL_INT* lda, double* b, const MKL_INT* ldb,
          MKL_INT* sdim, double* alphar, double* alphai, double* beta, double* vsl,
          const MKL_INT* ldvsl, double* vsr, const MKL_INT* ldvsr, double* work,
          const MKL_INT* lwork, MKL_INT* bwork, MKL_INT* info);
int zgges(const char* jobvsl, const char* jobvsr, const char* sort, ZggesSelect select,
          const MKL_INT* n, MKL_Complex16* a, const MKL_INT* lda, MKL_Complex16* b,
          const MKL_INT* ldb, MKL_INT* sdim, MKL_Complex16* alpha, MKL_Complex16* beta,
          MKL_Complex16* vsl, const MKL_INT* ldvsl, MKL_Complex16* vsr, const MKL_INT* ldvsr,
          MKL_Complex16* work, const MKL_INT* lwork, double* rwork, MKL_INT* bwork, MKL_INT* info);

} // namespace mkl
