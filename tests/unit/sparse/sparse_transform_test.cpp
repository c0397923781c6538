// Joins, scaled sums, in-place transposition, scaling, powers and swaps.
#include <vector>

#include <gtest/gtest.h>

#include "sparse_test_util.h"
#include "sparse_transform.h"

namespace {

using Entries = std::vector<std::tuple<uint64_t, uint64_t, double>>;

// Builds a general real matrix from (row, column, value) triples and ends its construction, so
// that tests start from a finished operand. The checks are EXPECT and not ASSERT because a fatal
// assertion can only stand in a function returning void.
SparsePtr finished(uint64_t rows, uint64_t cols, Entries entries) {
    SparsePtr A = make_real(rows, cols);
    for (auto [i, j, v] : entries) EXPECT_EQ(sp_insert_entry_real(A.get(), i, j, v), 0);
    // With an empty list, as for the 1 x 3 W below, no insertion has moved the matrix out of
    // SPARSE_STATE_NEW, so it is opened by hand before construction ends.
    if (sparse_get_state(A.get()) == SPARSE_STATE_NEW) sparse_set_state(A.get(), SPARSE_STATE_OPEN);
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    return A;
}

// The complex counterpart, with the structure chosen by the caller. It has no step for a matrix
// still in the NEW state, so pass at least one entry. For a hermitian matrix the callers give the
// upper triangle only.
SparsePtr finished_complex(uint64_t rows, uint64_t cols, int structure,
                           std::vector<std::tuple<uint64_t, uint64_t, double, double>> entries) {
    SparsePtr A = make_complex(rows, cols, structure);
    for (auto [i, j, re, im] : entries)
        EXPECT_EQ(sp_insert_entry_complex(A.get(), i, j, re, im), 0);
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    return A;
}

} // namespace

TEST(SparseJoin, VerticalAndHorizontal) {
    SparsePtr A = finished(1, 2, {{0, 1, 1.0}});
    SparsePtr B = finished(2, 2, {{0, 0, 2.0}, {1, 1, 3.0}});
    SparsePtr C = make_real(1, 1);
    // The vertical join reshapes its target: C starts as 1 x 1 and comes out 3 x 2 and already
    // VALID, with A's row [0 1] above B's rows [2 0] and [0 3].
    ASSERT_EQ(sp_join_vertical_real(A.get(), B.get(), C.get()), 0);
    EXPECT_EQ(sparse_get_state(C.get()), uint32_t(SPARSE_STATE_VALID));
    EXPECT_EQ(C->rows, 3u);
    EXPECT_EQ(dense_of(C.get()), (std::vector<double>{0, 1, 2, 0, 0, 3}));
    EXPECT_EQ(sp_get_property(C.get(), SPARSE_PROP_NONZEROS), 3u);
    SparsePtr W = finished(1, 3, {});
    // W has three columns against A's two, so the rows cannot be stacked.
    EXPECT_EQ(sp_join_vertical_real(A.get(), W.get(), C.get()), SPARSE_ERR_DIMENSIONS);

    SparsePtr H = make_real(2, 4);
    // Unlike the vertical join, this one needs a target of the right shape and leaves it to be
    // finished by the caller. The second copy of B lands two columns to the right: its 2 goes from
    // (0,0) to (0,2), its 3 from (1,1) to (1,3).
    ASSERT_EQ(sp_join_horizontal_real(B.get(), B.get(), H.get()), 0);
    ASSERT_EQ(sp_end_construction(H.get()), 0);
    EXPECT_EQ(dense_of(H.get()), (std::vector<double>{2, 0, 2, 0, 0, 3, 0, 3}));
    SparsePtr Small = make_real(2, 3);
    EXPECT_EQ(sp_join_horizontal_real(B.get(), B.get(), Small.get()), SPARSE_ERR_DIMENSIONS);

    // A join with codes: [A', 2 B] of a 1 x 2 A and a 2 x 2 B.
    SparsePtr J = make_real(2, 3);
    // Code 112 transposes its operand and 111 takes it as it is: A' is [0; 1] and 2 B is [4 0; 0
    // 6], side by side [0 4 0; 1 0 6].
    ASSERT_EQ(sparse_join_horizontal_op_real(112, A.get(), 111, B.get(), J.get(), 1.0, 2.0), 0);
    ASSERT_EQ(sp_end_construction(J.get()), 0);
    EXPECT_EQ(dense_of(J.get()), (std::vector<double>{0, 4, 0, 1, 0, 6}));

    SparsePtr X = finished_complex(1, 1, SPARSE_PROP_GENERAL, {{0, 0, 1, 1}});
    SparsePtr Y = make_complex(2, 1);
    // The last four arguments are the two complex factors, 1 and i. The lower element is i(1+i) =
    // -1+i, hence real parts 1, -1 and imaginary parts 1, 1.
    ASSERT_EQ(sp_join_vertical_complex(111, X.get(), 111, X.get(), Y.get(), 1, 0, 0, 1), 0);
    ASSERT_EQ(sp_end_construction(Y.get()), 0);
    EXPECT_EQ(dense_of_complex(Y.get()), (std::vector<double>{1, -1, 1, 1}));
}

