// Making and converting arrays: arrayinit, arrayalloc, getdims, getorders,
// mattoarray and arraytomat, their shapes and their errors.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "array_test_util.h"

namespace {

using Words = std::vector<double>;

TEST(ArrayValues, ArrayinitOrdersAndShapes) {
    // Three orders and 2 x 3 x 4 = 24 elements make 27 words. For an array, rows holds the number
    // of dimensions and not an extent.
    Args a{column({2, 3, 4}), scalar(0)};
    ASSERT_EQ(eval_arrayinit(&a.ws, a.data()), 0);
    EXPECT_EQ(type_code(&a[0]), ARRAY);
    EXPECT_EQ(a[0].rows, 3);
    EXPECT_EQ(a[0].count, 27u);
    Words expected{2, 3, 4};
    expected.resize(27, 0.0);
    EXPECT_EQ(words_of(a[0]), expected);
    // The value slot was a scalar: nothing of it to free.
    EXPECT_TRUE(value_owns_data(&a[0]));

    // getdims overwrites its argument slot, and the array is still needed for getorders below. The
    // copy gets its own block because both Args release what they hold.
    ValueDescriptor copy = a[0];
    copy.data = malloc(copy.count * sizeof(double));
    memcpy(copy.data, a[0].data, copy.count * sizeof(double));
    Args dims{copy};
    ASSERT_EQ(eval_getdims(&dims.ws, dims.data()), 0);
    EXPECT_EQ(dims[0].type, tw::SCALAR_WORD);
    EXPECT_EQ(dims[0].inl.d, 3.0);
    // Called on the original slot: the array is replaced by a 3 x 1 matrix of its orders.
    ASSERT_EQ(eval_getorders(&a.ws, a.data()), 0);
    EXPECT_EQ(type_code(&a[0]), MAT);
    EXPECT_EQ(a[0].rows, 3);
    EXPECT_EQ(a[0].cols, 1);
    EXPECT_EQ(words_of(a[0]), (Words{2, 3, 4}));
}

TEST(ArrayValues, ArrayinitValueForms) {
    // words is the whole expected block, orders first. For example, the orders {2.7, 3} give 2 x 3
    // = 6 elements and, with the two orders as stored, 8 words.
    struct Case {
        ValueDescriptor orders, val;
        Words words;
        bool complex;
    } cases[] = {
        {scalar(5), scalar(7), {5, 7, 7, 7, 7, 7}, false},
        // Orders are stored as given; the elements follow their integer parts.
        {scalar(2.7), scalar(1), {2.7, 1, 1}, false},
        {column({2.7, 3}), scalar(0), {2.7, 3, 0, 0, 0, 0, 0, 0}, false},
        // A complex 1 x 1 value fills the imaginary block; the matrix is freed.
        {scalar(2), matrix(1, 1, {4}, {-1}), {2, 4, 4, -1, -1}, true},
        // The empty matrix gives its missing value.
        {scalar(1), matrix(1, 1, {NAN}), {1, NAN}, false},
    };
    for (auto& c : cases) {
        Args a{c.orders, c.val};
        ASSERT_EQ(eval_arrayinit(&a.ws, a.data()), 0);
        EXPECT_EQ(value_is_complex(&a[0]), c.complex);
        Words got = words_of(a[0]);
        ASSERT_EQ(got.size(), c.words.size());
        // Compared word by word because NaN is unequal to itself, so comparing the vectors would
        // fail for the missing value.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i] == c.words[i] || (std::isnan(got[i]) && std::isnan(c.words[i])));
        // The value slot must own nothing after the call, or ~Args would free a block that is
        // already gone.
        EXPECT_FALSE(value_owns_data(&a[1]));
    }
}

TEST(ArrayValues, ConstructorErrors) {
    ValueDescriptor target = matrix(3, 1, {1, 2, 3});
    target.type |= tw::TARGET;
    // Order 0.5 fails like order 0, since its integer part is 0, while 2.7 passes above as 2. The
    // last case asks for 2^90 elements.
    struct Case {
        const char* what;
        ValueDescriptor orders, val;
        int error;
    } cases[] = {
        {"order 0", column({2, 0}), scalar(1), 529},
        {"negative order", scalar(-3), scalar(1), 529},
        {"NaN order", column({NAN}), scalar(1), 529},
        {"order 0.5", scalar(0.5), scalar(1), 529},
        {"orders row", matrix(1, 2, {2, 3}), scalar(1), 167},
        {"string orders", string_value("abc"), scalar(1), 165},
        {"target orders", target, scalar(1), 105},
        {"value not 1 x 1", scalar(2), matrix(1, 2, {1, 2}), 41},
        {"string value", scalar(2), string_value("x"), 165},
        {"too large", column({1 << 30, 1 << 30, 1 << 30}), scalar(1), 37},
    };
    // A refused call has to leave both slots fit for release, because ~Args runs over them after
    // an error as well.
    for (auto& c : cases) {
        Args init{c.orders, c.val};
        EXPECT_EQ(eval_arrayinit(&init.ws, init.data()), c.error) << c.what;
    }
    // arrayalloc counts the complex storage in the limit: 2^52 orders fit one
    // real array but not a complex one.
    Args big{column({4503599627370497.0, 1}), scalar(1)};
    // The flag is 1, so the storage doubles: 2^52 + 1 elements become 2^53 + 2 words.
    EXPECT_EQ(eval_arrayalloc(&big.ws, big.data()), 37);
    // The flag has to be 1 x 1; a 2 x 1 matrix is refused even though its first element is 1.
    Args cf{scalar(3), matrix(2, 1, {1, 0})};
    EXPECT_EQ(eval_arrayalloc(&cf.ws, cf.data()), 41);
    // With matrix orders their slot checks come before cf's.
    Args order_first{matrix(1, 2, {2, 3}), string_value("x")};
    // Both operands are wrong here, so the number tells which check ran first: 167 belongs to the
    // row of orders, 165 would be the string.
    EXPECT_EQ(eval_arrayalloc(&order_first.ws, order_first.data()), 167);
    Args cf_first{scalar(0), string_value("x")};
    // With scalar orders it is the other way round: the string is reported as 165 before the order
    // 0 could give 529.
    EXPECT_EQ(eval_arrayalloc(&cf_first.ws, cf_first.data()), 165);
}

TEST(ArrayValues, ArrayallocWordCounts) {
    // Two orders and six elements make 8 words; a complex array has a second block of six and so
    // 14. The element count stays 6, as it counts positions and not words.
    Args real{column({2, 3}), scalar(0)};
    ASSERT_EQ(eval_arrayalloc(&real.ws, real.data()), 0);
    EXPECT_EQ(real[0].count, 8u);
    EXPECT_FALSE(value_is_complex(&real[0]));
    Args cplx{column({2, 3}), matrix(1, 1, {1})};
    ASSERT_EQ(eval_arrayalloc(&cplx.ws, cplx.data()), 0);
    EXPECT_EQ(cplx[0].count, 14u);
    EXPECT_TRUE(value_is_complex(&cplx[0]));
    EXPECT_EQ(array_element_count(&cplx[0]), 6u);
}

TEST(ArrayValues, MatricesToArraysAndBack) {
    // A row vector becomes an array of one dimension, whereas a column keeps both orders, {4, 1}.
    // That difference lets arraytomat restore either shape.
    struct Case {
        ValueDescriptor m;
        Words orders;
    } cases[] = {
        {matrix(3, 4, iota(0, 11)), {3, 4}},
        {matrix(1, 4, {1, 2, 3, 4}), {4}},
        {matrix(4, 1, {1, 2, 3, 4}), {4, 1}},
        {matrix(2, 2, {1, 2, 3, 4}, {5, 6, 7, 8}), {2, 2}},
    };
    for (auto& c : cases) {
        // The expected values are saved first, because the conversion takes over the slot and c.m
        // may point to a released block afterwards.
        Words original = words_of(c.m);
        int64_t rows = c.m.rows, cols = c.m.cols;
        bool complex = value_is_complex(&c.m);
        Args a{c.m};
        ASSERT_EQ(eval_mattoarray(&a.ws, a.data()), 0);
        EXPECT_EQ(type_code(&a[0]), ARRAY);
        EXPECT_EQ(a[0].rows, static_cast<int64_t>(c.orders.size()));
        Words expected = c.orders;
        // The elements follow the orders unchanged, with the imaginary block after the real one as
        // in the matrix.
        expected.insert(expected.end(), original.begin(), original.end());
        EXPECT_EQ(words_of(a[0]), expected);
        EXPECT_EQ(value_is_complex(&a[0]), complex);

        ASSERT_EQ(eval_arraytomat(&a.ws, a.data()), 0);
        EXPECT_EQ(type_code(&a[0]), MAT);
        EXPECT_EQ(a[0].rows, rows);
        EXPECT_EQ(a[0].cols, cols);
        EXPECT_EQ(words_of(a[0]), original);
        EXPECT_EQ(value_is_complex(&a[0]), complex);
    }

    Args s{scalar(9)};
    ASSERT_EQ(eval_mattoarray(&s.ws, s.data()), 0);
    EXPECT_EQ(s[0].type, tw::SCALAR_WORD);
    EXPECT_EQ(s[0].inl.d, 9.0);
    Args str{string_value("ab")};
    EXPECT_EQ(eval_mattoarray(&str.ws, str.data()), 165);
    // The dataframe flag does not survive the conversion.
    ValueDescriptor df = matrix(2, 2, {1, 2, 3, 4});
    df.type |= tw::DATAFRAME;
    Args d{df};
    ASSERT_EQ(eval_mattoarray(&d.ws, d.data()), 0);
    // The full type word is compared, not just its code, so a leftover flag of any kind would fail
    // here.
    EXPECT_EQ(d[0].type, ARRAY);
}

TEST(ArrayValues, ArraytomatShapes) {
    // Leading orders of 1 are dropped: 1 x 1 x 3 x 4 gives a 3 x 4 matrix with the elements in the
    // same order.
    Args four{counting_array({1, 1, 3, 4})};
    ASSERT_EQ(eval_arraytomat(&four.ws, four.data()), 0);
    EXPECT_EQ(four[0].rows, 3);
    EXPECT_EQ(four[0].cols, 4);
    EXPECT_EQ(words_of(four[0]), iota(0, 11));

    Args one{counting_array({1})};
    // The element would be 0 otherwise, which a zeroed result slot could match by accident.
    array_elements(&one[0])[0] = 7;
    ASSERT_EQ(eval_arraytomat(&one.ws, one.data()), 0);
    EXPECT_EQ(one[0].type, tw::SCALAR_WORD);
    EXPECT_EQ(one[0].inl.d, 7.0);

    Args row{counting_array({5})};
    ASSERT_EQ(eval_arraytomat(&row.ws, row.data()), 0);
    EXPECT_EQ(row[0].rows, 1);
    EXPECT_EQ(row[0].cols, 5);

    Args deep{counting_array({2, 3, 4})};
    // The leading order is 2, so there is no matrix to reduce to. The refusal leaves the slot an
    // array.
    EXPECT_EQ(eval_arraytomat(&deep.ws, deep.data()), 517);
    EXPECT_EQ(type_code(&deep[0]), ARRAY);
    Args m{matrix(2, 2, {1, 2, 3, 4})};
    EXPECT_EQ(eval_arraytomat(&m.ws, m.data()), 165);
}

TEST(ArrayValues, ShapesOfOtherValues) {
    struct Case {
        ValueDescriptor v;
        double dims;
        Words orders; // one word: a scalar result
    } cases[] = {
        {scalar(4), 2, {1}},
        {string_value("hello"), 2, {1}},
        {matrix(3, 5, iota(1, 15)), 2, {3, 5}},
        {counting_array({6}), 1, {6}},
        {counting_array({2, 1, 3}), 3, {2, 1, 3}},
    };
    for (auto& c : cases) {
        // Both calls replace their argument, so each gets its own block. A string's count is in
        // 8-byte words ("hello" with its terminator takes one), so the same copy serves it;
        // scalars have no block.
        ValueDescriptor copy = c.v;
        if (c.v.data) {
            copy.data = malloc(c.v.count * sizeof(double));
            memcpy(copy.data, c.v.data, c.v.count * sizeof(double));
        }
        Args d{c.v};
        ASSERT_EQ(eval_getdims(&d.ws, d.data()), 0);
        EXPECT_EQ(d[0].inl.d, c.dims);
        Args o{copy};
        ASSERT_EQ(eval_getorders(&o.ws, o.data()), 0);
        // A single order comes back as a plain scalar and not as a 1 x 1 matrix, so the array of
        // order 6 gives the scalar 6.
        if (c.orders.size() == 1) {
            EXPECT_EQ(o[0].type, tw::SCALAR_WORD);
            EXPECT_EQ(o[0].inl.d, c.orders[0]);
        } else {
            EXPECT_EQ(type_code(&o[0]), MAT);
            EXPECT_EQ(o[0].cols, 1);
            EXPECT_EQ(words_of(o[0]), c.orders);
        }
    }
    ValueDescriptor structure{};
    // The structure has no block, and NOT_OWNED keeps the release in ~Args from treating it as an
    // owner.
    structure.type = GSTRUCT | tw::NOT_OWNED;
    Args s{structure};
    EXPECT_EQ(eval_getdims(&s.ws, s.data()), 71);
    // The same slot serves both calls, which works because the refused getdims leaves it a
    // structure.
    EXPECT_EQ(eval_getorders(&s.ws, s.data()), 71);
    ValueDescriptor target = matrix(1, 1, {0});
    target.type |= tw::TARGET;
    Args t{target};
    EXPECT_EQ(eval_getdims(&t.ws, t.data()), 105);
}

} // namespace
