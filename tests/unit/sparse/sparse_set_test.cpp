// Changing positions of finished sparse matrices in place.
#include <vector>

#include <gtest/gtest.h>

#include "sparse_set.h"
#include "sparse_test_util.h"

namespace {

// Yields a finished 2 by 4 matrix whose row 0 holds 1 at column 1 and 3 at column 3, while row 1
// stays empty. The checks are EXPECT because gtest's ASSERT macros return without a value, which a
// function returning a SparsePtr can't do.
SparsePtr row_matrix(int order = SPARSE_PROP_SORTED_ROWS) {
    SparsePtr A = make_real(2, 4);
    sp_set_property(A.get(), order);
    EXPECT_EQ(sp_insert_entry_real(A.get(), 0, 1, 1.0), 0);
    EXPECT_EQ(sp_insert_entry_real(A.get(), 0, 3, 3.0), 0);
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    return A;
}

} // namespace

// The steps share one matrix, so each expected row and nonzero count builds on the calls before
// it.
TEST(SparseSet, ReplaceAppendAndRemove) {
    SparsePtr A = row_matrix();
    ASSERT_EQ(sp_set_entry_real(A.get(), 221, 0, 1, 5.0), 0);
    EXPECT_EQ(row_of(A.get(), 0), (RowView{{1, 3}, {5, 3}}));
    ASSERT_EQ(sp_set_entry_real(A.get(), 221, 0, 2, 7.0), 0);
    // Column 2 has to land between 1 and 3, since the rows are kept sorted.
    EXPECT_EQ(row_of(A.get(), 0), (RowView{{1, 2, 3}, {5, 7, 3}}));
    EXPECT_EQ(sp_get_property(A.get(), SPARSE_PROP_NONZEROS), 3u);
    // Zero removes an entry that is not the row's first.
    ASSERT_EQ(sp_set_entry_real(A.get(), 221, 0, 3, 0.0), 0);
    EXPECT_EQ(row_of(A.get(), 0), (RowView{{1, 2}, {5, 7}}));
    EXPECT_EQ(sp_get_property(A.get(), SPARSE_PROP_NONZEROS), 2u);
    // An absent position set to 0 changes nothing; base 222 shifts both indices.
    ASSERT_EQ(sp_set_entry_real(A.get(), 221, 1, 0, 0.0), 0);
    EXPECT_EQ(sp_get_property(A.get(), SPARSE_PROP_NONZEROS), 2u);
    // In base 222, (2, 4) is row 1, column 3: the last position of the matrix.
    ASSERT_EQ(sp_set_entry_real(A.get(), 222, 2, 4, 9.0), 0);
    EXPECT_EQ(row_of(A.get(), 1), (RowView{{3}, {9}}));
    // Row 2 is one past the end in base 221, and row 0 lies before the first row in base 222.
    EXPECT_EQ(sp_set_entry_real(A.get(), 221, 2, 0, 1.0), SPARSE_ERR_INDEX);
    EXPECT_EQ(sp_set_entry_real(A.get(), 222, 0, 1, 1.0), SPARSE_ERR_INDEX);
    SparsePtr Open = make_real(2, 2);
    EXPECT_EQ(sp_set_entry_real(Open.get(), 221, 0, 0, 1.0), SPARSE_ERR_STATE);
}

// Unsorted rows keep both entries for column 2 in insertion order. Writing 8 to the first and 0 to
// the second makes the position sum to 8, where leaving the second at 2 would give 10.
TEST(SparseSet, UnsortedRowsSetTheFirstOccurrenceAndClearTheRest) {
    SparsePtr A = make_real(1, 3);
    sp_set_property(A.get(), SPARSE_PROP_UNSORTED_ROWS);
    ASSERT_EQ(sp_insert_entry_real(A.get(), 0, 2, 1.0), 0);
    ASSERT_EQ(sp_insert_entry_real(A.get(), 0, 0, 4.0), 0);
    ASSERT_EQ(sp_insert_entry_real(A.get(), 0, 2, 2.0), 0);
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    ASSERT_EQ(sp_set_entry_real(A.get(), 221, 0, 2, 8.0), 0);
    EXPECT_EQ(row_of(A.get(), 0), (RowView{{2, 0, 2}, {8, 4, 0}}));
}