TEST(SparseSum, ScaledSumMergesAndKeepsCancelledZeros) {
    SparsePtr A = finished(2, 2, {{0, 0, 1.0}, {1, 0, 2.0}});
    SparsePtr C = make_real(2, 2);
    // A - A cancels at both stored positions, yet the two entries remain as explicit zeros. C is
    // inspected before its construction ends, straight in the row table.
    ASSERT_EQ(sp_add_real(111, A.get(), 111, A.get(), C.get(), 1.0, -1.0), 0);
    EXPECT_EQ(C->table->count, 2u);
    EXPECT_EQ(real_row(C->table, 0)->values[0], 0.0);
    SparsePtr D = make_real(2, 2);
    // A + 3 A' with A = [1 0; 2 0]: 3 A' is [3 6; 0 0], so the entries meeting at (0,0) merge to 1
    // + 3 = 4.
    ASSERT_EQ(sp_add_real(111, A.get(), 112, A.get(), D.get(), 1.0, 3.0), 0);
    ASSERT_EQ(sp_end_construction(D.get()), 0);
    EXPECT_EQ(dense_of(D.get()), (std::vector<double>{4, 6, 2, 0}));
}

TEST(SparseTransform, ComplexTranspositionInPlace) {
    SparsePtr G = make_complex(1, 2);
    ASSERT_EQ(sp_insert_entry_complex(G.get(), 0, 1, 1, 2), 0);
    // Code 113 transposes and conjugates: 1+2i at (0,1) becomes 1-2i at (1,0), and the shape turns
    // from 1 x 2 to 2 x 1.
    ASSERT_EQ(sp_transpose_complex(113, G.get()), 0);
    EXPECT_EQ(G->rows, 2u);
    ASSERT_EQ(sp_end_construction(G.get()), 0);
    EXPECT_EQ(dense_of_complex(G.get()), (std::vector<double>{0, 1, 0, -2}));
    // Construction has ended by now, and transposing in place is refused on a finished matrix.
    EXPECT_EQ(sp_transpose_complex(112, G.get()), SPARSE_ERR_STATE);

    // A hermitian transpose is the conjugate: its stored upper triangle is conjugated.
    SparsePtr H = finished_complex(2, 2, SPARSE_PROP_HERMITIAN, {{0, 1, 1, 2}, {0, 0, 3, 0}});
    SparsePtr T = make_complex(2, 2, SPARSE_PROP_HERMITIAN);
    // H is [3 1+2i; 1-2i 0]. Its plain transpose has 1-2i in the upper triangle, so the stored
    // entry must change its sign of imaginary part although its position stays.
    ASSERT_EQ(sp_copy_op_complex(112, H.get(), T.get()), 0);
    ASSERT_EQ(sp_end_construction(T.get()), 0);
    EXPECT_EQ(dense_of_complex(T.get()), (std::vector<double>{3, 1, 1, 0, 0, -2, 2, 0}));
    SparsePtr HH = make_complex(2, 2, SPARSE_PROP_HERMITIAN);
    // The conjugate transpose of a hermitian matrix is the matrix itself, so this copy must equal
    // H.
    ASSERT_EQ(sp_copy_op_complex(113, H.get(), HH.get()), 0);
    ASSERT_EQ(sp_end_construction(HH.get()), 0);
    EXPECT_EQ(dense_of_complex(HH.get()), dense_of_complex(H.get()));

    // A triangular matrix changes its structure; under 113 it is conjugated too.
    SparsePtr U = make_complex(2, 2, SPARSE_PROP_UPPER);
    ASSERT_EQ(sp_insert_entry_complex(U.get(), 0, 1, 1, 1), 0);
    ASSERT_EQ(sp_insert_entry_complex(U.get(), 1, 1, 0, 4), 0);
    // The entry at (0,1) moves to (1,0), below the diagonal, which an upper structure could not
    // hold. 1+i becomes 1-i and the diagonal 4i becomes -4i.
    ASSERT_EQ(sp_transpose_complex(113, U.get()), 0);
    EXPECT_TRUE(sparse_is_lower(U.get()));
    ASSERT_EQ(sp_end_construction(U.get()), 0);
    EXPECT_EQ(dense_of_complex(U.get()), (std::vector<double>{0, 0, 1, 0, 0, 0, -1, -4}));
}

