// Real general matrices: the elimination to Hessenberg form and its
// accumulation, the double-shift QR kernels with and without vectors, and the
// unpacking of real-form eigenvectors into split complex form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "eigen/eigen_kernels.h"
#include "eigen_test_support.h"

namespace {

using namespace eigen_test;

// Eigenvalues of the real n x n a by elimination and the values kernel.
std::vector<cplx> general_values(std::vector<double> a, int64_t n, int64_t* ierr,
                                 int64_t budget = 60) {
    std::vector<int64_t> pivots(n, -1);
    std::vector<double> wr(n), wi(n);
    hessenberg_eliminate(n, n, 1, n, a.data(), pivots.data());
    hessenberg_qr_values(n, n, 1, n, a.data(), wr.data(), wi.data(), ierr, budget);
    std::vector<cplx> w;
    for (int64_t i = 0; i < n; ++i) w.emplace_back(wr[i], wi[i]);
    return w;
}

struct Eigensystem {
    std::vector<double> wr, wi, vr, vi; // eigenvector j in column j of vr + i vi
    int64_t ierr = 0;
};

Eigensystem general_vectors(std::vector<double> a, int64_t n, int64_t budget = 60) {
    Eigensystem s{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n * n),
                  std::vector<double>(n * n)};
    std::vector<int64_t> pivots(n, -1);
    hessenberg_eliminate(n, n, 1, n, a.data(), pivots.data());
    hessenberg_accumulate(n, n, 1, n, a.data(), pivots.data(), s.vr.data());
    hessenberg_qr_vectors(n, n, 1, n, a.data(), s.wr.data(), s.wi.data(), s.vr.data(), &s.ierr,
                          budget);
    if (s.ierr == 0) unpack_complex_eigenvectors(s.wi.data(), s.vr.data(), s.vi.data(), n);
    return s;
}

// max |A V - V diag(w)| over all elements, and the largest |V| element.
double residual(const std::vector<double>& a, int64_t n, const Eigensystem& s, double* vmax) {
    double worst = 0.0;
    *vmax = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j < n; ++j) {
            cplx av = 0.0;
            for (int64_t k = 0; k < n; ++k)
                av += a[i * n + k] * cplx(s.vr[k * n + j], s.vi[k * n + j]);
            const cplx v(s.vr[i * n + j], s.vi[i * n + j]);
            worst = std::max(worst, std::abs(av - v * cplx(s.wr[j], s.wi[j])));
            *vmax = std::max(*vmax, std::abs(v));
        }
    }
    return worst;
}

TEST(HessenbergEliminate, ThreeByThreeClosedForm) {
    std::vector<double> a = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    const std::vector<double> original = a;
    std::vector<int64_t> pivots = {-5, -5, -5};
    hessenberg_eliminate(3, 3, 1, 3, a.data(), pivots.data());
    EXPECT_EQ(pivots[0], -5); // position of m = 1, never written
    EXPECT_EQ(pivots[1], 3);
    const double expected[] = {1, 29.0 / 7, 2, 7, 102.0 / 7, 8, 4.0 / 7, 26.0 / 49, 3.0 / 7};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(a[k], expected[k], 1e-14) << k;

    std::vector<double> z(9, -1.0);
    hessenberg_accumulate(3, 3, 1, 3, a.data(), pivots.data(), z.data());
    const double ez[] = {1, 0, 0, 0, 4.0 / 7, 1, 0, 1, 0};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(z[k], ez[k], 1e-15) << k;
    // A z = z H, with H the Hessenberg part.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double az = 0.0, zh = 0.0;
            for (int k = 0; k < 3; ++k) {
                az += original[i * 3 + k] * z[k * 3 + j];
                if (k <= j + 1) zh += z[i * 3 + k] * a[k * 3 + j];
            }
            EXPECT_NEAR(az, zh, 1e-13) << i << ", " << j;
        }
    }
}

