// The singular value decompositions of real (column-major) and complex (split
// row-major) matrices: closed forms, LAPACK's singular values, reconstruction
// and orthonormality of U and V, and the iteration limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "eigen/eigen_kernels.h"
#include "eigen_test_support.h"

namespace {

using namespace eigen_test;

struct RealSvd {
    int64_t n, p, ncu, mm;
    std::vector<double> s, e, u, v; // u n x ncu, v p x p, column-major
    int64_t info = 0;
    double u_at(int64_t i, int64_t j) const { return u[i + j * n]; }
    double v_at(int64_t i, int64_t j) const { return v[i + j * p]; }
};

// x is the n x p matrix in row-major order; dsvdc gets its column-major copy.
RealSvd real_svd(const std::vector<double>& x, int64_t n, int64_t p, int32_t job,
                 int64_t sweeps = 100) {
    RealSvd r{n, p, (job / 10) == 2 ? std::min(n, p) : n, std::min(n + 1, p), {}, {}, {}, {}};
    std::vector<double> xc(n * p), work(n);
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j < p; ++j) xc[i + j * n] = x[i * p + j];
    }
    r.s.assign(r.mm, 7.0);
    r.e.assign(p, 7.0);
    r.u.assign(n * r.ncu, 7.0);
    r.v.assign(p * p, 7.0);
    dsvdc(xc.data(), n, n, p, r.s.data(), r.e.data(), r.u.data(), n, r.v.data(), p, work.data(),
          job, &r.info, sweeps);
    return r;
}

struct ComplexSvd {
    int64_t n, p, ncu, mm;
    SplitMatrix u{0, 0}, v{0, 0};
    std::vector<double> s, e; // split: mm (p) real parts, then the imaginary parts
    int64_t info = 0;
};

ComplexSvd complex_svd(SplitMatrix x, int32_t job, int64_t sweeps = 100) {
    const int64_t n = x.rows, p = x.cols;
    ComplexSvd r{n,
                 p,
                 (job / 10) == 2 ? std::min(n, p) : n,
                 std::min(n + 1, p),
                 SplitMatrix(n, 1),
                 SplitMatrix(p, p),
                 {},
                 {},
                 0};
    r.u = SplitMatrix(n, r.ncu);
    r.v = SplitMatrix(p, p);
    r.s.assign(2 * r.mm, 7.0);
    r.e.assign(2 * p, 7.0);
    // x holds its real block then its imaginary block, as the engine's storage.
    std::vector<double> xs(x.re);
    xs.insert(xs.end(), x.im.begin(), x.im.end());
    std::vector<double> us(2 * n * r.ncu, 7.0), vs(2 * p * p, 7.0), work(2 * n);
    zsvdc(xs.data(), n, p, r.s.data(), r.e.data(), us.data(), vs.data(), work.data(), job, &r.info,
          sweeps);
    std::copy(us.begin(), us.begin() + n * r.ncu, r.u.re.begin());
    std::copy(us.begin() + n * r.ncu, us.end(), r.u.im.begin());
    std::copy(vs.begin(), vs.begin() + p * p, r.v.re.begin());
    std::copy(vs.begin() + p * p, vs.end(), r.v.im.begin());
    return r;
}

TEST(Svd, OneByOne) {
    RealSvd r = real_svd({-3.0}, 1, 1, 11);
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.s[0], 3.0);
    EXPECT_EQ(r.u[0], 1.0);
    EXPECT_EQ(r.v[0], -1.0);

    SplitMatrix x(1, 1);
    x.set(0, 0, {-3.0, 0.0});
    ComplexSvd c = complex_svd(x, 11);
    EXPECT_EQ(c.info, 0);
    EXPECT_EQ(c.s[0], 3.0);
    EXPECT_EQ(c.s[1], 0.0);
    EXPECT_EQ(c.u.at(0, 0), cplx(-1.0, 0.0));
    EXPECT_EQ(c.v.at(0, 0), cplx(1.0, 0.0));

    x.set(0, 0, {0.0, 1.0});
    c = complex_svd(x, 11);
    EXPECT_EQ(c.s[0], 1.0);
    EXPECT_EQ(c.u.at(0, 0), cplx(0.0, 1.0));
    EXPECT_EQ(c.v.at(0, 0), cplx(1.0, 0.0));
}

