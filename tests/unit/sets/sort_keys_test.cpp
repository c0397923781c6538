// The key orders, the index heap sort and the run compaction of the
// sorting-index and set intrinsics, over random keys with ties and NaNs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "sets/sort_keys.h"

namespace {

double from_bits(uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

const double kIndefinite = from_bits(0xFFF8000000000000ull);
const double kMissing = from_bits(0x7FFFFFFF0000FFFFull);
const double kOtherNan = from_bits(0x7FF4000000000001ull);

double char8(const char* s) {
    char b[8] = {};
    std::strncpy(b, s, 8);
    double d;
    std::memcpy(&d, b, 8);
    return d;
}

TEST(SortKeys, NumericOrderOfTheValueClasses) {
    // Each row is strictly below the next; within a row all compare equal.
    const std::vector<std::vector<double>> ranks = {
        {kIndefinite, -kIndefinite},
        {kMissing, kOtherNan},
        {-HUGE_VAL},
        {-1.5},
        {0.0, -0.0},
        {2.0},
        {HUGE_VAL},
    };
    for (size_t i = 0; i < ranks.size(); ++i)
        for (size_t j = 0; j < ranks.size(); ++j)
            for (double a : ranks[i])
                for (double b : ranks[j]) {
                    const int want = i < j ? -1 : (i > j ? 1 : 0);
                    EXPECT_EQ(compare_numeric_key(&a, &b), want) << i << " " << j;
                }
}

TEST(SortKeys, CharacterOrderIsUnsignedBytesWithNanClassFirst) {
    const std::vector<double> ascending = {kMissing,     char8("B"), char8("a"),   char8("abc"),
                                           char8("abd"), char8("b"), char8("\xE9")};
    for (size_t i = 0; i < ascending.size(); ++i)
        for (size_t j = 0; j < ascending.size(); ++j) {
            const int c = compare_char_key(&ascending[i], &ascending[j]);
            EXPECT_EQ(c < 0, i < j) << i << " " << j;
            EXPECT_EQ(c == 0, i == j) << i << " " << j;
        }
    EXPECT_EQ(compare_char_key(&kIndefinite, &kMissing), 0);
}

TEST(SortKeys, HeapSortOrdersAndPermutesRandomKeys) {
    std::mt19937_64 gen(25);
    std::uniform_int_distribution<int> pick(0, 12);
    for (int64_t n : {0, 1, 2, 3, 7, 64, 1001}) {
        std::vector<double> keys(static_cast<size_t>(n));
        for (double& k : keys) {
            const int p = pick(gen);
            k = p == 0 ? kMissing : p == 1 ? kIndefinite : p == 2 ? -0.0 : double(p % 5);
        }
        const std::vector<double> original = keys;
        std::vector<int64_t> pos(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) pos[size_t(i)] = i + 1;
        EXPECT_EQ(heap_sort_with_index(keys.data(), pos.data(), n, compare_numeric_key), 1);
        for (int64_t i = 1; i < n; ++i)
            EXPECT_LE(compare_numeric_key(&keys[size_t(i - 1)], &keys[size_t(i)]), 0);
        // Every key travelled with its position.
        for (int64_t i = 0; i < n; ++i) {
            const double o = original[size_t(pos[size_t(i)] - 1)];
            EXPECT_EQ(std::memcmp(&o, &keys[size_t(i)], 8), 0);
        }
        std::vector<int64_t> sorted_pos = pos;
        std::sort(sorted_pos.begin(), sorted_pos.end());
        for (int64_t i = 0; i < n; ++i) EXPECT_EQ(sorted_pos[size_t(i)], i + 1);

        // The runs: NaN-class values form one run, 0 and -0 another.
        std::vector<double> compact = keys;
        const int64_t distinct = unique_sorted_values(compact.data(), n);
        // Every NaN-class value (indefinite or missing) joins one run; 0 and
        // -0 are one value.
        std::set<double> ordinary;
        bool any_nan = false;
        for (double k : keys) {
            if (std::isnan(k))
                any_nan = true;
            else
                ordinary.insert(k);
        }
        EXPECT_EQ(distinct, int64_t(ordinary.size()) + (any_nan ? 1 : 0)) << n;
        std::vector<double> firsts = keys;
        EXPECT_EQ(first_index_of_runs(firsts.data(), pos.data(), n), distinct);
    }
}

} // namespace
