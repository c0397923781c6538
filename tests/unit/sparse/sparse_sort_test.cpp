// Sorting of sparse entry lists with their companions, argsort and unique,
// the merge rules, and the vector dot and power helpers.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "sparse_matrix.h"
#include "sparse_sort.h"

TEST(SparseSort, AlreadyOrderedListsKeepTheirCompanions) {
    // Equal keys in order: a sort would be free to swap their companions.
    std::vector<uint64_t> keys{1, 2, 2, 2, 7};
    std::vector<double> values{0.5, 1.5, 2.5, 3.5, 4.5};
    heap_sort_keys_value(keys.size(), values.data(), keys.data(), 1);
    EXPECT_EQ(values, (std::vector<double>{0.5, 1.5, 2.5, 3.5, 4.5}));

    std::vector<uint64_t> desc{9, 4, 4, 1}, pos(4, 99);
    heap_argsort_keys(desc.size(), desc.data(), pos.data(), 2);
    EXPECT_EQ(pos, (std::vector<uint64_t>{0, 1, 2, 3}));

    // A single entry is never touched, whatever its companions hold.
    uint64_t one = 5;
    double v = 3.0;
    uint64_t n = 1;
    sort_merge_real_list(&n, &v, &one, 1);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(v, 3.0);
}

TEST(SparseSort, SortsCarryEveryCompanionInBothOrders) {
    std::mt19937_64 rng(12345);
    for (int order : {1, 2}) {
        for (uint64_t n : {2u, 3u, 17u, 256u}) {
            std::vector<uint64_t> keys(n), first(n);
            std::vector<double> second(n);
            for (uint64_t k = 0; k < n; ++k) {
                keys[k] = rng() % 40;
                first[k] = keys[k] * 3; // companions remember their key
                second[k] = keys[k] + 0.5;
            }
            std::vector<uint64_t> expect = keys;
            if (order == 2)
                std::sort(expect.rbegin(), expect.rend());
            else
                std::sort(expect.begin(), expect.end());
            heap_sort_keys_index_value(n, first.data(), second.data(), keys.data(), order);
            EXPECT_EQ(keys, expect) << "n=" << n << " order=" << order;
            for (uint64_t k = 0; k < n; ++k) {
                EXPECT_EQ(first[k], keys[k] * 3);
                EXPECT_EQ(second[k], keys[k] + 0.5);
            }
        }
    }
}

TEST(SparseSort, ArgsortRecordsPositionsAndUniqueDropsRepeats) {
    std::vector<uint64_t> keys{4, 1, 4}, pos(3);
    uint64_t n = 3;
    argsort_unique_keys(&n, keys.data(), pos.data(), 1);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(keys[0], 1u);
    EXPECT_EQ(keys[1], 4u);
    EXPECT_EQ(pos[0], 1u);
    EXPECT_TRUE(pos[1] == 0u || pos[1] == 2u);

    std::vector<uint64_t> plain{5, 3, 5, 5, 0, 3};
    n = plain.size();
    sort_unique_keys(&n, plain.data(), 1);
    plain.resize(n);
    EXPECT_EQ(plain, (std::vector<uint64_t>{0, 3, 5}));
}

TEST(SparseSort, MergeRules) {
    struct Case {
        std::vector<uint64_t> keys;
        std::vector<double> values;
        std::vector<uint64_t> want_keys;
        std::vector<double> want_values;
    } cases[] = {
        {{3, 3, 5}, {1, 2, 7}, {3, 5}, {3, 7}},
        {{1, 2}, {0, 3}, {1, 2}, {0, 3}},        // the first entry stays though zero
        {{1, 2, 2}, {5, 0, 3}, {1, 2}, {5, 3}},  // a zero entry is merged away
        {{2, 0, 2}, {4, 1, -4}, {0, 2}, {1, 0}}, // a run summing to zero stays
        {{6, 1, 6, 1}, {1, 2, 3, 4}, {1, 6}, {6, 4}},
    };
    for (const Case& c : cases) {
        std::vector<uint64_t> keys = c.keys;
        std::vector<double> values = c.values;
        uint64_t n = keys.size();
        sort_merge_real_list(&n, values.data(), keys.data(), 1);
        keys.resize(n);
        values.resize(n);
        EXPECT_EQ(keys, c.want_keys);
        EXPECT_EQ(values, c.want_values);

        // The complex merge follows the same rules on both parts.
        std::vector<uint64_t> ck = c.keys;
        std::vector<double> re = c.values, im = c.values;
        n = ck.size();
        sort_merge_complex_list(&n, re.data(), im.data(), ck.data(), 1);
        ck.resize(n);
        re.resize(n);
        im.resize(n);
        EXPECT_EQ(ck, c.want_keys);
        EXPECT_EQ(re, c.want_values);
        EXPECT_EQ(im, c.want_values);
    }
}

