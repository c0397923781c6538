// Building sparse matrices: zero values, repeated and unsorted entries,
// structured and complex matrices, index bases, inserts and properties.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "sparse_test_util.h"

TEST(SparseBuild, ZeroValuesAreNeverStoredAndNeedNoCheck) {
    SparsePtr A = make_real(2, 2);
    EXPECT_EQ(sp_insert_entry_real(A.get(), 5, 5, 0.0), 0);
    EXPECT_EQ(A->table->count, 0u);
    EXPECT_EQ(sp_insert_entry_real(A.get(), 5, 5, 1.0), SPARSE_ERR_INDEX);
    EXPECT_EQ(sp_insert_entry_real(A.get(), 1, 1, NAN), 0); // NaN is not zero
    EXPECT_EQ(A->table->count, 1u);
}

TEST(SparseBuild, RepeatedAndUnsortedEntriesMergeAtTheEnd) {
    SparsePtr A = make_real(3, 4);
    // Row 0 repeats column 1; row 1 repeats to a zero sum; row 2 arrives as 3, 0, 3.
    std::vector<uint64_t> r{0, 0, 1, 1, 2, 2, 2};
    std::vector<uint64_t> c{1, 1, 2, 2, 3, 0, 3};
    std::vector<double> v{2.0, 3.0, 2.0, -2.0, 1.0, 4.0, 6.0};
    ASSERT_EQ(sp_insert_entries_index_real(A.get(), 7, v.data(), r.data(), c.data(), 221), 0);
    EXPECT_EQ(sp_get_property(A.get(), SPARSE_PROP_OPEN), 1u);
    EXPECT_EQ(row_of(A.get(), 0).cols.size(), 2u); // kept apart while open
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    EXPECT_EQ(sp_get_property(A.get(), SPARSE_PROP_VALID), 1u);
    EXPECT_EQ(row_of(A.get(), 0), (RowView{{1}, {5.0}}));
    EXPECT_EQ(row_of(A.get(), 1), (RowView{{2}, {0.0}}));
    EXPECT_EQ(row_of(A.get(), 2), (RowView{{0, 3}, {4.0, 7.0}}));
    EXPECT_EQ(sp_get_property(A.get(), SPARSE_PROP_NONZEROS), 4u);
    EXPECT_EQ(sp_insert_entry_real(A.get(), 0, 0, 1.0), SPARSE_ERR_STATE); // finished
}

TEST(SparseBuild, UnsortedRowOrderKeepsInsertionOrder) {
    SparsePtr A = make_real(1, 5, SPARSE_PROP_UNSORTED_ROWS);
    std::vector<uint64_t> r{0, 0, 0}, c{4, 1, 4};
    std::vector<double> v{1, 2, 3};
    ASSERT_EQ(sp_insert_entries_index_real(A.get(), 3, v.data(), r.data(), c.data(), 221), 0);
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    EXPECT_EQ(row_of(A.get(), 0), (RowView{{4, 1, 4}, {1, 2, 3}}));
    EXPECT_EQ(sp_get_property(A.get(), SPARSE_PROP_NONZEROS), 3u);
    EXPECT_EQ(real_row(A->table, 0)->capacity, 3u);
    // Readers sort lazily: the dense form sums column 4.
    std::vector<double> d = dense_of(A.get());
    EXPECT_EQ(d, (std::vector<double>{0, 2, 0, 0, 4}));
}

TEST(SparseBuild, EndOfConstructionStates) {
    SparsePtr R = make_real(2, 2);
    EXPECT_EQ(sp_end_construction(R.get()), 0); // a new real matrix may be ended
    SparsePtr C = make_complex(2, 2);
    EXPECT_EQ(sp_end_construction(C.get()), SPARSE_ERR_STATE);
    // An entry list of no entries opens it.
    EXPECT_EQ(sp_insert_entries_index_complex(C.get(), 0, nullptr, nullptr, nullptr, 221),
              SPARSE_ERR_NULL_ARRAY);
    double none = 0;
    uint64_t idx = 0;
    EXPECT_EQ(sp_insert_entries_index_complex(C.get(), 0, &none, &idx, &idx, 221), 0);
    EXPECT_EQ(sp_end_construction(C.get()), 0);
    EXPECT_EQ(sp_end_construction(C.get()), SPARSE_ERR_STATE);
    // The field-specific ends refuse the other field.
    SparsePtr R2 = make_real(1, 1);
    EXPECT_EQ(sp_end_complex(R2.get()), SPARSE_ERR_NOT_COMPLEX);
    EXPECT_EQ(sp_end_construction(nullptr), SPARSE_ERR_NULL);
}

