// Row identity of joins and uniqueness tests: the key-cell rules, and a hash
// that maps every row to one value, under which rows must still join and
// group by their keys alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dataframe/df_rows.h"

namespace {

using df::JoinRow;
using df::RowKeys;

uint64_t one_value(const void*, size_t, uint64_t) {
    return 42;
}

RowKeys keys(const std::vector<double>& cells, int64_t cols, std::vector<int64_t> columns,
             tbbIntStrHash labels = nullptr) {
    RowKeys k;
    k.data = cells.data();
    k.rows = int64_t(cells.size()) / cols;
    k.cols = cols;
    k.columns = std::move(columns);
    k.labels.assign(k.columns.size(), labels);
    return k;
}

double missing() {
    const uint64_t bits = 0x7FFFFFFF0000FFFFull;
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

TEST(RowIdentity, NonFiniteCellsAreAlikeAndSignedZerosDiffer) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> cells = {missing(), std::nan(""), inf, 0.0, -0.0};
    const RowKeys k = keys(cells, 1, {0});
    for (df::Hash64 h : {df::hash64_with_seed, one_value}) {
        bool repeated = false;
        const std::vector<int64_t> first = df::first_occurrences(k, h, false, &repeated);
        EXPECT_EQ(first, (std::vector<int64_t>{0, 0, 0, 3, 4}));
    }
    EXPECT_EQ(df::row_hash(k, 0, df::hash64_with_seed), df::row_hash(k, 2, df::hash64_with_seed));
    EXPECT_NE(df::row_hash(k, 3, df::hash64_with_seed), df::row_hash(k, 4, df::hash64_with_seed));
}

TEST(RowIdentity, LabelledCellsCompareByText) {
    tbbIntStrHash a = tbbIntStrHashCreate(), b = tbbIntStrHashCreate();
    tbbIntStrHashInsert(a, 0, strdup("red"));
    tbbIntStrHashInsert(a, 1, strdup("blue"));
    tbbIntStrHashInsert(b, 0, strdup("blue"));
    tbbIntStrHashInsert(b, 5, strdup("red"));
    const std::vector<double> lc = {0, 1, 7}, rc = {5, 0, 7};
    const RowKeys l = keys(lc, 1, {0}, a), r = keys(rc, 1, {0}, b);
    EXPECT_TRUE(df::rows_equal(l, 0, r, 0));
    EXPECT_TRUE(df::rows_equal(l, 1, r, 1));
    // Key 7 has no label on either side: its bytes decide.
    EXPECT_TRUE(df::rows_equal(l, 2, r, 2));
    EXPECT_FALSE(df::rows_equal(l, 0, r, 1));
    EXPECT_EQ(df::row_hash(l, 0, df::hash64_with_seed), df::row_hash(r, 0, df::hash64_with_seed));
    tbbIntStrHashFree(a);
    tbbIntStrHashFree(b);
}

TEST(RowIdentity, CollidingHashesNeitherJoinNorMergeDistinctRows) {
    // Two key columns; every row hashes alike under the stub.
    const std::vector<double> left = {1, 1, /**/ 2, 2, /**/ 3, 3, /**/ 1, 1};
    const std::vector<double> right = {2, 2, /**/ 1, 1, /**/ 2, 2, /**/ 9, 9};
    const RowKeys l = keys(left, 2, {0, 1}), r = keys(right, 2, {0, 1});
    auto as_pairs = [](const std::vector<JoinRow>& rows) {
        std::vector<std::pair<int64_t, int64_t>> out;
        for (const JoinRow& j : rows) out.emplace_back(j.left, j.right);
        return out;
    };
    using P = std::vector<std::pair<int64_t, int64_t>>;
    for (df::Hash64 h : {df::hash64_with_seed, one_value}) {
        EXPECT_EQ(as_pairs(df::join_rows(l, r, df::JOIN_LEFT, h)),
                  (P{{0, 1}, {1, 0}, {1, 2}, {2, -1}, {3, 1}}));
        EXPECT_EQ(as_pairs(df::join_rows(l, r, df::JOIN_INNER, h)),
                  (P{{0, 1}, {1, 0}, {1, 2}, {3, 1}}));
        EXPECT_EQ(as_pairs(df::join_rows(l, r, df::JOIN_FULL, h)),
                  (P{{0, 1}, {1, 0}, {1, 2}, {2, -1}, {3, 1}, {-1, 3}}));
        bool repeated = false;
        EXPECT_EQ(df::first_occurrences(l, h, false, &repeated),
                  (std::vector<int64_t>{0, 1, 2, 0}));
        EXPECT_TRUE(repeated);
        const std::vector<double> three = {1, 2, 3};
        df::first_occurrences(keys(three, 1, {0}), h, true, &repeated);
        EXPECT_FALSE(repeated);
    }
}

} // namespace
