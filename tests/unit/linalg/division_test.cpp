// The "/" operator and its kernels: the Crout, blocked LU and Cholesky
// kernels on small exact cases, the LAPACK wrappers, and op_div on the
// operand stack (method switches, determinants, trapping, borrowed
// operands, the type dispatch and its errors).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "errors.h"
#include "linalg.h"
#include "linalg_fixture.h"
#include "mkl_lapack.h"
#include "ndarray.h"

using namespace la;

namespace {

// Puts 0x7FFFFFFF in the high word, which sets every exponent bit and makes the value a NaN, and
// the code in the low word: code 41 gives 0x7FFFFFFF00000029. A NaN compares unequal even to
// itself, so the tests match such results through their bits (inl.u) and not as doubles.
constexpr uint64_t missing_bits(uint32_t code) {
    return (uint64_t{0x7FFFFFFF} << 32) | code;
}

// Asking for a new context keeps the recorded determinant, the tolerances and the trap word of one
// solve from reaching the next.
std::unique_ptr<ExecContext> new_context() {
    return std::make_unique<ExecContext>();
}

// Runs left / right; the result stays in s[1].
int divide(Stack& s, ExecContext* ctx, const ValueDescriptor& left, const ValueDescriptor& right) {
    // The left operand goes in first, so it lands in s[1] and the divisor above it in s[2]. The
    // operator solves right * x = left, which is why the solving tests pass b first and A second.
    s.push(left);
    s.push(right);
    const int r = op_div(nullptr, ctx, s.data(), nullptr, s.top);
    // A positive return is the new top of the stack, a negative one an error code. After an error
    // top falls to 0 although the slots can still hold operands that own memory; the dispatch test
    // frees those itself.
    s.top = r > 0 ? r : 0;
    return r;
}

// A well-conditioned n x k matrix, row-major.
std::vector<double> test_matrix(int64_t n, int64_t k, uint64_t seed) {
    auto a = random_values(n * k, seed);
    // Entry (i, i) of a row-major matrix with k columns sits at i * k + i. The loop stops at the
    // shorter side: for a tall least-squares matrix, i = k would already address a column of the
    // following row.
    for (int64_t i = 0; i < n && i < k; ++i) a[i * k + i] += 4.0;
    return a;
}

// The determinant by elimination in long double.
double reference_det(std::vector<double> a, int64_t n) {
    // Works on a copy, so the caller's matrix survives for later checks. The result is the product
    // of the pivots with the sign flipped at each row exchange: [[0, 1], [1, 0]] needs one
    // exchange, both pivots are then 1, and the result is -1. The input must be nonsingular, since
    // each pivot divides the entries below it.
    std::vector<long double> m(a.begin(), a.end());
    long double det = 1;
    for (int64_t j = 0; j < n; ++j) {
        int64_t p = j;
        for (int64_t i = j + 1; i < n; ++i)
            if (std::fabs((double)m[i * n + j]) > std::fabs((double)m[p * n + j])) p = i;
        if (p != j) {
            for (int64_t c = 0; c < n; ++c) std::swap(m[j * n + c], m[p * n + c]);
            det = -det;
        }
        det *= m[j * n + j];
        for (int64_t i = j + 1; i < n; ++i) {
            // The factor is taken before the inner loop because that loop starts at c = j and
            // overwrites the very element the factor is formed from.
            const long double f = m[i * n + j] / m[j * n + j];
            for (int64_t c = j; c < n; ++c) m[i * n + c] -= f * m[j * n + c];
        }
    }
    return static_cast<double>(det);
}

} // namespace

// ---- Crout kernels ----

