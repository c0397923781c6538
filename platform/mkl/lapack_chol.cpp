// dpotrf, zpotrf and dpotri of the mkl layer over OpenBLAS's LAPACK.
#include <algorithm>
#include <cctype>
#include <cstddef>

#include "mkl_lapack_chol.h"

extern "C" {
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, size_t len);
void zpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, size_t len);
void dpotri_(const char* uplo, const int* n, double* a, const int* lda, int* info, size_t len);
}

namespace mkl {

namespace {

template <class F> int call(const char* uplo, MKL_INT n, MKL_INT lda, MKL_INT* info, F&& routine) {
    const char u = uplo ? char(std::toupper(static_cast<unsigned char>(*uplo))) : 0;
    if ((u != 'U' && u != 'L') || n < 0 || lda < std::max<MKL_INT>(1, n)) return BLAS_BAD_ARGUMENT;
    if (!blas_count_fits(n) || !blas_count_fits(lda)) return BLAS_COUNT_TOO_LARGE;
    const int n4 = int(n), lda4 = int(lda);
    int info4 = 0;
    routine(&u, &n4, &lda4, &info4);
    *info = info4;
    return BLAS_OK;
}

} // namespace

int dpotrf(const char* uplo, const MKL_INT* n, double* a, const MKL_INT* lda, MKL_INT* info) {
    return call(uplo, *n, *lda, info, [&](const char* u, const int* n4, const int* l4, int* i4) {
        dpotrf_(u, n4, a, l4, i4, 1);
    });
}

int zpotrf(const char* uplo, const MKL_INT* n, MKL_Complex16* a, const MKL_INT* lda,
           MKL_INT* info) {
    return call(uplo, *n, *lda, info, [&](const char* u, const int* n4, const int* l4, int* i4) {
        zpotrf_(u, n4, &a->real, l4, i4, 1);
    });
}

int dpotri(const char* uplo, const MKL_INT* n, double* a, const MKL_INT* lda, MKL_INT* info) {
    return call(uplo, *n, *lda, info, [&](const char* u, const int* n4, const int* l4, int* i4) {
        dpotri_(u, n4, a, l4, i4, 1);
    });
}

} // namespace mkl
