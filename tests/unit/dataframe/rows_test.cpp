// Row identity of joins and uniqueness tests: the key-cell rules, and a hash
// that maps every row to one value, under which rows must still join and
// group by their keys alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dataframe/df_rows.h"
#include "mkl.h"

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
    auto as_pairs = [](const df::JoinRows& rows) {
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

// The key codes that assign_text_ids keeps (a text id or a number's bits per
// cell) hash, join and group rows exactly as the cells themselves do: a
// category column with labels that the two operands number differently, some
// values without a label, and a number column with NaNs, missing values and
// signed zeros.
TEST(RowIdentity, KeyCodesGiveTheRowsOfTheCells) {
    std::mt19937_64 gen(58);
    auto labels = [](const std::vector<std::string>& texts) {
        auto d = std::make_shared<df::DenseLabels>();
        for (const std::string& t : texts) {
            d->text.push_back(t);
            d->has.push_back(t.empty() ? 0 : 1);
        }
        return d;
    };
    const std::vector<std::string> left_texts = {"a", "b", "", "c", "d", "e"};
    const std::vector<std::string> right_texts = {"e", "d", "c", "b", "a", "", "x"};
    const double pool[] = {0.0, -0.0, 1.5, std::nan(""), missing(), 2.0};
    auto cells = [&](int64_t rows, int64_t categories) {
        std::vector<double> c;
        for (int64_t r = 0; r < rows; ++r) {
            // Keys past the labels have no text and count by their bytes.
            c.push_back(double(gen() % uint64_t(categories + 2)));
            c.push_back(pool[gen() % 6]);
        }
        return c;
    };
    const std::vector<double> lc = cells(3000, 6), rc = cells(500, 7);
    tbbIntStrHash any = tbbIntStrHashCreate();
    auto make = [&](const std::vector<double>& c, const std::vector<std::string>& texts) {
        RowKeys k = keys(c, 2, {0, 1});
        k.labels = {any, nullptr};
        k.dense = {labels(texts), nullptr};
        return k;
    };
    RowKeys l = make(lc, left_texts), r = make(rc, right_texts);
    df::assign_text_ids(l, &r);
    ASSERT_FALSE(l.code.empty());
    ASSERT_FALSE(r.code.empty());
    RowKeys lp = l, rp = r;
    lp.code.clear();
    rp.code.clear();
    for (int64_t i = 0; i < l.rows; ++i)
        ASSERT_EQ(df::row_hash(l, i, df::hash64_with_seed),
                  df::row_hash(lp, i, df::hash64_with_seed));
    for (int64_t i = 0; i < l.rows; i += 7)
        for (int64_t j = 0; j < r.rows; ++j)
            ASSERT_EQ(df::rows_equal(l, i, r, j), df::rows_equal(lp, i, rp, j)) << i << " " << j;
    for (df::JoinKind kind : {df::JOIN_LEFT, df::JOIN_INNER, df::JOIN_FULL}) {
        const df::JoinRows fast = df::join_rows(l, r, kind, df::hash64_with_seed);
        const df::JoinRows plain = df::join_rows(lp, rp, kind, df::hash64_with_seed);
        ASSERT_EQ(fast.size(), plain.size());
        for (size_t n = 0; n < fast.size(); ++n) {
            EXPECT_EQ(fast[n].left, plain[n].left);
            EXPECT_EQ(fast[n].right, plain[n].right);
        }
    }
    bool rf = false, rpl = false;
    EXPECT_EQ(df::first_occurrences(l, df::hash64_with_seed, false, &rf),
              df::first_occurrences(lp, df::hash64_with_seed, false, &rpl));
    EXPECT_EQ(rf, rpl);
    tbbIntStrHashFree(any);
}

// A single key column kept as codes goes through the grouped paths: a table
// over the keys' range where the keys allow one, a hash table of the codes
// otherwise or when asked (also under a hash that maps every code alike).
// Each must give exactly the rows of the cells compared one by one.
struct SingleKeyCase {
    const char* name;
    std::vector<double> left, right;
    bool labelled; // the cells are keys of a category column
};

std::vector<std::pair<int64_t, int64_t>> pairs_of(const df::JoinRows& rows) {
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const JoinRow& j : rows) out.emplace_back(j.left, j.right);
    return out;
}

