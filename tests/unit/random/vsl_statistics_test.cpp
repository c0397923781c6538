// Statistical soundness of the basic generators on fixed seeds: chi-square
// uniformity over 2^16 cells and over pairs of successive numbers, gaps,
// birthday spacings, and the correlation between neighbouring members of
// the Wichmann-Hill family.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mkl_vsl.h"

using namespace mkl;

namespace {

constexpr int kGenerators[] = {VSL_BRNG_MT19937,    VSL_BRNG_SFMT19937,     VSL_BRNG_MRG32K3A,
                               VSL_BRNG_WH,         VSL_BRNG_WH + 100,      VSL_BRNG_WH + 272,
                               VSL_BRNG_MT2203 + 1, VSL_BRNG_MT2203 + 3011, VSL_BRNG_MT2203 + 6023};

// Chi-square statistic of counts against equal expectation.
double chi_square(const std::vector<int64_t>& counts, double total) {
    const double expect = total / double(counts.size());
    double chi = 0;
    for (int64_t c : counts) chi += (double(c) - expect) * (double(c) - expect) / expect;
    return chi;
}

// Within six standard deviations of the chi-square mean for cells - 1
// degrees of freedom.
void expect_plausible(double chi, size_t cells, int brng) {
    const double df = double(cells - 1);
    EXPECT_LT(std::fabs(chi - df), 6 * std::sqrt(2 * df)) << std::hex << brng;
}

} // namespace

TEST(VslStatistics, UniformCellsAndSerialPairs) {
    constexpr int kChunk = 1 << 20;
    constexpr int kChunks = 10; // about 10^7 draws
    for (int brng : kGenerators) {
        VSLStreamStatePtr s = nullptr;
        ASSERT_EQ(vslNewStream(&s, brng, 20261227), 0);
        std::vector<int64_t> cells(1 << 16, 0), pairs(1 << 16, 0);
        std::vector<double> u(kChunk);
        for (int c = 0; c < kChunks; ++c) {
            ASSERT_EQ(vdRngUniform(VSL_RNG_METHOD_UNIFORM_STD_ACCURATE, s, kChunk, u.data(), 0, 1),
                      0);
            for (int i = 0; i < kChunk; ++i) ++cells[size_t(u[size_t(i)] * 65536)];
            for (int i = 0; i + 1 < kChunk; i += 2)
                ++pairs[size_t(u[size_t(i)] * 256) * 256 + size_t(u[size_t(i) + 1] * 256)];
        }
        expect_plausible(chi_square(cells, double(kChunk) * kChunks), cells.size(), brng);
        expect_plausible(chi_square(pairs, double(kChunk) / 2 * kChunks), pairs.size(), brng);
        vslDeleteStream(&s);
    }
}

TEST(VslStatistics, NeighbouringWichmannHillMembersAreUncorrelated) {
    constexpr int n = 1 << 20;
    std::vector<double> a(n), b(n);
    for (int member : {0, 1, 136, 271}) {
        VSLStreamStatePtr s = nullptr, t = nullptr;
        ASSERT_EQ(vslNewStream(&s, VSL_BRNG_WH + member, 7), 0);
        ASSERT_EQ(vslNewStream(&t, VSL_BRNG_WH + member + 1, 7), 0);
        vdRngUniform(0, s, n, a.data(), 0, 1);
        vdRngUniform(0, t, n, b.data(), 0, 1);
        double sab = 0, sa = 0, sb = 0, saa = 0, sbb = 0;
        for (int i = 0; i < n; ++i) {
            sa += a[size_t(i)];
            sb += b[size_t(i)];
            sab += a[size_t(i)] * b[size_t(i)];
            saa += a[size_t(i)] * a[size_t(i)];
            sbb += b[size_t(i)] * b[size_t(i)];
        }
        const double cov = sab / n - sa / n * sb / n;
        const double r = cov / std::sqrt((saa / n - sa / n * sa / n) * (sbb / n - sb / n * sb / n));
        // Six standard errors of a correlation of independent samples.
        EXPECT_LT(std::fabs(r), 6 / std::sqrt(double(n))) << member;
        vslDeleteStream(&s);
        vslDeleteStream(&t);
    }
}

TEST(VslStatistics, GapsAndBirthdaySpacings) {
    for (int brng : kGenerators) {
        VSLStreamStatePtr s = nullptr;
        ASSERT_EQ(vslNewStream(&s, brng, 4242), 0);
        // Gaps between visits of [0, 1/4): geometric with p = 1/4, gaps of
        // 0 .. 14 and one cell for 15 and more.
        constexpr int n = 1 << 22;
        std::vector<double> u(n);
        ASSERT_EQ(vdRngUniform(0, s, n, u.data(), 0, 1), 0);
        std::vector<int64_t> gaps(16, 0);
        int64_t visits = 0;
        int run = 0;
        for (double x : u) {
            if (x < 0.25) {
                ++gaps[size_t(std::min(run, 15))];
                ++visits;
                run = 0;
            } else {
                ++run;
            }
        }
        double chi = 0;
        for (int g = 0; g < 16; ++g) {
            const double p = g < 15 ? 0.25 * std::pow(0.75, g) : std::pow(0.75, 15);
            const double e = p * double(visits);
            chi += (double(gaps[size_t(g)]) - e) * (double(gaps[size_t(g)]) - e) / e;
        }
        expect_plausible(chi, 16, brng);
        // Birthday spacings: m = 2^12 birthdays in a year of n = 2^32 days;
        // the number of repeated spacings is Poisson with mean
        // m^3 / (4 n) = 4 per trial.
        constexpr int kBirthdays = 1 << 12;
        std::vector<uint32_t> days(kBirthdays);
        int64_t repeats = 0;
        constexpr int kTrials = 500;
        for (int t = 0; t < kTrials; ++t) {
            ASSERT_EQ(viRngUniformBits32(0, s, kBirthdays, days.data()), 0);
            std::sort(days.begin(), days.end());
            std::vector<uint32_t> spacing(kBirthdays);
            spacing[0] = days[0];
            for (int i = 1; i < kBirthdays; ++i)
                spacing[size_t(i)] = days[size_t(i)] - days[size_t(i) - 1];
            std::sort(spacing.begin(), spacing.end());
            for (int i = 1; i < kBirthdays; ++i)
                if (spacing[size_t(i)] == spacing[size_t(i) - 1]) ++repeats;
        }
        const double mean = 4.0 * kTrials;
        EXPECT_LT(std::fabs(double(repeats) - mean), 6 * std::sqrt(mean)) << std::hex << brng;
        vslDeleteStream(&s);
    }
}
