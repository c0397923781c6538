// dgetrf, zgetrf and dgetri of the mkl layer over OpenBLAS's LAPACK: counts
// checked to fit 32 bits, pivot vectors copied between 64-bit and 32-bit
// entries with their signs.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mkl_lapack_lu.h"

extern "C" {
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void zgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work,
             const int* lwork, int* info);
}

namespace mkl {

namespace {

int check_general(MKL_INT m, MKL_INT n, MKL_INT lda) {
    if (m < 0 || n < 0 || lda < std::max<MKL_INT>(1, m)) return BLAS_BAD_ARGUMENT;
    if (!blas_count_fits(m) || !blas_count_fits(n) || !blas_count_fits(lda))
        return BLAS_COUNT_TOO_LARGE;
    return BLAS_OK;
}

// The 32-bit pivots live at the start of the caller's 64-bit vector: entry i
// at byte 4 i. Narrowing runs forward (64-bit entry i is read before byte 4 i
// is written), widening backward, so no buffer is needed.
int32_t* as_narrow(MKL_INT* ipiv) {
    return reinterpret_cast<int32_t*>(ipiv);
}
void narrow(MKL_INT* ipiv, MKL_INT k) {
    auto* bytes = reinterpret_cast<unsigned char*>(ipiv);
    for (MKL_INT i = 0; i < k; ++i) {
        MKL_INT wide;
        std::memcpy(&wide, bytes + 8 * size_t(i), 8);
        const auto p = int32_t(wide);
        std::memcpy(bytes + 4 * size_t(i), &p, 4);
    }
}
void widen(MKL_INT* ipiv, MKL_INT k) {
    auto* bytes = reinterpret_cast<unsigned char*>(ipiv);
    for (MKL_INT i = k - 1; i >= 0; --i) {
        int32_t p;
        std::memcpy(&p, bytes + 4 * size_t(i), 4);
        const MKL_INT wide = p;
        std::memcpy(bytes + 8 * size_t(i), &wide, 8);
    }
}

template <class F>
int factor(MKL_INT m, MKL_INT n, MKL_INT lda, MKL_INT* ipiv, MKL_INT* info, F&& call) {
    const int st = check_general(m, n, lda);
    if (st) return st;
    const int m4 = int(m), n4 = int(n), lda4 = int(lda);
    int info4 = 0;
    call(&m4, &n4, &lda4, as_narrow(ipiv), &info4);
    widen(ipiv, std::min(m, n));
    *info = info4;
    return BLAS_OK;
}

} // namespace

int dgetrf(const MKL_INT* m, const MKL_INT* n, double* a, const MKL_INT* lda, MKL_INT* ipiv,
           MKL_INT* info) {
    return factor(*m, *n, *lda, ipiv, info,
                  [&](const int* m4, const int* n4, const int* lda4, int* p, int* i4) {
                      dgetrf_(m4, n4, a, lda4, p, i4);
                  });
}

int zgetrf(const MKL_INT* m, const MKL_INT* n, MKL_Complex16* a, const MKL_INT* lda, MKL_INT* ipiv,
           MKL_INT* info) {
    return factor(*m, *n, *lda, ipiv, info,
                  [&](const int* m4, const int* n4, const int* lda4, int* p, int* i4) {
                      zgetrf_(m4, n4, &a->real, lda4, p, i4);
                  });
}

int dgetri(const MKL_INT* n, double* a, const MKL_INT* lda, const MKL_INT* ipiv, double* work,
           const MKL_INT* lwork, MKL_INT* info) {
    const int st = check_general(*n, *n, *lda);
    if (st) return st;
    if (*lwork != -1 && *lwork < std::max<MKL_INT>(1, *n)) return BLAS_BAD_ARGUMENT;
    const MKL_INT lw = *lwork == -1 ? -1 : std::min<MKL_INT>(*lwork, 0x7FFFFFFF);
    const int n4 = int(*n), lda4 = int(*lda), lw4 = int(lw);
    for (MKL_INT i = 0; i < *n; ++i)
        if (ipiv[i] < 1 || ipiv[i] > *n) return BLAS_BAD_ARGUMENT;
    // The pivots are narrowed in place for the call and widened back after.
    auto* piv = const_cast<MKL_INT*>(ipiv);
    narrow(piv, *n);
    int info4 = 0;
    dgetri_(&n4, a, &lda4, as_narrow(piv), work, &lw4, &info4);
    widen(piv, *n);
    *info = info4;
    return BLAS_OK;
}

} // namespace mkl
