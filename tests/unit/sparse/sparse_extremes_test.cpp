// Element-wise products of two sparse matrices and row and column extremes.
#include <vector>

#include <gtest/gtest.h>

#include "sparse_extremes.h"
#include "sparse_test_util.h"

namespace {

// Computes the largest and smallest element of rows and columns, and element-wise products, on
// small matrices whose results can be checked by hand. The extremes go into arrays supplied by the
// caller, one value per line, while a product goes into a sparse target that must be ended before
// it is compared. Both count elements that are not stored: a zero can be an extreme, and it
// cancels its partner in a product.
SparsePtr finished(uint64_t rows, uint64_t cols,
                   std::vector<std::tuple<uint64_t, uint64_t, double>> entries,
                   int structure = SPARSE_PROP_GENERAL) {
    SparsePtr A = make_real(rows, cols, structure);
    for (auto [i, j, v] : entries) EXPECT_EQ(sp_insert_entry_real(A.get(), i, j, v), 0);
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    return A;
}

} // namespace

TEST(SparseExtremes, ImplicitZerosAndFullLines) {
    // Column 0 is full (-1, -3); column 1 holds 2 and an implicit zero; column 2
    // holds only -4 and an implicit zero.
    SparsePtr A = finished(2, 3, {{0, 0, -1.0}, {1, 0, -3.0}, {0, 1, 2.0}, {1, 2, -4.0}});
    std::vector<double> mx(3), mn(3), rmx(2), rmn(2);
    ASSERT_EQ(sp_col_max_real(A.get(), mx.data()), 0);
    ASSERT_EQ(sp_col_min_real(A.get(), mn.data()), 0);
    // The maximum of column 0 is -1 and not 0, because a full line has no implicit zero to compare
    // with. Column 2 has one, which beats -4.
    EXPECT_EQ(mx, (std::vector<double>{-1, 2, 0}));
    EXPECT_EQ(mn, (std::vector<double>{-3, 0, -4}));
    ASSERT_EQ(sp_row_max_real(A.get(), rmx.data()), 0);
    ASSERT_EQ(sp_row_min_real(A.get(), rmn.data()), 0);
    EXPECT_EQ(rmx, (std::vector<double>{2, 0}));
    EXPECT_EQ(rmn, (std::vector<double>{-1, -4}));

    // A symmetric matrix counts its mirrored entries and its diagonal.
    SparsePtr S = finished(2, 2, {{0, 1, -2.0}, {0, 0, 5.0}, {1, 1, 1.0}}, SPARSE_PROP_SYMMETRIC);
    std::vector<double> smin(2);
    ASSERT_EQ(sp_col_min_real(S.get(), smin.data()), 0);
    // Column 0 stores 5 on its diagonal and gets its -2 only through the mirror of (0, 1).
    EXPECT_EQ(smin, (std::vector<double>{-2, -2}));

    SparsePtr C = make_complex(2, 2);
    // C is (1, 2), (5, 6i). The expected extremes follow the modulus: in row 1, 5 is the minimum
    // and 6i the maximum, whereas comparing real parts would make 6i the minimum.
    const double v[][2] = {{1, 0}, {2, 0}, {5, 0}, {0, 6}};
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(sp_insert_entry_complex(C.get(), k / 2, k % 2, v[k][0], v[k][1]), 0);
    ASSERT_EQ(sp_end_construction(C.get()), 0);
    std::vector<double> re(2), im(2);
    ASSERT_EQ(sp_row_min_complex(C.get(), re.data(), im.data()), 0);
    EXPECT_EQ(re, (std::vector<double>{1, 5}));
    ASSERT_EQ(sp_row_max_complex(C.get(), re.data(), im.data()), 0);
    EXPECT_EQ(re, (std::vector<double>{2, 0}));
    EXPECT_EQ(im, (std::vector<double>{0, 6}));
    EXPECT_EQ(sp_row_max_real(C.get(), re.data()), SPARSE_ERR_NOT_REAL);
    EXPECT_EQ(sp_row_max_real(A.get(), nullptr), SPARSE_ERR_NULL);
}

TEST(SparseElementwiseProduct, GeneralPairsAndRefusals) {
    SparsePtr A = finished(2, 2, {{0, 0, 2.0}, {1, 1, 3.0}});
    SparsePtr B = finished(2, 2, {{0, 0, 5.0}, {0, 1, 7.0}});
    SparsePtr C = make_real(2, 2);
    ASSERT_EQ(sp_elementwise_product_real(A.get(), B.get(), C.get()), 0);
    ASSERT_EQ(sp_end_construction(C.get()), 0);
    // Only (0, 0) is nonzero in both operands, 2 * 5 = 10; the 3 and the 7 each meet a zero.
    EXPECT_EQ(dense_of(C.get()), (std::vector<double>{10, 0, 0, 0}));

    SparsePtr Wide = finished(2, 3, {});
    SparsePtr D = make_real(2, 2);
    EXPECT_EQ(sp_elementwise_product_real(A.get(), Wide.get(), D.get()), SPARSE_ERR_DIMENSIONS);
    SparsePtr S = make_real(2, 2, SPARSE_PROP_SYMMETRIC);
    EXPECT_EQ(sp_elementwise_product_real(A.get(), B.get(), S.get()), SPARSE_ERR_FIELD_MIX);

    // A structured A reads its logical elements.
    SparsePtr U = finished(2, 2, {{0, 1, 4.0}, {0, 0, 1.0}}, SPARSE_PROP_SYMMETRIC);
    SparsePtr E = make_real(2, 2);
    ASSERT_EQ(sp_elementwise_product_real(U.get(), B.get(), E.get()), 0);
    ASSERT_EQ(sp_end_construction(E.get()), 0);
    // The logical rows of U are (1, 4), (4, 0), so 1 * 5 = 5 and 4 * 7 = 28. The mirrored 4 at (1,
    // 0) meets a zero of B.
    EXPECT_EQ(dense_of(E.get()), (std::vector<double>{5, 28, 0, 0}));

    SparsePtr X = make_complex(1, 1);
    ASSERT_EQ(sp_insert_entry_complex(X.get(), 0, 0, 0, 1), 0);
    ASSERT_EQ(sp_end_construction(X.get()), 0);
    SparsePtr Y = make_complex(1, 1);
    // The same matrix may serve as both operands. Nothing is conjugated: i * i = -1, where a
    // conjugated factor would give 1.
    ASSERT_EQ(sp_elementwise_product_complex(X.get(), X.get(), Y.get()), 0);
    ASSERT_EQ(sp_end_construction(Y.get()), 0);
    EXPECT_EQ(dense_of_complex(Y.get()), (std::vector<double>{-1, 0}));
}