TEST(CroutKernel, PivotingFollowsTheLargestMagnitudeAndTheSignOfTheSwaps) {
    double det = 0;
    uint32_t flag = 7;
    uint64_t perm[3];
    // [[0, 1], [1, 0]]: one swap, determinant -1.
    double a[] = {0, 1, 1, 0};
    // Column 0 is (0, 1), so row 1 becomes the first pivot and perm[0] is 1: the permutation
    // counts rows from 0. The flag was set to 7 beforehand, so reading 0 afterwards shows that the
    // kernel wrote it.
    EXPECT_EQ(crout_lu(a, perm, 2, 1, &det, &flag, 0.0), 0);
    EXPECT_EQ(det, -1.0);
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(perm[0], 1u);
    // Equal magnitudes: the upper row stays the pivot.
    double tie[] = {2, -2, 1, 3}; // column-major: column 0 is (2, -2)
    // The matrix is [[2, 1], [-2, 3]]. With 2 as the pivot the multiplier is -1 and the second
    // pivot 3 + 1 = 4, giving 8. Pivoting on -2 would end in the same determinant, so perm[0] is
    // what reveals the choice.
    ASSERT_EQ(crout_lu(tie, perm, 2, 1, &det, &flag, 0.0), 0);
    EXPECT_EQ(perm[0], 0u);
    EXPECT_EQ(det, 2.0 * 4.0);
    // Without pivoting a zero leading element fails a positive tolerance
    // and reports that pivot's magnitude.
    double z[] = {0, 1, 1, 0};
    EXPECT_EQ(crout_lu(z, perm, 2, 0, &det, &flag, 1e-12), 1);
    // Compared as bits because a plain comparison takes -0.0 and +0.0 for equal.
    EXPECT_EQ(bits_of(det), bits_of(0.0));
}

// At order 1 a zero element is a success with determinant 0, while a NaN returns -1. Order 0
// accepts a null matrix and yields the empty product, 1. The outputs start from values other than
// the expected ones, so a kernel that left them alone would be noticed.
TEST(CroutKernel, OrderOneAndOrderZero) {
    double det = 5;
    uint32_t flag = 1;
    uint64_t perm[1] = {9};
    double zero[] = {0.0};
    EXPECT_EQ(crout_lu(zero, perm, 1, 1, &det, &flag, 1.0), 0) << "no tolerance test at n = 1";
    EXPECT_EQ(det, 0.0);
    EXPECT_EQ(perm[0], 0u);
    double nan[] = {std::nan("")};
    EXPECT_EQ(crout_lu(nan, perm, 1, 1, &det, &flag, 0.0), -1);
    EXPECT_EQ(crout_lu(nullptr, perm, 0, 1, &det, &flag, 0.0), 0);
    EXPECT_EQ(det, 1.0);
    EXPECT_EQ(flag, 0u);
}

TEST(CroutKernel, SolvesAgainstTheReferenceWithTheDeterminant) {
    for (int64_t n : {2, 7, 25}) {
        SCOPED_TRACE(n);
        const auto A = test_matrix(n, n, 10 + n);
        const auto x = random_values(n * 3, 20 + n);
        const auto b = reference_product(A, x, n, n, 3);
        std::vector<double> colmajor(n * n), rhs(n * 3), sol(n * 3);
        // The Crout kernels read column-major storage while the helpers build row-major, so A and
        // b are transposed on the way in and the solution on the way out. A itself stays
        // unfactored for the reference determinant.
        transpose_real(A.data(), n, n, colmajor.data());
        transpose_real(b.data(), n, 3, rhs.data());
        std::vector<uint64_t> perm(n);
        double det;
        uint32_t flag;
        // Factoring replaces the matrix by its factors, and crout_solve needs both those and perm.
        // A failure therefore has to stop the test before the solve.
        ASSERT_EQ(crout_lu(colmajor.data(), perm.data(), n, 1, &det, &flag, 0.0), 0);
        EXPECT_NEAR(det, reference_det(A, n), 1e-12 * std::fabs(det));
        crout_solve(colmajor.data(), rhs.data(), sol.data(), perm.data(), n, 3);
        std::vector<double> got(n * 3);
        transpose_real(sol.data(), 3, n, got.data());
        expect_close(got.data(), x, 1e-13);
    }
}

// ---- Blocked LU ----

