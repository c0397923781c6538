// svd_dgesvd and svd_dgesdd: a workspace query, the work array, the call.
#include "svd_wrappers.h"

#include <cstdlib>

#include "mkl_lapack_eigen.h"

namespace {

// Converts the queried size to a whole count and asks for at least one double, so malloc is never
// called with size zero, where a null result need not mean failure. The caller frees the array.
double* alloc_work(double query) {
    const auto lwork = int64_t(query);
    return static_cast<double*>(std::malloc(size_t(lwork > 0 ? lwork : 1) * sizeof(double)));
}

} // namespace

int svd_dgesvd(const char* jobu, const char* jobvt, double* a, int64_t m, int64_t n, double* s,
               double* u, int64_t ldu, double* vt, int64_t ldvt, int64_t* info) {
    // LAPACK demands a leading dimension of at least 1, even for a matrix without rows.
    const mkl::MKL_INT mm = m, nn = n, lda = m > 0 ? m : 1, lu = ldu, lv = ldvt;
    mkl::MKL_INT lwork = -1, inf = 0;
    double query = 0.0;
    // With lwork = -1 LAPACK only writes the best work length into query. A refused call still
    // returns 0 and shows up only as info = -1, so callers must check both results.
    if (mkl::dgesvd(jobu, jobvt, &mm, &nn, a, &lda, s, u, &lu, vt, &lv, &query, &lwork, &inf)) {
        *info = -1;
        return 0;
    }
    double* work = alloc_work(query);
    if (!work) return 30;
    lwork = mkl::MKL_INT(query);
    mkl::dgesvd(jobu, jobvt, &mm, &nn, a, &lda, s, u, &lu, vt, &lv, work, &lwork, &inf);
    std::free(work);
    *info = inf;
    return 0;
}

int svd_dgesdd(const char* jobz, double* a, int64_t m, int64_t n, double* s, double* u, int64_t ldu,
               double* vt, int64_t ldvt, int64_t* iwork, int64_t* info) {
    const mkl::MKL_INT mm = m, nn = n, lda = m > 0 ? m : 1, lu = ldu, lv = ldvt;
    mkl::MKL_INT lwork = -1, inf = 0;
    double query = 0.0;
    // The query sizes only work; iwork comes from the caller at its fixed length.
    if (mkl::dgesdd(jobz, &mm, &nn, a, &lda, s, u, &lu, vt, &lv, &query, &lwork, iwork, &inf)) {
        *info = -1;
        return 0;
    }
    double* work = alloc_work(query);
    if (!work) return 30;
    lwork = mkl::MKL_INT(query);
    mkl::dgesdd(jobz, &mm, &nn, a, &lda, s, u, &lu, vt, &lv, work, &lwork, iwork, &inf);
    std::free(work);
    *info = inf;
    return 0;
}
