// Reading sparse matrices out: dense forms, selections, submatrices, listed
// nonzeros, transposition, scaled copies and the dense-times-sparse product.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "mkl.h"
#include "sparse_test_util.h"

namespace {

// Builds small real and complex matrices entry by entry, ends their construction, and compares
// what the extraction calls return with row-major vectors worked out by hand or from a dense copy.
// Calls that fill a sparse target take one still under construction, so the tests end that target
// before the final read of its contents. Status 0 means success, and many refused calls are
// followed by a check that the output or target was left alone. The helper uses EXPECT, so a
// failed insertion marks the test as failed but still hands back the matrix. The thread count is
// the one setting changed outside a test's own matrices, and it is put back.
SparsePtr finished_real(uint64_t rows, uint64_t cols, int structure,
                        std::vector<std::tuple<uint64_t, uint64_t, double>> entries) {
    SparsePtr A = make_real(rows, cols, structure);
    for (auto [i, j, v] : entries) EXPECT_EQ(sp_insert_entry_real(A.get(), i, j, v), 0);
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    return A;
}

} // namespace

TEST(SparseExtract, DenseFormsOfStructuredMatrices) {
    // The off-diagonal 4 is inserted once, at (0, 2), and has to show up at (2, 0) as well.
    SparsePtr S = finished_real(3, 3, SPARSE_PROP_SYMMETRIC,
                                {{0, 2, 4.0}, {0, 0, 1.0}, {1, 1, 2.0}, {2, 2, 3.0}});
    EXPECT_EQ(dense_of(S.get()), (std::vector<double>{1, 0, 4, 0, 2, 0, 4, 0, 3}));

    SparsePtr L = finished_real(3, 3, SPARSE_PROP_LOWER, {{2, 0, 5.0}, {1, 1, 1.0}});
    EXPECT_EQ(row_of(L.get(), 0), (RowView{{2}, {5.0}})); // rows hold the transpose
    // The dense form undoes the stored transposition: the 5 lands at index 2 * 3 + 0 = 6. Position
    // (0, 2) stays 0, because a triangular matrix is not mirrored as a symmetric one is.
    EXPECT_EQ(dense_of(L.get()), (std::vector<double>{0, 0, 0, 0, 1, 0, 5, 0, 0}));

    SparsePtr U = finished_real(2, 2, SPARSE_PROP_UPPER, {{0, 1, 2.0}, {1, 1, 3.0}});
    EXPECT_EQ(dense_of(U.get()), (std::vector<double>{0, 2, 0, 3}));

    SparsePtr H = make_complex(2, 2, SPARSE_PROP_HERMITIAN);
    ASSERT_EQ(sp_insert_entry_complex(H.get(), 0, 1, 1.0, 2.0), 0);
    ASSERT_EQ(sp_insert_entry_complex(H.get(), 0, 0, 7.0, 0.0), 0);
    ASSERT_EQ(sp_end_construction(H.get()), 0);
    // Real parts then imaginary parts; (1, 0) is the conjugate.
    EXPECT_EQ(dense_of_complex(H.get()), (std::vector<double>{7, 1, 1, 0, 0, 2, -2, 0}));

    // A structured matrix ended while new has no diagonal block and reads as zero.
    SparsePtr E = make_real(2, 2, SPARSE_PROP_SYMMETRIC);
    ASSERT_EQ(sp_end_construction(E.get()), 0);
    EXPECT_EQ(dense_of(E.get()), (std::vector<double>{0, 0, 0, 0}));
}

