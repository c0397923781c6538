// dpotrf, zpotrf and dpotri of the mkl layer over OpenBLAS's LAPACK.
#include <algorithm>
#include <cctype>
#include <cmath>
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

// OpenBLAS's factorisation tests a pivot only for being positive, so a NaN
// pivot (a missing value or NaN in the triangle read) runs through to the end
// and the factor comes back full of NaNs with info 0. LAPACK stops at such a
// pivot and reports its column, as callers expect of a failed factorisation:
// a NaN anywhere in the factor reaches the diagonal of its own row or of a
// later one, so the first diagonal NaN names the column LAPACK would have
// stopped at. The diagonal of a complex factor is real.
void report_nan_pivot(const double* a, MKL_INT n, MKL_INT lda, MKL_INT step, MKL_INT* info) {
    if (*info != 0) return;
    for (MKL_INT j = 0; j < n; ++j)
        if (std::isnan(a[(j * lda + j) * step])) {
            *info = j + 1;
            return;
        }
}

} // namespace

int dpotrf(const char* uplo, const MKL_INT* n, double* a, const MKL_INT* lda, MKL_INT* info) {
    const int rc =
        call(uplo, *n, *lda, info, [&](const char* u, const int* n4, const int* l4, int* i4) {
            dpotrf_(u, n4, a, l4, i4, 1);
        });
    if (rc == BLAS_OK) report_nan_pivot(a, *n, *lda, 1, info);
    return rc;
}

int zpotrf(const char* uplo, const MKL_INT* n, MKL_Complex16* a, const MKL_INT* lda,
           MKL_INT* info) {
    const int rc =
        call(uplo, *n, *lda, info, [&](const char* u, const int* n4, const int* l4, int* i4) {
            zpotrf_(u, n4, &a->real, l4, i4, 1);
        });
    if (rc == BLAS_OK) report_nan_pivot(&a->real, *n, *lda, 2, info);
    return rc;
}

int dpotri(const char* uplo, const MKL_INT* n, double* a, const MKL_INT* lda, MKL_INT* info) {
    return call(uplo, *n, *lda, info, [&](const char* u, const int* n4, const int* l4, int* i4) {
        dpotri_(u, n4, a, l4, i4, 1);
    });
}

} // namespace mkl
