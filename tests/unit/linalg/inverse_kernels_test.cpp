// The real inverse and determinant kernels and the split-complex LU family:
// closed forms, the block boundaries of the blocked inverse, and residuals of
// random well-conditioned matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "eigen/svd_support.h"
#include "linalg/inverse_kernels.h"
#include "linalg/zlu_split.h"
#include "linalg_fixture.h"

namespace {

using cd = std::complex<double>;
using svd_support::safe_hypot;

// max |A X - I| for row-major n x n A and X, in long double.
double identity_residual(const std::vector<double>& a, const std::vector<double>& x, int64_t n) {
    double worst = 0.0;
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < n; ++j) {
            // Both the sum and each product are formed in long double, so the residual reflects
            // the error of the inverse more than that of this check.
            long double s = 0;
            for (int64_t k = 0; k < n; ++k) s += (long double)a[i * n + k] * x[k * n + j];
            worst = std::max(worst, double(std::fabs(s - (i == j ? 1.0L : 0.0L))));
        }
    return worst;
}

// A random matrix with a heavy diagonal: condition number a few units.
std::vector<double> well_conditioned(int64_t n, uint64_t seed) {
    auto a = la::random_values(size_t(n * n), seed);
    // The shift grows with n because the sum of the other entries in a row does too. Its sign
    // alternates, so the diagonal, and with it the pivots, are of both signs.
    for (int64_t i = 0; i < n; ++i) a[i * n + i] += (i % 2 ? -1.0 : 1.0) * double(n);
    return a;
}

TEST(LuInverseBlocked, WorkedExampleAndDeterminant) {
    std::vector<double> a{4, 3, 0, 6, 3, 1, 0, 2, 5};
    // The inverse scaled by 38. Its first entry, for example, is the cofactor 3 * 5 - 1 * 2 = 13
    // over the determinant 4 * 13 - 3 * 30 = -38, or -13 / 38.
    const std::vector<double> want{-13, 15, -3, 30, -20, 4, -12, 8, 6};
    std::vector<int64_t> piv(3);
    double det = 0;
    ASSERT_EQ(lu_inverse_blocked(a.data(), 3, piv.data(), 16, &det), 0);
    EXPECT_EQ(det, -38.0);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], want[i] / 38.0, 4e-16) << i;
}

TEST(LuInverseBlocked, SmallCases) {
    std::vector<int64_t> piv(2);
    double det = 7;
    // Order 0 touches no matrix, so null is accepted, and the determinant is the empty product, 1.
    EXPECT_EQ(lu_inverse_blocked(nullptr, 0, piv.data(), 16, &det), 0);
    EXPECT_EQ(det, 1.0);
    double one[1] = {4.0};
    EXPECT_EQ(lu_inverse_blocked(one, 1, piv.data(), 16, &det), 0);
    EXPECT_EQ(one[0], 0.25);
    EXPECT_EQ(det, 4.0);
    double zero[1] = {-0.0};
    EXPECT_EQ(lu_inverse_blocked(zero, 1, piv.data(), 16, &det), 1);
    EXPECT_EQ(det, 0.0);
    double swap[4] = {0, 1, 1, 0};
    EXPECT_EQ(lu_inverse_blocked(swap, 2, piv.data(), 16, &det), 0);
    EXPECT_EQ(det, -1.0);
    EXPECT_EQ(swap[1], 1.0);
    EXPECT_EQ(swap[2], 1.0);
    EXPECT_EQ(swap[3], 0.0);
    // The zero on this diagonal comes out negative. An equality check alone would pass for either
    // zero, hence the test of the sign bit.
    EXPECT_TRUE(swap[0] == 0.0 && std::signbit(swap[0]));
    double singular[4] = {1, 2, 2, 4};
    EXPECT_EQ(lu_inverse_blocked(singular, 2, piv.data(), 16, &det), 1);
    EXPECT_EQ(det, 0.0);
    double tiny[4] = {1e-300, 0, 0, 1e-300};
    // The determinant, 1e-600, underflows to 0 although the matrix is invertible and the status is
    // 0. Singularity must be read from the status, never from a zero determinant.
    EXPECT_EQ(lu_inverse_blocked(tiny, 2, piv.data(), 16, &det), 0);
    EXPECT_EQ(det, 0.0);
    EXPECT_NEAR(tiny[0] * 1e-300, 1.0, 1e-15);
}