TEST(SparseExtract, SelectionsFollowTheGivenOrder) {
    // As rows, A is (1, 0, 2), (0, 3, 0), (4, 0, 5). Selecting row 2 with columns 3, 1, 2
    // therefore gives (0, 0, 3).
    SparsePtr A = finished_real(3, 3, SPARSE_PROP_GENERAL,
                                {{0, 0, 1}, {0, 2, 2}, {1, 1, 3}, {2, 0, 4}, {2, 2, 5}});
    struct Case {
        std::vector<double> rows, cols; // one-based, empty for all
        int status;
        std::vector<double> want;
    } cases[] = {
        {{3, 1}, {}, 0, {4, 0, 5, 1, 0, 2}},
        {{2}, {3, 1, 2}, 0, {0, 0, 3}},
        {{1, 1}, {1}, 0, {1, 1}}, // a repeated row is repeated in the result
        {{0}, {}, SPARSE_ERR_INDEX, {}},
        {{4}, {}, SPARSE_ERR_INDEX, {}},
        {{1}, {2, -1}, SPARSE_ERR_INDEX, {}},
    };
    for (const Case& c : cases) {
        // An empty list is passed on as a null pointer, but the count must still be the full
        // dimension, here 3.
        uint64_t nr = c.rows.empty() ? 3 : c.rows.size(), nc = c.cols.empty() ? 3 : c.cols.size();
        // No element of A is -9, so the fill exposes both a zero that was not written on success
        // and a write made by a refused call.
        std::vector<double> out(nr * nc, -9.0);
        int s = sp_dense_submat_real(A.get(), 222, c.rows.empty() ? nullptr : c.rows.data(), nr,
                                     c.cols.empty() ? nullptr : c.cols.data(), nc, out.data());
        EXPECT_EQ(s, c.status);
        if (s == 0)
            EXPECT_EQ(out, c.want);
        else
            EXPECT_EQ(out, std::vector<double>(nr * nc, -9.0)); // nothing written
    }
    // Any base code but 221 is one-based for extraction.
    double row = 1;
    std::vector<double> out(3);
    // Were the 1 taken as zero-based, the result would be the middle row (0, 3, 0) instead of (1,
    // 0, 2).
    ASSERT_EQ(sp_dense_submat_real(A.get(), 0, &row, 1, nullptr, 3, out.data()), 0);
    EXPECT_EQ(out, (std::vector<double>{1, 0, 2}));
}

TEST(SparseExtract, SparseSubmatrix) {
    SparsePtr A = finished_real(3, 3, SPARSE_PROP_SYMMETRIC, {{0, 1, 2.0}, {2, 2, 9.0}});
    std::vector<uint64_t> rows{2, 1}, cols{1, 3}; // one-based
    SparsePtr B = make_real(2, 2);
    ASSERT_EQ(sp_submat_index_real(A.get(), 222, rows.data(), 2, cols.data(), 2, B.get()), 0);
    // The call leaves the target open, so the caller still has to end its construction.
    EXPECT_EQ(sp_get_property(B.get(), SPARSE_PROP_OPEN), 1u);
    ASSERT_EQ(sp_end_construction(B.get()), 0);
    // Rows (1, 0) and columns (0, 2) zero-based: (1, 0) is the mirror of (0, 1).
    EXPECT_EQ(dense_of(B.get()), (std::vector<double>{2, 0, 0, 0}));

    // Unlike the dense selection, this one refuses a repeated row, whether the target has 2 rows,
    // as the list does, or just 1. The other cases are a target with too many rows, an index past
    // the 3 rows of A, and a target that is not general.
    struct Case {
        std::vector<uint64_t> rows;
        uint64_t b_rows;
        int b_structure;
        int status;
    } cases[] = {
        {{2, 2}, 2, SPARSE_PROP_GENERAL, SPARSE_ERR_DIMENSIONS},
        {{2, 2}, 1, SPARSE_PROP_GENERAL, SPARSE_ERR_DIMENSIONS},
        {{1, 2}, 3, SPARSE_PROP_GENERAL, SPARSE_ERR_DIMENSIONS},
        {{1, 4}, 2, SPARSE_PROP_GENERAL, SPARSE_ERR_INDEX},
        {{1, 2}, 2, SPARSE_PROP_SYMMETRIC, SPARSE_ERR_NOT_GENERAL},
    };
    for (const Case& c : cases) {
        SparsePtr T = make_real(c.b_rows, 3, c.b_structure);
        EXPECT_EQ(
            sp_submat_index_real(A.get(), 222, c.rows.data(), c.rows.size(), nullptr, 3, T.get()),
            c.status);
        EXPECT_EQ(sp_get_property(T.get(), SPARSE_PROP_NEW), 1u); // left as it was
    }
    // An ended target is refused even though it holds no entries and its 2 x 3 shape fits the
    // selection.
    SparsePtr Done = finished_real(2, 3, SPARSE_PROP_GENERAL, {});
    EXPECT_EQ(sp_submat_index_real(A.get(), 222, rows.data(), 2, nullptr, 3, Done.get()),
              SPARSE_ERR_STATE);
    SparsePtr C = make_complex(2, 3);
    EXPECT_EQ(sp_submat_index_real(A.get(), 222, rows.data(), 2, nullptr, 3, C.get()),
              SPARSE_ERR_NOT_REAL);
}

