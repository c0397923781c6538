// Complex general matrices: the principal complex square root, the unitary
// reduction to Hessenberg form and the complex QR kernels with and without
// vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "eigen/eigen_kernels.h"
#include "eigen_test_support.h"

namespace {

using namespace eigen_test;

// Checks the complex eigenvalue chain on seeded random matrices and small exact ones. A matrix is
// first reduced to Hessenberg form, then QR steps give its eigenvalues, or eigenvalues and
// vectors; the two helpers below run these calls in that order. The kernels overwrite their input,
// so the helpers take matrices by value and the caller's original stays available for the residual
// A V - V diag(w). Kernel indices and ierr count from 1, the C++ arrays from 0.
SplitMatrix complex_general(int64_t n, uint64_t seed) {
    return complex_rect(n, n, seed);
}

// Passes low = 1 and igh = n, so the whole matrix is active without balancing. The reflection data
// in ortr and orti is dropped, as eigenvalues alone don't need it. The budget is per eigenvalue: n
// times budget QR steps in all.
std::vector<cplx> complex_values(SplitMatrix a, int64_t* ierr, int64_t budget = 60) {
    const int64_t n = a.rows;
    std::vector<double> ortr(n), orti(n), wr(n), wi(n);
    complex_hessenberg_unitary(n, n, 1, n, a.re.data(), a.im.data(), ortr.data(), orti.data());
    complex_qr_eigenvalues(n, n, 1, n, a.re.data(), a.im.data(), wr.data(), wi.data(), ierr,
                           budget);
    std::vector<cplx> w;
    for (int64_t i = 0; i < n; ++i) w.emplace_back(wr[i], wi[i]);
    return w;
}

// Column j of v belongs to w[j]. SplitMatrix has no default constructor, hence the empty 0 by 0
// start value; v and w are to be used as an eigensystem only when ierr is 0.
struct ComplexEigensystem {
    std::vector<cplx> w;
    SplitMatrix v{0, 0};
    int64_t ierr = 0;
};

// Unlike complex_values, this hands ortr and orti on to the QR kernel, together with the part of a
// below the subdiagonal. They describe the reflections, so nothing may touch them between the two
// calls.
ComplexEigensystem complex_vectors(SplitMatrix a, int64_t budget = 60) {
    const int64_t n = a.rows;
    ComplexEigensystem s;
    s.v = SplitMatrix(n, n);
    std::vector<double> ortr(n), orti(n), wr(n), wi(n);
    complex_hessenberg_unitary(n, n, 1, n, a.re.data(), a.im.data(), ortr.data(), orti.data());
    complex_qr_eigenvectors(n, n, 1, n, ortr.data(), orti.data(), a.re.data(), a.im.data(),
                            wr.data(), wi.data(), s.v.re.data(), s.v.im.data(), &s.ierr, budget);
    for (int64_t i = 0; i < n; ++i) s.w.emplace_back(wr[i], wi[i]);
    return s;
}

// max |A V - V diag(w)| over all elements, and the largest |V| element.
double residual(const SplitMatrix& a, const ComplexEigensystem& s, double* vmax) {
    const int64_t n = a.rows;
    double worst = 0.0;
    *vmax = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j < n; ++j) {
            cplx av = 0.0;
            for (int64_t k = 0; k < n; ++k) av += a.at(i, k) * s.v.at(k, j);
            // Column j is compared with its own eigenvalue. The error grows with the length of the
            // vectors, which is why callers multiply their tolerance by vmax.
            worst = std::max(worst, std::abs(av - s.v.at(i, j) * s.w[j]));
            *vmax = std::max(*vmax, std::abs(s.v.at(i, j)));
        }
    }
    return worst;
}

