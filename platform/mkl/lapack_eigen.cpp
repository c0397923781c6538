// dgeev, dsyevr, dgesvd and zgesvd of the mkl layer over OpenBLAS's
// LAPACK: counts checked to fit 32 bits, integer arrays narrowed into the
// caller's 64-bit buffers for the call and widened back after it.
#include <cstddef>

#include "lapack_narrow.h"
#include "mkl_lapack_eigen.h"

extern "C" {
// The two unnamed size_t parameters at the end are the hidden Fortran lengths of jobvl and jobvr.
// Each routine here takes one for each character argument, in order, and every call passes 1 for
// each.
void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda,
            double* wr, double* wi, double* vl, const int* ldvl, double* vr, const int* ldvr,
            double* work, const int* lwork, int* info, size_t, size_t);
// isuppz and iwork are integer arrays of 32-bit entries, which is why the wrapper of this routine,
// unlike the others in this file, needs narrow_view and widen.
void dsyevr_(const char* jobz, const char* range, const char* uplo, const int* n, double* a,
             const int* lda, const double* vl, const double* vu, const int* il, const int* iu,
             const double* abstol, int* m, double* w, double* z, const int* ldz, int* isuppz,
             double* work, const int* lwork, int* iwork, const int* liwork, int* info, size_t,
             size_t, size_t);
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
             const int* lda, double* s, double* u, const int* ldu, double* vt, const int* ldvt,
             double* work, const int* lwork, int* info, size_t, size_t);
// Complex arrays are declared as double pointers to interleaved real and imaginary parts. Leading
// dimensions and lwork still count complex elements, not doubles.
void zgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
             const int* lda, double* s, double* u, const int* ldu, double* vt, const int* ldvt,
             double* work, const int* lwork, double* rwork, int* info, size_t, size_t);
}

namespace mkl {

// BLAS_OK means only that LAPACK was called: its own verdict comes back in *info, and the option
// letters are passed on unchecked. When a size is refused, *info is left untouched.
int dgeev(const char* jobvl, const char* jobvr, const MKL_INT* n, double* a, const MKL_INT* lda,
          double* wr, double* wi, double* vl, const MKL_INT* ldvl, double* vr, const MKL_INT* ldvr,
          double* work, const MKL_INT* lwork, MKL_INT* info) {
    int lw4;
    // Every size is read through its pointer, so ldvl and ldvr must point to values even when no
    // eigenvectors are wanted. The casts below depend on this test.
    if (!all_fit({*n, *lda, *ldvl, *ldvr}) || !work_size(*lwork, &lw4)) return BLAS_COUNT_TOO_LARGE;
    const int n4 = int(*n), lda4 = int(*lda), ldvl4 = int(*ldvl), ldvr4 = int(*ldvr);
    int info4 = 0;
    // A workspace query (lwork -1) returns the size in work[0] as a double, so nothing has to be
    // widened afterwards.
    dgeev_(jobvl, jobvr, &n4, a, &lda4, wr, wi, vl, &ldvl4, vr, &ldvr4, work, &lw4, &info4, 1, 1);
    *info = info4;
    return BLAS_OK;
}

int dsyevr(const char* jobz, const char* range, const char* uplo, const MKL_INT* n, double* a,
           const MKL_INT* lda, const double* vl, const double* vu, const MKL_INT* il,
           const MKL_INT* iu, const double* abstol, MKL_INT* m, double* w, double* z,
           const MKL_INT* ldz, MKL_INT* isuppz, double* work, const MKL_INT* lwork, MKL_INT* iwork,
           const MKL_INT* liwork, MKL_INT* info) {
    int lw4, liw4;
    // il and iu are read and tested whatever range says, so they need valid pointers even when all
    // eigenvalues are asked for.
    if (!all_fit({*n, *lda, *il, *iu, *ldz}) || !work_size(*lwork, &lw4) ||
        !work_size(*liwork, &liw4))
        return BLAS_COUNT_TOO_LARGE;
    const int n4 = int(*n), lda4 = int(*lda), il4 = int(*il), iu4 = int(*iu), ldz4 = int(*ldz);
    // m4 starts at 0 so that a return before any eigenvalue is found reports none and widens no
    // isuppz entries.
    int m4 = 0, info4 = 0;
    dsyevr_(jobz, range, uplo, &n4, a, &lda4, vl, vu, &il4, &iu4, abstol, &m4, w, z, &ldz4,
            narrow_view(isuppz), work, &lw4, narrow_view(iwork), &liw4, &info4, 1, 1, 1);
    // A query leaves the needed iwork length as one 32-bit entry, so just that one is widened.
    // After a successful run with vectors, isuppz has two indices per vector: m4 = 3 widens 6
    // entries.
    if (*liwork == -1)
        widen(iwork, 1);
    else if (info4 == 0 && (*jobz == 'V' || *jobz == 'v'))
        widen(isuppz, 2 * MKL_INT(m4));
    *m = m4;
    *info = info4;
    return BLAS_OK;
}

int dgesvd(const char* jobu, const char* jobvt, const MKL_INT* m, const MKL_INT* n, double* a,
           const MKL_INT* lda, double* s, double* u, const MKL_INT* ldu, double* vt,
           const MKL_INT* ldvt, double* work, const MKL_INT* lwork, MKL_INT* info) {
    int lw4;
    if (!all_fit({*m, *n, *lda, *ldu, *ldvt}) || !work_size(*lwork, &lw4))
        return BLAS_COUNT_TOO_LARGE;
    const int m4 = int(*m), n4 = int(*n), lda4 = int(*lda), ldu4 = int(*ldu), ldvt4 = int(*ldvt);
    int info4 = 0;
    dgesvd_(jobu, jobvt, &m4, &n4, a, &lda4, s, u, &ldu4, vt, &ldvt4, work, &lw4, &info4, 1, 1);
    *info = info4;
    return BLAS_OK;
}

int zgesvd(const char* jobu, const char* jobvt, const MKL_INT* m, const MKL_INT* n,
           MKL_Complex16* a, const MKL_INT* lda, double* s, MKL_Complex16* u, const MKL_INT* ldu,
           MKL_Complex16* vt, const MKL_INT* ldvt, MKL_Complex16* work, const MKL_INT* lwork,
           double* rwork, MKL_INT* info) {
    int lw4;
    if (!all_fit({*m, *n, *lda, *ldu, *ldvt}) || !work_size(*lwork, &lw4))
        return BLAS_COUNT_TOO_LARGE;
    const int m4 = int(*m), n4 = int(*n), lda4 = int(*lda), ldu4 = int(*ldu), ldvt4 = int(*ldvt);
    int info4 = 0;
    // The address of the first real part stands for the whole complex array, which relies on
    // MKL_Complex16 being two adjacent doubles, real part first. rwork has no length argument to
    // narrow.
    zgesvd_(jobu, jobvt, &m4, &n4, &a->real, &lda4, s, &u->real, &ldu4, &vt->real, &ldvt4,
            &work->real, &lw4, rwork, &info4, 1, 1);
    *info = info4;
    return BLAS_OK;
}

} // namespace mkl