TEST(SparseExtract, OpenMatricesAreListedAsStoredAndSortedByReaders) {
    SparsePtr A = make_real(2, 3);
    ASSERT_EQ(sp_insert_entry_real(A.get(), 0, 1, 2.0), 0);
    ASSERT_EQ(sp_insert_entry_real(A.get(), 0, 1, 3.0), 0);
    std::vector<double> v(2), r(2), c(2);
    // The list is taken before any other read, while both entries inserted at (0, 1) are still
    // separate. Two slots per array are enough because two entries were inserted.
    ASSERT_EQ(sp_get_nonzeros_real(A.get(), 222, v.data(), r.data(), c.data()), 0);
    EXPECT_EQ(v, (std::vector<double>{2, 3}));
    EXPECT_EQ(c, (std::vector<double>{2, 2})); // one-based
    // Duplicates add up in the dense form: 2 + 3 = 5 at (0, 1).
    EXPECT_EQ(dense_of(A.get()), (std::vector<double>{0, 5, 0, 0, 0, 0}));
    EXPECT_EQ(row_of(A.get(), 0), (RowView{{1}, {5.0}})); // merged by the reader
    // Reading does not end the construction; the matrix is still open afterwards.
    EXPECT_EQ(sp_get_property(A.get(), SPARSE_PROP_OPEN), 1u);
}

TEST(SparseExtract, NonzeroListOrderOfASymmetricMatrix) {
    SparsePtr S = finished_real(3, 3, SPARSE_PROP_SYMMETRIC,
                                {{2, 0, 4.0}, {1, 2, 6.0}, {1, 1, 2.0}, {0, 0, 1.0}});
    // The property sizes the three output arrays. Mirrored elements count too: 2 on the diagonal
    // plus 2 * 2 off it make 6, although four entries were inserted.
    uint64_t n = sp_get_property(S.get(), 253);
    ASSERT_EQ(n, 6u);
    std::vector<double> v(n), r(n), c(n);
    ASSERT_EQ(sp_get_nonzeros_real(S.get(), 221, v.data(), r.data(), c.data()), 0);
    // The diagonal comes first (1, 2), then the upper triangle (4 at (0, 2), 6 at (1, 2)), then
    // its mirror (4 at (2, 0), 6 at (2, 1)). The triangle an entry was inserted in does not
    // matter: the 4 was given at (2, 0).
    EXPECT_EQ(v, (std::vector<double>{1, 2, 4, 6, 4, 6}));
    EXPECT_EQ(r, (std::vector<double>{0, 1, 0, 1, 2, 2}));
    EXPECT_EQ(c, (std::vector<double>{0, 1, 2, 2, 0, 1}));

    // Complex hermitian: diagonal real parts, upper triangle, conjugated lower triangle.
    SparsePtr H = make_complex(2, 2, SPARSE_PROP_HERMITIAN);
    ASSERT_EQ(sp_insert_entry_complex(H.get(), 1, 0, 1.0, 1.0), 0);
    ASSERT_EQ(sp_insert_entry_complex(H.get(), 1, 1, 3.0, 0.0), 0);
    ASSERT_EQ(sp_end_construction(H.get()), 0);
    n = sp_get_property(H.get(), 253);
    ASSERT_EQ(n, 3u);
    std::vector<double> cv(2 * n), cr(n), cc(n);
    ASSERT_EQ(sp_get_nonzeros_complex(H.get(), 221, n, cv.data(), cr.data(), cc.data()), 0);
    // All real parts precede all imaginary parts. The inserted 1 + i at (1, 0) is listed last,
    // after its conjugate 1 - i at (0, 1), so the imaginary parts read 0, -1, 1.
    EXPECT_EQ(cv, (std::vector<double>{3, 1, 1, 0, -1, 1}));
    EXPECT_EQ(cr, (std::vector<double>{1, 0, 1}));

    // Missing outputs are refused and nothing is written.
    std::vector<double> keep(n, -1.0);
    // The null test has to come before the first write: keep has 3 slots, while S lists 6
    // elements.
    EXPECT_EQ(sp_get_nonzeros_real(S.get(), 221, keep.data(), keep.data(), nullptr),
              SPARSE_ERR_NULL_ARRAY);
    EXPECT_EQ(keep, std::vector<double>(n, -1.0));
    EXPECT_EQ(sp_get_nonzeros_real(H.get(), 221, v.data(), r.data(), c.data()),
              SPARSE_ERR_NOT_REAL);
}

