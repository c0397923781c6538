// The removal of negligible imaginary parts: the tolerance rule (strictly
// greater keeps the value complex, NaN and missing parts are negligible),
// owned buffers shrunk in place, borrowed data copied and left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "negligible_imag.h"

namespace {

// The code sits in the bits of the double, so they are copied unchanged; a numeric conversion of
// the integer would give an ordinary number.
double missing(uint32_t code) {
    const uint64_t bits = missing_with_code(code);
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// An owned complex rows x cols MAT of the given real and imaginary parts.
ValueDescriptor complex_matrix(int64_t rows, int64_t cols, const std::vector<double>& words) {
    // The words are all real parts, then all imaginary parts, and count is their total: 4 for a 1
    // x 2 matrix. The block comes from malloc and the type has no BORROWED bit, so the test must
    // free v.data.
    ValueDescriptor v{};
    auto* data = static_cast<double*>(malloc(words.size() * sizeof(double)));
    std::memcpy(data, words.data(), words.size() * sizeof(double));
    v.type = MAT | tw::COMPLEX;
    v.count = words.size();
    v.data = data;
    v.rows = rows;
    v.cols = cols;
    return v;
}

struct NegligibleImag : ::testing::Test {
    ExecContext ctx{};
    void SetUp() override { ctx.imag_tolerance = IMAG_TOLERANCE_DEFAULT; }
};

TEST_F(NegligibleImag, PartsAtTheToleranceAreDroppedAndLargerOnesKept) {
    const struct {
        double tolerance, imag;
        bool real;
    } cases[] = {
        {IMAG_TOLERANCE_DEFAULT, 2.23e-16, true},
        {IMAG_TOLERANCE_DEFAULT, -2.23e-16, true},
        {IMAG_TOLERANCE_DEFAULT, 2.24e-16, false},
        {IMAG_TOLERANCE_DEFAULT, -2.24e-16, false},
        // The default is the decimal 2.23e-16, below the machine epsilon.
        {IMAG_TOLERANCE_DEFAULT, 2.220446049250313e-16, true},
        {IMAG_TOLERANCE_DEFAULT, std::nextafter(2.23e-16, 1.0), false},
        {0.0, 0.0, true},
        {0.0, -0.0, true},
        {0.0, 1e-300, false},
        {IMAG_TOLERANCE_DEFAULT, NAN, true},
        {IMAG_TOLERANCE_DEFAULT, missing(7), true},
        {NAN, 5.0, true},
    };
    // Only the second element's imaginary part varies, and one part above the tolerance keeps the
    // whole matrix complex. With a NaN tolerance no part compares greater, so even 5.0 is dropped.
    for (const auto& c : cases) {
        ctx.imag_tolerance = c.tolerance;
        ValueDescriptor v = complex_matrix(1, 2, {1.5, -2.5, 0.0, c.imag});
        // 1 means that the value is real afterwards, 0 that it stays complex.
        EXPECT_EQ(drop_negligible_imag(&ctx, &v), c.real ? 1 : 0)
            << c.imag << " vs " << c.tolerance;
        EXPECT_EQ(value_is_complex(&v), !c.real);
        EXPECT_EQ(v.count, c.real ? 2u : 4u);
        const double* d = static_cast<const double*>(v.data);
        EXPECT_EQ(d[0], 1.5);
        EXPECT_EQ(d[1], -2.5);
        free(v.data);
    }
}

TEST_F(NegligibleImag, AllMissingImaginaryPartsLeaveTheRealParts) {
    ValueDescriptor v = complex_matrix(2, 1, {3, 4, missing(0), missing(65535)});
    ASSERT_EQ(drop_negligible_imag(&ctx, &v), 1);
    EXPECT_EQ(v.type, uint32_t(MAT));
    EXPECT_EQ(static_cast<const double*>(v.data)[1], 4.0);
    free(v.data);
}

TEST_F(NegligibleImag, ABorrowedValueGetsItsOwnRealBlock) {
    // This array is not from malloc, so it must not be freed or resized; 7 and 8 go to a new
    // block, which the test frees.
    double variable[4] = {7, 8, 1e-17, 0};
    ValueDescriptor v{};
    v.type = MAT | tw::COMPLEX | tw::BORROWED;
    v.count = 4;
    v.data = variable;
    v.rows = 1;
    v.cols = 2;
    ASSERT_EQ(drop_negligible_imag(&ctx, &v), 1);
    EXPECT_NE(v.data, static_cast<void*>(variable));
    EXPECT_TRUE(value_owns_data(&v));
    EXPECT_EQ(v.count, 2u);
    EXPECT_EQ(static_cast<const double*>(v.data)[1], 8.0);
    // The variable keeps its complex data.
    EXPECT_EQ(variable[2], 1e-17);
    free(v.data);
}

TEST_F(NegligibleImag, ARealValueIsLeftAlone) {
    double x[2] = {1, 2};
    ValueDescriptor v{};
    v.type = MAT | tw::BORROWED;
    v.count = 2;
    v.data = x;
    v.rows = 1;
    v.cols = 2;
    // An already real value also gives 1, with nothing copied: v still points at x, so there is
    // nothing to free.
    EXPECT_EQ(drop_negligible_imag(&ctx, &v), 1);
    EXPECT_EQ(v.data, static_cast<void*>(x));
    EXPECT_EQ(v.type, uint32_t(MAT | tw::BORROWED));
}

TEST_F(NegligibleImag, ArraysKeepTheirOrdersInFront) {
    // rows = 1 is the number of orders; the one order, 3, is followed by three real and three
    // imaginary parts. Dropping the latter takes count from 7 to 1 + 3 = 4.
    ValueDescriptor v = complex_matrix(1, 0, {3, 1, 2, 3, 0, -0.0, 1e-17});
    v.type = ARRAY | tw::COMPLEX;
    ASSERT_EQ(drop_negligible_imag_array(&ctx, &v), 1);
    EXPECT_EQ(v.count, 4u);
    EXPECT_FALSE(value_is_complex(&v));
    const double* d = static_cast<const double*>(v.data);
    EXPECT_EQ(d[0], 3.0);
    EXPECT_EQ(d[3], 3.0);
    free(v.data);

    // 1e-3 is above the tolerance, so all 1 + 2 * 2 = 5 words stay.
    ValueDescriptor w = complex_matrix(1, 0, {2, 1, 2, 0, 1e-3});
    w.type = ARRAY | tw::COMPLEX;
    EXPECT_EQ(drop_negligible_imag_array(&ctx, &w), 0);
    EXPECT_EQ(w.count, 5u);
    free(w.data);
}

TEST_F(NegligibleImag, SetToleranceReturnsWhatItReplaced) {
    // The returned old value is what a caller needs to restore the tolerance, as the second call
    // does.
    const double saved = set_imag_tolerance(&ctx, 0.0);
    EXPECT_EQ(saved, IMAG_TOLERANCE_DEFAULT);
    EXPECT_EQ(ctx.imag_tolerance, 0.0);
    EXPECT_EQ(set_imag_tolerance(&ctx, saved), 0.0);
    EXPECT_EQ(ctx.imag_tolerance, IMAG_TOLERANCE_DEFAULT);
}

} // namespace
