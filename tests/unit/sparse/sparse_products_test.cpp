// Sparse vector kernels, complex scalar arithmetic, products and triangular
// solves, checked against the Parts' examples and against dense arithmetic
// on random operands.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mkl.h"
#include "sparse_packed.h"
#include "sparse_set.h"
#include "sparse_products.h"
#include "sparse_test_util.h"
#include "sparse_vector.h"

namespace {

using Entries = std::vector<std::tuple<uint64_t, uint64_t, double>>;

// Entries go in one at a time in the order given, and the matrix comes back with its construction
// ended, ready to be an operand. The checks are EXPECT because the ASSERT macros return without a
// value and can't be used in a function that returns one.
SparsePtr finished(uint64_t rows, uint64_t cols, Entries entries,
                   int structure = SPARSE_PROP_GENERAL) {
    SparsePtr A = make_real(rows, cols, structure);
    for (auto [i, j, v] : entries) EXPECT_EQ(sp_insert_entry_real(A.get(), i, j, v), 0);
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    return A;
}

// A random matrix of the given structure with about density * rows * cols
// entries, and its dense form built independently of the library's reads.
struct Random {
    SparsePtr A;
    // Row-major, rows * cols long. A symmetric matrix has both triangles filled in here although
    // only its upper one is inserted into A.
    std::vector<double> dense;
};

// Positions are visited row by row and the generator is shared with the caller, so changing which
// draws are made changes every later matrix and vector of the same seed.
Random random_real(std::mt19937_64& gen, uint64_t rows, uint64_t cols, double density,
                   int structure = SPARSE_PROP_GENERAL) {
    Random r{make_real(rows, cols, structure), std::vector<double>(rows * cols, 0.0)};
    std::uniform_real_distribution<double> u(0.0, 1.0), v(-4.0, 4.0);
    for (uint64_t i = 0; i < rows; ++i)
        for (uint64_t j = 0; j < cols; ++j) {
            // The triangle that the structure leaves out is never inserted. For a structured
            // matrix the diagonal is kept whatever the density, and the short circuit then makes
            // no draw from u. A general matrix draws for its diagonal as for the rest.
            bool keep = (structure == SPARSE_PROP_LOWER && i < j) ||
                                (structure == SPARSE_PROP_UPPER && i > j) ||
                                (structure == SPARSE_PROP_SYMMETRIC && i > j)
                            ? false
                            : (i == j && structure != SPARSE_PROP_GENERAL) || u(gen) < density;
            if (!keep) continue;
            // Values are multiples of 1/4 so that products and short sums of them are exact in a
            // double: 0.25 * -0.75 is exactly -0.1875. A cancellation then gives a true zero in
            // the library and in the dense reference alike, which the nonzero counts rely on.
            // Adding 8 puts the diagonal between 4 and 12, so it can't be zero.
            double x = std::round(v(gen) * 4.0) / 4.0 + (i == j ? 8.0 : 0.0);
            EXPECT_EQ(sp_insert_entry_real(r.A.get(), i, j, x), 0);
            r.dense[i * cols + j] += x;
            // The mirrored element exists only in the dense form. The diagonal is left out of this
            // step, or it would be counted twice.
            if (structure == SPARSE_PROP_SYMMETRIC && i != j) r.dense[j * cols + i] += x;
        }
    EXPECT_EQ(sp_end_construction(r.A.get()), 0);
    return r;
}

// Row-major product of an m by k and a k by n matrix. With n = 1 it doubles as a matrix-vector
// product.
std::vector<double> dense_product(const std::vector<double>& a, const std::vector<double>& b,
                                  uint64_t m, uint64_t k, uint64_t n) {
    std::vector<double> c(m * n, 0.0);
    for (uint64_t i = 0; i < m; ++i)
        for (uint64_t l = 0; l < k; ++l)
            for (uint64_t j = 0; j < n; ++j) c[i * n + j] += a[i * k + l] * b[l * n + j];
    return c;
}

// Takes an m by n row-major matrix and returns the n by m one: for m = 2 and n = 3, element (1, 2)
// moves from offset 5 to offset 2 * 2 + 1 = 5, and (0, 1) from offset 1 to offset 2.
std::vector<double> transposed(const std::vector<double>& a, uint64_t m, uint64_t n) {
    std::vector<double> t(m * n);
    for (uint64_t i = 0; i < m; ++i)
        for (uint64_t j = 0; j < n; ++j) t[j * m + i] = a[i * n + j];
    return t;
}

// The size check must be fatal, since the loop indexes want by got's length. ASSERT leaves only
// this helper, so the calling test goes on to its next check. The seed in the message is what
// reproduces a failure.
void expect_near(const std::vector<double>& got, const std::vector<double>& want, double tol,
                 uint64_t seed) {
    ASSERT_EQ(got.size(), want.size()) << "seed " << seed;
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], want[k], tol) << "seed " << seed << " at " << k;
}

} // namespace

TEST(SparseVector, RealLevelOne) {
    // The values 2 and 5 serve all three index lists below, so each expected number can be worked
    // out by hand.
    const double x[] = {2.0, 5.0};
    const uint64_t one_based[] = {1, 3};
    const double y[] = {10, -1, 20, -1, 30, -1};
    double out = 0;
    // Base 222 with stride 2: y(1) is y[0], y(3) is y[4].
    EXPECT_EQ(sparse_vec_dot_real(2, x, one_based, y, 2, &out, SPARSE_ONE_BASED), 0);
    EXPECT_EQ(out, 2.0 * 10 + 5.0 * 30);

    double z[] = {1, 2, 3, 4};
    // Both gathers read the same element. Each one zeroes its source before the next read, so the
    // first takes 3 and the second finds 0. Gathering everything first and zeroing afterwards
    // would give 3 twice.
    const uint64_t twice[] = {2, 2};
    double got[2];
    EXPECT_EQ(sp_vec_gather_zero_real(2, z, got, twice), 0);
    EXPECT_EQ(got[0], 3.0);
    EXPECT_EQ(got[1], 0.0);
    EXPECT_EQ(z[2], 0.0);

    // z is now {1, 2, 0, 4}. The update adds 2 * x, so z[0] = 1 + 4 = 5 and z[3] = 4 + 10 = 14.
    // The scatter that follows overwrites instead of adding, which brings z[3] to 5.
    const uint64_t idx[] = {0, 3};
    EXPECT_EQ(sp_vec_axpy_real(2, x, idx, z, 2.0), 0);
    EXPECT_EQ(z[0], 5.0);
    EXPECT_EQ(z[3], 14.0);
    EXPECT_EQ(sp_vec_scatter_real(2, x, z, idx), 0);
    EXPECT_EQ(z[3], 5.0);

    double s[] = {1, 2, 3};
    // A factor of one must leave the values as they are; the factor of -2 then works on the
    // unchanged 3 and gives -6.
    EXPECT_EQ(sp_vec_scale_real(3, s, 1.0), 0);
    EXPECT_EQ(s[2], 3.0);
    EXPECT_EQ(sp_vec_scale_real(3, s, -2.0), 0);
    EXPECT_EQ(s[2], -6.0);
    EXPECT_EQ(sp_vec_scale_real(3, nullptr, 2.0), SPARSE_ERR_NULL_ARRAY);
}

