// The continuous generator functions against GSL's distribution functions:
// a Kolmogorov-Smirnov test on 10^6 draws with fixed seeds, the mean within
// 5 standard errors where the law has one, and the stream discipline.
#include <gsl/gsl_cdf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "mkl_vsl_variates.h"

using namespace mkl;

namespace {

using Draw = std::function<int(VslStream*, int, double*)>;
using Cdf = std::function<double(double)>;

// sqrt(n) D below 2 (a chance of about 7e-4 for a sound law), and the
// sample mean within 5 standard errors of mean when sd is given.
void check_law(const char* name, const Draw& draw, const Cdf& cdf, uint32_t seed, double mean = NAN,
               double sd = NAN) {
    constexpr int kDraws = 1000000;
    VslStream* s = nullptr;
    ASSERT_EQ(vslNewStream(&s, VSL_BRNG_SFMT19937, seed), 0);
    std::vector<double> x(kDraws);
    ASSERT_EQ(draw(s, kDraws, x.data()), 0) << name;
    vslDeleteStream(&s);
    double sum = 0;
    for (double v : x) sum += v;
    std::sort(x.begin(), x.end());
    double d = 0;
    for (int i = 0; i < kDraws; ++i) {
        const double f = cdf(x[i]);
        d = std::max({d, f - double(i) / kDraws, double(i + 1) / kDraws - f});
    }
    EXPECT_LT(std::sqrt(double(kDraws)) * d, 2.0) << name;
    if (!std::isnan(sd)) {
        EXPECT_LT(std::fabs(sum / kDraws - mean), 5 * sd / 1000.0) << name;
    }
}

} // namespace

TEST(VslContinuous, GammaAgainstGsl) {
    const int method = VSL_RNG_METHOD_GAMMA_GNORM_ACCURATE;
    uint32_t seed = 3;
    for (double alpha : {0.1, 0.5, 1.0, 2.5, 50.0}) {
        SCOPED_TRACE(alpha);
        const double beta = 1.5;
        check_law(
            "gamma",
            [=](VslStream* s, int n, double* r) {
                return vdRngGamma(method, s, n, r, alpha, 0.0, beta);
            },
            [=](double x) { return gsl_cdf_gamma_P(x, alpha, beta); }, seed++, alpha * beta,
            std::sqrt(alpha) * beta);
    }
}

TEST(VslContinuous, InversionLawsAgainstGsl) {
    const int acc = VSL_RNG_METHOD_ACCURATE_FLAG;
    check_law(
        "exponential",
        [](VslStream* s, int n, double* r) { return vdRngExponential(acc, s, n, r, 0.0, 2.0); },
        [](double x) { return gsl_cdf_exponential_P(x, 2.0); }, 31, 2.0, 2.0);
    check_law(
        "weibull",
        [](VslStream* s, int n, double* r) { return vdRngWeibull(acc, s, n, r, 0.7, 0.0, 3.0); },
        [](double x) { return gsl_cdf_weibull_P(x, 3.0, 0.7); }, 32, 3.0 * std::tgamma(1 + 1 / 0.7),
        3.0 * std::sqrt(std::tgamma(1 + 2 / 0.7) - std::pow(std::tgamma(1 + 1 / 0.7), 2)));
    check_law(
        "laplace",
        [](VslStream* s, int n, double* r) { return vdRngLaplace(0, s, n, r, 1.0, 0.5); },
        [](double x) { return gsl_cdf_laplace_P(x - 1.0, 0.5); }, 33, 1.0, 0.5 * std::sqrt(2.0));
    check_law(
        "cauchy", [](VslStream* s, int n, double* r) { return vdRngCauchy(0, s, n, r, -2.0, 3.0); },
        [](double x) { return gsl_cdf_cauchy_P(x + 2.0, 3.0); }, 34);
    // The minimum-type Gumbel law: P(X <= x) = 1 - exp(-exp((x - a) / b)).
    check_law(
        "gumbel", [](VslStream* s, int n, double* r) { return vdRngGumbel(0, s, n, r, 1.0, 2.0); },
        [](double x) { return -std::expm1(-std::exp((x - 1.0) / 2.0)); }, 35,
        1.0 - 2.0 * 0.5772156649015329, 2.0 * M_PI / std::sqrt(6.0));
}

TEST(VslContinuous, BetaInEveryShapeRegion) {
    const int method = VSL_RNG_METHOD_BETA_CJA_ACCURATE;
    // Johnk (both below 1), Cheng's BB (both above 1), Atkinson's switch
    // (one below 1, the other 1 or more, in either order), Cheng's BC (the
    // smaller shape 1), and each side of the boundaries between them.
    const std::pair<double, double> shapes[] = {
        {0.3, 0.5},   {0.05, 0.9},    {2.0, 5.0},     {50.0, 50.0},   {0.5, 3.0},   {3.0, 0.5},
        {1.0, 1.0},   {1.0, 0.4},     {1.5, 1.0},     {0.2, 1.0},     {0.05, 20.0}, {0.9, 200.0},
        {0.999, 1.0}, {0.999, 1.001}, {1.001, 0.999}, {0.999, 0.999}, {1.0, 1.001}, {1.001, 1.001}};
    uint32_t seed = 51;
    for (auto [p, q] : shapes) {
        SCOPED_TRACE(testing::Message() << p << ", " << q);
        const double mean = p / (p + q);
        const double sd = std::sqrt(p * q / ((p + q) * (p + q) * (p + q + 1)));
        check_law(
            "beta",
            [=](VslStream* s, int n, double* r) {
                return vdRngBeta(method, s, n, r, p, q, 0.0, 1.0);
            },
            [=](double x) { return gsl_cdf_beta_P(x, p, q); }, seed++, mean, sd);
    }
}

