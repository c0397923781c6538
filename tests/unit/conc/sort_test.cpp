// The concurrent layer's sorts: doubles of both signs of NaN (plain, missing
// and others), infinities and signed zeros come back as a permutation in the
// engine's class order, short and long, all-NaN and NaN-free; records keep
// their positions, and the robust sort is stable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <random>
#include <tuple>
#include <vector>

#include "conc_sort.h"

namespace {

double d(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

uint64_t u(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// 0 plain NaN, 1 other NaN, 2 number.
int cls(double x) {
    const uint64_t b = u(x);
    if ((b & 0x7FFFFFFFFFFFFFFFull) <= 0x7FF0000000000000ull) return 2;
    return ((b >> 48) & 0x7FFF) == 0x7FF8 ? 0 : 1;
}

const uint64_t kSpecials[] = {
    0x7FF8000000000000ull, 0xFFF8000000000000ull, 0x7FF8000000000123ull, // plain NaNs
    0x7FFFFFFF0000FFFFull, 0xFFFFFFFF00000003ull, 0x7FF4000000000000ull, // missing, others
    0xFFF0000000000001ull, 0x7FF0000000000000ull, 0xFFF0000000000000ull, // NaN, +-Inf
    0x8000000000000000ull, 0x0000000000000000ull,                        // -0, +0
};

std::vector<double> column(size_t n, unsigned seed, int nan_share) {
    std::mt19937_64 rng(seed);
    std::vector<double> v(n);
    for (auto& x : v)
        x = int(rng() % 100) < nan_share
                ? d(kSpecials[rng() % (sizeof kSpecials / sizeof kSpecials[0])])
                : double(int64_t(rng() % 2001) - 1000) / 8;
    return v;
}

void expect_sorted_permutation(std::vector<double> v) {
    std::vector<uint64_t> before;
    for (double x : v) before.push_back(u(x));
    tbb_sort(v.data(), int64_t(v.size()), 1);
    std::vector<uint64_t> after;
    for (size_t i = 0; i < v.size(); ++i) {
        after.push_back(u(v[i]));
        if (i) {
            ASSERT_LE(cls(v[i - 1]), cls(v[i])) << i;
            if (cls(v[i]) == 2 && cls(v[i - 1]) == 2) {
                ASSERT_LE(v[i - 1], v[i]) << i;
            }
        }
    }
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
}

} // namespace

TEST(ConcSort, DoublesInClassOrder) {
    for (size_t n : {size_t(2), size_t(11), size_t(5000), size_t(70000)})
        for (int share : {0, 10, 100})
            expect_sorted_permutation(column(n, unsigned(n + share), share));
}

TEST(ConcSort, Records) {
    std::vector<double> v = column(60000, 5, 20);
    std::vector<tbbSortRecord> r(v.size()), s(v.size());
    for (size_t i = 0; i < v.size(); ++i) r[i] = s[i] = {v[i], 0, i};
    tbb_sort_struct(r.data(), int64_t(r.size()), 0);
    tbb_sort_struct_robust(s.data(), int64_t(s.size()), 0);
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(u(v[r[i].position]), u(r[i].value));
        if (i) {
            EXPECT_LE(cls(r[i - 1].value), cls(r[i].value));
            if (cls(s[i].value) == cls(s[i - 1].value) &&
                (cls(s[i].value) < 2 || u(s[i].value) == u(s[i - 1].value))) {
                EXPECT_LT(s[i - 1].position, s[i].position) << "stable at " << i;
            }
        }
    }
}

namespace {

// Keys of a few shapes: all 64 bits random, few distinct values, values
// that differ only in their upper bits (the lower passes see one digit).
uint64_t shaped_key(std::mt19937_64& rng, int shape) {
    switch (shape) {
    case 0:
        return rng();
    case 1:
        return rng() % 5;
    case 2:
        return (rng() % 3000) << 50;
    case 3:
        return (rng() & 1) ? rng() : rng() % 40;
    case 4:
        // Spread keys, one in ten of them from a few thousand values (the
        // clusters a merge sort takes among short buckets in the cache).
        return rng() % 10 ? rng() : (rng() % 3000) * 0x9E3779B97F4A7C15ull;
    default:
        // Spread keys, one in five from twenty values: clusters of
        // thousands.
        return rng() % 5 ? rng() : (rng() % 20) * 0x9E3779B97F4A7C15ull;
    }
}

} // namespace

TEST(ConcSort, KeyPairsStableOnEveryThreadCount) {
    const int before = tbb_sort_max_threads();
    for (int threads : {1, 4})
        for (int64_t n : {int64_t(0), int64_t(1), int64_t(2), int64_t(1000), int64_t(1024),
                          int64_t(5000), int64_t(70001), (int64_t(1) << 20) + 777})
            for (int shape = 0; shape < 6; ++shape) {
                tbb_sort_set_max_threads(threads);
                std::mt19937_64 rng(uint64_t(n * 7 + shape));
                std::vector<uint64_t> pairs(size_t(2 * n));
                for (int64_t i = 0; i < n; ++i) {
                    pairs[size_t(2 * i)] = shaped_key(rng, shape);
                    pairs[size_t(2 * i + 1)] = uint64_t(i);
                }
                std::vector<std::pair<uint64_t, uint64_t>> want;
                for (int64_t i = 0; i < n; ++i)
                    want.emplace_back(pairs[size_t(2 * i)], pairs[size_t(2 * i + 1)]);
                std::stable_sort(want.begin(), want.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                ASSERT_EQ(tbb_sort_key_pairs(pairs.data(), n), 1);
                for (int64_t i = 0; i < n; ++i) {
                    ASSERT_EQ(pairs[size_t(2 * i)], want[size_t(i)].first)
                        << threads << " " << n << " " << shape;
                    ASSERT_EQ(pairs[size_t(2 * i + 1)], want[size_t(i)].second)
                        << threads << " " << n << " " << shape;
                }
            }
    tbb_sort_set_max_threads(before);
}

TEST(ConcSort, WordRecordsInLexicographicOrder) {
    for (int width : {1, 2, 3, 5, 8})
        for (int64_t n : {2, 300, 40000}) {
            std::mt19937_64 rng(uint64_t(width * 1000 + n));
            std::vector<uint64_t> r(size_t(n * width));
            for (auto& w : r) w = shaped_key(rng, int(rng() % 6));
            std::vector<std::vector<uint64_t>> want;
            for (int64_t i = 0; i < n; ++i)
                want.emplace_back(r.begin() + i * width, r.begin() + (i + 1) * width);
            std::sort(want.begin(), want.end());
            ASSERT_EQ(tbb_sort_words(r.data(), n, width), 1);
            for (int64_t i = 0; i < n; ++i)
                ASSERT_TRUE(std::equal(want[size_t(i)].begin(), want[size_t(i)].end(),
                                       r.begin() + i * width))
                    << width << " " << n << " " << i;
        }
    uint64_t one = 0;
    EXPECT_EQ(tbb_sort_words(&one, 1, 9), 0);
    EXPECT_EQ(tbb_sort_words(&one, 1, 0), 0);
}

TEST(ConcSort, LongColumnsOfEveryBitPattern) {
    const int before = tbb_sort_max_threads();
    // Past the radix sort's threshold, with all six digits in play.
    for (int threads : {1, 4}) {
        tbb_sort_set_max_threads(threads);
        std::mt19937_64 rng(99);
        std::vector<double> v(200000);
        for (auto& x : v)
            x = (rng() % 50 == 0) ? d(kSpecials[rng() % 11])
                                  : d(rng() & 0x7FEFFFFFFFFFFFFFull) * ((rng() & 1) ? 1 : -1);
        expect_sorted_permutation(v);
    }
    tbb_sort_set_max_threads(before);
}

// A long column goes through the digit-by-digit sort (a column of 70,000
// values, one of a million and more), on several threads or on the calling
// thread alone. Both give
// the same bits in the same order, whatever the spread of the values: a
// column whose top digits are nearly all alike (uniform on [0, 1)), normal
// numbers, one value throughout, a few values with both zeros, any bit
// pattern with the special values, half NaNs, and columns already in order
// and in reverse order.
TEST(ConcSort, LongColumnsSameOnOneThreadAndOnMany) {
    const int before = tbb_sort_max_threads();
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> normal;
    int64_t step = 0;
    using Fill = std::function<double(std::mt19937_64&)>;
    const std::vector<std::pair<const char*, Fill>> cases = {
        {"uniform", [&](std::mt19937_64& r) { return unit(r); }},
        {"normal", [&](std::mt19937_64& r) { return normal(r); }},
        {"one value", [](std::mt19937_64&) { return 1.0; }},
        {"few values and both zeros",
         [](std::mt19937_64& r) {
             const int k = int(r() % 12);
             return k == 10 ? d(0x8000000000000000ull) : k == 11 ? 0.0 : double(k - 5);
         }},
        {"any bits and specials",
         [](std::mt19937_64& r) {
             return (r() % 50 == 0) ? d(kSpecials[r() % 11]) : d(r() & 0xFFEFFFFFFFFFFFFFull);
         }},
        {"half NaNs",
         [&](std::mt19937_64& r) { return (r() % 2) ? d(kSpecials[r() % 6]) : normal(r); }},
        {"ascending", [&](std::mt19937_64&) { return double(step++) - 3e5; }},
        {"descending", [&](std::mt19937_64&) { return 1e6 - double(step++) * 0.25; }},
    };
    for (const int64_t n : {int64_t(70000), (int64_t(1) << 20) + 4321})
        for (const auto& [name, fill] : cases) {
            std::vector<double> v(static_cast<size_t>(n));
            for (auto& x : v) x = fill(rng);
            std::vector<double> one = v, many = v;
            tbb_sort_set_max_threads(1);
            tbb_sort(one.data(), n, 1);
            tbb_sort_set_max_threads(4);
            tbb_sort(many.data(), n, 1);
            ASSERT_EQ(std::memcmp(one.data(), many.data(), size_t(n) * sizeof(double)), 0)
                << name << " " << n;
            if (std::string(name) == "normal") expect_sorted_permutation(v);
        }
    tbb_sort_set_max_threads(before);
}

namespace {

// The numbers' order as unsigned keys (IEEE total order: -0 before +0), an
// order of their own bits, which the sorts must give for columns without NaNs.
uint64_t total_order_key(double x) {
    const uint64_t b = u(x);
    return (b & 0x8000000000000000ull) ? ~b : (b | 0x8000000000000000ull);
}

} // namespace

// tbb_sort_into sorts a column into another array, which its first pass
// fills: the same bits as tbb_sort of a copy, on one thread and on several,
// the source untouched, short and long, through each way of sorting a
// bucket (spread values, clusters of equal values of about fifty and of
// thousands, integers, special values); a column without NaNs in the
// numbers' total order as a comparison sort puts it.
TEST(ConcSort, SortIntoSameAsTheSortOfACopy) {
    const int before = tbb_sort_max_threads();
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> normal;
    using Fill = std::function<double(std::mt19937_64&)>;
    const std::vector<std::tuple<const char*, bool, Fill>> cases = {
        {"uniform", false, [&](std::mt19937_64& r) { return unit(r); }},
        {"normal and both zeros", false,
         [&](std::mt19937_64& r) { return r() % 10 == 0 ? ((r() & 1) ? -0.0 : 0.0) : normal(r); }},
        {"clusters of fifty", false,
         [](std::mt19937_64& r) { return double(r() % 20000) / 7.0 - 1000; }},
        {"clusters of thousands", false,
         [](std::mt19937_64& r) { return double(r() % 300) / 3.0 - 50; }},
        {"integers", false, [](std::mt19937_64& r) { return double(r() % 1000); }},
        {"integers 0 to 7", false, [](std::mt19937_64& r) { return double(r() % 8); }},
        {"one value", false, [](std::mt19937_64&) { return 2.5; }},
        {"tiny and huge", false,
         [&](std::mt19937_64& r) { return normal(r) * ((r() & 1) ? 1e-300 : 1e300); }},
        {"infinities", false,
         [&](std::mt19937_64& r) {
             return r() % 20 == 0 ? d(kSpecials[7 + r() % 2]) : normal(r);
         }},
        {"specials and NaNs", true,
         [&](std::mt19937_64& r) { return (r() % 8 == 0) ? d(kSpecials[r() % 11]) : normal(r); }},
    };
    for (int threads : {1, 4})
        for (const int64_t n : {int64_t(1), int64_t(2), int64_t(3000), int64_t(70000),
                                (int64_t(1) << 20) + 4321})
            for (const auto& [name, nans, fill] : cases) {
                tbb_sort_set_max_threads(threads);
                std::vector<double> v(static_cast<size_t>(n));
                for (auto& x : v) x = fill(rng);
                const std::vector<double> source = v;
                std::vector<double> into(v.size(), 42.0);
                tbb_sort_into(v.data(), into.data(), n);
                ASSERT_EQ(std::memcmp(v.data(), source.data(), v.size() * sizeof(double)), 0)
                    << name << " " << n;
                tbb_sort(v.data(), n, 1);
                ASSERT_EQ(std::memcmp(into.data(), v.data(), v.size() * sizeof(double)), 0)
                    << name << " " << n << " on " << threads;
                if (nans) {
                    if (n == 70000) expect_sorted_permutation(source);
                    continue;
                }
                std::vector<uint64_t> want;
                for (double x : source) want.push_back(total_order_key(x));
                std::sort(want.begin(), want.end());
                for (size_t i = 0; i < want.size(); ++i)
                    ASSERT_EQ(total_order_key(into[i]), want[i]) << name << " " << n << " at " << i;
            }
    tbb_sort_set_max_threads(before);
}