TEST(ComplexSqrtPrincipal, Values) {
    struct Case {
        double xr, xi, yr, yi;
    };
    // The root with a nonnegative real part is expected, its imaginary part taking the sign of xi:
    // (2 - i)^2 = 3 - 4i and (1 - 2i)^2 = -3 - 4i. For -4, on the negative real axis, it is +2i.
    const Case cases[] = {{4, 0, 2, 0}, {-4, 0, 0, 2},   {0, 2, 1, 1},  {3, -4, 2, -1},
                          {0, 0, 0, 0}, {-3, -4, 1, -2}, {0, -2, 1, -1}};
    for (const Case& c : cases) {
        double yr = 9, yi = 9;
        complex_sqrt_principal(&yr, &yi, c.xr, c.xi);
        EXPECT_NEAR(yr, c.yr, 4 * eps) << c.xr << ", " << c.xi;
        EXPECT_NEAR(yi, c.yi, 4 * eps) << c.xr << ", " << c.xi;
    }
    double yr = 0, yi = 0;
    // NaN in the real part alone must reach both outputs.
    complex_sqrt_principal(&yr, &yi, std::numeric_limits<double>::quiet_NaN(), 1.0);
    EXPECT_TRUE(std::isnan(yr));
    EXPECT_TRUE(std::isnan(yi));
}

TEST(ComplexHessenbergUnitary, NothingToReduce) {
    // An active block of order 2 is returned unchanged, ortr and orti unwritten.
    SplitMatrix a = complex_general(3, 5);
    const SplitMatrix a0 = a;
    std::vector<double> ortr(3, 7.0), orti(3, 7.0);
    // With low = 2 and igh = 3 the active block has one subdiagonal element and nothing below it,
    // so there is no step to run.
    complex_hessenberg_unitary(3, 3, 2, 3, a.re.data(), a.im.data(), ortr.data(), orti.data());
    EXPECT_EQ(a.re, a0.re);
    EXPECT_EQ(a.im, a0.im);
    EXPECT_EQ(ortr, std::vector<double>(3, 7.0));

    // The zero matrix: unchanged, every step skipped.
    SplitMatrix z(4, 4);
    ortr.assign(4, 7.0);
    orti.assign(4, 7.0);
    complex_hessenberg_unitary(4, 4, 1, 4, z.re.data(), z.im.data(), ortr.data(), orti.data());
    EXPECT_EQ(z.re, std::vector<double>(16, 0.0));
    EXPECT_EQ(z.im, std::vector<double>(16, 0.0));
    // Steps run for rows 2 to n - 1, here indices 1 and 2. A skipped step replaces the 7 with 0,
    // which later tells a reader of ortr and orti that there is no reflection to apply.
    EXPECT_EQ(ortr[1], 0.0);
    EXPECT_EQ(ortr[2], 0.0);
    EXPECT_EQ(orti[1], 0.0);
    EXPECT_EQ(orti[2], 0.0);

    // A step whose column is already zero below the subdiagonal is skipped.
    SplitMatrix h = complex_general(4, 6);
    for (int64_t i = 2; i < 4; ++i) h.set(i, 0, 0.0);
    // The subdiagonal element is cleared too, so column 1 is zero from row 2 down.
    h.set(1, 0, 0.0);
    const SplitMatrix h0 = h;
    // igh = 3 limits the reduction to the single step on column 1. With igh = 4 a second step
    // would work on column 2, which is not zero, and the matrix would change.
    complex_hessenberg_unitary(4, 4, 1, 3, h.re.data(), h.im.data(), ortr.data(), orti.data());
    EXPECT_EQ(ortr[1], 0.0);
    EXPECT_EQ(orti[1], 0.0);
    EXPECT_EQ(h.re, h0.re);
    EXPECT_EQ(h.im, h0.im);
}

TEST(ComplexHessenbergUnitary, RealStaysReal) {
    SplitMatrix a(6, 6);
    a.re = real_general(6, 61);
    std::vector<double> ortr(6), orti(6);
    complex_hessenberg_unitary(6, 6, 1, 6, a.re.data(), a.im.data(), ortr.data(), orti.data());
    // Exact equality is right here: products and sums of zero imaginary parts stay zero, and -0.0
    // compares equal to 0.0.
    EXPECT_EQ(a.im, std::vector<double>(36, 0.0));
    EXPECT_EQ(orti, std::vector<double>(6, 0.0));
}