TEST(Svd, DiagonalTwoByTwo) {
    RealSvd r = real_svd({1, 0, 0, 3}, 2, 2, 11);
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.s, (std::vector<double>{3, 1}));
    EXPECT_EQ(r.e, (std::vector<double>{0, 0}));
    // U = V = [[0, -1], [1, 0]] by rows.
    for (const std::vector<double>* m : {&r.u, &r.v}) {
        EXPECT_EQ((*m)[0 + 0 * 2], 0.0);
        EXPECT_EQ((*m)[0 + 1 * 2], -1.0);
        EXPECT_EQ((*m)[1 + 0 * 2], 1.0);
        EXPECT_EQ((*m)[1 + 1 * 2], 0.0);
    }

    // The complex kernel moves the signs into U: U = V = [[0, 1], [1, 0]].
    SplitMatrix x(2, 2);
    x.re = {1, 0, 0, 3};
    ComplexSvd c = complex_svd(x, 11);
    EXPECT_EQ(c.info, 0);
    EXPECT_EQ(c.s, (std::vector<double>{3, 1, 0, 0}));
    for (const SplitMatrix* m : {&c.u, &c.v}) {
        EXPECT_EQ(m->re, (std::vector<double>{0, 1, 1, 0}));
        for (double im : m->im) EXPECT_EQ(im, 0.0);
    }
}

TEST(Svd, ShapesAndJobs) {
    // 1 x 2 with job 0: two values in s, the second 0.
    RealSvd r = real_svd({3, 4}, 1, 2, 0);
    EXPECT_EQ(r.info, 0);
    ASSERT_EQ(r.s.size(), 2u);
    EXPECT_NEAR(r.s[0], 5.0, 4 * eps);
    EXPECT_EQ(r.s[1], 0.0);
    EXPECT_EQ(r.u, std::vector<double>(1, 7.0)); // not referenced with job 0
    SplitMatrix x(1, 2);
    x.re = {3, 4};
    ComplexSvd c = complex_svd(x, 0);
    EXPECT_NEAR(c.s[0], 5.0, 4 * eps);
    EXPECT_EQ(c.s[1], 0.0);

    // The zero matrix: zero values, the first nct = min(n - 1, p) negative;
    // identities for U and V.
    r = real_svd(std::vector<double>(12, 0.0), 3, 4, 11);
    EXPECT_EQ(r.info, 0);
    for (int64_t i = 0; i < r.mm; ++i) {
        EXPECT_EQ(r.s[i], 0.0);
        EXPECT_EQ(std::signbit(r.s[i]), i < 2) << i;
    }
    EXPECT_EQ(r.u, identity(3));
    EXPECT_EQ(r.v, identity(4));
    c = complex_svd(SplitMatrix(3, 4), 11);
    EXPECT_EQ(c.info, 0);
    EXPECT_EQ(c.u.re, identity(3));
    EXPECT_EQ(c.v.re, identity(4));

    // Equal singular values keep their order: the exchange test is strict.
    r = real_svd({2, 0, 0, 0, 2, 0, 0, 0, 2}, 3, 3, 11);
    EXPECT_EQ(r.s, (std::vector<double>{2, 2, 2}));
    for (int64_t i = 0; i < 3; ++i) EXPECT_EQ(std::fabs(r.u_at(i, i)), 1.0);
}

