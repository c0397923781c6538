// The discrete generator functions against their exact laws: chi-square on
// binned counts of 10^6 draws with fixed seeds (cells of expectation below
// 5 pooled), the mean within 5 standard errors, and the stream discipline
// (one call of n equals n calls of one).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "mkl.h"
#include "mkl_vsl_variates.h"

using namespace mkl;

namespace {

double lfact(double k) {
    return std::lgamma(k + 1.0);
}

struct Law {
    const char* name;
    std::function<int(VslStream*, int, int*)> draw;
    std::function<double(long long)> pmf; // exact mass at k
    long long lo, hi;                     // support to bin over
};

// The chi-square statistic over cells of expectation at least 5 (the rest
// pooled into one cell) lies within 6 standard deviations of its degrees of
// freedom, and the sample mean within 5 standard errors of the law's.
void check_law(const Law& law, uint32_t seed) {
    constexpr int kDraws = 1000000;
    VslStream* s = nullptr;
    ASSERT_EQ(vslNewStream(&s, VSL_BRNG_SFMT19937, seed), 0);
    std::vector<int> x(kDraws);
    ASSERT_EQ(law.draw(s, kDraws, x.data()), 0) << law.name;
    vslDeleteStream(&s);
    std::map<long long, long long> counts;
    for (int v : x) ++counts[v];
    double mean = 0, var = 0, total_p = 0;
    for (long long k = law.lo; k <= law.hi; ++k) {
        const double p = law.pmf(k);
        mean += k * p;
        var += double(k) * double(k) * p;
        total_p += p;
    }
    var -= mean * mean;
    ASSERT_NEAR(total_p, 1.0, 1e-9) << law.name;
    double chi = 0, pooled_e = 0, pooled_o = 0;
    int cells = 0;
    long long seen = 0;
    for (long long k = law.lo; k <= law.hi; ++k) {
        const double e = law.pmf(k) * kDraws;
        const double o = counts.count(k) ? double(counts[k]) : 0.0;
        seen += (long long)o;
        if (e >= 5) {
            chi += (o - e) * (o - e) / e;
            ++cells;
        } else {
            pooled_e += e;
            pooled_o += o;
        }
    }
    EXPECT_EQ(seen, kDraws) << law.name << ": draws outside the support";
    if (pooled_e > 0) {
        chi += (pooled_o - pooled_e) * (pooled_o - pooled_e) / std::max(pooled_e, 1.0);
        ++cells;
    }
    const double df = cells - 1;
    EXPECT_LT(std::fabs(chi - df), 6 * std::sqrt(2 * df) + 10) << law.name << " chi " << chi;
    double sum = 0;
    for (int v : x) sum += v;
    EXPECT_LE(std::fabs(sum / kDraws - mean), 5 * std::sqrt(var / kDraws) + 1e-12) << law.name;
}

Law binomial(int n, double p) {
    return {"binomial",
            [=](VslStream* s, int k, int* r) { return viRngBinomial(0, s, k, r, n, p); },
            [=](long long k) {
                return std::exp(lfact(n) - lfact(k) - lfact(n - k) + k * std::log(p) +
                                (n - k) * std::log1p(-p));
            },
            0, n};
}

Law poisson(double lambda, int method = VSL_RNG_METHOD_POISSON_PTPE) {
    const long long hi = (long long)(lambda + 12 * std::sqrt(lambda) + 30);
    const long long lo = std::max(0LL, (long long)(lambda - 12 * std::sqrt(lambda)));
    return {"poisson",
            [=](VslStream* s, int k, int* r) { return viRngPoisson(method, s, k, r, lambda); },
            [=](long long k) { return std::exp(-lambda + k * std::log(lambda) - lfact(k)); }, lo,
            hi};
}

} // namespace

TEST(VslDiscrete, BinomialAgainstExactMass) {
    // Inversion (n p < 30) and BTPE on both sides of p = 1/2, and n = 1.
    const std::pair<int, double> cases[] = {{1, 0.3},   {20, 0.001},   {100, 0.3},
                                            {100, 0.9}, {1000, 0.5},   {50, 0.999},
                                            {60, 0.5},  {10000, 0.01}, {1 << 30, 1e-6}};
    uint32_t seed = 11;
    for (auto [n, p] : cases) {
        SCOPED_TRACE(testing::Message() << "n " << n << " p " << p);
        Law law = binomial(n, p);
        if (n > 100000) {
            // 2^30 trials: the law is Poisson to 1e-6, whose masses sum
            // exactly where ln Gamma of 2^30 would lose digits.
            law.pmf = poisson(n * p).pmf;
            law.lo = 0;
            law.hi = 3000;
        }
        check_law(law, seed++);
    }
}

