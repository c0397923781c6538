// The BLAS calls of the engine with 64-bit counts, over the 32-bit-integer
// OpenBLAS of the process. Every count, leading dimension and increment is
// checked before anything is read: one that does not fit 32 bits is refused
// with BLAS_COUNT_TOO_LARGE (the caller reports it or takes another road;
// nothing is ever truncated), and arguments the reference BLAS would reject
// (negative counts, unknown option letters, leading dimensions too small) are
// refused with BLAS_BAD_ARGUMENT instead of reaching the library's own error
// printer. On a refusal no output is written.
//
// Matrices are column-major, as in the classic BLAS; arguments are passed by
// address in the classic order. The cblas_ forms take a layout and scalars by
// value, as the engine's row-major callers prefer.
#pragma once

#include <cstdint>

#include "mkl.h"

namespace mkl {

constexpr int BLAS_OK = 0;
constexpr int BLAS_COUNT_TOO_LARGE = 1;
constexpr int BLAS_BAD_ARGUMENT = 2;
constexpr int BLAS_NO_MEMORY = 3; // work memory of a routine built here (dgemmt)

struct MKL_Complex16 {
    double real;
    double imag;
};
static_assert(sizeof(MKL_Complex16) == 16);

// 1 when n lies in 0 .. 2^31 - 1.
bool blas_count_fits(MKL_INT n);

// C := alpha * op(A) * op(B) + beta * C; C is m x n, op(A) m x k, op(B) k x n.
int dgemm(const char* transa, const char* transb, const MKL_INT* m, const MKL_INT* n,
          const MKL_INT* k, const double* alpha, const double* a, const MKL_INT* lda,
          const double* b, const MKL_INT* ldb, const double* beta, double* c, const MKL_INT* ldc);
// The complex form; op may also be 'C' (conjugate transpose).
int zgemm(const char* transa, const char* transb, const MKL_INT* m, const MKL_INT* n,
          const MKL_INT* k, const MKL_Complex16* alpha, const MKL_Complex16* a, const MKL_INT* lda,
          const MKL_Complex16* b, const MKL_INT* ldb, const MKL_Complex16* beta, MKL_Complex16* c,
          const MKL_INT* ldc);
// y := alpha * op(A) * x + beta * y; A is m x n.
int dgemv(const char* trans, const MKL_INT* m, const MKL_INT* n, const double* alpha,
          const double* a, const MKL_INT* lda, const double* x, const MKL_INT* incx,
          const double* beta, double* y, const MKL_INT* incy);
// *result := sum of |x_i| over n elements with step incx (0.0 for n = 0).
int dasum(const MKL_INT* n, const double* x, const MKL_INT* incx, double* result);
// *result := x . y (0.0 for n = 0).
int ddot(const MKL_INT* n, const double* x, const MKL_INT* incx, const double* y,
         const MKL_INT* incy, double* result);
// The uplo triangle of the n x n C := alpha * A * A' + beta * C ('N') or
// alpha * A' * A + beta * C ('T'); A is n x k ('N') or k x n ('T').
int dsyrk(const char* uplo, const char* trans, const MKL_INT* n, const MKL_INT* k,
          const double* alpha, const double* a, const MKL_INT* lda, const double* beta, double* c,
          const MKL_INT* ldc);
// The uplo triangle of the n x n C := alpha * op(A) * op(B) + beta * C, the
// other triangle untouched; op(A) is n x k, op(B) k x n. OpenBLAS has no such
// routine: it is built here over dsyrk (when op(B) is op(A)') and dgemm.
int dgemmt(const char* uplo, const char* transa, const char* transb, const MKL_INT* n,
           const MKL_INT* k, const double* alpha, const double* a, const MKL_INT* lda,
           const double* b, const MKL_INT* ldb, const double* beta, double* c, const MKL_INT* ldc);

enum CBLAS_LAYOUT { CblasRowMajor = 101, CblasColMajor = 102 };
enum CBLAS_TRANSPOSE { CblasNoTrans = 111, CblasTrans = 112, CblasConjTrans = 113 };

// The layout forms: a row-major call is the column-major call of the
// transposed problem, so nothing is copied.
int cblas_dgemm(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE transa, CBLAS_TRANSPOSE transb, MKL_INT m,
                MKL_INT n, MKL_INT k, double alpha, const double* a, MKL_INT lda, const double* b,
                MKL_INT ldb, double beta, double* c, MKL_INT ldc);
int cblas_zgemm(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE transa, CBLAS_TRANSPOSE transb, MKL_INT m,
                MKL_INT n, MKL_INT k, const MKL_Complex16* alpha, const MKL_Complex16* a,
                MKL_INT lda, const MKL_Complex16* b, MKL_INT ldb, const MKL_Complex16* beta,
                MKL_Complex16* c, MKL_INT ldc);

} // namespace mkl
