// The Poisson inversions side by side give the counts of the element loop
// for every argument: the negative binomial counts of a seed depend on it.
// Uniforms of words up to the largest, 1 - 2^-32, at means across (0, 10)
// and at the ends of that range, zero and tiny means, and uniforms past the
// whole mass, whose search runs to its cap; in blocks of every length mod 8.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "vsl/poisson_lanes.h"

namespace {

// The inversion of the Poisson cdf from 0 as the negative binomial's
// element path writes it.
int element_loop(double u, double lambda) {
    double px = std::exp(-lambda);
    int x = 0;
    while (u > px && x < mkl::vsl::kPoissonInversionCap) {
        u -= px;
        ++x;
        px *= lambda / double(x);
    }
    return x;
}

void expect_element_counts(const std::vector<double>& u, const std::vector<double>& lambda) {
    std::vector<double> p0(u.size());
    for (size_t i = 0; i < u.size(); ++i) p0[i] = std::exp(-lambda[i]);
    // Blocks of every length mod 8 from every start mod 8.
    for (int len : {int(u.size()), 1, 7, 8, 9, 15, 16, 17, 23}) {
        std::vector<int> got(u.size(), -1);
        for (size_t at = 0; at < u.size(); at += size_t(len)) {
            const int k = int(std::min(u.size() - at, size_t(len)));
            mkl::vsl::poisson_inversions(u.data() + at, lambda.data() + at, p0.data() + at,
                                         got.data() + at, k);
        }
        int shown = 0;
        for (size_t i = 0; i < u.size(); ++i) {
            const int want = element_loop(u[i], lambda[i]);
            if (got[i] != want && shown++ < 5)
                ADD_FAILURE() << "blocks of " << len << ", u = " << std::hexfloat << u[i]
                              << ", lambda = " << lambda[i] << ": " << got[i] << ", want " << want;
        }
    }
}

} // namespace

TEST(PoissonLanes, UniformsOfWordsAtSmallMeansGiveTheElementCounts) {
    std::mt19937 g(3);
    std::uniform_real_distribution<double> mean(0.0, 10.0);
    std::vector<double> u, lambda;
    for (int i = 0; i < 400000; ++i) {
        u.push_back(double(g()) * 0x1p-32);
        lambda.push_back(mean(g));
    }
    // The largest uniform of a word, whose search is the longest at each
    // mean, and the smallest.
    for (int i = 0; i < 20000; ++i) {
        const double m = std::nextafter(10.0, 0.0) * (i + 0.5) / 20000.0;
        u.push_back(1.0 - 0x1p-32);
        lambda.push_back(m);
        u.push_back(0.0);
        lambda.push_back(m);
    }
    for (double m : {std::nextafter(10.0, 0.0), 1e-300, 5e-324, 1e-8, 1.0, 9.999999}) {
        for (double v : {0.0, 0x1p-32, 0.5, 1.0 - 0x1p-32}) {
            u.push_back(v);
            lambda.push_back(m);
        }
    }
    expect_element_counts(u, lambda);
}

TEST(PoissonLanes, SearchesPastTheWholeMassStopAtTheCap) {
    // A uniform above the summed mass (never one of a word, but what
    // rounding could leave) runs to the cap beside lanes that end early.
    std::vector<double> u, lambda;
    for (int i = 0; i < 40; ++i) {
        u.push_back(i % 3 == 0 ? 1.5 : 0.25);
        lambda.push_back(0.5 + 0.2 * i);
    }
    expect_element_counts(u, lambda);
    std::vector<double> p0{std::exp(-2.0)};
    std::vector<int> x(1);
    const double past = 2.0, mean = 2.0;
    mkl::vsl::poisson_inversions(&past, &mean, p0.data(), x.data(), 1);
    EXPECT_EQ(x[0], mkl::vsl::kPoissonInversionCap);
}
