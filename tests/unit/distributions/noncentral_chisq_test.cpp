// The noncentral chi-square kernel against R's pchisq with a noncentrality
// (noncentral_reference.inc, from make_noncentral_reference.R) in the series
// and the mixture regions, and its missing-value codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "distributions/noncentral_chisq.h"

#include "noncentral_reference.inc"

namespace {

uint64_t bits(double x) {
    uint64_t u;
    memcpy(&u, &x, sizeof u);
    return u;
}

uint64_t missing_bits(uint32_t code) {
    return 0x7FFFFFFF00000000ull | code;
}

TEST(NoncentralChiSquare, MatchesReferenceInBothRegions) {
    for (const auto& row : kNoncentralChisq) {
        SCOPED_TRACE(testing::Message() << row[0] << " " << row[1] << " " << row[2]);
        // The series stops at 1e-15 of its sum; the mixture inherits the
        // incomplete gamma's accuracy.
        EXPECT_NEAR(noncentral_chisq_cdf(row[0], row[1], row[2]), row[3], 1e-12 * row[3] + 1e-15);
    }
}

TEST(NoncentralChiSquare, EdgesAndCodes) {
    EXPECT_EQ(noncentral_chisq_cdf(0, 3, 2), 0.0);
    EXPECT_NEAR(noncentral_chisq_cdf(2, 2, 0), 0.6321205588285577, 1e-15);
    EXPECT_EQ(noncentral_chisq_cdf(1500, 3, 0), 1.0);
    EXPECT_EQ(bits(noncentral_chisq_cdf(5, 0, 1)), missing_bits(2));
    EXPECT_EQ(bits(noncentral_chisq_cdf(-1, 0, 1)), missing_bits(1));
    EXPECT_EQ(bits(noncentral_chisq_cdf(1, 2, -1)), missing_bits(3));
    EXPECT_EQ(bits(noncentral_chisq_cdf(1, 2, HUGE_VAL)), missing_bits(99));
    EXPECT_EQ(bits(noncentral_chisq_cdf(2e300, 2, 1e150)), missing_bits(99));
    // A huge but finite noncentrality ends, its mass far beyond x.
    EXPECT_EQ(noncentral_chisq_cdf(100, 2, 1e5), 0.0);
}

} // namespace