// The reflections rebuilt from the data the reduction leaves (u(m) in ortr,
// orti and the rest below the subdiagonal, divisor -Re(conj(h(m, m-1)) u(m)))
// form a unitary Q with A Q = Q H.
TEST(ComplexHessenbergUnitary, Similarity) {
    for (int64_t n : {3, 5, 8}) {
        const SplitMatrix a = complex_general(n, 700 + n);
        SplitMatrix h = a;
        std::vector<double> ortr(n), orti(n);
        complex_hessenberg_unitary(n, n, 1, n, h.re.data(), h.im.data(), ortr.data(), orti.data());
        std::vector<cplx> q(n * n, 0.0);
        for (int64_t i = 0; i < n; ++i) q[i * n + i] = 1.0;
        // Multiplying from the left with the last reflection first gives Q = P(1) P(2) ... P(n-2),
        // the order in which A Q = Q H holds. For n = 5, m runs 3, 2, 1.
        for (int64_t m = n - 2; m >= 1; --m) { // 0-based step m reduces column m - 1
            std::vector<cplx> u(n, 0.0);
            u[m] = cplx(ortr[m], orti[m]);
            // A zero here marks a skipped step, whose reflection is the identity; going on would
            // divide by a zero div.
            if (u[m] == 0.0) continue;
            for (int64_t i = m + 1; i < n; ++i) u[i] = h.at(i, m - 1);
            // I - u u^H / div is unitary only when div is half of |u|^2, so the orthogonality
            // check below also tests this divisor.
            const double div = -(h.re[m * n + m - 1] * ortr[m] + h.im[m * n + m - 1] * orti[m]);
            // q := (I - u u^H / div) q
            for (int64_t j = 0; j < n; ++j) {
                cplx s = 0.0;
                // The sum must be complete before column j is updated, since the update overwrites
                // the elements it reads.
                for (int64_t k = 0; k < n; ++k) s += std::conj(u[k]) * q[k * n + j];
                for (int64_t k = 0; k < n; ++k) q[k * n + j] -= u[k] * s / div;
            }
        }
        const double tol = 16 * n * eps * frobenius(a);
        for (int64_t i = 0; i < n; ++i) {
            for (int64_t j = 0; j < n; ++j) {
                cplx aq = 0.0, qh = 0.0, qq = 0.0;
                for (int64_t k = 0; k < n; ++k) {
                    aq += a.at(i, k) * q[k * n + j];
                    // Below the subdiagonal h still holds reflection vectors where H has zeros, so
                    // those elements must stay out of the product. For j = 0 only rows 0 and 1
                    // count.
                    if (k <= j + 1) qh += q[i * n + k] * h.at(k, j);
                    qq += std::conj(q[k * n + i]) * q[k * n + j];
                }
                EXPECT_LT(std::abs(aq - qh), tol) << n << ": " << i << ", " << j;
                // Q^H Q does not depend on the size of A, so this bound leaves out the norm.
                EXPECT_LT(std::abs(qq - (i == j ? 1.0 : 0.0)), 16 * n * eps);
            }
        }
    }
}