TEST(SparseSet, TriangularAndStructuredMatrices) {
    SparsePtr U = make_real(3, 3, SPARSE_PROP_UPPER);
    ASSERT_EQ(sp_insert_entry_real(U.get(), 0, 0, 3.0), 0);
    ASSERT_EQ(sp_end_construction(U.get()), 0);
    // Position (2, 1) lies below the diagonal, so a nonzero is refused, while a zero succeeds
    // because the position is zero already.
    EXPECT_EQ(sp_set_entry_real(U.get(), 221, 2, 1, 1.0), SPARSE_ERR_INDEX);
    EXPECT_EQ(sp_set_entry_real(U.get(), 221, 2, 1, 0.0), 0);
    EXPECT_EQ(U->diag_nonzeros, 1u);
    // Clearing a diagonal element must also lower diag_nonzeros, here from 1 to 0.
    ASSERT_EQ(sp_set_entry_real(U.get(), 221, 0, 0, 0.0), 0);
    EXPECT_EQ(U->diag_nonzeros, 0u);

    // A lower triangular matrix is set at its transposed storage.
    SparsePtr L = make_real(3, 3, SPARSE_PROP_LOWER);
    sparse_set_state(L.get(), SPARSE_STATE_OPEN);
    ASSERT_EQ(sp_end_construction(L.get()), 0);
    ASSERT_EQ(sp_set_entry_real(L.get(), 221, 2, 0, 6.0), 0);
    // Element (2, 0) of three columns is at 2 * 3 + 0 = 6, so the dense form shows the position as
    // the caller gave it.
    EXPECT_EQ(dense_of(L.get()), (std::vector<double>{0, 0, 0, 0, 0, 0, 6, 0, 0}));

    SparsePtr S = make_real(2, 2, SPARSE_PROP_SYMMETRIC);
    sparse_set_state(S.get(), SPARSE_STATE_OPEN);
    ASSERT_EQ(sp_end_construction(S.get()), 0);
    EXPECT_EQ(sp_set_entry_real(S.get(), 221, 0, 1, 1.0), SPARSE_ERR_SYMMETRIC);

    SparsePtr C = make_complex(2, 2, SPARSE_PROP_UPPER);
    ASSERT_EQ(sp_insert_entry_complex(C.get(), 0, 1, 1, 1), 0);
    ASSERT_EQ(sp_end_construction(C.get()), 0);
    // The complex setter reports a position below the diagonal with another code than the real one
    // does.
    EXPECT_EQ(sp_set_entry_complex(C.get(), 221, 1, 0, 0, 1), SPARSE_ERR_SYMMETRIC);
    ASSERT_EQ(sp_set_entry_complex(C.get(), 221, 1, 1, 0, 2), 0);
    // The four real parts come first, then the four imaginary parts: (0, 1) is 1 + 1i and (1, 1)
    // is 0 + 2i.
    EXPECT_EQ(dense_of_complex(C.get()), (std::vector<double>{0, 1, 0, 0, 0, 1, 0, 2}));
    SparsePtr H = make_complex(2, 2, SPARSE_PROP_HERMITIAN);
    ASSERT_EQ(sp_insert_entry_complex(H.get(), 0, 1, 1, 1), 0);
    ASSERT_EQ(sp_end_construction(H.get()), 0);
    EXPECT_EQ(sp_set_entry_complex(H.get(), 221, 0, 1, 1, 0), SPARSE_ERR_HERMITIAN);
}

TEST(SparseSet, ManyPositionsIgnoreFailuresOfSome) {
    SparsePtr A = row_matrix();
    const double values[] = {1, 2, 4}, rows[] = {1, 9, 2.9}, cols[] = {1, 1, 3};
    // The second triple names row 9 of 2 and is skipped without failing the call. Row 2.9 is cut
    // to 2, so the 4 lands in row 1, column 2.
    ASSERT_EQ(sp_set_entries_real(A.get(), 222, 3, values, rows, cols), 0);
    EXPECT_EQ(row_of(A.get(), 0), (RowView{{0, 1, 3}, {1, 1, 3}}));
    EXPECT_EQ(row_of(A.get(), 1), (RowView{{2}, {4}}));
    // A missing array, unlike a bad position, fails the whole call.
    EXPECT_EQ(sp_set_entries_real(A.get(), 222, 3, nullptr, rows, cols), SPARSE_ERR_NULL_ARRAY);

    SparsePtr C = make_complex(1, 2);
    ASSERT_EQ(sp_insert_entry_complex(C.get(), 0, 0, 1, 0), 0);
    ASSERT_EQ(sp_end_construction(C.get()), 0);
    const double cv[] = {3, 5}, cr[] = {1}, cc[] = {2};
    ASSERT_EQ(sp_set_entries_complex(C.get(), 222, 1, cv, cr, cc), 0);
    EXPECT_EQ(dense_of_complex(C.get()), (std::vector<double>{1, 3, 0, 5}));
}

// Gathering works on a matrix still under construction. Both entries at (1, 1) add up to 4 + 1 = 5
// in diag, whose length is the smaller dimension, 2. The table entry stays in place but drops to
// 0, so the value isn't held twice.
TEST(SparseSet, GatheringTheDiagonal) {
    SparsePtr A = make_real(2, 3);
    ASSERT_EQ(sp_insert_entry_real(A.get(), 1, 1, 4.0), 0);
    ASSERT_EQ(sp_insert_entry_real(A.get(), 1, 1, 1.0), 0);
    ASSERT_EQ(sp_insert_entry_real(A.get(), 0, 2, 2.0), 0);
    ASSERT_EQ(sparse_gather_diagonal_real(A.get()), 0);
    EXPECT_EQ(A->diag_length, 2u);
    EXPECT_EQ(A->diag[1], 5.0);
    EXPECT_EQ(real_row(A->table, 1)->values[0], 0.0);
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    EXPECT_EQ(sparse_gather_diagonal_real(A.get()), SPARSE_ERR_STATE);
}