TEST(HessenbergEliminate, NothingToDo) {
    // An upper Hessenberg matrix comes back unchanged with no exchanges.
    std::vector<double> h = {1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 1, 2, 0, 0, 3, 4};
    const std::vector<double> h0 = h;
    std::vector<int64_t> pivots(4, -5);
    hessenberg_eliminate(4, 4, 1, 4, h.data(), pivots.data());
    EXPECT_EQ(h, h0);
    EXPECT_EQ(pivots, (std::vector<int64_t>{-5, 2, 3, -5}));
    std::vector<double> z(16, 9.0);
    hessenberg_accumulate(4, 4, 1, 4, h.data(), pivots.data(), z.data());
    EXPECT_EQ(z, identity(4));

    // An active block of order 2 (igh - low < 2): nothing at all.
    std::vector<double> a = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<double> a0 = a;
    std::vector<int64_t> none(3, -5);
    hessenberg_eliminate(3, 3, 2, 3, a.data(), none.data());
    EXPECT_EQ(a, a0);
    EXPECT_EQ(none, (std::vector<int64_t>(3, -5)));
    z.assign(9, 4.0);
    hessenberg_accumulate(3, 3, 2, 3, a.data(), none.data(), z.data());
    EXPECT_EQ(z, identity(3));
}

TEST(HessenbergEliminate, EqualMagnitudesKeepTheUpperRow) {
    std::vector<double> a = {1, 1, 1, 2, 1, 0, -2, 0, 1};
    std::vector<int64_t> pivots(3, -5);
    hessenberg_eliminate(3, 3, 1, 3, a.data(), pivots.data());
    EXPECT_EQ(pivots[1], 2);
    EXPECT_EQ(a[2 * 3 + 0], -1.0); // the multiplier -2 / 2
}

TEST(HessenbergEliminate, RandomSimilarity) {
    for (int64_t n : {5, 12}) {
        const std::vector<double> a = real_general(n, 300 + n);
        std::vector<double> h = a, z(n * n);
        std::vector<int64_t> pivots(n);
        hessenberg_eliminate(n, n, 1, n, h.data(), pivots.data());
        hessenberg_accumulate(n, n, 1, n, h.data(), pivots.data(), z.data());
        const double tol = 8 * n * eps * frobenius(a) * frobenius(z);
        for (int64_t i = 0; i < n; ++i) {
            for (int64_t j = 0; j < n; ++j) {
                double az = 0.0, zh = 0.0;
                for (int64_t k = 0; k < n; ++k) {
                    az += a[i * n + k] * z[k * n + j];
                    if (k <= j + 1) zh += z[i * n + k] * h[k * n + j];
                }
                EXPECT_NEAR(az, zh, tol) << n << ": " << i << ", " << j;
            }
        }
    }
}

