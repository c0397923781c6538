// dgeqrf of the mkl layer over OpenBLAS's LAPACK.
#include <algorithm>

#include "mkl_lapack_qr.h"

extern "C" {
void dgeqrf_(const int* m, const int* n, double* a, const int* lda, double* tau, double* work,
             const int* lwork, int* info);
}

namespace mkl {

int dgeqrf(const MKL_INT* m, const MKL_INT* n, double* a, const MKL_INT* lda, double* tau,
           double* work, const MKL_INT* lwork, MKL_INT* info) {
    if (*m < 0 || *n < 0 || *lda < std::max<MKL_INT>(1, *m)) return BLAS_BAD_ARGUMENT;
    if (*lwork != -1 && *lwork < std::max<MKL_INT>(1, *n)) return BLAS_BAD_ARGUMENT;
    if (!blas_count_fits(*m) || !blas_count_fits(*n) || !blas_count_fits(*lda))
        return BLAS_COUNT_TOO_LARGE;
    // A work area beyond 32 bits is used only as far as LAPACK can count.
    const int m4 = int(*m), n4 = int(*n), lda4 = int(*lda);
    const int lw4 = *lwork == -1 ? -1 : int(std::min<MKL_INT>(*lwork, 0x7FFFFFFF));
    int info4 = 0;
    dgeqrf_(&m4, &n4, a, &lda4, tau, work, &lw4, &info4);
    *info = info4;
    return BLAS_OK;
}

} // namespace mkl
