// The construction family ones, zeros, matalloc and matinit and the frame
// checks they share.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "matrix_intrinsics.h"
#include "../linalg/linalg_fixture.h"

using namespace la;

namespace {

using Handler = int (*)(WorkspaceInfo*, ValueDescriptor*, tbbAddressHash*, const uint32_t*, int);

// Pushes the arguments and calls the handler with the frame base and the top. The top is then cut
// to the single result, or to 0 after an error code, so the argument slots are no longer counted.
int call(Stack& s, Handler h, std::vector<ValueDescriptor> args) {
    for (auto& a : args) s.push(a);
    int r = h(nullptr, s.data(), nullptr, &s.frame_base, s.top);
    s.top = r > 0 ? r : 0;
    return r;
}

// The data words are the two dimension sizes, 1 and 1, followed by the element x, which makes
// three words for one element. For an array, rows holds the number of dimensions.
ValueDescriptor one_element_array(double x) {
    ValueDescriptor v = matrix(1, 3, {1, 1, x});
    v.type = ARRAY;
    v.rows = 2; // two dimensions, both of size 1
    return v;
}

} // namespace

// Fractional dimensions are cut toward zero, so 2.9 x 3.7 gives 2 x 3. A 1 x 1 matrix or a
// one-element array serves as a dimension like a scalar, and a larger fill matrix gives its first
// element.
TEST(Construction, ShapesAndFills) {
    const double nz = -0.0;
    const struct {
        const char* name;
        Handler h;
        std::vector<ValueDescriptor> args;
        int64_t rows, cols;
        double fill;
    } cases[] = {
        {"ones 2.9 x 3.7", intrinsic_ones, {scalar(2.9), scalar(3.7)}, 2, 3, 1.0},
        {"zeros", intrinsic_zeros, {scalar(3), scalar(2)}, 3, 2, 0.0},
        {"matalloc equals zeros", intrinsic_matalloc, {scalar(2), scalar(3)}, 2, 3, 0.0},
        {"1 x 1 matrix and array dimensions",
         intrinsic_ones,
         {matrix(1, 1, {2}), one_element_array(2)},
         2,
         2,
         1.0},
        {"matinit with a matrix's first element",
         intrinsic_matinit,
         {scalar(2), scalar(2), matrix(3, 3, {7, 1, 1, 1, 1, 1, 1, 1, 1})},
         2,
         2,
         7.0},
        {"matinit of -0 gives +0",
         intrinsic_matinit,
         {scalar(2), scalar(2), scalar(nz)},
         2,
         2,
         0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        ASSERT_EQ(call(s, c.h, c.args), 1);
        // The whole type word is compared, so a stray flag on the result fails here too.
        ASSERT_EQ(s[1].type, static_cast<uint32_t>(MAT));
        ASSERT_EQ(s[1].rows, c.rows);
        ASSERT_EQ(s[1].cols, c.cols);
        ASSERT_EQ(s[1].count, static_cast<uint64_t>(c.rows * c.cols));
        for (uint64_t i = 0; i < s[1].count; ++i)
            ASSERT_EQ(bits_of(data_of(s[1])[i]), bits_of(c.fill));
    }
    // One element is an inline scalar; matinit keeps -0 and missing values.
    const double missing = [] {
        double x;
        uint64_t b = MISSING_DEFAULT_BITS;
        memcpy(&x, &b, 8);
        return x;
    }();
    // The sign of zero depends on the shape: matinit with -0 gives +0 in the 2 x 2 case above but
    // keeps -0 in the 1 x 1 case here. Comparing bits is what tells the two apart.
    const struct {
        Handler h;
        std::vector<ValueDescriptor> args;
        double value;
    } scalars[] = {
        {intrinsic_ones, {scalar(1), scalar(1)}, 1.0},
        {intrinsic_zeros, {scalar(1), scalar(1)}, 0.0},
        {intrinsic_matinit, {scalar(1), scalar(1), scalar(nz)}, nz},
    };
    for (const auto& c : scalars) {
        Stack s;
        ASSERT_EQ(call(s, c.h, c.args), 1);
        EXPECT_EQ(s[1].type, tw::SCALAR_WORD);
        // A scalar result lies in the descriptor itself, so it is read from inl.d and not through
        // the data pointer.
        EXPECT_EQ(bits_of(s[1].inl.d), bits_of(c.value));
    }
    Stack s;
    ASSERT_EQ(call(s, intrinsic_matinit, {scalar(2), scalar(2), scalar(missing)}), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bits_of(data_of(s[1])[i]), MISSING_DEFAULT_BITS);
}

TEST(Construction, Errors) {
    ValueDescriptor text{};
    ASSERT_EQ(value_set_string_copy(&text, "x"), 0);
    ValueDescriptor empty{};
    ASSERT_EQ(value_set_empty(&empty), 0);
    // A second empty matrix, because copying a descriptor copies its data pointer and two cases
    // would otherwise share one buffer.
    ValueDescriptor empty2{};
    ASSERT_EQ(value_set_empty(&empty2), 0);
    // With the target flag the first slot is no argument, so ones finds a single dimension
    // although two slots are pushed.
    ValueDescriptor target = scalar(0);
    target.type |= tw::TARGET;
    // An empty matrix as a dimension gives the same -176 as a size of zero, but as a fill value it
    // has its own code, -436. For the size limit, 94906266 is the smallest integer whose square
    // exceeds 2^53: it gives 9007199326062756 against 9007199254740992.
    const struct {
        const char* name;
        Handler h;
        std::vector<ValueDescriptor> args;
        int result;
    } cases[] = {
        {"zero rows", intrinsic_ones, {scalar(0), scalar(3)}, -176},
        {"negative columns", intrinsic_ones, {scalar(2), scalar(-1)}, -176},
        {"empty matrix as dimension", intrinsic_ones, {empty, scalar(2)}, -176},
        {"1 x 2 dimension", intrinsic_zeros, {matrix(1, 2, {1, 2}), scalar(2)}, -41},
        {"string dimension", intrinsic_zeros, {scalar(2), text}, -165},
        {"just above 2^53", intrinsic_ones, {scalar(94906266), scalar(94906266)}, -37},
        {"empty fill value", intrinsic_matinit, {scalar(2), scalar(2), empty2}, -436},
        {"one argument under an assignment", intrinsic_ones, {target, scalar(3)}, -105},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        EXPECT_EQ(call(s, c.h, c.args), c.result);
    }
    // Too few arguments without any assignment target give the same -105.
    Stack few;
    few.push(scalar(2));
    EXPECT_EQ(intrinsic_ones(nullptr, few.data(), nullptr, &few.frame_base, 1), -105);
}
