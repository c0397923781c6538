// The handlers' frames on the operand stack: operand checks, borrowed data
// left alone on success and on failure, and the fmod property; and the mkl
// layer's vector functions and norm routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "errors.h"
#include "mathfns/mathfns.h"
#include "mkl_lapack.h"
#include "mkl_vml.h"
#include "two_arg_frame.h"
#include "sparse_value.h"
#include "../same_bits.h"

namespace {

using test_bits::bits_of;

// A slot that borrows data (a global variable passed directly).
ValueDescriptor borrowed(double* data, int64_t rows, int64_t cols, uint64_t count) {
    // The word count is passed apart from the dimensions because a complex matrix holds two words
    // per element.
    ValueDescriptor v{};
    v.type = MAT | tw::BORROWED;
    v.data = data;
    v.count = count;
    v.rows = rows;
    v.cols = cols;
    return v;
}

// Copies the words into a malloc block, since the fixture's TearDown releases owned slots with
// free.
ValueDescriptor owned(int64_t rows, int64_t cols, const std::vector<double>& words) {
    ValueDescriptor v{};
    auto* data = static_cast<double*>(malloc(words.size() * 8));
    memcpy(data, words.data(), words.size() * 8);
    value_set_matrix(&v, data, rows, cols);
    // Set from the words actually given, after value_set_matrix has filled in the descriptor.
    v.count = words.size();
    return v;
}

// Gives each test six zeroed slots and releases whatever they still own at the end. The operands
// used here start at slot 1, and floor is handed to the one-argument handlers by address. A test
// that frees a slot's block itself must also clear or refill that slot, or TearDown would free it
// a second time.
class Frame : public ::testing::Test {
  protected:
    void SetUp() override { stack.assign(6, ValueDescriptor{}); }
    void TearDown() override {
        // An inline scalar keeps its value in the slot and has no block to release, so it is ruled
        // out before ownership is asked.
        for (auto& v : stack)
            if (type_code(&v) != SCALAR && value_owns_data(&v)) free(v.data);
    }
    std::vector<ValueDescriptor> stack;
    uint32_t floor = 0;
    ExecContext ctx{};
    ValueDescriptor* s() { return stack.data(); }
};

} // namespace

TEST_F(Frame, NoOperandAboveTheFloorAndAssignmentTargets) {
    EXPECT_EQ(intrinsic_sin(nullptr, s(), nullptr, &floor, 0), -ERR_BAD_EXPRESSION);
    // With the floor raised to 1, slot 1 holds a valid matrix but no longer lies above the floor,
    // so it does not count as an operand.
    floor = 1;
    stack[1] = owned(1, 1, {2.0});
    EXPECT_EQ(intrinsic_exp(nullptr, s(), nullptr, &floor, 1), -ERR_BAD_EXPRESSION);
    floor = 0;
    // The same slot is now above the floor again, and the TARGET flag alone makes the call fail.
    stack[1].type |= tw::TARGET;
    EXPECT_EQ(intrinsic_ln(nullptr, s(), nullptr, &floor, 1), -ERR_BAD_EXPRESSION);
    // An inline scalar is computed whatever its flags.
    free(stack[1].data);
    value_set_scalar(&stack[1], 4.0);
    stack[1].type |= tw::TARGET;
    EXPECT_EQ(intrinsic_sqrt(nullptr, s(), nullptr, &floor, 1), 1);
    EXPECT_EQ(stack[1].inl.d, 2.0);
}