TEST(BlockedLu, SmallExactCases) {
    int64_t piv[2];
    double a1[] = {1, 2, 3, 4}, b1[] = {5, 6};
    // The system is row-major: x + 2y = 5 and 3x + 4y = 6 give x = -4 and y = 4.5, which replace
    // b. Pivot positions count from 0.
    ASSERT_EQ(lu_solve_blocked(a1, b1, 2, piv, 16), 0);
    EXPECT_EQ(b1[0], -4.0);
    EXPECT_EQ(b1[1], 4.5);
    EXPECT_EQ(piv[0], 1);
    EXPECT_EQ(piv[1], 1);
    // The bits of this result fix the order of the operations.
    double a2[] = {1, 3, 2, 4}, b2[] = {1, 1};
    // Exact arithmetic gives (-0.5, 0.5). Elimination that starts from 1, 2 or 4 divides by powers
    // of two here and returns these halves exactly; starting from 3 brings in thirds, which round.
    // Another choice of pivot would thus change the last digits.
    ASSERT_EQ(lu_solve_blocked(a2, b2, 2, piv, 16), 0);
    EXPECT_EQ(b2[0], -0.49999999999999983);
    EXPECT_EQ(b2[1], 0.4999999999999999);
    // Singular: status 1, b untouched.
    double a3[] = {1, 2, 2, 4}, b3[] = {7, 8};
    EXPECT_EQ(lu_solve_blocked(a3, b3, 2, piv, 16), 1);
    EXPECT_EQ(b3[0], 7.0);
    EXPECT_EQ(b3[1], 8.0);
    // i x = 1 as the real system of order 2 gives x = -i.
    double a4[] = {0, -1, 1, 0}, b4[] = {1, 0};
    // A complex number a + bi enters as [[a, -b], [b, a]], and the solution comes back as the pair
    // (real part, imaginary part).
    ASSERT_EQ(lu_solve_blocked(a4, b4, 2, piv, 16), 0);
    EXPECT_EQ(b4[0], 0.0);
    EXPECT_EQ(b4[1], -1.0);
    EXPECT_EQ(lu_solve_blocked(nullptr, nullptr, 0, piv, 16), 0);
    // The tie of the pivot search keeps the earlier row.
    double t[] = {2, -2, 1, 3};
    // The factorization alone reports success with a negative value, where the solver returns 0.
    // It works on column-major storage: the multiplier -2 / 2 = -1 replaces t[1], and 3 - (-1) * 1
    // = 4 replaces t[3].
    EXPECT_LT(lu_factor_blocked(t, 2, piv, 16), 0);
    EXPECT_EQ(std::vector<double>(t, t + 4), (std::vector<double>{2, -1, 1, 4}));
    EXPECT_EQ(piv[0], 0);
}

TEST(BlockedLu, OneAndTwoColumnBlocksSolveToWorkingAccuracy) {
    // With a block width of 16 these orders split into 16, 16 + 2 and 16 + 16 + 8 columns, so a
    // full block, a short remainder and several blocks are all exercised.
    for (int64_t n : {16, 18, 40}) {
        SCOPED_TRACE(n);
        auto A = test_matrix(n, n, 30 + n);
        const auto x = random_values(n, 40 + n);
        auto b = reference_product(A, x, n, n, 1);
        std::vector<int64_t> piv(n);
        ASSERT_EQ(lu_solve_blocked(A.data(), b.data(), n, piv.data(), 16), 0);
        expect_close(b.data(), x, 1e-13);
    }
}

// ---- Cholesky kernels ----

TEST(CholeskyKernel, FactorSolveAndTolerance) {
    auto ctx = new_context();
    // A = L L' with L = [[2, 0], [1, 3]]: A = [[4, 2], [2, 10]], det 36.
    double a[] = {4, -99, 2, 10}; // the upper triangle is not read
    // The factor replaces the lower triangle: sqrt(4) = 2, 2 / 2 = 1, sqrt(10 - 1 * 1) = 3. The
    // determinant is the squared product of the diagonal, (2 * 3)^2 = 36. The -99 must come
    // through unwritten as well as unread.
    ASSERT_EQ(chol_factor_own(ctx.get(), a, 2), 0);
    EXPECT_EQ(a[0], 2.0);
    EXPECT_EQ(a[2], 1.0);
    EXPECT_EQ(a[3], 3.0);
    EXPECT_EQ(a[1], -99.0);
    EXPECT_EQ(ctx->last_determinant.real, 36.0);
    // x = (1, -2), (3, 0) as two columns: b = A x.
    double b[] = {4 * 1 + 2 * -2.0, 12, 2 * 1 + 10 * -2.0, 6}, work[2];
    // Right-hand sides are the columns of a row-major b, which the solution overwrites. For the
    // first, (0, -18), the forward step gives (0, -6) and the backward step (1, -2). The work
    // array has one element per row.
    chol_solve_own(a, 2, b, 2, work);
    EXPECT_EQ(std::vector<double>(b, b + 4), (std::vector<double>{1, 3, -2, 0}));

    ctx->chol_tol = 1e-3;
    double semi[] = {1, 1, 1, 1};
    // The second pivot is 1 - 1 * 1 = 0, which does not pass the tolerance of 1e-3. The context is
    // reused on purpose here: it still holds the 36 of the first factorization, which must
    // survive.
    EXPECT_EQ(chol_factor_own(ctx.get(), semi, 2), 1);
    EXPECT_EQ(ctx->last_determinant.real, 36.0) << "a failure leaves the determinant";
    // Order 1: a negative element gives NaN, a missing value fails.
    double neg[] = {-4};
    // Status 0 does not promise a usable factor at order 1: the square root of -4 is a NaN and
    // still counts as success. A missing value, itself a NaN, is reported with status 1.
    EXPECT_EQ(chol_factor_own(ctx.get(), neg, 1), 0);
    EXPECT_TRUE(std::isnan(neg[0]));
    double miss[] = {opt::from_bits(missing_bits(7))};
    EXPECT_EQ(chol_factor_own(ctx.get(), miss, 1), 1);
}

