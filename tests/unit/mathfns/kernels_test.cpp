// The scalar kernels: Bessel functions against mpmath's tables and their
// recurrences' edges, the Box-Cox transform, the Lanczos gamma function and
// scaled complex division.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>

#include "math_kernels.h"

namespace {

struct BesselCase {
    int n;
    double x, j, y, k;
};
struct GammaCase {
    double x, gamma;
};

#include "reference_tables.inc"
#include "../same_bits.h"

using test_bits::bits_of;

double besselj(int n, double x) {
    return n == 0 ? bessel_j0(x) : n == 1 ? bessel_j1(x) : bessel_jn(n, x);
}
double bessely(int n, double x) {
    return n == 0 ? bessel_y0(x) : n == 1 ? bessel_y1(x) : bessel_yn(n, x);
}
double besselk(int n, double x) {
    double out = -1;
    EXPECT_EQ(bessel_kn(n, &x, &out), 0);
    return out;
}

// The rational approximations of J and Y promise about 1e-8 of the
// functions' scale; the recurrences carry that to a few 1e-7 relative.
// Values near a zero of the function are held to the absolute part.
void expect_near_rel(double got, double want, double rel, double abs) {
    if (std::isinf(want)) {
        EXPECT_EQ(got, want);
        return;
    }
    EXPECT_NEAR(got, want, rel * std::fabs(want) + abs);
}

} // namespace

TEST(BesselKernels, AgreeWithTheReferenceTables) {
    for (const auto& c : bessel_cases) {
        SCOPED_TRACE("order " + std::to_string(c.n) + " at " + std::to_string(c.x));
        expect_near_rel(besselj(c.n, c.x), c.j, 2e-6, 1e-8);
        // Where Y overflows the upward recurrence meets inf - inf.
        if (std::isinf(c.y))
            EXPECT_TRUE(std::isnan(bessely(c.n, c.x)) || bessely(c.n, c.x) == c.y);
        else
            expect_near_rel(bessely(c.n, c.x), c.y, 2e-6, 1e-8);
        // Cody's approximations for K are good to the last few bits. Beyond
        // the doubles' range a higher order gives the all-ones NaN: both
        // start values underflow, or the recurrence would overflow.
        if (c.n >= 2 && (c.k == 0.0 || std::isinf(c.k)))
            EXPECT_EQ(bits_of(besselk(c.n, c.x)), 0x7FFFFFFFFFFFFFFFull);
        else
            expect_near_rel(besselk(c.n, c.x), c.k, 1e-13, 0.0);
    }
}

TEST(BesselKernels, SymmetriesAndRecurrenceBranches) {
    // J0(0) is 1 to the approximation's accuracy.
    EXPECT_NEAR(bessel_j0(0.0), 1.0, 1e-8);
    EXPECT_EQ(bessel_j1(0.0), 0.0);
    for (double x : {0.3, 2.0, 7.9, 8.0, 15.0}) {
        EXPECT_EQ(bessel_j0(-x), bessel_j0(x));
        EXPECT_EQ(bessel_j1(-x), -bessel_j1(x));
    }
    // Downward (a <= n) and upward (a > n) recurrences, odd and even orders.
    EXPECT_EQ(bessel_jn(5, -3.0), -bessel_jn(5, 3.0));
    EXPECT_EQ(bessel_jn(4, -3.0), bessel_jn(4, 3.0));
    EXPECT_NEAR(bessel_jn(5, 3.0), 0.043028434877047584, 1e-8);
    EXPECT_NEAR(bessel_jn(5, 10.0), -0.23406152818679365, 1e-7);
    EXPECT_EQ(bessel_jn(7, 0.0), 0.0);
    // J40(1) needs the 1e-10 rescaling and is still a tiny positive number.
    const double j40 = bessel_jn(40, 1.0);
    EXPECT_GT(j40, 0.0);
    EXPECT_NEAR(j40 / 1.1079158511286327e-60, 1.0, 1e-6);
    // The method changes at 8 without a visible step.
    EXPECT_NEAR(bessel_j0(8.0 - 1e-12), bessel_j0(8.0), 2e-8);
    EXPECT_NEAR(bessel_y0(8.0 - 1e-12), bessel_y0(8.0), 2e-8);
    EXPECT_EQ(bessel_yn(1, 2.0), bessel_y1(2.0));
}

TEST(BesselKernels, ModifiedSecondKindEdges) {
    double out = 7, x = 0.0;
    EXPECT_EQ(bessel_k0(&x, 1, &out), 0);
    EXPECT_EQ(out, HUGE_VAL);
    EXPECT_EQ(bessel_k1(&x, 1, &out), 0);
    EXPECT_EQ(out, HUGE_VAL);
    EXPECT_EQ(bessel_kn(5, &x, &out), 0);
    EXPECT_EQ(out, HUGE_VAL);
    x = -1.0;
    out = 7;
    EXPECT_EQ(bessel_k0(&x, 1, &out), -1);
    EXPECT_EQ(bessel_kn(3, &x, &out), -1);
    EXPECT_EQ(out, 7) << "nothing is written for a negative argument";
    x = 2.5;
    double a, b;
    bessel_kn(-3, &x, &a);
    bessel_kn(3, &x, &b);
    EXPECT_EQ(a, b);
    // Overflow of the recurrence and underflow of both start values give
    // the all-ones NaN.
    x = 0.01;
    bessel_kn(200, &x, &out);
    EXPECT_EQ(bits_of(out), 0x7FFFFFFFFFFFFFFFull);
    x = 800.0;
    bessel_kn(2, &x, &out);
    EXPECT_EQ(bits_of(out), 0x7FFFFFFFFFFFFFFFull);
    // Orders far beyond any finite result end as soon as the outcome is
    // settled, instead of stepping through every order.
    x = 1.0;
    bessel_kn(int64_t(1) << 60, &x, &out);
    EXPECT_EQ(bits_of(out), 0x7FFFFFFFFFFFFFFFull);
    EXPECT_TRUE(std::isnan(bessel_yn(int64_t(1) << 60, 1.0)));
}