// X = U diag(s) V^H within n eps ||X||; orthonormal U and V; s descending and
// non-negative and equal to LAPACK's.
TEST(Svd, MatchesLapackAndReconstructs) {
    for (Kind kind : {Kind::RealSingular, Kind::ComplexSingular}) {
        for (const ReferenceSpectrum* ref : reference_cases(kind)) {
            const int64_t n = ref->n, p = ref->p, k = std::min(n, p);
            for (int32_t job : {0, 11, 21}) {
                SplitMatrix x = complex_rect(n, p, ref->seed);
                std::vector<double> s;
                int64_t info = 0, ncu = 0;
                std::vector<cplx> u, v; // u(i, j) at i * ncu + j, v(i, j) at i * p + j
                if (kind == Kind::RealSingular) {
                    x.re = real_rect(n, p, ref->seed);
                    std::fill(x.im.begin(), x.im.end(), 0.0);
                    const RealSvd r = real_svd(x.re, n, p, job);
                    info = r.info;
                    ncu = r.ncu;
                    s = r.s;
                    for (int64_t i = 0; i < n; ++i) {
                        for (int64_t j = 0; j < ncu; ++j) u.emplace_back(r.u_at(i, j));
                    }
                    for (int64_t i = 0; i < p; ++i) {
                        for (int64_t j = 0; j < p; ++j) v.emplace_back(r.v_at(i, j));
                    }
                } else {
                    const ComplexSvd r = complex_svd(x, job);
                    info = r.info;
                    ncu = r.ncu;
                    s.assign(r.s.begin(), r.s.begin() + r.mm);
                    for (int64_t i = r.mm; i < 2 * r.mm; ++i) EXPECT_EQ(r.s[i], 0.0);
                    for (int64_t i = 0; i < n; ++i) {
                        for (int64_t j = 0; j < ncu; ++j) u.push_back(r.u.at(i, j));
                    }
                    for (int64_t i = 0; i < p; ++i) {
                        for (int64_t j = 0; j < p; ++j) v.push_back(r.v.at(i, j));
                    }
                }
                ASSERT_EQ(info, 0) << n << "x" << p << " job " << job;
                const double norm = frobenius(x);
                const double tol = 16 * std::max(n, p) * eps * std::max(norm, 1.0);
                for (int64_t i = 0; i < k; ++i) {
                    EXPECT_NEAR(s[i], ref->re[i], tol) << n << "x" << p << " " << i;
                    EXPECT_GE(s[i], 0.0);
                    if (i > 0) {
                        EXPECT_GE(s[i - 1], s[i]);
                    }
                }
                if (job == 0) continue;
                // Orthonormal columns.
                for (int64_t a = 0; a < ncu; ++a) {
                    for (int64_t b = 0; b < ncu; ++b) {
                        cplx g = 0.0;
                        for (int64_t i = 0; i < n; ++i)
                            g += std::conj(u[i * ncu + a]) * u[i * ncu + b];
                        EXPECT_LT(std::abs(g - (a == b ? 1.0 : 0.0)), tol) << "U " << a << b;
                    }
                }
                for (int64_t a = 0; a < p; ++a) {
                    for (int64_t b = 0; b < p; ++b) {
                        cplx g = 0.0;
                        for (int64_t i = 0; i < p; ++i) g += std::conj(v[i * p + a]) * v[i * p + b];
                        EXPECT_LT(std::abs(g - (a == b ? 1.0 : 0.0)), tol) << "V " << a << b;
                    }
                }
                // Reconstruction from the first k columns.
                double worst = 0.0;
                for (int64_t i = 0; i < n; ++i) {
                    for (int64_t j = 0; j < p; ++j) {
                        cplx t = 0.0;
                        for (int64_t l = 0; l < k; ++l) {
                            t += u[i * ncu + l] * s[l] * std::conj(v[j * p + l]);
                        }
                        worst = std::max(worst, std::abs(t - x.at(i, j)));
                    }
                }
                EXPECT_LE(worst, tol) << n << "x" << p << " job " << job;
            }
        }
    }
}