TEST(SparseSort, ComplexMergeDropsOnlyEntriesZeroInBothParts) {
    std::vector<uint64_t> keys{1, 2, 3};
    std::vector<double> re{1, 0, 0}, im{0, 0, 2};
    uint64_t n = 3;
    sort_merge_complex_list(&n, re.data(), im.data(), keys.data(), 1);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(keys[1], 3u);
    EXPECT_EQ(im[1], 2.0);
}

TEST(SparseSort, VectorDotAndPowerNormaliseFirst) {
    std::vector<uint64_t> ix{5, 1, 5}, iy{5, 2};
    std::vector<double> x{1, 10, 2}, y{4, 7};
    uint64_t nx = 3, ny = 2;
    double r = -1;
    EXPECT_EQ(sparse_vector_dot(&nx, x.data(), ix.data(), &ny, y.data(), iy.data(), &r), 0);
    EXPECT_EQ(r, 12.0); // (1 + 2) * 4 at index 5
    EXPECT_EQ(nx, 2u);

    std::vector<uint64_t> a{0, 2}, b{1, 3};
    std::vector<double> va{1, 1}, vb{1, 1};
    uint64_t na = 2, nb = 2;
    sp_sparse_vector_dot(&na, va.data(), a.data(), &nb, vb.data(), b.data(), &r);
    EXPECT_EQ(r, 0.0);

    std::vector<uint64_t> pi{3, 3, 0};
    std::vector<double> pv{1, 2, 2};
    uint64_t np = 3;
    sp_sparse_vector_pow(&np, pv.data(), pi.data(), 2.0);
    ASSERT_EQ(np, 2u);
    EXPECT_EQ(pv[0], 4.0);
    EXPECT_EQ(pv[1], 9.0);
}

// A row list's sort leaves a row in strict column order alone, but the merge
// rules still apply to one in order that holds a zero after its first entry.
TEST(SparseSort, RowSortsFollowTheMergeRulesWhetherOrNotInOrder) {
    struct Case {
        std::vector<uint64_t> cols;
        std::vector<double> values;
        std::vector<uint64_t> want_cols;
        std::vector<double> want_values;
    } cases[] = {
        {{1, 4, 9}, {2, -1, 3}, {1, 4, 9}, {2, -1, 3}},
        {{1, 4, 9}, {0, -1, 3}, {1, 4, 9}, {0, -1, 3}}, // the first entry stays though zero
        {{1, 4, 9}, {2, 0, 3}, {1, 9}, {2, 3}},         // in order, a zero still merges away
        {{1, 4, 9}, {2, 3, -0.0}, {1, 4}, {2, 3}},
        {{1, 4, 4}, {2, 3, 5}, {1, 4}, {2, 8}}, // a repeat is not strict order
        {{9, 4, 1}, {3, -1, 2}, {1, 4, 9}, {2, -1, 3}},
    };
    for (const Case& c : cases) {
        sparseRowReal* r = sparse_row_create_real(10, 0);
        sparseRowComplex* z = sparse_row_create_complex(10, 0);
        for (size_t k = 0; k < c.cols.size(); ++k) {
            ASSERT_EQ(sparse_row_append_real(r, c.cols[k], c.values[k]), 0);
            ASSERT_EQ(sparse_row_append_complex(z, c.cols[k], c.values[k], -c.values[k]), 0);
        }
        sparse_row_sort_real(r);
        sparse_row_sort_complex(z);
        EXPECT_EQ(std::vector<uint64_t>(r->columns, r->columns + r->count), c.want_cols);
        EXPECT_EQ(std::vector<double>(r->values, r->values + r->count), c.want_values);
        EXPECT_EQ(std::vector<uint64_t>(z->columns, z->columns + z->count), c.want_cols);
        EXPECT_EQ(std::vector<double>(z->re, z->re + z->count), c.want_values);
        // Rows made alone have no table to free them with: their arrays go
        // with a capacity of zero.
        sparse_row_resize_real(r, r->length, 0);
        sparse_row_resize_complex(z, z->length, 0);
        free(r);
        free(z);
    }
}