TEST(VslDiscrete, PoissonAgainstExactMass) {
    uint32_t seed = 21;
    for (double lambda : {1e-3, 1.0, 9.9, 10.0, 30.0, 1000.0, 1e6}) {
        SCOPED_TRACE(lambda);
        check_law(poisson(lambda), seed++);
        if (lambda <= 1000) check_law(poisson(lambda, VSL_RNG_METHOD_POISSON_POISNORM), seed++);
    }
}

TEST(VslDiscrete, OtherLawsAgainstExactMass) {
    auto negbin = [](double a, double p) {
        return Law{"negbinomial",
                   [=](VslStream* s, int k, int* r) { return viRngNegBinomial(0, s, k, r, a, p); },
                   [=](long long k) {
                       return std::exp(std::lgamma(k + a) - std::lgamma(a) - lfact(k) +
                                       a * std::log(p) + k * std::log1p(-p));
                   },
                   0, 2000};
    };
    auto geo = [](double p) {
        return Law{"geometric",
                   [=](VslStream* s, int k, int* r) { return viRngGeometric(0, s, k, r, p); },
                   [=](long long k) { return p * std::pow(1 - p, double(k)); }, 0, 40000};
    };
    auto hyper = [](int lot, int sample, int marked) {
        return Law{"hypergeometric",
                   [=](VslStream* s, int k, int* r) {
                       return viRngHypergeometric(0, s, k, r, lot, sample, marked);
                   },
                   [=](long long k) {
                       if (k < std::max(0, sample - (lot - marked)) || k > std::min(sample, marked))
                           return 0.0;
                       return std::exp(lfact(marked) - lfact(k) - lfact(marked - k) +
                                       lfact(lot - marked) - lfact(sample - k) -
                                       lfact(lot - marked - sample + k) - lfact(lot) +
                                       lfact(sample) + lfact(lot - sample));
                   },
                   0, std::min(sample, marked)};
    };
    uint32_t seed = 41;
    check_law(negbin(0.5, 0.3), seed++);
    check_law(negbin(3.7, 0.6), seed++);
    check_law(negbin(40, 0.5), seed++);
    check_law(geo(0.001), seed++);
    check_law(geo(0.5), seed++);
    check_law(geo(0.999), seed++);
    check_law(hyper(20, 7, 5), seed++);
    check_law(hyper(1000, 400, 300), seed++);
    check_law(hyper(100000, 50000, 20000), seed++);
    check_law(hyper(50, 50, 17), seed++); // the sample is the lot: always 17
}

namespace {

// The masses of data/hypergeometric_pmf.txt (SciPy's exact law, made by
// models/hypergeometric_pmf.py) for each (lot, sample, marked) it holds.
using HyperCase = std::tuple<int, int, int>;
std::map<HyperCase, std::map<long long, double>> scipy_hypergeometric_masses() {
    std::map<HyperCase, std::map<long long, double>> cases;
    std::ifstream in(std::string(ORVIK_TEST_SOURCE_DIR) + "/data/hypergeometric_pmf.txt");
    int lot, sample, marked;
    long long k;
    double p;
    while (in >> lot >> sample >> marked >> k >> p) cases[{lot, sample, marked}][k] = p;
    return cases;
}

} // namespace

TEST(VslDiscrete, HypergeometricAgainstScipyMass) {
    // Inversion below a mode of 10 and H2PE from 10 on (by mass products
    // near a mode below 100, by log-factorials beyond), with marked items or
    // sample above half the lot, and a lot of ten million.
    const auto cases = scipy_hypergeometric_masses();
    ASSERT_EQ(cases.size(), 10u);
    uint32_t seed = 71;
    for (const auto& [key, masses] : cases) {
        const auto [lot, sample, marked] = key;
        SCOPED_TRACE(testing::Message() << lot << " " << sample << " " << marked);
        const Law law{"hypergeometric",
                      [=](VslStream* s, int k, int* r) {
                          return viRngHypergeometric(0, s, k, r, lot, sample, marked);
                      },
                      [&masses](long long k) {
                          const auto it = masses.find(k);
                          return it == masses.end() ? 0.0 : it->second;
                      },
                      masses.begin()->first, masses.rbegin()->first};
        check_law(law, seed++);
    }
}