TEST(VslContinuous, RayleighAndLognormalAgainstGsl) {
    const int acc = VSL_RNG_METHOD_ACCURATE_FLAG;
    // Scale beta = sigma sqrt(2) is GSL's Rayleigh law of sigma.
    check_law(
        "rayleigh",
        [](VslStream* s, int n, double* r) {
            return vdRngRayleigh(acc, s, n, r, 0.0, 3.0 * M_SQRT2);
        },
        [](double x) { return gsl_cdf_rayleigh_P(x, 3.0); }, 61, 3.0 * std::sqrt(M_PI / 2),
        3.0 * std::sqrt(2 - M_PI / 2));
    for (int method :
         {VSL_RNG_METHOD_LOGNORMAL_BOXMULLER2_ACCURATE, VSL_RNG_METHOD_LOGNORMAL_ICDF}) {
        check_law(
            "lognormal",
            [=](VslStream* s, int n, double* r) {
                return vdRngLognormal(method, s, n, r, 0.5, 0.75, 0.0, 1.0);
            },
            [](double x) { return gsl_cdf_lognormal_P(x, 0.5, 0.75); }, 62,
            std::exp(0.5 + 0.75 * 0.75 / 2),
            std::sqrt((std::exp(0.75 * 0.75) - 1) * std::exp(1 + 0.75 * 0.75)));
    }
}

TEST(VslContinuous, LognormalPairs) {
    // An even count gives the numbers of one longer call; a call of one uses
    // the first number of its pair and drops the second.
    VslStream *a = nullptr, *b = nullptr;
    ASSERT_EQ(vslNewStream(&a, VSL_BRNG_MT19937, 8), 0);
    ASSERT_EQ(vslNewStream(&b, VSL_BRNG_MT19937, 8), 0);
    double x[8], y[8];
    const int m = VSL_RNG_METHOD_LOGNORMAL_BOXMULLER2;
    ASSERT_EQ(vdRngLognormal(m, a, 8, x, 0.0, 1.0, 0.0, 1.0), 0);
    ASSERT_EQ(vdRngLognormal(m, b, 2, y, 0.0, 1.0, 0.0, 1.0), 0);
    ASSERT_EQ(vdRngLognormal(m, b, 1, y + 2, 0.0, 1.0, 0.0, 1.0), 0);
    ASSERT_EQ(vdRngLognormal(m, b, 1, y + 3, 0.0, 1.0, 0.0, 1.0), 0);
    EXPECT_EQ(x[0], y[0]);
    EXPECT_EQ(x[1], y[1]);
    EXPECT_EQ(x[2], y[2]);
    EXPECT_NE(x[3], y[3]);
    EXPECT_EQ(x[4], y[3]);
    vslDeleteStream(&a);
    vslDeleteStream(&b);
}

TEST(VslContinuous, RefusalsAndStreamDiscipline) {
    VslStream *a = nullptr, *b = nullptr;
    ASSERT_EQ(vslNewStream(&a, VSL_BRNG_MT19937, 4), 0);
    ASSERT_EQ(vslNewStream(&b, VSL_BRNG_MT19937, 4), 0);
    double x[64], y[64];
    const double nan = std::nan("");
    EXPECT_NE(vdRngGamma(0, a, 1, x, nan, 0.0, 1.0), 0);
    EXPECT_NE(vdRngGamma(0, a, 1, x, 1.0, 0.0, -1.0), 0);
    EXPECT_NE(vdRngExponential(0, a, 1, x, 0.0, nan), 0);
    EXPECT_NE(vdRngWeibull(0, a, 1, x, 0.0, 0.0, 1.0), 0);
    EXPECT_NE(vdRngLaplace(0, a, 1, x, nan, 1.0), 0);
    EXPECT_NE(vdRngCauchy(0, a, 1, x, 0.0, 0.0), 0);
    EXPECT_NE(vdRngGumbel(0, a, 1, x, 0.0, -2.0), 0);
    // The refusals drew nothing: both streams still agree.
    ASSERT_EQ(vdRngGamma(0, a, 64, x, 0.3, 0.0, 1.0), 0);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(vdRngGamma(0, b, 1, &y[i], 0.3, 0.0, 1.0), 0);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(x[i], y[i]);
    // So do the rejection loops of the beta methods (Atkinson's switch with
    // either shape the small one, Johnk, BB, BC), and the numbers stay in
    // [a, a + beta].
    const int acc = VSL_RNG_METHOD_BETA_CJA_ACCURATE;
    for (auto [p, q] : {std::pair{0.5, 3.0}, {3.0, 0.5}, {0.4, 0.6}, {2.0, 5.0}, {1.0, 3.0}}) {
        ASSERT_EQ(vdRngBeta(acc, a, 64, x, p, q, 2.0, 3.0), 0);
        for (int i = 0; i < 64; ++i) ASSERT_EQ(vdRngBeta(acc, b, 1, &y[i], p, q, 2.0, 3.0), 0);
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(x[i], y[i]) << p << ", " << q;
            EXPECT_TRUE(x[i] >= 2.0 && x[i] <= 5.0) << x[i];
        }
    }
    // The accurate flag keeps the exponential's numbers at or above its
    // displacement.
    ASSERT_EQ(vdRngExponential(VSL_RNG_METHOD_ACCURATE_FLAG, a, 64, x, 5.0, 1e-300), 0);
    for (double v : x) EXPECT_GE(v, 5.0);
    vslDeleteStream(&a);
    vslDeleteStream(&b);
}