TEST_F(Frame, BorrowedDataIsNeverWritten) {
    // Every one-argument member on a borrowed matrix: the result owns its
    // data and the borrowed block is bit for bit as it was.
    using Handler =
        int (*)(WorkspaceInfo*, ValueDescriptor*, tbbAddressHash*, const uint32_t*, int);
    const Handler handlers[] = {intrinsic_sin,  intrinsic_cos,   intrinsic_tan,   intrinsic_atan,
                                intrinsic_exp,  intrinsic_trunc, intrinsic_floor, intrinsic_round,
                                intrinsic_ceil, intrinsic_asin,  intrinsic_acos,  intrinsic_conj,
                                intrinsic_real, intrinsic_imag,  intrinsic_abs};
    for (bool complex : {false, true}) {
        for (Handler h : handlers) {
            // Filled anew for each handler. A real 2 x 2 matrix uses the first four words and a
            // complex one all eight, yet all eight are compared, so a write past the real matrix
            // shows up too.
            double data[8] = {0.5, -2.0, 3.0, -0.25, 1.0, -1.0, 0.0, 2.0};
            double copy[8];
            memcpy(copy, data, sizeof data);
            stack[1] = borrowed(data, 2, 2, complex ? 8 : 4);
            if (complex) stack[1].type |= tw::COMPLEX;
            WorkspaceInfo* ws = nullptr;
            const int r = h(ws, s(), nullptr, &floor, 1);
            // A handler may fail or hand back the borrowed pointer. Only a result in another block
            // is freed, since data is a local array that free must never see.
            if (r == 1 && stack[1].data != data) {
                EXPECT_TRUE(value_owns_data(&stack[1]));
                free(stack[1].data);
            }
            // Cleared so that neither the next round nor TearDown meets a pointer that is already
            // freed.
            stack[1] = ValueDescriptor{};
            EXPECT_EQ(memcmp(data, copy, sizeof data), 0);
        }
    }
}

TEST_F(Frame, SqrtOfANegativeBorrowedMatrixFailsWithoutTouchingIt) {
    WorkspaceInfo ws{};
    // With the setting off, a negative element is an error instead of a reason to return a complex
    // result.
    ws.complex_numbers = 0;
    double data[3] = {4.0, -9.0, 16.0};
    stack[1] = borrowed(data, 1, 3, 3);
    EXPECT_EQ(intrinsic_sqrt(&ws, s(), nullptr, &floor, 1), -ERR_NOT_POSITIVE);
    // The 4 comes before the negative element, so a handler that wrote roots as it went would have
    // left a 2 here.
    EXPECT_EQ(data[0], 4.0);
    EXPECT_EQ(data[1], -9.0);
    // With the setting on the result is a complex matrix of its own.
    ws.complex_numbers = 1;
    stack[1] = borrowed(data, 1, 3, 3);
    ASSERT_EQ(intrinsic_sqrt(&ws, s(), nullptr, &floor, 1), 1);
    ASSERT_TRUE(value_is_complex(&stack[1]));
    const double* r = static_cast<const double*>(stack[1].data);
    EXPECT_EQ(r[0], 2.0);
    EXPECT_EQ(r[1], 0.0);
    // Three real parts come first, so word 4 is the imaginary part of the second element: the root
    // of -9 is 3i.
    EXPECT_EQ(r[4], 3.0);
    EXPECT_EQ(data[1], -9.0);
}

TEST_F(Frame, FmodIsTheTruncatedRemainderWithTheSignOfX) {
    // A fixed seed gives the same operands on every run.
    std::mt19937_64 gen(20261227);
    std::uniform_real_distribution<double> mag(-6.0, 6.0);
    std::uniform_int_distribution<int> sign(0, 1);
    const int n = 2000;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        // The exponents are drawn evenly, so small and large magnitudes are equally frequent: |x|
        // runs from 1e-6 to 1e6 and |y| from 1e-2 to 1e2, with independent signs.
        x[i] = (sign(gen) ? -1 : 1) * std::pow(10.0, mag(gen));
        y[i] = (sign(gen) ? -1 : 1) * std::pow(10.0, mag(gen) / 3);
    }
    stack[1] = owned(1, n, x);
    stack[2] = owned(1, n, y);
    // Takes slots 1 and 2 and leaves the result in slot 1, so the top falls from 2 to 1.
    ASSERT_EQ(intrinsic_fmod(nullptr, &ctx, s(), nullptr, 2), 1);
    const double* r = static_cast<const double*>(stack[1].data);
    for (int i = 0; i < n; ++i) {
        const double t = std::trunc(x[i] / y[i]);
        // Only quotients the doubles hold exactly make the formula a fair
        // reference.
        if (std::fabs(t) > 1e12) continue;
        const double want = x[i] - t * y[i];
        // The product t * y is about as large as x, so its rounding error follows the spacing of
        // doubles at x and not at the much smaller remainder. Near x = 1e6 that spacing is about
        // 1.2e-10.
        const double ulp = std::nextafter(std::fabs(x[i]), HUGE_VAL) - std::fabs(x[i]);
        EXPECT_LE(std::fabs(r[i] - want), ulp) << x[i] << " fmod " << y[i];
        // A zero remainder is let through with either sign.
        EXPECT_TRUE(r[i] == 0.0 || std::signbit(r[i]) == std::signbit(x[i]));
    }
}