TEST(ComplexQr, SmallClosedForms) {
    int64_t ierr = 4;
    // n = 1.
    SplitMatrix one(1, 1);
    one.set(0, 0, {2.0, -3.0});
    ComplexEigensystem s = complex_vectors(one);
    EXPECT_EQ(s.ierr, 0);
    EXPECT_EQ(s.w[0], cplx(2.0, -3.0));
    EXPECT_EQ(s.v.at(0, 0), cplx(1.0, 0.0));

    // Diagonal: the diagonal in place, the identity as vectors.
    SplitMatrix d(3, 3);
    d.set(0, 0, {1, 1});
    d.set(1, 1, {-2, 0});
    d.set(2, 2, {0, 5});
    s = complex_vectors(d);
    EXPECT_EQ(s.ierr, 0);
    // The eigenvalues come in diagonal order, not sorted.
    EXPECT_EQ(s.w, (std::vector<cplx>{{1, 1}, {-2, 0}, {0, 5}}));
    EXPECT_EQ(s.v.re, identity(3));
    EXPECT_EQ(s.v.im, std::vector<double>(9, 0.0));
    EXPECT_EQ(complex_values(d, &ierr), s.w);

    // Zero matrix.
    s = complex_vectors(SplitMatrix(4, 4));
    EXPECT_EQ(s.ierr, 0);
    EXPECT_EQ(s.w, std::vector<cplx>(4, 0.0));
    EXPECT_EQ(s.v.re, identity(4));

    // [[1, 1], [0, 1]]: a double eigenvalue with no QR step; the back
    // substitution perturbs the zero difference to about 1e-16 and rescales.
    SplitMatrix j(2, 2);
    j.re = {1, 1, 0, 1};
    s = complex_vectors(j);
    EXPECT_EQ(s.ierr, 0);
    EXPECT_EQ(s.w, (std::vector<cplx>{1.0, 1.0}));
    EXPECT_EQ(s.v.at(0, 0), cplx(1.0, 0.0));
    EXPECT_EQ(s.v.at(1, 0), cplx(0.0, 0.0));
    EXPECT_EQ(s.v.at(0, 1), cplx(1.0, 0.0));
    // re[3] is the second component of the second vector. Starting from 1 there, dividing by a
    // difference near 1e-16 makes the first component about 1e16; rescaling that to 1 leaves about
    // 1e-16. The matrix has only one eigenvector, so both columns nearly agree.
    EXPECT_GT(s.v.re[3], 1e-17);
    EXPECT_LT(s.v.re[3], 1e-15);

    // low = igh: no QR step; every eigenvalue is a diagonal element.
    SplitMatrix t = complex_general(3, 31);
    for (int64_t r = 0; r < 3; ++r) {
        // Made upper triangular by hand, the matrix needs no reduction, and the zeros in ortr and
        // orti stand for no reflections.
        for (int64_t c = 0; c < r; ++c) t.set(r, c, 0.0);
    }
    std::vector<double> wr(3), wi(3), zr(9), zi(9), ortr(3), orti(3);
    SplitMatrix tv = t;
    complex_qr_eigenvectors(3, 3, 2, 2, ortr.data(), orti.data(), tv.re.data(), tv.im.data(),
                            wr.data(), wi.data(), zr.data(), zi.data(), &ierr);
    EXPECT_EQ(ierr, 0);
    for (int64_t i = 0; i < 3; ++i) EXPECT_EQ(cplx(wr[i], wi[i]), t.at(i, i));
    // Packs the raw kernel outputs so that residual can check them against t, which the kernel
    // never saw: it worked on the copy tv.
    ComplexEigensystem ts{{}, SplitMatrix(3, 3), 0};
    for (int64_t i = 0; i < 3; ++i) ts.w.emplace_back(wr[i], wi[i]);
    ts.v.re = zr;
    ts.v.im = zi;
    double vmax = 0.0;
    const double res = residual(t, ts, &vmax);
    EXPECT_LE(res, 64 * eps * frobenius(t) * vmax);
}

// The cyclic permutation matrix stalls the standard shift: within ten steps
// nothing converges, and the exceptional shift of the 11th moves it. Its
// eigenvalues are the n-th roots of 1.
TEST(ComplexQr, CyclicPermutationNeedsTheExceptionalShift) {
    for (int64_t n : {5, 10}) {
        SplitMatrix a(n, n);
        // Column i has its 1 in row i + 1, and the last column in row 0, so the matrix is already
        // in Hessenberg form.
        for (int64_t i = 0; i < n; ++i) a.re[((i + 1) % n) * n + i] = 1.0;
        std::vector<cplx> roots;
        for (int64_t k = 0; k < n; ++k) roots.push_back(std::polar(1.0, 2.0 * M_PI * k / n));
        int64_t ierr = 1;
        expect_same_spectrum(complex_values(a, &ierr), roots, 64 * n * eps);
        EXPECT_EQ(ierr, 0);
        // 10 / n is 2 for n = 5 and 1 for n = 10, ten steps in total either way, one short of the
        // exceptional shift. Then ierr = n says that not even the last eigenvalue was found.
        complex_values(a, &ierr, 10 / n); // a budget of ten steps in all
        EXPECT_EQ(ierr, n);
        const ComplexEigensystem s = complex_vectors(a);
        ASSERT_EQ(s.ierr, 0);
        double vmax = 0.0;
        const double res = residual(a, s, &vmax);
        EXPECT_LE(res, 64 * n * eps * vmax);
    }
}

