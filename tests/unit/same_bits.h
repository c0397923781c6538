// Doubles compared by their bits: the tests that pin a result to the last
// bit (the variates of a seed, the kernels against the C library) compare
// these, not the values, so that -0 and 0 differ and a NaN's sign shows.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace test_bits {

inline uint64_t bits_of(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// The same bits, or both NaN (of any payload).
inline bool same_bits(double a, double b) {
    return std::isnan(a) ? std::isnan(b) : bits_of(a) == bits_of(b);
}

} // namespace test_bits
