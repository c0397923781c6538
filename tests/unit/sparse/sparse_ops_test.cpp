// The element-wise operation functions: missing values, NaN, signed zeros and
// division by zero.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "sparse_ops.h"

namespace {

// Copies the representation, so a NaN keeps the exact payload given; a pointer cast would break
// the aliasing rules.
double from_bits(uint64_t u) {
    double x;
    memcpy(&x, &u, sizeof x);
    return x;
}
// NaN compares unequal even to itself, so results that must be a particular missing value are
// compared as integers.
uint64_t bits(double x) {
    uint64_t u;
    memcpy(&u, &x, sizeof u);
    return u;
}

// Both constants are NaNs with the same upper 32 bits; only the low halves differ, which shows
// whose payload an operation returned.
const double MISSING = from_bits(0x7FFFFFFF0000FFFFull);
const double MISSING_7 = from_bits(0x7FFFFFFF00000007ull);
const double QNAN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

} // namespace

// Two NaNs count as equal whatever their payloads, while a NaN against a number is unequal.
TEST(SparseOps, EqualityRule) {
    struct Case {
        double x, y, eq;
    } cases[] = {
        {MISSING, 5.0, 0}, {5.0, MISSING, 0}, {MISSING, MISSING_7, 1}, {MISSING, QNAN, 1},
        {0.0, -0.0, 1},    {INF, INF, 1},     {INF, -INF, 0},          {QNAN, 1.0, 0},
        {2.0, 2.0, 1},     {2.0, 3.0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sp_op_eq(c.x, c.y), c.eq) << c.x << " " << c.y;
        EXPECT_EQ(sp_op_ne(c.x, c.y), 1.0 - c.eq) << c.x << " " << c.y;
    }
}

TEST(SparseOps, OrderingsWithMissingValues) {
    // Two missing values tie: the inclusive orderings hold and the strict ones fail, unlike IEEE
    // comparisons, which are all false on NaN.
    EXPECT_EQ(sp_op_ge(MISSING, MISSING_7), 1.0);
    EXPECT_EQ(sp_op_le(MISSING, MISSING_7), 1.0);
    EXPECT_EQ(sp_op_gt(MISSING, MISSING_7), 0.0);
    EXPECT_EQ(sp_op_lt(MISSING, MISSING_7), 0.0);
    for (double (*f)(double, double) : {sp_op_ge, sp_op_le, sp_op_gt, sp_op_lt}) {
        EXPECT_EQ(f(MISSING, 1.0), 0.0);
        EXPECT_EQ(f(1.0, MISSING), 0.0);
    }
    EXPECT_EQ(sp_op_lt(1.0, 2.0), 1.0);
    EXPECT_EQ(sp_op_le(2.0, 2.0), 1.0);
    EXPECT_EQ(sp_op_ge(2.0, 3.0), 0.0);
}

TEST(SparseOps, ExtremesPassMissingValuesOver) {
    EXPECT_EQ(sp_op_max(MISSING, 2.0), 2.0);
    EXPECT_EQ(sp_op_max(2.0, MISSING), 2.0);
    // With both operands missing, the second one's payload comes back.
    EXPECT_EQ(bits(sp_op_max(MISSING, MISSING_7)), bits(MISSING_7));
    // Equal operands also yield the second. Since 0.0 == -0.0, only the sign bit can show it.
    EXPECT_TRUE(std::signbit(sp_op_max(0.0, -0.0)));
    EXPECT_FALSE(std::signbit(sp_op_min(-0.0, 0.0)));
    EXPECT_EQ(sp_op_min(3.0, 1.0), 1.0);
}

TEST(SparseOps, ArithmeticAndDivisionByZero) {
    EXPECT_EQ(sp_op_div(1.0, 0.0), INF);
    EXPECT_EQ(sp_op_div(-1.0, 0.0), -INF);
    EXPECT_EQ(sp_op_div(1.0, -0.0), -INF);
    EXPECT_TRUE(std::isnan(sp_op_div(0.0, 0.0)));
    // The left operand's missing code survives.
    EXPECT_EQ(bits(sp_op_add(MISSING_7, MISSING)), bits(MISSING_7));
    EXPECT_EQ(sp_op_sub(5.0, 2.0), 3.0);

    double re, im;
    sp_op_div_cplx(&re, &im, 1, 1, 0, 0);
    EXPECT_TRUE(std::isnan(re) && std::isnan(im));
    sp_op_div_cplx(&re, &im, 2, 4, 2, 0);
    EXPECT_EQ(re, 1.0);
    EXPECT_EQ(im, 2.0);
    sp_op_div_cplx(&re, &im, 1, 2, 3, 4); // (1 + 2i) / (3 + 4i) = 0.44 + 0.08i
    // (3 + 8) / 25 and (6 - 4) / 25 have no exact binary form, hence the tolerance.
    EXPECT_NEAR(re, 0.44, 1e-15);
    EXPECT_NEAR(im, 0.08, 1e-15);
    sp_op_mul_cplx(&re, &im, 1, 2, 3, 4);
    EXPECT_EQ(re, -5.0);
    EXPECT_EQ(im, 10.0);
}

TEST(SparseOps, ComplexExtremesAndComparisons) {
    double re = 9, im = 9;
    sp_op_max_cplx(&re, &im, 3, 4, 5, 0);
    // Both operands have modulus 5, so comparing moduli alone would not settle this case.
    EXPECT_EQ(re, 3.0);
    EXPECT_EQ(im, 4.0);
    // A missing real part is enough for the whole first operand to be passed over.
    sp_op_min_cplx(&re, &im, MISSING, 0, 1, 1);
    EXPECT_EQ(re, 1.0);
    EXPECT_EQ(im, 1.0);

    struct Case {
        double a, b, c, d, eq;
    } cases[] = {
        {MISSING, 1, MISSING, 7, 1}, {1, QNAN, 1, QNAN, 1}, {1, 0.0, 1, -0.0, 1}, {1, 2, 1, 3, 0}};
    for (const Case& c : cases) {
        // Neither start value is a possible result, so an unwritten r or an overwritten i shows.
        double r = -1, i = 42;
        sp_op_eq_cplx(&r, &i, c.a, c.b, c.c, c.d);
        EXPECT_EQ(r, c.eq);
        EXPECT_EQ(i, 42.0); // the imaginary output is left alone
        sp_op_ne_cplx(&r, &i, c.a, c.b, c.c, c.d);
        EXPECT_EQ(r, 1.0 - c.eq);
    }
    double r;
    // The null pointer requires that no imaginary output be written. Ordering by imaginary parts
    // would give 0 here, as 100 exceeds -100.
    sp_op_lt_cplx(&r, nullptr, 1, 100, 2, -100);
    EXPECT_EQ(r, 1.0);
}