TEST(SparseVector, ComplexDotsConjugateTheSparseOperand) {
    const double x[] = {0.0, 1.0}; // i, as real part then imaginary part
    const uint64_t idx[] = {0};
    const double y[] = {0.0, 1.0}; // y = i, imaginary part at offset 1
    // Both outputs start at 9 so that a result which was never written can't pass for the expected
    // 0.
    double re = 9, im = 9;
    // conj(i) * i = -i * i = 1. Conjugating neither operand gives i * i = -1, as the second call
    // expects.
    EXPECT_EQ(sp_vec_dot_complex(SPARSE_CONJ, 1, 1, x, idx, y, &re, &im), 0);
    EXPECT_EQ(re, 1.0);
    EXPECT_EQ(im, 0.0);
    EXPECT_EQ(sp_vec_dot_complex(SPARSE_NO_CONJ, 1, 1, x, idx, y, &re, &im), 0);
    EXPECT_EQ(re, -1.0);

    // x = (2, 1), (0, 1) and y = (0, 1), (2, 2) as (index, value): 1*1 + 1*2.
    double xv[] = {1, 1, 0, 0}, yv[] = {1, 2, 0, 0};
    // Both index lists serve as input and output: the call sorts them in place together with their
    // values. The counts are passed by address because merging repeated indices can shorten the
    // lists.
    uint64_t xi[] = {2, 0}, yi[] = {0, 2}, nx = 2, ny = 2;
    EXPECT_EQ(sp_vec_dot_sparse_complex(SPARSE_NO_CONJ, &nx, 2, xv, xi, &ny, yv, yi, &re, &im), 0);
    EXPECT_EQ(re, 3.0);
    EXPECT_EQ(im, 0.0);
    // x came in as indices 2, 0 and is left in ascending order.
    EXPECT_EQ(xi[0], 0u);
    EXPECT_EQ(xi[1], 2u);

    // Repeated indices are summed before the product.
    double xr[] = {1, 2}, xm[] = {0, 0}, yr[] = {3}, ym[] = {0};
    uint64_t ri[] = {4, 4}, si[] = {4};
    nx = 2;
    ny = 1;
    // The two entries at index 4 merge to 1 + 2 = 3, so nx drops to 1 and the dot is 3 * 3 = 9.
    // This form takes real and imaginary parts as separate arrays, where the call above takes one
    // array with the imaginary parts after the real ones.
    sparse_vec_dot_sparse_complex(SPARSE_NO_CONJ, &nx, xr, xm, ri, &ny, yr, ym, si, &re, &im);
    EXPECT_EQ(nx, 1u);
    EXPECT_EQ(re, 9.0);
}

TEST(SparseVector, RowAxpbyScalesUnlessBetaIsOne) {
    SparsePtr A = make_complex(1, 2);
    ASSERT_EQ(sp_insert_entry_complex(A.get(), 0, 1, 1.0, 0.0), 0);
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    const sparseRowComplex* row = complex_row(A->table, 0);
    double yr[] = {1, 1}, yi[] = {0, 0};
    // The last four arguments are alpha and then beta, each as a real and an imaginary part. The
    // row holds only column 1, so with alpha = beta = 1 element 0 stays 1 and element 1 becomes 1
    // + 1 = 2.
    sparse_row_axpby_complex(SPARSE_NO_CONJ, 2, row, yr, yi, 1, 1, 0, 1, 0);
    EXPECT_EQ(yr[0], 1.0);
    EXPECT_EQ(yr[1], 2.0);
    // Alpha is 0 and beta is 1 + i. Its real part alone equals one, so a test for "beta is one"
    // has to look at the imaginary part too. Element 0 also shows that scaling covers positions
    // the row has no entry for.
    sparse_row_axpby_complex(SPARSE_NO_CONJ, 2, row, yr, yi, 1, 0, 0, 1, 1);
    EXPECT_EQ(yr[0], 1.0); // (1 + 0i)(1 + 1i)
    EXPECT_EQ(yi[0], 1.0);
}

TEST(SparseComplex, ModulusDivisionAndNormalisation) {
    // On either axis the modulus is the plain absolute value, so these two are compared exactly;
    // off the axes a rounding tolerance is allowed.
    EXPECT_EQ(sparse_complex_modulus(0, -3), 3.0);
    EXPECT_EQ(sparse_complex_modulus(-2, 0), 2.0);
    EXPECT_NEAR(sparse_complex_modulus(3, 4), 5.0, 1e-14);
    // Squaring 1e200 overflows a double, so the modulus can't be taken as the root of a plain sum
    // of squares. The tolerance of 1e186 is about 1e-14 relative to the result.
    EXPECT_NEAR(sparse_complex_modulus(-1e200, 1e200), std::sqrt(2.0) * 1e200, 1e186);

    double re, im;
    sparse_complex_div(&re, &im, 1, 2, 3, 4); // (1 + 2i) / (3 + 4i) = (11 + 2i) / 25
    EXPECT_NEAR(re, 11.0 / 25, 1e-16);
    EXPECT_NEAR(im, 2.0 / 25, 1e-16);
    // A real divisor must give exact quotients here: 4 / 2 and 6 / 2.
    sparse_complex_div(&re, &im, 4, 6, 2, 0);
    EXPECT_EQ(re, 2.0);
    EXPECT_EQ(im, 3.0);
    // Division by zero yields NaN in both parts, not infinity and not an error code.
    sparse_complex_div(&re, &im, 1, 1, 0, 0);
    EXPECT_TRUE(std::isnan(re) && std::isnan(im));

    double r[] = {3, 0}, m[] = {4, 1}, max = -1;
    // The moduli are |3 + 4i| = 5 and |0 + 1i| = 1, so the vector is divided by 5 and r[0] becomes
    // 3 / 5.
    sparse_complex_normalize_max(2, r, m, &max);
    EXPECT_NEAR(max, 5.0, 1e-14);
    EXPECT_NEAR(r[0], 0.6, 1e-15);
    double z[] = {0}, zi[] = {0};
    // With only zeros the reported maximum is 0, and it must replace the 5 left in max by the
    // previous call.
    sparse_complex_normalize_max(1, z, zi, &max);
    EXPECT_EQ(max, 0.0);
}

TEST(SparseProduct, CancellationNaNAndEmptyRows) {
    // Row 0 of A times B cancels at (0, 0); row 1 of A is empty.
    SparsePtr A = finished(2, 3, {{0, 0, 1.0}, {0, 1, 1.0}});
    // C(0, 0) = 1 * 2 + 1 * -2 = 0 and must not be stored; C(0, 1) = 1 * 3 = 3 is the only entry
    // left.
    SparsePtr B = finished(3, 2, {{0, 0, 2.0}, {1, 0, -2.0}, {1, 1, 3.0}});
    SparsePtr C = make_real(2, 2);
    ASSERT_EQ(sp_multiply_real(A.get(), B.get(), C.get()), 0);
    ASSERT_EQ(sp_end_construction(C.get()), 0);
    EXPECT_EQ(sp_get_property(C.get(), SPARSE_PROP_NONZEROS), 1u);
    EXPECT_EQ(dense_of(C.get()), (std::vector<double>{0, 3, 0, 0}));

    // NaN * NaN is NaN, which compares unequal to zero, so the filter that drops cancelled sums
    // must let it through.
    SparsePtr N = finished(1, 1, {{0, 0, NAN}});
    SparsePtr P = make_real(1, 1);
    ASSERT_EQ(sp_multiply_real(N.get(), N.get(), P.get()), 0);
    EXPECT_EQ(sp_get_property(P.get(), SPARSE_PROP_NONZEROS), 1u);

    SparsePtr Z = finished(2, 2, {});
    SparsePtr Q = make_real(2, 2);
    ASSERT_EQ(sp_multiply_real(Z.get(), Z.get(), Q.get()), 0);
    // A product without any entry inserts nothing, so the result never leaves its new state.
    // Callers that want to end its construction have to allow for that, as the random test below
    // does.
    EXPECT_EQ(sparse_get_state(Q.get()), uint32_t(SPARSE_STATE_NEW));
}

TEST(SparseProduct, RefusalsInCheckOrder) {
    SparsePtr A = finished(2, 2, {{0, 0, 1.0}});
    SparsePtr B = finished(3, 2, {{0, 0, 1.0}});
    SparsePtr C = make_real(2, 2);
    EXPECT_EQ(sp_multiply_real(nullptr, A.get(), C.get()), SPARSE_ERR_NULL);
    // A has 2 columns and B has 3 rows, so the inner dimensions disagree.
    EXPECT_EQ(sp_multiply_real(A.get(), B.get(), C.get()), SPARSE_ERR_DIMENSIONS);
    SparsePtr S = make_real(2, 2, SPARSE_PROP_SYMMETRIC);
    // The operands are fine here. It is the symmetric result matrix that is refused, as a product
    // is written to a general one.
    EXPECT_EQ(sp_multiply_real(A.get(), A.get(), S.get()), SPARSE_ERR_STRUCTURED);
    SparsePtr X = make_complex(2, 2);
    ASSERT_EQ(sp_insert_entry_complex(X.get(), 0, 0, 1, 1), 0);
    ASSERT_EQ(sp_end_construction(X.get()), 0);
    SparsePtr Y = make_complex(2, 2);
    // A mixed pair is refused by both forms: the real product won't take a complex operand, nor
    // the complex product a real one.
    EXPECT_EQ(sp_multiply_real(A.get(), X.get(), C.get()), SPARSE_ERR_NOT_REAL);
    EXPECT_EQ(sp_multiply_complex(X.get(), A.get(), Y.get()), SPARSE_ERR_NOT_COMPLEX);
    SparsePtr Open = make_real(2, 2);
    ASSERT_EQ(sp_insert_entry_real(Open.get(), 0, 0, 1.0), 0);
    // Open has an entry but its construction was never ended, so it can't serve as an operand yet.
    EXPECT_EQ(sp_multiply_real(A.get(), Open.get(), C.get()), SPARSE_ERR_STATE);
}

