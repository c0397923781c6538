// The LAPACK eigenvalue and singular-value drivers of the mkl layer, with
// 64-bit counts checked to fit the 32-bit OpenBLAS as in mkl_lapack.h: a
// count that does not fit is BLAS_COUNT_TOO_LARGE and nothing is written
// then. Integer work arrays are the caller's 64-bit buffers; the 32-bit
// entries LAPACK needs are narrowed into them and results widened back.
// Matrices are column-major; lwork = -1 (liwork = -1) asks for the sizes in
// work[0] (iwork[0]). dgesdd is in mkl_lapack.h.
#pragma once

#include "mkl_lapack.h"

namespace mkl {

// Eigenvalues wr + i wi of the general n x n a, and on request its left and
// right eigenvectors (LAPACK's packed real form).
int dgeev(const char* jobvl, const char* jobvr, const MKL_INT* n, double* a, const MKL_INT* lda,
          double* wr, double* wi, double* vl, const MKL_INT* ldvl, double* vr, const MKL_INT* ldvr,
          double* work, const MKL_INT* lwork, MKL_INT* info);

// Eigenvalues (ascending) and on request eigenvectors of the symmetric a by
// the relatively robust representations; isuppz holds 2 max(1, m) entries.
int dsyevr(const char* jobz, const char* range, const char* uplo, const MKL_INT* n, double* a,
           const MKL_INT* lda, const double* vl, const double* vu, const MKL_INT* il,
           const MKL_INT* iu, const double* abstol, MKL_INT* m, double* w, double* z,
           const MKL_INT* ldz, MKL_INT* isuppz, double* work, const MKL_INT* lwork, MKL_INT* iwork,
           const MKL_INT* liwork, MKL_INT* info);

// A = U S V' by the QR iteration; jobu 'O' writes U over a.
int dgesvd(const char* jobu, const char* jobvt, const MKL_INT* m, const MKL_INT* n, double* a,
           const MKL_INT* lda, double* s, double* u, const MKL_INT* ldu, double* vt,
           const MKL_INT* ldvt, double* work, const MKL_INT* lwork, MKL_INT* info);
// The complex form; rwork holds 5 min(m, n) doubles.
int zgesvd(const char* jobu, const char* jobvt, const MKL_INT* m, const MKL_INT* n,
           MKL_Complex16* a, const MKL_INT* lda, double* s, MKL_Complex16* u, const MKL_INT* ldu,
           MKL_Complex16* vt, const MKL_INT* ldvt, MKL_Complex16* work, const MKL_INT* lwork,
           double* rwork, MKL_INT* info);

} // namespace mkl