TEST(CholeskyKernel, DaxpyStrides) {
    double y[] = {1, 1, 1, 1, 1};
    const double x[] = {1, 2, 3, 4, 5};
    // The scale factor is the last argument, and y[i] gains 2.0 * x[i]: the last element becomes 1
    // + 2 * 5 = 11.
    blas_daxpy(5, x, 1, y, 1, 2.0);
    EXPECT_EQ(std::vector<double>(y, y + 5), (std::vector<double>{3, 5, 7, 9, 11}));
    double z[] = {0, 0, 0};
    blas_daxpy(3, x, -1, z, 1, 1.0); // a negative stride starts at the far end
    EXPECT_EQ(std::vector<double>(z, z + 3), (std::vector<double>{3, 2, 1}));
    blas_daxpy(3, x, 1, z, 1, -0.0);
    EXPECT_EQ(z[0], 3.0);
}

// ---- LAPACK layer ----

TEST(LapackLayer, PivotsAreWidenedAndBigCountsRefused) {
    const mkl::MKL_INT n = 3, one = 1;
    mkl::MKL_INT info = -5, piv[3] = {-1, -1, -1};
    double a[] = {0, 0, 4, 1, 0, 0, 0, 2, 0}; // column-major [[0 1 0], [0 0 2], [4 0 0]]
    double b[] = {3, 4, 8};
    // The rows read x1 = 3, 2 * x2 = 4 and 4 * x0 = 8, hence (2, 3, 2). The zero in the top left
    // corner forces an exchange with the third row. LAPACK counts rows from 1, so piv[0] is 3,
    // whereas the Crout and blocked kernels count from 0.
    ASSERT_EQ(mkl::dgesv(&n, &one, a, &n, piv, b, &n, &info), mkl::BLAS_OK);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(std::vector<double>(b, b + 3), (std::vector<double>{2, 3, 2}));
    EXPECT_EQ(piv[0], 3);
    EXPECT_GE(piv[1], 1);
    EXPECT_LE(piv[2], 3);
    // 2^31 = 2147483648 is one more than a signed 32-bit integer holds. The matrix pointers passed
    // with it are null, so the refusal has to come before any element is touched, whether the
    // order or the number of right-hand sides is too large.
    const mkl::MKL_INT big = mkl::MKL_INT{1} << 31;
    EXPECT_EQ(mkl::dgesv(&big, &one, nullptr, &big, nullptr, nullptr, &big, &info),
              mkl::BLAS_COUNT_TOO_LARGE);
    EXPECT_EQ(mkl::dposv("U", &n, &big, nullptr, &n, nullptr, &n, &info),
              mkl::BLAS_COUNT_TOO_LARGE);
    EXPECT_EQ(mkl::dposv("X", &n, &one, nullptr, &n, nullptr, &n, &info), mkl::BLAS_BAD_ARGUMENT);
}

// ---- The operator ----

