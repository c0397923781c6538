// The small named kernels: products, identity, standard deviations, missing
// values set to zero, the 1 x 1 missing tests, byte searches and the
// integer machine constants.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "small_kernels.h"
#include "two_arg_frame.h"

namespace {

// Wraps the vector's own buffer as a row-major matrix without copying it. The descriptor is marked
// NOT_OWNED, so the vector has to outlive it and must not be resized while a kernel uses it.
ValueDescriptor mat(int64_t r, int64_t c, std::vector<double>& d) {
    ValueDescriptor v{};
    v.type = MAT | tw::NOT_OWNED;
    v.rows = r;
    v.cols = c;
    v.count = uint64_t(r * c);
    v.data = d.data();
    return v;
}

// Copies the bit pattern as it stands; a cast would convert the integer's numeric value instead.
double bits_to_double(uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

} // namespace

TEST(SmallKernels, Products) {
    std::vector<double> a = {1, 2}, b = {1, 10};
    ValueDescriptor va = mat(1, 2, a), vb = mat(2, 1, b);
    std::vector<double> k(4);
    kronecker_real(&va, &vb, k.data());
    // A row times a column gives a 2 x 2 result in row-major order: 1*1, 2*1, then 1*10, 2*10.
    EXPECT_EQ(k, (std::vector<double>{1, 2, 10, 20}));

    const double x[] = {1, 2, 3, 4}, y[] = {1, 10, 1, 10};
    std::vector<double> h(8);
    // Works row by row: every element of a row of x multiplies the whole matching row of y, so row
    // [3 4] with [1 10] gives 3, 30, 4, 40.
    hdp_real_kernel(x, 2, 2, y, 2, h.data());
    EXPECT_EQ(h, (std::vector<double>{1, 10, 2, 20, 3, 30, 4, 40}));

    // Filled with 7 so that the zeros off the diagonal must really be written.
    std::vector<double> id(9, 7.0);
    set_identity(id.data(), 3);
    EXPECT_EQ(id, (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(SmallKernels, ModRounded) {
    // Both operands are rounded to integers first and the remainder takes the sign of a. Halves go
    // upward: 2.5 becomes 3 and leaves 1, while -2.5 becomes -2 and leaves 0.
    const struct {
        double a, b, want;
    } cases[] = {{7.4, 3, 1}, {-7, 3, -1}, {2.5, 2, 1}, {-2.5, 2, 0}};
    for (const auto& c : cases) EXPECT_EQ(mod_rounded(&c.a, &c.b), c.want) << c.a << " % " << c.b;
    const double a = 5, b = 0.4;
    // The divisor 0.4 rounds to 0, which gives NaN.
    EXPECT_TRUE(std::isnan(mod_rounded(&a, &b)));
}

TEST(SmallKernels, ColumnStd) {
    std::vector<double> d = {1, 2, 3, 4};
    ValueDescriptor v = mat(4, 1, d);
    double out = -1;
    // The last argument is what is taken off the row count in the divisor. The squared deviations
    // from 2.5 sum to 5, so 1 gives sqrt(5/3) and 0 gives sqrt(5/4).
    column_std(&v, &out, 1);
    EXPECT_EQ(out, 1.2909944487358056);
    column_std(&v, &out, 0);
    EXPECT_EQ(out, 1.118033988749895);
    // One row: NaN for the sample form, 0 for the population form.
    std::vector<double> row = {1, 2, 3};
    ValueDescriptor r = mat(1, 3, row);
    std::vector<double> o(3);
    column_std(&r, o.data(), 1);
    for (double x : o) EXPECT_TRUE(std::isnan(x));
    column_std(&r, o.data(), 0);
    EXPECT_EQ(o, (std::vector<double>{0, 0, 0}));
    // 1 x 1: nothing is written.
    std::vector<double> one = {5};
    ValueDescriptor s = mat(1, 1, one);
    out = 42;
    column_std(&s, &out, 1);
    EXPECT_EQ(out, 42);
    // More columns than one block keep each column's own result.
    std::vector<double> wide(2 * 300);
    // Column j holds j and j + 2, so its mean is j + 1, both deviations are 1 and the population
    // result is exactly 1.
    for (int j = 0; j < 300; ++j) {
        wide[j] = j;
        wide[300 + j] = j + 2.0;
    }
    ValueDescriptor w = mat(2, 300, wide);
    std::vector<double> ow(300);
    column_std(&w, ow.data(), 0);
    for (double x : ow) EXPECT_EQ(x, 1.0);
}

TEST(SmallKernels, ZeroMissingValues) {
    const double miss = bits_to_double(MISSING_DEFAULT_BITS), nan = std::nan("");
    const double inf = HUGE_VAL;
    std::vector<double> src = {1, miss, nan, inf};
    std::vector<double> dst(4, 9);
    zero_missing_values(src.data(), dst.data(), 4, 0);
    EXPECT_EQ(dst, (std::vector<double>{1, 0, 0, inf}));
    zero_missing_values(src.data(), src.data(), 4, 0);
    EXPECT_EQ(src, dst);
    // Complex: a missing imaginary part clears the real part too.
    std::vector<double> c = {1, 2, 3, miss};
    // The count is in elements, not words. The two real parts come first, so the second element is
    // 2 with a missing imaginary part, and both of its words become 0.
    zero_missing_values(c.data(), c.data(), 2, 1);
    EXPECT_EQ(c, (std::vector<double>{1, 0, 3, 0}));
}

TEST(SmallKernels, ScalarMissingTests) {
    ValueDescriptor s{};
    value_set_scalar(&s, bits_to_double(MISSING_DEFAULT_BITS));
    EXPECT_EQ(scalar_missing_code(&s), 65535);
    EXPECT_EQ(is_scalar_missing(&s), 1);
    // A missing first element is not enough: the 1 x 2 shape alone makes both tests answer 0.
    std::vector<double> two = {bits_to_double(MISSING_DEFAULT_BITS), 1};
    ValueDescriptor m = mat(1, 2, two);
    EXPECT_EQ(scalar_missing_code(&m), 0);
    EXPECT_EQ(is_scalar_missing(&m), 0);
    std::vector<double> inf = {HUGE_VAL};
    ValueDescriptor i = mat(1, 1, inf);
    EXPECT_EQ(scalar_missing_code(&i), 0);
    EXPECT_EQ(is_scalar_missing(&i), 0);

    ValueDescriptor a{}, b{};
    value_set_scalar(&a, 1);
    value_set_scalar(&b, 2);
    value_swap(&a, &b);
    EXPECT_EQ(a.inl.d, 2);
    EXPECT_EQ(b.inl.d, 1);
}

TEST(SmallKernels, BytesAndConstants) {
    const char text[] = {'a', 'b', 26, 'c', 'd'};
    EXPECT_EQ(find_eof_mark(text, 5), 2);
    // Without a mark the length comes back, whereas find_byte reports a failed search with a null
    // pointer.
    EXPECT_EQ(find_eof_mark("abcd", 4), 4);
    EXPECT_EQ(find_byte(text, 'c', 5), text + 3);
    EXPECT_EQ(find_byte(text, 'z', 5), nullptr);
    const int32_t want[] = {0, 2, 31, 2147483647, 2, 24, -125, 128, 53, -1021, 1024};
    // The index is passed by address, and index 0 yields 0.
    for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(int_machine_constant(&i), want[i]);
}
