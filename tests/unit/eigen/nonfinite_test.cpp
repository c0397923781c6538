// The operand test that the decompositions run before LAPACK: any word with
// an exponent of all ones (an infinity, a NaN, a missing value) at any place
// of any length, whole blocks of sixteen and four and the words after them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "eigen/eigen_frame.h"

namespace {

double from_bits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

TEST(AnyNonfinite, EveryLengthAndPlace) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        double value;
        bool nonfinite;
    } kinds[] = {
        {"+inf", inf, true},
        {"-inf", -inf, true},
        {"quiet NaN", std::numeric_limits<double>::quiet_NaN(), true},
        {"negative NaN with payload", from_bits(0xFFF8000000000123ull), true},
        {"signalling NaN", from_bits(0x7FF0000000000001ull), true},
        {"largest finite", std::numeric_limits<double>::max(), false},
        {"-largest finite", -std::numeric_limits<double>::max(), false},
        {"subnormal", std::numeric_limits<double>::denorm_min(), false},
        {"-0", -0.0, false},
    };
    for (const uint64_t n : {1, 3, 4, 5, 15, 16, 17, 20, 33, 1000, 1003}) {
        for (const auto& k : kinds) {
            for (const uint64_t at : {uint64_t{0}, n / 2, n - 1}) {
                SCOPED_TRACE(std::string(k.name) + " at " + std::to_string(at) + " of " +
                             std::to_string(n));
                std::vector<double> x(n + 1, 1.5);
                x[n] = inf; // past the end: never read
                x[at] = k.value;
                EXPECT_EQ(eigen::any_nonfinite(x.data(), n), k.nonfinite);
            }
        }
        std::vector<double> finite(n, -2.25);
        EXPECT_FALSE(eigen::any_nonfinite(finite.data(), n)) << n;
    }
    EXPECT_FALSE(eigen::any_nonfinite(nullptr, 0));
}

} // namespace