TEST(DivisionOperator, SquareSolvesOnBothSidesOfTheSwitchesAndTheirDeterminants) {
    // One right-hand side: Crout to order 25, dgesv (no determinant) from 26;
    // several: Crout below 400 elements, dgesv from 400; both record it.
    const struct {
        // For n = 20, the columns m = 19 and m = 20 give b 380 and 400 elements, one case on each
        // side of the second switch. A has 400 elements in both, so it is the size of b that
        // decides.
        int64_t n, m;
        bool records;
    } cases[] = {{3, 1, true},   {25, 1, true},  {26, 1, false}, {40, 1, false},
                 {20, 19, true}, {20, 20, true}, {30, 25, true}, {4, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " x " + std::to_string(c.m));
        const auto A = test_matrix(c.n, c.n, 50 + c.n);
        const auto x = random_values(c.n * c.m, 60 + c.m);
        const auto b = reference_product(A, x, c.n, c.n, c.m);
        auto ctx = new_context();
        // Planted values tell the roads apart: one that records must replace both fields, the
        // other must leave the 123.
        ctx->last_determinant.real = 123.0;
        ctx->last_determinant.is_complex = 1;
        Stack s;
        ASSERT_EQ(divide(s, ctx.get(), matrix(c.n, c.m, b), matrix(c.n, c.n, A)), 1);
        EXPECT_EQ(s[1].rows, c.n);
        EXPECT_EQ(s[1].cols, c.m);
        EXPECT_EQ(s[1].count, uint64_t(c.n * c.m));
        EXPECT_EQ(type_code(&s[1]), uint32_t(MAT));
        expect_close(data_of(s[1]), x, 1e-12);
        if (c.records) {
            EXPECT_NEAR(ctx->last_determinant.real, reference_det(A, c.n),
                        1e-11 * std::fabs(ctx->last_determinant.real));
            EXPECT_EQ(ctx->last_determinant.is_complex, 0u);
        } else {
            EXPECT_EQ(ctx->last_determinant.real, 123.0);
        }
    }
}

TEST(DivisionOperator, SingularSystemsRaiseOrTrap) {
    // Exactly singular on every road; a near-singular one fails only with a
    // positive Crout tolerance.
    const std::vector<double> sing3 = {1, 2, 3, 2, 4, 6, 1, 0, 1};
    std::vector<double> sing30(30 * 30, 1.0);
    const struct {
        int64_t n, m;
        std::vector<double> a;
        double tol;
    } cases[] = {{3, 1, sing3, 0.0},
                 {3, 2, sing3, 0.0},
                 {30, 1, sing30, 0.0},
                 {30, 20, sing30, 0.0},
                 {2, 1, {1, 1, 1, 1 + 1e-9}, 1e-6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " x " + std::to_string(c.m));
        std::vector<double> b(c.n * c.m, 1.0);
        for (uint32_t trap : {0u, 1u}) {
            auto ctx = new_context();
            ctx->crout_tol = c.tol;
            ctx->trap = trap;
            Stack s;
            const int r = divide(s, ctx.get(), matrix(c.n, c.m, b), matrix(c.n, c.n, c.a));
            // With bit 0 of the trap word set, the failure turns from the error code into an
            // ordinary result: a scalar holding the missing value of code 41.
            if (!trap) {
                EXPECT_EQ(r, -48);
            } else {
                ASSERT_EQ(r, 1);
                EXPECT_EQ(type_code(&s[1]), uint32_t(SCALAR));
                EXPECT_EQ(s[1].inl.u, missing_bits(41));
            }
        }
    }
    // The same near-singular system is solved with tolerance 0.
    auto ctx = new_context();
    Stack s;
    // The solution is (1, 1). The condition number is about 4e9, and multiplied by the double
    // epsilon of 2.2e-16 it allows errors near 1e-6, hence the loose bound.
    ASSERT_EQ(divide(s, ctx.get(), matrix(2, 1, {2, 2 + 1e-9}), matrix(2, 2, {1, 1, 1, 1 + 1e-9})),
              1);
    EXPECT_NEAR(data_of(s[1])[0], 1.0, 1e-6);
    EXPECT_NEAR(data_of(s[1])[1], 1.0, 1e-6);
}

TEST(DivisionOperator, LeastSquaresAgainstTheNormalEquations) {
    // Own Cholesky to k = 34, dposv from 35; consistent systems give x back.
    for (int64_t k : {1, 3, 34, 35}) {
        for (int64_t m : {1, 2}) {
            SCOPED_TRACE(std::to_string(k) + " unknowns, " + std::to_string(m) + " columns");
            // Six equations more than unknowns. Because b is formed as A * x the residual can be
            // zero, so the least-squares solution is x itself and needs no separate reference.
            const int64_t n = k + 6;
            const auto A = test_matrix(n, k, 70 + k);
            const auto x = random_values(k * m, 80 + m);
            const auto b = reference_product(A, x, n, k, m);
            auto ctx = new_context();
            Stack s;
            ASSERT_EQ(divide(s, ctx.get(), matrix(n, m, b), matrix(n, k, A)), 1);
            EXPECT_EQ(s[1].rows, k);
            EXPECT_EQ(s[1].cols, m);
            expect_close(data_of(s[1]), x, 1e-11);
            // The determinant is that of A'A.
            std::vector<double> At(k * n);
            transpose_real(A.data(), n, k, At.data());
            // The product of the k x n transpose and the n x k matrix is the k x k matrix A'A.
            // Forming it squares the condition number, so the bounds in this test are wider than
            // those for square systems.
            const double det = reference_det(reference_product(At, A, k, n, k), k);
            EXPECT_NEAR(ctx->last_determinant.real, det, 1e-9 * std::fabs(det));
        }
    }
}