TEST(BoxCox, DirectSeriesAndMissingBranches) {
    const uint64_t missing0 = 0x7FFFFFFF00000000ull;
    EXPECT_EQ(bits_of(boxcox_scalar(0.0, 0.5)), missing0);
    EXPECT_EQ(bits_of(boxcox_scalar(-2.0, 0.5)), missing0);
    EXPECT_EQ(bits_of(boxcox_scalar(NAN, 0.5)), missing0);
    EXPECT_EQ(bits_of(boxcox_scalar(2.0, NAN)), missing0);
    for (double l : {-3.0, -1.0, 0.0, 0.5, 1.0, 2.0}) EXPECT_EQ(boxcox_scalar(1.0, l), 0.0);
    EXPECT_DOUBLE_EQ(boxcox_scalar(M_E, 0.0), 1.0);
    EXPECT_EQ(boxcox_scalar(3.5, 1.0), 2.5);
    EXPECT_DOUBLE_EQ(boxcox_scalar(4.0, 2.0), 7.5);
    for (double x : {0.2, 3.0, 50.0}) {
        EXPECT_NEAR(boxcox_scalar(x, -1.0), 1.0 - 1.0 / x, 1e-15 * (1 + 1 / x));
        const double L = std::log(x);
        EXPECT_DOUBLE_EQ(boxcox_scalar(x, 1e-12), L + L * L * 1e-12 / 2);
        EXPECT_NEAR(boxcox_scalar(x, 0.3), (std::pow(x, 0.3) - 1) / 0.3, 1e-14);
    }
}

// Over the whole range of positive doubles and powers between -1 and 1 the
// transform keeps its digits against the quotient formed in long double
// with expm1: a series in l ln x alone is wrong where |l ln x| is large.
TEST(BoxCox, AgreesWithLongDoubleAcrossTheRange) {
    std::mt19937_64 gen(20270104);
    std::uniform_real_distribution<double> exponent(-300.0, 300.0), power(-1.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        const double x = std::pow(10.0, exponent(gen));
        const double l = power(gen);
        const long double u = static_cast<long double>(l) * std::log(static_cast<long double>(x));
        const long double want = std::expm1(u) / l;
        if (!std::isfinite(static_cast<double>(want))) continue;
        const double got = boxcox_scalar(x, l);
        ASSERT_NEAR(got / static_cast<double>(want), 1.0, 1e-13) << "x " << x << " lambda " << l;
    }
}

TEST(GammaLanczos, ValuesAndRefusals) {
    for (const auto& c : gamma_cases) {
        int32_t status = 0;
        // Six Lanczos terms: about ten digits, a little less at large x.
        EXPECT_NEAR(gamma_lanczos(&status, c.x) / c.gamma, 1.0, 3e-10) << c.x;
        EXPECT_EQ(status, 0);
    }
    int32_t status = 0;
    EXPECT_EQ(gamma_lanczos(&status, 1.0), 1.0);
    EXPECT_NEAR(gamma_lanczos(&status, 170.0) / 4.269068009004705e304, 1.0, 1e-9);
    EXPECT_EQ(gamma_lanczos(&status, 171.7), DBL_MAX);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(gamma_lanczos(&status, 0.0), 0.0);
    EXPECT_EQ(status, 1);
    status = 0;
    EXPECT_EQ(gamma_lanczos(&status, -2.5), -2.5);
    EXPECT_EQ(status, 1);
    status = 0;
    EXPECT_TRUE(std::isnan(gamma_lanczos(&status, NAN)));
    EXPECT_EQ(status, 0);
}

TEST(ComplexDivide, ScaledAgainstOverflowAndUnderflow) {
    double re, im;
    complex_divide(&re, &im, 1, 0, 0, 1);
    EXPECT_EQ(re, 0.0);
    EXPECT_EQ(im, -1.0);
    complex_divide(&re, &im, 1e300, 1e300, 1e300, 1e300);
    EXPECT_EQ(re, 1.0);
    EXPECT_EQ(im, 0.0);
    complex_divide(&re, &im, 1e-300, 0, 1e-300, 0);
    EXPECT_EQ(re, 1.0);
    EXPECT_EQ(im, 0.0);
    // (3 + 4i) / (1 - 2i) = -1 + 2i; the outputs may be the inputs.
    re = 3;
    im = 4;
    complex_divide(&re, &im, re, im, 1, -2);
    EXPECT_DOUBLE_EQ(re, -1.0);
    EXPECT_DOUBLE_EQ(im, 2.0);
    complex_divide(&re, &im, 1, 1, 0, 0);
    EXPECT_TRUE(std::isnan(re) && std::isnan(im));
}