TEST(SparseExtract, TranspositionInPlace) {
    SparsePtr A = make_real(2, 3);
    ASSERT_EQ(sp_insert_entry_real(A.get(), 0, 2, 1.0), 0);
    ASSERT_EQ(sp_insert_entry_real(A.get(), 1, 0, 2.0), 0);
    ASSERT_EQ(sp_insert_entry_real(A.get(), 0, 0, 3.0), 0);
    EXPECT_EQ(sp_transpose_real(SPARSE_NO_TRANSPOSE, A.get()), 0);
    EXPECT_EQ(A->rows, 2u);
    // For real values the conjugate transpose equals the plain one, so the 2 x 3 matrix becomes 3
    // x 2. The preceding call without transposition must leave the shape alone.
    ASSERT_EQ(sp_transpose_real(SPARSE_CONJ_TRANSPOSE, A.get()), 0);
    ASSERT_EQ(A->rows, 3u);
    ASSERT_EQ(A->cols, 2u);
    // Row 0 of the result is column 0 of the original: 3 from row 0, then 2 from row 1. Source
    // rows are met in rising order, which gives sorted columns although the 2 was inserted before
    // the 3.
    EXPECT_EQ(row_of(A.get(), 0), (RowView{{0, 1}, {3, 2}})); // ascending by construction
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    EXPECT_EQ(dense_of(A.get()), (std::vector<double>{3, 2, 0, 0, 1, 0}));
    // In-place transposition is for matrices still under construction; once ended, the matrix is
    // refused.
    EXPECT_EQ(sp_transpose_real(SPARSE_TRANSPOSE, A.get()), SPARSE_ERR_STATE);

    SparsePtr S = make_real(2, 2, SPARSE_PROP_SYMMETRIC);
    ASSERT_EQ(sp_insert_entry_real(S.get(), 0, 1, 1.0), 0);
    // A symmetric matrix is its own transpose, so the stored row must stay as it was.
    EXPECT_EQ(sp_transpose_real(SPARSE_TRANSPOSE, S.get()), 0);
    EXPECT_EQ(row_of(S.get(), 0), (RowView{{1}, {1.0}}));

    SparsePtr U = make_real(2, 2, SPARSE_PROP_UPPER);
    ASSERT_EQ(sp_insert_entry_real(U.get(), 0, 1, 4.0), 0);
    ASSERT_EQ(sp_transpose_real(SPARSE_TRANSPOSE, U.get()), 0);
    // Transposing swaps the structure mark along with the entries: upper becomes lower, and the 4
    // moves from (0, 1) to (1, 0).
    EXPECT_EQ(sp_get_property(U.get(), SPARSE_PROP_LOWER), 1u);
    ASSERT_EQ(sp_end_construction(U.get()), 0);
    EXPECT_EQ(dense_of(U.get()), (std::vector<double>{0, 0, 4, 0}));

    SparsePtr C = make_complex(2, 2);
    EXPECT_EQ(sp_transpose_real(SPARSE_TRANSPOSE, C.get()), SPARSE_ERR_NOT_REAL);
}

