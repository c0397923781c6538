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
    std::memcpy(b, s, std::min<size_t>(std::strlen(s), 8));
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

// Keys of one kind, drawn by a seeded generator: the heap sort's own order
// for equal keys must come out of heap_sort_order whatever the mix.
enum class Mix {
    Distinct,
    FewValues,
    NanClasses,
    OneLongRun,
    HalfOneValue,
    Text,
    TextNan,
    FewTies,   // mostly distinct, some equal pairs (as draws of rndu)
    BlockRuns, // runs of 2^16 equal keys, each beginning at a multiple of 2^16
};

std::vector<double> keys_of(Mix mix, int64_t n, uint64_t seed) {
    std::mt19937_64 gen(seed);
    std::vector<double> k(static_cast<size_t>(n));
    const char* words[] = {"", "a", "ab", "abc", "abd", "B", "b", "zz", "\xE9t\xE9"};
    for (int64_t i = 0; i < n; ++i) {
        double& x = k[size_t(i)];
        const uint64_t r = gen();
        switch (mix) {
        case Mix::Distinct:
            x = double(int64_t(r >> 11)) / 1024 - 4e12;
            break;
        case Mix::FewValues:
            x = double(int64_t(r % 7)) - 3;
            break;
        case Mix::NanClasses: {
            const double pool[] = {
                kIndefinite, -kIndefinite, kMissing, kOtherNan, from_bits(0xFFF8000000000123ull),
                -0.0,        0.0,          HUGE_VAL, -HUGE_VAL, 1.5,
                -1.5};
            x = (r % 3 == 0) ? double(int64_t(r >> 40) % 50) : pool[(r >> 8) % 11];
            break;
        }
        case Mix::OneLongRun:
            x = (r % 50 == 0) ? double(r % 1000) : 2.5;
            break;
        case Mix::HalfOneValue:
            x = (i % 3 == 0) ? double(i) : 7.0;
            break;
        case Mix::Text:
            x = char8(words[r % 9]);
            break;
        case Mix::TextNan:
            x = (r % 4 == 0) ? kMissing : (r % 4 == 1) ? kIndefinite : char8(words[r % 9]);
            break;
        case Mix::FewTies:
            x = double(r % 50000000) / 7;
            break;
        case Mix::BlockRuns:
            x = double(i >> 16);
            break;
        }
    }
    return k;
}

TEST(SortKeys, HeapSortOrderIsTheHeapSortsOwnOrder) {
    struct Case {
        Mix mix;
        KeyComparator cmp;
        std::vector<int64_t> sizes;
    };
    const std::vector<int64_t> sizes = {2, 3, 4, 5, 8, 17, 100, 1023, 1024, 5000, 70001};
    const std::vector<Case> cases = {
        {Mix::Distinct, compare_numeric_key, sizes},
        {Mix::FewValues, compare_numeric_key, sizes},
        {Mix::NanClasses, compare_numeric_key, sizes},
        {Mix::OneLongRun, compare_numeric_key, sizes},
        // A run of 2^17 beside 2^16 others: the run ranks and numbers do
        // not fit in 32 bits together.
        {Mix::HalfOneValue, compare_numeric_key, {9, 1000, 196608}},
        // Heaps built on several threads, of 32-bit and of 64-bit words.
        {Mix::FewValues, compare_numeric_key, {1100001}},
        {Mix::HalfOneValue, compare_numeric_key, {1100000}},
        // Long columns whose passes over the pairs and words are shared out
        // in blocks: runs across blocks, at their edges, one run over all.
        {Mix::FewTies, compare_numeric_key, {1100003}},
        {Mix::BlockRuns, compare_numeric_key, {(int64_t(1) << 20) + 65536}},
        {Mix::OneLongRun, compare_numeric_key, {1100002}},
        {Mix::Distinct, compare_numeric_key, {1100001}},
        {Mix::Text, compare_char_key, {1100004}},
        {Mix::Text, compare_char_key, sizes},
        {Mix::TextNan, compare_char_key, sizes},
        {Mix::NanClasses, compare_char_key, sizes},
        {Mix::Distinct, compare_char_key, sizes},
    };
    uint64_t seed = 1;
    // Every case twice: the sort-down by sifts one after another, then by
    // sifts in flight together (which long columns alone take otherwise).
    const int64_t interleave_from = heap_sort_set_interleave_from(int64_t(1) << 62);
    for (const int64_t from : {int64_t(1) << 62, int64_t(0)}) {
        heap_sort_set_interleave_from(from);
        for (const Case& c : cases)
            for (int64_t n : c.sizes) {
                const std::vector<double> keys = keys_of(c.mix, n, seed++);
                std::vector<double> heap_keys = keys;
                std::vector<int64_t> heap_pos(static_cast<size_t>(n));
                for (int64_t i = 0; i < n; ++i) heap_pos[size_t(i)] = i;
                heap_sort_with_index(heap_keys.data(), heap_pos.data(), n, c.cmp);

                std::vector<int64_t> order(static_cast<size_t>(n), -1);
                ASSERT_TRUE(heap_sort_order_on(keys.data(), n, c.cmp, order.data(), 4))
                    << int(c.mix) << " n " << n;
                ASSERT_EQ(order, heap_pos) << int(c.mix) << " n " << n << " from " << from;

                std::vector<double> fast_keys = keys;
                std::vector<int64_t> fast_pos(static_cast<size_t>(n));
                for (int64_t i = 0; i < n; ++i) fast_pos[size_t(i)] = 100 + i;
                for (int64_t& p : heap_pos) p += 100;
                sort_with_index_as_heap(fast_keys.data(), fast_pos.data(), n, c.cmp);
                ASSERT_EQ(fast_pos, heap_pos) << int(c.mix) << " n " << n;
                ASSERT_EQ(std::memcmp(fast_keys.data(), heap_keys.data(), size_t(n) * 8), 0);
            }
    }
    heap_sort_set_interleave_from(interleave_from);
}

TEST(SortKeys, HeapSortOrderRefusesWhatItCannotOrder) {
    // A NaN whose upper bits read 0x7FF0 equals every key in the numeric
    // order, which no key word can express; the heap sort itself then runs.
    std::vector<double> keys = {3.0, from_bits(0x7FF0000000000001ull), 1.0, 2.0};
    std::vector<int64_t> order(keys.size());
    EXPECT_FALSE(heap_sort_order(keys.data(), 4, compare_numeric_key, order.data()));
    std::vector<double> heap_keys = keys, fast_keys = keys;
    std::vector<int64_t> heap_pos = {1, 2, 3, 4}, fast_pos = heap_pos;
    heap_sort_with_index(heap_keys.data(), heap_pos.data(), 4, compare_numeric_key);
    sort_with_index_as_heap(fast_keys.data(), fast_pos.data(), 4, compare_numeric_key);
    EXPECT_EQ(fast_pos, heap_pos);
    auto other = [](const void*, const void*) { return 0; };
    EXPECT_FALSE(heap_sort_order(keys.data(), 4, other, order.data()));
    // As character keys the same element is ordinary bytes.
    EXPECT_TRUE(heap_sort_order(keys.data(), 4, compare_char_key, order.data()));
}

} // namespace