TEST(VslDiscrete, HypergeometricSupportEdges) {
    VslStream* s = nullptr;
    ASSERT_EQ(vslNewStream(&s, VSL_BRNG_SFMT19937, 5), 0);
    std::vector<int> x(20000);
    // Near the largest 32-bit lot the draws stay within the support and
    // average to the mean: 2^30 of 2^31 - 1 sampled, 2^29 marked.
    const int lot = 2147483647, sample = 1 << 30, marked = 1 << 29;
    ASSERT_EQ(viRngHypergeometric(0, s, int(x.size()), x.data(), lot, sample, marked), 0);
    const double mean = double(sample) * marked / lot;
    const double sd =
        std::sqrt(mean * (1.0 - double(marked) / lot) * (lot - double(sample)) / (lot - 1.0));
    double sum = 0;
    for (int v : x) {
        ASSERT_GE(v, 0);
        ASSERT_LE(v, marked);
        sum += v;
    }
    EXPECT_LT(std::fabs(sum / x.size() - mean), 5 * sd / std::sqrt(double(x.size())));
    // Every item marked, none marked, nothing drawn, all drawn.
    const int forced[][4] = {
        {100, 30, 100, 30}, {100, 30, 0, 0}, {100, 0, 40, 0}, {100, 100, 40, 40}};
    for (const auto& c : forced) {
        ASSERT_EQ(viRngHypergeometric(0, s, 50, x.data(), c[0], c[1], c[2]), 0);
        for (int i = 0; i < 50; ++i) EXPECT_EQ(x[i], c[3]) << c[0] << " " << c[1] << " " << c[2];
    }
    vslDeleteStream(&s);
}