// Orders around the block width exercise the unblocked path, one full block,
// one block and a single column, and several blocks with a remainder.
TEST(LuInverseBlocked, BlockBoundaries) {
    for (int64_t n : {2, 5, 15, 16, 17, 31, 32, 33, 50}) {
        const auto a = well_conditioned(n, 100 + uint64_t(n));
        auto x = a;
        std::vector<int64_t> piv(static_cast<size_t>(n));
        // A null determinant pointer is accepted when the value is not wanted. The bound grows
        // with the order: at n = 50 it is 3200 epsilons, about 7e-13.
        ASSERT_EQ(lu_inverse_blocked(x.data(), n, piv.data(), 16, nullptr), 0) << n;
        EXPECT_LT(identity_residual(a, x, n), 64 * n * std::numeric_limits<double>::epsilon()) << n;
        // Smaller block widths must give an inverse too.
        auto y = a;
        ASSERT_EQ(lu_inverse_blocked(y.data(), n, piv.data(), 3, nullptr), 0);
        EXPECT_LT(identity_residual(a, y, n), 64 * n * std::numeric_limits<double>::epsilon());
    }
}

TEST(LuInverseBlocked, DeterminantMatchesDetKernel) {
    const int64_t n = 9;
    const auto a = well_conditioned(n, 7);
    // Both kernels overwrite their input, so each gets a copy of its own. The comparison is
    // relative because the determinant of a matrix with a diagonal near 9 is far from 1.
    auto x = a, y = a;
    std::vector<int64_t> piv(n);
    double det = 0;
    ASSERT_EQ(lu_inverse_blocked(x.data(), n, piv.data(), 16, &det), 0);
    const double other = det_lu_kernel(y.data(), n, piv.data(), 0.0);
    EXPECT_NEAR(det, other, 1e-12 * std::fabs(other));
}

TEST(InverseDgetri, InvertsAndReportsDeterminant) {
    ExecContext ctx{};
    const int64_t n = 12;
    const auto a = well_conditioned(n, 11);
    auto x = a, y = a;
    // The inverse replaces x, and the determinant is left in the context. The reference value
    // comes from the other kernel, run on a second copy.
    ASSERT_EQ(inverse_dgetri(&ctx, x.data(), n), 0);
    EXPECT_LT(identity_residual(a, x, n), 64 * n * std::numeric_limits<double>::epsilon());
    std::vector<int64_t> piv(n);
    const double det = det_lu_kernel(y.data(), n, piv.data(), 0.0);
    EXPECT_NEAR(ctx.last_determinant.real, det, 1e-12 * std::fabs(det));
    std::vector<double> s(16, 0.0);
    // Elements 0 and 5 are the first two diagonal entries of a 4 x 4 matrix of rank 2. The failure
    // gives a positive status and must also replace the determinant recorded by the successful
    // call before it.
    s[0] = 1;
    s[5] = 1;
    EXPECT_GT(inverse_dgetri(&ctx, s.data(), 4), 0);
    EXPECT_EQ(ctx.last_determinant.real, 0.0);
}

