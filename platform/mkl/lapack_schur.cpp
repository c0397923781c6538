// dgehrd, dorghr, zgehrd, zunghr, dgees, zgees, dtrsyl and ztrsyl of the mkl layer over
// OpenBLAS's LAPACK: counts checked to fit 32 bits; the engine's selection
// predicates reached through trampolines that return 32-bit logicals.
#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "mkl_lapack_schur.h"

extern "C" {
using dgees_select_t = int (*)(const double*, const double*);
using zgees_select_t = int (*)(const double*);
// The complex routines are declared with double pointers, a complex array being pairs of real and
// imaginary parts; the wrappers pass the address of the first element's real part.
void dgehrd_(const int* n, const int* ilo, const int* ihi, double* a, const int* lda, double* tau,
             double* work, const int* lwork, int* info);
void dorghr_(const int* n, const int* ilo, const int* ihi, double* a, const int* lda,
             const double* tau, double* work, const int* lwork, int* info);
void zgehrd_(const int* n, const int* ilo, const int* ihi, double* a, const int* lda, double* tau,
             double* work, const int* lwork, int* info);
void zunghr_(const int* n, const int* ilo, const int* ihi, double* a, const int* lda,
             const double* tau, double* work, const int* lwork, int* info);
// The trailing size_t arguments are the lengths of the character arguments, which Fortran
// compilers append by value; the wrappers pass 1 for each.
void dgees_(const char* jobvs, const char* sort, dgees_select_t select, const int* n, double* a,
            const int* lda, int* sdim, double* wr, double* wi, double* vs, const int* ldvs,
            double* work, const int* lwork, int* bwork, int* info, size_t, size_t);
void zgees_(const char* jobvs, const char* sort, zgees_select_t select, const int* n, double* a,
            const int* lda, int* sdim, double* w, double* vs, const int* ldvs, double* work,
            const int* lwork, double* rwork, int* bwork, int* info, size_t, size_t);
void dtrsyl_(const char*, const char*, const int*, const int*, const int*, const double*,
             const int*, const double*, const int*, double*, const int*, double*, int*, size_t,
             size_t);
void ztrsyl_(const char*, const char*, const int*, const int*, const int*, const double*,
             const int*, const double*, const int*, double*, const int*, double*, int*, size_t,
             size_t);
}