TEST(SparseProduct, RandomOperandsOfEveryStructureMatchDenseProducts) {
    const int structures[] = {SPARSE_PROP_GENERAL, SPARSE_PROP_SYMMETRIC, SPARSE_PROP_LOWER,
                              SPARSE_PROP_UPPER};
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        std::mt19937_64 gen(seed);
        // The seed's low part picks A's structure and its quotient by 4 picks B's. Seed 6 gives 6
        // % 4 = 2, a lower triangular A, and 6 / 4 = 1, a symmetric B.
        int sa = structures[seed % 4], sb = structures[(seed / 4) % 4];
        // A structured B is made square, so m may differ from n only when B is general. Seed 6
        // gives n = 3 + 1 = 4 and, with B symmetric, m = 4 as well.
        uint64_t n = 3 + seed % 5, m = sb == SPARSE_PROP_GENERAL ? 2 + seed % 4 : n;
        Random A = random_real(gen, n, n, 0.4, sa);
        Random B = random_real(gen, n, m, 0.4, sb);
        // Taken before the product so that the operand can be compared afterwards. A structured
        // operand has to be expanded for the product, and that must not show in the caller's
        // matrix.
        std::vector<double> before = dense_of(A.A.get());
        SparsePtr C = make_real(n, m);
        ASSERT_EQ(sp_multiply_real(A.A.get(), B.A.get(), C.get()), 0) << "seed " << seed;
        // If everything cancelled or the operands had no overlap, C is still new. It is opened by
        // hand so that ending its construction works the same for an empty result.
        if (sparse_get_state(C.get()) == SPARSE_STATE_NEW)
            sparse_set_state(C.get(), SPARSE_STATE_OPEN);
        ASSERT_EQ(sp_end_construction(C.get()), 0);
        std::vector<double> want = dense_product(A.dense, B.dense, n, n, m);
        expect_near(dense_of(C.get()), want, 1e-12, seed);
        uint64_t nonzero = 0;
        for (double v : want) nonzero += v != 0.0;
        // The exact count is a fair demand because the operands are multiples of 1/4: a sum that
        // cancels is exactly zero on both sides and is neither stored nor counted.
        EXPECT_EQ(sp_get_property(C.get(), SPARSE_PROP_NONZEROS), nonzero) << "seed " << seed;
        EXPECT_EQ(dense_of(A.A.get()), before) << "operand changed, seed " << seed;
        EXPECT_EQ(sparse_structure(A.A.get()), sparse_structure(A.A.get()));

        // A times dense x and X, plain and transposed, with and without alpha.
        std::vector<double> x(n), X(n * 3);
        for (auto& e : x) e = double(gen() % 7) - 3.0;
        for (auto& e : X) e = double(gen() % 5) - 2.0;
        for (int op : {SPARSE_NO_TRANSPOSE, SPARSE_TRANSPOSE}) {
            std::vector<double> a = op == SPARSE_TRANSPOSE ? transposed(A.dense, n, n) : A.dense;
            // y starts at 1 and alpha is 0.5, so the expected value is 1 + 0.5 * (A x). This form
            // adds into y, and a call that overwrote y would miss the 1.
            std::vector<double> y(n, 1.0), want_y = dense_product(a, x, n, n, 1);
            for (auto& e : want_y) e = 1.0 + 0.5 * e;
            ASSERT_EQ(sparse_times_vector_alpha_real(op, A.A.get(), x.data(), 1, y.data(), 1, 0.5),
                      0);
            expect_near(y, want_y, 1e-12, seed);
            // Y starts at zero, so this checks the plain product without alpha.
            std::vector<double> Y(n * 3, 0.0);
            ASSERT_EQ(sparse_times_matrix_real(op, 3, A.A.get(), X.data(), Y.data()), 0);
            expect_near(Y, dense_product(a, X, n, n, 3), 1e-12, seed);
        }
    }
}

TEST(SparseTimesDense, LowerTriangularUsesItsTransposedRows) {
    // L = [[2, 0], [3, 4]], so L (1, 1) = (2, 3 + 4). The 9s in y must be replaced, not added to.
    SparsePtr L = finished(2, 2, {{0, 0, 2.0}, {1, 0, 3.0}, {1, 1, 4.0}}, SPARSE_PROP_LOWER);
    const double x[] = {1, 1};
    double y[] = {9, 9};
    ASSERT_EQ(sp_times_vector_real(L.get(), x, y), 0);
    EXPECT_EQ(y[0], 2.0);
    EXPECT_EQ(y[1], 7.0);

    // The diagonal term reaches every column of B, whatever their number.
    const double B[] = {1, 2, 3, 4, 5, 6};
    // C is left without initial values on purpose: the call has to write all six elements without
    // reading them.
    double C[6];
    ASSERT_EQ(sp_times_matrix_real(L.get(), B, 3, C), 0);
    // The first row is 2 * (1, 2, 3). The second is 3 * (1, 2, 3) + 4 * (4, 5, 6) = (19, 26, 33).
    EXPECT_EQ(std::vector<double>(C, C + 6), (std::vector<double>{2, 4, 6, 19, 26, 33}));

    EXPECT_EQ(sparse_times_vector_real(113, L.get(), x, y), SPARSE_ERR_TRANSPOSE);
    EXPECT_EQ(sparse_times_vector_real(111, L.get(), nullptr, y), SPARSE_ERR_NULL_ARRAY);
    EXPECT_EQ(sparse_times_matrix_real(111, 3, nullptr, B, C), SPARSE_ERR_NULL);
    // This matrix never had its construction ended, so it is refused before B or C matter.
    SparsePtr Open = make_real(2, 2);
    EXPECT_EQ(sparse_times_matrix_real(111, 3, Open.get(), B, C), SPARSE_ERR_NOT_VALID);
    // The descriptor's data pointer isn't const because the same type also describes results,
    // hence the cast. The extents 3 and 2 don't fit the 2 by 2 L and C.
    sparseDenseOperand Bd{3, 2, SPARSE_PROP_REAL, const_cast<double*>(B)};
    sparseDenseOperand Cd{2, 2, SPARSE_PROP_REAL, C};
    EXPECT_EQ(sp_times_dense_real(111, L.get(), &Bd, &Cd), SPARSE_ERR_DIMENSIONS);
    // The extents still disagree as in the call above, yet the field error comes back, so the
    // field is checked before the dimensions.
    Bd.field = SPARSE_PROP_COMPLEX;
    EXPECT_EQ(sp_times_dense_real(111, L.get(), &Bd, &Cd), SPARSE_ERR_NOT_COMPLEX);
}

