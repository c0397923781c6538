// The real sparse-with-sparse element-wise family: every pair of shape
// classes in both orders, dense, sparse and whole-matrix results, checked
// against the operation applied element by element to the dense forms.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "sparse_ew.h"
#include "sparse_test_util.h"
#include "sparse_vector.h"

namespace {

// Nonzero wherever either operand is, unless the values cancel: 3 + -3 gives 0, which the sparse
// result must not count as a nonzero.
double add(double a, double b) {
    return a + b;
}
// Depends on operand order, so a kernel that swaps its arguments is caught: with an unstored left
// element, f(0, 2) is -2 and not 2.
double sub(double a, double b) {
    return a - b;
}
// Zero wherever one operand is zero, so finite operands give nonzeros just where both are nonzero.
double mul(double a, double b) {
    return a * b;
}
// f(0, 0) is NaN, f(x, 0) is an infinity and f(0, x) is 0. A position neither operand stores
// therefore still has a nonzero result, which a kernel walking only stored entries would miss.
double quot(double a, double b) {
    return a / b;
}
// f(0, 0) is 1, so positions absent from both operands become ones in the result.
double eq(double a, double b) {
    return a == b ? 1.0 : 0.0;
}
double ne(double a, double b) {
    return a != b ? 1.0 : 0.0;
}
// Nonzero for a single stored operand depending on its sign and side: f(0, 2) is 1, but f(2, 0) is
// 0.
double lt(double a, double b) {
    return a < b ? 1.0 : 0.0;
}

// A sparse matrix paired with the row-major dense form it must stand for. The dense copy is built
// alongside the inserts and never read back from the matrix, so it serves as an independent
// reference.
struct Operand {
    SparsePtr A;
    std::vector<double> dense;
    uint64_t rows, cols;
};

// Entries in stored order, repeated positions included when unsorted is set
// (property 282), so that kernels must merge before they look up.
Operand random_operand(std::mt19937_64& gen, uint64_t rows, uint64_t cols, double density,
                       bool unsorted) {
    Operand o{make_real(rows, cols), std::vector<double>(rows * cols, 0.0), rows, cols};
    if (unsorted) sp_set_property(o.A.get(), SPARSE_PROP_UNSORTED_ROWS);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Columns run from high to low, so entries are offered in descending order within a row. The
    // test comes before the decrement, which lets the unsigned j visit 0 without wrapping: cols =
    // 5 gives 4, 3, 2, 1, 0.
    for (uint64_t i = 0; i < rows; ++i)
        for (uint64_t j = cols; j-- > 0;) {
            // u is drawn from [0, 1), so density 0.0 skips every position and 1.0 skips none.
            if (u(gen) >= density) continue;
            // The remainder is cast to int before subtracting, because the generator's result is
            // unsigned and 0 - 3 would wrap. The range is -3 to 3, and 0 is replaced by 4 so that
            // no explicit zero is inserted here.
            double v = double(int(gen() % 7) - 3);
            if (v == 0.0) v = 4.0;
            EXPECT_EQ(sp_insert_entry_real(o.A.get(), i, j, v), 0);
            o.dense[i * cols + j] += v;
            // A repeat is accumulated in both forms. An entry of -1 followed by its repeat of 1
            // sums to 0, so a position with two stored entries can be a logical zero. The second
            // random draw happens only for unsorted operands, so the flag also changes the values
            // that follow.
            if (unsorted && u(gen) < 0.3) {
                EXPECT_EQ(sp_insert_entry_real(o.A.get(), i, j, 1.0), 0);
                o.dense[i * cols + j] += 1.0;
            }
        }
    // With density 0 no insert has run and the matrix can still be NEW. It is moved to OPEN by
    // hand so that ending the construction succeeds for an empty operand too.
    if (sparse_get_state(o.A.get()) == SPARSE_STATE_NEW)
        sparse_set_state(o.A.get(), SPARSE_STATE_OPEN);
    EXPECT_EQ(sp_end_construction(o.A.get()), 0);
    return o;
}

// Reads the element of a scalar, row, column or full operand that meets result position (i, j); a
// dimension of 1 is repeated. For (3, 2), a 1 x 5 row gives dense[0 * 5 + 2] and a 4 x 1 column
// gives dense[3 * 1 + 0].
double broadcast(const Operand& o, uint64_t i, uint64_t j) {
    return o.dense[(o.rows == 1 ? 0 : i) * o.cols + (o.cols == 1 ? 0 : j)];
}

// Exact comparison, with two NaNs counted as equal because 0 / 0 is an expected result here.
// Infinities must agree in sign, while 0.0 and -0.0 compare equal.
bool same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

// Computes the expected matrix from the dense copies, then checks the dense kernel, the sparse
// kernel and the whole-matrix test against that one reference. Operands are rebuilt for each case.
TEST(SparseElementwise, EveryShapePairMatchesTheDenseOperation) {
    // The two sizes differ so that mixing up rows and columns changes the result or its shape.
    const uint64_t m = 4, n = 5;
    // Scalar, row, column and full. Taken in both roles they give sixteen ordered pairs, among
    // them row with column, which expands to a full m x n result.
    const std::pair<uint64_t, uint64_t> shapes[] = {{1, 1}, {1, n}, {m, 1}, {m, n}};
    const EwRealFn ops[] = {add, sub, mul, quot, eq, lt};
    uint64_t seed = 0;
    for (auto [ra, ca] : shapes)
        for (auto [rb, cb] : shapes)
            for (double density : {0.0, 0.5, 1.0})
                for (EwRealFn f : ops) {
                    // The seed alone determines the operands' random draws and variants, and it is
                    // printed on failure. Adding a shape, density or operation renumbers the cases
                    // after it.
                    ++seed;
                    std::mt19937_64 gen(seed);
                    // The seed also picks the storage variants. Seed 4 makes both operands
                    // unsorted; seed 6 makes a unsorted and leaves b empty.
                    Operand a = random_operand(gen, ra, ca, density, seed % 2 == 0);
                    Operand b =
                        random_operand(gen, rb, cb, seed % 3 == 0 ? 0.0 : 0.5, seed % 3 == 1);
                    // The maximum is the broadcast size, because two paired dimensions are either
                    // equal or one of them is 1.
                    uint64_t rm = std::max(ra, rb), rn = std::max(ca, cb);
                    std::vector<double> want(rm * rn);
                    for (uint64_t i = 0; i < rm; ++i)
                        for (uint64_t j = 0; j < rn; ++j)
                            want[i * rn + j] = f(broadcast(a, i, j), broadcast(b, i, j));

                    // The operands lie between -3 and 5, so none of the operations can yield -99
                    // and a position the kernel leaves unwritten fails the comparison.
                    std::vector<double> got(rm * rn, -99.0);
                    ASSERT_EQ(sparse_ew_dense_ss(a.A.get(), b.A.get(), got.data(), f), 0)
                        << "seed " << seed;
                    for (size_t k = 0; k < want.size(); ++k)
                        ASSERT_TRUE(same(got[k], want[k])) << "seed " << seed << " at " << k << ": "
                                                           << got[k] << " vs " << want[k];

                    SparsePtr T = make_real(rm, rn);
                    ASSERT_EQ(sparse_ew_ss(a.A.get(), b.A.get(), T.get(), f), 0) << "seed " << seed;
                    // A result that is zero everywhere may leave T without entries and still NEW,
                    // so it gets the same treatment as an empty operand before its construction is
                    // ended.
                    if (sparse_get_state(T.get()) == SPARSE_STATE_NEW)
                        sparse_set_state(T.get(), SPARSE_STATE_OPEN);
                    ASSERT_EQ(sp_end_construction(T.get()), 0);
                    // NaN != 0.0 is true, so NaN results are counted along with infinities and
                    // ordinary values. The exact match means that cancelled results such as 3 - 3
                    // must not appear in the count.
                    uint64_t nonzero = 0;
                    for (double v : want) nonzero += v != 0.0;
                    EXPECT_EQ(sp_get_property(T.get(), SPARSE_PROP_NONZEROS), nonzero)
                        << "seed " << seed;
                    std::vector<double> stored = dense_of(T.get());
                    for (size_t k = 0; k < want.size(); ++k)
                        ASSERT_TRUE(same(stored[k], want[k])) << "seed " << seed << " at " << k;

                    // Starts at 1.0, so a case that expects 0.0 also shows that the call wrote its
                    // answer.
                    double flag = 1.0;
                    ASSERT_EQ(sparse_all_ss(a.A.get(), b.A.get(), &flag, f), 0);
                    // The whole-matrix answer is 1 only if the operation is nonzero at every
                    // result position, unstored ones included. NaN counts as nonzero here as well.
                    bool all = true;
                    for (double v : want) all = all && v != 0.0;
                    EXPECT_EQ(flag, all ? 1.0 : 0.0) << "seed " << seed;
                }
}

// With no stored entries at all, the answer can come only from f(0, 0), which is 0 for ne and 1
// for eq.
TEST(SparseElementwise, WholeMatrixTestsCountPositionsNoKernelVisits) {
    SparsePtr A = make_real(2, 2), B = make_real(2, 2);
    for (sparseMatrix* M : {A.get(), B.get()}) {
        // Nothing is inserted, so the state is set to OPEN explicitly before the construction is
        // ended.
        sparse_set_state(M, SPARSE_STATE_OPEN);
        ASSERT_EQ(sp_end_construction(M), 0);
    }
    double flag = 1.0;
    ASSERT_EQ(sparse_all_ss(A.get(), B.get(), &flag, ne), 0);
    EXPECT_EQ(flag, 0.0); // two empty matrices are equal everywhere
    flag = 1.0;
    ASSERT_EQ(sparse_all_ss(A.get(), B.get(), &flag, eq), 0);
    EXPECT_EQ(flag, 1.0);
}

// Covers the error codes for shape, null, type and state, then a quotient whose unstored positions
// must be written out.
TEST(SparseElementwise, RefusalsAndTheScratchPath) {
    SparsePtr A = make_real(2, 3), B = make_real(3, 2);
    ASSERT_EQ(sp_insert_entry_real(A.get(), 0, 0, 1.0), 0);
    ASSERT_EQ(sp_insert_entry_real(B.get(), 0, 0, 1.0), 0);
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    ASSERT_EQ(sp_end_construction(B.get()), 0);
    // Nine elements are needed even though the call is refused: the result size is taken as max(2,
    // 3) x max(3, 2), and the fill reaches out[8] before the mismatch is reported.
    std::vector<double> out(9, -1.0);
    EXPECT_EQ(sparse_ew_dense_ss(A.get(), B.get(), out.data(), add), SPARSE_ERR_DIMENSIONS);
    EXPECT_EQ(out[8], 0.0); // filled with f(0, 0) first
    EXPECT_EQ(sparse_ew_dense_ss(A.get(), nullptr, out.data(), add), SPARSE_ERR_NULL);
    // C has the right shape but its construction is never ended; the type error is the one
    // expected.
    SparsePtr C = make_complex(2, 3);
    EXPECT_EQ(sparse_ew_dense_ss(A.get(), C.get(), out.data(), add), SPARSE_ERR_NOT_REAL);
    // The insert takes this matrix past NEW and its construction is never ended. It is refused
    // both as an operand and as a result below.
    SparsePtr Open = make_real(2, 3);
    ASSERT_EQ(sp_insert_entry_real(Open.get(), 0, 0, 1.0), 0);
    EXPECT_EQ(sparse_ew_dense_ss(A.get(), Open.get(), out.data(), add), SPARSE_ERR_STATE);
    // T is passed to two calls: the first is refused because of its operand, and T must still be
    // usable as an empty result for the quotient that follows.
    SparsePtr T = make_real(2, 3);
    EXPECT_EQ(sparse_ew_ss(A.get(), Open.get(), T.get(), add), SPARSE_ERR_STATE);
    EXPECT_EQ(sparse_ew_ss(A.get(), A.get(), Open.get(), add), SPARSE_ERR_STATE);

    // A quotient has f(0, 0) = NaN: the three positions neither operand
    // stores hold NaN, (0, 0) holds 1.
    ASSERT_EQ(sparse_ew_ss(A.get(), A.get(), T.get(), quot), 0);
    ASSERT_EQ(sp_end_construction(T.get()), 0);
    // All six positions of the 2 x 3 result count: 1 / 1 at (0, 0) and 0 / 0 at the other five.
    EXPECT_EQ(sp_get_property(T.get(), SPARSE_PROP_NONZEROS), 6u);
    std::vector<double> d = dense_of(T.get());
    EXPECT_EQ(d[0], 1.0);
    EXPECT_TRUE(std::isnan(d[1]));
}

// A symmetric operand must be expanded to both mirrored positions before it is combined with a
// general one.
TEST(SparseElementwise, StructuredFullOperandsReadTheirLogicalElements) {
    SparsePtr S = make_real(2, 2, SPARSE_PROP_SYMMETRIC);
    ASSERT_EQ(sp_insert_entry_real(S.get(), 0, 1, 2.0), 0);
    ASSERT_EQ(sp_insert_entry_real(S.get(), 1, 1, 3.0), 0);
    ASSERT_EQ(sp_end_construction(S.get()), 0);
    SparsePtr G = make_real(2, 2);
    ASSERT_EQ(sp_insert_entry_real(G.get(), 1, 0, 1.0), 0);
    ASSERT_EQ(sp_end_construction(G.get()), 0);
    std::vector<double> out(4);
    // S stands for {0, 2, 2, 3} and G for {0, 0, 1, 0}. At (1, 0) the entry of G meets the mirror
    // of S's (0, 1), giving 1 - 2 = -1.
    ASSERT_EQ(sparse_ew_dense_ss(G.get(), S.get(), out.data(), sub), 0);
    EXPECT_EQ(out, (std::vector<double>{0, -2, -1, -3}));
    // A structured row or column operand is refused.
    SparsePtr R = make_real(1, 2);
    ASSERT_EQ(sp_insert_entry_real(R.get(), 0, 0, 1.0), 0);
    ASSERT_EQ(sp_end_construction(R.get()), 0);
    // A 1 x 1 symmetric matrix is accepted as a scalar and broadcast along the row: 5 + 1 at the
    // stored column, 5 + 0 at the unstored one.
    SparsePtr One = make_real(1, 1, SPARSE_PROP_SYMMETRIC);
    ASSERT_EQ(sp_insert_entry_real(One.get(), 0, 0, 5.0), 0);
    ASSERT_EQ(sp_end_construction(One.get()), 0);
    std::vector<double> row(2);
    ASSERT_EQ(sparse_ew_dense_ss(One.get(), R.get(), row.data(), add), 0);
    EXPECT_EQ(row, (std::vector<double>{6, 5})); // the scalar's value from its diagonal
}

// Same scheme as the sparse pairs, with one operand a plain row-major array. Each case runs with
// the sparse operand on the left and then on the right, through the matching pair of entry points.
TEST(SparseElementwise, SparseWithDenseInEveryShapePairAndOrder) {
    const uint64_t m = 3, n = 4;
    const std::pair<uint64_t, uint64_t> shapes[] = {{1, 1}, {1, n}, {m, 1}, {m, n}};
    const EwRealFn ops[] = {add, sub, mul, quot, eq, lt};
    // Starting points are spaced so that the tests use separate seed ranges; this one runs from
    // 1001 to 1768.
    uint64_t seed = 1000;
    for (auto [rs, cs] : shapes)
        for (auto [rd, cd] : shapes)
            for (double density : {0.0, 0.6})
                for (bool zero_dense : {false, true})
                    for (EwRealFn f : ops)
                        for (int swap = 0; swap < 2; ++swap) {
                            ++seed;
                            std::mt19937_64 gen(seed);
                            Operand s = random_operand(gen, rs, cs, density, seed % 2 == 0);
                            std::vector<double> d(rd * cd);
                            // The nonzero variant draws from -2 to 2, so it still contains
                            // scattered zeros. The all-zero variant makes positions where the
                            // sparse operand has no entry evaluate f(0, 0).
                            for (auto& e : d) e = zero_dense ? 0.0 : double(int(gen() % 5) - 2);
                            uint64_t rm = std::max(rs, rd), rn = std::max(cs, cd);
                            std::vector<double> want(rm * rn);
                            for (uint64_t i = 0; i < rm; ++i)
                                for (uint64_t j = 0; j < rn; ++j) {
                                    double sv = broadcast(s, i, j);
                                    // The dense array follows the same rule as broadcast: a 1 x 4
                                    // row read at (2, 3) gives d[3], a 3 x 1 column gives d[2].
                                    double dv = d[(rd == 1 ? 0 : i) * cd + (cd == 1 ? 0 : j)];
                                    // Swapping exchanges the arguments of f, not the result. For
                                    // sub, a sparse 3 and a dense 1 give 2 one way and -2 the
                                    // other.
                                    want[i * rn + j] = swap ? f(dv, sv) : f(sv, dv);
                                }
                            std::vector<double> got(rm * rn, -99.0);
                            int st = swap ? sparse_ew_dense_ds(d.data(), rd, cd, s.A.get(),
                                                               got.data(), f)
                                          : sparse_ew_dense_sd(s.A.get(), d.data(), rd, cd,
                                                               got.data(), f);
                            ASSERT_EQ(st, 0) << "seed " << seed;
                            for (size_t k = 0; k < want.size(); ++k)
                                ASSERT_TRUE(same(got[k], want[k]))
                                    << "seed " << seed << " at " << k;

                            SparsePtr T = make_real(rm, rn);
                            st = swap ? sparse_ew_ds(d.data(), rd, cd, s.A.get(), T.get(), f)
                                      : sparse_ew_sd(s.A.get(), d.data(), rd, cd, T.get(), f);
                            ASSERT_EQ(st, 0) << "seed " << seed;
                            if (sparse_get_state(T.get()) == SPARSE_STATE_NEW)
                                sparse_set_state(T.get(), SPARSE_STATE_OPEN);
                            ASSERT_EQ(sp_end_construction(T.get()), 0);
                            uint64_t nonzero = 0;
                            for (double v : want) nonzero += v != 0.0;
                            EXPECT_EQ(sp_get_property(T.get(), SPARSE_PROP_NONZEROS), nonzero)
                                << "seed " << seed;
                            std::vector<double> stored = dense_of(T.get());
                            for (size_t k = 0; k < want.size(); ++k)
                                ASSERT_TRUE(same(stored[k], want[k]))
                                    << "seed " << seed << " at " << k;

                            double flag = 1.0;
                            st = swap ? sparse_all_ds(d.data(), rd, cd, s.A.get(), &flag, f)
                                      : sparse_all_sd(s.A.get(), d.data(), rd, cd, &flag, f);
                            ASSERT_EQ(st, 0);
                            bool all = true;
                            for (double v : want) all = all && v != 0.0;
                            EXPECT_EQ(flag, all ? 1.0 : 0.0) << "seed " << seed;
                        }
}

TEST(SparseElementwise, SparseWithDenseRefusals) {
    SparsePtr S = make_real(2, 3);
    ASSERT_EQ(sp_insert_entry_real(S.get(), 0, 0, 1.0), 0);
    ASSERT_EQ(sp_end_construction(S.get()), 0);
    // Six elements serve both as the 3 x 2 shape that does not fit and as the 2 x 3 shape that
    // does.
    const double D[6] = {};
    std::vector<double> out(9, -1.0);
    EXPECT_EQ(sparse_ew_dense_sd(S.get(), D, 3, 2, out.data(), add), SPARSE_ERR_DIMENSIONS);
    // The shape is wrong here too, so the null check has to come before the dimension check.
    EXPECT_EQ(sparse_ew_dense_sd(S.get(), nullptr, 3, 2, out.data(), add), SPARSE_ERR_NULL);
    SparsePtr C = make_complex(2, 3);
    EXPECT_EQ(sparse_ew_dense_sd(C.get(), D, 2, 3, out.data(), add), SPARSE_ERR_NOT_REAL);
    // The operands are fine in this call; it is the complex result matrix that a real operation
    // refuses.
    EXPECT_EQ(sparse_ew_sd(S.get(), D, 2, 3, C.get(), add), SPARSE_ERR_NOT_REAL);
    SparsePtr Open = make_real(2, 3);
    ASSERT_EQ(sp_insert_entry_real(Open.get(), 0, 0, 1.0), 0);
    EXPECT_EQ(sparse_ew_sd(S.get(), D, 2, 3, Open.get(), add), SPARSE_ERR_STATE);
}

namespace {

// Complex callbacks write the two parts through re and im and return 0 for success; any kernel
// given one has to check that status.
int cadd(double* re, double* im, double ar, double ai, double br, double bi) {
    *re = ar + br;
    *im = ai + bi;
    return 0;
}
int csub(double* re, double* im, double ar, double ai, double br, double bi) {
    *re = ar - br;
    *im = ai - bi;
    return 0;
}
int cmul(double* re, double* im, double ar, double ai, double br, double bi) {
    return sparse_complex_mul(re, im, ar, ai, br, bi);
}
// The tests divide by unstored zeros and expect the kernels to succeed, so a zero divisor must
// come back as a value with status 0 and not as a failure.
int cdiv(double* re, double* im, double ar, double ai, double br, double bi) {
    return sparse_complex_div(re, im, ar, ai, br, bi);
}
// Writes only the real part and leaves im untouched, so callers must start the imaginary part at
// 0.
int ceq(double* re, double*, double ar, double ai, double br, double bi) {
    *re = ar == br && ai == bi ? 1.0 : 0.0;
    return 0;
}
// Reports failure without writing anything, to check that a nonzero status is passed on as
// SPARSE_ERR_OPERATION.
int cfail(double*, double*, double, double, double, double) {
    return 1;
}

// The complex counterpart of Operand, with real and imaginary parts in two separate row-major
// arrays of rows * cols elements.
struct ComplexOperand {
    SparsePtr A;
    std::vector<double> re, im;
    uint64_t rows, cols;
};

// Inserts at most one entry per position in ascending order, so the dense parts are assigned and
// not accumulated.
ComplexOperand random_complex(std::mt19937_64& gen, uint64_t rows, uint64_t cols, double density) {
    ComplexOperand o{make_complex(rows, cols), std::vector<double>(rows * cols, 0.0),
                     std::vector<double>(rows * cols, 0.0), rows, cols};
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (uint64_t i = 0; i < rows; ++i)
        for (uint64_t j = 0; j < cols; ++j) {
            if (u(gen) >= density) continue;
            // The parts range over -2 to 2 and -1 to 1, which leaves purely real and purely
            // imaginary entries in the mix. Only when both parts are 0 is the real part set to 3,
            // so a stored entry is never zero.
            double re = double(int(gen() % 5) - 2), im = double(int(gen() % 3) - 1);
            if (re == 0.0 && im == 0.0) re = 3.0;
            EXPECT_EQ(sp_insert_entry_complex(o.A.get(), i, j, re, im), 0);
            o.re[i * cols + j] = re;
            o.im[i * cols + j] = im;
        }
    if (sparse_get_state(o.A.get()) == SPARSE_STATE_NEW)
        sparse_set_state(o.A.get(), SPARSE_STATE_OPEN);
    EXPECT_EQ(sp_end_construction(o.A.get()), 0);
    return o;
}

} // namespace

// Checks four forms of result against one reference: dense parts, complex sparse, real sparse and
// the whole-matrix flag.
TEST(SparseElementwise, ComplexPairsInEveryShapeMatchTheDenseOperation) {
    const uint64_t m = 3, n = 4;
    const std::pair<uint64_t, uint64_t> shapes[] = {{1, 1}, {1, n}, {m, 1}, {m, n}};
    const EwComplexFn ops[] = {cadd, csub, cmul, cdiv, ceq};
    uint64_t seed = 5000;
    for (auto [ra, ca] : shapes)
        for (auto [rb, cb] : shapes)
            for (double density : {0.0, 0.6})
                for (EwComplexFn f : ops) {
                    ++seed;
                    std::mt19937_64 gen(seed);
                    ComplexOperand a = random_complex(gen, ra, ca, density);
                    ComplexOperand b = random_complex(gen, rb, cb, 0.5);
                    uint64_t rm = std::max(ra, rb), rn = std::max(ca, cb), k = rm * rn;
                    std::vector<double> wre(k), wim(k);
                    // Broadcast lookup for one part at a time; v is either o.re or o.im, and both
                    // share the operand's shape.
                    auto at = [](const ComplexOperand& o, const std::vector<double>& v, uint64_t i,
                                 uint64_t j) {
                        return v[(o.rows == 1 ? 0 : i) * o.cols + (o.cols == 1 ? 0 : j)];
                    };
                    for (uint64_t i = 0; i < rm; ++i)
                        for (uint64_t j = 0; j < rn; ++j) {
                            // Both parts are cleared first because ceq does not set the imaginary
                            // one.
                            double re = 0, im = 0;
                            f(&re, &im, at(a, a.re, i, j), at(a, a.im, i, j), at(b, b.re, i, j),
                              at(b, b.im, i, j));
                            wre[i * rn + j] = re;
                            wim[i * rn + j] = f == ceq ? 0.0 : im;
                        }
                    // Filled with -9, a value these small operands cannot produce, so untouched
                    // positions show up. For ceq the kernel must itself deliver 0 in the imaginary
                    // array.
                    std::vector<double> gre(k, -9), gim(k, -9);
                    ASSERT_EQ(
                        sparse_ew_dense_ss_cplx(a.A.get(), b.A.get(), gre.data(), gim.data(), f),
                        0);
                    for (size_t e = 0; e < k; ++e) {
                        ASSERT_TRUE(same(gre[e], wre[e])) << "seed " << seed << " at " << e;
                        ASSERT_TRUE(same(gim[e], wim[e])) << "seed " << seed << " at " << e;
                    }
                    SparsePtr T = make_complex(rm, rn);
                    ASSERT_EQ(sparse_ew_ss_cplx(a.A.get(), b.A.get(), T.get(), f), 0);
                    if (sparse_get_state(T.get()) == SPARSE_STATE_NEW)
                        sparse_set_state(T.get(), SPARSE_STATE_OPEN);
                    ASSERT_EQ(sp_end_construction(T.get()), 0);
                    // The dense form holds all k real parts first and then all k imaginary parts,
                    // hence the k + e index below.
                    std::vector<double> stored = dense_of_complex(T.get());
                    uint64_t nonzero = 0;
                    for (size_t e = 0; e < k; ++e) {
                        // A position counts once if either part is nonzero, so a purely imaginary
                        // result is still an entry.
                        nonzero += wre[e] != 0.0 || wim[e] != 0.0;
                        ASSERT_TRUE(same(stored[e], wre[e]) && same(stored[k + e], wim[e]))
                            << "seed " << seed << " at " << e;
                    }
                    EXPECT_EQ(sp_get_property(T.get(), SPARSE_PROP_NONZEROS), nonzero);

                    // This variant takes complex operands and a complex callback but stores only
                    // the real part in a real matrix, for arithmetic operations as well as for
                    // comparisons.
                    SparsePtr R = make_real(rm, rn);
                    ASSERT_EQ(sparse_ew_real_ss_cplx(a.A.get(), b.A.get(), R.get(), f), 0);
                    if (sparse_get_state(R.get()) == SPARSE_STATE_NEW)
                        sparse_set_state(R.get(), SPARSE_STATE_OPEN);
                    ASSERT_EQ(sp_end_construction(R.get()), 0);
                    std::vector<double> real = dense_of(R.get());
                    for (size_t e = 0; e < k; ++e)
                        ASSERT_TRUE(same(real[e], wre[e])) << "seed " << seed << " at " << e;

                    double flag = 1.0;
                    ASSERT_EQ(sparse_all_ss_cplx(a.A.get(), b.A.get(), &flag, f), 0);
                    // Only the real part decides the flag: (1 + i)(1 + i) = 2i has real part 0 and
                    // so makes the answer 0.
                    bool all = true;
                    for (double v : wre) all = all && v != 0.0;
                    EXPECT_EQ(flag, all ? 1.0 : 0.0) << "seed " << seed;
                }
}

// Real and complex matrices may not be mixed in either role, and a callback's failure must reach
// the caller.
TEST(SparseElementwise, ComplexRefusalsAndFailingCallbacks) {
    SparsePtr A = make_complex(2, 2);
    ASSERT_EQ(sp_insert_entry_complex(A.get(), 0, 0, 1, 1), 0);
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    SparsePtr R = make_real(2, 2);
    ASSERT_EQ(sp_insert_entry_real(R.get(), 0, 0, 1), 0);
    ASSERT_EQ(sp_end_construction(R.get()), 0);
    std::vector<double> re(4), im(4);
    EXPECT_EQ(sparse_ew_dense_ss_cplx(A.get(), R.get(), re.data(), im.data(), cadd),
              SPARSE_ERR_NOT_COMPLEX);
    SparsePtr T = make_real(2, 2);
    // Both operands are complex here, so the refusal comes from the real result matrix.
    EXPECT_EQ(sparse_ew_ss_cplx(A.get(), A.get(), T.get(), cadd), SPARSE_ERR_NOT_COMPLEX);
    SparsePtr C = make_complex(2, 2);
    // The reverse case reports the same code: the real-result variant refuses a complex result
    // matrix.
    EXPECT_EQ(sparse_ew_real_ss_cplx(A.get(), A.get(), C.get(), ceq), SPARSE_ERR_NOT_COMPLEX);
    EXPECT_EQ(sparse_ew_dense_ss_cplx(A.get(), A.get(), re.data(), im.data(), cfail),
              SPARSE_ERR_OPERATION);
    // Two empty matrices are equal everywhere: != answers 0, == answers 1.
    SparsePtr E = make_complex(2, 2);
    sparse_set_state(E.get(), SPARSE_STATE_OPEN);
    ASSERT_EQ(sp_end_construction(E.get()), 0);
    double flag = 1.0;
    // The same matrix is passed as both operands, and with nothing stored the answer rests on
    // ceq(0, 0) = 1.
    ASSERT_EQ(sparse_all_ss_cplx(E.get(), E.get(), &flag, ceq), 0);
    EXPECT_EQ(flag, 1.0);
}

// Combines the complex reference scheme with the two operand orders of the real sparse-with-dense
// test.
TEST(SparseElementwise, ComplexSparseWithDenseInEveryShapePairAndOrder) {
    const uint64_t m = 3, n = 4;
    const std::pair<uint64_t, uint64_t> shapes[] = {{1, 1}, {1, n}, {m, 1}, {m, n}};
    const EwComplexFn ops[] = {cadd, csub, cmul, cdiv, ceq};
    uint64_t seed = 9000;
    for (auto [rs, cs] : shapes)
        for (auto [rd, cd] : shapes)
            for (bool zero_dense : {false, true})
                for (EwComplexFn f : ops)
                    for (int swap = 0; swap < 2; ++swap) {
                        ++seed;
                        std::mt19937_64 gen(seed);
                        // Every third seed, such as 9003, gives a sparse operand with no entries;
                        // the others use density 0.6.
                        ComplexOperand s = random_complex(gen, rs, cs, seed % 3 ? 0.6 : 0.0);
                        std::vector<double> dre(rd * cd), dim(rd * cd);
                        for (uint64_t k = 0; k < rd * cd; ++k) {
                            dre[k] = zero_dense ? 0.0 : double(int(gen() % 5) - 2);
                            dim[k] = zero_dense ? 0.0 : double(int(gen() % 3) - 1);
                        }
                        uint64_t rm = std::max(rs, rd), rn = std::max(cs, cd), k = rm * rn;
                        std::vector<double> wre(k), wim(k);
                        for (uint64_t i = 0; i < rm; ++i)
                            for (uint64_t j = 0; j < rn; ++j) {
                                // The sparse copy and the dense array are indexed separately
                                // because their shapes differ. With a 3 x 1 sparse and a 1 x 4
                                // dense operand, position (2, 3) reads si = 2 and di = 3.
                                uint64_t si = (rs == 1 ? 0 : i) * cs + (cs == 1 ? 0 : j);
                                uint64_t di = (rd == 1 ? 0 : i) * cd + (cd == 1 ? 0 : j);
                                double re = 0, im = 0;
                                if (swap)
                                    f(&re, &im, dre[di], dim[di], s.re[si], s.im[si]);
                                else
                                    f(&re, &im, s.re[si], s.im[si], dre[di], dim[di]);
                                wre[i * rn + j] = re;
                                wim[i * rn + j] = f == ceq ? 0.0 : im;
                            }
                        std::vector<double> gre(k, -9), gim(k, -9);
                        // The dense operand travels as two part arrays plus its shape, and its
                        // place in the argument list follows its side of the operation.
                        int st = swap
                                     ? sparse_ew_dense_ds_cplx(dre.data(), dim.data(), rd, cd,
                                                               s.A.get(), gre.data(), gim.data(), f)
                                     : sparse_ew_dense_sd_cplx(s.A.get(), dre.data(), dim.data(),
                                                               rd, cd, gre.data(), gim.data(), f);
                        ASSERT_EQ(st, 0) << "seed " << seed;
                        for (size_t e = 0; e < k; ++e)
                            ASSERT_TRUE(same(gre[e], wre[e]) && same(gim[e], wim[e]))
                                << "seed " << seed << " at " << e;
                        SparsePtr T = make_complex(rm, rn);
                        st = swap ? sparse_ew_ds_cplx(dre.data(), dim.data(), rd, cd, s.A.get(),
                                                      T.get(), f)
                                  : sparse_ew_sd_cplx(s.A.get(), dre.data(), dim.data(), rd, cd,
                                                      T.get(), f);
                        ASSERT_EQ(st, 0) << "seed " << seed;
                        if (sparse_get_state(T.get()) == SPARSE_STATE_NEW)
                            sparse_set_state(T.get(), SPARSE_STATE_OPEN);
                        ASSERT_EQ(sp_end_construction(T.get()), 0);
                        std::vector<double> stored = dense_of_complex(T.get());
                        for (size_t e = 0; e < k; ++e)
                            ASSERT_TRUE(same(stored[e], wre[e]) && same(stored[k + e], wim[e]))
                                << "seed " << seed << " at " << e;
                        double flag = 1.0;
                        st = swap ? sparse_all_ds_cplx(dre.data(), dim.data(), rd, cd, s.A.get(),
                                                       &flag, f)
                                  : sparse_all_sd_cplx(s.A.get(), dre.data(), dim.data(), rd, cd,
                                                       &flag, f);
                        ASSERT_EQ(st, 0);
                        // As for complex sparse pairs, the imaginary part plays no role in the
                        // flag.
                        bool all = true;
                        for (double v : wre) all = all && v != 0.0;
                        EXPECT_EQ(flag, all ? 1.0 : 0.0) << "seed " << seed;
                    }
}