TEST(VectorMath, LongBlocksGiveTheBitsOfShortOnes) {
    // Well past the threshold, with 17 more elements so that the length is not a plain multiple of
    // it.
    const mkl::MKL_INT n = 3 * mkl::VML_PARALLEL_THRESHOLD + 17;
    std::vector<double> x(static_cast<size_t>(n)), long_out(x.size()), short_out(x.size());
    // Runs from -30 to just under 30, so vdLn and vdSqrt also meet negative arguments. Comparing
    // memory covers their NaN results, which == would call unequal even to themselves.
    for (size_t i = 0; i < x.size(); ++i) x[i] = -30.0 + 60.0 * double(i) / double(n);
    using F = void (*)(mkl::MKL_INT, const double*, double*);
    for (F f : {F(mkl::vdExp), F(mkl::vdLn), F(mkl::vdSqrt), F(mkl::vdErf), F(mkl::vdCdfNorm)}) {
        f(n, x.data(), long_out.data());
        // The same elements in blocks below the threshold, on this thread,
        // each starting at another place of a vector's lanes.
        for (mkl::MKL_INT at = 0; at < n; at += 999)
            f(std::min<mkl::MKL_INT>(999, n - at), x.data() + at, short_out.data() + at);
        EXPECT_EQ(memcmp(long_out.data(), short_out.data(), x.size() * 8), 0);
    }
    // In place, too, and one element at a time.
    std::vector<double> in_place = x;
    // long_out still holds the last function of the loop, so the exponentials are computed again
    // as the reference.
    mkl::vdExp(n, x.data(), long_out.data());
    mkl::vdExp(n, in_place.data(), in_place.data());
    EXPECT_EQ(memcmp(long_out.data(), in_place.data(), x.size() * 8), 0);
    for (size_t i = 0; i < x.size(); i += 997) {
        double one;
        mkl::vdExp(1, &x[i], &one);
        // A single element must give the same bits as it did inside the long block, wherever it
        // lay there.
        EXPECT_EQ(bits_of(one), bits_of(long_out[i]));
    }
}


// Units in the last place of y's distance from the exact value e.
double ulps(double y, long double e) {
    // The unit is the gap from the rounded exact value to the next larger double. The difference
    // is taken in long double, so that where that type is wider a fraction of a unit remains
    // visible.
    const double d = static_cast<double>(e);
    const double ulp = std::nextafter(std::fabs(d), HUGE_VAL) - std::fabs(d);
    return static_cast<double>(std::fabs(static_cast<long double>(y) - e) / ulp);
}

TEST(VectorMath, ExpStaysWithinHalfAUnitAndAHair) {
    // Uniform over the whole range, dense near 0 where the table index and
    // the polynomial meet, and across the limits of the vector lanes.
    std::mt19937_64 gen(58);
    std::vector<double> x;
    // The wide range goes past both ends: overflow begins near 709.78 and results reach zero near
    // -745.13. The edge range surrounds -512 and is used again with its sign changed to surround
    // 512.
    std::uniform_real_distribution<double> wide(-745.5, 710.0), narrow(-0.02, 0.02),
        edge(-515.0, -509.0);
    for (int i = 0; i < 200000; ++i) x.push_back(wide(gen));
    for (int i = 0; i < 50000; ++i) x.push_back(narrow(gen));
    for (int i = 0; i < 20000; ++i) x.push_back(edge(gen));
    for (int i = 0; i < 20000; ++i) x.push_back(-edge(gen));
    std::vector<double> y(x.size());
    mkl::vdExp(static_cast<mkl::MKL_INT>(x.size()), x.data(), y.data());
    double worst = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const long double e = expl(static_cast<long double>(x[i]));
        // Subnormal results carry fewer bits; they come from glibc's exp.
        if (e < 0x1p-1022L) {
            EXPECT_EQ(bits_of(y[i]), bits_of(std::exp(x[i]))) << x[i];
            continue;
        }
        // An exact value beyond the largest double has no meaningful distance in units, so
        // infinity is required instead.
        if (e > static_cast<long double>(DBL_MAX)) {
            EXPECT_EQ(y[i], HUGE_VAL) << x[i];
            continue;
        }
        worst = std::max(worst, ulps(y[i], e));
    }
    // Correct rounding would stay within 0.5, so this leaves 0.02 of a unit for the error of the
    // method.
    EXPECT_LT(worst, 0.52);
}