// A general matrix times x writes every element of y over what it held:
// empty rows (first and last) give +0, a row whose only product is -0 gives
// +0 as the sum into a zero does, a row reaching infinity times zero gives
// NaN; from the row lists (first product), when the packed rows are made
// (second) and from them (third).
TEST(SparseTimesDense, EveryElementOfYIsWrittenOverItsOldValue) {
    // Rows 0 and 4 are empty. Row 1 gives 2 * 1.5 - 1 * 4 = -1, row 2 gives -1 * 0 = -0, and row 3
    // gives 1.5 + infinity * 0 = NaN.
    SparsePtr A = finished(5, 3, {{1, 0, 2.0}, {1, 2, -1.0}, {2, 1, -1.0}, {3, 0, 1.0},
                                  {3, 1, INFINITY}});
    const double x[] = {1.5, 0.0, 4.0};
    // The three passes look alike but depend on their order, since each changes what the matrix
    // has prepared for the next one. They must all use the same A.
    for (int product = 1; product <= 3; ++product) {
        SCOPED_TRACE(product);
        // The old contents are chosen to show up in any sum they leak into: 1e300 swamps the
        // result and NaN spreads to it.
        std::vector<double> y(5, product == 2 ? -NAN : 1e300);
        ASSERT_EQ(sp_times_vector_real(A.get(), x, y.data()), 0);
        EXPECT_EQ(y[0], 0.0);
        // +0 and -0 compare equal, so the sign needs a check of its own.
        EXPECT_FALSE(std::signbit(y[0]));
        EXPECT_EQ(y[1], -1.0);
        EXPECT_EQ(y[2], 0.0);
        EXPECT_FALSE(std::signbit(y[2]));
        EXPECT_TRUE(std::isnan(y[3]));
        EXPECT_EQ(y[4], 0.0);
        EXPECT_FALSE(std::signbit(y[4]));
    }
    // The packed rows must exist by now as a result of the products alone; otherwise the third
    // pass would not have covered them.
    EXPECT_NE(sparse_packed_peek(A.get()), nullptr);
}

TEST(SparseTimesDense, ComplexHermitianAndConjugateTranspose) {
    // H = [[2, 1+2i], [1-2i, 3]] stored as its upper triangle.
    SparsePtr H = make_complex(2, 2, SPARSE_PROP_HERMITIAN);
    ASSERT_EQ(sp_insert_entry_complex(H.get(), 0, 0, 2, 0), 0);
    ASSERT_EQ(sp_insert_entry_complex(H.get(), 0, 1, 1, 2), 0);
    ASSERT_EQ(sp_insert_entry_complex(H.get(), 1, 1, 3, 0), 0);
    ASSERT_EQ(sp_end_construction(H.get()), 0);
    const double xr[] = {1, 0}, xi[] = {0, 1}; // x = (1, i)
    // Each case holds an operation and the expected y, with real and imaginary parts side by side.
    // A hermitian matrix equals its own conjugate transpose, so the first two cases expect the
    // same result, while the plain transpose conjugates the off-diagonal elements and differs.
    struct Case {
        int op;
        double yr0, yi0, yr1, yi1;
    } cases[] = {
        // H x = (2 + (1+2i)i, (1-2i) + 3i) = (0 + i, 1 + i)
        {SPARSE_NO_TRANSPOSE, 0, 1, 1, 1},
        {SPARSE_CONJ_TRANSPOSE, 0, 1, 1, 1},
        // H^T x = (2 + (1-2i)i, (1+2i) + 3i) = (4 + i, 1 + 5i)
        {SPARSE_TRANSPOSE, 4, 1, 1, 5},
    };
    for (const Case& c : cases) {
        // Fresh zeros for each case, so one result can't carry over into the next.
        double yr[] = {0, 0}, yi[] = {0, 0};
        ASSERT_EQ(sparse_times_vector_complex(c.op, H.get(), xr, xi, 1, yr, yi, 1, 1, 0), 0);
        EXPECT_EQ(yr[0], c.yr0) << c.op;
        EXPECT_EQ(yi[0], c.yi0) << c.op;
        EXPECT_EQ(yr[1], c.yr1) << c.op;
        EXPECT_EQ(yi[1], c.yi1) << c.op;
    }

    // A general complex A = [[i, 2]]: A^H x with x = (1) is (-i, 2).
    SparsePtr A = make_complex(1, 2);
    ASSERT_EQ(sp_insert_entry_complex(A.get(), 0, 0, 0, 1), 0);
    ASSERT_EQ(sp_insert_entry_complex(A.get(), 0, 1, 2, 0), 0);
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    const double one_r[] = {1}, one_i[] = {0};
    // A is 1 by 2, so the transposed operation reads one element of x and writes two of y.
    double yr[] = {0, 0}, yi[] = {0, 0};
    ASSERT_EQ(sparse_times_vector_complex(SPARSE_CONJ_TRANSPOSE, A.get(), one_r, one_i, 1, yr, yi,
                                          1, 1, 0),
              0);
    EXPECT_EQ(yr[0], 0.0);
    EXPECT_EQ(yi[0], -1.0);
    EXPECT_EQ(yr[1], 2.0);

    // The complex product matches the dense one: A * A^T-shaped B.
    SparsePtr B = make_complex(2, 1);
    ASSERT_EQ(sp_insert_entry_complex(B.get(), 0, 0, 0, 1), 0);
    ASSERT_EQ(sp_insert_entry_complex(B.get(), 1, 0, 1, 1), 0);
    ASSERT_EQ(sp_end_construction(B.get()), 0);
    SparsePtr C = make_complex(1, 1);
    ASSERT_EQ(sp_multiply_complex(A.get(), B.get(), C.get()), 0);
    ASSERT_EQ(sp_end_construction(C.get()), 0);
    // i*i + 2*(1 + i) = 1 + 2i
    EXPECT_EQ(dense_of_complex(C.get()), (std::vector<double>{1, 2}));

    // A hermitian operand is expanded with its conjugate mirror.
    SparsePtr D = make_complex(2, 2);
    ASSERT_EQ(sp_multiply_complex(H.get(), H.get(), D.get()), 0);
    ASSERT_EQ(sp_end_construction(D.get()), 0);
    // H*H = [[4+5, (2+3)(1+2i)], [(2+3)(1-2i), 5+9]]
    EXPECT_EQ(dense_of_complex(D.get()), (std::vector<double>{9, 5, 5, 14, 0, 10, -10, 0}));
}

TEST(SparseSolve, TriangularSolvesAlphaAndRefusals) {
    // U = [[2, 1], [0, 4]]; U^-1 (4, 8) = (1, 2); U^-T (4, 8) = (2, 1.5).
    SparsePtr U = finished(2, 2, {{0, 0, 2.0}, {0, 1, 1.0}, {1, 1, 4.0}}, SPARSE_PROP_UPPER);
    // L holds the same numbers as U with rows and columns swapped, so each solve with L must agree
    // with the opposite operation on U.
    SparsePtr L = finished(2, 2, {{0, 0, 2.0}, {1, 0, 1.0}, {1, 1, 4.0}}, SPARSE_PROP_LOWER);
    // x0 and x1 are the solution for the right-hand side (4, 8). For plain U, back substitution
    // gives x1 = 8 / 4 = 2 and x0 = (4 - 2) / 2 = 1.
    struct Case {
        sparseMatrix* A;
        int op;
        double alpha, x0, x1;
    } cases[] = {
        {U.get(), SPARSE_NO_TRANSPOSE, 1.0, 1.0, 2.0},
        {U.get(), SPARSE_TRANSPOSE, 1.0, 2.0, 1.5},
        {U.get(), SPARSE_NO_TRANSPOSE, 2.0, 0.5, 1.0},
        // L = U^T
        {L.get(), SPARSE_NO_TRANSPOSE, 1.0, 2.0, 1.5},
        {L.get(), SPARSE_TRANSPOSE, 1.0, 1.0, 2.0},
    };
    for (const Case& c : cases) {
        // x carries the right-hand side in and the solution out, so it has to be set again for
        // each case.
        double x[] = {4, 8};
        ASSERT_EQ(sp_solve_triangular_real(c.op, c.A, x, c.alpha), 0);
        EXPECT_EQ(x[0], c.x0);
        EXPECT_EQ(x[1], c.x1);
    }
    double x[] = {4, 8};
    // With alpha = 0 the system 0 * U x = b has no unique solution, so the call is refused.
    EXPECT_EQ(sp_solve_triangular_real(111, U.get(), x, 0.0), SPARSE_ERR_ARGUMENT);
    EXPECT_EQ(sp_solve_triangular_real(113, U.get(), x, 1.0), SPARSE_ERR_TRANSPOSE);
    SparsePtr G = finished(2, 2, {{0, 0, 1.0}});
    EXPECT_EQ(sp_solve_triangular_real(111, G.get(), x, 1.0), SPARSE_ERR_NOT_TRIANGULAR);
    // There is no entry at (1, 1). A missing diagonal entry counts as a zero one, since the solve
    // would have to divide by it.
    SparsePtr Z = finished(2, 2, {{0, 0, 1.0}, {0, 1, 1.0}}, SPARSE_PROP_UPPER);
    EXPECT_EQ(sp_solve_triangular_real(111, Z.get(), x, 1.0), SPARSE_ERR_DIAG_ZERO);
    // x was shared by all the refused calls above and its first element still holds the right-hand
    // side.
    EXPECT_EQ(x[0], 4.0);

    // Two right-hand sides at once: columns (4, 8) and (2, 4).
    double X[] = {4, 2, 8, 4};
    sparseDenseOperand Xd{2, 2, SPARSE_PROP_REAL, X};
    ASSERT_EQ(sp_solve_triangular_dense_real(SPARSE_NO_TRANSPOSE, U.get(), &Xd, 1.0), 0);
    EXPECT_EQ(std::vector<double>(X, X + 4), (std::vector<double>{1, 0.5, 2, 1}));
}

