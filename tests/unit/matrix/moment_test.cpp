// The moment matrix's size test and its routines: listwise row deletion,
// owned copies with missing values as zeros, and the triangle completions.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../linalg/linalg_fixture.h"
#include "error_numbers.h"
#include "exec_context.h"
#include "matrix/reductions.h"
#include "moment_routines.h"

using namespace la;

namespace {

double bits_to_double(uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

const double kMiss = bits_to_double(MISSING_DEFAULT_BITS);

} // namespace

TEST(Moment, OneColumnTooManyIsRefusedBeforeAnyAllocation) {
    auto ctx = std::make_unique<ExecContext>();
    ctx->frame = &ctx->frames[0];
    Stack s;
    // The data are never read: the size test comes first.
    double word = 1.0;
    ValueDescriptor x{};
    x.type = MAT | tw::NOT_OWNED;
    x.rows = 1;
    x.cols = 94906266;
    x.count = 1;
    x.data = &word;
    s.push(x);
    s.push(scalar(0));
    EXPECT_EQ(intrinsic_moment(nullptr, ctx.get(), s.data(), nullptr, s.top), -ERR_TOO_LARGE);
    EXPECT_EQ(s[1].data, &word);
    EXPECT_EQ(s[1].cols, 94906266);
    s.top = 0;
}

TEST(Moment, MissingRows) {
    // Real: rows with a missing element go; the others keep their order.
    const std::vector<double> real = {1, 2, kMiss, 4, 5, 6, 7, std::nan("")};
    std::vector<double> out(8, -1);
    EXPECT_EQ(moment_missing_rows(real.data(), 4, 2, 0, out.data()), 2);
    EXPECT_EQ(std::vector<double>(out.begin(), out.begin() + 4), (std::vector<double>{1, 2, 5, 6}));
    // Complex: a missing imaginary part drops its row; kept imaginary parts
    // follow the kept real block.
    const std::vector<double> cx = {1, 2, 3, 10, kMiss, 30};
    std::vector<double> o(6, -1);
    EXPECT_EQ(moment_missing_rows(cx.data(), 3, 1, 1, o.data()), 2);
    EXPECT_EQ(std::vector<double>(o.begin(), o.begin() + 4), (std::vector<double>{1, 3, 10, 30}));
    // Nothing kept: out untouched.
    const std::vector<double> all = {kMiss, kMiss};
    std::vector<double> none(2, -1);
    EXPECT_EQ(moment_missing_rows(all.data(), 2, 1, 0, none.data()), 0);
    EXPECT_EQ(none, (std::vector<double>{-1, -1}));
}

TEST(Moment, OwnedCopiesAndTriangles) {
    Stack s;
    std::vector<double> borrowed = {1, kMiss, 3, 4};
    ValueDescriptor v{};
    v.type = MAT | tw::BORROWED;
    v.rows = 2;
    v.cols = 2;
    v.count = 4;
    v.data = borrowed.data();
    s.push(v);
    ASSERT_EQ(make_owned_copy(nullptr, s.data(), nullptr, &s[1], 1), 1);
    EXPECT_NE(s[1].data, borrowed.data());
    EXPECT_TRUE(value_owns_data(&s[1]));
    EXPECT_TRUE(std::isnan(borrowed[1])) << "the owner's data stay as they were";
    const auto* d = static_cast<const double*>(s[1].data);
    EXPECT_EQ(std::vector<double>(d, d + 4), (std::vector<double>{1, 0, 3, 4}));

    std::vector<double> a = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    symmetrize_from_upper(a.data(), 3);
    EXPECT_EQ(a, (std::vector<double>{1, 2, 3, 2, 5, 6, 3, 6, 9}));
    std::vector<double> b = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    symmetrize_from_lower(b.data(), 3);
    EXPECT_EQ(b, (std::vector<double>{1, 4, 7, 4, 5, 8, 7, 8, 9}));
}