TEST(SparseExtract, ScaledShiftedCopies) {
    // A is (0, 2), (2, 5); scaled by 2 it becomes the block (0, 4), (4, 10). With r0 = 1 and c0 =
    // 0 that block fills rows 1 to 2 and columns 0 to 1 of the target. An offset of 2 would need 2
    // + 2 = 4 rows or columns, and the target has 3.
    SparsePtr A = finished_real(2, 2, SPARSE_PROP_SYMMETRIC, {{0, 1, 2.0}, {1, 1, 5.0}});
    struct Case {
        int op;
        uint64_t r0, c0;
        int status;
        std::vector<double> want; // 3 x 3 target
    } cases[] = {
        {111, 1, 0, 0, {0, 0, 0, 0, 4, 0, 4, 10, 0}}, {112, 0, 1, 0, {0, 0, 4, 0, 4, 10, 0, 0, 0}},
        {111, 2, 0, SPARSE_ERR_DIMENSIONS, {}},       {111, 0, 2, SPARSE_ERR_DIMENSIONS, {}},
        {113, 0, 0, SPARSE_ERR_TRANSPOSE, {}},
    };
    for (const Case& c : cases) {
        SparsePtr B = make_real(3, 3);
        EXPECT_EQ(sparse_add_op_into_real(c.op, A.get(), B.get(), c.r0, c.c0, 2.0), c.status);
        // Refused cases carry no expected matrix, so the status is the whole check.
        if (c.status != 0) continue;
        ASSERT_EQ(sp_end_construction(B.get()), 0);
        EXPECT_EQ(dense_of(B.get()), c.want) << c.op << " " << c.r0 << " " << c.c0;
    }

    // Copy into a new target, then the transposing copy.
    SparsePtr G = finished_real(2, 3, SPARSE_PROP_GENERAL, {{0, 2, 1.0}, {1, 0, 2.0}});
    SparsePtr B = make_real(2, 3);
    ASSERT_EQ(sp_copy_op_real(SPARSE_TRANSPOSE, G.get(), B.get()), 0);
    ASSERT_EQ(sp_end_construction(B.get()), 0);
    // Read as 3 x 2, this is the transpose of G: 2 at (0, 1) and 1 at (2, 0). The target was made
    // 2 x 3, so the copy also has to give it the swapped shape.
    EXPECT_EQ(dense_of(B.get()), (std::vector<double>{0, 2, 0, 0, 1, 0}));
    SparsePtr Open = make_real(2, 3);
    ASSERT_EQ(sp_insert_entry_real(Open.get(), 0, 0, 1.0), 0);
    SparsePtr T = make_real(2, 3);
    EXPECT_EQ(sp_copy_into_real(T.get(), Open.get()), SPARSE_ERR_STATE); // source not valid
}

TEST(SparseExtract, ComplexCopyOfARealMatrix) {
    SparsePtr S = finished_real(2, 2, SPARSE_PROP_SYMMETRIC, {{0, 1, 2.0}, {0, 0, 1.0}});
    sparseMatrix* raw = nullptr;
    ASSERT_EQ(sparse_real_to_complex(S.get(), &raw), 0);
    // The smart pointer takes over the raw result, so the copy is released when the test ends.
    SparsePtr C(raw);
    EXPECT_EQ(sp_get_property(C.get(), SPARSE_PROP_COMPLEX), 1u);
    EXPECT_EQ(sp_get_property(C.get(), SPARSE_PROP_GENERAL), 1u);
    // The copy is general, so the mirrored element is now stored on its own: (0, 0), (0, 1) and
    // (1, 0) make 3 elements from the 2 inserted.
    EXPECT_EQ(sp_get_property(C.get(), 253), 3u);
    EXPECT_EQ(dense_of_complex(C.get()), (std::vector<double>{1, 2, 2, 0, 0, 0, 0, 0}));

    // Both refused calls share this pointer, and it must still be null after them.
    sparseMatrix* none = nullptr;
    EXPECT_EQ(sparse_real_to_complex(C.get(), &none), 521); // already complex
    EXPECT_EQ(sparse_real_to_complex(nullptr, &none), 567);
    EXPECT_EQ(none, nullptr);
}

