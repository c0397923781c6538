// The engine's sort orders: the three comparators, the heap sort, the index
// sort, and the parallel sort of doubles checked as a permutation in class
// order on columns with NaNs, missing values of several codes and signed zeros.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "exec_context.h"
#include "sort_orders.h"
#include "value.h"

namespace {

double from_bits(uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

uint64_t bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

const double kNaN = from_bits(0x7FF8000000000000ull);
const double kMissing = from_bits(MISSING_DEFAULT_BITS);

// 0 plain NaN, 1 missing or other NaN, 2 number.
int order_class(double x) {
    const uint64_t b = bits(x);
    if (((b >> 48) & 0x7FFF) == 0x7FF8) return 0;
    if ((b & ~0x8000000000000000ull) > 0x7FF0000000000000ull) return 1;
    return 2;
}

int sign(int x) {
    return (x > 0) - (x < 0);
}

// A sorted sequence in the engine's order: classes ascending, numbers
// ascending within theirs.
void expect_in_order(const std::vector<double>& v) {
    for (size_t i = 1; i < v.size(); ++i) {
        const int a = order_class(v[i - 1]), b = order_class(v[i]);
        ASSERT_LE(a, b) << "at " << i;
        if (a == 2 && b == 2) {
            ASSERT_LE(v[i - 1], v[i]) << "at " << i;
        }
    }
}

std::vector<uint64_t> sorted_bits(const std::vector<double>& v) {
    std::vector<uint64_t> b;
    for (double x : v) b.push_back(bits(x));
    std::sort(b.begin(), b.end());
    return b;
}

// A column of numbers with plain NaNs, missing values of several codes,
// another NaN and signed zeros mixed in.
std::vector<double> mixed_column(size_t n, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-1e3, 1e3);
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) {
        switch (rng() % 16) {
        case 0:
            v[i] = kNaN;
            break;
        case 1:
            v[i] = from_bits(missing_with_code(uint32_t(rng() % 4)));
            break;
        case 2:
            v[i] = kMissing;
            break;
        case 3:
            v[i] = from_bits(0x7FF0000000000001ull);
            break; // NaN of upper word 0x7FF0
        case 4:
            v[i] = (rng() & 1) ? 0.0 : -0.0;
            break;
        default:
            v[i] = std::round(u(rng) * 4) / 4; // repeats
        }
    }
    return v;
}

} // namespace

TEST(SortOrders, NumericComparator) {
    const double m2 = from_bits(missing_with_code(2));
    const struct {
        double a, b;
        int want;
    } cases[] = {
        {kNaN, kMissing, -1},
        {kMissing, kNaN, 1},
        {kNaN, kNaN, 0},
        {kMissing, m2, 0},
        {kMissing, -1e300, -1},
        {2, kMissing, 1},
        {-1, 2, -1},
        {2, -1, 1},
        {0.0, -0.0, 0},
        {from_bits(0xFFF8000000000000ull), kNaN, 0}, // the sign does not count
    };
    for (const auto& c : cases)
        EXPECT_EQ(sign(compare_doubles_missing_first(&c.a, &c.b)), c.want) << c.a << " vs " << c.b;
}

TEST(SortOrders, NumericComparatorSortsTheClasses) {
    std::vector<double> v = {2, kMissing, -1, kNaN};
    std::qsort(v.data(), v.size(), sizeof(double), compare_doubles_missing_first);
    EXPECT_TRUE(std::isnan(v[0]) && bits(v[0]) == bits(kNaN));
    EXPECT_EQ(bits(v[1]), MISSING_DEFAULT_BITS);
    EXPECT_EQ(v[2], -1);
    EXPECT_EQ(v[3], 2);
}

TEST(SortOrders, CharacterAndStringComparators) {
    auto element = [](const char* s) {
        char e[8] = {};
        std::memcpy(e, s, std::min<size_t>(8, std::strlen(s)));
        double d;
        std::memcpy(&d, e, 8);
        return d;
    };
    const struct {
        double a, b;
        int want;
    } chars[] = {
        {element("apple"), element("fig"), -1},
        {element("ab"), element("abc"), -1},           // stops at the zero byte
        {element("abcdefgh"), element("abcdefgh"), 0}, // all eight bytes
        {kMissing, element("a"), -1},
        {element("a"), kMissing, 1},
        {kMissing, kNaN, 0},
    };
    for (const auto& c : chars) EXPECT_EQ(sign(compare_char8_missing_first(&c.a, &c.b)), c.want);

    const struct {
        const char *a, *b;
        int want;
    } strings[] = {{"ab", "abc", -1}, {"abc", "abd", -1}, {"abd", "abc", 1},
                   {"abc", "abc", 0}, {"", "a", -1},      {"b", "ab", 1}};
    for (const auto& c : strings) {
        CountedString x{c.a, std::strlen(c.a)}, y{c.b, std::strlen(c.b)};
        EXPECT_EQ(sign(compare_counted_strings(&x, &y)), c.want) << c.a << " vs " << c.b;
    }
}

