// dsyevx, zheevx, dsygv, zhegv, dggev, zggev, dgges and zgges of the mkl
// layer over OpenBLAS's LAPACK: counts checked to fit 32 bits, integer arrays
// narrowed into the caller's buffers, the engine's predicates reached
// through trampolines returning 32-bit logicals.
#include <cstddef>

#include "lapack_narrow.h"
#include "mkl_lapack_geneig.h"

extern "C" {
using dgges_select_t = int (*)(const double*, const double*, const double*);
using zgges_select_t = int (*)(const double*, const double*);
// The parameters follow the order of the dsyevx wrapper below. Near the end, the three int
// pointers in a row are iwork, ifail and info, followed by the hidden lengths of jobz, range and
// uplo.
void dsyevx_(const char*, const char*, const char*, const int*, double*, const int*, const double*,
             const double*, const int*, const int*, const double*, int*, double*, double*,
             const int*, double*, const int*, int*, int*, int*, size_t, size_t, size_t);
// Differs from dsyevx_ by one more double pointer, rwork, between lwork and iwork.
void zheevx_(const char*, const char*, const char*, const int*, double*, const int*, const double*,
             const double*, const int*, const int*, const double*, int*, double*, double*,
             const int*, double*, const int*, double*, int*, int*, int*, size_t, size_t, size_t);
// itype is an integer, not a character, so only jobz and uplo have a hidden length.
void dsygv_(const int*, const char*, const char*, const int*, double*, const int*, double*,
            const int*, double*, double*, const int*, int*, size_t, size_t);
void zhegv_(const int*, const char*, const char*, const int*, double*, const int*, double*,
            const int*, double*, double*, const int*, double*, int*, size_t, size_t);
void dggev_(const char*, const char*, const int*, double*, const int*, double*, const int*, double*,
            double*, double*, double*, const int*, double*, const int*, double*, const int*, int*,
            size_t, size_t);
// A complex eigenvalue numerator fits in one array, so there is one pointer fewer before vl than
// in dggev_, and rwork is added before info.
void zggev_(const char*, const char*, const int*, double*, const int*, double*, const int*, double*,
            double*, double*, const int*, double*, const int*, double*, const int*, double*, int*,
            size_t, size_t);
// The predicate comes fourth, right after the three option letters. Of the int pointers, the first
// is sdim and the last two are bwork, an array of 32-bit logicals, and info.
void dgges_(const char*, const char*, const char*, dgges_select_t, const int*, double*, const int*,
            double*, const int*, int*, double*, double*, double*, double*, const int*, double*,
            const int*, double*, const int*, int*, int*, size_t, size_t, size_t);
void zgges_(const char*, const char*, const char*, zgges_select_t, const int*, double*, const int*,
            double*, const int*, int*, double*, double*, double*, const int*, double*, const int*,
            double*, const int*, double*, int*, int*, size_t, size_t, size_t);
}