TEST(ComplexQr, MatchesLapack) {
    for (const ReferenceSpectrum* c : reference_cases(Kind::ComplexGeneral)) {
        const int64_t n = c->n;
        // The seed rebuilds the matrix whose spectrum the table holds, so the order in which the
        // stream fills it must not change.
        const SplitMatrix a = complex_general(n, c->seed);
        const double tol = 16 * n * eps * frobenius(a);
        int64_t ierr = 3;
        expect_same_spectrum(complex_values(a, &ierr), reference_values(*c), tol);
        EXPECT_EQ(ierr, 0) << "n " << n;
        // The residual takes n^3 complex products; larger orders are checked by eigenvalues alone.
        if (n > 50) continue;
        const ComplexEigensystem s = complex_vectors(a);
        ASSERT_EQ(s.ierr, 0);
        expect_same_spectrum(s.w, reference_values(*c), tol);
        double vmax = 0.0;
        const double res = residual(a, s, &vmax);
        EXPECT_LE(res, tol * vmax) << "n " << n;
    }
}

TEST(ComplexQr, ExhaustedBudgetReportsTheIndex) {
    const int64_t n = 9;
    const SplitMatrix a = complex_general(n, 4343);
    int64_t full_err = 1, ierr = 0;
    const std::vector<cplx> full = complex_values(a, &full_err);
    ASSERT_EQ(full_err, 0);
    for (int64_t budget : {0, 1}) {
        const std::vector<cplx> part = complex_values(a, &ierr, budget);
        ASSERT_GT(ierr, 0) << budget;
        ASSERT_LE(ierr, n);
        // Eigenvalues are found from the last index down, and ierr is the 1-based index of the one
        // that failed. Those after it, from 0-based index ierr on, took the same steps as in the
        // full run and so match exactly. With n = 9 and ierr = 7 these are part[7] and part[8];
        // with ierr = n there are none.
        for (int64_t i = ierr; i < n; ++i) EXPECT_EQ(part[i], full[i]) << budget << " " << i;
    }
    complex_values(a, &ierr, 0);
    // No steps allowed: the search stops at the last eigenvalue.
    EXPECT_EQ(ierr, n);
    EXPECT_GT(complex_vectors(a, 1).ierr, 0);
}

TEST(ComplexQr, NanAndInfinityEndInAStatus) {
    for (int64_t n : {3, 10}) {
        for (int which = 0; which < 3; ++which) {
            SplitMatrix a = complex_general(n, 950 + n);
            if (which == 0) {
                std::fill(a.re.begin(), a.re.end(), std::numeric_limits<double>::quiet_NaN());
            } else if (which == 1) {
                // For n = 3 this is row 1, column 1, on the diagonal; for n = 10 it is row 5,
                // column 1, below the subdiagonal.
                a.re[n * (n / 2) + 1] = HUGE_VAL;
            } else {
                a.im[n + 1] = -HUGE_VAL; // on the diagonal
            }
            int64_t ierr = 0;
            const std::vector<cplx> w = complex_values(a, &ierr);
            bool finite = true;
            // The modulus is infinite or NaN if either part is, so one test covers both.
            for (const cplx& x : w) finite = finite && std::isfinite(std::abs(x));
            // Without vectors the kernel may report failure or return a non-finite eigenvalue;
            // with vectors a nonzero status is required.
            EXPECT_TRUE(ierr > 0 || !finite) << n << " " << which;
            EXPECT_NE(complex_vectors(a).ierr, 0) << n << " " << which;
        }
    }
}

} // namespace
