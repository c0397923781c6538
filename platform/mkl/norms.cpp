// The norm and singular-value routines of the mkl layer (dasum, dlange,
// dgesvdx, dgesdd): counts checked to fit 32 bits, then OpenBLAS. The integer
// work arrays the caller passes as 64-bit entries are handed to LAPACK as
// 32-bit ones; they have room for twice as many.
#include <algorithm>
#include <cctype>
#include <cstddef>

#include "mkl_lapack.h"

extern "C" {
double dasum_(const int* n, const double* x, const int* incx);
// The trailing size_t here and in the two declarations below are the hidden lengths that Fortran
// takes for character arguments, one for each, after all the others.
double dlange_(const char* norm, const int* m, const int* n, const double* a, const int* lda,
               double* work, size_t norm_len);
void dgesvdx_(const char* jobu, const char* jobvt, const char* range, const int* m, const int* n,
              double* a, const int* lda, const double* vl, const double* vu, const int* il,
              const int* iu, int* ns, double* s, double* u, const int* ldu, double* vt,
              const int* ldvt, double* work, const int* lwork, int* iwork, int* info, size_t,
              size_t, size_t);
void dgesdd_(const char* jobz, const int* m, const int* n, double* a, const int* lda, double* s,
             double* u, const int* ldu, double* vt, const int* ldvt, double* work, const int* lwork,
             int* iwork, int* info, size_t jobz_len);
}

namespace mkl {

namespace {

// A null option becomes 0, which matches no option letter, so dlange refuses it and the SVD
// routines leave the refusal to LAPACK. The cast to unsigned char is needed because toupper is
// undefined for negative values.
char letter(const char* p) {
    return p ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : 0;
}

// The matrix counts: m, n >= 0 and lda >= max(1, m), all within 32 bits.
int check_matrix(MKL_INT m, MKL_INT n, MKL_INT lda) {
    // The signs are tested first and lda against m last, so an m beyond 32 bits with lda = 1 is
    // reported as too large, not as a bad argument.
    if (m < 0 || n < 0 || lda < 1) return BLAS_BAD_ARGUMENT;
    if (!blas_count_fits(m) || !blas_count_fits(n) || !blas_count_fits(lda))
        return BLAS_COUNT_TOO_LARGE;
    // With m = 0 the leading dimension must still be at least 1; with m = 3, an lda of 2 is
    // refused.
    if (lda < std::max<MKL_INT>(1, m)) return BLAS_BAD_ARGUMENT;
    return BLAS_OK;
}

// Narrows without a check: callers must have passed the value through blas_count_fits first, or
// know it to be the -1 of a workspace query.
int i32(MKL_INT v) {
    return static_cast<int>(v);
}

} // namespace

int dasum(const MKL_INT* n, const double* x, const MKL_INT* incx, double* result) {
    // Strides of zero or below are refused here, so they never reach the library.
    if (*n < 0 || *incx <= 0) return BLAS_BAD_ARGUMENT;
    if (!blas_count_fits(*n) || !blas_count_fits(*incx)) return BLAS_COUNT_TOO_LARGE;
    // Fortran takes its arguments by address, so the narrowed counts need named variables. With n
    // = 0 the sum is 0.0 and x is not read.
    const int n4 = i32(*n), inc4 = i32(*incx);
    *result = n4 > 0 ? dasum_(&n4, x, &inc4) : 0.0;
    return BLAS_OK;
}

int dlange(const char* norm, const MKL_INT* m, const MKL_INT* n, const double* a,
           const MKL_INT* lda, double* work, double* result) {
    const char c = letter(norm);
    // '1' and 'O' both ask for the largest column sum, 'F' and 'E' both for the Frobenius norm.
    if (c != 'M' && c != '1' && c != 'O' && c != 'I' && c != 'F' && c != 'E')
        return BLAS_BAD_ARGUMENT;
    if (int st = check_matrix(*m, *n, *lda)) return st;
    // Only the infinity norm needs work, where LAPACK adds up one sum for each of the m rows; for
    // the other norms it may be null.
    if (c == 'I' && !work && *m > 0) return BLAS_BAD_ARGUMENT;
    const int m4 = i32(*m), n4 = i32(*n), lda4 = i32(*lda);
    *result = dlange_(&c, &m4, &n4, a, &lda4, work, 1);
    return BLAS_OK;
}

int dgesvdx(const char* jobu, const char* jobvt, const char* range, const MKL_INT* m,
            const MKL_INT* n, double* a, const MKL_INT* lda, const double* vl, const double* vu,
            const MKL_INT* il, const MKL_INT* iu, MKL_INT* ns, double* s, double* u,
            const MKL_INT* ldu, double* vt, const MKL_INT* ldvt, double* work, const MKL_INT* lwork,
            MKL_INT* iwork, MKL_INT* info) {
    if (int st = check_matrix(*m, *n, *lda)) return st;
    // An lwork of -1 asks LAPACK for the best work size, returned in work[0], so it must pass
    // through unchanged.
    if (!blas_count_fits(*ldu) || !blas_count_fits(*ldvt) || !blas_count_fits(*il) ||
        !blas_count_fits(*iu) || (*lwork != -1 && !blas_count_fits(*lwork)))
        return BLAS_COUNT_TOO_LARGE;
    const char ju = letter(jobu), jv = letter(jobvt), rg = letter(range);
    const int m4 = i32(*m), n4 = i32(*n), lda4 = i32(*lda), il4 = i32(*il), iu4 = i32(*iu);
    const int ldu4 = i32(*ldu), ldvt4 = i32(*ldvt), lwork4 = i32(*lwork);
    // Both start at 0 so that the caller's 64-bit ns and info get defined values even if LAPACK
    // returns before setting its count.
    int ns4 = 0, info4 = 0;
    dgesvdx_(&ju, &jv, &rg, &m4, &n4, a, &lda4, vl, vu, &il4, &iu4, &ns4, s, u, &ldu4, vt, &ldvt4,
             work, &lwork4, reinterpret_cast<int*>(iwork), &info4, 1, 1, 1);
    *ns = ns4;
    *info = info4;
    // BLAS_OK says only that LAPACK was called; whether it accepted the arguments and converged is
    // in info.
    return BLAS_OK;
}

int dgesdd(const char* jobz, const MKL_INT* m, const MKL_INT* n, double* a, const MKL_INT* lda,
           double* s, double* u, const MKL_INT* ldu, double* vt, const MKL_INT* ldvt, double* work,
           const MKL_INT* lwork, MKL_INT* iwork, MKL_INT* info) {
    if (int st = check_matrix(*m, *n, *lda)) return st;
    if (!blas_count_fits(*ldu) || !blas_count_fits(*ldvt) ||
        (*lwork != -1 && !blas_count_fits(*lwork)))
        return BLAS_COUNT_TOO_LARGE;
    const char jz = letter(jobz);
    const int m4 = i32(*m), n4 = i32(*n), lda4 = i32(*lda), ldu4 = i32(*ldu), ldvt4 = i32(*ldvt),
              lwork4 = i32(*lwork);
    int info4 = 0;
    // dgesdd_ has one option letter and so one hidden length, where dgesvdx_ has three.
    dgesdd_(&jz, &m4, &n4, a, &lda4, s, u, &ldu4, vt, &ldvt4, work, &lwork4,
            reinterpret_cast<int*>(iwork), &info4, 1);
    *info = info4;
    return BLAS_OK;
}

} // namespace mkl