TEST(SortOrders, HeapSort) {
    std::vector<double> v = {5, 3, 3, 1};
    ASSERT_EQ(
        heap_sort(nullptr, nullptr, v.data() - 1, 4, sizeof(double), compare_doubles_missing_first),
        1);
    EXPECT_EQ(v, (std::vector<double>{1, 3, 3, 5}));

    // Fewer than two elements are left alone.
    double one = 7;
    EXPECT_EQ(
        heap_sort(nullptr, nullptr, &one - 1, 1, sizeof(double), compare_doubles_missing_first), 1);
    EXPECT_EQ(one, 7);
    EXPECT_EQ(
        heap_sort(nullptr, nullptr, nullptr, 0, sizeof(double), compare_doubles_missing_first), 1);

    // 24-byte records move whole, through the scratch element.
    std::vector<double> values = mixed_column(501, 7);
    std::vector<SortPositionRecord> r(values.size());
    for (size_t i = 0; i < r.size(); ++i) r[i] = {values[i], 0, i};
    ASSERT_EQ(heap_sort(nullptr, nullptr, r.data() - 1, int64_t(r.size()), sizeof r[0],
                        compare_doubles_missing_first),
              1);
    std::vector<double> out;
    for (const auto& x : r) {
        EXPECT_EQ(bits(values[x.position]), bits(x.value));
        out.push_back(x.value);
    }
    expect_in_order(out);
    EXPECT_EQ(sorted_bits(out), sorted_bits(values));
}

TEST(SortOrders, SortIndexAlloc) {
    std::vector<double> v = {3, 1, 2};
    ASSERT_EQ(sort_index_alloc(v.data(), 3), 0);
    EXPECT_EQ(v, (std::vector<double>{2, 3, 1}));
    std::vector<double> w = {kMissing, 5, kNaN, -2};
    ASSERT_EQ(sort_index_alloc(w.data(), 4), 0);
    EXPECT_EQ(w, (std::vector<double>{3, 1, 4, 2}));
}

TEST(SortOrders, SortDoublesIsAPermutationInClassOrder) {
    // The large sizes run the parallel sort; the comparator has to be a strict
    // weak order there, or the sort may run outside the range.
    for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(1000), size_t(300000)}) {
        std::vector<double> v = mixed_column(n, unsigned(n));
        const std::vector<uint64_t> before = sorted_bits(v);
        ASSERT_EQ(sort_doubles(v.data(), int64_t(v.size())), 0);
        expect_in_order(v);
        EXPECT_EQ(sorted_bits(v), before) << n;
    }
}

TEST(SortOrders, RecordSortsKeepPositionsWithValues) {
    const std::vector<double> v = mixed_column(200000, 3);
    std::vector<SortPositionRecord> r(v.size()), s(v.size());
    sort_with_index(v.data(), int64_t(v.size()), r.data());
    sort_with_index_robust(v.data(), int64_t(v.size()), s.data());
    std::vector<double> out;
    for (size_t i = 0; i < r.size(); ++i) {
        ASSERT_GE(r[i].position, 1u);
        EXPECT_EQ(bits(v[r[i].position - 1]), bits(r[i].value));
        out.push_back(r[i].value);
        // The robust sort keeps equal values in position order.
        if (i && compare_doubles_missing_first(&s[i - 1].value, &s[i].value) == 0 &&
            bits(s[i - 1].value) == bits(s[i].value)) {
            EXPECT_LT(s[i - 1].position, s[i].position);
        }
    }
    expect_in_order(out);
    EXPECT_EQ(sorted_bits(out), sorted_bits(v));
}

TEST(SortOrders, DriverWithTheHeapFlag) {
    // The heap-sorting intrinsics: NaNs, then missing values, then numbers;
    // rows mode moves the rows with their keys.
    auto ctx = std::make_unique<ExecContext>();
    ctx->frame = &ctx->frames[0];
    std::vector<ValueDescriptor> stack(4);
    auto* col = static_cast<double*>(std::malloc(5 * sizeof(double)));
    const double values[] = {3, kMissing, kNaN, -1, 2};
    std::memcpy(col, values, sizeof values);
    value_set_matrix(&stack[1], col, 5, 1);
    value_set_scalar(&stack[2], 1);
    ASSERT_EQ(sortc_driver(nullptr, ctx.get(), stack.data(), nullptr, 2, 2, 0, 1), 1);
    const auto* out = static_cast<const double*>(stack[1].data);
    EXPECT_EQ(out, col) << "an owned column is sorted in its own buffer";
    EXPECT_EQ(bits(out[0]), bits(kNaN));
    EXPECT_EQ(bits(out[1]), MISSING_DEFAULT_BITS);
    EXPECT_EQ(std::vector<double>(out + 2, out + 5), (std::vector<double>{-1, 2, 3}));

    auto* rows = static_cast<double*>(std::malloc(6 * sizeof(double)));
    const double m[] = {5, 50, 1, 10, 3, 30};
    std::memcpy(rows, m, sizeof m);
    value_release(nullptr, &stack[1]);
    value_set_matrix(&stack[1], rows, 3, 2);
    value_set_scalar(&stack[2], 1);
    ASSERT_EQ(sortc_driver(nullptr, ctx.get(), stack.data(), nullptr, 2, 2, 0, 1), 1);
    const auto* r = static_cast<const double*>(stack[1].data);
    EXPECT_EQ(std::vector<double>(r, r + 6), (std::vector<double>{1, 10, 3, 30, 5, 50}));
    value_release(nullptr, &stack[1]);
}