TEST(VectorMath, SqrtGivesTheBitsOfTheScalarRoot) {
    std::mt19937_64 gen(5);
    std::uniform_real_distribution<double> value(-10.0, 1e6);
    std::vector<double> x = {0.0, -0.0, -1.0, HUGE_VAL, -HUGE_VAL, NAN, 4.9e-324, 2.0, 1e308};
    for (int i = 0; i < 10000; ++i) x.push_back(value(gen));
    std::vector<double> y(x.size());
    mkl::vdSqrt(static_cast<mkl::MKL_INT>(x.size()), x.data(), y.data());
    for (size_t i = 0; i < x.size(); ++i) {
        const double want = std::sqrt(x[i]);
        // NaNs are only required to be NaN, as their bits may differ. Everything else is compared
        // by bits, which also holds the root of -0.0 to -0.0.
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(y[i])) << x[i];
        else
            EXPECT_EQ(bits_of(y[i]), bits_of(want)) << x[i];
    }
}

TEST(VectorMath, ExpOfSpecialValues) {
    const double x[] = {0.0,     -0.0,    HUGE_VAL, -HUGE_VAL,   NAN,    1e-300,
                        -1e-300, 1.0,     -1.0,     709.78,      709.79, -745.0,
                        -746.0,  0x1p-60, 512.,     511.9999999, -512.0};
    const size_t n = sizeof x / sizeof x[0];
    double y[n];
    mkl::vdExp(static_cast<mkl::MKL_INT>(n), x, y);
    EXPECT_EQ(y[0], 1.0);
    EXPECT_EQ(y[1], 1.0);
    EXPECT_EQ(y[2], HUGE_VAL);
    // Compared by bits because == would accept -0.0 as well.
    EXPECT_EQ(bits_of(y[3]), bits_of(0.0));
    EXPECT_TRUE(std::isnan(y[4]));
    // The exact result differs from 1 by about 1e-300, far below the spacing of doubles there.
    EXPECT_EQ(y[5], 1.0);
    EXPECT_EQ(y[6], 1.0);
    EXPECT_EQ(y[7], M_E);
    EXPECT_EQ(y[8], 1.0 / M_E);
    // 709.78 lies just under the overflow limit and 709.79 just over it. In the same way -745
    // still gives a subnormal above zero, while -746 gives 0.
    EXPECT_GT(y[9], 1.79e308);
    EXPECT_EQ(y[10], HUGE_VAL);
    EXPECT_GT(y[11], 0.0);
    EXPECT_EQ(y[12], 0.0);
    EXPECT_EQ(y[13], 1.0);
    // The last three arguments lie at and just below magnitude 512 and are held to the accuracy
    // bound instead of a fixed value.
    for (size_t i = 14; i < n; ++i) EXPECT_LT(ulps(y[i], expl((long double)x[i])), 0.52) << x[i];
}