namespace mkl {

namespace {

// Run before any cast to int, so that no count is silently cut to its low 32 bits.
bool all_fit(std::initializer_list<MKL_INT> counts) {
    for (MKL_INT c : counts)
        if (!blas_count_fits(c)) return false;
    return true;
}

// Fails below -1 and then leaves out unset, so callers must return before using it. The query
// value -1 passes through the minimum unchanged, while 3000000000 becomes 2147483647.
bool work_size(MKL_INT lwork, int* out) {
    if (lwork < -1) return false;
    *out = int(std::min<MKL_INT>(lwork, 0x7FFFFFFF));
    return true;
}

// The engine's predicate of the running call on this thread: LAPACK calls
// back on the thread that called it.
thread_local DgeesSelect real_select = nullptr;
// The same for zgees, in a slot of its own because the predicate type differs.
thread_local ZgeesSelect complex_select = nullptr;

// LAPACK's callback has no argument for user data, so the predicate is found through the thread's
// slot. Any nonzero answer becomes 1. The slot is never null here, since dgees passes this
// function only when it was given a predicate.
int real_trampoline(const double* wr, const double* wi) {
    return real_select(wr, wi) != 0 ? 1 : 0;
}
// LAPACK passes one eigenvalue as two adjacent doubles, real part first, which is read here as one
// MKL_Complex16.
int complex_trampoline(const double* w) {
    return complex_select(reinterpret_cast<const MKL_Complex16*>(w)) != 0 ? 1 : 0;
}

// The shared body of the four Hessenberg wrappers: it narrows the counts, hands call pointers to
// the int copies and widens info afterwards. The pointers refer to locals, so call must not keep
// them. Relations such as ilo <= ihi or lda >= n are not tested here; LAPACK reports those as a
// negative info.
template <class Call>
int hessenberg_call(const MKL_INT* n, const MKL_INT* ilo, const MKL_INT* ihi, const MKL_INT* lda,
                    const MKL_INT* lwork, MKL_INT* info, Call&& call) {
    int lw4;
    // A work size below -1 gives the same code as a count that does not fit. On this return
    // neither info nor any array has been touched.
    if (!all_fit({*n, *ilo, *ihi, *lda}) || !work_size(*lwork, &lw4)) return BLAS_COUNT_TOO_LARGE;
    const int n4 = int(*n), ilo4 = int(*ilo), ihi4 = int(*ihi), lda4 = int(*lda);
    int info4 = 0;
    call(&n4, &ilo4, &ihi4, &lda4, &lw4, &info4);
    *info = info4;
    return BLAS_OK;
}

} // namespace

// Leaves the Hessenberg matrix in a, with the reflectors stored below its subdiagonal and their
// factors in tau. The matrix a and tau must reach dorghr unchanged, with the same ilo and ihi, to
// form the orthogonal matrix.
int dgehrd(const MKL_INT* n, const MKL_INT* ilo, const MKL_INT* ihi, double* a, const MKL_INT* lda,
           double* tau, double* work, const MKL_INT* lwork, MKL_INT* info) {
    return hessenberg_call(n, ilo, ihi, lda, lwork, info,
                           [&](auto n4, auto lo, auto hi, auto ld, auto lw, auto inf) {
                               dgehrd_(n4, lo, hi, a, ld, tau, work, lw, inf);
                           });
}

// Overwrites a with the orthogonal matrix, so a caller that still needs the Hessenberg matrix has
// to copy it out first.
int dorghr(const MKL_INT* n, const MKL_INT* ilo, const MKL_INT* ihi, double* a, const MKL_INT* lda,
           const double* tau, double* work, const MKL_INT* lwork, MKL_INT* info) {
    return hessenberg_call(n, ilo, ihi, lda, lwork, info,
                           [&](auto n4, auto lo, auto hi, auto ld, auto lw, auto inf) {
                               dorghr_(n4, lo, hi, a, ld, tau, work, lw, inf);
                           });
}

// The lambda captures the complex arrays and passes them as doubles; lwork still counts complex
// elements, so it needs no doubling.
int zgehrd(const MKL_INT* n, const MKL_INT* ilo, const MKL_INT* ihi, MKL_Complex16* a,
           const MKL_INT* lda, MKL_Complex16* tau, MKL_Complex16* work, const MKL_INT* lwork,
           MKL_INT* info) {
    return hessenberg_call(n, ilo, ihi, lda, lwork, info,
                           [&](auto n4, auto lo, auto hi, auto ld, auto lw, auto inf) {
                               zgehrd_(n4, lo, hi, &a->real, ld, &tau->real, &work->real, lw, inf);
                           });
}

// Takes the reflectors zgehrd left in a and tau and overwrites a with the unitary matrix.
int zunghr(const MKL_INT* n, const MKL_INT* ilo, const MKL_INT* ihi, MKL_Complex16* a,
           const MKL_INT* lda, const MKL_Complex16* tau, MKL_Complex16* work, const MKL_INT* lwork,
           MKL_INT* info) {
    return hessenberg_call(n, ilo, ihi, lda, lwork, info,
                           [&](auto n4, auto lo, auto hi, auto ld, auto lw, auto inf) {
                               zunghr_(n4, lo, hi, &a->real, ld, &tau->real, &work->real, lw, inf);
                           });
}

// Computes the Schur form, with select choosing the eigenvalues to move to the front when sort
// asks for ordering. On BLAS_COUNT_TOO_LARGE neither sdim nor info is written.
int dgees(const char* jobvs, const char* sort, DgeesSelect select, const MKL_INT* n, double* a,
          const MKL_INT* lda, MKL_INT* sdim, double* wr, double* wi, double* vs,
          const MKL_INT* ldvs, double* work, const MKL_INT* lwork, MKL_INT* bwork, MKL_INT* info) {
    int lw4;
    if (!all_fit({*n, *lda, *ldvs}) || !work_size(*lwork, &lw4)) return BLAS_COUNT_TOO_LARGE;
    const int n4 = int(*n), lda4 = int(*lda), ldvs4 = int(*ldvs);
    int sdim4 = 0, info4 = 0;
    // The previous predicate is saved rather than assumed null: if a predicate itself calls dgees,
    // the inner call puts the outer one back before the outer LAPACK call goes on.
    const DgeesSelect saved = real_select;
    real_select = select;
    // The 64-bit bwork entries serve as raw room for LAPACK's 32-bit logicals, two to an entry.
    // They are scratch and are not widened afterwards, so the caller should not read them.
    dgees_(jobvs, sort, select ? real_trampoline : nullptr, &n4, a, &lda4, &sdim4, wr, wi, vs,
           &ldvs4, work, &lw4, reinterpret_cast<int*>(bwork), &info4, 1, 1);
    // Restored only after LAPACK returns, because the trampoline reads the slot at every callback.
    real_select = saved;
    *sdim = sdim4;
    *info = info4;
    return BLAS_OK;
}

// Works as dgees does, but with the complex slot and trampoline; the eigenvalues come back in the
// single complex array w, and rwork stays an array of real doubles.
int zgees(const char* jobvs, const char* sort, ZgeesSelect select, const MKL_INT* n,
          MKL_Complex16* a, const MKL_INT* lda, MKL_INT* sdim, MKL_Complex16* w, MKL_Complex16* vs,
          const MKL_INT* ldvs, MKL_Complex16* work, const MKL_INT* lwork, double* rwork,
          MKL_INT* bwork, MKL_INT* info) {
    int lw4;
    if (!all_fit({*n, *lda, *ldvs}) || !work_size(*lwork, &lw4)) return BLAS_COUNT_TOO_LARGE;
    const int n4 = int(*n), lda4 = int(*lda), ldvs4 = int(*ldvs);
    int sdim4 = 0, info4 = 0;
    // Saved and restored around the call for the same nesting reason as in dgees.
    const ZgeesSelect saved = complex_select;
    complex_select = select;
    zgees_(jobvs, sort, select ? complex_trampoline : nullptr, &n4, &a->real, &lda4, &sdim4,
           &w->real, &vs->real, &ldvs4, &work->real, &lw4, rwork, reinterpret_cast<int*>(bwork),
           &info4, 1, 1);
    complex_select = saved;
    *sdim = sdim4;
    *info = info4;
    return BLAS_OK;
}

// Solves a Sylvester equation and overwrites c with the solution. LAPACK may scale the right-hand
// side down to avoid overflow, so the result has to be read together with scale.
int dtrsyl(const char* trana, const char* tranb, const MKL_INT* isgn, const MKL_INT* m,
           const MKL_INT* n, const double* a, const MKL_INT* lda, const double* b,
           const MKL_INT* ldb, double* c, const MKL_INT* ldc, double* scale, MKL_INT* info) {
    // The sign is bounded here so that its cast to int is exact. A 0 gets past this test and is
    // refused by LAPACK with info -3, while a 2 returns here with info untouched.
    if (!all_fit({*m, *n, *lda, *ldb, *ldc}) || *isgn < -1 || *isgn > 1)
        return BLAS_COUNT_TOO_LARGE;
    const int s4 = int(*isgn), m4 = int(*m), n4 = int(*n), lda4 = int(*lda), ldb4 = int(*ldb),
              ldc4 = int(*ldc);
    int info4 = 0;
    dtrsyl_(trana, tranb, &s4, &m4, &n4, a, &lda4, b, &ldb4, c, &ldc4, scale, &info4, 1, 1);
    *info = info4;
    return BLAS_OK;
}

// The complex counterpart of dtrsyl; scale remains a real double, so it is passed on directly.
int ztrsyl(const char* trana, const char* tranb, const MKL_INT* isgn, const MKL_INT* m,
           const MKL_INT* n, const MKL_Complex16* a, const MKL_INT* lda, const MKL_Complex16* b,
           const MKL_INT* ldb, MKL_Complex16* c, const MKL_INT* ldc, double* scale, MKL_INT* info) {
    if (!all_fit({*m, *n, *lda, *ldb, *ldc}) || *isgn < -1 || *isgn > 1)
        return BLAS_COUNT_TOO_LARGE;
    const int s4 = int(*isgn), m4 = int(*m), n4 = int(*n), lda4 = int(*lda), ldb4 = int(*ldb),
              ldc4 = int(*ldc);
    int info4 = 0;
    ztrsyl_(trana, tranb, &s4, &m4, &n4, &a->real, &lda4, &b->real, &ldb4, &c->real, &ldc4, scale,
            &info4, 1, 1);
    *info = info4;
    return BLAS_OK;
}

} // namespace mkl