TEST(DetLuKernel, ClosedForms) {
    struct Case {
        std::vector<double> a;
        double tol;
        double want;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The third and fourth cases show the limit of the tolerance: a single element of 1e-300
    // passes against 1e-10, but at order 2 a pivot of 1e-11 makes the result 0. In the case with
    // 1e300, the first two pivots multiply to 1e-400, which a double can only hold as 0, so the
    // running product has to be kept in a scaled form to reach 1e-100.
    const std::vector<Case> cases{
        {{1, 2, 3, 4}, 0, -2},
        {{0, 0, 1, 2}, 0, 0},
        {{1e-300}, 1e-10, 1e-300},
        {{1e-11, 0, 0, 1}, 1e-10, 0},
        {{2, 0, 0, 0, 2, 0, 0, 0, 2}, 0, 8},
        {{1e200, 0, 0, 1e200}, 0, inf},
        {{-1e200, 0, 0, 1e200}, 0, -inf},
        {{1e-200, 0, 0, 1e-200}, 0, 0},
        // The product passes far out of range and back: 1e100.
        {{1e200, 0, 0, 1e-100}, 0, 1e100},
        {{1e-200, 0, 0, 0, 1e-200, 0, 0, 0, 1e300}, 0, 1e-100},
        {{4, 3, 0, 6, 3, 1, 0, 2, 5}, 0, -38},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        auto a = cases[i].a;
        const auto n = int64_t(std::lround(std::sqrt(double(a.size()))));
        std::vector<int64_t> piv(static_cast<size_t>(n));
        const double got = det_lu_kernel(a.data(), n, piv.data(), cases[i].tol);
        // Infinities need the exact comparison, since infinity minus infinity is a NaN and no
        // tolerance admits it. Where the wanted value is 0 the tolerance is 0 too, so those cases
        // are exact as well.
        if (std::isinf(cases[i].want))
            EXPECT_EQ(got, cases[i].want) << i;
        else
            EXPECT_NEAR(got, cases[i].want, 1e-14 * std::fabs(cases[i].want)) << i;
    }
}

// An infinite or NaN product cannot be scaled back into a finite range, so the kernel has to
// return it as it is.
TEST(DetLuKernel, NonFiniteInputEnds) {
    std::vector<double> a{INFINITY, 0, 0, 2};
    std::vector<int64_t> piv(2);
    EXPECT_EQ(det_lu_kernel(a.data(), 2, piv.data(), 0.0), INFINITY);
    std::vector<double> b{NAN, 1, 1, 2};
    EXPECT_TRUE(std::isnan(det_lu_kernel(b.data(), 2, piv.data(), 0.0)));
}

TEST(SplitLevelOne, Examples) {
    EXPECT_EQ(safe_hypot(0, 0), 0.0);
    EXPECT_EQ(safe_hypot(3, -4), 5.0);
    // Squaring 1e300 directly would overflow to infinity; the true result is sqrt(2) * 1e300.
    EXPECT_NEAR(safe_hypot(1e300, 1e300) / 1e300, std::sqrt(2.0), 1e-15);
    EXPECT_TRUE(std::isnan(safe_hypot(NAN, 1)));
    double y[4] = {1, 2, 3, 4};
    const double x[4] = {NAN, INFINITY, NAN, 1};
    // A zero multiplier must return before x is read, because 0 * NaN and 0 * infinity are NaN and
    // would spoil y. The argument 2 after each stride is the distance from a real part to its
    // imaginary part.
    zaxpy_split(2, x, 1, 2, y, 1, 2, 0.0, 0.0);
    EXPECT_EQ(y[0], 1.0);
    EXPECT_EQ(y[3], 4.0);
    // cabs1 2, 3, 3: the first of the ties.
    const double v[6] = {1, 3, 0, 1, 0, 3};
    EXPECT_EQ(izamax_split(3, v, 1, 3), 1);
    EXPECT_EQ(izamax_split(1, v, 1, 3), 0);
    double re, im;
    // (1 + 2i) / (3 + 4i) = (11 + 2i) / 25 = 0.44 + 0.08i.
    complex_divide_unscaled(&re, &im, 1, 2, 3, 4);
    EXPECT_NEAR(re, 0.44, 1e-16);
    EXPECT_NEAR(im, 0.08, 1e-16);
}

// A split n x n matrix from complex entries, row-major.
std::vector<double> split(const std::vector<cd>& m) {
    // Element i has its real part at i and its imaginary part one whole block later, at m.size() +
    // i.
    std::vector<double> s(2 * m.size());
    for (size_t i = 0; i < m.size(); ++i) {
        s[i] = m[i].real();
        s[m.size() + i] = m[i].imag();
    }
    return s;
}

// Work space for one matrix of order n: a split vector of n complex elements, the pivots, and the
// determinant record, which holds the real mantissa, a power of ten and the imaginary mantissa in
// its first three places.
struct ComplexLu {
    std::vector<double> z, det;
    std::vector<int64_t> piv;
    explicit ComplexLu(int64_t n) : z(size_t(2 * n)), det(4), piv(size_t(n)) {}
};

TEST(SplitLu, ConditionAndDeterminant) {
    {
        auto a = split({2, 0, 0, 0, 5, 0, 0, 0, 20});
        ComplexLu w(3);
        double rcond = -1;
        // This call factors the matrix in place and fills the pivots, so it has to come before
        // zgedi_split. Job 10 asks for the determinant alone: 2 * 5 * 20 = 200 is recorded as
        // mantissa 2 with exponent 2.
        zgeco_split(a.data(), 3, w.piv.data(), &rcond, w.z.data());
        zgedi_split(a.data(), 3, w.piv.data(), w.det.data(), w.z.data(), 10);
        EXPECT_EQ(w.det, (std::vector<double>{2, 2, 0, 0}));
    }
    {
        auto a = split({1, 0, 0, 0, 1, 0, 0, 0, 1});
        ComplexLu w(3);
        double rcond = -1;
        zgeco_split(a.data(), 3, w.piv.data(), &rcond, w.z.data());
        EXPECT_EQ(rcond, 1.0);
    }
    {
        auto a = split({0, 0, 0, 0});
        ComplexLu w(2);
        double rcond = -1;
        zgeco_split(a.data(), 2, w.piv.data(), &rcond, w.z.data());
        EXPECT_EQ(rcond, 0.0);
    }
    {
        // Column 0 zero: info 1, the column unchanged, the rest factored.
        auto a = split({0, 1, 0, 2});
        ComplexLu w(2);
        int64_t info = -1;
        zgefa_split(a.data(), 2, w.piv.data(), &info);
        EXPECT_EQ(info, 1);
        EXPECT_EQ(a[0], 0.0);
        EXPECT_EQ(a[2], 0.0);
        // With job 10 no inverse is formed, so the zero pivot is multiplied into the determinant
        // and not divided by.
        zgedi_split(a.data(), 2, w.piv.data(), w.det.data(), w.z.data(), 10);
        EXPECT_EQ(w.det[0], 0.0);
    }
    {
        // An infinite pivot leaves the mantissa infinite instead of looping.
        auto a = split({cd(INFINITY, 0), 0, 0, 1});
        ComplexLu w(2);
        int64_t info = 0;
        zgefa_split(a.data(), 2, w.piv.data(), &info);
        zgedi_split(a.data(), 2, w.piv.data(), w.det.data(), w.z.data(), 10);
        EXPECT_TRUE(std::isinf(w.det[0]));
    }
}

TEST(SplitLu, InverseResidual) {
    for (int64_t n : {1, 2, 3, 7, 12}) {
        std::vector<cd> m(size_t(n * n));
        const auto re = la::random_values(m.size(), 40 + uint64_t(n));
        const auto im = la::random_values(m.size(), 80 + uint64_t(n));
        for (size_t i = 0; i < m.size(); ++i) m[i] = cd(re[i], im[i]);
        for (int64_t i = 0; i < n; ++i) m[size_t(i * n + i)] += cd(double(n), 1.0);
        auto a = split(m);
        ComplexLu w(n);
        double rcond = 0;
        zgeco_split(a.data(), n, w.piv.data(), &rcond, w.z.data());
        EXPECT_GT(rcond, 0.05) << n;
        EXPECT_LE(rcond, 1.0) << n;
        // Job 11 asks for the determinant and the inverse. The inverse replaces the factors in a,
        // while m keeps the original entries for the residual.
        zgedi_split(a.data(), n, w.piv.data(), w.det.data(), w.z.data(), 11);
        const size_t nn = size_t(n * n);
        double worst = 0;
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = 0; j < n; ++j) {
                std::complex<long double> s = 0;
                for (int64_t k = 0; k < n; ++k)
                    s += std::complex<long double>(m[size_t(i * n + k)]) *
                         std::complex<long double>(a[size_t(k * n + j)], a[nn + size_t(k * n + j)]);
                if (i == j) s -= 1.0L;
                worst = std::max(worst, double(std::abs(s)));
            }
        EXPECT_LT(worst, 64 * n * std::numeric_limits<double>::epsilon()) << n;
    }
}