TEST(VectorMath, InversesAndTails) {
    const double p[] = {0.0, 1e-300, 0.025, 0.5, 0.975, 1.0, 1.5, NAN};
    double q[8], e[8], c[8];
    mkl::vdCdfNormInv(8, p, q);
    // The ends 0 and 1 map to the two infinities, the middle to exactly 0, and both 1.5 and NaN to
    // NaN.
    EXPECT_EQ(q[0], -HUGE_VAL);
    // Going through 1 - p would lose this argument altogether, since 1 - 1e-300 rounds to 1.
    EXPECT_NEAR(q[1], -37.0470962993612, 1e-12);
    EXPECT_NEAR(q[2], -1.959963984540054, 1e-14);
    EXPECT_EQ(q[3], 0.0);
    EXPECT_NEAR(q[4], 1.959963984540054, 1e-14);
    EXPECT_EQ(q[5], HUGE_VAL);
    EXPECT_TRUE(std::isnan(q[6]) && std::isnan(q[7]));
    const double a[] = {-1.0, -0.5, 0.0, 0.5, 1.0, 2.0};
    mkl::vdErfInv(6, a, e);
    EXPECT_EQ(e[0], -HUGE_VAL);
    // Checked by applying std::erf to the result, so no reference digits for the inverse are
    // needed.
    EXPECT_NEAR(std::erf(e[1]), -0.5, 1e-16);
    EXPECT_EQ(e[4], HUGE_VAL);
    EXPECT_TRUE(std::isnan(e[5]));
    const double b[] = {0.0, 0.5, 1.0, 2.0, -1.0};
    mkl::vdErfcInv(5, b, c);
    // erfc falls from 2 to 0 as its argument rises, so 0 maps to plus infinity, 1 to 0 and 2 to
    // minus infinity. The -1 lies outside that range and gives NaN.
    EXPECT_EQ(c[0], HUGE_VAL);
    EXPECT_NEAR(std::erfc(c[1]), 0.5, 1e-16);
    EXPECT_EQ(c[2], 0.0);
    EXPECT_EQ(c[3], -HUGE_VAL);
    EXPECT_TRUE(std::isnan(c[4]));
    // The normal distribution function keeps its digits far in both tails.
    const double t[] = {-30.0, 30.0, 0.0};
    double phi[3];
    mkl::vdCdfNorm(3, t, phi);
    // Compared as a ratio, because an absolute tolerance of 1e-13 would accept 0 for a value near
    // 5e-198.
    EXPECT_NEAR(phi[0] / 4.906713927148187e-198, 1.0, 1e-13);
    EXPECT_EQ(phi[1], 1.0);
    EXPECT_EQ(phi[2], 0.5);
}

TEST(NormRoutines, DlangeReadsTheRowMajorTransposeWithSwappedLetters) {
    // The 2 x 3 row-major matrix [1 -2 3; -4 5 -6.5] read as the 3 x 2
    // column-major transpose: its 1-norm (largest column sum, 9.5) is
    // LAPACK's 'I' of the transpose, its infinity norm (largest row sum,
    // 15.5) LAPACK's '1'.
    const double a[] = {1, -2, 3, -4, 5, -6.5};
    const mkl::MKL_INT m = 3, n = 2;
    // Room for one sum per row of the 3 x 2 matrix. The "I" call is given this space, and the
    // other letters are called with a null pointer.
    double work[3], r = 0;
    ASSERT_EQ(mkl::dlange("I", &m, &n, a, &m, work, &r), mkl::BLAS_OK);
    EXPECT_EQ(r, 9.5);
    ASSERT_EQ(mkl::dlange("1", &m, &n, a, &m, nullptr, &r), mkl::BLAS_OK);
    EXPECT_EQ(r, 15.5);
    ASSERT_EQ(mkl::dlange("M", &m, &n, a, &m, nullptr, &r), mkl::BLAS_OK);
    EXPECT_EQ(r, 6.5);
    EXPECT_EQ(mkl::dlange("Q", &m, &n, a, &m, nullptr, &r), mkl::BLAS_BAD_ARGUMENT);
    const mkl::MKL_INT huge = mkl::MKL_INT(1) << 31, six = 6, one = 1;
    // 2^31 is one more than a signed 32-bit count can hold. The call has to be refused before the
    // matrix is read, since a has only six elements.
    EXPECT_EQ(mkl::dlange("F", &huge, &n, a, &huge, nullptr, &r), mkl::BLAS_COUNT_TOO_LARGE);
    ASSERT_EQ(mkl::dasum(&six, a, &one, &r), mkl::BLAS_OK);
    // The sum of the magnitudes: 1 + 2 + 3 + 4 + 5 + 6.5.
    EXPECT_EQ(r, 21.5);
}

