// Complex Hermitian matrices: the reduction to a real symmetric tridiagonal
// matrix, the QL iterations on it and the back-transformation of its
// eigenvectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "eigen/eigen_kernels.h"
#include "eigen_test_support.h"

namespace {

using namespace eigen_test;

struct Reduced {
    SplitMatrix a{0, 0};
    std::vector<double> d, e, e2, tau;
};

Reduced reduce(const SplitMatrix& a) {
    const int64_t n = a.rows;
    Reduced r{a, std::vector<double>(n, 9.0), std::vector<double>(n, 9.0),
              std::vector<double>(n, 9.0), std::vector<double>(2 * n, 9.0)};
    hermitian_tridiag(n, n, r.a.re.data(), r.a.im.data(), r.d.data(), r.e.data(), r.e2.data(),
                      r.tau.data());
    return r;
}

// Eigenvalues and eigenvectors (columns of z) by the chain of the Hermitian
// branch: reduction, QL with vectors from the identity, back-transformation.
struct HermitianEigensystem {
    std::vector<double> w;
    SplitMatrix z{0, 0};
    int64_t ierr = 0;
};

HermitianEigensystem hermitian_vectors(const SplitMatrix& a) {
    const int64_t n = a.rows;
    Reduced r = reduce(a);
    HermitianEigensystem s{r.d, SplitMatrix(n, n), 0};
    s.z.re = identity(n);
    tridiag_ql_vectors(n, n, s.w.data(), r.e.data(), s.z.re.data(), &s.ierr);
    if (s.ierr == 0) {
        hermitian_tridiag_back(n, n, r.a.re.data(), r.a.im.data(), r.tau.data(), n, s.z.re.data(),
                               s.z.im.data());
    }
    return s;
}

TEST(HermitianTridiag, OrderOne) {
    SplitMatrix a(1, 1);
    a.set(0, 0, {3.5, 0.0});
    Reduced r = reduce(a);
    EXPECT_EQ(r.d[0], 3.5);
    EXPECT_EQ(r.e[0], 0.0);
    EXPECT_EQ(r.e2[0], 0.0);
    EXPECT_EQ(r.tau, (std::vector<double>{1.0, 0.0}));
    EXPECT_EQ(r.a.im[0], 0.0);
    std::vector<double> zr = {2.0}, zi = {7.0};
    hermitian_tridiag_back(1, 1, r.a.re.data(), r.a.im.data(), r.tau.data(), 1, zr.data(),
                           zi.data());
    EXPECT_EQ(zr[0], 2.0);
    EXPECT_EQ(zi[0], 0.0);
    EXPECT_TRUE(std::signbit(zi[0])); // -2 * 0
}

TEST(HermitianTridiag, TwoByTwoClosedForm) {
    SplitMatrix a(2, 2);
    a.re = {2, 0, 0, 2};
    a.im = {0, -1, 1, 0};
    Reduced r = reduce(a);
    EXPECT_EQ(r.d, (std::vector<double>{2, 2}));
    EXPECT_EQ(r.e, (std::vector<double>{0, 1}));
    EXPECT_EQ(r.e2, (std::vector<double>{0, 1}));
    EXPECT_EQ(r.tau, (std::vector<double>{0, -1, 1, 0}));
    EXPECT_EQ(r.a.im[2], 2.0);
    EXPECT_EQ(r.a.im[3], std::sqrt(2.0));
    EXPECT_EQ(r.a.im[0], 0.0);
    // The upper triangles and the diagonal of ar are as given.
    EXPECT_EQ(r.a.re[0], 2.0);
    EXPECT_EQ(r.a.re[3], 2.0);
    EXPECT_EQ(r.a.re[1], 0.0);
    EXPECT_EQ(r.a.im[1], -1.0);

    // Eigenvalues 1 and 3 with vectors (1, -i) / sqrt 2 and (1, i) / sqrt 2
    // up to a phase.
    const HermitianEigensystem s = hermitian_vectors(a);
    ASSERT_EQ(s.ierr, 0);
    EXPECT_NEAR(s.w[0], 1.0, 4 * eps);
    EXPECT_NEAR(s.w[1], 3.0, 4 * eps);
    for (int j = 0; j < 2; ++j) {
        const cplx ratio = s.z.at(1, j) / s.z.at(0, j);
        EXPECT_NEAR(ratio.real(), 0.0, 4 * eps);
        EXPECT_NEAR(ratio.imag(), j == 0 ? -1.0 : 1.0, 4 * eps);
        EXPECT_NEAR(std::norm(s.z.at(0, j)) + std::norm(s.z.at(1, j)), 1.0, 4 * eps);
        EXPECT_EQ(s.z.im[2 + j], 0.0); // the last component is real
    }
}

TEST(HermitianTridiag, ZeroRowAndRealInput) {
    // The last row, the first step's, has nothing left of its diagonal.
    SplitMatrix a = hermitian(4, 11);
    for (int64_t k = 0; k < 3; ++k) {
        a.set(3, k, 0.0);
        a.set(k, 3, 0.0);
    }
    Reduced r = reduce(a);
    EXPECT_EQ(r.e[3], 0.0);
    EXPECT_EQ(r.e2[3], 0.0);
    EXPECT_EQ(r.tau[2 * 2], 1.0);
    EXPECT_EQ(r.tau[2 * 2 + 1], 0.0);
    EXPECT_EQ(r.a.im[3 * 4 + 3], 0.0);
    const HermitianEigensystem zero_step = hermitian_vectors(a);
    ASSERT_EQ(zero_step.ierr, 0);
    // The isolated diagonal element is an eigenvalue.
    EXPECT_TRUE(std::any_of(zero_step.w.begin(), zero_step.w.end(),
                            [&](double w) { return std::fabs(w - a.re[15]) < 16 * eps; }));
    for (double x : r.e) EXPECT_GE(x, 0.0);

    // A real symmetric matrix with zero imaginary parts: unit tau of +-1 and
    // zero imaginary parts in the eigenvectors.
    SplitMatrix s(5, 5);
    s.re = symmetric(5, 12);
    r = reduce(s);
    for (int64_t k = 0; k < 5; ++k) {
        EXPECT_EQ(std::fabs(r.tau[2 * k]), 1.0);
        EXPECT_EQ(r.tau[2 * k + 1], 0.0);
    }
    const HermitianEigensystem v = hermitian_vectors(s);
    ASSERT_EQ(v.ierr, 0);
    for (double x : v.z.im) EXPECT_EQ(x, 0.0);
}

// The back-transformation applied to the identity gives the unitary Q of the
// reduction: A Q = Q T with T the real tridiagonal (d, e).
TEST(HermitianTridiag, Similarity) {
    for (int64_t n : {3, 5}) {
        const SplitMatrix a = hermitian(n, 40 + n);
        Reduced r = reduce(a);
        SplitMatrix q(n, n);
        q.re = identity(n);
        hermitian_tridiag_back(n, n, r.a.re.data(), r.a.im.data(), r.tau.data(), n, q.re.data(),
                               q.im.data());
        const double tol = 16 * n * eps * frobenius(a);
        for (int64_t i = 0; i < n; ++i) {
            for (int64_t j = 0; j < n; ++j) {
                cplx aq = 0.0, qq = 0.0;
                for (int64_t k = 0; k < n; ++k) {
                    aq += a.at(i, k) * q.at(k, j);
                    qq += std::conj(q.at(k, i)) * q.at(k, j);
                }
                cplx qt = q.at(i, j) * r.d[j];
                if (j > 0) qt += q.at(i, j - 1) * r.e[j];
                if (j + 1 < n) qt += q.at(i, j + 1) * r.e[j + 1];
                EXPECT_LT(std::abs(aq - qt), tol) << n << ": " << i << ", " << j;
                EXPECT_LT(std::abs(qq - (i == j ? 1.0 : 0.0)), 16 * n * eps);
            }
            EXPECT_NEAR(r.e2[i], r.e[i] * r.e[i], tol * (1.0 + r.e[i]));
        }
    }
}

TEST(HermitianEigen, MatchesLapack) {
    for (const ReferenceSpectrum* c : reference_cases(Kind::Hermitian)) {
        const int64_t n = c->n;
        const SplitMatrix a = hermitian(n, c->seed);
        const double tol = 8 * n * eps * frobenius(a);
        Reduced r = reduce(a);
        for (double x : r.e) EXPECT_GE(x, 0.0);
        int64_t ierr = 5;
        tridiag_ql_values(n, r.d.data(), r.e2.data(), &ierr);
        ASSERT_EQ(ierr, 0) << "n " << n;
        for (int64_t i = 0; i < n; ++i) EXPECT_NEAR(r.d[i], c->re[i], tol) << n << " " << i;

        // Vectors: orthonormal, real last components, small residual.
        const HermitianEigensystem s = hermitian_vectors(a);
        ASSERT_EQ(s.ierr, 0);
        for (int64_t i = 0; i < n; ++i) EXPECT_NEAR(s.w[i], c->re[i], tol) << n << " " << i;
        double worst_residual = 0.0, worst_unitary = 0.0;
        for (int64_t i = 0; i < n; ++i) {
            for (int64_t j = 0; j < n; ++j) {
                cplx av = 0.0, zz = 0.0;
                for (int64_t k = 0; k < n; ++k) {
                    av += a.at(i, k) * s.z.at(k, j);
                    zz += std::conj(s.z.at(k, i)) * s.z.at(k, j);
                }
                worst_residual = std::max(worst_residual, std::abs(av - s.z.at(i, j) * s.w[j]));
                worst_unitary = std::max(worst_unitary, std::abs(zz - (i == j ? 1.0 : 0.0)));
            }
            EXPECT_EQ(s.z.im[(n - 1) * n + i], 0.0);
        }
        EXPECT_LE(worst_residual, tol) << "n " << n;
        EXPECT_LE(worst_unitary, 16 * n * eps) << "n " << n;
    }
}

TEST(HermitianTridiagBack, NoColumns) {
    SplitMatrix a = hermitian(3, 13);
    Reduced r = reduce(a);
    std::vector<double> zr(9, 4.0), zi(9, 5.0);
    hermitian_tridiag_back(3, 3, r.a.re.data(), r.a.im.data(), r.tau.data(), 0, zr.data(),
                           zi.data());
    EXPECT_EQ(zr, std::vector<double>(9, 4.0));
    EXPECT_EQ(zi, std::vector<double>(9, 5.0));
}

} // namespace