TEST(SparseTransform, ScalingPowersAndSwaps) {
    SparsePtr A = finished(2, 3, {{0, 0, 2.0}, {0, 2, 3.0}, {1, 1, -1.0}});
    // Squaring gives 4, 9 and 1, then halving gives 2, 4.5 and 0.5. The order matters: halving
    // first would give 1, 2.25 and 0.25.
    ASSERT_EQ(sp_power_real(A.get(), 2.0), 0);
    ASSERT_EQ(sp_scale_real(A.get(), 0.5), 0);
    EXPECT_EQ(dense_of(A.get()), (std::vector<double>{2, 0, 4.5, 0, 0.5, 0}));
    ASSERT_EQ(sp_swap_rows_real(A.get(), 0, 1), 0);
    EXPECT_EQ(row_of(A.get(), 0), (RowView{{1}, {0.5}}));
    // After the row swap row 1 holds columns 0 and 2. Swapping columns 0 and 1 renames its 0 to 1,
    // and the row stays in ascending order.
    ASSERT_EQ(sparse_swap_cols_real(A.get(), 0, 1), 0);
    EXPECT_EQ(row_of(A.get(), 1), (RowView{{1, 2}, {2, 4.5}}));
    EXPECT_EQ(sp_swap_rows_real(A.get(), 0, 2), SPARSE_ERR_INDEX);

    double x[] = {1, 0};
    // One complex number, real part first, times i: (1+0i)i = 0+1i.
    ASSERT_EQ(sp_scale_dense_complex(1, x, 0, 1), 0);
    EXPECT_EQ(x[0], 0.0);
    EXPECT_EQ(x[1], 1.0);
    SparsePtr H = finished_complex(2, 2, SPARSE_PROP_HERMITIAN, {{0, 1, 1, 1}, {0, 0, 2, 0}});
    // A factor with an imaginary part would make the real diagonal complex, 2(1+i) = 2+2i, so it
    // is refused. The matrix must be left as it was, since the factor 3 then gives 6 and 3+3i from
    // the first values.
    EXPECT_EQ(sp_scale_complex(H.get(), 1, 1), SPARSE_ERR_HERMITIAN);
    ASSERT_EQ(sp_scale_complex(H.get(), 3, 0), 0);
    EXPECT_EQ(dense_of_complex(H.get()), (std::vector<double>{6, 3, 3, 0, 0, 3, -3, 0}));
}

TEST(SparseTransform, RowOrderingKeepsRepeats) {
    SparsePtr A = make_real(1, 3);
    ASSERT_EQ(sp_insert_entry_real(A.get(), 0, 2, 1.0), 0);
    ASSERT_EQ(sp_insert_entry_real(A.get(), 0, 0, 2.0), 0);
    ASSERT_EQ(sp_insert_entry_real(A.get(), 0, 2, 3.0), 0);
    // Ordering only sorts the columns and leaves both entries at column 2. Merging is the work of
    // the next call, which adds them to 1 + 3 = 4. Values are not compared here, as the check does
    // not fix the order of equal columns.
    ASSERT_EQ(sparse_order_rows_real(A.get()), 0);
    EXPECT_EQ(row_of(A.get(), 0).cols, (std::vector<uint64_t>{0, 2, 2}));
    ASSERT_EQ(sparse_sort_open_rows_real(A.get()), 0);
    EXPECT_EQ(row_of(A.get(), 0), (RowView{{0, 2}, {2, 4}}));
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    EXPECT_EQ(sparse_sort_open_rows_real(A.get()), SPARSE_ERR_STATE);
}

TEST(SparseTransform, ComplexColumnAndRowInsertion) {
    SparsePtr A = make_complex(2, 3);
    const double values[] = {1, 2, 3, 4}; // (1 + 3i), (2 + 4i)
    const uint64_t rows[] = {1, 2};
    // One-based: column 3 and rows 1 and 2 mean (0,2) and (1,2) counted from zero.
    ASSERT_EQ(sp_insert_col_complex(A.get(), 3, 2, values, rows, SPARSE_ONE_BASED), 0);
    const uint64_t cols[] = {0};
    // The imaginary parts start right after the given number of real parts. With a count of 1 the
    // same array reads as the single value 1+2i, not 1+3i.
    ASSERT_EQ(sp_insert_row_complex(A.get(), 0, 1, values, cols, SPARSE_ZERO_BASED), 0);
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    EXPECT_EQ(dense_of_complex(A.get()), (std::vector<double>{1, 0, 1, 0, 0, 2, 2, 0, 3, 0, 0, 4}));
    // Column 4 counted from one is past the last of the three columns.
    EXPECT_EQ(sp_insert_col_complex(A.get(), 4, 2, values, rows, SPARSE_ONE_BASED),
              SPARSE_ERR_INDEX);
}
