// The LAPACK solves of the mkl layer (dgesv, zgesv, dposv, zposv): counts
// checked to fit 32 bits, OpenBLAS's LAPACK called, pivots widened to 64 bits.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "mkl_lapack.h"

// The Fortran entry points of OpenBLAS's LAPACK. The option routines get the
// hidden length of their one-character argument, as the Fortran convention
// has it.
extern "C" {
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
            const int* ldb, int* info);
void zgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
            const int* ldb, int* info);
void dposv_(const char* uplo, const int* n, const int* nrhs, double* a, const int* lda, double* b,
            const int* ldb, int* info, size_t uplo_len);
void zposv_(const char* uplo, const int* n, const int* nrhs, double* a, const int* lda, double* b,
            const int* ldb, int* info, size_t uplo_len);
}

namespace mkl {

namespace {

int check(MKL_INT n, MKL_INT nrhs, MKL_INT lda, MKL_INT ldb) {
    if (n < 0 || nrhs < 0) return BLAS_BAD_ARGUMENT;
    if (!blas_count_fits(n) || !blas_count_fits(nrhs) || !blas_count_fits(lda) ||
        !blas_count_fits(ldb))
        return lda < 0 || ldb < 0 ? BLAS_BAD_ARGUMENT : BLAS_COUNT_TOO_LARGE;
    if (lda < std::max<MKL_INT>(1, n) || ldb < std::max<MKL_INT>(1, n)) return BLAS_BAD_ARGUMENT;
    return BLAS_OK;
}

char uplo_letter(const char* p) {
    return p ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : 0;
}

// LAPACK writes 32-bit pivots; the caller's vector has room for twice as
// many, so they are written at its start and widened in place from the end
// (entry i is read before the 64-bit entry i, which covers 32-bit entries 2i
// and 2i + 1, is written).
int* narrow_pivots(MKL_INT* ipiv) {
    return reinterpret_cast<int*>(ipiv);
}
void widen_pivots(MKL_INT* ipiv, int n) {
    auto* bytes = reinterpret_cast<unsigned char*>(ipiv);
    for (int i = n - 1; i >= 0; --i) {
        int32_t p;
        std::memcpy(&p, bytes + 4 * static_cast<size_t>(i), 4);
        const MKL_INT wide = p;
        std::memcpy(bytes + 8 * static_cast<size_t>(i), &wide, 8);
    }
}

} // namespace

int dgesv(const MKL_INT* n, const MKL_INT* nrhs, double* a, const MKL_INT* lda, MKL_INT* ipiv,
          double* b, const MKL_INT* ldb, MKL_INT* info) {
    const int st = check(*n, *nrhs, *lda, *ldb);
    if (st) return st;
    int n4 = static_cast<int>(*n), r4 = static_cast<int>(*nrhs), lda4 = static_cast<int>(*lda),
        ldb4 = static_cast<int>(*ldb), info4 = 0;
    dgesv_(&n4, &r4, a, &lda4, narrow_pivots(ipiv), b, &ldb4, &info4);
    widen_pivots(ipiv, n4);
    *info = info4;
    return BLAS_OK;
}

int zgesv(const MKL_INT* n, const MKL_INT* nrhs, MKL_Complex16* a, const MKL_INT* lda,
          MKL_INT* ipiv, MKL_Complex16* b, const MKL_INT* ldb, MKL_INT* info) {
    const int st = check(*n, *nrhs, *lda, *ldb);
    if (st) return st;
    int n4 = static_cast<int>(*n), r4 = static_cast<int>(*nrhs), lda4 = static_cast<int>(*lda),
        ldb4 = static_cast<int>(*ldb), info4 = 0;
    zgesv_(&n4, &r4, &a->real, &lda4, narrow_pivots(ipiv), &b->real, &ldb4, &info4);
    widen_pivots(ipiv, n4);
    *info = info4;
    return BLAS_OK;
}

int dposv(const char* uplo, const MKL_INT* n, const MKL_INT* nrhs, double* a, const MKL_INT* lda,
          double* b, const MKL_INT* ldb, MKL_INT* info) {
    const char u = uplo_letter(uplo);
    if (u != 'U' && u != 'L') return BLAS_BAD_ARGUMENT;
    const int st = check(*n, *nrhs, *lda, *ldb);
    if (st) return st;
    int n4 = static_cast<int>(*n), r4 = static_cast<int>(*nrhs), lda4 = static_cast<int>(*lda),
        ldb4 = static_cast<int>(*ldb), info4 = 0;
    dposv_(&u, &n4, &r4, a, &lda4, b, &ldb4, &info4, 1);
    *info = info4;
    return BLAS_OK;
}

int zposv(const char* uplo, const MKL_INT* n, const MKL_INT* nrhs, MKL_Complex16* a,
          const MKL_INT* lda, MKL_Complex16* b, const MKL_INT* ldb, MKL_INT* info) {
    const char u = uplo_letter(uplo);
    if (u != 'U' && u != 'L') return BLAS_BAD_ARGUMENT;
    const int st = check(*n, *nrhs, *lda, *ldb);
    if (st) return st;
    int n4 = static_cast<int>(*n), r4 = static_cast<int>(*nrhs), lda4 = static_cast<int>(*lda),
        ldb4 = static_cast<int>(*ldb), info4 = 0;
    zposv_(&u, &n4, &r4, &a->real, &lda4, &b->real, &ldb4, &info4, 1);
    *info = info4;
    return BLAS_OK;
}

} // namespace mkl