TEST(SparseExtract, DenseTimesSparse) {
    SparsePtr A = finished_real(2, 2, SPARSE_PROP_GENERAL, {{0, 0, 2.0}, {0, 1, 1.0}, {1, 1, 3.0}});
    // Y starts at -1 to show that the product replaces the old contents instead of adding to them.
    // Row 0 of X is (1, 2), giving 1 * 2 = 2 and 1 * 1 + 2 * 3 = 7.
    std::vector<double> X{1, 2, 3, 4}, Y(4, -1);
    ASSERT_EQ(sp_dense_times_sparse_real(X.data(), 2, 0, A.get(), Y.data()), 0);
    EXPECT_EQ(Y, (std::vector<double>{2, 7, 6, 15}));

    SparsePtr C = make_complex(2, 2);
    ASSERT_EQ(sp_insert_entry_complex(C.get(), 0, 0, 0.0, 1.0), 0); // i
    ASSERT_EQ(sp_insert_entry_complex(C.get(), 1, 1, 2.0, 0.0), 0);
    ASSERT_EQ(sp_end_construction(C.get()), 0);
    std::vector<double> Xr{1, 0, 0, 1}, Xi{1, 0, 0, 0}, Yr(4), Yi(4);
    ASSERT_EQ(
        sp_dense_times_sparse_complex(Xr.data(), Xi.data(), 2, 0, C.get(), Yr.data(), Yi.data()),
        0);
    // Row 0 of X is (1 + i, 0): times diag(i, 2) gives (-1 + i, 0).
    EXPECT_EQ(Yr, (std::vector<double>{-1, 0, 0, 2}));
    EXPECT_EQ(Yi, (std::vector<double>{1, 0, 0, 0}));
}

// Rows far longer or shorter than the selection (200 entries against a few
// columns, three entries against every column, in order or reversed, and the
// whole-matrix selection) find exactly the entries of the dense form built
// here from the same entries, for direct and mirrored (symmetric) rows.
TEST(SparseExtract, LongAndShortRowsAgainstLongAndShortSelections) {
    constexpr uint64_t n = 400;
    std::vector<std::tuple<uint64_t, uint64_t, double>> entries;
    for (uint64_t j = 1; j < n; j += 2) entries.emplace_back(0, j, double(j));
    // Converting before negating gives -5.0; negating the unsigned j itself would wrap around.
    for (uint64_t j : {5u, 250u, 399u}) entries.emplace_back(1, j, -double(j));
    entries.emplace_back(2, 2, 0.5);
    struct Form {
        int structure;
        std::vector<double> dense; // n x n, row-major
    } forms[] = {{SPARSE_PROP_GENERAL, std::vector<double>(n * n, 0.0)},
                 {SPARSE_PROP_SYMMETRIC, std::vector<double>(n * n, 0.0)}};
    // Plain assignment is enough because each position occurs once and the entries all have i <=
    // j, so a mirrored write never meets another entry.
    for (auto [i, j, v] : entries) {
        forms[0].dense[i * n + j] = v;
        forms[1].dense[i * n + j] = v;
        forms[1].dense[j * n + i] = v;
    }
    std::vector<double> all_reversed;
    // Stopping at j >= 1 lets the unsigned counter end at 0 without wrapping.
    for (uint64_t j = n; j >= 1; --j) all_reversed.push_back(double(j));
    // The five-element list is unsorted and repeats index 2. Less one, its indices 399, 5 and 250
    // are exactly the columns inserted in row 1, so a lookup that misses a first, middle or last
    // entry shows up.
    const std::vector<std::vector<double>> selections{
        {}, {400, 2, 6, 2, 251}, all_reversed, {3, 1}}; // one-based, empty for all
    for (const Form& f : forms) {
        SparsePtr A = finished_real(n, n, f.structure, entries);
        for (const auto& rows : selections)
            for (const auto& cols : selections) {
                const uint64_t nr = rows.empty() ? n : rows.size();
                const uint64_t nc = cols.empty() ? n : cols.size();
                // The expected block is picked straight from the dense array by index,
                // independently of the sparse lookup. No element equals -9, so a cell left
                // unwritten fails the comparison.
                std::vector<double> want(nr * nc), got(nr * nc, -9.0);
                for (uint64_t p = 0; p < nr; ++p)
                    for (uint64_t q = 0; q < nc; ++q) {
                        const uint64_t i = rows.empty() ? p : uint64_t(rows[p]) - 1;
                        const uint64_t j = cols.empty() ? q : uint64_t(cols[q]) - 1;
                        want[p * nc + q] = f.dense[i * n + j];
                    }
                ASSERT_EQ(sp_dense_submat_real(A.get(), 222, rows.empty() ? nullptr : rows.data(),
                                               nr, cols.empty() ? nullptr : cols.data(), nc,
                                               got.data()),
                          0);
                EXPECT_EQ(got, want) << f.structure << " " << nr << " x " << nc;
            }
        // The sparse submatrix of rows 2 and 1 (one-based) and the reversed
        // columns: each target row holds its entries sorted by column.
        std::vector<uint64_t> rows{2, 1}, cols;
        // Reversing the columns makes target column q come from source column n - 1 - q. For the
        // general form, target row 0 has -399, -250, -5 at columns 0, 149, 394; the symmetric form
        // adds the mirrored 1 at column 399.
        for (uint64_t j = n; j >= 1; --j) cols.push_back(j);
        SparsePtr B = make_real(2, n);
        ASSERT_EQ(sp_submat_index_real(A.get(), 222, rows.data(), 2, cols.data(), n, B.get()), 0);
        ASSERT_EQ(sp_end_construction(B.get()), 0);
        for (uint64_t p = 0; p < 2; ++p) {
            RowView want;
            for (uint64_t q = 0; q < n; ++q) {
                const double v = f.dense[(rows[p] - 1) * n + (n - 1 - q)];
                if (v != 0.0) {
                    want.cols.push_back(q);
                    want.values.push_back(v);
                }
            }
            EXPECT_EQ(row_of(B.get(), p), want) << f.structure << " row " << p;
            // Rows are allocated to their exact length, with no spare room: capacity 3 for target
            // row 0 of the general form.
            EXPECT_EQ(real_row(B->table, p)->capacity, want.cols.size());
        }
    }
}

