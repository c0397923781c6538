// Statistical soundness of the basic generators on fixed seeds: chi-square
// uniformity over 2^16 cells and over pairs of successive numbers, and the
// correlation between neighbouring members of the Wichmann-Hill family.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mkl_vsl.h"

using namespace mkl;

namespace {

constexpr int kGenerators[] = {VSL_BRNG_MT19937, VSL_BRNG_SFMT19937, VSL_BRNG_MRG32K3A,
                               VSL_BRNG_WH,      VSL_BRNG_WH + 100,  VSL_BRNG_WH + 272};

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