TEST(DivisionOperator, LeastSquaresFailuresAndMissingValuesAsZero) {
    // Rank deficient (two equal columns), on both sides of the switch.
    for (int64_t k : {2, 36}) {
        const int64_t n = k + 2;
        auto A = test_matrix(n, k, 90 + k);
        // Equal columns give A'A two equal rows, so its second pivot is zero apart from rounding.
        // The trapped result carries code 40 here, not the 41 of a singular square system.
        for (int64_t i = 0; i < n; ++i) A[i * k + 1] = A[i * k];
        for (uint32_t trap : {0u, 1u}) {
            auto ctx = new_context();
            ctx->trap = trap;
            ctx->chol_tol = 1e-10;
            Stack s;
            const int r =
                divide(s, ctx.get(), matrix(n, 1, std::vector<double>(n, 1.0)), matrix(n, k, A));
            if (!trap) {
                EXPECT_EQ(r, -121);
            } else {
                ASSERT_EQ(r, 1);
                EXPECT_EQ(s[1].inl.u, missing_bits(40));
            }
        }
    }
    // Fewer equations than unknowns, real and complex: refused even where
    // rounding keeps every pivot of A'A nonzero.
    for (bool complex : {false, true}) {
        auto ctx2 = new_context();
        ctx2->trap = 1;
        auto A = random_values(complex ? 12 : 6, 95);
        Stack s2;
        // With 2 equations for 3 unknowns A'A has rank 2 at most. The trap covers the real case
        // only: the complex one returns -121 although bit 0 is set.
        EXPECT_EQ(divide(s2, ctx2.get(), matrix(2, 1, {1, 2}), matrix(2, 3, A, complex)),
                  complex ? -121 : 1);
        if (!complex) {
            EXPECT_EQ(s2[1].inl.u, missing_bits(40));
        }
    }
    // Bit 1 of the trap word reads missing elements as 0.
    const double miss = opt::from_bits(missing_bits(3));
    // Only bit 1 is set, so a failed solve would still come back as an error code and stop at the
    // assertion.
    auto ctx = new_context();
    ctx->trap = 2;
    Stack s;
    ASSERT_EQ(divide(s, ctx.get(), matrix(3, 1, {1, miss, 2}), matrix(3, 2, {1, 0, miss, 1, 1, 1})),
              1);
    // The same as b = (1, 0, 2) with A = [1 0, 0 1, 1 1]: A'A = [2 1, 1 2],
    // A'b = (3, 2), x = (4/3, 1/3).
    EXPECT_NEAR(data_of(s[1])[0], 4.0 / 3.0, 1e-15);
    EXPECT_NEAR(data_of(s[1])[1], 1.0 / 3.0, 1e-15);
}

TEST(DivisionOperator, ComplexSolvesAgainstTheReference) {
    // Square with one and several right-hand sides, least squares, with
    // either operand real.
    const struct {
        int64_t n, k, m;
        bool a_complex, b_complex;
    } cases[] = {{4, 4, 1, true, true},  {9, 9, 1, true, false}, {3, 3, 1, false, true},
                 {5, 5, 3, true, true},  {5, 5, 2, false, true}, {6, 3, 1, true, true},
                 {6, 3, 2, true, false}, {6, 3, 1, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + "x" + std::to_string(c.k) + " rhs " +
                     std::to_string(c.m));
        auto A = test_matrix(c.n, c.k, 100 + c.n);
        if (c.a_complex) {
            // A complex matrix is stored as its whole real block followed by its whole imaginary
            // block, so the imaginary parts are appended and not interleaved.
            const auto im = random_values(c.n * c.k, 110 + c.k);
            A.insert(A.end(), im.begin(), im.end());
        }
        auto x = random_values(c.k * c.m * 2, 120 + c.m);
        if (!c.a_complex && !c.b_complex) x.resize(c.k * c.m);
        // A consistent b (complex whenever x is).
        const auto b = reference_complex_product(A, x, c.a_complex, true, c.n, c.k, c.m);
        std::vector<double> bb = b;
        std::vector<double> want = x;
        if (!c.b_complex) {
            // A real b: solve for the real part alone against a real-only A.
            if (c.a_complex) continue;
            bb.resize(c.n * c.m);
        }
        auto ctx = new_context();
        Stack s;
        ASSERT_EQ(divide(s, ctx.get(), matrix(c.n, c.m, bb, c.b_complex),
                         matrix(c.n, c.k, A, c.a_complex)),
                  1);
        EXPECT_TRUE(value_is_complex(&s[1]));
        EXPECT_EQ(s[1].rows, c.k);
        EXPECT_EQ(s[1].cols, c.m);
        EXPECT_EQ(s[1].count, uint64_t(2 * c.k * c.m));
        expect_close(data_of(s[1]), want, 1e-11);
    }
}