TEST(SparseSolve, ComplexTriangularWithConjugation) {
    // U = [[i, 1], [0, 2]]; U x = b with x = (1, i): b = (i + i, 2i) = (2i, 2i).
    SparsePtr U = make_complex(2, 2, SPARSE_PROP_UPPER);
    ASSERT_EQ(sp_insert_entry_complex(U.get(), 0, 0, 0, 1), 0);
    ASSERT_EQ(sp_insert_entry_complex(U.get(), 0, 1, 1, 0), 0);
    ASSERT_EQ(sp_insert_entry_complex(U.get(), 1, 1, 2, 0), 0);
    ASSERT_EQ(sp_end_construction(U.get()), 0);
    // Real parts first and imaginary parts after them: {0, 0, 2, 2} is (2i, 2i). Back substitution
    // gives x1 = 2i / 2 = i and x0 = (2i - i) / i = 1.
    double x[] = {0, 0, 2, 2};
    ASSERT_EQ(sp_solve_triangular_complex(SPARSE_NO_TRANSPOSE, U.get(), x, 1, 0), 0);
    EXPECT_EQ(std::vector<double>(x, x + 4), (std::vector<double>{1, 0, 0, 1}));
    // U^H x = b with x = (1, i): U^H = [[-i, 0], [1, 2]], b = (-i, 1 + 2i).
    double y[] = {0, 1, -1, 2};
    ASSERT_EQ(sp_solve_triangular_complex(SPARSE_CONJ_TRANSPOSE, U.get(), y, 1, 0), 0);
    EXPECT_EQ(std::vector<double>(y, y + 4), (std::vector<double>{1, 0, 0, 1}));
    double z[] = {0, 0, 2, 2};
    // Alpha counts as zero only when both its parts are, and is then refused as in the real solve.
    EXPECT_EQ(sp_solve_triangular_complex(111, U.get(), z, 0, 0), SPARSE_ERR_ARGUMENT);
}

TEST(SparsePlacement, ComplexPlacementAndCopy) {
    SparsePtr H = make_complex(2, 2, SPARSE_PROP_HERMITIAN);
    ASSERT_EQ(sp_insert_entry_complex(H.get(), 0, 1, 1, 2), 0);
    ASSERT_EQ(sp_insert_entry_complex(H.get(), 1, 1, 5, 0), 0);
    ASSERT_EQ(sp_end_construction(H.get()), 0);
    SparsePtr C = make_complex(3, 3);
    // Placed at row 2, the 2 by 2 block would need rows 2 and 3 of a matrix that has three rows. C
    // is still new afterwards, so the bounds are checked before anything is inserted.
    EXPECT_EQ(sparse_add_op_into_complex(111, H.get(), C.get(), 2, 0, 1, 0), SPARSE_ERR_DIMENSIONS);
    EXPECT_EQ(sparse_get_state(C.get()), uint32_t(SPARSE_STATE_NEW));
    // The arguments after C are the row and column offset (1, 1) and then alpha = 0 + 1i. Alpha is
    // applied after the hermitian mirror is formed: i * (1 - 2i) = 2 + i, which is not the
    // conjugate of i * (1 + 2i) = -2 + i. That is why the result goes into a general matrix.
    ASSERT_EQ(sparse_add_op_into_complex(111, H.get(), C.get(), 1, 1, 0, 1), 0);
    ASSERT_EQ(sp_end_construction(C.get()), 0);
    // i * [[0, 1+2i], [1-2i, 5]] at (1, 1): (1,2) = -2+i, (2,1) = 2+i, (2,2) = 5i.
    EXPECT_EQ(dense_of_complex(C.get()),
              (std::vector<double>{0, 0, 0, 0, 0, -2, 0, 2, 0, 0, 0, 0, 0, 0, 1, 0, 1, 5}));

    // D is general while H is hermitian, so the copy has to write out both triangles for the dense
    // forms to agree.
    SparsePtr D = make_complex(2, 2);
    ASSERT_EQ(sp_copy_into_complex(D.get(), H.get()), 0);
    ASSERT_EQ(sp_end_construction(D.get()), 0);
    EXPECT_EQ(dense_of_complex(D.get()), dense_of_complex(H.get()));
    // D already holds the first copy and its construction has ended, so it can no longer be a
    // destination.
    EXPECT_EQ(sp_copy_into_complex(D.get(), H.get()), SPARSE_ERR_STATE);
}

TEST(SparseDenseHelpers, EqualityAndDifference) {
    const double a[] = {1, 2}, b[] = {1, NAN}, c[] = {1, 2};
    EXPECT_EQ(sparse_dense_equal(1, 2, a, 1, 2, c), 1);
    // NaN equals nothing, so arrays that hold one at the same place as a number compare as
    // different.
    EXPECT_EQ(sparse_dense_equal(1, 2, a, 1, 2, b), 0);
    // Two elements on both sides, but 1 by 2 against 2 by 1. The comparison answers 0 for a shape
    // mismatch, whereas the difference below reports an error.
    EXPECT_EQ(sparse_dense_equal(1, 2, a, 2, 1, c), 0);
    // With no rows there is nothing to compare, and equal shapes are enough for 1.
    EXPECT_EQ(sparse_dense_equal(0, 2, a, 0, 2, c), 1);
    // The return value is either an answer or an error code, so a caller must test for 1 and not
    // merely for nonzero.
    EXPECT_EQ(sparse_dense_equal(1, 2, nullptr, 1, 2, c), SPARSE_ERR_NULL_ARRAY);
    double out[2];
    EXPECT_EQ(sparse_dense_difference(1, 2, a, 2, 1, c, out), SPARSE_ERR_DIMENSIONS);
    EXPECT_EQ(sparse_dense_difference(1, 2, a, 1, 2, c, out), 0);
    EXPECT_EQ(out[1], 0.0);
}