TEST(HessenbergQr, SmallClosedForms) {
    int64_t ierr = 5;
    // n = 1.
    std::vector<double> h1 = {-2.5}, wr(1), wi(1, 7.0), z1 = {3.0};
    hessenberg_qr_vectors(1, 1, 1, 1, h1.data(), wr.data(), wi.data(), z1.data(), &ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(wr[0], -2.5);
    EXPECT_EQ(wi[0], 0.0);
    EXPECT_EQ(z1[0], 3.0);

    // The zero matrix: zero eigenvalues, z returned as given.
    std::vector<double> h0(9, 0.0), w3r(3, 1.0), w3i(3, 1.0), z3 = identity(3);
    hessenberg_qr_vectors(3, 3, 1, 3, h0.data(), w3r.data(), w3i.data(), z3.data(), &ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(w3r, std::vector<double>(3, 0.0));
    EXPECT_EQ(w3i, std::vector<double>(3, 0.0));
    EXPECT_EQ(z3, identity(3));

    // [[2, 1], [1, 2]]: 3 and 1.
    std::vector<double> h = {2, 1, 1, 2}, w2r(2), w2i(2), z = identity(2);
    hessenberg_qr_vectors(2, 2, 1, 2, h.data(), w2r.data(), w2i.data(), z.data(), &ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(w2r[0], 3.0, 4 * eps);
    EXPECT_NEAR(w2r[1], 1.0, 4 * eps);
    EXPECT_EQ(w2i, std::vector<double>(2, 0.0));
    const double r = 1.0 / std::sqrt(2.0);
    const double ez[] = {r, -r, r, r};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(z[k], ez[k], 4 * eps) << k;
    h = {2, 1, 1, 2};
    hessenberg_qr_values(2, 2, 1, 2, h.data(), w2r.data(), w2i.data(), &ierr);
    EXPECT_NEAR(w2r[0], 3.0, 4 * eps);
    EXPECT_NEAR(w2r[1], 1.0, 4 * eps);

    // [[0, -1], [1, 0]]: the pair +-i, the positive imaginary part first, and
    // the eigenvector (-1, i) of i in real form.
    h = {0, -1, 1, 0};
    z = identity(2);
    hessenberg_qr_vectors(2, 2, 1, 2, h.data(), w2r.data(), w2i.data(), z.data(), &ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(w2r, std::vector<double>(2, 0.0));
    EXPECT_EQ(w2i, (std::vector<double>{1.0, -1.0}));
    EXPECT_EQ(z, (std::vector<double>{-1, 0, 0, 1}));
    std::vector<double> zi(4, 5.0);
    unpack_complex_eigenvectors(w2i.data(), z.data(), zi.data(), 2);
    EXPECT_EQ(z, (std::vector<double>{-1, -1, 0, 0}));
    EXPECT_EQ(zi, (std::vector<double>{0, -0.0, 1, -1}));
    EXPECT_TRUE(std::signbit(zi[1]));
}

// Below the first subdiagonal h may hold anything; rows and columns outside
// low..igh keep their diagonal elements as eigenvalues.
TEST(HessenbergQr, IgnoresBelowSubdiagonalAndIsolatedRows) {
    const int64_t n = 5;
    std::vector<double> h = real_general(n, 77);
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j + 1 < i; ++j) h[i * n + j] = 0.0;
    }
    std::vector<double> g = h;
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j + 1 < i; ++j) g[i * n + j] = 1e3 * (i + j);
    }
    std::vector<double> wr(n), wi(n), gr(n), gi(n);
    int64_t ierr = 1, gerr = 1;
    hessenberg_qr_values(n, n, 1, n, h.data(), wr.data(), wi.data(), &ierr);
    hessenberg_qr_values(n, n, 1, n, g.data(), gr.data(), gi.data(), &gerr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(gerr, 0);
    EXPECT_EQ(wr, gr);
    EXPECT_EQ(wi, gi);

    // Upper triangular outside rows and columns 2..4.
    std::vector<double> t = real_general(n, 78);
    for (int64_t j = 0; j < n; ++j) {
        if (j > 0) t[j * n + 0] = 0.0;
        if (j < n - 1) t[(n - 1) * n + j] = 0.0;
    }
    for (int64_t j = 0; j + 1 < 3; ++j) t[3 * n + j] = 0.0;
    const std::vector<double> t0 = t;
    std::vector<double> z = identity(n);
    hessenberg_qr_vectors(n, n, 2, n - 1, t.data(), wr.data(), wi.data(), z.data(), &ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(wr[0], t0[0]);
    EXPECT_EQ(wr[n - 1], t0[n * n - 1]);
    EXPECT_EQ(wi[0], 0.0);
    EXPECT_EQ(wi[n - 1], 0.0);
    std::vector<double> zi(n * n);
    unpack_complex_eigenvectors(wi.data(), z.data(), zi.data(), n);
    double vmax = 0.0;
    const Eigensystem s{wr, wi, z, zi, 0};
    const double res = residual(t0, n, s, &vmax);
    EXPECT_LE(res, 64 * n * eps * frobenius(t0) * vmax);
}

TEST(HessenbergQr, MatchesLapack) {
    for (Kind kind : {Kind::RealGeneral, Kind::GradedGeneral}) {
        for (const ReferenceSpectrum* c : reference_cases(kind)) {
            const int64_t n = c->n;
            const std::vector<double> a =
                kind == Kind::RealGeneral ? real_general(n, c->seed) : graded_general(n, c->seed);
            const double tol = 16 * n * eps * frobenius(a);
            int64_t ierr = 3;
            const std::vector<cplx> w = general_values(a, n, &ierr);
            ASSERT_EQ(ierr, 0) << "n " << n;
            expect_same_spectrum(w, reference_values(*c), tol);
            // A pair stands with its positive imaginary part first.
            for (int64_t i = 0; i < n; ++i) {
                if (w[i].imag() > 0) {
                    ASSERT_LT(i + 1, n);
                    EXPECT_EQ(w[i + 1], std::conj(w[i]));
                    ++i;
                } else {
                    EXPECT_EQ(w[i].imag(), 0.0);
                }
            }
            if (kind != Kind::RealGeneral) continue;
            const Eigensystem s = general_vectors(a, n);
            ASSERT_EQ(s.ierr, 0);
            std::vector<cplx> wv;
            for (int64_t i = 0; i < n; ++i) wv.emplace_back(s.wr[i], s.wi[i]);
            expect_same_spectrum(wv, reference_values(*c), tol);
            double vmax = 0.0;
            const double res = residual(a, n, s, &vmax);
            EXPECT_LE(res, tol * vmax) << "n " << n;
        }
    }
}

// Known spectra: conjugate pairs, a repeated eigenvalue and a Jordan block,
// each hidden by the similarity of a Householder reflection Q (Q = Q' = Q^-1).
std::vector<double> hide(const std::vector<double>& b, int64_t n) {
    std::vector<double> v(n), q(n * n), qb(n * n, 0.0), a(n * n, 0.0);
    double vv = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        v[i] = 1.0 + 0.5 * i * (i % 2 ? -1 : 1);
        vv += v[i] * v[i];
    }
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j < n; ++j) q[i * n + j] = (i == j) - 2.0 * v[i] * v[j] / vv;
    }
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j < n; ++j) {
            for (int64_t k = 0; k < n; ++k) qb[i * n + j] += q[i * n + k] * b[k * n + j];
        }
    }
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j < n; ++j) {
            for (int64_t k = 0; k < n; ++k) a[i * n + j] += qb[i * n + k] * q[k * n + j];
        }
    }
    return a;
}