TEST(DivisionOperator, ComplexAWithARealRightHandSide) {
    // (1 + i) x = 2 and 2i y = 4: x = 1 - i, y = -2i, on the embedding road
    // and on the complex LU road.
    for (int64_t m : {1, 2}) {
        auto ctx = new_context();
        Stack s;
        std::vector<double> b =
            m == 1 ? std::vector<double>{2, 4} : std::vector<double>{2, 0, 4, 0};
        // A is diag(1 + i, 2i), given as a real block and an imaginary block. For m = 2 the second
        // column of b is zero and the first is the same system as for m = 1.
        ASSERT_EQ(
            divide(s, ctx.get(), matrix(2, m, b), matrix(2, 2, {1, 0, 0, 0, 1, 0, 0, 2}, true)), 1);
        const double* d = data_of(s[1]);
        // The real block of the 2 x m result has 2 * m elements, so the imaginary part of d[j] is
        // at d[h + j]. The second unknown starts one row on, at d[m].
        const int64_t h = 2 * m;
        EXPECT_EQ(d[0], 1.0);
        EXPECT_EQ(d[h], -1.0);
        EXPECT_EQ(d[m], 0.0);
        EXPECT_EQ(d[h + m], -2.0);
    }
}

TEST(DivisionOperator, BorrowedOperandsAreLeftAlone) {
    // Owned by the test, lent to the slots: every road must copy first.
    const struct {
        // One right-hand side at orders 3 and 30 and several with 6 and 500 elements fall on both
        // sides of the two switches; 4 x 2 takes least squares, and the last two rows are complex.
        int64_t n, k, m;
        bool complex;
    } cases[] = {{3, 3, 1, false}, {30, 30, 1, false}, {3, 3, 2, false}, {25, 25, 20, false},
                 {4, 2, 1, false}, {3, 3, 1, true},    {3, 3, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + "x" + std::to_string(c.k) + " rhs " +
                     std::to_string(c.m) + (c.complex ? " complex" : ""));
        auto A = test_matrix(c.n, c.k, 130 + c.n);
        auto b = random_values(c.n * c.m, 140);
        if (c.complex) {
            auto im = random_values(c.n * c.k, 150);
            A.insert(A.end(), im.begin(), im.end());
            im = random_values(c.n * c.m, 160);
            b.insert(b.end(), im.begin(), im.end());
        }
        const auto A0 = A, b0 = b;
        ValueDescriptor va = matrix(c.n, c.k, {}, c.complex), vb = matrix(c.n, c.m, {}, c.complex);
        // The blocks that came with the descriptors are released before the pointers are
        // redirected to the vectors, or they would leak. The count is set from the vector, which
        // includes the imaginary block, and NOT_OWNED marks memory that belongs to the test and
        // must not be freed through the slot.
        free(va.data);
        free(vb.data);
        va.data = A.data();
        va.count = A.size();
        va.type |= tw::NOT_OWNED;
        vb.data = b.data();
        vb.count = b.size();
        vb.type |= tw::NOT_OWNED;
        auto ctx = new_context();
        Stack s;
        ASSERT_EQ(divide(s, ctx.get(), vb, va), 1);
        EXPECT_TRUE(value_owns_data(&s[1]));
        EXPECT_NE(s[1].data, b.data());
        EXPECT_EQ(A, A0);
        EXPECT_EQ(b, b0);
    }
}