TEST(RowIdentity, SingleKeyPathsGiveTheRowsOfTheCells) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan(""), na = missing();
    std::mt19937_64 gen(5801);
    auto draw = [&](size_t n, uint64_t range, double scale, double offset) {
        std::vector<double> c(n);
        for (double& x : c) x = double(gen() % range) * scale + offset;
        return c;
    };
    std::vector<SingleKeyCase> cases = {
        {"whole numbers close together", draw(2000, 300, 1, -40), draw(400, 250, 1, -20), false},
        {"missing keys on both sides", {1, na, 2, nan, inf, 3, -inf}, {na, 2, 7, 1, 2}, false},
        {"a negative zero against a zero", {0.0, -0.0, 1, -0.0}, {1, 0.0, 2}, false},
        {"zeros of both signs on the right", {0.0, -0.0, 1}, {-0.0, 0.0, 1, -0.0}, false},
        {"numbers far apart", draw(1000, 50, 1e12, 0), draw(60, 50, 1e12, 0), false},
        {"fractions", draw(1000, 40, 0.25, 0.125), draw(50, 40, 0.25, 0.125), false},
        {"whole numbers past 2^53",
         {9007199254740992.0, 3, 9007199254740994.0},
         {9007199254740994.0, 3},
         false},
        {"all keys equal", std::vector<double>(500, 7), std::vector<double>(30, 7), false},
        {"one operand much bigger", draw(100000, 1000, 1, 0), draw(10, 1000, 1, 0), false},
        {"no right rows", {1, 2, 1}, {}, false},
        {"no left rows", {}, {1, 2, 1}, false},
        // Keys 0-4 have labels on the left, 0-5 on the right (numbered
        // differently, below); 6 has none and counts by its number.
        {"labelled keys", draw(1500, 5, 1, 0), draw(300, 6, 1, 0), true},
        {"labelled keys and unlabelled ones", draw(1500, 7, 1, 0), draw(300, 7, 1, 0), true},
        {"labelled keys and missing ones", {0, na, 3, 1, nan, 4}, {na, 4, 0, 3, 3}, true},
    };
    tbbIntStrHash any = tbbIntStrHashCreate();
    auto labels = [](const std::vector<std::string>& texts) {
        auto d = std::make_shared<df::DenseLabels>();
        for (const std::string& t : texts) {
            d->text.push_back(t);
            d->has.push_back(1);
        }
        return d;
    };
    // Unused labels on both sides, and texts that only one side has.
    const std::vector<std::string> left_texts = {"a", "b", "c", "d", "e"};
    const std::vector<std::string> right_texts = {"e", "zz", "c", "a", "b", "unused"};
    for (const SingleKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        RowKeys l = keys(c.left, 1, {0}), r = keys(c.right, 1, {0});
        l.rows = int64_t(c.left.size());
        r.rows = int64_t(c.right.size());
        if (c.labelled) {
            l.labels = {any};
            r.labels = {any};
            l.dense = {labels(left_texts)};
            r.dense = {labels(right_texts)};
        }
        df::assign_text_ids(l, &r);
        ASSERT_TRUE(l.coded && r.coded);
        RowKeys lp = l, rp = r;
        lp.coded = rp.coded = false;
        struct Way {
            df::Hash64 hash;
            df::KeyIndexing indexing;
        };
        for (Way w : {Way{df::hash64_with_seed, df::INDEX_ANY},
                      Way{df::hash64_with_seed, df::INDEX_HASHED}, Way{one_value, df::INDEX_ANY}}) {
            for (df::JoinKind kind : {df::JOIN_LEFT, df::JOIN_INNER, df::JOIN_FULL})
                EXPECT_EQ(pairs_of(df::join_rows(l, r, kind, w.hash, w.indexing)),
                          pairs_of(df::join_rows(lp, rp, kind, df::hash64_with_seed)))
                    << "kind " << kind << ", indexing " << w.indexing;
            for (const RowKeys* k : {&l, &r}) {
                const RowKeys& plain = k == &l ? lp : rp;
                bool fast = false, slow = false;
                EXPECT_EQ(df::first_occurrences(*k, w.hash, false, &fast, w.indexing),
                          df::first_occurrences(plain, df::hash64_with_seed, false, &slow));
                EXPECT_EQ(fast, slow);
                df::first_occurrences(*k, w.hash, true, &fast, w.indexing);
                EXPECT_EQ(fast, slow);
                for (bool duplicates : {false, true}) {
                    std::vector<double> marks(size_t(k->rows)), plain_marks(marks.size());
                    df::row_marks(*k, w.hash, duplicates, marks.data(), w.indexing);
                    df::row_marks(plain, df::hash64_with_seed, duplicates, plain_marks.data());
                    EXPECT_EQ(marks, plain_marks) << "duplicates " << duplicates;
                }
            }
        }
    }
    tbbIntStrHashFree(any);
}