TEST(HessenbergQr, KnownSpectra) {
    // Blocks [[a, b], [-b, a]] have the eigenvalues a +- bi.
    const int64_t n = 6;
    std::vector<double> b(n * n, 0.0);
    const double blocks[][2] = {{1.0, 2.0}, {-0.5, 0.25}};
    for (int k = 0; k < 2; ++k) {
        b[(2 * k) * n + 2 * k] = b[(2 * k + 1) * n + 2 * k + 1] = blocks[k][0];
        b[(2 * k) * n + 2 * k + 1] = blocks[k][1];
        b[(2 * k + 1) * n + 2 * k] = -blocks[k][1];
    }
    b[4 * n + 4] = 3.0;
    b[5 * n + 5] = 3.0; // a repeated real eigenvalue
    b[0 * n + 5] = 0.75;
    const std::vector<double> a = hide(b, n);
    const std::vector<cplx> expected = {{1, 2}, {1, -2}, {-0.5, 0.25}, {-0.5, -0.25}, 3, 3};
    int64_t ierr = 1;
    expect_same_spectrum(general_values(a, n, &ierr), expected, 64 * n * eps * frobenius(a));
    EXPECT_EQ(ierr, 0);
    const Eigensystem s = general_vectors(a, n);
    ASSERT_EQ(s.ierr, 0);
    double vmax = 0.0;
    const double res = residual(a, n, s, &vmax);
    EXPECT_LE(res, 64 * n * eps * frobenius(a) * vmax);

    // A Jordan block of order 4: the computed eigenvalues scatter by about
    // (eps ||A||)^(1/4) around 2, and still come out.
    std::vector<double> j(16, 0.0);
    for (int i = 0; i < 4; ++i) {
        j[i * 4 + i] = 2.0;
        if (i < 3) j[i * 4 + i + 1] = 1.0;
    }
    const std::vector<cplx> jw = general_values(hide(j, 4), 4, &ierr);
    EXPECT_EQ(ierr, 0);
    for (const cplx& w : jw) EXPECT_LT(std::abs(w - 2.0), 1e-3);
}

