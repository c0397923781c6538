// dgeqrf, dgels and dgelss of the mkl layer over OpenBLAS's LAPACK.
#include <algorithm>
#include <cmath>

#include "mkl_lapack_qr.h"

extern "C" {
// Fortran takes each argument by address, so the wrappers below make int copies of the counts on
// their stack and pass pointers to those.
void dgeqrf_(const int* m, const int* n, double* a, const int* lda, double* tau, double* work,
             const int* lwork, int* info);
void dgels_(const char* trans, const int* m, const int* n, const int* nrhs, double* a,
            const int* lda, double* b, const int* ldb, double* work, const int* lwork, int* info);
void dgelss_(const int* m, const int* n, const int* nrhs, double* a, const int* lda, double* b,
             const int* ldb, double* s, const double* rcond, int* rank, double* work,
             const int* lwork, int* info);
}

namespace {

// True when the leading rows x cols block of a column-major matrix is finite.
bool all_finite(const double* a, int64_t rows, int64_t cols, int64_t ld) {
    // Column j starts at a[j * ld], and the padding below the block is never read: with rows 2 and
    // ld 4, a[2] and a[3] are skipped. An empty block counts as finite.
    for (int64_t j = 0; j < cols; ++j)
        for (int64_t i = 0; i < rows; ++i)
            if (!std::isfinite(a[i + j * ld])) return false;
    return true;
}

// Keeps the query value -1 and caps larger sizes, since a plain cast of 3000000000 would turn
// negative; it becomes 2147483647 instead.
int work_count(const mkl::MKL_INT* lwork) {
    return *lwork == -1 ? -1 : int(std::min<mkl::MKL_INT>(*lwork, 0x7FFFFFFF));
}

} // namespace

namespace mkl {

// Bad arguments come back as the return code here, with info left untouched; info is written only
// once LAPACK has run.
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

// Argument errors follow LAPACK's convention: info gets minus the position of the argument and the
// return value is still BLAS_OK. Only counts too wide for 32 bits use the return code, so a caller
// has to look at both.
int dgels(char trans, const MKL_INT* m, const MKL_INT* n, const MKL_INT* nrhs, double* a,
          const MKL_INT* lda, double* b, const MKL_INT* ldb, double* work, const MKL_INT* lwork,
          MKL_INT* info) {
    // The larger dimension, at least 1, because b holds the right-hand sides on entry and the
    // solutions on return and must have room for either. With m 5, n 3 and nrhs 2, ldb must be at
    // least 5 and lwork at least 3 + 5 = 8.
    const MKL_INT mn = std::max<MKL_INT>(1, std::max(*m, *n));
    MKL_INT bad = 0;
    if (trans != 'N' && trans != 'T')
        bad = -1;
    else if (*m < 0)
        bad = -2;
    else if (*n < 0)
        bad = -3;
    else if (*nrhs < 0)
        bad = -4;
    else if (*lda < std::max<MKL_INT>(1, *m))
        bad = -6;
    else if (*ldb < mn)
        bad = -8;
    else if (*lwork != -1 && *lwork < std::max<MKL_INT>(1, std::min(*m, *n) + std::max(mn, *nrhs)))
        bad = -10;
    if (bad) {
        *info = bad;
        return BLAS_OK;
    }
    if (!blas_count_fits(*m) || !blas_count_fits(*n) || !blas_count_fits(*nrhs) ||
        !blas_count_fits(*lda) || !blas_count_fits(*ldb))
        return BLAS_COUNT_TOO_LARGE;
    // A size query skips the scan, as LAPACK then only computes the work size and a and b may not
    // be filled yet.
    if (*lwork != -1) {
        if (!all_finite(a, *m, *n, *lda)) {
            *info = -5;
            return BLAS_OK;
        }
        // Only the rows that hold right-hand sides are scanned: m for 'N', n for 'T'. Further rows
        // are there for the solution and may hold anything on entry.
        if (!all_finite(b, trans == 'N' ? *m : *n, *nrhs, *ldb)) {
            *info = -7;
            return BLAS_OK;
        }
    }
    const int m4 = int(*m), n4 = int(*n), k4 = int(*nrhs), lda4 = int(*lda), ldb4 = int(*ldb);
    const int lw4 = work_count(lwork);
    int info4 = 0;
    dgels_(&trans, &m4, &n4, &k4, a, &lda4, b, &ldb4, work, &lw4, &info4);
    *info = info4;
    return BLAS_OK;
}

// Reports argument errors through info as dgels does, but neither scans for non-finite values nor
// tests lwork, which LAPACK judges itself.
int dgelss(const MKL_INT* m, const MKL_INT* n, const MKL_INT* nrhs, double* a, const MKL_INT* lda,
           double* b, const MKL_INT* ldb, double* s, double rcond, MKL_INT* rank, double* work,
           const MKL_INT* lwork, MKL_INT* info) {
    MKL_INT bad = 0;
    if (*m < 0)
        bad = -1;
    else if (*n < 0)
        bad = -2;
    else if (*nrhs < 0)
        bad = -3;
    else if (*lda < std::max<MKL_INT>(1, *m))
        bad = -5;
    else if (*ldb < std::max<MKL_INT>(1, std::max(*m, *n)))
        bad = -7;
    if (bad) {
        *info = bad;
        return BLAS_OK;
    }
    if (!blas_count_fits(*m) || !blas_count_fits(*n) || !blas_count_fits(*nrhs) ||
        !blas_count_fits(*lda) || !blas_count_fits(*ldb))
        return BLAS_COUNT_TOO_LARGE;
    const int m4 = int(*m), n4 = int(*n), k4 = int(*nrhs), lda4 = int(*lda), ldb4 = int(*ldb);
    const int lw4 = work_count(lwork);
    // The rank goes through a 32-bit local because LAPACK would fill only half of the caller's
    // 64-bit entry.
    int rank4 = 0, info4 = 0;
    dgelss_(&m4, &n4, &k4, a, &lda4, b, &ldb4, s, &rcond, &rank4, work, &lw4, &info4);
    *rank = rank4;
    *info = info4;
    return BLAS_OK;
}

} // namespace mkl
