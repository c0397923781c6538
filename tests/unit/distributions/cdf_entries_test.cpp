// The distribution entries, their cumulative functions and the value
// functions over them: statuses and bounds of every validation step, the
// searches of the inverse modes, and the values against mpmath
// (entries_reference.inc, from make_entries_reference.py). Also the
// noncentral t distribution function.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "distributions/cdf_entries.h"
#include "distributions/noncentral_t.h"
#include "distributions/value_functions.h"
#include "hooks.h"

#include "entries_reference.inc"

namespace {

uint32_t code_of(double v) {
    uint64_t bits;
    memcpy(&bits, &v, sizeof bits);
    if ((bits >> 32) != 0x7FFFFFFFu) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(bits);
}

struct Outcome {
    int32_t status;
    double bound;
};

Outcome beta_entry(int32_t mode, double p, double q, double x, double y, double a, double b) {
    Outcome o{-100, -100};
    beta_cdf_entry(&mode, &p, &q, &x, &y, &a, &b, &o.status, &o.bound);
    return o;
}
Outcome binomial_entry(int32_t mode, double p, double q, double s, double xn, double pr,
                       double ompr) {
    Outcome o{-100, -100};
    binomial_cdf_entry(&mode, &p, &q, &s, &xn, &pr, &ompr, &o.status, &o.bound);
    return o;
}
Outcome f_entry(int32_t mode, double p, double f, double dfn, double dfd, double pnonc) {
    Outcome o{-100, -100};
    double q = 1 - p;
    noncentral_f_cdf_entry(&mode, &p, &q, &f, &dfn, &dfd, &pnonc, &o.status, &o.bound);
    return o;
}
Outcome poisson_entry(int32_t mode, double p, double q, double s, double xlam) {
    Outcome o{-100, -100};
    poisson_cdf_entry(&mode, &p, &q, &s, &xlam, &o.status, &o.bound);
    return o;
}

void expect(Outcome o, int32_t status, double bound) {
    EXPECT_EQ(o.status, status);
    EXPECT_EQ(o.bound, bound);
}

TEST(DistributionEntries, ModesAndValidationOrder) {
    expect(beta_entry(0, 0.5, 0.5, 0.3, 0.7, 2, 3), -1, 1);
    expect(beta_entry(5, 0.5, 0.5, 0.3, 0.7, 2, 3), -1, 4);
    expect(f_entry(6, 0.5, 2, 3, 4, 1), -1, 5);
    expect(poisson_entry(4, 0.5, 0.5, 2, 3), -1, 3);
    expect(poisson_entry(0, 0.5, 0.5, 2, 3), -1, 1);
    // The complementary arguments, then the sums.
    expect(beta_entry(1, 0, 0, 0.3, 0.6, 2, 3), 4, 1);
    expect(beta_entry(2, 0.3, 0.6, 0, 0, 2, 3), 3, 1);
    expect(beta_entry(2, 1.5, 0.6, 0, 0, 2, 3), -2, 1);
    expect(beta_entry(1, 0, 0, 0.3, 0.7, 0, 3), -6, 0);
    expect(beta_entry(1, 0, 0, 0.3, 0.7, 2, -3), -7, 0);
    // Trials are tested before successes; s above n is tested outside
    // modes 2 and 3 only.
    expect(binomial_entry(1, 0, 0, 7, 5, 0.5, 0.5), -4, 5);
    expect(binomial_entry(1, 0, 0, 1, 0, 0.5, 0.5), -5, 0);
    expect(binomial_entry(1, 0, 0, 1, 5, 0.5, 0.4), 4, 1);
    expect(binomial_entry(1, 0, 0, 1, 5, 1.5, -0.5), -6, 1);
    expect(f_entry(2, 1, 0, 3, 4, 1), -2, 0.9999999999999999);
    expect(f_entry(1, 0, -1, 3, 4, 1), -4, 0);
    expect(poisson_entry(2, 0.3, 0, 0, 3), -3, 0);
    expect(poisson_entry(2, 0.3, 0.6, 0, 3), 3, 1);
}

TEST(DistributionEntries, SearchModesInvertModeOne) {
    // Beta: x from p (the lower tail steers), then a and b back.
    int32_t mode = 2, status;
    double p = 0.2, q = 0.8, x = 0, y = 0, a = 2.5, b = 4, bound;
    beta_cdf_entry(&mode, &p, &q, &x, &y, &a, &b, &status, &bound);
    ASSERT_EQ(status, 0);
    double cum, ccum;
    beta_cum(&x, &y, &a, &b, &cum, &ccum);
    EXPECT_NEAR(cum, 0.2, 1e-14);
    EXPECT_DOUBLE_EQ(x + y, 1);
    for (int32_t m : {3, 4}) {
        double aa = m == 3 ? 0 : 2.5, bb = m == 4 ? 0 : 4;
        beta_cdf_entry(&m, &p, &q, &x, &y, &aa, &bb, &status, &bound);
        ASSERT_EQ(status, 0) << m;
        EXPECT_NEAR(m == 3 ? aa : bb, m == 3 ? 2.5 : 4, 1e-10) << m;
    }
    // Poisson: the mean for a probability, and a count that cannot reach it.
    mode = 3;
    double s = 4, lam = 0;
    p = 0.3;
    q = 0.7;
    poisson_cdf_entry(&mode, &p, &q, &s, &lam, &status, &bound);
    ASSERT_EQ(status, 0);
    poisson_cum(&s, &lam, &cum, &ccum);
    EXPECT_NEAR(cum, 0.3, 1e-14);
    // Noncentral F: f for p.
    mode = 2;
    double f = 0, dfn = 3, dfd = 4, pnonc = 1;
    p = 0.5;
    noncentral_f_cdf_entry(&mode, &p, &q, &f, &dfn, &dfd, &pnonc, &status, &bound);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(f, kNoncentralFInv[0][4], 1e-13 * f);
}

// Every search mode of the binomial, negative binomial and noncentral
// chi-square entries recovers the quantity from which mode 1 computed p.
TEST(DistributionEntries, EverySearchModeRecoversItsQuantity) {
    struct Case {
        int which; // 0 binomial, 1 negative binomial, 2 noncentral chi-square
        int32_t mode;
        double v[4]; // s, xn, pr (binomial kinds) or x, df, d (chi-square)
        double tol;  // relative, on the recovered quantity
    };
    // The counts are continuous in the beta ratio, so they come back
    // exactly up to the searches' tolerance of 1e-8 (1e-15 for chi-square).
    const Case cases[] = {
        {0, 2, {3, 10, 0.4, 0}, 1e-7},   {0, 3, {3, 10, 0.4, 0}, 1e-7},
        {0, 4, {3, 10, 0.4, 0}, 1e-7},   {1, 2, {4, 6, 0.45, 0}, 1e-7},
        {1, 3, {4, 6, 0.45, 0}, 1e-7},   {1, 4, {4, 6, 0.45, 0}, 1e-7},
        {2, 3, {7.5, 4, 1.5, 0}, 1e-12}, {2, 4, {7.5, 4, 1.5, 0}, 1e-12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.which << " mode " << c.mode);
        int32_t one = 1, status = -100, mode = c.mode;
        double p = 0, q = 0, bound = 0, v[3] = {c.v[0], c.v[1], c.v[2]};
        double w[3];
        if (c.which < 2) {
            double ompr = 1 - v[2];
            auto entry = c.which == 0 ? binomial_cdf_entry : negbinomial_cdf_entry;
            entry(&one, &p, &q, &v[0], &v[1], &v[2], &ompr, &status, &bound);
            ASSERT_EQ(status, 0);
            w[0] = v[0], w[1] = v[1], w[2] = v[2];
            w[mode - 2] = 0;
            double wompr = mode == 4 ? 0 : ompr;
            entry(&mode, &p, &q, &w[0], &w[1], &w[2], &wompr, &status, &bound);
            ASSERT_EQ(status, 0);
            if (mode == 4) {
                EXPECT_DOUBLE_EQ(w[2] + wompr, 1);
            }
        } else {
            double d = v[2];
            noncentral_chisq_entry(&one, &p, &q, &v[0], &v[1], &d, &status, &bound);
            ASSERT_EQ(status, 0);
            w[0] = v[0], w[1] = v[1];
            // Mode 4 searches the noncentrality itself, not its root.
            w[2] = mode == 4 ? 0 : v[2];
            if (mode == 3) w[1] = 0;
            noncentral_chisq_entry(&mode, &p, &q, &w[0], &w[1], &w[2], &status, &bound);
            ASSERT_EQ(status, 0);
            v[2] = v[2] * v[2];
        }
        EXPECT_NEAR(w[mode - 2], v[mode - 2], c.tol * v[mode - 2]);
    }
}

std::string captured;
void capture(const char* text) {
    captured += text;
}

// The start value 5 lies outside the count range of fewer than 5 trials:
// the search prints its one line and still finds the count.
TEST(DistributionEntries, BinomialCountSearchBelowFiveTrialsPrintsOneLine) {
    int32_t one = 1, two = 2, status;
    double p = 0, q = 0, s = 2, xn = 4, pr = 0.3, ompr = 0.7, bound;
    binomial_cdf_entry(&one, &p, &q, &s, &xn, &pr, &ompr, &status, &bound);
    ASSERT_EQ(status, 0);
    const OutputHookFn before = get_output_hook();
    captured.clear();
    set_output_hook(capture);
    double found = 0;
    binomial_cdf_entry(&two, &p, &q, &found, &xn, &pr, &ompr, &status, &bound);
    set_output_hook(before);
    EXPECT_EQ(captured, "ERROR 47938: Incorrect Inputs\n");
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(found, 2, 1e-7);
}

TEST(CumulativeFunctions, EdgesAndIdentities) {
    double cum, ccum;
    const double s = 5, xn = 5, pr = 0.3, ompr = 0.7;
    binomial_cum(&s, &xn, &pr, &ompr, &cum, &ccum);
    EXPECT_EQ(cum, 1);
    EXPECT_EQ(ccum, 0);
    // A noncentrality below 1e-10 is the central distribution.
    const double f = 2, dfn = 3, dfd = 4, small = 5e-11;
    double c2, cc2;
    noncentral_f_cum(&f, &dfn, &dfd, &small, &cum, &ccum);
    f_cum(&f, &dfn, &dfd, &c2, &cc2);
    EXPECT_EQ(cum, c2);
    EXPECT_EQ(ccum, cc2);
    const double inf = INFINITY;
    noncentral_f_cum(&f, &dfn, &dfd, &inf, &cum, &ccum);
    EXPECT_TRUE(std::isnan(cum));
}

TEST(ValueFunctions, AgreeWithReference) {
    for (const auto& r : kBinomialCdf)
        EXPECT_NEAR(binomial_cdf_value(r[0], r[1], r[2]), r[3], 1e-14 * r[3])
            << r[0] << " " << r[1];
    for (const auto& r : kNegBinomialCdf)
        EXPECT_NEAR(negbinomial_cdf_value(r[0], r[1], r[2]), r[3], 1e-14 * r[3]) << r[0];
    for (const auto& r : kPoissonCdf)
        EXPECT_NEAR(poisson_cdf_value(r[0], r[1]), r[2], 1e-13 * r[2]) << r[0] << " " << r[1];
    // The zero finder stops within 1e-15 of x (relative) or 1e-50.
    for (const auto& r : kBetaInv)
        EXPECT_NEAR(beta_inv_value(r[0], r[1], r[2]), r[3], 1e-13 * r[3]) << r[0] << " " << r[1];
    // The mixture's recurrences carry an absolute error of a few 1e-16.
    for (const auto& r : kNoncentralF)
        EXPECT_NEAR(noncentral_f_cdf_value(r[0], r[1], r[2], r[3]), r[4], 1e-13 * r[4] + 1e-15)
            << r[0];
    for (const auto& r : kNoncentralFInv)
        EXPECT_NEAR(noncentral_f_inv_value(r[0], r[1], r[2], r[3]), r[4], 1e-12 * r[4]) << r[0];
    for (const auto& r : kNoncentralChisqInv)
        EXPECT_NEAR(noncentral_chisq_inv_value(r[0], r[1], r[2]), r[3], 1e-12 * r[3]) << r[0];
}

TEST(ValueFunctions, CodesAndSentinels) {
    EXPECT_EQ(binomial_cdf_value(2.7, 5, 0.5), binomial_cdf_value(2, 5, 0.5));
    EXPECT_EQ(code_of(binomial_cdf_value(7, 5, 0.5)), 1u);
    EXPECT_EQ(code_of(binomial_cdf_value(1, 0, 0.5)), 2u);
    EXPECT_EQ(code_of(binomial_cdf_value(1, 5, 1.5)), 3u);
    EXPECT_EQ(binomial_inv_value(1, 10, 0.3), 10);
    EXPECT_EQ(binomial_inv_value(2, 10, 0.3), 10);
    EXPECT_EQ(code_of(binomial_inv_value(-0.1, 10, 0.3)), 1u);
    EXPECT_EQ(code_of(poisson_inv_value(1, 4)), 1u);
    EXPECT_EQ(code_of(poisson_cdf_value(-1, 3)), 1u);
    EXPECT_EQ(code_of(poisson_cdf_value(2, -1)), 2u);
    EXPECT_NEAR(beta_inv_value(0.5, 2, 2), 0.5, 1e-15);
    EXPECT_EQ(code_of(beta_inv_value(0.5, 0, 2)), 2u);
    EXPECT_EQ(code_of(beta_inv_value(2, 2, 2)), 1u);
    EXPECT_EQ(code_of(beta_inv_value(0.5, 2, -1)), 3u);
    EXPECT_EQ(f_complement_value(2, 3, 4), 1 - noncentral_f_cdf_value(2, 3, 4, 0));
    EXPECT_EQ(code_of(f_complement_value(-1, 3, 4)), 1u);
    EXPECT_EQ(code_of(noncentral_f_cdf_value(1, 0, 4, 1)), 2u);
    EXPECT_EQ(code_of(noncentral_f_cdf_value(1, 3, 0, 1)), 3u);
    EXPECT_EQ(code_of(noncentral_f_cdf_value(1, 3, 4, INFINITY)), 99u);
    EXPECT_EQ(code_of(noncentral_f_inv_value(1, 3, 4, 1)), 1u);
    EXPECT_EQ(code_of(noncentral_chisq_inv_value(1, 3, 1)), 1u);
    EXPECT_EQ(code_of(noncentral_chisq_inv_value(0.5, 0, 1)), 2u);
    EXPECT_EQ(code_of(noncentral_chisq_inv_value(0.5, 3, -1)), 3u);
    EXPECT_EQ(noncentral_chisq_inv_value(0.5, 3, 1e300), -99999);
    EXPECT_EQ(incomplete_gamma_value(1, 1), 0.6321205588285577);
    EXPECT_EQ(incomplete_gamma_value(1, -1), 2);
    EXPECT_EQ(negbinomial_inv_value(1, 3, 0.5), 3);
    EXPECT_EQ(code_of(negbinomial_inv_value(-1, 3, 0.5)), 1u);
}

// Each inverse gives the smallest count whose distribution function
// reaches p; huge and infinite bounds end.
TEST(ValueFunctions, DiscreteInversesAreSmallestCounts) {
    for (double p : {1e-6, 0.01, 0.3, 0.5, 0.77, 0.999}) {
        const double b = binomial_inv_value(p, 40, 0.3);
        EXPECT_GE(binomial_cdf_value(b, 40, 0.3), p);
        if (b > 0) {
            EXPECT_LT(binomial_cdf_value(b - 1, 40, 0.3), p);
        }
        const double k = poisson_inv_value(p, 12.5);
        EXPECT_GE(poisson_cdf_value(k, 12.5), p);
        if (k > 0) {
            EXPECT_LT(poisson_cdf_value(k - 1, 12.5), p);
        }
        const double f = negbinomial_inv_value(p, 6, 0.35);
        EXPECT_GE(negbinomial_cdf_value(f, 6, 0.35), p);
        if (f > 0) {
            EXPECT_LT(negbinomial_cdf_value(f - 1, 6, 0.35), p);
        }
    }
    EXPECT_EQ(poisson_inv_value(0.9, 0), 0);
    // Answers beyond 2^53, the last count a double holds: code 99, not a
    // count cut to that bound.
    EXPECT_EQ(code_of(poisson_inv_value(0.5, 1e300)), 99u);
    EXPECT_EQ(code_of(binomial_inv_value(0.5, 1e300, 0.5)), 99u);
    EXPECT_EQ(code_of(negbinomial_inv_value(0.5, 1e300, 0.5)), 99u);
    const double big = binomial_inv_value(0.5, 1e12, 0.3);
    EXPECT_NEAR(big, 3e11, 1);
}

TEST(NoncentralT, AgreesWithReferenceAndEdges) {
    // The series' error bound is absolute: 1e-15 on the sum.
    for (const auto& r : kNoncentralT)
        EXPECT_NEAR(noncentral_t_cdf(r[0], r[1], r[2]), r[3], 1e-14) << r[0] << " " << r[2];
    EXPECT_EQ(noncentral_t_cdf(0, 5, 0), 0.5);
    EXPECT_NEAR(noncentral_t_cdf(0, 3, 1.2), 0.11506967022170822, 1e-16);
    EXPECT_EQ(noncentral_t_cdf(-1, 5, 41), 0);
    EXPECT_NEAR(noncentral_t_cdf(1, 1, 0), 0.75, 1e-15);
    // Beyond 37.6 the normal approximation of the transformed variable.
    const double z = (1.95 - 38) / std::sqrt(1.2);
    const double phi = 0.5 * std::erfc(-z / std::sqrt(2.0));
    EXPECT_NEAR(noncentral_t_cdf(2, 10, 38), phi, 1e-13 * phi);
    EXPECT_EQ(noncentral_t_cdf(2, 10, 1e300), 2.2250738585072014e-308);
    EXPECT_EQ(code_of(noncentral_t_cdf(1, -1, 0)), 2u);
    // t^2 beyond the largest double puts all the mass below t.
    EXPECT_NEAR(noncentral_t_cdf(1e300, 3, 1), 1, 1e-15);
    EXPECT_NEAR(noncentral_t_cdf(-1e300, 3, 1), 0, 1e-15);
    // Infinite degrees of freedom: the normal distribution about delta,
    // P(T <= t) = Phi(t - delta), on both sides of 0.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_NEAR(noncentral_t_cdf(3, inf, 1), 0.9772498680518208, 1e-15);
    EXPECT_NEAR(noncentral_t_cdf(-1, inf, 0.5), 0.06680720126885807, 1e-15);
    EXPECT_NEAR(noncentral_t_cdf(2, inf, -1.5), 0.9997673709209645, 1e-15);
}

} // namespace
