// The LAPACK inverse of a real square matrix (dgetrf, dgetri). The row-major
// buffer is handed over unchanged: LAPACK inverts the transpose in place,
// which read in row order is the inverse of the matrix.

#include <cstdlib>

#include "inverse_kernels.h"
#include "mkl_lapack_lu.h"

int64_t inverse_dgetri(ExecContext* ctx, double* a, int64_t n) {
    const mkl::MKL_INT nn = n, lda = n > 0 ? n : 1;
    auto* piv =
        static_cast<mkl::MKL_INT*>(std::malloc(size_t(n > 0 ? n : 1) * sizeof(mkl::MKL_INT)));
    if (!piv) return -30;
    mkl::MKL_INT info = 0;
    if (mkl::dgetrf(&nn, &nn, a, &lda, piv, &info) != mkl::BLAS_OK) {
        std::free(piv);
        return -76;
    }
    double det = 1.0;
    for (int64_t i = 0; i < n; ++i) {
        det = det * a[i * n + i];
        if (piv[i] != i + 1) det = -det;
    }
    ctx->last_determinant.is_complex = 0;
    ctx->last_determinant.real = det;
    ctx->last_determinant.imag = 0.0;
    if (info > 0) {
        std::free(piv);
        return info;
    }
    double query = 0.0;
    const mkl::MKL_INT ask = -1;
    if (mkl::dgetri(&nn, a, &lda, piv, &query, &ask, &info) != mkl::BLAS_OK) {
        std::free(piv);
        return -76;
    }
    mkl::MKL_INT lwork = static_cast<mkl::MKL_INT>(query);
    if (lwork < lda) lwork = lda;
    auto* work = static_cast<double*>(std::malloc(size_t(lwork) * sizeof(double)));
    if (!work) {
        std::free(piv);
        return -30;
    }
    const int st = mkl::dgetri(&nn, a, &lda, piv, work, &lwork, &info);
    std::free(work);
    std::free(piv);
    if (st != mkl::BLAS_OK) return -76;
    return info;
}
