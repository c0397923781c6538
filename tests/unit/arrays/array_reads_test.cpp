// Reads from N-dimensional arrays: getarray and getmatrix by location, their
// location errors, fractional orders, and the fixed-rank getscalar3d and getscalar4d.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "array_test_util.h"

namespace {

using Words = std::vector<double>;

// What a read left in the first slot.
struct Result {
    uint32_t type; // type code
    int64_t rows;  // dimensions of an array
    int64_t cols;
    Words words; // data words, or the scalar
};

Result result_of(const ValueDescriptor& v) {
    if (type_code(&v) == SCALAR) return {SCALAR, 1, 1, {v.inl.d}};
    return {type_code(&v), v.rows, v.cols, words_of(v)};
}

void expect_result(const ValueDescriptor& v, const Result& want, const char* what) {
    Result got = result_of(v);
    EXPECT_EQ(got.type, want.type) << what;
    EXPECT_EQ(got.rows, want.rows) << what;
    if (want.type != ARRAY) {
        EXPECT_EQ(got.cols, want.cols) << what;
    }
    EXPECT_EQ(got.words, want.words) << what;
}

Words with_orders(Words orders, const Words& elems) {
    orders.insert(orders.end(), elems.begin(), elems.end());
    return orders;
}

TEST(ArrayReads, GetarrayAndGetmatrixByLocation) {
    struct Case {
        const char* what;
        bool as_matrix;
        ValueDescriptor a, loc;
        Result want;
    } cases[] = {
        {"array, one index",
         false,
         counting_array({2, 3, 4}),
         scalar(2),
         {ARRAY, 2, 0, with_orders({3, 4}, iota(12, 23))}},
        {"array, two indices",
         false,
         counting_array({2, 3, 4}),
         column({2, 3}),
         {ARRAY, 1, 0, with_orders({4}, iota(20, 23))}},
        {"array, full location",
         false,
         counting_array({2, 3, 4}),
         column({2, 3, 4}),
         {SCALAR, 1, 1, {23}}},
        {"array to matrix", true, counting_array({2, 3, 4}), scalar(2), {MAT, 3, 4, iota(12, 23)}},
        {"array to row",
         true,
         counting_array({2, 3, 4}),
         column({2, 3}),
         {MAT, 1, 4, iota(20, 23)}},
        {"four dimensions, two indices",
         false,
         counting_array({2, 2, 3, 4}),
         column({2, 1}),
         {ARRAY, 2, 0, with_orders({3, 4}, iota(24, 35))}},
        {"four dimensions, one index",
         false,
         counting_array({2, 2, 3, 4}),
         scalar(1),
         {ARRAY, 3, 0, with_orders({2, 3, 4}, iota(0, 23))}},
        // The offset is formed from the location as doubles, truncated once.
        {"fractional location",
         false,
         counting_array({2, 3}),
         column({1.5, 1}),
         {SCALAR, 1, 1, {1}}},
        {"one-row matrix", false, matrix(1, 5, iota(1, 5)), scalar(4), {SCALAR, 1, 1, {4}}},
        {"matrix row",
         false,
         matrix(3, 5, iota(1, 15)),
         scalar(2),
         {ARRAY, 1, 0, with_orders({5}, iota(6, 10))}},
        {"matrix row as matrix",
         true,
         matrix(3, 5, iota(1, 15)),
         scalar(2),
         {MAT, 1, 5, iota(6, 10)}},
        {"one-row matrix as matrix",
         true,
         matrix(1, 5, iota(1, 5)),
         scalar(1),
         {MAT, 1, 5, iota(1, 5)}},
        {"matrix element",
         false,
         matrix(3, 5, iota(1, 15)),
         column({3, 5.9}),
         {SCALAR, 1, 1, {15}}},
        {"complex element",
         false,
         counting_array({2, 2}, true),
         column({2, 1}),
         {ARRAY, 1, 0, {1, 2, 102}}},
        {"complex element as matrix",
         true,
         counting_array({2, 2}, true),
         column({2, 1}),
         {MAT, 1, 1, {2, 102}}},
        {"complex subarray",
         false,
         counting_array({2, 2}, true),
         scalar(2),
         {ARRAY, 1, 0, {2, 2, 3, 102, 103}}},
    };
    for (auto& c : cases) {
        Args a{c.a, c.loc};
        int e = c.as_matrix ? eval_getmatrix(&a.ws, a.data()) : eval_getarray(&a.ws, a.data());
        ASSERT_EQ(e, 0) << c.what;
        expect_result(a[0], c.want, c.what);
        EXPECT_FALSE(value_owns_data(&a[1])) << c.what;
    }
}

TEST(ArrayReads, LocationErrors) {
    ValueDescriptor target = counting_array({2, 3});
    target.type |= tw::TARGET;
    struct Case {
        const char* what;
        bool as_matrix;
        ValueDescriptor a, loc;
        int error;
    } cases[] = {
        {"locator too long", false, counting_array({2, 3, 4}), column({2, 3, 4, 1}), 515},
        {"result of three dimensions", true, counting_array({2, 2, 3, 4}), scalar(1), 516},
        {"index 0", false, counting_array({2, 3, 4}), scalar(0), 58},
        {"index above its order", false, counting_array({2, 3, 4}), column({1, 4}), 58},
        {"NaN index", false, counting_array({2, 3}), scalar(NAN), 58},
        {"matrix row 4 of 3", true, matrix(3, 5, iota(1, 15)), scalar(4), 58},
        {"matrix column 0", false, matrix(3, 5, iota(1, 15)), column({1, 0.5}), 58},
        {"one-row matrix column 6", false, matrix(1, 5, iota(1, 5)), scalar(6), 58},
        {"matrix, three indices", false, matrix(3, 5, iota(1, 15)), column({1, 1, 1}), 515},
        {"scalar argument", false, scalar(3), scalar(1), 165},
        {"assignment target", false, target, scalar(1), 105},
        {"location row", false, counting_array({2, 3}), matrix(1, 2, {1, 1}), 167},
        {"string location", false, counting_array({2, 3}), string_value("1"), 165},
        {"string argument", false, string_value("abc"), scalar(1), 71},
    };
    for (auto& c : cases) {
        Args a{c.a, c.loc};
        int e = c.as_matrix ? eval_getmatrix(&a.ws, a.data()) : eval_getarray(&a.ws, a.data());
        EXPECT_EQ(e, c.error) << c.what;
    }
}

// An array whose fractional order would make the formula reach past the
// elements is refused instead of being read outside its buffer.
TEST(ArrayReads, FractionalOrdersStayInsideTheBuffer) {
    // Orders 2, 2.9 hold 2 x 2 elements; (2, 2.9) would be element 4.
    Args a{counting_array({2, 2.9}), column({2, 2.9})};
    EXPECT_EQ(eval_getarray(&a.ws, a.data()), 58);
    Args b{counting_array({2, 2.9}), column({2, 1})};
    ASSERT_EQ(eval_getarray(&b.ws, b.data()), 0);
    EXPECT_EQ(b[0].inl.d, 2.0);
}

TEST(ArrayReads, FixedRankReads) {
    struct Case {
        const char* what;
        int rank; // 3, 4, or 0 for getmatrix4d
        std::vector<ValueDescriptor> args;
        int error;
        Result want;
    } cases[] = {
        {"3-D element",
         3,
         {counting_array({2, 3, 4}), scalar(2), scalar(3), scalar(4)},
         0,
         {SCALAR, 1, 1, {23}}},
        {"index as a matrix",
         3,
         {counting_array({2, 3, 4}), matrix(1, 2, {2, 9}), scalar(1), scalar(2)},
         0,
         {SCALAR, 1, 1, {13}}},
        {"4-D element",
         4,
         {counting_array({2, 2, 3, 4}), scalar(2), scalar(1), scalar(3), scalar(1)},
         0,
         {SCALAR, 1, 1, {32}}},
        {"complex element",
         3,
         {counting_array({1, 2, 2}, true), scalar(1), scalar(2), scalar(2)},
         0,
         {MAT, 1, 1, {3, 103}}},
        {"matrix slice",
         0,
         {counting_array({2, 3, 2, 2}), scalar(2), scalar(3)},
         0,
         {MAT, 2, 2, iota(20, 23)}},
        {"complex slice",
         0,
         {counting_array({1, 2, 1, 2}, true), scalar(1), scalar(2)},
         0,
         {MAT, 1, 2, {2, 3, 102, 103}}},
        {"wrong rank", 3, {counting_array({2, 2, 3, 4}), scalar(1), scalar(1), scalar(1)}, 517, {}},
        {"slice of 3-D", 0, {counting_array({2, 3, 4}), scalar(1), scalar(1)}, 517, {}},
        {"index out of range",
         3,
         {counting_array({2, 3, 4}), scalar(1), scalar(4), scalar(1)},
         58,
         {}},
        {"slice index out of range",
         0,
         {counting_array({2, 3, 2, 2}), scalar(3), scalar(1)},
         58,
         {}},
        {"matrix argument",
         3,
         {matrix(2, 2, {1, 2, 3, 4}), scalar(1), scalar(1), scalar(1)},
         165,
         {}},
        {"string index",
         3,
         {counting_array({2, 3, 4}), string_value("1"), scalar(1), scalar(1)},
         165,
         {}},
    };
    for (auto& c : cases) {
        Args a{};
        a.slots = c.args;
        int e = c.rank == 3   ? eval_getscalar3d(&a.ws, a.data())
                : c.rank == 4 ? eval_getscalar4d(&a.ws, a.data())
                              : eval_getmatrix4d(&a.ws, a.data());
        ASSERT_EQ(e, c.error) << c.what;
        if (!e) expect_result(a[0], c.want, c.what);
    }
}

} // namespace