TEST(SparseBuild, StructureMappingOfRealEntries) {
    struct Case {
        int structure;
        uint64_t i, j;
        int status;
        uint64_t row, col; // where the entry lands when stored
    } cases[] = {
        {SPARSE_PROP_SYMMETRIC, 2, 0, 0, 0, 2}, {SPARSE_PROP_SYMMETRIC, 0, 2, 0, 0, 2},
        {SPARSE_PROP_LOWER, 2, 0, 0, 0, 2},     {SPARSE_PROP_LOWER, 0, 2, SPARSE_ERR_INDEX, 0, 0},
        {SPARSE_PROP_UPPER, 0, 2, 0, 0, 2},     {SPARSE_PROP_UPPER, 2, 0, SPARSE_ERR_INDEX, 0, 0},
        {SPARSE_PROP_GENERAL, 2, 0, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SparsePtr A = make_real(3, 3, c.structure);
        EXPECT_EQ(sp_insert_entry_real(A.get(), c.i, c.j, 7.0), c.status) << c.structure;
        if (c.status != 0) {
            EXPECT_EQ(A->table->count, 0u);
            continue;
        }
        EXPECT_EQ(row_of(A.get(), c.row), (RowView{{c.col}, {7.0}})) << c.structure;
    }
}

TEST(SparseBuild, DiagonalBlockOfStructuredMatrices) {
    SparsePtr S = make_real(3, 3, SPARSE_PROP_SYMMETRIC);
    ASSERT_EQ(sp_insert_entry_real(S.get(), 1, 1, 5.0), 0);
    ASSERT_NE(S->diag, nullptr);
    EXPECT_EQ(S->diag[1], 5.0);
    EXPECT_EQ(S->diag_nonzeros, 1u);
    ASSERT_EQ(sp_insert_entry_real(S.get(), 1, 1, -5.0), 0);
    EXPECT_EQ(S->diag_nonzeros, 0u);
    ASSERT_EQ(sp_insert_entry_real(S.get(), 2, 2, NAN), 0);
    EXPECT_EQ(S->diag_nonzeros, 1u);
    EXPECT_EQ(S->table->count, 0u); // the diagonal is not in the rows

    // The checked open of a structured matrix requires it to be square.
    SparsePtr T = make_real(2, 3, SPARSE_PROP_UPPER);
    EXPECT_EQ(sp_insert_entry_real(T.get(), 0, 1, 1.0), SPARSE_ERR_DIMENSIONS);
    EXPECT_EQ(sp_get_property(T.get(), SPARSE_PROP_NEW), 1u);
}

TEST(SparseBuild, ComplexStructures) {
    SparsePtr H = make_complex(2, 2, SPARSE_PROP_HERMITIAN);
    ASSERT_EQ(sp_insert_entry_complex(H.get(), 1, 0, 3.0, 4.0), 0);
    const sparseRowComplex* r = complex_row(H->table, 0);
    ASSERT_EQ(r->count, 1u);
    EXPECT_EQ(r->columns[0], 1u);
    EXPECT_EQ(r->re[0], 3.0);
    EXPECT_EQ(r->im[0], -4.0); // stored conjugated in the upper triangle
    EXPECT_EQ(sp_insert_entry_complex(H.get(), 1, 1, 2.0, 1.0), SPARSE_ERR_DIAG_NOT_REAL);
    EXPECT_EQ(sp_insert_entry_complex(H.get(), 1, 1, 2.0, 0.0), 0);
    EXPECT_EQ(H->diag[1], 2.0);

    SparsePtr U = make_complex(2, 2, SPARSE_PROP_UPPER);
    ASSERT_EQ(sp_insert_entry_complex(U.get(), 1, 1, 1.0, 1.0), 0);
    ASSERT_EQ(sp_insert_entry_complex(U.get(), 1, 1, 1.0, 1.0), 0);
    EXPECT_EQ(U->diag[1], 2.0);
    EXPECT_EQ(U->diag[1 + U->diag_length], 2.0);
    EXPECT_EQ(U->diag_nonzeros, 1u);

    // Field mismatches are refused before anything changes.
    SparsePtr R = make_real(2, 2, SPARSE_PROP_SYMMETRIC);
    double re = 1, im = 1;
    uint64_t i = 0;
    EXPECT_EQ(sparse_insert_entries_index_complex(R.get(), 1, &re, &im, &i, &i, 221),
              SPARSE_ERR_NOT_REAL);
    EXPECT_EQ(sp_get_property(R.get(), SPARSE_PROP_NEW), 1u);
    EXPECT_EQ(sp_insert_entries_index_real(H.get(), 1, &re, &i, &i, 221), SPARSE_ERR_NOT_REAL);
}

TEST(SparseBuild, IndexBasesAndDoubleIndices) {
    struct Case {
        double row, col;
        int base;
        int status;
        uint64_t at_row, at_col;
    } cases[] = {
        {1, 1, 222, 0, 0, 0},
        {0, 1, 222, SPARSE_ERR_INDEX, 0, 0},
        {0, 1, 221, 0, 0, 1},
        {0, 1, 0, 0, 0, 1}, // any code but 222 is zero-based
        {2.9, 0, 221, 0, 2, 0},
        {-1.0, 0, 221, SPARSE_ERR_INDEX, 0, 0},
        {NAN, 0, 221, SPARSE_ERR_INDEX, 0, 0},
    };
    for (const Case& c : cases) {
        SparsePtr A = make_real(3, 3);
        double v = 8.0;
        EXPECT_EQ(sp_insert_entries_real(A.get(), 1, &v, &c.row, &c.col, c.base), c.status)
            << c.row << "," << c.col << " base " << c.base;
        if (c.status == 0) {
            EXPECT_EQ(row_of(A.get(), c.at_row), (RowView{{c.at_col}, {8.0}}));
        }
    }
}

TEST(SparseBuild, ListsStopAtTheFirstFailingEntry) {
    SparsePtr A = make_real(2, 2);
    std::vector<uint64_t> r{0, 5, 1}, c{0, 0, 1};
    std::vector<double> v{1, 2, 3};
    EXPECT_EQ(sp_insert_entries_index_real(A.get(), 3, v.data(), r.data(), c.data(), 221),
              SPARSE_ERR_INDEX);
    EXPECT_EQ(A->table->count, 1u);
    EXPECT_EQ(sp_end_construction(A.get()), 0);

    // The presized form checks every row before storing anything.
    SparsePtr P = make_real(2, 2);
    EXPECT_EQ(sp_insert_entries_index_presized_real(P.get(), 3, v.data(), r.data(), c.data(), 221),
              SPARSE_ERR_INDEX);
    EXPECT_EQ(P->table->count, 0u);
    std::vector<uint64_t> good{0, 0, 1};
    EXPECT_EQ(
        sp_insert_entries_index_presized_real(P.get(), 3, v.data(), good.data(), c.data(), 221), 0);
    EXPECT_EQ(real_row(P->table, 0)->capacity, 2u);
    EXPECT_EQ(real_row(P->table, 0)->count, 2u);
}

TEST(SparseBuild, ColumnRowAndBlockInserts) {
    SparsePtr A = make_real(3, 5);
    std::vector<double> v{0.0, 6.0};
    std::vector<uint64_t> r{0, 2};
    EXPECT_EQ(sp_insert_col_real(A.get(), 4, 2, v.data(), r.data(), 221), 0);
    EXPECT_EQ(row_of(A.get(), 0), (RowView{{4}, {0.0}})); // zeros stored as given
    EXPECT_EQ(row_of(A.get(), 2), (RowView{{4}, {6.0}}));
    EXPECT_EQ(sp_insert_col_real(A.get(), 5, 2, v.data(), r.data(), 221), SPARSE_ERR_INDEX);

    // A row with a column beyond the matrix is refused whole.
    std::vector<uint64_t> cols{1, 5};
    EXPECT_EQ(sp_insert_row_real(A.get(), 1, 2, v.data(), cols.data(), 222), 0);
    // One-based: row 1 is row 0, columns 1 and 5 are 0 and 4, appended after column 4.
    EXPECT_EQ(row_of(A.get(), 0), (RowView{{4, 0, 4}, {0.0, 0.0, 6.0}}));
    std::vector<uint64_t> bad{1, 6};
    uint64_t before = A->table->count;
    EXPECT_EQ(sp_insert_row_real(A.get(), 2, 2, v.data(), bad.data(), 222), SPARSE_ERR_INDEX);
    EXPECT_EQ(A->table->count, before);

    // Blocks: fixed layout, variable layout, no layout, a block outside the layout.
    SparsePtr F(sp_begin_block_real(2, 2, 2, 3));
    ASSERT_EQ(F->rows, 4u);
    ASSERT_EQ(F->cols, 6u);
    std::vector<double> blk{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(sparse_insert_block_real(F.get(), blk.data(), 3, 1, 1, 1, 221), 0);
    EXPECT_EQ(row_of(F.get(), 3), (RowView{{3, 4, 5}, {4, 5, 6}}));
    EXPECT_EQ(sparse_insert_block_real(F.get(), blk.data(), 3, 1, 2, 0, 221), SPARSE_ERR_INDEX);

    std::vector<uint64_t> K{1, 2}, L{2, 1};
    SparsePtr Vb(sp_begin_varblock_real(2, 2, K.data(), L.data()));
    ASSERT_EQ(Vb->rows, 3u);
    EXPECT_EQ(Vb->row_block_starts[2], 3u);
    // Block (2, 1) one-based holds rows 1-2 and columns 0-1; both strides 1.
    EXPECT_EQ(sparse_insert_block_real(Vb.get(), blk.data(), 1, 1, 2, 1, 222), 0);
    EXPECT_EQ(row_of(Vb.get(), 2), (RowView{{0, 1}, {2, 3}}));
    EXPECT_EQ(sp_begin_varblock_real(0, 2, K.data(), L.data()), nullptr);

    EXPECT_EQ(sparse_insert_block_real(A.get(), blk.data(), 1, 1, 0, 0, 221), SPARSE_ERR_ARGUMENT);
}

TEST(SparseBuild, PropertiesAndTheirCodes) {
    SparsePtr A = make_real(3, 3);
    for (int code : {234, 250, 260, 280, 300, 230}) EXPECT_EQ(sp_get_property(A.get(), code), 0u);
    EXPECT_EQ(sp_get_property(nullptr, 251), 0u);
    EXPECT_EQ(sp_set_property(A.get(), 251), SPARSE_ERR_ARGUMENT);
    EXPECT_EQ(sp_set_property(nullptr, 231), SPARSE_ERR_NULL);
    EXPECT_EQ(sp_set_property(A.get(), 232), 0);
    EXPECT_EQ(sparse_structure(A.get()), 2u);
    EXPECT_EQ(sp_get_property(A.get(), 232), 1u);
    sparse_set_flags(A.get(), 1u << 3); // structure number 1 still reads as symmetric
    EXPECT_EQ(sp_get_property(A.get(), 232), 1u);
    EXPECT_EQ(sp_get_property(A.get(), 231), 0u);

    // Changing the field of a new matrix rebuilds its table; inserts then work.
    EXPECT_EQ(sp_set_property(A.get(), SPARSE_PROP_COMPLEX), 0);
    EXPECT_EQ(sp_get_property(A.get(), SPARSE_PROP_COMPLEX), 1u);
    EXPECT_EQ(sp_insert_entry_complex(A.get(), 0, 2, 1.0, 2.0), 0);
    EXPECT_EQ(sp_set_property(A.get(), 231), SPARSE_ERR_STATE); // open now

    // Stored nonzeros: 0 while new, d + 2c for symmetric.
    SparsePtr S = make_real(4, 4, SPARSE_PROP_SYMMETRIC);
    EXPECT_EQ(sp_get_property(S.get(), 253), 0u);
    std::vector<uint64_t> r{0, 1, 3, 0, 2}, c{1, 3, 2, 0, 2};
    std::vector<double> v{1, 2, 3, 4, 5};
    ASSERT_EQ(sp_insert_entries_index_real(S.get(), 5, v.data(), r.data(), c.data(), 221), 0);
    EXPECT_EQ(sp_get_property(S.get(), 253), 8u);
    EXPECT_EQ(sp_get_property(S.get(), 251), 4u);
}

TEST(SparseBuild, EmptyShapesAreOrderly) {
    SparsePtr A = make_real(0, 3);
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(sp_insert_entry_real(A.get(), 0, 0, 1.0), SPARSE_ERR_INDEX);
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    EXPECT_EQ(sp_get_property(A.get(), 253), 0u);
    SparsePtr B = make_real(2, 0);
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(sp_end_construction(B.get()), 0);
    std::vector<double> out(1, 5.0);
    EXPECT_EQ(sp_dense_submat_index_real(B.get(), 221, nullptr, 0, nullptr, 0, out.data()), 0);
    EXPECT_EQ(sp_destroy(nullptr), SPARSE_ERR_NULL);
}

// An entry list grows each row list once to the entries it takes (the rows
// then lie in memory in row order), and stores exactly what the entries
// stored one by one store, for every structure: entries mapped to the
// transposed row, to the diagonal block, zeros, and the first refused entry
// that stops the list.
TEST(SparseBuild, EntryListsReserveEachRowOnceForEveryStructure) {
    struct Entry {
        uint64_t row, col;
        double value;
    };
    const std::vector<Entry> mixed{{0, 1, 1}, {2, 0, 2}, {2, 0, 3}, {1, 1, 4}, {3, 3, 5},
                                   {0, 3, 0}, {3, 0, 7}, {3, 1, 8}, {1, 2, 9}, {2, 2, 10}};
    const std::vector<Entry> lower{{2, 0, 2}, {1, 1, 4}, {3, 0, 7},
                                   {3, 1, 8}, {3, 0, 1}, {2, 1, 0}};
    const std::vector<Entry> upper{{0, 1, 1}, {1, 1, 4}, {0, 3, 6}, {1, 2, 9}, {0, 1, 2}};
    struct Case {
        int structure;
        const std::vector<Entry>* entries;
        int status;
        std::vector<uint64_t> capacity; // of row lists 0..3 after the list
    } cases[] = {
        {SPARSE_PROP_GENERAL, &mixed, 0, {1, 2, 3, 3}},   // the 0 at (0, 3) takes no room
        {SPARSE_PROP_SYMMETRIC, &mixed, 0, {4, 2, 0, 0}}, // (i, j) goes to row min(i, j)
        {SPARSE_PROP_LOWER, &lower, 0, {3, 1, 0, 0}},     // rows hold columns, transposed
        {SPARSE_PROP_UPPER, &upper, 0, {3, 1, 0, 0}},
        {SPARSE_PROP_LOWER, &mixed, SPARSE_ERR_INDEX, {}}, // (0, 1) is above the diagonal
        {SPARSE_PROP_UPPER, &mixed, SPARSE_ERR_INDEX, {}}, // (2, 0) is below it
    };
    for (const Case& k : cases) {
        std::vector<uint64_t> r, c;
        std::vector<double> v;
        for (const Entry& e : *k.entries) {
            r.push_back(e.row);
            c.push_back(e.col);
            v.push_back(e.value);
        }
        SparsePtr listed = make_real(4, 4, k.structure), single = make_real(4, 4, k.structure);
        EXPECT_EQ(
            sp_insert_entries_index_real(listed.get(), v.size(), v.data(), r.data(), c.data(), 221),
            k.status)
            << k.structure;
        int single_status = 0;
        for (size_t e = 0; e < v.size() && !single_status; ++e)
            single_status = sp_insert_entry_real(single.get(), r[e], c[e], v[e]);
        EXPECT_EQ(single_status, k.status) << k.structure;
        for (uint64_t i = 0; i < 4; ++i) {
            if (!k.capacity.empty()) {
                EXPECT_EQ(real_row(listed->table, i)->capacity, k.capacity[i])
                    << k.structure << " row " << i;
            }
            EXPECT_EQ(row_of(listed.get(), i), row_of(single.get(), i)) << k.structure;
        }
        if (k.status) continue;
        ASSERT_EQ(sp_end_construction(listed.get()), 0);
        ASSERT_EQ(sp_end_construction(single.get()), 0);
        EXPECT_EQ(dense_of(listed.get()), dense_of(single.get())) << k.structure;
    }
}

TEST(SparseBuild, ComplexEntryListsReserveLikeTheirStores) {
    const std::vector<uint64_t> r{0, 1, 1, 2, 0};
    const std::vector<uint64_t> c{1, 0, 1, 0, 1};
    // Real parts, then imaginary parts.
    const std::vector<double> v{1, 2, 3, 0, 5, 1, -2, 0, 0, 0};
    SparsePtr H = make_complex(3, 3, SPARSE_PROP_HERMITIAN);
    ASSERT_EQ(sp_insert_entries_index_complex(H.get(), 5, v.data(), r.data(), c.data(), 221), 0);
    // (0, 1) twice and (1, 0) in row 0; (1, 1) on the diagonal; (2, 0) is zero.
    EXPECT_EQ(complex_row(H->table, 0)->capacity, 3u);
    EXPECT_EQ(complex_row(H->table, 1)->capacity, 0u);
    EXPECT_EQ(complex_row(H->table, 2)->capacity, 0u);
    SparsePtr G = make_complex(3, 3);
    ASSERT_EQ(sp_insert_entries_index_complex(G.get(), 5, v.data(), r.data(), c.data(), 221), 0);
    EXPECT_EQ(complex_row(G->table, 0)->capacity, 2u);
    EXPECT_EQ(complex_row(G->table, 1)->capacity, 2u);
    EXPECT_EQ(complex_row(G->table, 2)->capacity, 0u);
}