namespace mkl {

namespace {

// Views a complex array as the interleaved doubles the Fortran side expects. Null stays null
// instead of having a member address formed from it, so an array that is not used, such as vl when
// no left vectors are wanted, can be left out.
double* re(MKL_Complex16* z) {
    return z ? &z->real : nullptr;
}

// The Fortran callback has no context argument, so the caller's predicate reaches the trampoline
// through this variable. Being per thread, it keeps solves running at once on different threads
// from seeing each other's predicate; the trampoline must run on the thread that stored it.
thread_local DggesSelect real_select = nullptr;
// Kept apart from real_select, so a complex solve started inside a real predicate, or the reverse,
// does not disturb the outer one.
thread_local ZggesSelect complex_select = nullptr;

// Passed to dgges_ only when real_select is not null, so it calls without a test. The answer is
// reduced to exactly 0 or 1, the values of a Fortran logical: a predicate returning 2 counts as 1.
int real_trampoline(const double* ar, const double* ai, const double* b) {
    return real_select(ar, ai, b) != 0 ? 1 : 0;
}
// Undoes the view made by re: each pointer leads to a real and an imaginary double, which the
// predicate sees as one MKL_Complex16.
int complex_trampoline(const double* a, const double* b) {
    return complex_select(reinterpret_cast<const MKL_Complex16*>(a),
                          reinterpret_cast<const MKL_Complex16*>(b)) != 0
               ? 1
               : 0;
}

} // namespace

// Selected eigenvalues, and optionally eigenvectors, of a real symmetric matrix. As in all the
// wrappers here, the return value covers only sizes that do not fit; LAPACK's outcome is in *info,
// which is not written when a size is refused.
int dsyevx(const char* jobz, const char* range, const char* uplo, const MKL_INT* n, double* a,
           const MKL_INT* lda, const double* vl, const double* vu, const MKL_INT* il,
           const MKL_INT* iu, const double* abstol, MKL_INT* m, double* w, double* z,
           const MKL_INT* ldz, double* work, const MKL_INT* lwork, MKL_INT* iwork, MKL_INT* ifail,
           MKL_INT* info) {
    int lw4;
    if (!all_fit({*n, *lda, *il, *iu, *ldz}) || !work_size(*lwork, &lw4))
        return BLAS_COUNT_TOO_LARGE;
    const int n4 = int(*n), lda4 = int(*lda), il4 = int(*il), iu4 = int(*iu), ldz4 = int(*ldz);
    int m4 = 0, info4 = 0;
    // iwork and ifail are the caller's 64-bit buffers, filled from their start with 32-bit entries
    // during the call. iwork is scratch and stays that way; ifail is a result and is widened next.
    dsyevx_(jobz, range, uplo, &n4, a, &lda4, vl, vu, &il4, &iu4, abstol, &m4, w, z, &ldz4, work,
            &lw4, narrow_view(iwork), narrow_view(ifail), &info4, 1, 1, 1);
    // A query does not fill ifail, so it is left alone. Otherwise all n entries are widened,
    // whatever info says, because a positive info is when the caller needs the list of vectors
    // that did not converge. With n = 3, 12 bytes of entries spread over 24.
    if (*lwork != -1 && ifail) widen(ifail, *n);
    *m = m4;
    *info = info4;
    return BLAS_OK;
}

int zheevx(const char* jobz, const char* range, const char* uplo, const MKL_INT* n,
           MKL_Complex16* a, const MKL_INT* lda, const double* vl, const double* vu,
           const MKL_INT* il, const MKL_INT* iu, const double* abstol, MKL_INT* m, double* w,
           MKL_Complex16* z, const MKL_INT* ldz, MKL_Complex16* work, const MKL_INT* lwork,
           double* rwork, MKL_INT* iwork, MKL_INT* ifail, MKL_INT* info) {
    int lw4;
    if (!all_fit({*n, *lda, *il, *iu, *ldz}) || !work_size(*lwork, &lw4))
        return BLAS_COUNT_TOO_LARGE;
    const int n4 = int(*n), lda4 = int(*lda), il4 = int(*il), iu4 = int(*iu), ldz4 = int(*ldz);
    int m4 = 0, info4 = 0;
    // Only the matrix, the vectors and work are complex; the eigenvalues in w and the bounds vl
    // and vu are real and pass unchanged.
    zheevx_(jobz, range, uplo, &n4, re(a), &lda4, vl, vu, &il4, &iu4, abstol, &m4, w, re(z), &ldz4,
            re(work), &lw4, rwork, narrow_view(iwork), narrow_view(ifail), &info4, 1, 1, 1);
    if (*lwork != -1 && ifail) widen(ifail, *n);
    *m = m4;
    *info = info4;
    return BLAS_OK;
}

// No integer arrays are involved, so only scalars are converted and nothing needs widening after
// the call.
int dsygv(const MKL_INT* itype, const char* jobz, const char* uplo, const MKL_INT* n, double* a,
          const MKL_INT* lda, double* b, const MKL_INT* ldb, double* w, double* work,
          const MKL_INT* lwork, MKL_INT* info) {
    int lw4;
    // itype is tested with the counts because it too is cut to 32 bits below. Whether it names a
    // valid problem form is left to LAPACK, which answers through info.
    if (!all_fit({*itype, *n, *lda, *ldb}) || !work_size(*lwork, &lw4)) return BLAS_COUNT_TOO_LARGE;
    const int it4 = int(*itype), n4 = int(*n), lda4 = int(*lda), ldb4 = int(*ldb);
    int info4 = 0;
    dsygv_(&it4, jobz, uplo, &n4, a, &lda4, b, &ldb4, w, work, &lw4, &info4, 1, 1);
    *info = info4;
    return BLAS_OK;
}

int zhegv(const MKL_INT* itype, const char* jobz, const char* uplo, const MKL_INT* n,
          MKL_Complex16* a, const MKL_INT* lda, MKL_Complex16* b, const MKL_INT* ldb, double* w,
          MKL_Complex16* work, const MKL_INT* lwork, double* rwork, MKL_INT* info) {
    int lw4;
    if (!all_fit({*itype, *n, *lda, *ldb}) || !work_size(*lwork, &lw4)) return BLAS_COUNT_TOO_LARGE;
    const int it4 = int(*itype), n4 = int(*n), lda4 = int(*lda), ldb4 = int(*ldb);
    int info4 = 0;
    // rwork has no length argument, so a workspace query covers work alone and the caller must
    // size rwork by LAPACK's rule.
    zhegv_(&it4, jobz, uplo, &n4, re(a), &lda4, re(b), &ldb4, w, re(work), &lw4, rwork, &info4, 1,
           1);
    *info = info4;
    return BLAS_OK;
}

// Eigenvalues come back as undivided pairs: number j is (alphar[j] + i alphai[j]) / beta[j].
// beta[j] can be zero, so a caller must test it before dividing.
int dggev(const char* jobvl, const char* jobvr, const MKL_INT* n, double* a, const MKL_INT* lda,
          double* b, const MKL_INT* ldb, double* alphar, double* alphai, double* beta, double* vl,
          const MKL_INT* ldvl, double* vr, const MKL_INT* ldvr, double* work, const MKL_INT* lwork,
          MKL_INT* info) {
    int lw4;
    if (!all_fit({*n, *lda, *ldb, *ldvl, *ldvr}) || !work_size(*lwork, &lw4))
        return BLAS_COUNT_TOO_LARGE;
    const int n4 = int(*n), lda4 = int(*lda), ldb4 = int(*ldb), ldvl4 = int(*ldvl),
              ldvr4 = int(*ldvr);
    int info4 = 0;
    dggev_(jobvl, jobvr, &n4, a, &lda4, b, &ldb4, alphar, alphai, beta, vl, &ldvl4, vr, &ldvr4,
           work, &lw4, &info4, 1, 1);
    *info = info4;
    return BLAS_OK;
}

int zggev(const char* jobvl, const char* jobvr, const MKL_INT* n, MKL_Complex16* a,
          const MKL_INT* lda, MKL_Complex16* b, const MKL_INT* ldb, MKL_Complex16* alpha,
          MKL_Complex16* beta, MKL_Complex16* vl, const MKL_INT* ldvl, MKL_Complex16* vr,
          const MKL_INT* ldvr, MKL_Complex16* work, const MKL_INT* lwork, double* rwork,
          MKL_INT* info) {
    int lw4;
    if (!all_fit({*n, *lda, *ldb, *ldvl, *ldvr}) || !work_size(*lwork, &lw4))
        return BLAS_COUNT_TOO_LARGE;
    const int n4 = int(*n), lda4 = int(*lda), ldb4 = int(*ldb), ldvl4 = int(*ldvl),
              ldvr4 = int(*ldvr);
    int info4 = 0;
    // alpha and beta are both complex here, so both go through re, unlike the real beta of dggev.
    // vl and vr may be null when their vectors are not requested.
    zggev_(jobvl, jobvr, &n4, re(a), &lda4, re(b), &ldb4, re(alpha), re(beta), re(vl), &ldvl4,
           re(vr), &ldvr4, re(work), &lw4, rwork, &info4, 1, 1);
    *info = info4;
    return BLAS_OK;
}

// Generalized Schur form, with the eigenvalues chosen by select moved to the front when sort asks
// for it. *sdim receives how many were chosen.
int dgges(const char* jobvsl, const char* jobvsr, const char* sort, DggesSelect select,
          const MKL_INT* n, double* a, const MKL_INT* lda, double* b, const MKL_INT* ldb,
          MKL_INT* sdim, double* alphar, double* alphai, double* beta, double* vsl,
          const MKL_INT* ldvsl, double* vsr, const MKL_INT* ldvsr, double* work,
          const MKL_INT* lwork, MKL_INT* bwork, MKL_INT* info) {
    int lw4;
    // This return comes before real_select is touched, so it has nothing to restore.
    if (!all_fit({*n, *lda, *ldb, *ldvsl, *ldvsr}) || !work_size(*lwork, &lw4))
        return BLAS_COUNT_TOO_LARGE;
    const int n4 = int(*n), lda4 = int(*lda), ldb4 = int(*ldb), l1 = int(*ldvsl), l2 = int(*ldvsr);
    int sdim4 = 0, info4 = 0;
    // The previous predicate is kept so that a predicate which itself calls dgges on this thread
    // does not lose the outer solve's one.
    const DggesSelect saved = real_select;
    real_select = select;
    // A null select is passed on as null, not as a trampoline that would call through a null
    // pointer. bwork is scratch for the sorting and is not widened afterwards.
    dgges_(jobvsl, jobvsr, sort, select ? real_trampoline : nullptr, &n4, a, &lda4, b, &ldb4,
           &sdim4, alphar, alphai, beta, vsl, &l1, vsr, &l2, work, &lw4, narrow_view(bwork), &info4,
           1, 1, 1);
    // Must run on every path after the store above; a return added in between would leave this
    // thread pointing at a predicate whose solve has ended.
    real_select = saved;
    *sdim = sdim4;
    *info = info4;
    return BLAS_OK;
}

int zgges(const char* jobvsl, const char* jobvsr, const char* sort, ZggesSelect select,
          const MKL_INT* n, MKL_Complex16* a, const MKL_INT* lda, MKL_Complex16* b,
          const MKL_INT* ldb, MKL_INT* sdim, MKL_Complex16* alpha, MKL_Complex16* beta,
          MKL_Complex16* vsl, const MKL_INT* ldvsl, MKL_Complex16* vsr, const MKL_INT* ldvsr,
          MKL_Complex16* work, const MKL_INT* lwork, double* rwork, MKL_INT* bwork, MKL_INT* info) {
    int lw4;
    if (!all_fit({*n, *lda, *ldb, *ldvsl, *ldvsr}) || !work_size(*lwork, &lw4))
        return BLAS_COUNT_TOO_LARGE;
    const int n4 = int(*n), lda4 = int(*lda), ldb4 = int(*ldb), l1 = int(*ldvsl), l2 = int(*ldvsr);
    int sdim4 = 0, info4 = 0;
    // Same save, store and restore order as in dgges, on the complex variable.
    const ZggesSelect saved = complex_select;
    complex_select = select;
    // l1 and l2 are the leading dimensions of vsl and vsr, counted in complex elements, so they
    // are not doubled although the arrays are passed as doubles.
    zgges_(jobvsl, jobvsr, sort, select ? complex_trampoline : nullptr, &n4, re(a), &lda4, re(b),
           &ldb4, &sdim4, re(alpha), re(beta), re(vsl), &l1, re(vsr), &l2, re(work), &lw4, rwork,
           narrow_view(bwork), &info4, 1, 1, 1);
    complex_select = saved;
    *sdim = sdim4;
    *info = info4;
    return BLAS_OK;
}

} // namespace mkl