TEST(DivisionOperator, ElementWiseCasesAndDispatchErrors) {
    auto ctx = new_context();
    {
        Stack s;
        ASSERT_EQ(divide(s, ctx.get(), scalar(6), scalar(3)), 1);
        EXPECT_EQ(s[1].inl.d, 2.0);
    }
    {
        // A 1x1 left by a row is element-wise; a 1 x 3 by a 1 x 3 is not.
        Stack s;
        ASSERT_EQ(divide(s, ctx.get(), matrix(1, 1, {12}), matrix(1, 3, {1, 2, 3})), 1);
        EXPECT_EQ(std::vector<double>(data_of(s[1]), data_of(s[1]) + 3),
                  (std::vector<double>{12, 6, 4}));
    }
    {
        Stack s;
        // Read as one equation in three unknowns, this ends in the same code as the other systems
        // with too few equations.
        EXPECT_EQ(divide(s, ctx.get(), matrix(1, 3, {1, 2, 3}), matrix(1, 3, {1, 2, 3})), -121);
    }
    ValueDescriptor sparse_empty{};
    // The descriptors flagged NOT_OWNED carry no data pointer. They exist for their type and
    // shape, so the dispatch has to reject them before it reads elements.
    sparse_empty.type = SPARSEMAT | tw::EMPTY | tw::NOT_OWNED;
    ValueDescriptor sparse{};
    sparse.type = SPARSEMAT | tw::NOT_OWNED;
    sparse.rows = 3;
    sparse.cols = 3;
    ValueDescriptor text{};
    text.type = STRING | tw::NOT_OWNED;
    ValueDescriptor target = matrix(2, 2, {1, 2, 3, 4});
    target.type |= tw::TARGET;
    ValueDescriptor array{};
    array.type = ARRAY | tw::NOT_OWNED;
    array.rows = 3;
    // An owned 2 x 2 x 2 array of ones: matrix slices that a dividend of two
    // columns cannot be solved against.
    ValueDescriptor slices{};
    const double orders[] = {2, 2, 2};
    ASSERT_EQ(array_value_alloc(&slices, 3, orders, 0), 0);
    std::fill(array_elements(&slices), array_elements(&slices) + 8, 1.0);
    // The target matrix and the slices own their memory and stand in one row each, so the loop
    // below releases each block once. The borrowed descriptors can be repeated freely.
    const struct {
        const char* what;
        ValueDescriptor left, right;
        int result;
    } cases[] = {
        {"shapes", matrix(3, 1, {1, 2, 3}), matrix(2, 2, {1, 2, 3, 4}), -36},
        {"row by matrix", matrix(1, 2, {1, 2}), matrix(2, 2, {1, 2, 3, 4}), -36},
        {"rows by a row", matrix(2, 2, {1, 2, 3, 4}), matrix(1, 2, {1, 2}), -36},
        {"target", target, matrix(2, 2, {1, 2, 3, 4}), -105},
        {"matrix by string", matrix(2, 2, {1, 2, 3, 4}), text, -165},
        {"string by matrix", text, matrix(2, 2, {1, 2, 3, 4}), -165},
        {"array by string", array, text, -520},
        {"sparse by array", sparse, array, -71},
        {"empty sparse", sparse_empty, matrix(2, 2, {1, 2, 3, 4}), -152},
        {"by empty sparse", sparse, sparse_empty, -152},
        {"sparse by sparse", sparse, sparse, -20},
        {"sparse by matrix", sparse, matrix(3, 3, std::vector<double>(9, 1.0)), -20},
        {"matrix of two columns by an array", matrix(2, 2, {1, 2, 3, 4}), slices, -682},
        {"matrix by sparse", matrix(3, 1, {1, 2, 3}), sparse, -20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stack s;
        EXPECT_EQ(divide(s, ctx.get(), c.left, c.right), c.result);
        // A failed division leaves top at 0, so the operands still in the two slots are released
        // here. The type and ownership tests keep borrowed descriptors away from free.
        for (int i = 1; i <= 2; ++i)
            if ((type_code(&s[i]) == MAT || type_code(&s[i]) == ARRAY) && value_owns_data(&s[i]))
                free(s[i].data);
    }
    Stack one;
    one.push(matrix(2, 2, {1, 2, 3, 4}));
    // A top of 1 means that the divisor has no partner below it; the code is the same as for a
    // target operand.
    EXPECT_EQ(op_div(nullptr, ctx.get(), one.data(), nullptr, 1), -105);
}
