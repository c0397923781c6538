// The BLAS calls of the mkl layer: 64-bit counts checked to fit 32 bits, then
// OpenBLAS's dgemm, zgemm, dgemv, ddot and dsyrk; dgemmt over dsyrk and dgemm.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "mkl_blas.h"

// The Fortran entry points of the 32-bit-integer OpenBLAS. Its own
// implementations read no hidden string lengths, so none are passed.
extern "C" {
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
            const double* beta, double* c, const int* ldc);
void zgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
            const double* beta, double* c, const int* ldc);
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a,
            const int* lda, const double* x, const int* incx, const double* beta, double* y,
            const int* incy);
double ddot_(const int* n, const double* x, const int* incx, const double* y, const int* incy);
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* beta, double* c, const int* ldc);
}

namespace mkl {

bool blas_count_fits(MKL_INT n) {
    return n >= 0 && n <= INT32_MAX;
}

namespace {

// The letter of an option, upper case; 0 for a null pointer.
char option(const char* p) {
    return p ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : 0;
}
bool is_trans(char t) {
    return t == 'N' || t == 'T' || t == 'C';
}
bool is_uplo(char u) {
    return u == 'U' || u == 'L';
}

// Checks a list of values that must fit 32 bits. Negative counts are the
// caller's mistake, not a size problem.
int check_counts(std::initializer_list<MKL_INT> counts) {
    for (MKL_INT n : counts)
        if (n < 0) return BLAS_BAD_ARGUMENT;
    for (MKL_INT n : counts)
        if (n > INT32_MAX) return BLAS_COUNT_TOO_LARGE;
    return BLAS_OK;
}
// Increments may be negative but not zero-width beyond 32 bits.
int check_increment(MKL_INT inc) {
    if (inc == 0) return BLAS_BAD_ARGUMENT;
    if (inc > INT32_MAX || inc < -INT32_MAX) return BLAS_COUNT_TOO_LARGE;
    return BLAS_OK;
}

// The common check of the gemm forms: op(A) m x k, op(B) k x n, C m x n.
int check_gemm(char ta, char tb, MKL_INT m, MKL_INT n, MKL_INT k, MKL_INT lda, MKL_INT ldb,
               MKL_INT ldc) {
    if (!is_trans(ta) || !is_trans(tb)) return BLAS_BAD_ARGUMENT;
    int st = check_counts({m, n, k, lda, ldb, ldc});
    if (st) return st;
    MKL_INT rows_a = ta == 'N' ? m : k;
    MKL_INT rows_b = tb == 'N' ? k : n;
    if (lda < std::max<MKL_INT>(1, rows_a) || ldb < std::max<MKL_INT>(1, rows_b) ||
        ldc < std::max<MKL_INT>(1, m))
        return BLAS_BAD_ARGUMENT;
    return BLAS_OK;
}

int i32(MKL_INT n) {
    return static_cast<int>(n);
}

} // namespace

int dgemm(const char* transa, const char* transb, const MKL_INT* m, const MKL_INT* n,
          const MKL_INT* k, const double* alpha, const double* a, const MKL_INT* lda,
          const double* b, const MKL_INT* ldb, const double* beta, double* c, const MKL_INT* ldc) {
    char ta = option(transa), tb = option(transb);
    if (ta == 'C') ta = 'T';
    if (tb == 'C') tb = 'T';
    int st = check_gemm(ta, tb, *m, *n, *k, *lda, *ldb, *ldc);
    if (st) return st;
    int m4 = i32(*m), n4 = i32(*n), k4 = i32(*k), lda4 = i32(*lda), ldb4 = i32(*ldb),
        ldc4 = i32(*ldc);
    dgemm_(&ta, &tb, &m4, &n4, &k4, alpha, a, &lda4, b, &ldb4, beta, c, &ldc4);
    return BLAS_OK;
}

int zgemm(const char* transa, const char* transb, const MKL_INT* m, const MKL_INT* n,
          const MKL_INT* k, const MKL_Complex16* alpha, const MKL_Complex16* a, const MKL_INT* lda,
          const MKL_Complex16* b, const MKL_INT* ldb, const MKL_Complex16* beta, MKL_Complex16* c,
          const MKL_INT* ldc) {
    char ta = option(transa), tb = option(transb);
    int st = check_gemm(ta, tb, *m, *n, *k, *lda, *ldb, *ldc);
    if (st) return st;
    int m4 = i32(*m), n4 = i32(*n), k4 = i32(*k), lda4 = i32(*lda), ldb4 = i32(*ldb),
        ldc4 = i32(*ldc);
    zgemm_(&ta, &tb, &m4, &n4, &k4, &alpha->real, &a->real, &lda4, &b->real, &ldb4, &beta->real,
           &c->real, &ldc4);
    return BLAS_OK;
}

int dgemv(const char* trans, const MKL_INT* m, const MKL_INT* n, const double* alpha,
          const double* a, const MKL_INT* lda, const double* x, const MKL_INT* incx,
          const double* beta, double* y, const MKL_INT* incy) {
    char t = option(trans);
    if (t == 'C') t = 'T';
    if (t != 'N' && t != 'T') return BLAS_BAD_ARGUMENT;
    int st = check_counts({*m, *n, *lda});
    if (!st) st = check_increment(*incx);
    if (!st) st = check_increment(*incy);
    if (st) return st;
    if (*lda < std::max<MKL_INT>(1, *m)) return BLAS_BAD_ARGUMENT;
    int m4 = i32(*m), n4 = i32(*n), lda4 = i32(*lda), incx4 = i32(*incx), incy4 = i32(*incy);
    dgemv_(&t, &m4, &n4, alpha, a, &lda4, x, &incx4, beta, y, &incy4);
    return BLAS_OK;
}

int ddot(const MKL_INT* n, const double* x, const MKL_INT* incx, const double* y,
         const MKL_INT* incy, double* result) {
    int st = check_counts({*n});
    if (!st) st = check_increment(*incx);
    if (!st) st = check_increment(*incy);
    if (st) return st;
    int n4 = i32(*n), incx4 = i32(*incx), incy4 = i32(*incy);
    *result = n4 > 0 ? ddot_(&n4, x, &incx4, y, &incy4) : 0.0;
    return BLAS_OK;
}

int dsyrk(const char* uplo, const char* trans, const MKL_INT* n, const MKL_INT* k,
          const double* alpha, const double* a, const MKL_INT* lda, const double* beta, double* c,
          const MKL_INT* ldc) {
    char u = option(uplo), t = option(trans);
    if (t == 'C') t = 'T';
    if (!is_uplo(u) || (t != 'N' && t != 'T')) return BLAS_BAD_ARGUMENT;
    int st = check_counts({*n, *k, *lda, *ldc});
    if (st) return st;
    MKL_INT rows_a = t == 'N' ? *n : *k;
    if (*lda < std::max<MKL_INT>(1, rows_a) || *ldc < std::max<MKL_INT>(1, *n))
        return BLAS_BAD_ARGUMENT;
    int n4 = i32(*n), k4 = i32(*k), lda4 = i32(*lda), ldc4 = i32(*ldc);
    dsyrk_(&u, &t, &n4, &k4, alpha, a, &lda4, beta, c, &ldc4);
    return BLAS_OK;
}

namespace {

// Rows r0.. of op(A) (n x k) and columns c0.. of op(B) (k x n), column-major.
const double* op_rows(const double* a, char t, MKL_INT lda, MKL_INT r0) {
    return t == 'N' ? a + r0 : a + r0 * lda;
}
const double* op_cols(const double* b, char t, MKL_INT ldb, MKL_INT c0) {
    return t == 'N' ? b + c0 * ldb : b + c0;
}

constexpr MKL_INT DGEMMT_BLOCK = 128;

} // namespace

int dgemmt(const char* uplo, const char* transa, const char* transb, const MKL_INT* n,
           const MKL_INT* k, const double* alpha, const double* a, const MKL_INT* lda,
           const double* b, const MKL_INT* ldb, const double* beta, double* c, const MKL_INT* ldc) {
    char u = option(uplo), ta = option(transa), tb = option(transb);
    if (ta == 'C') ta = 'T';
    if (tb == 'C') tb = 'T';
    if (!is_uplo(u)) return BLAS_BAD_ARGUMENT;
    int st = check_gemm(ta, tb, *n, *n, *k, *lda, *ldb, *ldc);
    if (st) return st;
    const MKL_INT nn = *n, ldc_ = *ldc;
    if (nn == 0) return BLAS_OK;

    // op(B) = op(A)' over the same storage: the symmetric rank-k update.
    if (a == b && *lda == *ldb && ta != tb)
        return dsyrk(&u, &ta, n, k, alpha, a, lda, beta, c, ldc);

    // Otherwise by column blocks: the off-diagonal rectangle of each block
    // straight into C, the diagonal block through a scratch square of which
    // only the wanted triangle is kept.
    MKL_INT nb = std::min(DGEMMT_BLOCK, nn);
    double* scratch = static_cast<double*>(malloc(sizeof(double) * nb * nb));
    if (!scratch) return BLAS_NO_MEMORY;
    const double zero = 0.0;
    for (MKL_INT j0 = 0; j0 < nn; j0 += nb) {
        MKL_INT w = std::min(nb, nn - j0);
        const double* bj = op_cols(b, tb, *ldb, j0);
        MKL_INT r0 = u == 'U' ? 0 : j0 + w;         // rectangle rows
        MKL_INT rh = u == 'U' ? j0 : nn - (j0 + w); // rectangle height
        if (rh > 0)
            dgemm(&ta, &tb, &rh, &w, k, alpha, op_rows(a, ta, *lda, r0), lda, bj, ldb, beta,
                  c + j0 * ldc_ + r0, ldc);
        dgemm(&ta, &tb, &w, &w, k, alpha, op_rows(a, ta, *lda, j0), lda, bj, ldb, &zero, scratch,
              &w);
        for (MKL_INT j = 0; j < w; ++j) {
            MKL_INT i_lo = u == 'U' ? 0 : j, i_hi = u == 'U' ? j + 1 : w;
            double* cj = c + (j0 + j) * ldc_ + j0;
            for (MKL_INT i = i_lo; i < i_hi; ++i)
                cj[i] = *beta == 0.0 ? scratch[j * w + i] : scratch[j * w + i] + *beta * cj[i];
        }
    }
    free(scratch);
    return BLAS_OK;
}

namespace {
char trans_letter(CBLAS_TRANSPOSE t) {
    return t == CblasNoTrans ? 'N' : t == CblasTrans ? 'T' : t == CblasConjTrans ? 'C' : 0;
}
} // namespace

// Row-major C = op(A) op(B) is column-major C' = op(B)' op(A)': the operands
// and the counts m and n change places.
int cblas_dgemm(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE transa, CBLAS_TRANSPOSE transb, MKL_INT m,
                MKL_INT n, MKL_INT k, double alpha, const double* a, MKL_INT lda, const double* b,
                MKL_INT ldb, double beta, double* c, MKL_INT ldc) {
    char ta = trans_letter(transa), tb = trans_letter(transb);
    if (!ta || !tb) return BLAS_BAD_ARGUMENT;
    if (layout == CblasColMajor)
        return dgemm(&ta, &tb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc);
    if (layout != CblasRowMajor) return BLAS_BAD_ARGUMENT;
    return dgemm(&tb, &ta, &n, &m, &k, &alpha, b, &ldb, a, &lda, &beta, c, &ldc);
}

int cblas_zgemm(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE transa, CBLAS_TRANSPOSE transb, MKL_INT m,
                MKL_INT n, MKL_INT k, const MKL_Complex16* alpha, const MKL_Complex16* a,
                MKL_INT lda, const MKL_Complex16* b, MKL_INT ldb, const MKL_Complex16* beta,
                MKL_Complex16* c, MKL_INT ldc) {
    char ta = trans_letter(transa), tb = trans_letter(transb);
    if (!ta || !tb) return BLAS_BAD_ARGUMENT;
    if (layout == CblasColMajor)
        return zgemm(&ta, &tb, &m, &n, &k, alpha, a, &lda, b, &ldb, beta, c, &ldc);
    if (layout != CblasRowMajor) return BLAS_BAD_ARGUMENT;
    return zgemm(&tb, &ta, &n, &m, &k, alpha, b, &ldb, a, &lda, beta, c, &ldc);
}

} // namespace mkl