// The rows that the key rules fix, whichever path finds them: a negative
// zero is not a zero, every non-finite key matches every other, and a label
// joins the same text under another number.
TEST(RowIdentity, SingleKeyJoinsMatchByTheKeyRules) {
    const double inf = std::numeric_limits<double>::infinity(), na = missing();
    using P = std::vector<std::pair<int64_t, int64_t>>;
    const std::vector<double> lc = {-0.0, 0.0, na, 5}, rc = {0.0, inf, 2, std::nan("")};
    RowKeys l = keys(lc, 1, {0}), r = keys(rc, 1, {0});
    df::assign_text_ids(l, &r);
    for (df::KeyIndexing indexing : {df::INDEX_ANY, df::INDEX_HASHED})
        EXPECT_EQ(pairs_of(df::join_rows(l, r, df::JOIN_FULL, df::hash64_with_seed, indexing)),
                  (P{{0, -1}, {1, 0}, {2, 1}, {2, 3}, {3, -1}, {-1, 2}}));
    tbbIntStrHash any = tbbIntStrHashCreate();
    auto one_table = [](std::vector<std::string_view> texts) {
        auto d = std::make_shared<df::DenseLabels>();
        d->text = std::move(texts);
        d->has.assign(d->text.size(), 1);
        return d;
    };
    const std::vector<double> lk = {0, 1, 2, 1}, rk = {1, 2, 3};
    RowKeys a = keys(lk, 1, {0}, any), b = keys(rk, 1, {0}, tbbIntStrHashCreate());
    a.dense = {one_table({"x", "y", "z"})};
    b.dense = {one_table({"z", "y", "unused", "x"})};
    df::assign_text_ids(a, &b);
    for (df::KeyIndexing indexing : {df::INDEX_ANY, df::INDEX_HASHED})
        EXPECT_EQ(pairs_of(df::join_rows(a, b, df::JOIN_LEFT, df::hash64_with_seed, indexing)),
                  (P{{0, 2}, {1, 0}, {2, -1}, {3, 0}}));
    tbbIntStrHashFree(b.labels[0]);
    tbbIntStrHashFree(any);
}

// With one BLAS thread the row loops stay on the calling thread, in one
// piece, rather than spreading over the default arena's every core.
TEST(RowIdentity, OneThreadKeepsTheRowLoopsOnTheCaller) {
    const int threads = mkl::mkl_get_max_threads();
    mkl::mkl_set_num_threads(1);
    std::vector<std::pair<int64_t, int64_t>> pieces;
    bool elsewhere = false;
    const std::thread::id caller = std::this_thread::get_id();
    df::parallel_rows(1 << 20, [&](int64_t begin, int64_t end) {
        elsewhere |= std::this_thread::get_id() != caller;
        pieces.emplace_back(begin, end);
    });
    mkl::mkl_set_num_threads(threads);
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(pieces, (std::vector<std::pair<int64_t, int64_t>>{{0, 1 << 20}}));
}

} // namespace
