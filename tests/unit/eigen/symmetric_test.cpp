// Householder tridiagonalisation of real symmetric matrices and the QL
// iterations on the tridiagonal form: the reduction is a similarity, the
// eigenvalues match LAPACK's, the eigenvectors are orthonormal with a small
// residual, and every failure ends in its status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "eigen/eigen_kernels.h"
#include "eigen_test_support.h"

namespace {

using namespace eigen_test;

struct Tridiagonal {
    std::vector<double> d, e, e2;
};

Tridiagonal reduce(std::vector<double> a, int64_t n) {
    Tridiagonal t{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
    symmetric_tridiag(n, n, a.data(), t.d.data(), t.e.data(), t.e2.data());
    return t;
}

// Eigenvalues of the symmetric a by the two-kernel chain.
std::vector<double> symmetric_values(const std::vector<double>& a, int64_t n, int64_t* ierr) {
    Tridiagonal t = reduce(a, n);
    tridiag_ql_values(n, t.d.data(), t.e2.data(), ierr);
    return t.d;
}

TEST(SymmetricTridiag, SmallOrders) {
    // n = 1.
    std::vector<double> a1 = {4.5};
    Tridiagonal t = reduce(a1, 1);
    EXPECT_EQ(t.d[0], 4.5);
    EXPECT_EQ(t.e[0], 0.0);
    EXPECT_EQ(t.e2[0], 0.0);
    std::vector<double> d(1), e(1), z(1, -3.0);
    symmetric_tridiag_accumulate(1, 1, a1.data(), d.data(), e.data(), z.data());
    EXPECT_EQ(d[0], 4.5);
    EXPECT_EQ(e[0], 0.0);
    EXPECT_EQ(z[0], 1.0);

    // n = 2: a reflection of order one, or none for the accumulating kernel.
    const std::vector<double> a2 = {1.0, 99.0, 3.0, 2.0}; // upper element never read
    t = reduce(a2, 2);
    EXPECT_EQ(t.d, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(t.e[1], -3.0);
    EXPECT_EQ(t.e2[1], 9.0);
    d.assign(2, 0.0);
    e.assign(2, 0.0);
    z.assign(4, -1.0);
    symmetric_tridiag_accumulate(2, 2, a2.data(), d.data(), e.data(), z.data());
    EXPECT_EQ(d, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(e, (std::vector<double>{0.0, 3.0}));
    EXPECT_EQ(z, identity(2));

    const std::vector<double> a2zero = {1.0, 5.0, 0.0, 2.0};
    t = reduce(a2zero, 2);
    EXPECT_EQ(t.e[1], 0.0);
    EXPECT_EQ(t.e2[1], 0.0);
}

TEST(SymmetricTridiag, DiagonalAndZeroRows) {
    const int64_t n = 4;
    std::vector<double> a(n * n, 0.0);
    for (int64_t i = 0; i < n; ++i) a[i * n + i] = 1.0 + i;
    Tridiagonal t = reduce(a, n);
    EXPECT_EQ(t.d, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(t.e, std::vector<double>(n, 0.0));
    std::vector<double> d(n), e(n), z(n * n);
    symmetric_tridiag_accumulate(n, n, a.data(), d.data(), e.data(), z.data());
    EXPECT_EQ(d, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(e, std::vector<double>(n, 0.0));
    EXPECT_EQ(z, identity(n));

    // The last row, the first step's, has nothing left of its diagonal: that
    // step makes no division.
    const std::vector<double> b = {2, 0, 0, 0, 1, 3, 0, 0, 4, -1, 5, 0, 0, 0, 0, 4};
    t = reduce(b, n);
    EXPECT_EQ(t.e[3], 0.0);
    EXPECT_EQ(t.e2[3], 0.0);
    for (double x : t.d) EXPECT_TRUE(std::isfinite(x));
    std::vector<double> bd(n), be(n), bz(n * n);
    symmetric_tridiag_accumulate(n, n, b.data(), bd.data(), be.data(), bz.data());
    EXPECT_EQ(be[3], 0.0);
    EXPECT_EQ(bd[3], 4.0);
    EXPECT_LT(orthogonality_defect(bz, n, n), 8 * n * eps);
}

// Q' A Q reproduces the tridiagonal form, for the symmetric matrix built from
// the lower triangle alone (the upper triangle holds garbage).
TEST(SymmetricTridiag, AccumulatedSimilarity) {
    for (int64_t n : {3, 5, 9}) {
        std::vector<double> a = symmetric(n, 7 + n);
        std::vector<double> garbage = a;
        for (int64_t i = 0; i < n; ++i) {
            for (int64_t j = i + 1; j < n; ++j) garbage[i * n + j] = 1e6 * (i + j + 1);
        }
        std::vector<double> d(n), e(n), z(n * n);
        symmetric_tridiag_accumulate(n, n, garbage.data(), d.data(), e.data(), z.data());
        EXPECT_LT(orthogonality_defect(z, n, n), 8 * n * eps);
        const double tol = 8 * n * eps * frobenius(a);
        for (int64_t i = 0; i < n; ++i) {
            for (int64_t j = 0; j < n; ++j) {
                double t = 0.0;
                for (int64_t k = 0; k < n; ++k) {
                    for (int64_t l = 0; l < n; ++l) t += z[k * n + i] * a[k * n + l] * z[l * n + j];
                }
                double expected = 0.0;
                if (i == j) expected = d[i];
                if (i == j + 1) expected = e[i];
                if (j == i + 1) expected = e[j];
                EXPECT_NEAR(t, expected, tol) << "n " << n << " (" << i << ", " << j << ")";
            }
        }
        // The non-accumulating kernel gives the same tridiagonal matrix (its
        // subdiagonal up to sign), reading the lower triangle only.
        Tridiagonal t = reduce(garbage, n);
        for (int64_t i = 0; i < n; ++i) {
            EXPECT_NEAR(t.d[i], d[i], tol);
            EXPECT_NEAR(std::fabs(t.e[i]), std::fabs(e[i]), tol);
            EXPECT_NEAR(t.e2[i], e[i] * e[i], tol * (1.0 + std::fabs(e[i])));
        }
    }
}

TEST(RelativeEpsilon, Values) {
    EXPECT_EQ(relative_epsilon(1.0), std::ldexp(1.0, -52));
    EXPECT_EQ(relative_epsilon(-8.0), std::ldexp(1.0, -49));
    EXPECT_EQ(relative_epsilon(0.0), 0.0);
}

TEST(TridiagQl, TwoByTwo) {
    std::vector<double> d = {2, 2}, e = {0, 1}, z = identity(2);
    int64_t ierr = 5;
    tridiag_ql_vectors(2, 2, d.data(), e.data(), z.data(), &ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(d[0], 1.0, 4 * eps);
    EXPECT_NEAR(d[1], 3.0, 4 * eps);
    const double r = 1.0 / std::sqrt(2.0);
    EXPECT_NEAR(z[0], r, 4 * eps); // column 1 = (1, -1) / sqrt 2
    EXPECT_NEAR(z[2], -r, 4 * eps);
    EXPECT_NEAR(z[1], r, 4 * eps); // column 2 = (1, 1) / sqrt 2
    EXPECT_NEAR(z[3], r, 4 * eps);

    std::vector<double> dv = {2, 2}, e2 = {0, 1};
    tridiag_ql_values(2, dv.data(), e2.data(), &ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(dv[0], 1.0, 4 * eps);
    EXPECT_NEAR(dv[1], 3.0, 4 * eps);
}

TEST(TridiagQl, OrderOneAndDiagonal) {
    std::vector<double> d = {7.0}, e = {3.0}, e2 = {9.0}, z = {2.0};
    int64_t ierr = 9;
    tridiag_ql_vectors(1, 1, d.data(), e.data(), z.data(), &ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(d[0], 7.0);
    EXPECT_EQ(e[0], 3.0);
    EXPECT_EQ(z[0], 2.0);
    tridiag_ql_values(1, d.data(), e2.data(), &ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(e2[0], 9.0);

    // Diagonal: sorted without iterating, z permuted along.
    d = {3, 1, 2};
    e = {0, 0, 0};
    z = identity(3);
    tridiag_ql_vectors(3, 3, d.data(), e.data(), z.data(), &ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(d, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(z, (std::vector<double>{0, 0, 1, 1, 0, 0, 0, 1, 0}));
    d = {3, 1, 2};
    e2 = {0, 0, 0};
    tridiag_ql_values(3, d.data(), e2.data(), &ierr);
    EXPECT_EQ(d, (std::vector<double>{1, 2, 3}));

    // The selection sort picks the first minimum yet can reverse equal
    // values: (2, 2, 1) with columns c1, c2, c3 becomes (1, 2, 2) with c3, c2, c1.
    d = {2, 2, 1};
    e = {0, 0, 0};
    z = identity(3);
    tridiag_ql_vectors(3, 3, d.data(), e.data(), z.data(), &ierr);
    EXPECT_EQ(d, (std::vector<double>{1, 2, 2}));
    EXPECT_EQ(z, (std::vector<double>{0, 0, 1, 0, 1, 0, 1, 0, 0}));
}

std::vector<double> build(Kind kind, const ReferenceSpectrum& c) {
    if (kind == Kind::Symmetric) return symmetric(c.n, c.seed);
    return graded_symmetric(c.n, c.seed, kind == Kind::GradedSymmetric ? 249 : 100);
}

TEST(SymmetricEigen, MatchesLapack) {
    for (Kind kind : {Kind::Symmetric, Kind::MildGradedSymmetric, Kind::GradedSymmetric}) {
        for (const ReferenceSpectrum* c : reference_cases(kind)) {
            const int64_t n = c->n;
            const std::vector<double> a = build(kind, *c);
            const double tol = 8 * n * eps * frobenius(a);
            int64_t ierr = 7;
            const std::vector<double> values = symmetric_values(a, n, &ierr);
            if (kind == Kind::GradedSymmetric && ierr != 0) {
                // Entries up to 1e150 make the unscaled square in the shift
                // overflow: a status, never wrong numbers.
                EXPECT_GT(ierr, 0);
            } else {
                ASSERT_EQ(ierr, 0) << "n " << n << " kind " << static_cast<int>(kind);
                EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
                for (int64_t i = 0; i < n; ++i) {
                    EXPECT_NEAR(values[i], c->re[i], tol) << n << " " << i;
                }
            }

            // With vectors: ascending, the same values, orthonormal columns
            // and a small residual.
            std::vector<double> d(n), e(n), z(n * n);
            symmetric_tridiag_accumulate(n, n, a.data(), d.data(), e.data(), z.data());
            tridiag_ql_vectors(n, n, d.data(), e.data(), z.data(), &ierr);
            ASSERT_EQ(ierr, 0) << "n " << n << " kind " << static_cast<int>(kind);
            for (int64_t i = 0; i < n; ++i) EXPECT_NEAR(d[i], c->re[i], tol) << n << " " << i;
            EXPECT_LT(orthogonality_defect(z, n, n), 16 * n * eps);
            double worst = 0.0;
            for (int64_t i = 0; i < n; ++i) {
                for (int64_t j = 0; j < n; ++j) {
                    double av = 0.0;
                    for (int64_t k = 0; k < n; ++k) av += a[i * n + k] * z[k * n + j];
                    worst = std::max(worst, std::fabs(av - z[i * n + j] * d[j]));
                }
            }
            EXPECT_LE(worst, tol) << "n " << n;
        }
    }
}

// A known spectrum with repeated eigenvalues: Q diag(1, 1, 1, 2, 2, 5) Q' with
// Q a Householder reflection.
TEST(SymmetricEigen, RepeatedEigenvalues) {
    const int64_t n = 6;
    const std::vector<double> lambda = {1, 1, 1, 2, 2, 5};
    const std::vector<double> v = {1, -2, 3, 0.5, -1, 2};
    double vv = 0.0;
    for (double x : v) vv += x * x;
    std::vector<double> q(n * n), a(n * n, 0.0);
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j < n; ++j) q[i * n + j] = (i == j) - 2.0 * v[i] * v[j] / vv;
    }
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j < n; ++j) {
            for (int64_t k = 0; k < n; ++k) a[i * n + j] += q[i * n + k] * lambda[k] * q[j * n + k];
        }
    }
    int64_t ierr = 1;
    const std::vector<double> values = symmetric_values(a, n, &ierr);
    ASSERT_EQ(ierr, 0);
    for (int64_t i = 0; i < n; ++i) EXPECT_NEAR(values[i], lambda[i], 32 * eps);
}

TEST(TridiagQl, NanAndInfinityEndInAStatus) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = HUGE_VAL;
    for (int64_t n : {2, 5, 20}) {
        for (int which = 0; which < 3; ++which) {
            std::vector<double> a = symmetric(n, 50 + n);
            if (which == 0) {
                std::fill(a.begin(), a.end(), nan);
            } else {
                a[(n - 1) * n] = which == 1 ? inf : nan; // one element of the last row
            }
            int64_t ierr = 0;
            std::vector<double> values = symmetric_values(a, n, &ierr);
            bool any_nan = false;
            for (double x : values) any_nan = any_nan || std::isnan(x);
            EXPECT_TRUE(ierr != 0 || any_nan) << "n " << n << " case " << which;

            std::vector<double> d(n), e(n), z(n * n);
            symmetric_tridiag_accumulate(n, n, a.data(), d.data(), e.data(), z.data());
            tridiag_ql_vectors(n, n, d.data(), e.data(), z.data(), &ierr);
            any_nan = false;
            for (double x : d) any_nan = any_nan || std::isnan(x);
            EXPECT_TRUE(ierr != 0 || any_nan) << "n " << n << " case " << which;
        }
    }
    // A NaN that reaches the last subdiagonal element defeats the search that
    // e(n) = 0 ends: the kernel says -1 instead of reading past the array.
    std::vector<double> d = {nan, 2, 3}, e2 = {0, 1, 1};
    int64_t ierr = 0;
    tridiag_ql_values(3, d.data(), e2.data(), &ierr);
    EXPECT_EQ(ierr, -1);
    std::vector<double> dv = {nan, 2, 3}, e = {0, 1, 1}, z = identity(3);
    tridiag_ql_vectors(3, 3, dv.data(), e.data(), z.data(), &ierr);
    EXPECT_NE(ierr, 0);

    // Against an infinite bound every subdiagonal element would look
    // negligible and the diagonal pass for eigenvalues: the eigenvalue being
    // sought fails instead.
    d = {1, inf, 3};
    e2 = {0, 0, 1};
    tridiag_ql_values(3, d.data(), e2.data(), &ierr);
    EXPECT_EQ(ierr, 2);
    dv = {1, inf, 3};
    e = {0, 0, 1};
    z = identity(3);
    tridiag_ql_vectors(3, 3, dv.data(), e.data(), z.data(), &ierr);
    EXPECT_EQ(ierr, 2);
}

// With a budget too small for any eigenvalue the kernels stop at the first
// one that needs iterating and report its index.
TEST(TridiagQl, ExhaustedBudgetReportsTheIndex) {
    const int64_t n = 8;
    const std::vector<double> a = symmetric(n, 99);
    Tridiagonal t = reduce(a, n);
    int64_t ierr = 0;
    std::vector<double> d = t.d, e2 = t.e2;
    tridiag_ql_values(n, d.data(), e2.data(), &ierr, 1);
    ASSERT_GT(ierr, 0);
    // The eigenvalues found before it are ascending.
    EXPECT_TRUE(std::is_sorted(d.begin(), d.begin() + (ierr - 1)));

    std::vector<double> dz(n), e(n), z(n * n);
    symmetric_tridiag_accumulate(n, n, a.data(), dz.data(), e.data(), z.data());
    tridiag_ql_vectors(n, n, dz.data(), e.data(), z.data(), &ierr, 1);
    EXPECT_GT(ierr, 0);
    EXPECT_LE(ierr, n);

    // The full budget converges on the same data.
    d = t.d;
    e2 = t.e2;
    tridiag_ql_values(n, d.data(), e2.data(), &ierr);
    EXPECT_EQ(ierr, 0);
}

} // namespace
