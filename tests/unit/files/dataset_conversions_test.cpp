// The element conversions of data sets: doubles narrowed to shorts and
// floats (rounding, missing values, values no short can hold), widened back
// in place from the tail of the result buffer, and the byte reversal of
// files written in the other byte order, which leaves character columns as
// stored unless they hold a missing value.
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "files/datasets.h"
#include "workspace.h"
#include "../same_bits.h"

namespace {

double missing() {
    const uint64_t bits = 0xFFFF000000000000ull; // the default missing value
    double x;
    std::memcpy(&x, &bits, 8);
    return x;
}

using test_bits::bits_of;

TEST(DataSetConversions, NarrowingToShorts) {
    struct Case {
        double x;
        int16_t stored;
    } cases[] = {
        {2.5, 3},
        {-2.5, -2},
        {2.49, 2},
        {-0.5, 0},
        {32767, 32767},
        {-32767, -32767},
        {32767.6, -32768},
        {40000, -32768},
        {-40000, -32768},
        {-32768, -32768},
        {missing(), -32768},
        {INFINITY, -32768},
        {-32767.5, -32767},
        {-32767.6, -32768},
        {32767.49, 32767},
        {-1.2, -1},
        {-1.5, -1},
        {-0.7, -1},
        {-1e300, -32768},
        {1e10, -32768},
        {-INFINITY, -32768},
        {std::bit_cast<double>(0x7FF0000000000001ull), -32768},
    };
    std::vector<double> all;
    for (const auto& c : cases) {
        int16_t s = 0;
        dataset_narrow_elements(&c.x, &s, 1, 2);
        EXPECT_EQ(s, c.stored) << c.x;
        all.push_back(c.x);
    }
    // The same values in one long call, at every offset of the vector loop.
    for (size_t shift = 0; shift < 8; ++shift) {
        std::vector<double> x(shift, 1.0);
        for (int rep = 0; rep < 5; ++rep) x.insert(x.end(), all.begin(), all.end());
        std::vector<int16_t> s(x.size());
        dataset_narrow_elements(x.data(), s.data(), x.size(), 2);
        for (size_t i = shift; i < x.size(); ++i)
            EXPECT_EQ(s[i], cases[(i - shift) % std::size(cases)].stored) << x[i];
    }
}

TEST(DataSetConversions, NarrowingToFloats) {
    const double x[] = {1.25, -3e38, missing(), NAN};
    uint32_t out[4];
    dataset_narrow_elements(x, out, 4, 4);
    float f;
    std::memcpy(&f, &out[0], 4);
    EXPECT_EQ(f, 1.25f);
    std::memcpy(&f, &out[1], 4);
    EXPECT_EQ(f, -3e38f);
    EXPECT_EQ(out[2], DATASET_FLOAT_MISSING);
    // A quiet NaN has the top fraction bit set: stored as the missing value too.
    EXPECT_EQ(out[3], DATASET_FLOAT_MISSING);
    // The same values and the edges of the test in one long call, at every
    // offset of the vector loop, as one element at a time gives them.
    const double edges[] = {1.25,
                            -3e38,
                            missing(),
                            NAN,
                            INFINITY,
                            -INFINITY,
                            1e300,
                            -0.0,
                            std::bit_cast<double>(0x7FF0FFFFFFFFFFFFull),
                            std::bit_cast<double>(0xFFF1000000000000ull),
                            1e-320};
    for (size_t shift = 0; shift < 4; ++shift) {
        std::vector<double> all(shift, 2.0);
        for (int rep = 0; rep < 3; ++rep) all.insert(all.end(), std::begin(edges), std::end(edges));
        std::vector<uint32_t> block(all.size()), one(all.size());
        dataset_narrow_elements(all.data(), block.data(), all.size(), 4);
        for (size_t i = 0; i < all.size(); ++i) dataset_narrow_elements(&all[i], &one[i], 1, 4);
        EXPECT_EQ(block, one) << "shift " << shift;
    }
}

TEST(DataSetConversions, WideningInPlaceFromTheTail) {
    // Five shorts at the end of a buffer of five doubles, as readr reads them.
    std::vector<double> buffer(5);
    const int16_t shorts[] = {1, -2, 32767, -32768, 0};
    std::memcpy(reinterpret_cast<char*>(buffer.data()) + 5 * 6, shorts, sizeof shorts);
    dataset_widen_elements(reinterpret_cast<char*>(buffer.data()) + 5 * 6, buffer.data(), 5, 2);
    EXPECT_EQ(buffer, (std::vector<double>{1, -2, 32767, -32768, 0}));

    const float floats[] = {0.5f, NAN, -7.0f};
    std::vector<double> wide(3);
    std::memcpy(reinterpret_cast<char*>(wide.data()) + 3 * 4, floats, sizeof floats);
    dataset_widen_elements(reinterpret_cast<char*>(wide.data()) + 3 * 4, wide.data(), 3, 4);
    EXPECT_EQ(wide[0], 0.5);
    EXPECT_EQ(bits_of(wide[1]), DATASET_READ_MISSING);
    EXPECT_EQ(wide[2], -7.0);
}

// Long blocks, widened in place from the tail at every count up to 40 (the
// vector loop and its tail), give what one element at a time gives.
TEST(DataSetConversions, LongBlocksWidenInPlaceAsSingleElements) {
    const int16_t shorts[] = {1, -2, 32767, -32768, 0, 123, -4567};
    const float floats[] = {0.5f, NAN, -7.0f, 3e38f, -0.0f, INFINITY, 1e-40f};
    for (uint64_t n = 1; n <= 40; ++n) {
        for (uint32_t es : {2u, 4u}) {
            std::vector<unsigned char> raw(n * es);
            for (uint64_t i = 0; i < n; ++i) {
                if (es == 2)
                    std::memcpy(&raw[2 * i], &shorts[i % 7], 2);
                else
                    std::memcpy(&raw[4 * i], &floats[i % 7], 4);
            }
            std::vector<double> one(n), block(n);
            for (uint64_t i = 0; i < n; ++i) dataset_widen_elements(&raw[es * i], &one[i], 1, es);
            std::memcpy(reinterpret_cast<char*>(block.data()) + n * (8 - es), raw.data(),
                        raw.size());
            dataset_widen_elements(reinterpret_cast<char*>(block.data()) + n * (8 - es),
                                   block.data(), n, es);
            for (uint64_t i = 0; i < n; ++i)
                EXPECT_EQ(bits_of(block[i]), bits_of(one[i]))
                    << "n " << n << " size " << es << " at " << i;
        }
    }
}

TEST(DataSetConversions, SwappingKeepsCharacterColumnsUnlessMissing) {
    // One row: a number, characters, a missing value in a character column,
    // all as a big-endian writer stored them.
    unsigned char row[24];
    const double number = 1.5;
    for (int i = 0; i < 8; ++i) row[i] = reinterpret_cast<const unsigned char*>(&number)[7 - i];
    std::memcpy(row + 8, "abcdefgh", 8);
    const double miss = missing();
    for (int i = 0; i < 8; ++i) row[16 + i] = reinterpret_cast<const unsigned char*>(&miss)[7 - i];
    const unsigned char flags[] = {1, 0, 0};
    dataset_swap_elements(row, 1, 3, 8, flags);
    double d[3];
    std::memcpy(d, row, 24);
    EXPECT_EQ(d[0], 1.5);
    EXPECT_EQ(std::memcmp(row + 8, "abcdefgh", 8), 0);
    EXPECT_EQ(bits_of(d[2]), bits_of(miss));

    // 2-byte elements: -32768 in a character column is reversed like a number.
    unsigned char shorts[4] = {0x80, 0x00, 0x12, 0x34};
    const unsigned char two_character[] = {0, 0};
    dataset_swap_elements(shorts, 1, 2, 2, two_character);
    int16_t s[2];
    std::memcpy(s, shorts, 4);
    EXPECT_EQ(s[0], -32768);
    EXPECT_EQ(shorts[2], 0x12);
}

TEST(DataSetConversions, ComplexSwapReversesEachPart) {
    ExecContext ctx{};
    unsigned char pair[4] = {0x00, 0x01, 0x00, 0x02};
    const unsigned char numeric[] = {1};
    dataset_swap_complex(&ctx, pair, 1, 1, 2, numeric);
    int16_t parts[2];
    std::memcpy(parts, pair, 4);
    EXPECT_EQ(parts[0], 1);
    EXPECT_EQ(parts[1], 2);
}

} // namespace
