// Multivariate normal vectors from a Cholesky factor in full storage: the
// sample covariance of 10^5 vectors within 4 standard errors of the input,
// and an upper triangle of garbage that changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mkl_lapack_chol.h"
#include "mkl_vsl_variates.h"

using namespace mkl;

TEST(VslMultivariate, SampleCovarianceAndIgnoredUpperTriangle) {
    constexpr int d = 3, n = 100000;
    const double cov[d * d] = {4.0, 1.2, -0.8, 1.2, 2.0, 0.3, -0.8, 0.3, 1.0};
    const double mean[d] = {1.0, -2.0, 0.5};
    // "U" on the row-major storage leaves L (cov = L L^T) in the lower
    // triangle seen row by row.
    std::vector<double> t(cov, cov + d * d);
    MKL_INT order = d, info = -1;
    ASSERT_EQ(dpotrf("U", &order, t.data(), &order, &info), BLAS_OK);
    ASSERT_EQ(info, 0);
    std::vector<double> garbage = t;
    for (int i = 0; i < d; ++i)
        for (int j = i + 1; j < d; ++j) garbage[i * d + j] = 1e30 * (i + j);
    VslStream *a = nullptr, *b = nullptr;
    ASSERT_EQ(vslNewStream(&a, VSL_BRNG_SFMT19937, 77), 0);
    ASSERT_EQ(vslNewStream(&b, VSL_BRNG_SFMT19937, 77), 0);
    std::vector<double> x(size_t(n) * d), y(size_t(n) * d);
    ASSERT_EQ(vdRngGaussianMV(VSL_RNG_METHOD_GAUSSIANMV_ICDF, a, n, x.data(), d,
                              VSL_MATRIX_STORAGE_FULL, mean, t.data()),
              0);
    ASSERT_EQ(vdRngGaussianMV(VSL_RNG_METHOD_GAUSSIANMV_ICDF, b, n, y.data(), d,
                              VSL_MATRIX_STORAGE_FULL, mean, garbage.data()),
              0);
    EXPECT_EQ(x, y);
    vslDeleteStream(&a);
    vslDeleteStream(&b);
    double m[d] = {};
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < d; ++i) m[i] += x[size_t(k) * d + i] / n;
    for (int i = 0; i < d; ++i)
        EXPECT_LT(std::fabs(m[i] - mean[i]), 4 * std::sqrt(cov[i * d + i] / n));
    for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j) {
            double s = 0;
            for (int k = 0; k < n; ++k)
                s += (x[size_t(k) * d + i] - m[i]) * (x[size_t(k) * d + j] - m[j]);
            s /= n - 1;
            // The variance of a product of two normals: s_ii s_jj + s_ij^2.
            const double se =
                std::sqrt((cov[i * d + i] * cov[j * d + j] + cov[i * d + j] * cov[i * d + j]) / n);
            EXPECT_LT(std::fabs(s - cov[i * d + j]), 4 * se) << i << ", " << j;
        }
}

TEST(VslMultivariate, NotPositiveDefiniteIsReported) {
    double a[4] = {1.0, 2.0, 2.0, 1.0};
    MKL_INT n = 2, info = 0;
    ASSERT_EQ(dpotrf("L", &n, a, &n, &info), BLAS_OK);
    EXPECT_GT(info, 0);
    EXPECT_EQ(dpotrf("X", &n, a, &n, &info), BLAS_BAD_ARGUMENT);
}