TEST_F(Frame, AbsOfASparseMatrixKeepsItsShapeAndPattern) {
    for (bool complex : {false, true}) {
        SCOPED_TRACE(complex ? "complex" : "real");
        sparseMatrix* A = complex ? sp_begin_complex(3, 4) : sp_begin_real(3, 4);
        ASSERT_NE(A, nullptr);
        if (complex) {
            // The entries are chosen so that both passes share the checks below: |-3 + 4i| is 5
            // like |-5|, and |-2i| is 2.
            ASSERT_EQ(sp_insert_entry_complex(A, 0, 1, -3.0, 4.0), 0);
            ASSERT_EQ(sp_insert_entry_complex(A, 2, 3, 0.0, -2.0), 0);
        } else {
            ASSERT_EQ(sp_insert_entry_real(A, 0, 1, -5.0), 0);
            ASSERT_EQ(sp_insert_entry_real(A, 2, 3, 2.0), 0);
        }
        ASSERT_EQ(sp_end_construction(A), 0);
        ValueDescriptor v{};
        // Without the BORROWED flag the slot takes over A, so the test never destroys A by itself
        // and releases only what the handler leaves in the slot.
        v.type = SPARSEMAT | (complex ? tw::COMPLEX : 0);
        v.data = A;
        v.rows = 3;
        v.cols = 4;
        stack[1] = v;
        ASSERT_EQ(intrinsic_abs(nullptr, s(), nullptr, &floor, 1), 1);
        // Magnitudes are real, so the COMPLEX flag must be gone even when the operand had it.
        EXPECT_FALSE(value_is_complex(&stack[1]));
        auto* B = static_cast<sparseMatrix*>(stack[1].data);
        ASSERT_EQ(sp_get_property(B, SPARSE_PROP_NONZEROS), 2u);
        EXPECT_EQ(sp_get_property(B, SPARSE_PROP_ROWS), 3u);
        EXPECT_EQ(sp_get_property(B, SPARSE_PROP_COLS), 4u);
        double values[2], rows[2], cols[2];
        ASSERT_EQ(sp_get_nonzeros_real(B, SPARSE_ONE_BASED, values, rows, cols), 0);
        EXPECT_EQ(values[0], 5.0);
        EXPECT_EQ(values[1], 2.0);
        // Insertion counted from 0 and this read counts from 1, so the entry put at (0, 1) comes
        // back as row 1, column 2.
        EXPECT_EQ(rows[0], 1.0);
        EXPECT_EQ(cols[0], 2.0);
        EXPECT_EQ(rows[1], 3.0);
        EXPECT_EQ(cols[1], 4.0);
        sparse_value_free(&stack[1]);
        // A sparse matrix is released through sparse_value_free, so the slot is cleared to keep
        // TearDown from handing its pointer to free.
        stack[1] = ValueDescriptor{};
    }
}

TEST(VectorMath, ExpInPlaceBeyondTheTable) {
    // Lanes of magnitude 512 and more, infinities and NaNs take the scalar
    // exp of their own argument, also when the result overwrites it.
    const double edge[] = {700.0, -700.0, 512.0, -512.0, 709.5, -708.0, 710.0, -1000.0,
                           HUGE_VAL, -HUGE_VAL, std::nan(""), 1.5, -2.0, 0.0, 600.0, -745.0};
    // x keeps the arguments, because the call overwrites in_place and the reference must be
    // computed from the inputs. Large, special and ordinary values stand side by side, so
    // neighbours can need different treatment within one vector.
    std::vector<double> x(edge, edge + 16), in_place = x;
    mkl::vdExp(mkl::MKL_INT(x.size()), in_place.data(), in_place.data());
    for (size_t i = 0; i < x.size(); ++i) {
        const double e = std::exp(x[i]);
        if (std::isnan(e))
            EXPECT_TRUE(std::isnan(in_place[i])) << x[i];
        else if (std::fabs(x[i]) >= 512.0)
            EXPECT_EQ(bits_of(in_place[i]), bits_of(e)) << x[i];
        else
            EXPECT_LT(ulps(in_place[i], std::exp(static_cast<long double>(x[i]))), 0.53) << x[i];
    }
}