TEST(VslDiscrete, BernoulliAndEdges) {
    VslStream* s = nullptr;
    ASSERT_EQ(vslNewStream(&s, VSL_BRNG_SFMT19937, 5), 0);
    std::vector<int> x(1000000);
    ASSERT_EQ(viRngBernoulli(0, s, int(x.size()), x.data(), 0.25), 0);
    double sum = 0;
    for (int v : x) sum += v;
    EXPECT_NEAR(sum / x.size(), 0.25, 5 * std::sqrt(0.25 * 0.75 / x.size()));
    // Certain outcomes.
    ASSERT_EQ(viRngBinomial(0, s, 10, x.data(), 7, 1.0), 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(x[i], 7);
    ASSERT_EQ(viRngBinomial(0, s, 10, x.data(), 0, 0.5), 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(x[i], 0);
    ASSERT_EQ(viRngBinomial(0, s, 100, x.data(), 50, 0.0), 0);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(x[i], 0);
    // Refused parameters: NaN and outside the domain, before any draw.
    const double nan = std::nan("");
    EXPECT_NE(viRngBinomial(0, s, 1, x.data(), 5, nan), 0);
    EXPECT_NE(viRngBinomial(0, s, 1, x.data(), -1, 0.5), 0);
    EXPECT_NE(viRngPoisson(0, s, 1, x.data(), nan), 0);
    EXPECT_NE(viRngPoisson(0, s, 1, x.data(), 0.0), 0);
    EXPECT_NE(viRngNegBinomial(0, s, 1, x.data(), nan, 0.5), 0);
    EXPECT_NE(viRngGeometric(0, s, 1, x.data(), 0.0), 0);
    EXPECT_NE(viRngBernoulli(0, s, 1, x.data(), 1.5), 0);
    EXPECT_NE(viRngHypergeometric(0, s, 1, x.data(), 10, 11, 3), 0);
    // A count beyond 32 bits fails instead of wrapping.
    EXPECT_NE(viRngGeometric(0, s, 1000, x.data(), 1e-300), 0);
    vslDeleteStream(&s);
}

TEST(VslDiscrete, OneCallOfNEqualsNCallsOfOne) {
    using Draw = std::function<int(VslStream*, int, int*)>;
    const Draw draws[] = {
        [](VslStream* s, int n, int* r) { return viRngBinomial(0, s, n, r, 1000, 0.4); },
        [](VslStream* s, int n, int* r) { return viRngBinomial(0, s, n, r, 10, 0.4); },
        // A long call decides the hat's candidates by bounds kept for the
        // counts near the mode, a short one by logarithms: the same counts.
        // Both sides of 1/2, and counts beyond the bounds' reach of 4096.
        [](VslStream* s, int n, int* r) { return viRngBinomial(0, s, n, r, 100, 0.3); },
        [](VslStream* s, int n, int* r) { return viRngBinomial(0, s, n, r, 100, 0.7); },
        [](VslStream* s, int n, int* r) { return viRngBinomial(0, s, n, r, 1 << 30, 0.45); },
        [](VslStream* s, int n, int* r) { return viRngPoisson(0, s, n, r, 500.0); },
        [](VslStream* s, int n, int* r) { return viRngPoisson(0, s, n, r, 2.0); },
        [](VslStream* s, int n, int* r) { return viRngNegBinomial(0, s, n, r, 0.4, 0.2); },
        [](VslStream* s, int n, int* r) { return viRngHypergeometric(0, s, n, r, 500, 60, 200); },
    };
    for (const Draw& d : draws) {
        VslStream *a = nullptr, *b = nullptr;
        ASSERT_EQ(vslNewStream(&a, VSL_BRNG_MT19937, 9), 0);
        ASSERT_EQ(vslNewStream(&b, VSL_BRNG_MT19937, 9), 0);
        std::vector<int> whole(2000), single(2000);
        ASSERT_EQ(d(a, 2000, whole.data()), 0);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(d(b, 1, &single[i]), 0);
        EXPECT_EQ(whole, single);
        vslDeleteStream(&a);
        vslDeleteStream(&b);
    }
}

TEST(VslDiscrete, UniformIntegersWithoutBias) {
    VslStream* s = nullptr;
    ASSERT_EQ(vslNewStream(&s, VSL_BRNG_SFMT19937, 13), 0);
    // Width 3 does not divide 2^32: a plain modulo would favour 0 and 1 by
    // one part in 2^32, rejection makes the cells equal.
    std::vector<int> x(1500000);
    ASSERT_EQ(viRngUniform(0, s, int(x.size()), x.data(), -1, 2), 0);
    double counts[3] = {};
    for (int v : x) {
        ASSERT_TRUE(v >= -1 && v <= 1);
        ++counts[v + 1];
    }
    double chi = 0;
    for (double c : counts) chi += (c - 500000.0) * (c - 500000.0) / 500000.0;
    EXPECT_LT(chi, 20.0);
    // The widest interval takes 64-bit arithmetic for its width.
    ASSERT_EQ(viRngUniform(0, s, 1000, x.data(), INT_MIN, INT_MAX), 0);
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LT(x[i], INT_MAX);
        negative |= x[i] < 0;
        positive |= x[i] > 0;
    }
    EXPECT_TRUE(negative && positive);
    EXPECT_NE(viRngUniform(0, s, 1, x.data(), 5, 5), 0);
    vslDeleteStream(&s);
}

// On one thread the negative binomial is made in runs of variates; on
// several, one variate at a time. Both give the same counts and leave the
// stream at the same place, for laws whose means stay small, often reach
// 10 and more (the Poisson hat), nearly always do, or nearly vanish, for a
// gamma shape of 1 (rejections where v <= 0 come up), and in calls of
// uneven lengths (runs cut by the call's end and the block's), for both
// Mersenne twisters and a generator read number by number.
TEST(VslDiscrete, NegativeBinomialInRunsEqualsOneAtATime) {
    struct Threads {
        int before = mkl_get_max_threads();
        ~Threads() { mkl_set_num_threads(before); }
    } kept;
    const std::pair<double, double> laws[] = {{2.5, 0.4},      {1.0, 0.05}, {30.0, 0.5},
                                              {1.0, 0.999999}, {7.5, 0.8},  {1.0, 0.3}};
    constexpr int kDraws = 120011;
    const auto draw = [&](int brng, double a, double p, int threads, bool uneven) {
        mkl_set_num_threads(threads);
        VslStream* s = nullptr;
        EXPECT_EQ(vslNewStream(&s, brng, 4711), 0);
        std::vector<int> x(kDraws + 4);
        for (int at = 0, len = uneven ? 1 : kDraws; at < kDraws; at += len, len += len / 2 + 1) {
            if (len > kDraws - at) len = kDraws - at;
            EXPECT_EQ(viRngNegBinomial(0, s, len, x.data() + at, a, p), 0);
        }
        uint32_t next[4];
        EXPECT_EQ(viRngUniformBits32(0, s, 4, next), 0);
        for (int k = 0; k < 4; ++k) x[kDraws + k] = int(next[k]);
        vslDeleteStream(&s);
        return x;
    };
    for (const int brng : {VSL_BRNG_SFMT19937, VSL_BRNG_MT19937, VSL_BRNG_MRG32K3A})
        for (const auto& [a, p] : laws)
            for (const bool uneven : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << brng << ": " << a << ", " << p << (uneven ? ", uneven calls" : ""));
                EXPECT_EQ(draw(brng, a, p, 1, uneven), draw(brng, a, p, 4, uneven));
            }
}
