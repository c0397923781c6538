// Presized insertion of complex entry lists and of dense blocks.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "sparse_insert.h"
#include "sparse_test_util.h"

TEST(SparseInsert, ComplexListsPresizeAndCheckRowsFirst) {
    SparsePtr A = make_complex(3, 3);
    const double re[] = {0, 0}, im[] = {0, 0};
    const uint64_t r[] = {0, 1}, c[] = {0, 1};
    ASSERT_EQ(sparse_insert_entries_index_presized_complex(A.get(), 2, re, im, r, c, 221), 0);
    EXPECT_EQ(sparse_get_state(A.get()), uint32_t(SPARSE_STATE_NEW));
    EXPECT_EQ(complex_row(A->table, 0)->capacity, 0u);

    // A row index equal to the row count fails before anything is stored; a
    // column index equal to the column count only in the storing pass.
    const double vr[] = {1, 2}, vi[] = {0, 1};
    const uint64_t bad_rows[] = {0, 3}, cols[] = {0, 0};
    EXPECT_EQ(sparse_insert_entries_index_presized_complex(A.get(), 2, vr, vi, bad_rows, cols, 221),
              SPARSE_ERR_INDEX);
    EXPECT_EQ(sp_get_property(A.get(), SPARSE_PROP_NONZEROS), 0u);
    const uint64_t rows[] = {0, 1}, bad_cols[] = {1, 3};
    EXPECT_EQ(sparse_insert_entries_index_presized_complex(A.get(), 2, vr, vi, rows, bad_cols, 221),
              SPARSE_ERR_INDEX);
    EXPECT_EQ(complex_row(A->table, 0)->count, 1u);

    // Double indices truncate: 2.7 is row 1 with base 222, -0.5 is column 0.
    SparsePtr B = make_complex(3, 3);
    const double dr[] = {2.7}, dc[] = {-0.5};
    const double v[] = {5, 6};
    ASSERT_EQ(sp_insert_entries_presized_complex(B.get(), 1, v, dr, dc, 221), 0);
    EXPECT_EQ(complex_row(B->table, 2)->count, 1u);
    const double one_based_c[] = {1.0};
    ASSERT_EQ(sp_insert_entries_presized_complex(B.get(), 1, v, dr, one_based_c, 222), 0);
    EXPECT_EQ(complex_row(B->table, 1)->count, 1u);

    SparsePtr R = make_real(2, 2);
    EXPECT_EQ(sparse_insert_entries_index_presized_complex(R.get(), 2, vr, vi, rows, cols, 221),
              SPARSE_ERR_NOT_REAL);

    // A lower triangular matrix counts (i, j) for row list j.
    SparsePtr L = make_complex(3, 3, SPARSE_PROP_LOWER);
    const uint64_t li[] = {2}, lj[] = {0};
    ASSERT_EQ(sparse_insert_entries_index_presized_complex(L.get(), 1, vr, vi, li, lj, 221), 0);
    EXPECT_EQ(complex_row(L->table, 0)->count, 1u);
}

TEST(SparseInsert, DenseBlocksWithStepsAndOffsets) {
    SparsePtr A = make_real(3, 4);
    const double block[] = {1, 0, NAN, -0.0};
    // One column too far: co + c*sc = 5 passes the 4 columns.
    EXPECT_EQ(sparse_insert_dense_real(A.get(), block, 2, 2, 1, 1, 1, 2), SPARSE_ERR_NULL_ARRAY);
    // Rows 0 and 2 would be used, but ro + r*sr = 4 passes the 3 rows.
    EXPECT_EQ(sparse_insert_dense_real(A.get(), block, 2, 2, 0, 0, 2, 1), SPARSE_ERR_NULL_ARRAY);
    ASSERT_EQ(sparse_insert_dense_real(A.get(), block, 2, 2, 1, 0, 1, 2), 0);
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    std::vector<double> d = dense_of(A.get());
    EXPECT_EQ(d[1 * 4 + 0], 1.0);
    EXPECT_TRUE(std::isnan(d[2 * 4 + 0]));
    EXPECT_EQ(sp_get_property(A.get(), SPARSE_PROP_NONZEROS), 2u); // -0.0 is not stored

    SparsePtr C = make_complex(1, 2);
    const double values[] = {0, 2, 1, 0}; // (0 + 1i), (2 + 0i)
    ASSERT_EQ(sp_insert_dense_complex(C.get(), values, 1, 2, 0, 0, 1, 1), 0);
    ASSERT_EQ(sp_end_construction(C.get()), 0);
    EXPECT_EQ(dense_of_complex(C.get()), (std::vector<double>{0, 2, 1, 0}));
    EXPECT_EQ(sparse_insert_dense_complex(A.get(), values, values + 2, 1, 2, 0, 0, 1, 1),
              SPARSE_ERR_NOT_REAL);
}