// The cyclic permutation matrix stalls the standard shifts (it is orthogonal,
// so a QR step returns it unchanged): within ten iterations nothing converges,
// and the exceptional shift of the 11th moves it. Its eigenvalues are the n-th
// roots of 1.
TEST(HessenbergQr, CyclicPermutationNeedsTheExceptionalShift) {
    for (int64_t n : {5, 10}) {
        std::vector<double> a(n * n, 0.0);
        for (int64_t i = 0; i < n; ++i) a[((i + 1) % n) * n + i] = 1.0;
        std::vector<cplx> roots;
        for (int64_t k = 0; k < n; ++k) roots.push_back(std::polar(1.0, 2.0 * M_PI * k / n));
        int64_t ierr = 1;
        expect_same_spectrum(general_values(a, n, &ierr), roots, 64 * n * eps);
        EXPECT_EQ(ierr, 0);
        general_values(a, n, &ierr, 10 / n); // a budget of ten iterations in all
        EXPECT_EQ(ierr, n);
        const Eigensystem s = general_vectors(a, n);
        ASSERT_EQ(s.ierr, 0);
        double vmax = 0.0;
        const double res = residual(a, n, s, &vmax);
        EXPECT_LE(res, 64 * n * eps * vmax);
    }
}

// With a reduced budget the kernels stop at the eigenvalue being sought; the
// ones above it are final, equal to those of a full run.
TEST(HessenbergQr, ExhaustedBudgetReportsTheIndex) {
    const int64_t n = 9;
    const std::vector<double> a = real_general(n, 4242);
    int64_t full_err = 1, ierr = 0;
    const std::vector<cplx> full = general_values(a, n, &full_err);
    ASSERT_EQ(full_err, 0);
    for (int64_t budget : {0, 1}) {
        const std::vector<cplx> part = general_values(a, n, &ierr, budget);
        ASSERT_GT(ierr, 0) << budget;
        ASSERT_LE(ierr, n);
        for (int64_t i = ierr; i < n; ++i) EXPECT_EQ(part[i], full[i]) << budget << " " << i;
    }
    // Budget 0: no iteration at all, so the failure is at igh = n.
    general_values(a, n, &ierr, 0);
    EXPECT_EQ(ierr, n);
    EXPECT_GT(general_vectors(a, n, 1).ierr, 0);
}

