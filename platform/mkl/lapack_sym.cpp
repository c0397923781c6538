// dsytrf, dsytrs, dsyconv and dlaswp of the mkl layer over OpenBLAS's LAPACK: counts checked
// to fit 32 bits, pivots copied between 64-bit and 32-bit entries with their
// signs.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>

#include "mkl_lapack_sym.h"

extern "C" {
// The size_t at the end is the hidden length of each character argument, by value; dsyconv_ has
// two such arguments and so takes two lengths.
void dsytrf_(const char* uplo, const int* n, double* a, const int* lda, int* ipiv, double* work,
             const int* lwork, int* info, size_t len);
void dsytrs_(const char* uplo, const int* n, const int* nrhs, const double* a, const int* lda,
             const int* ipiv, double* b, const int* ldb, int* info, size_t len);
void dsyconv_(const char* uplo, const char* way, const int* n, double* a, const int* lda,
              const int* ipiv, double* e, int* info, size_t len1, size_t len2);
void dlaswp_(const int* n, double* a, const int* lda, const int* k1, const int* k2, const int* ipiv,
             const int* incx);
}

namespace mkl {

namespace {

// A null pointer gives 0, which matches none of the accepted letters, so callers need no null test
// of their own. The cast to unsigned char matters because toupper is undefined for negative values
// other than EOF.
char letter(const char* p) {
    return p ? char(std::toupper(static_cast<unsigned char>(*p))) : 0;
}

// Negative values have to pass, since symmetric factorizations mark 2 x 2 pivot blocks with
// negative entries. The range is symmetric and leaves out -0x80000000.
bool fits_int(MKL_INT v) {
    return v >= -0x7FFFFFFF && v <= 0x7FFFFFFF;
}

} // namespace

// Factors a symmetric matrix from the triangle named by uplo; a and the pivots then go to dsytrs
// or dsyconv with the same uplo.
int dsytrf(const char* uplo, const MKL_INT* n, double* a, const MKL_INT* lda, MKL_INT* ipiv,
           double* work, const MKL_INT* lwork, MKL_INT* info) {
    const char u = letter(uplo);
    if ((u != 'U' && u != 'L') || *n < 0 || *lda < std::max<MKL_INT>(1, *n))
        return BLAS_BAD_ARGUMENT;
    if (*lwork != -1 && *lwork < 1) return BLAS_BAD_ARGUMENT;
    if (!blas_count_fits(*n) || !blas_count_fits(*lda)) return BLAS_COUNT_TOO_LARGE;
    const int n4 = int(*n), lda4 = int(*lda);
    const int lw4 = *lwork == -1 ? -1 : int(std::min<MKL_INT>(*lwork, 0x7FFFFFFF));
    // 32-bit pivots in the caller's vector, widened in place from the end.
    auto* p4 = reinterpret_cast<int*>(ipiv);
    int info4 = 0;
    dsytrf_(&u, &n4, a, &lda4, p4, work, &lw4, &info4, 1);
    // Entry i covers the 32-bit slots 2i and 2i + 1, so going down overwrites only slots already
    // read: writing entry 1 covers slots 2 and 3, while slot 0 is still intact. The assignment
    // extends the sign. A size query sets no pivots, and widening then would scramble the caller's
    // vector.
    if (*lwork != -1)
        for (int i = n4 - 1; i >= 0; --i) ipiv[i] = p4[i];
    *info = info4;
    return BLAS_OK;
}

int dsytrs(const char* uplo, const MKL_INT* n, const MKL_INT* nrhs, const double* a,
           const MKL_INT* lda, const MKL_INT* ipiv, double* b, const MKL_INT* ldb, MKL_INT* info) {
    const char u = letter(uplo);
    if ((u != 'U' && u != 'L') || *n < 0 || *nrhs < 0 || *lda < std::max<MKL_INT>(1, *n) ||
        *ldb < std::max<MKL_INT>(1, *n))
        return BLAS_BAD_ARGUMENT;
    if (!blas_count_fits(*n) || !blas_count_fits(*nrhs) || !blas_count_fits(*lda) ||
        !blas_count_fits(*ldb))
        return BLAS_COUNT_TOO_LARGE;
    // LAPACK uses the pivots as row numbers without checking them, so their magnitude must lie in
    // 1 to n: for n 4, 3 and -4 pass, while 0, 5 and -5 are refused.
    for (MKL_INT i = 0; i < *n; ++i)
        if (!fits_int(ipiv[i]) || ipiv[i] == 0 || ipiv[i] > *n || ipiv[i] < -*n)
            return BLAS_BAD_ARGUMENT;
    // The caller's pivots are const, so they are narrowed into a copy. At least one int is
    // requested because malloc(0) may return null, which would look like a failure for an empty
    // matrix.
    auto* p4 = static_cast<int*>(std::malloc(size_t(*n > 0 ? *n : 1) * sizeof(int)));
    if (!p4) return BLAS_BAD_ARGUMENT;
    for (MKL_INT i = 0; i < *n; ++i) p4[i] = int(ipiv[i]);
    const int n4 = int(*n), r4 = int(*nrhs), lda4 = int(*lda), ldb4 = int(*ldb);
    int info4 = 0;
    dsytrs_(&u, &n4, &r4, a, &lda4, p4, b, &ldb4, &info4, 1);
    std::free(p4);
    *info = info4;
    return BLAS_OK;
}

namespace {

// 32-bit copies of n 64-bit pivots; false when one does not fit.
bool narrow_pivots(const MKL_INT* ipiv, MKL_INT n, int* out) {
    // Stops at the first entry that does not fit, leaving out filled only up to that point.
    for (MKL_INT i = 0; i < n; ++i) {
        if (!fits_int(ipiv[i])) return false;
        out[i] = int(ipiv[i]);
    }
    return true;
}

} // namespace

// With way 'C', moves the off-diagonal entries of the 2 x 2 pivot blocks out of a into e and
// applies the interchanges to the factor; 'R' puts them back, and needs the same pivots and e.
int dsyconv(const char* uplo, const char* way, const MKL_INT* n, double* a, const MKL_INT* lda,
            const MKL_INT* ipiv, double* e, MKL_INT* info) {
    const char u = letter(uplo), w = letter(way);
    if ((u != 'U' && u != 'L') || (w != 'C' && w != 'R') || *n < 0 ||
        *lda < std::max<MKL_INT>(1, *n))
        return BLAS_BAD_ARGUMENT;
    if (!blas_count_fits(*n) || !blas_count_fits(*lda)) return BLAS_COUNT_TOO_LARGE;
    auto* p4 = static_cast<int*>(std::malloc(size_t(*n > 0 ? *n : 1) * sizeof(int)));
    if (!p4) return BLAS_BAD_ARGUMENT;
    // Starts as the failure code and changes only after LAPACK has run, so both outcomes share the
    // one free below.
    int rc = BLAS_BAD_ARGUMENT;
    if (narrow_pivots(ipiv, *n, p4)) {
        const int n4 = int(*n), lda4 = int(*lda);
        int info4 = 0;
        dsyconv_(&u, &w, &n4, a, &lda4, p4, e, &info4, 1, 1);
        *info = info4;
        rc = BLAS_OK;
    }
    std::free(p4);
    return rc;
}

// LAPACK's routine has no info argument, so the return code is the only report. An incx of 1
// applies interchanges k1 to k2 in order, and -1 applies them backward, which undoes a forward
// pass.
int dlaswp(const MKL_INT* n, double* a, const MKL_INT* lda, const MKL_INT* k1, const MKL_INT* k2,
           const MKL_INT* ipiv, const MKL_INT* incx) {
    if (*n < 0 || *lda < 1 || *k1 < 1 || *k2 < *k1 || (*incx != 1 && *incx != -1))
        return BLAS_BAD_ARGUMENT;
    // There is no need to test k1, which is already known to lie between 1 and k2.
    if (!blas_count_fits(*n) || !blas_count_fits(*lda) || !blas_count_fits(*k2))
        return BLAS_COUNT_TOO_LARGE;
    // Every interchange must name a row of a.
    for (MKL_INT i = *k1 - 1; i < *k2; ++i)
        if (ipiv[i] < 1 || ipiv[i] > *lda) return BLAS_BAD_ARGUMENT;
    // Sized by k2 and not by k2 - k1 + 1, because LAPACK indexes the pivots from the start of the
    // vector: with k1 3 and k2 5 it reads p4[2] to p4[4].
    auto* p4 = static_cast<int*>(std::malloc(size_t(*k2) * sizeof(int)));
    if (!p4) return BLAS_BAD_ARGUMENT;
    narrow_pivots(ipiv, *k2, p4);
    const int n4 = int(*n), lda4 = int(*lda), k14 = int(*k1), k24 = int(*k2), inc4 = int(*incx);
    dlaswp_(&n4, a, &lda4, &k14, &k24, p4, &inc4);
    std::free(p4);
    return BLAS_OK;
}

} // namespace mkl
