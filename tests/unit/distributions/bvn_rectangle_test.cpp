// The bivariate normal rectangle probability and what it stands on: the
// error-tracked normal primitives, Owen's T with its bound and its
// increments, against mpmath quadrature (mvn_reference.inc) and the
// function's identities; every reported error bound must cover the
// difference from the reference.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "distributions/bvn_rectangle.h"
#include "distributions/normal_kernels.h"

#include "mvn_reference.inc"

namespace {

constexpr double PI = 3.141592653589793;

// The lower-tail distribution function, not the density: phi(0) is 0.5.
double phi(double x) {
    return normal_cdf_tail(0, x);
}

// The arguments are a start and a signed width, not two ends. The error bound is left in the
// workspace, so it has to be read before the next call.
TEST(NormalPrimitives, IntervalProbability) {
    BvnWork w{};
    // First Taylor term: phi0 * dx.
    EXPECT_EQ(normal_interval_prob(&w, 0, 1e-300), 0.3989422804014327 * 1e-300);
    EXPECT_LT(w.interval_error, 1e-315);
    // Taylor region at x = 5 (0.1 <= 1/5) and the tail difference beyond.
    const double taylor = normal_interval_prob(&w, 5, 0.1);
    // The upper tail between 5 and 5.1 is written with negative arguments, since phi(5.1) - phi(5)
    // would subtract two numbers near 1 and lose most digits. The allowance is relative to
    // phi(-5), about 3e-22.
    EXPECT_NEAR(taylor, phi(-5) - phi(-5.1), 1e-15 * phi(-5));
    const double tail = normal_interval_prob(&w, 5, 1);
    EXPECT_EQ(tail, phi(-5) - phi(-6));
    EXPECT_GT(w.interval_error, 0);
    // Adding the infinite width to the infinite start would give a NaN. The interval is taken to
    // end at 0 instead, hence half the mass, and the reversed call gives its negative.
    EXPECT_EQ(normal_interval_prob(&w, -INFINITY, INFINITY), 0.5);
    EXPECT_EQ(normal_interval_prob(&w, INFINITY, -INFINITY), -0.5);
    EXPECT_EQ(normal_interval_prob(&w, 150, 3), 0.0);
    EXPECT_EQ(normal_interval_prob(&w, 150, -300), -1.0);
    // Negative widths give negative probabilities.
    EXPECT_NEAR(normal_interval_prob(&w, 0.5, -1), phi(-0.5) - phi(0.5), 1e-16);
}

TEST(NormalPrimitives, ProductBoundAndSaturation) {
    EXPECT_EQ(product_error_bound(3.5, 0, -2.25, 0), 0.0);
    // Arguments alternate value and error: the worst case of (2 +- 0.1) * (3 +- 0.2) is 2.1 * 3.2
    // = 6.72, which is 0.72 from 6.
    EXPECT_NEAR(product_error_bound(2, 0.1, 3, 0.2), 2.1 * 3.2 - 6, 1e-15);
    EXPECT_EQ(sat_div(1, 0), DBL_MAX);
    EXPECT_EQ(sat_div(-1e300, 1e-10), -DBL_MAX);
    EXPECT_EQ(sat_mul(1e200, 1e200), DBL_MAX);
    EXPECT_EQ(sat_mul(-1e200, 1e200), -DBL_MAX);
    // An infinite operand is cut to DBL_MAX before the multiplication, so the result is half of
    // DBL_MAX and not DBL_MAX itself.
    EXPECT_EQ(sat_mul(INFINITY, 0.5), DBL_MAX * 0.5);
    EXPECT_EQ(sat_div(6, 3), 2.0);
    EXPECT_EQ(normal_cdf_error(40, 1), 0.0);
    EXPECT_EQ(normal_cdf_error(0, 0.5), 2.5e-16);
}

// The caller passes phi(h) and the error of that value along with h and a. Each call leaves its
// own bound in owens_error, replacing the previous one.
TEST(OwensTWithError, IdentitiesAndReference) {
    BvnWork w{};
    for (double a : {0.2, 1.0, 3.0, 50.0}) {
        const double t = owens_t_with_error(&w, 0, a, 0.5, 0);
        // At h = 0 the function has the closed form atan(a) / (2 pi), for example 1/8 at a = 1.
        EXPECT_NEAR(t, std::atan(a) / (2 * PI), 1e-16 + w.owens_error) << a;
        EXPECT_EQ(owens_t_with_error(&w, 0.7, -a, phi(0.7), 0),
                  -owens_t_with_error(&w, 0.7, a, phi(0.7), 0));
    }
    for (double h : {-2.0, 0.3, 1.0, 4.5}) {
        EXPECT_EQ(owens_t_with_error(&w, h, 0, phi(h), 0), 0.0) << h;
        const double t = owens_t_with_error(&w, h, 1, phi(h), 0);
        EXPECT_NEAR(t, phi(h) * phi(-h) / 2, 1e-17 + w.owens_error) << h;
        // Owen's identity for a > 1 within the two bounds.
        const double a = 2.5;
        const double t1 = owens_t_with_error(&w, h, a, phi(h), 0);
        // Kept now because the second call overwrites owens_error, and the comparison needs the
        // sum of both bounds.
        const double e1 = w.owens_error;
        const double t2 = owens_t_with_error(&w, a * h, 1 / a, phi(a * h), 0);
        // The identity ties a = 2.5 to its reciprocal 0.4. At h = 0 both sides would be 1/4.
        const double rhs = phi(h) / 2 + phi(a * h) / 2 - phi(h) * phi(a * h);
        EXPECT_NEAR(t1 + t2, rhs, e1 + w.owens_error + 1e-16) << h;
    }
    // T(41, 0.5) is below the smallest double, so 0 comes with no error. T(8, 0.5) is
    // representable, so the 0 returned for it must carry a positive bound.
    EXPECT_EQ(owens_t_small_a(&w, 41, 0.5, 1), 0.0);
    EXPECT_EQ(w.small_a_error, 0.0);
    EXPECT_EQ(owens_t_small_a(&w, 8, 0.5, 1), 0.0);
    EXPECT_GT(w.small_a_error, 0.0);
    for (const auto& r : OWENS_T_REF) {
        const double t =
            owens_t_with_error(&w, r[0], r[1], phi(r[0]), normal_cdf_error(r[0], phi(r[0])));
        EXPECT_LE(std::fabs(t - r[2]), w.owens_error + 1e-17) << r[0] << " " << r[1];
        // The fixed allowance is needed besides the bound check, which a needlessly large reported
        // bound would pass.
        EXPECT_NEAR(t, r[2], 1e-14) << r[0] << " " << r[1];
    }
}

// An a outside [0, 1] gives -1; otherwise the answer is 0 or 1 and depends on both arguments. For
// a = 0.95 it changes between h = 5.0 and h = 5.2.
TEST(OwensTNearOneTest, Regions) {
    EXPECT_EQ(owens_t_near_one_test(5.0, 0.95), 0);
    EXPECT_EQ(owens_t_near_one_test(5.2, 0.95), 1);
    EXPECT_EQ(owens_t_near_one_test(0, 0.99), 1);
    EXPECT_EQ(owens_t_near_one_test(1, 1.5), -1);
    EXPECT_EQ(owens_t_near_one_test(1, -0.1), -1);
    EXPECT_EQ(owens_t_near_one_test(2e150, 0.9), 0);
}

TEST(OwensTIncrement, SeriesAndIdentityPaths) {
    BvnWork w{};
    const double h = 1;
    // The last argument is the end point, a plus the step, passed separately from the step.
    double d = owens_t_increment(&w, h, 0.5, 1e-8, phi(h), 0, 0.5 + 1e-8);
    // The derivative of T in a is exp(-h^2 (1 + a^2) / 2) / (2 pi (1 + a^2)), with 1 + a^2 = 1.25
    // here. For a step of 1e-8 the second-order term is about 0.65e-16 of the slope, inside the
    // allowance below.
    const double slope = std::exp(-1.25 / 2) / (2 * PI * 1.25);
    EXPECT_NEAR(d, 1e-8 * slope, 1e-16 * slope);
    EXPECT_LE(w.increment_error, 1e-15 * std::fabs(d) + 1e-30);
    d = owens_t_increment(&w, h, 0.5, 0.01, phi(h), 0, 0.51);
    EXPECT_NEAR(d, 6.7708332999555e-4, 1e-15);
    EXPECT_LE(std::fabs(d - INCREMENT_REF), w.increment_error);
    // From a = 2 across to -2: -2 T(h, 2).
    const double t2 = owens_t_with_error(&w, h, 2, phi(h), 0);
    d = owens_t_increment(&w, h, 2, -4, phi(h), 0, -2);
    EXPECT_NEAR(d, -2 * t2, w.increment_error + 1e-15);
    d = owens_t_increment(&w, h, 1.5, 0.3, phi(h), 0, 1.8);
    // Both ends lie above 1, and the increment is checked against two separate T values. Three
    // bounds add up, so the first two are saved before later calls.
    const double e = w.increment_error;
    const double t18 = owens_t_with_error(&w, h, 1.8, phi(h), 0);
    const double e18 = w.owens_error;
    const double t15 = owens_t_with_error(&w, h, 1.5, phi(h), 0);
    EXPECT_NEAR(d, t18 - t15, e + e18 + w.owens_error + 1e-16);
    // Odd under r -> -r with y -> -y along an edge.
    const double s = std::sqrt(1 - 0.3 * 0.3);
    const double up = owens_t_edge_increment(&w, 0.8, 0.4, 0.5, 0.9, s, 0.3, phi(0.8), 0);
    const double down = owens_t_edge_increment(&w, 0.8, -0.4, -0.5, -0.9, s, -0.3, phi(0.8), 0);
    EXPECT_NEAR(up, -down, 1e-16);
}

// The arguments are a start and a width for each axis, then the correlation. Resetting the
// workspace before a call makes total_error belong to that call alone.
TEST(BvnRectangle, ClosedPaths) {
    BvnWork w{};
    BvnWork v{};
    const double dh = normal_interval_prob(&v, 0.2, 1.1);
    const double dk = normal_interval_prob(&v, -0.4, 0.7);
    EXPECT_EQ(bvn_rectangle_prob(&w, 0.2, 1.1, -0.4, 0.7, 0), dh * dk);
    w = BvnWork{};
    // A correlation of 1e-9 must take the independent path, as the exact comparison with the
    // product shows.
    EXPECT_EQ(bvn_rectangle_prob(&w, 0.2, 1.1, -0.4, 0.7, 1e-9), dh * dk);
    w = BvnWork{};
    // At correlation 1 both variables are equal, so the intervals [0, 1] and [0.5, 1.5] leave
    // their overlap [0.5, 1].
    EXPECT_NEAR(bvn_rectangle_prob(&w, 0, 1, 0.5, 1, 1), phi(1) - phi(0.5), 1e-16);
    w = BvnWork{};
    // At correlation -1 the second variable is the negative of the first: [-0.5, 0.5] mirrors onto
    // itself and meets [0, 1] in [0, 0.5].
    EXPECT_NEAR(bvn_rectangle_prob(&w, 0, 1, -0.5, 1, -1), phi(0.5) - phi(0), 3e-16);
    w = BvnWork{};
    // The intervals [0, 1] and [2, 3] do not meet, so both the probability and its error are
    // exactly 0.
    EXPECT_EQ(bvn_rectangle_prob(&w, 0, 1, 2, 1, 1), 0.0);
    EXPECT_EQ(w.total_error, 0.0);
    // Orthant through the general path: 1/4 + asin(r)/(2 pi) with far ends.
    for (double r : {-0.8, -0.3, 0.4, 0.9}) {
        w = BvnWork{};
        const double p = bvn_rectangle_prob(&w, 0, 60, 0, 60, r);
        EXPECT_NEAR(p, 0.25 + std::asin(r) / (2 * PI), w.total_error + 1e-16) << r;
    }
    // An infinite lower end with an infinite width stops at 0.
    w = BvnWork{};
    const double half = bvn_rectangle_prob(&w, -INFINITY, INFINITY, -INFINITY, INFINITY, 0.5);
    // Both axes end at 0, which leaves one quadrant and not the whole plane: 1/4 + asin(0.5) / (2
    // pi) = 1/4 + 1/12.
    EXPECT_NEAR(half, 1.0 / 3, 1e-15);
}

TEST(BvnRectangle, SymmetriesAndFarLimits) {
    BvnWork w{};
    const double p = bvn_rectangle_prob(&w, -0.3, 1.2, 0.4, 0.8, 0.6);
    w = BvnWork{};
    // Starting at 0.9 with width -1.2 covers the same interval from -0.3 to 0.9 backwards, which
    // flips the sign; reversing the other axis too restores it.
    const double flipped = bvn_rectangle_prob(&w, 0.9, -1.2, 0.4, 0.8, 0.6);
    EXPECT_NEAR(flipped, -p, 1e-15);
    w = BvnWork{};
    const double both = bvn_rectangle_prob(&w, 0.9, -1.2, 1.2, -0.8, 0.6);
    EXPECT_NEAR(both, p, 1e-15);
    w = BvnWork{};
    const double far = bvn_rectangle_prob(&w, -80, 81, -70, 70.5, 0.2);
    w = BvnWork{};
    const double held = bvn_rectangle_prob(&w, -50, 51, -50, 50.5, 0.2);
    // The upper ends are 1 and 0.5 in both calls. Exact equality requires lower limits of -80 and
    // -70 to act just as -50 does.
    EXPECT_EQ(far, held);
    // Zero limits count as positive.
    w = BvnWork{};
    EXPECT_NEAR(bvn_rectangle_prob(&w, 0, 1, 0, 1, 0.5),
                bvn_rectangle_prob(&w, 1e-300, 1, 1e-300, 1, 0.5), 1e-15);
    // Far tails: within the bound, never outside [-1, 1].
    w = BvnWork{};
    // The true value is below phi(-8), about 6e-16, so the result is only required to stay within
    // its own bound.
    const double tiny = bvn_rectangle_prob(&w, 8, 0.5, 8, 0.5, 0.5);
    EXPECT_LE(std::fabs(tiny), w.total_error + 1e-30);
    EXPECT_LT(w.total_error, 1e-13);
}

// Rows hold the five arguments in call order, then the reference probability.
TEST(BvnRectangle, ReferenceWithinReportedError) {
    for (const auto& r : BVN_RECT_REF) {
        BvnWork w{};
        const double p = bvn_rectangle_prob(&w, r[0], r[1], r[2], r[3], r[4]);
        EXPECT_LE(std::fabs(p - r[5]), w.total_error + 1e-300)
            << r[0] << " " << r[1] << " " << r[2] << " " << r[3] << " " << r[4] << " got " << p
            << " want " << r[5] << " error " << w.total_error;
        // Caps the bound itself, so that the check above cannot be met by reporting a large error.
        EXPECT_LT(w.total_error, 1e-12) << r[0];
    }
}

} // namespace
