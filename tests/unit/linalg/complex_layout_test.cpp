// The conversions between split complex blocks and interleaved pairs, in the
// plain, transposed and conjugate-transposed orders, compared bit for bit (so
// that -0.0 and +0.0 differ and a NaN's payload shows).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../same_bits.h"
#include "linalg.h"

namespace {

using test_bits::bits_of;

double from_bits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// A quiet NaN with a payload of its own, and the same with its sign flipped.
const double NAN_PAYLOAD = from_bits(0x7FF8000000012345ull);
const double NAN_PAYLOAD_FLIPPED = from_bits(0xFFF8000000012345ull);
// What a slot holds when nothing was written into it.
const double UNTOUCHED = -777.0;

std::vector<uint64_t> bits(const std::vector<double>& v) {
    std::vector<uint64_t> b;
    for (double x : v) b.push_back(bits_of(x));
    return b;
}

// The 2 x 3 source: real parts 1 .. 6, imaginary parts with both zeros and a NaN.
const std::vector<double> REAL23 = {1, 2, 3, 4, 5, 6};
const std::vector<double> IMAG23 = {0.5, -0.0, 0.0, -1, NAN_PAYLOAD, 3};

TEST(ComplexLayout, SplitToInterleaved) {
    const double z = 0.0, nz = -0.0;
    const struct {
        const char* what;
        char mode;
        const std::vector<double> real;
        const std::vector<double>* imag; // null: a real source
        int64_t rows, cols;
        std::vector<double> pairs;
    } cases[] = {
        {"plain", 'N', REAL23, &IMAG23, 2, 3, {1, 0.5, 2, nz, 3, z, 4, -1, 5, NAN_PAYLOAD, 6, 3}},
        {"another mode character is plain",
         'x',
         REAL23,
         &IMAG23,
         2,
         3,
         {1, 0.5, 2, nz, 3, z, 4, -1, 5, NAN_PAYLOAD, 6, 3}},
        {"transposed",
         'T',
         REAL23,
         &IMAG23,
         2,
         3,
         {1, 0.5, 4, -1, 2, nz, 5, NAN_PAYLOAD, 3, z, 6, 3}},
        {"conjugate-transposed",
         'H',
         REAL23,
         &IMAG23,
         2,
         3,
         {1, -0.5, 4, 1, 2, z, 5, NAN_PAYLOAD_FLIPPED, 3, nz, 6, -3}},
        {"real, plain", 'N', REAL23, nullptr, 2, 3, {1, z, 2, z, 3, z, 4, z, 5, z, 6, z}},
        {"real, transposed", 'T', REAL23, nullptr, 2, 3, {1, z, 4, z, 2, z, 5, z, 3, z, 6, z}},
        {"real, conjugate-transposed: +0.0",
         'H',
         REAL23,
         nullptr,
         2,
         3,
         {1, z, 4, z, 2, z, 5, z, 3, z, 6, z}},
        {"1 x 3 transposed keeps the order", 'T', {1, 2, 3}, &IMAG23, 1, 3, {1, 0.5, 2, nz, 3, z}},
        {"1 x 3 conjugate-transposed", 'H', {1, 2, 3}, &IMAG23, 1, 3, {1, -0.5, 2, z, 3, nz}},
        {"3 x 1 conjugate-transposed", 'H', {1, 2, 3}, &IMAG23, 3, 1, {1, -0.5, 2, z, 3, nz}},
        {"1 x 1 conjugate-transposed", 'H', {7}, &IMAG23, 1, 1, {7, -0.5}},
        {"no rows", 'T', REAL23, &IMAG23, 0, 3, {UNTOUCHED, UNTOUCHED}},
        {"no columns", 'H', REAL23, &IMAG23, 2, 0, {UNTOUCHED, UNTOUCHED}},
        {"no elements, plain", 'N', REAL23, nullptr, 0, 0, {UNTOUCHED, UNTOUCHED}},
    };
    for (const auto& k : cases) {
        std::vector<double> out(k.pairs.size(), UNTOUCHED);
        complex_split_to_interleaved(k.mode, k.real.data(), k.imag ? k.imag->data() : nullptr,
                                     out.data(), k.rows, k.cols);
        EXPECT_EQ(bits(out), bits(k.pairs)) << k.what;
    }
}

TEST(ComplexLayout, InterleavedToSplit) {
    const double z = 0.0, nz = -0.0;
    // The pairs of a 3 x 2 row-major matrix: the 2 x 3 source transposed.
    const std::vector<double> pairs32 = {1, 0.5, 4, -1, 2, nz, 5, NAN_PAYLOAD, 3, z, 6, 3};
    const struct {
        const char* what;
        char mode;
        std::vector<double> pairs;
        int64_t rows, cols;
        std::vector<double> split; // real block, then imaginary block
    } cases[] = {
        {"plain", 'N', pairs32, 3, 2, {1, 4, 2, 5, 3, 6, 0.5, -1, nz, NAN_PAYLOAD, z, 3}},
        {"transposed back to the source",
         'T',
         pairs32,
         3,
         2,
         {1, 2, 3, 4, 5, 6, 0.5, nz, z, -1, NAN_PAYLOAD, 3}},
        {"conjugate-transposed",
         'H',
         pairs32,
         3,
         2,
         {1, 2, 3, 4, 5, 6, -0.5, z, nz, 1, NAN_PAYLOAD_FLIPPED, -3}},
        {"1 x 3 transposed keeps the order",
         'T',
         {1, 0.5, 2, nz, 3, z},
         1,
         3,
         {1, 2, 3, 0.5, nz, z}},
        {"3 x 1 conjugate-transposed", 'H', {1, 0.5, 2, nz, 3, z}, 3, 1, {1, 2, 3, -0.5, z, nz}},
        {"no rows", 'H', pairs32, 0, 2, {UNTOUCHED, UNTOUCHED}},
        {"no columns", 'T', pairs32, 3, 0, {UNTOUCHED, UNTOUCHED}},
    };
    for (const auto& k : cases) {
        std::vector<double> out(k.split.size(), UNTOUCHED);
        complex_interleaved_to_split(k.mode, out.data(), k.pairs.data(), k.rows, k.cols);
        EXPECT_EQ(bits(out), bits(k.split)) << k.what;
    }
}

// Each way and back, for every mode, on a larger matrix than the table's:
// 'T' there and 'T' back with the sizes exchanged gives the source again,
// 'H' there and 'H' back likewise, 'N' both ways too.
TEST(ComplexLayout, ThereAndBack) {
    const int64_t rows = 5, cols = 7, n = rows * cols;
    std::vector<double> re(n), im(n);
    for (int64_t k = 0; k < n; ++k) {
        re[k] = double(k + 1);
        im[k] = k % 3 == 0 ? 0.0 : -0.25 * double(k);
    }
    for (char mode : {'N', 'T', 'H'}) {
        std::vector<double> pairs(2 * n), back(2 * n);
        complex_split_to_interleaved(mode, re.data(), im.data(), pairs.data(), rows, cols);
        const bool transposing = mode != 'N';
        complex_interleaved_to_split(mode, back.data(), pairs.data(), transposing ? cols : rows,
                                     transposing ? rows : cols);
        std::vector<double> source = re;
        source.insert(source.end(), im.begin(), im.end());
        EXPECT_EQ(bits(back), bits(source)) << "mode " << mode;
    }
}

} // namespace
