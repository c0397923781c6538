// The helpers every procedure family shares: count conversion, cells not
// given, string and string-array blocks, the packed sparse record layout.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "common/procedures.h"

namespace {

// NaN, the infinities and values outside int64_t must give 0, where a plain cast would be
// undefined behaviour. The edges are exact: 9.3e18 lies above 2^63 and gives 0, -2^63 is
// representable and is kept, and 9223372036854774784 is the largest double below 2^63.
TEST(Helpers, CountsTruncateTowardZero) {
    struct {
        double x;
        int64_t count;
    } const cases[] = {{2.9, 2},
                       {-2.9, -2},
                       {0.5, 0},
                       {std::nan(""), 0},
                       {procs::missing_value(), 0},
                       {std::numeric_limits<double>::infinity(), 0},
                       {-std::numeric_limits<double>::infinity(), 0},
                       {9.3e18, 0},
                       {-9223372036854775808.0, INT64_MIN},
                       {9223372036854774784.0, 9223372036854774784}};
    for (const auto& c : cases) EXPECT_EQ(procs::to_count(c.x), c.count) << c.x;
}

TEST(Helpers, CellsNotGiven) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(procs::cell_given(&inf));
    const double minus_inf = -inf;
    EXPECT_TRUE(procs::cell_given(&minus_inf));
    const double one = 1;
    EXPECT_TRUE(procs::cell_given(&one));
    // Any NaN counts as not given, not just the missing value: quiet ones of either sign and,
    // last, one with the quiet bit clear.
    for (uint64_t b : {procs::MISSING_BITS, uint64_t{0x7FF8000000000000},
                       uint64_t{0xFFF8000000000000}, uint64_t{0x7FF1000000000000}}) {
        const double x = procs::from_bits(b);
        EXPECT_FALSE(procs::cell_given(&x)) << std::hex << b;
    }
    // Compared as bits because a NaN is unequal even to itself.
    EXPECT_EQ(procs::bits_of(procs::missing_value()), 0x7FFFFFFF00000000ULL);
}

TEST(Helpers, StringBlocks) {
    uint64_t bytes = 0;
    // Two words, offset 0 and length 1 for the NUL, then the text padded to a multiple of 8: 16 +
    // 1 becomes 24 bytes.
    auto* empty = static_cast<uint64_t*>(procs::make_string_block("", 0, &bytes));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(bytes, 24u);
    EXPECT_EQ(empty[0], 0u);
    EXPECT_EQ(empty[1], 1u);
    EXPECT_EQ(empty[2], 0u);
    std::free(empty);

    const char* texts[] = {"ab", "", "cdefghij"};
    const size_t lengths[] = {2, 0, 8};
    auto* block = static_cast<char*>(procs::make_string_array_block(texts, lengths, 3, &bytes));
    ASSERT_NE(block, nullptr);
    // 3 entries, then "ab\0" "\0" "cdefghij\0" (13 bytes), padded to 64.
    EXPECT_EQ(bytes, 64u);
    // Each entry is an offset and a length that includes the NUL. Offsets count from the end of
    // the entries, byte 48 here, so "cdefghij" has offset 4 and length 9.
    const auto* e = reinterpret_cast<const uint64_t*>(block);
    EXPECT_EQ(e[0], 0u);
    EXPECT_EQ(e[1], 3u);
    EXPECT_EQ(e[2], 3u);
    EXPECT_EQ(e[3], 1u);
    EXPECT_EQ(e[4], 4u);
    EXPECT_EQ(e[5], 9u);
    EXPECT_STREQ(block + 48, "ab");
    EXPECT_STREQ(block + 48 + 4, "cdefghij");
    for (uint64_t i = 48 + 13; i < bytes; ++i) EXPECT_EQ(block[i], 0);
    std::free(block);
    // At 16 bytes an entry this count needs more than 64 bits can hold; the result is 0 rather
    // than a wrapped, small size.
    EXPECT_EQ(procs::sa_block_bytes(UINT64_MAX / 8, 1), 0u);
}

TEST(Helpers, PackedSparseRecordLayout) {
    // 3 x 4 with 2 stored elements: header in words 0-3, row counts 4-6,
    // column indices 7-8, the values at doubles 5 and 6; 7 doubles in all.
    double record[7] = {};
    auto* w = reinterpret_cast<int32_t*>(record);
    // Row counts 1, 0, 1 with zero-based columns 3 and 0 place 2.5 at (0, 3) and -1 at (2, 0).
    const int32_t words[] = {-1, 3, 4, 2, 1, 0, 1, 3, 0};
    std::memcpy(w, words, sizeof words);
    record[5] = 2.5;
    record[6] = -1;
    const procs::PackedSparseView v{w};
    EXPECT_TRUE(v.is_record());
    EXPECT_EQ(v.rows(), 3);
    EXPECT_EQ(v.cols(), 4);
    EXPECT_EQ(v.nnz(), 2);
    EXPECT_EQ(v.row_counts()[2], 1);
    EXPECT_EQ(v.column_indices()[0], 3);
    EXPECT_EQ(v.column_indices()[1], 0);
    EXPECT_EQ(v.values(), record + 5);
    EXPECT_EQ(procs::PackedSparseView::record_doubles(3, 2), 7);
    // Values start on a whole double: 4 + 4 + 2 words fill 5 exactly, while the 9 words above are
    // rounded up to 5.
    EXPECT_EQ(procs::PackedSparseView::values_start(4, 2), 5);
}

} // namespace