// Whole rows (every column, none given) are copied straight into the target;
// the same columns given one by one take the general visit. Both must give
// the same rows bit for bit: rows in the selection's order (shuffled, some
// beyond the stored rows' entries), a stored zero at a row's head left out,
// NaN payloads and negative zeros' partners kept, the end's order intact.
TEST(SparseExtract, WholeRowsCopiedAsTheGeneralSelectionStoresThem) {
    constexpr uint64_t m = 300, n = 50;
    std::mt19937_64 gen(17);
    std::vector<std::tuple<uint64_t, uint64_t, double>> entries;
    // The NaN has a payload and the magnitudes are extreme, so a value altered on its way into the
    // target changes its bits.
    const double specials[] = {std::nan("1"), -0.5, 1e300, -1e-300, 3.0};
    for (uint64_t i = 0; i < m; ++i) {
        if (i % 7 == 0) continue; // rows without entries
        // Rows get 1 to 9 draws, and the same column may be drawn twice, so duplicates are merged
        // before the selection is taken.
        for (uint64_t k = 0; k < 1 + i % 9; ++k)
            entries.emplace_back(i, gen() % n, specials[gen() % 5]);
        // A zero that sorts first stays stored at the row's head.
        if (i % 5 == 0) entries.emplace_back(i, 0, 0.0);
    }
    SparsePtr A = finished_real(m, n, SPARSE_PROP_GENERAL, entries);
    std::vector<double> rows;
    for (uint64_t i = 0; i < m; i += 3) rows.push_back(double(i + 1));
    std::shuffle(rows.begin(), rows.end(), gen);
    std::vector<double> all(n);
    for (uint64_t j = 0; j < n; ++j) all[j] = double(j + 1);
    // The picks are prefixes of the shuffled list: all 100 rows, one row, and none.
    for (size_t pick : {rows.size(), size_t(1), size_t(0)}) {
        SparsePtr whole = make_real(pick, n), general = make_real(pick, n);
        ASSERT_EQ(sp_submat_real(A.get(), 222, rows.data(), pick, nullptr, n, whole.get()), 0);
        ASSERT_EQ(sp_submat_real(A.get(), 222, rows.data(), pick, all.data(), n, general.get()), 0);
        EXPECT_EQ(sparse_get_state(whole.get()), sparse_get_state(general.get()));
        // For targets still new after the call, the agreement of the two states above is the whole
        // check.
        if (sparse_get_state(whole.get()) == SPARSE_STATE_NEW) continue;
        // The copy found its rows in order; the general visit does not say.
        EXPECT_NE(whole->flags & spflag::ROWS_IN_ORDER, 0u);
        EXPECT_EQ(general->flags & spflag::ROWS_IN_ORDER, 0u);
        ASSERT_EQ(sp_end_construction(whole.get()), 0);
        ASSERT_EQ(sp_end_construction(general.get()), 0);
        EXPECT_EQ(whole->table->count, general->table->count);
        // The flags can be compared only after the end of construction, since the two targets
        // differ in the order mark before it.
        EXPECT_EQ(whole->flags, general->flags);
        for (uint64_t p = 0; p < pick; ++p) {
            const RowView w = row_of(whole.get(), p), g = row_of(general.get(), p);
            ASSERT_EQ(w.cols, g.cols) << "row " << p;
            ASSERT_EQ(w.values.size(), g.values.size());
            // An empty vector may have a null data pointer, which memcmp must not be given even
            // for a length of 0.
            if (w.values.empty()) continue;
            // The bytes are compared because NaN is unequal to itself and -0.0 equals 0.0, so ==
            // would reject equal rows and accept differing ones.
            EXPECT_EQ(0, std::memcmp(w.values.data(), g.values.data(), 8 * w.values.size()))
                << "row " << p;
        }
    }
}