// Divisors whose squared modulus leaves the range of a double: the quotient
// is that of long-double arithmetic (whose range holds every square), where
// the true quotient is a normal double. A seeded draw of dividends and
// divisors over the whole exponent range, parts of either sign, one part
// sometimes zero; zero, infinite and NaN divisors keep the IEEE results of
// the plain formula.
TEST(SplitLevelOne, DivisionOverTheExponentRange) {
    uint64_t state = 20270104;
    auto next = [&state] {
        // Unsigned overflow reduces the product modulo 2^64, as the generator needs. The low bits
        // of such a sequence repeat after short periods, so the lowest 11 are dropped.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 11;
    };
    auto part = [&](int lo, int hi) {
        // A single draw supplies everything: about one in seven gives zero, the remainder modulo
        // 1000003 gives a mantissa in [1, 2), the bits from 20 up an exponent from lo to hi
        // inclusive, and bit 40 the sign.
        const uint64_t r = next();
        if (r % 7 == 0) return 0.0;
        const double mant = 1.0 + double(r % 1000003) / 1000003.0;
        const int e = lo + int((r >> 20) % uint64_t(hi - lo + 1));
        return ((r >> 40) & 1 ? -1.0 : 1.0) * std::ldexp(mant, e);
    };
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        const double ar = part(-1000, 1000), ai = part(-1000, 1000);
        // Exponents down to -1060 reach into the subnormal numbers, which begin below 2^-1022, and
        // those up to 1020 have squares near 2^2040, far above the largest double.
        const double br = part(-1060, 1020), bi = part(-1060, 1020);
        if (br == 0.0 && bi == 0.0) continue;
        const long double lr = br, li = bi;
        const long double d = lr * lr + li * li;
        const long double qr = (ar * lr + ai * li) / d, qi = (ai * lr - ar * li) / d;
        double re, im;
        complex_divide_unscaled(&re, &im, ar, ai, br, bi);
        const long double mag = std::fabs(qr) + std::fabs(qi);
        // Keeps to quotients well inside the double range, since near its ends the rounding is no
        // longer relative. The negated form also drops a NaN.
        if (!(mag > 1e-290L && mag < 1e300L)) continue;
        // Parts far below the larger one may lose all their digits.
        const long double tol = 8 * std::numeric_limits<double>::epsilon() * mag;
        ASSERT_LE(std::fabs(re - qr), tol) << ar << " " << ai << " / " << br << " " << bi;
        ASSERT_LE(std::fabs(im - qi), tol) << ar << " " << ai << " / " << br << " " << bi;
        ++checked;
    }
    // Guards against a loop that passes because the range filter skipped nearly all of the 20000
    // draws.
    EXPECT_GT(checked, 5000);
    double re, im;
    complex_divide_unscaled(&re, &im, 1, 0, 1e200, 0);
    EXPECT_EQ(re, 1e-200);
    EXPECT_EQ(im, 0.0);
    // 1 / (1e-200 i) is -1e200 i, so (1 + 2i) times it is 2e200 - 1e200 i. The squared divisor,
    // 1e-400, would underflow to 0.
    complex_divide_unscaled(&re, &im, 1, 2, 0, 1e-200);
    EXPECT_EQ(re, 2e200);
    EXPECT_EQ(im, -1e200);
    complex_divide_unscaled(&re, &im, 1, 0, 0, 0);
    EXPECT_TRUE(std::isnan(re) && std::isnan(im));
    complex_divide_unscaled(&re, &im, 1, 1, INFINITY, 0);
    EXPECT_TRUE(std::isnan(re) && std::isnan(im));
    complex_divide_unscaled(&re, &im, 1, 1, NAN, 1e200);
    EXPECT_TRUE(std::isnan(re) && std::isnan(im));
}