// With no sweep allowed the kernels stop right after the bidiagonalisation
// (and, for the complex kernel, the scaling that makes it real): then
// U^H X V is the bidiagonal matrix held in s and e.
TEST(Svd, BidiagonalFormIsASimilarity) {
    for (auto [n, p] : {std::pair<int64_t, int64_t>{3, 3}, {5, 5}, {5, 3}, {3, 5}}) {
        for (bool complex : {false, true}) {
            SplitMatrix x = complex_rect(n, p, 800 + 10 * n + p);
            std::vector<cplx> u, v, s, e;
            int64_t info = 0, mm = std::min(n + 1, p);
            if (!complex) {
                std::fill(x.im.begin(), x.im.end(), 0.0);
                const RealSvd r = real_svd(x.re, n, p, 11, 0);
                info = r.info;
                for (int64_t i = 0; i < n * n; ++i) u.emplace_back(r.u_at(i / n, i % n));
                for (int64_t i = 0; i < p * p; ++i) v.emplace_back(r.v_at(i / p, i % p));
                for (int64_t i = 0; i < mm; ++i) s.emplace_back(r.s[i]);
                for (int64_t i = 0; i < p; ++i) e.emplace_back(r.e[i]);
            } else {
                const ComplexSvd r = complex_svd(x, 11, 0);
                info = r.info;
                for (int64_t i = 0; i < n * n; ++i) u.push_back(r.u.at(i / n, i % n));
                for (int64_t i = 0; i < p * p; ++i) v.push_back(r.v.at(i / p, i % p));
                for (int64_t i = 0; i < mm; ++i) s.emplace_back(r.s[i], r.s[mm + i]);
                for (int64_t i = 0; i < p; ++i) e.emplace_back(r.e[i], r.e[p + i]);
                for (int64_t i = 0; i < mm; ++i) {
                    EXPECT_EQ(s[i].imag(), 0.0);
                    EXPECT_EQ(e[i].imag(), 0.0);
                }
            }
            EXPECT_EQ(info, mm);
            const double tol = 16 * std::max(n, p) * eps * frobenius(x);
            for (int64_t i = 0; i < n; ++i) {
                for (int64_t j = 0; j < p; ++j) {
                    cplx b = 0.0;
                    for (int64_t k = 0; k < n; ++k) {
                        for (int64_t l = 0; l < p; ++l) {
                            b += std::conj(u[k * n + i]) * x.at(k, l) * v[l * p + j];
                        }
                    }
                    cplx expected = 0.0;
                    if (j == i && i < mm) expected = s[i];
                    if (j == i + 1 && i < mm) expected = e[i];
                    EXPECT_LT(std::abs(b - expected), tol)
                        << (complex ? "complex " : "real ") << n << "x" << p << " (" << i << ", "
                        << j << ")";
                }
            }
        }
    }
}

// With a reduced sweep limit the kernels stop with info = the order still
// unreduced; the values below it have converged to singular values.
TEST(Svd, IterationLimitReportsTheOrder) {
    const int64_t n = 8, p = 6;
    const std::vector<double> x = real_rect(n, p, 515);
    const RealSvd full = real_svd(x, n, p, 11);
    ASSERT_EQ(full.info, 0);
    EXPECT_EQ(real_svd(x, n, p, 11, 0).info, p);
    const RealSvd part = real_svd(x, n, p, 11, 1);
    ASSERT_GT(part.info, 0);
    ASSERT_LE(part.info, p);
    for (int64_t i = part.info; i < p; ++i) {
        double nearest = HUGE_VAL;
        for (double s : full.s) nearest = std::min(nearest, std::fabs(s - part.s[i]));
        EXPECT_LT(nearest, 64 * n * eps * frobenius(x)) << i;
    }
    SplitMatrix cx = complex_rect(n, p, 516);
    EXPECT_EQ(complex_svd(cx, 11, 0).info, p);
    EXPECT_GT(complex_svd(cx, 0, 1).info, 0);
}

// A matrix of NaNs once made the deflation of a negligible last value repeat
// without end (no sweep, so no count): every pass is bounded now.
TEST(Svd, NanAndInfinityEndInAStatus) {
    for (int which = 0; which < 2; ++which) {
        for (int64_t n : {3, 9}) {
            std::vector<double> x = real_rect(n, n - 1, 60 + n);
            SplitMatrix cx = complex_rect(n, n - 1, 60 + n);
            if (which == 0) {
                std::fill(x.begin(), x.end(), std::numeric_limits<double>::quiet_NaN());
                std::fill(cx.im.begin(), cx.im.end(), std::numeric_limits<double>::quiet_NaN());
            } else {
                x[n] = HUGE_VAL;
                cx.re[n] = -HUGE_VAL;
            }
            for (int32_t job : {0, 11}) {
                const RealSvd r = real_svd(x, n, n - 1, job);
                bool finite = true;
                for (double s : r.s) finite = finite && std::isfinite(s);
                EXPECT_TRUE(r.info != 0 || !finite) << which << " " << n << " " << job;
                const ComplexSvd c = complex_svd(cx, job);
                finite = true;
                for (double s : c.s) finite = finite && std::isfinite(s);
                EXPECT_TRUE(c.info != 0 || !finite) << which << " " << n << " " << job;
            }
        }
    }
}

} // namespace