TEST(SparseTimesDense, ComplexMatrixFormsAndDenseSolves) {
    // A = [[1+i, 0], [2, i]]; B = [[1, i], [0, 1]].
    SparsePtr A = make_complex(2, 2);
    ASSERT_EQ(sp_insert_entry_complex(A.get(), 0, 0, 1, 1), 0);
    ASSERT_EQ(sp_insert_entry_complex(A.get(), 1, 0, 2, 0), 0);
    ASSERT_EQ(sp_insert_entry_complex(A.get(), 1, 1, 0, 1), 0);
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    const double Bre[] = {1, 0, 0, 1}, Bim[] = {0, 1, 0, 0};
    // These start without values, so the product has to overwrite them and not add into them.
    double Cre[4], Cim[4];
    ASSERT_EQ(sp_times_matrix_complex(A.get(), Bre, Bim, 2, 2, Cre, Cim), 0);
    // A B = [[1+i, -1+i], [2, 3i]]
    EXPECT_EQ(std::vector<double>(Cre, Cre + 4), (std::vector<double>{1, -1, 2, 0}));
    EXPECT_EQ(std::vector<double>(Cim, Cim + 4), (std::vector<double>{1, 1, 0, 3}));

    // A^H B through the descriptor form with alpha 2: A^H = [[1-i, 2], [0, -i]].
    double b[] = {1, 0, 0, 1, 0, 1, 0, 0}, c[8] = {};
    sparseDenseOperand Bd{2, 2, SPARSE_PROP_COMPLEX, b}, Cd{2, 2, SPARSE_PROP_COMPLEX, c};
    ASSERT_EQ(sp_times_dense_complex(SPARSE_CONJ_TRANSPOSE, A.get(), &Bd, &Cd, 2, 0), 0);
    // A^H B = [[1-i, (1-i)i + 2], [0, -i]] = [[1-i, 3+i], [0, -i]], doubled.
    EXPECT_EQ(std::vector<double>(c, c + 8), (std::vector<double>{2, 6, 0, 0, -2, 2, 0, -2}));
    // The data pointer and extents stay as they were; the field alone is enough for the refusal.
    Bd.field = SPARSE_PROP_REAL;
    EXPECT_EQ(sp_times_dense_complex(111, A.get(), &Bd, &Cd, 1, 0), SPARSE_ERR_NOT_COMPLEX);

    // L = [[2, 0], [1, i]] solved against two right-hand sides at once.
    SparsePtr L = make_complex(2, 2, SPARSE_PROP_LOWER);
    ASSERT_EQ(sp_insert_entry_complex(L.get(), 0, 0, 2, 0), 0);
    ASSERT_EQ(sp_insert_entry_complex(L.get(), 1, 0, 1, 0), 0);
    ASSERT_EQ(sp_insert_entry_complex(L.get(), 1, 1, 0, 1), 0);
    ASSERT_EQ(sp_end_construction(L.get()), 0);
    // X = [[1, i], [i, 1]]: L X = [[2, 2i], [1 - 1, i + i]] = [[2, 2i], [0, 2i]].
    double x[] = {2, 0, 0, 0, 0, 2, 0, 2};
    sparseDenseOperand Xd{2, 2, SPARSE_PROP_COMPLEX, x};
    ASSERT_EQ(sp_solve_triangular_dense_complex(SPARSE_NO_TRANSPOSE, L.get(), &Xd, 1, 0), 0);
    EXPECT_EQ(std::vector<double>(x, x + 8), (std::vector<double>{1, 0, 0, 1, 0, 1, 1, 0}));
    Xd.field = SPARSE_PROP_REAL;
    EXPECT_EQ(sp_solve_triangular_dense_complex(111, L.get(), &Xd, 1, 0), SPARSE_ERR_NOT_COMPLEX);
}

namespace {

// A random matrix with enough entries for the threaded row products: rows of
// 0 to 60 entries (some empty), general or structured (entries of the upper
// triangle only), real or complex.
SparsePtr random_matrix(uint64_t n, bool complex, int structure, uint64_t seed) {
    std::mt19937_64 gen(seed);
    std::uniform_int_distribution<uint64_t> per_row(0, 60), col(0, n - 1);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<uint64_t> rows, cols;
    for (uint64_t i = 0; i < n; ++i)
        for (uint64_t k = per_row(gen); k > 0; --k) {
            const uint64_t j = col(gen);
            const bool upper = structure != SPARSE_PROP_GENERAL;
            // For a structured matrix each pair is folded into the upper triangle: (7, 3) is
            // inserted as (3, 7). Columns are drawn with replacement, so one position can come up
            // more than once.
            rows.push_back(upper ? std::min(i, j) : i);
            cols.push_back(upper ? std::max(i, j) : j);
        }
    // Complex entries take two doubles each.
    std::vector<double> values(rows.size() * (complex ? 2 : 1));
    for (double& v : values) v = value(gen);
    SparsePtr A = complex ? make_complex(n, n, structure) : make_real(n, n, structure);
    const int s = complex ? sp_insert_entries_index_complex(A.get(), rows.size(), values.data(),
                                                            rows.data(), cols.data(), 221)
                          : sp_insert_entries_index_real(A.get(), rows.size(), values.data(),
                                                         rows.data(), cols.data(), 221);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    return A;
}

} // namespace

TEST(SparseProducts, ThreadedRowProductsGiveTheSerialBits) {
    // The thread count outlives the test, so it is noted here and put back at the end.
    const int threads_before = mkl::mkl_get_max_threads();
    const uint64_t n = 5003;
    std::mt19937_64 gen(3);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    // The first n elements are the real part and the next n the imaginary part. The real products
    // read only the first n.
    std::vector<double> x(2 * n);
    for (double& v : x) v = value(gen);
    for (int structure : {SPARSE_PROP_GENERAL, SPARSE_PROP_SYMMETRIC, SPARSE_PROP_UPPER}) {
        for (bool complex : {false, true}) {
            SCOPED_TRACE(std::to_string(structure) + (complex ? " complex" : " real"));
            SparsePtr A = random_matrix(n, complex, structure, uint64_t(structure) + complex);
            // The matrix must hold at least 65536 entries, or the comparison might pass without
            // threads ever being used. Around 150000 are expected for n = 5003.
            ASSERT_GE(A->table->count, uint64_t(1) << 16);
            for (int op : {SPARSE_NO_TRANSPOSE, SPARSE_TRANSPOSE}) {
                std::vector<double> y[2];
                for (int t = 0; t < 2; ++t) {
                    mkl::mkl_set_num_threads(t == 0 ? 1 : 4);
                    // Both runs start from identical contents over all 2n elements, so the
                    // comparison of the whole arrays below is meaningful for the real product as
                    // well.
                    y[t].assign(2 * n, 0.5);
                    const int s =
                        complex ? sp_times_vector_op_complex(op, A.get(), x.data(), x.data() + n,
                                                             y[t].data(), y[t].data() + n, 1.0, 0.0)
                                : sp_times_vector_op_real(op, A.get(), x.data(), y[t].data());
                    ASSERT_EQ(s, 0);
                }
                // Bits are compared instead of values, so even +0 against -0 or a different last
                // digit fails. Splitting the rows among threads must not change the order in which
                // any element is summed.
                EXPECT_EQ(memcmp(y[0].data(), y[1].data(), y[0].size() * sizeof(double)), 0);
            }
        }
    }
    // The product itself, against the dense form of a real general matrix.
    SparsePtr A = random_matrix(n, false, SPARSE_PROP_GENERAL, 11);
    mkl::mkl_set_num_threads(4);
    // The dense form takes n * n doubles, about 200 MB for n = 5003, which limits how far n can be
    // raised.
    std::vector<double> y(n), d = dense_of(A.get());
    ASSERT_EQ(sp_times_vector_real(A.get(), x.data(), y.data()), 0);
    // Every 97th row is enough, as each costs a full dense sum of n terms. A tolerance is used
    // here because this sum need not round like the sparse one.
    for (uint64_t i = 0; i < n; i += 97) {
        double want = 0.0;
        for (uint64_t j = 0; j < n; ++j) want += d[i * n + j] * x[j];
        EXPECT_NEAR(y[i], want, 1e-12) << i;
    }
    mkl::mkl_set_num_threads(threads_before);
}