// A determinant record beyond the range of a double: a zero mantissa part
// stays zero (with its sign), a non-zero one becomes an infinity or zero.
TEST(SplitLu, DeterminantRecordValue) {
    struct Case {
        double det[4], re, im;
    };
    const Case cases[] = {
        {{1, 400, 0, 0}, INFINITY, 0.0},   {{-2, 400, 3, 0}, -INFINITY, INFINITY},
        {{0, 400, -5, 0}, 0.0, -INFINITY}, {{2.5, -400, 0, 0}, 0.0, 0.0},
        {{2.5, 2, -1, 0}, 250.0, -100.0},  {{-0.0, 400, 1, 0}, -0.0, INFINITY},
    };
    for (const Case& c : cases) {
        double re, im;
        // The exponent in det[1] scales both parts: {2.5, 2, -1, 0} stands for 250 - 100i.
        // Multiplying a zero mantissa by an overflowed 10^400 would give 0 * infinity, a NaN, so
        // zeros have to be handled apart.
        det_record_value(c.det, &re, &im);
        EXPECT_EQ(re, c.re) << c.det[0] << "e" << c.det[1];
        EXPECT_EQ(im, c.im) << c.det[2] << "e" << c.det[1];
        // Needed for the case of -0.0, which the equality above cannot tell from +0.0.
        EXPECT_EQ(std::signbit(re), std::signbit(c.re)) << c.det[0];
    }
}

} // namespace