TEST(HessenbergQr, NanAndInfinityEndInAStatus) {
    for (int64_t n : {3, 10}) {
        for (int which = 0; which < 2; ++which) {
            std::vector<double> a = real_general(n, 900 + n);
            if (which == 0) {
                std::fill(a.begin(), a.end(), std::numeric_limits<double>::quiet_NaN());
            } else {
                a[n * (n / 2) + 1] = HUGE_VAL;
            }
            int64_t ierr = 0;
            const std::vector<cplx> w = general_values(a, n, &ierr);
            bool finite = true;
            for (const cplx& x : w)
                finite = finite && std::isfinite(x.real()) && std::isfinite(x.imag());
            EXPECT_TRUE(ierr > 0 || !finite) << n << " " << which;
            EXPECT_NE(general_vectors(a, n).ierr, 0) << n << " " << which;
        }
    }
    // An infinity on the diagonal fails at once at igh, where it would
    // otherwise make every subdiagonal element negligible and pass the
    // diagonal off as eigenvalues.
    std::vector<double> h = {1, 2, 3, 4, HUGE_VAL, 5, 0, 6, 7}, wr(3), wi(3), z = identity(3);
    int64_t ierr = 0;
    hessenberg_qr_values(3, 3, 1, 3, h.data(), wr.data(), wi.data(), &ierr);
    EXPECT_EQ(ierr, 3);
    h = {1, 2, 3, 4, HUGE_VAL, 5, 0, 6, 7};
    hessenberg_qr_vectors(3, 3, 1, 3, h.data(), wr.data(), wi.data(), z.data(), &ierr);
    EXPECT_EQ(ierr, 3);
}

TEST(UnpackComplexEigenvectors, Layouts) {
    // All real: zr unchanged, zi zero.
    std::vector<double> wi = {0, 0}, zr = {1, 2, 3, 4}, zi(4, 9.0);
    unpack_complex_eigenvectors(wi.data(), zr.data(), zi.data(), 2);
    EXPECT_EQ(zr, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(zi, std::vector<double>(4, 0.0));

    // One pair in a 2 x 2: columns u = (1, 3), v = (2, 4) become u + iv, u - iv.
    wi = {0.5, -0.5};
    unpack_complex_eigenvectors(wi.data(), zr.data(), zi.data(), 2);
    EXPECT_EQ(zr, (std::vector<double>{1, 1, 3, 3}));
    EXPECT_EQ(zi, (std::vector<double>{2, -2, 4, -4}));

    // 4 x 4 with two pairs, and a NaN imaginary part that counts as the first
    // of a pair.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double first : {1.0, nan}) {
        std::vector<double> w4 = {first, -1, 2, -2}, r4(16), i4(16);
        for (int k = 0; k < 16; ++k) r4[k] = k;
        unpack_complex_eigenvectors(w4.data(), r4.data(), i4.data(), 4);
        for (int row = 0; row < 4; ++row) {
            for (int pair = 0; pair < 2; ++pair) {
                const double u = row * 4 + 2 * pair, v = u + 1;
                EXPECT_EQ(r4[row * 4 + 2 * pair], u);
                EXPECT_EQ(r4[row * 4 + 2 * pair + 1], u);
                EXPECT_EQ(i4[row * 4 + 2 * pair], v);
                EXPECT_EQ(i4[row * 4 + 2 * pair + 1], -v);
            }
        }
    }
    // n < 1 touches nothing.
    unpack_complex_eigenvectors(nullptr, nullptr, nullptr, 0);
}

// A 2 x 2 rotation by t through the whole chain: eigenvalues cos t +- i sin t
// and the eigenvectors (1, -+i) up to a common complex factor.
TEST(UnpackComplexEigenvectors, RotationMatrix) {
    const double t = 0.3, c = std::cos(t), s = std::sin(t);
    const Eigensystem e = general_vectors({c, -s, s, c}, 2);
    ASSERT_EQ(e.ierr, 0);
    EXPECT_NEAR(e.wr[0], c, 4 * eps);
    EXPECT_NEAR(e.wi[0], s, 4 * eps);
    EXPECT_EQ(e.wi[1], -e.wi[0]);
    for (int j = 0; j < 2; ++j) {
        const cplx x0(e.vr[j], e.vi[j]), x1(e.vr[2 + j], e.vi[2 + j]);
        const cplx ratio = x1 / x0; // -i for the eigenvalue c + is, +i for its conjugate
        EXPECT_NEAR(ratio.real(), 0.0, 4 * eps);
        EXPECT_NEAR(ratio.imag(), j == 0 ? -1.0 : 1.0, 4 * eps);
    }
}

} // namespace