namespace {

// Row i of C = A * B summed as the definition reads it: for each entry of A's
// row in order, each entry of the matching row of B in order, added into its
// column; columns ascending, exact zeros dropped.
struct ProductRow {
    std::vector<uint64_t> columns;
    // For a real product im is filled with zeros, so it has the same length as re.
    std::vector<double> re, im;
};

// The order of additions decides the last bits of each sum, so these loops must stay in this order
// for the bit comparisons to hold. Stored rows are read as they are, with no mirroring, so A and B
// have to be general matrices.
ProductRow reference_row(const sparseMatrix* A, const sparseMatrix* B, uint64_t i, bool complex) {
    // The map keeps columns ascending, and a column seen for the first time starts from (0, 0).
    std::map<uint64_t, std::pair<double, double>> sums;
    if (complex) {
        const sparseRowComplex* a = complex_row(A->table, i);
        for (uint64_t e = 0; e < a->count; ++e) {
            const sparseRowComplex* b = complex_row(B->table, a->columns[e]);
            for (uint64_t f = 0; f < b->count; ++f) {
                double pre, pim;
                sparse_complex_mul(&pre, &pim, a->re[e], a->im[e], b->re[f], b->im[f]);
                auto& s = sums[b->columns[f]];
                sparse_complex_add_into(&s.first, &s.second, pre, pim);
            }
        }
    } else {
        const sparseRowReal* a = real_row(A->table, i);
        for (uint64_t e = 0; e < a->count; ++e) {
            const sparseRowReal* b = real_row(B->table, a->columns[e]);
            for (uint64_t f = 0; f < b->count; ++f)
                sums[b->columns[f]].first += b->values[f] * a->values[e];
        }
    }
    ProductRow row;
    for (auto [j, s] : sums) {
        // A complex sum is dropped only when both parts are zero. NaN compares unequal to zero and
        // so is kept.
        if (s.first == 0.0 && s.second == 0.0) continue;
        row.columns.push_back(j);
        row.re.push_back(s.first);
        row.im.push_back(s.second);
    }
    return row;
}

// Copies row i out of the table in stored order, so that an unsorted row shows up as a mismatch.
ProductRow stored_row(const sparseMatrix* C, uint64_t i, bool complex) {
    ProductRow row;
    if (complex) {
        const sparseRowComplex* c = complex_row(C->table, i);
        row.columns.assign(c->columns, c->columns + c->count);
        row.re.assign(c->re, c->re + c->count);
        row.im.assign(c->im, c->im + c->count);
    } else {
        const sparseRowReal* c = real_row(C->table, i);
        row.columns.assign(c->columns, c->columns + c->count);
        row.re.assign(c->values, c->values + c->count);
        row.im.assign(c->count, 0.0);
    }
    return row;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    // Stricter than ==, which takes +0 and -0 as equal and a NaN as different from itself. Empty
    // vectors are settled first, since their data pointer may be null and must not reach memcmp.
    return a.size() == b.size() &&
           (a.empty() || memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

} // namespace

// Large enough for the row runs on four threads: every row of the product
// holds the serial sums to the bit, in ascending columns, on one thread and
// on four, and the table's entry count is the rows' total.
TEST(SparseProducts, SparseTimesSparseRowsAreTheSerialSumsOnAnyThreadCount) {
    const int threads_before = mkl::mkl_get_max_threads();
    const uint64_t n = 2600;
    for (bool complex : {false, true}) {
        SCOPED_TRACE(complex ? "complex" : "real");
        SparsePtr A = random_matrix(n, complex, SPARSE_PROP_GENERAL, 31 + complex);
        SparsePtr B = random_matrix(n, complex, SPARSE_PROP_GENERAL, 41 + complex);
        ASSERT_GE(A->table->count, uint64_t(1) << 16);
        std::vector<ProductRow> want(n);
        // Worked out once and shared by all the runs below, as the reference doesn't depend on
        // threads or packing.
        for (uint64_t i = 0; i < n; ++i) want[i] = reference_row(A.get(), B.get(), i, complex);
        for (int threads : {1, 4})
            for (bool packed : {false, true}) {
                SCOPED_TRACE(threads);
                SCOPED_TRACE(packed ? "B's packed rows" : "B's row lists");
                mkl::mkl_set_num_threads(threads);
                // A fresh B has no packed rows; asked twice, a real one has.
                SparsePtr fresh_b = random_matrix(n, complex, SPARSE_PROP_GENERAL, 41 + complex);
                if (packed && !complex) {
                    sparse_packed_real(fresh_b.get());
                    ASSERT_NE(sparse_packed_real(fresh_b.get()), nullptr);
                }
                SparsePtr C = complex ? make_complex(n, n) : make_real(n, n);
                ASSERT_EQ(complex ? sp_multiply_complex(A.get(), fresh_b.get(), C.get())
                                  : sp_multiply_real(A.get(), fresh_b.get(), C.get()),
                          0);
                ASSERT_EQ(sp_end_construction(C.get()), 0);
                uint64_t total = 0, mismatched = 0;
                for (uint64_t i = 0; i < n; ++i) {
                    ProductRow got = stored_row(C.get(), i, complex);
                    total += got.columns.size();
                    // Rows that differ are counted and reported once, which keeps a failure from
                    // printing thousands of lines.
                    mismatched += got.columns != want[i].columns ||
                                  !same_bits(got.re, want[i].re) ||
                                  (complex && !same_bits(got.im, want[i].im));
                }
                EXPECT_EQ(mismatched, 0u);
                EXPECT_EQ(sp_get_property(C.get(), SPARSE_PROP_NONZEROS), total);
            }
    }
    mkl::mkl_set_num_threads(threads_before);
}

// A product of 2 * 10^6 columns: rows touching few columns take them sorted,
// a row touching many reads them off its marks in order; both ascending and
// equal to the serial sums, and the marks left clear for the next row.
TEST(SparseProducts, WideProductsOrderTheirColumnsEitherWay) {
    // Few rows keep the test quick, while the width makes a scan over all columns costly for a row
    // that touches only a handful.
    const uint64_t n = 40, wide = 2000000;
    std::mt19937_64 gen(7);
    std::uniform_int_distribution<uint64_t> col(0, wide - 1), inner(0, n - 1);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<uint64_t> ar, ac, br, bc;
    std::vector<double> av, bv;
    for (uint64_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            ar.push_back(i);
            ac.push_back(inner(gen));
            av.push_back(value(gen));
        }
    // Row 0 of B is dense enough that every row of A reaching it touches
    // some 30000 columns; the others hold a handful each.
    for (uint64_t l = 0; l < n; ++l)
        for (uint64_t k = l == 0 ? 30000 : 5; k > 0; --k) {
            br.push_back(l);
            bc.push_back(col(gen));
            bv.push_back(value(gen));
        }
    SparsePtr A = make_real(n, n), B = make_real(n, wide), C = make_real(n, wide);
    ASSERT_EQ(
        sp_insert_entries_index_real(A.get(), ar.size(), av.data(), ar.data(), ac.data(), 221), 0);
    ASSERT_EQ(
        sp_insert_entries_index_real(B.get(), br.size(), bv.data(), br.data(), bc.data(), 221), 0);
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    ASSERT_EQ(sp_end_construction(B.get()), 0);
    ASSERT_EQ(sp_multiply_real(A.get(), B.get(), C.get()), 0);
    ASSERT_EQ(sp_end_construction(C.get()), 0);
    uint64_t dense_rows = 0;
    for (uint64_t i = 0; i < n; ++i) {
        ProductRow want = reference_row(A.get(), B.get(), i, false);
        ProductRow got = stored_row(C.get(), i, false);
        // 10000 separates the two kinds clearly: a row of A reaching only short rows of B touches
        // at most 3 * 5 = 15 columns.
        dense_rows += want.columns.size() > 10000;
        EXPECT_EQ(got.columns, want.columns) << i;
        EXPECT_TRUE(same_bits(got.re, want.re)) << i;
    }
    // Both kinds of row have to occur. If every row were dense, or none, one way of ordering the
    // columns would go unchecked.
    EXPECT_GT(dense_rows, 0u);
    EXPECT_LT(dense_rows, n);
}

// A product of some 2 * 10^6 entries (several chunks of placed rows per
// thread) with one row larger than a chunk: every
// row holds the serial sums to the bit on one thread and on four, with the
// capacity of the columns it touched (a sum that cancels is not stored but
// keeps its slot, as a row grown to its touched columns keeps it); then rows
// set afterwards grow out of their places and the result is copied and
// freed.
TEST(SparseProducts, ProductRowsPlacedInChunksAreTheSerialSums) {
    const int threads_before = mkl::mkl_get_max_threads();
    const uint64_t n = 3000, wide = 1000000;
    std::mt19937_64 gen(17);
    std::vector<uint64_t> ar, ac, br, bc;
    std::vector<double> av, bv;
    for (uint64_t i = 0; i < n; ++i)
        for (int k = 0; k < 8; ++k) {
            ar.push_back(i);
            // Only row 5 of A reaches row 0 of B, the huge one. The other draws give columns 1 to
            // n - 1, so exactly one product row is oversized.
            ac.push_back(i == 5 && k == 0 ? 0 : 1 + gen() % (n - 1));
            // The draw is made signed before the subtraction, which would wrap around in unsigned
            // arithmetic. Integers from -8 to 8 times quarters from -1 to 1 are exact, so sums do
            // cancel to zero and the difference between touched and stored columns is exercised.
            av.push_back(double(int64_t(gen() % 17) - 8));
        }
    for (uint64_t l = 0; l < n; ++l)
        for (uint64_t k = l == 0 ? 600000 : 90; k > 0; --k) {
            br.push_back(l);
            bc.push_back(gen() % wide);
            bv.push_back(double(int64_t(gen() % 9) - 4) / 4.0);
        }
    SparsePtr A = make_real(n, n), B = make_real(n, wide);
    ASSERT_EQ(
        sp_insert_entries_index_real(A.get(), ar.size(), av.data(), ar.data(), ac.data(), 221), 0);
    ASSERT_EQ(
        sp_insert_entries_index_real(B.get(), br.size(), bv.data(), br.data(), bc.data(), 221), 0);
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    ASSERT_EQ(sp_end_construction(B.get()), 0);
    std::vector<ProductRow> want(n);
    // Counts the distinct columns each row reaches, including those whose sum turns out to be
    // zero. It can therefore exceed the length of the reference row.
    std::vector<uint64_t> touched(n);
    for (uint64_t i = 0; i < n; ++i) {
        want[i] = reference_row(A.get(), B.get(), i, false);
        std::vector<uint64_t> cols;
        const sparseRowReal* a = real_row(A->table, i);
        for (uint64_t e = 0; e < a->count; ++e) {
            const sparseRowReal* b = real_row(B->table, a->columns[e]);
            cols.insert(cols.end(), b->columns, b->columns + b->count);
        }
        // unique removes only neighbouring duplicates, so the columns must be sorted first.
        std::sort(cols.begin(), cols.end());
        touched[i] = uint64_t(std::unique(cols.begin(), cols.end()) - cols.begin());
    }
    // 4194304 / 16 = 262144 entries. If row 5 were no longer than this, the case of the oversized
    // row would not be covered.
    ASSERT_GT(want[5].columns.size(), (uint64_t(4) << 20) / 16);
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        mkl::mkl_set_num_threads(threads);
        SparsePtr C = make_real(n, wide);
        ASSERT_EQ(sp_multiply_real(A.get(), B.get(), C.get()), 0);
        ASSERT_EQ(sp_end_construction(C.get()), 0);
        uint64_t total = 0, mismatched = 0, capacities = 0;
        for (uint64_t i = 0; i < n; ++i) {
            ProductRow got = stored_row(C.get(), i, false);
            total += got.columns.size();
            mismatched += got.columns != want[i].columns || !same_bits(got.re, want[i].re);
            capacities += real_row(C->table, i)->capacity != touched[i];
        }
        EXPECT_EQ(mismatched, 0u);
        EXPECT_EQ(capacities, 0u);
        EXPECT_EQ(sp_get_property(C.get(), SPARSE_PROP_NONZEROS), total);
        // More than 2097152 stored entries are needed for the placed rows to fill several chunks.
        ASSERT_GT(total, uint64_t(2) << 20);
        // Rows grown after the product, then a copy; both freed.
        for (uint64_t i : {uint64_t(0), uint64_t(5), n - 1})
            for (uint64_t j = 0; j < 40; ++j)
                ASSERT_EQ(sp_set_entry_real(C.get(), 221, i, j * 997 % wide, 1.5), 0);
        SparsePtr D(sparse_duplicate(C.get()));
        ASSERT_NE(D, nullptr);
        // Row 5 is the one to compare because it is both the largest and changed since the
        // product.
        EXPECT_EQ(row_of(D.get(), 5), row_of(C.get(), 5));
    }
    mkl::mkl_set_num_threads(threads_before);
}

// Products on either side of 2^18 columns, where rows stop listing their
// columns as they come and read them only off their marks: from B's row lists
// and its packed rows, every row holds the serial sums in ascending columns,
// the first and last columns included; a row whose sums all cancel stores
// nothing and leaves no mark or sum behind for the rows after it.
TEST(SparseProducts, RowsReadOffTheirMarksAtEveryWidth) {
    const uint64_t n = 40;
    // Exactly 2^18, one column more, and a width well past the limit, so both sides of the switch
    // and the switch itself are covered.
    for (uint64_t wide : {uint64_t(1) << 18, (uint64_t(1) << 18) + 1, uint64_t(300000)}) {
        SCOPED_TRACE(wide);
        std::mt19937_64 gen(wide);
        // Inner indices start at 3, which reserves rows 0 to 2 of B for the special rows 0 and 1
        // of A.
        std::uniform_int_distribution<uint64_t> col(0, wide - 1), inner(3, n - 1);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        std::vector<uint64_t> ar, ac, br, bc;
        std::vector<double> av, bv;
        auto a_entry = [&](uint64_t i, uint64_t l, double v) {
            ar.push_back(i);
            ac.push_back(l);
            av.push_back(v);
        };
        auto b_entry = [&](uint64_t l, uint64_t j, double v) {
            br.push_back(l);
            bc.push_back(j);
            bv.push_back(v);
        };
        // Row 0 of A reaches rows 1 and 2 of B, which cancel; row 1 reaches
        // row 0 (3000 columns) and row 3; the others a few short rows.
        a_entry(0, 1, 0.5);
        a_entry(0, 2, 0.5);
        a_entry(1, 0, value(gen));
        a_entry(1, 3, value(gen));
        for (uint64_t i = 2; i < n; ++i)
            for (int k = 0; k < 3; ++k) a_entry(i, inner(gen), value(gen));
        // The cancelling row touches the first, last and middle columns and the two neighbours on
        // either side of 4096. Any mark or sum left behind there would show in the rows that
        // follow.
        for (uint64_t j : {uint64_t(0), wide - 1, wide / 2, uint64_t(4095), uint64_t(4096)}) {
            const double v = value(gen);
            b_entry(1, j, v);
            b_entry(2, j, -v);
        }
        for (int k = 0; k < 3000; ++k) b_entry(0, col(gen), value(gen));
        for (uint64_t l = 3; l < n; ++l) {
            // Odd rows of B hold the first column and even ones the last, so both ends of the
            // range turn up in products that do store entries.
            b_entry(l, l % 2 ? 0 : wide - 1, value(gen));
            for (int k = 0; k < 4; ++k) b_entry(l, col(gen), value(gen));
        }
        SparsePtr A = make_real(n, n), B = make_real(n, wide);
        ASSERT_EQ(
            sp_insert_entries_index_real(A.get(), ar.size(), av.data(), ar.data(), ac.data(), 221),
            0);
        ASSERT_EQ(
            sp_insert_entries_index_real(B.get(), br.size(), bv.data(), br.data(), bc.data(), 221),
            0);
        ASSERT_EQ(sp_end_construction(A.get()), 0);
        ASSERT_EQ(sp_end_construction(B.get()), 0);
        std::vector<ProductRow> want(n);
        for (uint64_t i = 0; i < n; ++i) want[i] = reference_row(A.get(), B.get(), i, false);
        // Confirms that row 0 really cancels completely; without that the check for leftovers
        // would test nothing.
        ASSERT_TRUE(want[0].columns.empty());
        // The pass over the row lists has to come first, because both passes share B and the
        // packed rows are made on it in the second.
        for (bool packed : {false, true}) {
            SCOPED_TRACE(packed ? "B's packed rows" : "B's row lists");
            if (packed) {
                sparse_packed_real(B.get());
                ASSERT_NE(sparse_packed_real(B.get()), nullptr);
            }
            SparsePtr C = make_real(n, wide);
            ASSERT_EQ(sp_multiply_real(A.get(), B.get(), C.get()), 0);
            ASSERT_EQ(sp_end_construction(C.get()), 0);
            uint64_t total = 0;
            for (uint64_t i = 0; i < n; ++i) {
                ProductRow got = stored_row(C.get(), i, false);
                total += got.columns.size();
                EXPECT_EQ(got.columns, want[i].columns) << i;
                EXPECT_TRUE(same_bits(got.re, want[i].re)) << i;
            }
            EXPECT_EQ(sp_get_property(C.get(), SPARSE_PROP_NONZEROS), total);
        }
    }
}