// A selection of whole rows past the threaded size: the rows copied by four
// threads are those copied by one, bit for bit, with the same capacities,
// counts and order mark; stored zeros, NaN payloads and rows without entries
// among them, the selection shuffled.
TEST(SparseExtract, WholeRowsOnTheWorkerThreadsAreTheSerialCopy) {
    constexpr uint64_t m = 40000, n = 300;
    std::mt19937_64 gen(58);
    std::vector<std::tuple<uint64_t, uint64_t, double>> entries;
    const double specials[] = {std::nan("2"), -0.5, 1e300, -1e-300, 0.0, 3.0};
    for (uint64_t i = 0; i < m; ++i) {
        if (i % 11 == 0) continue;
        for (uint64_t k = 0; k < 1 + i % 9; ++k)
            entries.emplace_back(i, gen() % n, specials[gen() % 6]);
    }
    SparsePtr A = finished_real(m, n, SPARSE_PROP_GENERAL, entries);
    std::vector<double> rows;
    for (uint64_t i = 0; i < m; i += 2) rows.push_back(double(i + 1));
    std::shuffle(rows.begin(), rows.end(), gen);
    // The thread count outlives the test, so it is saved here for restoring.
    const int threads_before = mkl::mkl_get_max_threads();
    SparsePtr B[2] = {make_real(rows.size(), n), make_real(rows.size(), n)};
    // B[0] is filled with one thread and serves as the reference; B[1] is filled from the same
    // source and selection with four.
    for (int t = 0; t < 2; ++t) {
        mkl::mkl_set_num_threads(t == 0 ? 1 : 4);
        ASSERT_EQ(sp_submat_real(A.get(), 222, rows.data(), rows.size(), nullptr, n, B[t].get()),
                  0);
    }
    // The setting is restored before the next ASSERT, which would leave the function early on
    // failure.
    mkl::mkl_set_num_threads(threads_before);
    // Guards the size of the input. Of the 20000 selected rows about ten in eleven have entries, 5
    // draws each on average, so some 90000 draws leave room above 65536 for zeros and repeated
    // columns.
    ASSERT_GE(B[0]->table->count, uint64_t(1) << 16);
    EXPECT_EQ(B[0]->table->count, B[1]->table->count);
    EXPECT_EQ(B[0]->flags, B[1]->flags);
    EXPECT_EQ(sparse_get_state(B[0].get()), sparse_get_state(B[1].get()));
    // Mismatches are counted instead of checked row by row, so a broken copy gives one failure and
    // not up to 20000.
    uint64_t differing = 0;
    for (uint64_t p = 0; p < rows.size(); ++p) {
        const RowView a = row_of(B[0].get(), p), b = row_of(B[1].get(), p);
        // The order of the tests matters: the sizes are known to be equal before memcmp reads that
        // many bytes from both rows.
        differing += a.cols != b.cols || a.values.size() != b.values.size() ||
                     real_row(B[0]->table, p)->capacity != real_row(B[1]->table, p)->capacity ||
                     (!a.values.empty() &&
                      std::memcmp(a.values.data(), b.values.data(), 8 * a.values.size()) != 0);
    }
    EXPECT_EQ(differing, 0u);
}
