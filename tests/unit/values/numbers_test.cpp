// Numeric value slots: constructors, the integer and seed readers, doubles
// from each shape, conversions, and what release frees.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "value.h"

namespace {
// Builds value slots by hand and checks the type word, dimensions, element count and data that the
// setters, readers and conversions leave in them. The two builders below return slots that own a
// malloc'd buffer, so a test that uses one must release the slot or free the buffer itself. The
// tables build such values up front, and the loops over them do the releasing. Failure shows up in
// three ways that the tests keep apart: a return code, an error flag beside a default result, or
// the type code of the refused value.
double missing() {
    double d;
    uint64_t bits = MISSING_DEFAULT_BITS;
    memcpy(&d, &bits, 8);
    return d;
}

// An owned MAT holding a copy of the values.
ValueDescriptor matrix(int64_t rows, int64_t cols, std::vector<double> x) {
    auto* data = static_cast<double*>(malloc(x.size() * 8));
    memcpy(data, x.data(), x.size() * 8);
    ValueDescriptor v{};
    value_set_matrix(&v, data, rows, cols);
    // The count is set from the buffer, not from rows times cols, because array() asks for a 1 x 1
    // matrix whose buffer holds more words than that.
    v.count = x.size();
    return v;
}

// An owned ARRAY of the given dimensions followed by the elements.
ValueDescriptor array(std::vector<double> dims, std::vector<double> elements) {
    std::vector<double> words = dims;
    words.insert(words.end(), elements.begin(), elements.end());
    // An array keeps its dimensions as doubles in front of the elements, and rows holds how many
    // there are. array({1, 1}, {8}) stores the words 1, 1, 8 with rows 2 and count 3.
    ValueDescriptor v = matrix(1, 1, words);
    v.type = ARRAY;
    v.rows = int64_t(dims.size());
    return v;
}
} // namespace

TEST(Constructors, ScalarMissingMarkerEmpty) {
    ValueDescriptor v{};
    value_set_scalar(&v, 2.5);
    EXPECT_EQ(v.type, 0x18010u);
    EXPECT_EQ(v.inl.d, 2.5);

    value_set_missing(&v);
    EXPECT_EQ(v.type, 0x18010u);
    // A missing value has the same type word as a plain scalar; only the NaN bits tell them apart.
    EXPECT_EQ(v.inl.u, 0x7FFFFFFF00000000ull);

    value_set_marker(&v, 0x1234);
    EXPECT_EQ(v.type, 0x1E010u);
    // The marker code sits in the low 32 bits under the same NaN prefix, and here the type word
    // differs too.
    EXPECT_EQ(v.inl.u, 0x7FFFFFFF00001234ull);

    ASSERT_EQ(value_set_empty(&v), 0);
    EXPECT_EQ(v.type, 0x4006u);
    // The empty matrix has the dimensions of a 1 x 1 matrix and one allocated word holding the
    // missing value, so code must recognise it by its type word, not by its shape.
    EXPECT_EQ(v.rows, 1);
    EXPECT_EQ(v.cols, 1);
    EXPECT_EQ(v.count, 1u);
    EXPECT_EQ(*static_cast<uint64_t*>(v.data), MISSING_DEFAULT_BITS);
    double d = 0;
    EXPECT_EQ(value_get_double(&v, &d), -1); // the empty matrix has no first double
    value_release(nullptr, &v);

    value_set_dataframe(&v, static_cast<double*>(malloc(6 * 8)), 2, 3, 17);
    EXPECT_EQ(v.type, tw::DATAFRAME | MAT);
    EXPECT_EQ(v.cols, 3);
    EXPECT_EQ(v.count, 6u);
    // The last argument is kept inline in the slot, next to the pointer to the 2 x 3 data.
    EXPECT_EQ(v.inl.d, 17.0);
    value_release(nullptr, &v);
    EXPECT_FALSE(value_is_dataframe(&v));
}

// Conversion drops the fraction towards zero, so 7.9 gives 7 and -3.7 gives -3. NaN and numbers
// too large for 32 bits still succeed and give INT32_MIN, so the return code does not reveal them.
// A matrix of several elements yields its first, but an array must hold exactly one.
TEST(Readers, GetInt) {
    struct {
        const char* what;
        ValueDescriptor v;
        int rc;
        int32_t out;
    } cases[] = {
        {"1x1x1 array", array({1, 1, 1}, {7.9}), 0, 7},
        {"1x2 array", array({1, 2}, {1, 2}), -1, 0},
        {"2x2 matrix", matrix(2, 2, {-3.7, 1, 2, 3}), 0, -3},
        {"huge", matrix(1, 1, {1e300}), 0, INT32_MIN},
        {"nan", matrix(1, 1, {NAN}), 0, INT32_MIN},
    };
    for (auto& c : cases) {
        int32_t out = 0;
        EXPECT_EQ(value_get_int(&c.v, &out), c.rc) << c.what;
        if (c.rc == 0) {
            EXPECT_EQ(out, c.out) << c.what;
        }
        value_release(nullptr, &c.v);
    }
    ValueDescriptor s{};
    value_set_scalar(&s, -2.2);
    int32_t out = 0;
    EXPECT_EQ(value_get_int(&s, &out), 0);
    EXPECT_EQ(out, -2);
    // The scalar owned no buffer, so the slot can be overwritten without a release. The text is
    // refused even though it looks like a number.
    ASSERT_EQ(value_set_string_copy(&s, "7"), 0);
    EXPECT_EQ(value_get_int(&s, &out), -1);
    value_release(nullptr, &s);
}

// Zero, negative, missing and infinite seeds are refused. 2^63 must arrive exactly, which a detour
// through a signed 64-bit integer could not do, and 1e30 is clamped to the largest unsigned value.
TEST(Readers, GetSeed) {
    struct {
        double x;
        int rc;
        uint64_t out;
    } cases[] = {
        {0.0, -1, 0},          {-1.0, -1, 0}, {missing(), -1, 0},
        {INFINITY, -1, 0},     {42.9, 0, 42}, {9223372036854775808.0, 0, 0x8000000000000000ull},
        {1e30, 0, UINT64_MAX},
    };
    for (const auto& c : cases) {
        // Each number goes in once inline and once as a 1 x 1 matrix, and both forms must give the
        // same answer.
        for (bool as_matrix : {false, true}) {
            ValueDescriptor v{};
            if (as_matrix)
                v = matrix(1, 1, {c.x});
            else
                value_set_scalar(&v, c.x);
            uint64_t out = 0;
            EXPECT_EQ(value_get_seed(&v, &out), c.rc) << c.x;
            if (c.rc == 0) {
                EXPECT_EQ(out, c.out) << c.x;
            }
            value_release(nullptr, &v);
        }
    }
    ValueDescriptor two = matrix(1, 2, {3, 4});
    uint64_t out;
    // Two elements are refused here, although value_get_int takes the first element of a larger
    // matrix.
    EXPECT_EQ(value_get_seed(&two, &out), -1);
    value_release(nullptr, &two);
}

TEST(Readers, DoublesFromEachShape) {
    ValueDescriptor m = matrix(1, 3, {4, 5, 6});
    ValueDescriptor one = array({1, 1}, {8});
    ValueDescriptor s{};
    value_set_scalar(&s, 3);
    double d = 0;
    int err = 0;

    EXPECT_EQ(value_get_double(&m, &d), 0);
    EXPECT_EQ(d, 4);
    // value_get_double takes the first element of a matrix of any size shown here, while the
    // single reader insists on one element. For the one-element array the roles swap: only the
    // single reader accepts it.
    EXPECT_EQ(value_get_single_double(&m, &d), -1);
    EXPECT_EQ(value_get_single_double(&one, &d), 0);
    EXPECT_EQ(d, 8);
    EXPECT_EQ(value_get_double(&one, &d), -1);

    // On failure the result is 0.0, which is also a valid number, so a caller has to look at err.
    EXPECT_EQ(value_get_scalar(&m, &err), 0.0);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(value_get_scalar(&s, &err), 3.0);
    EXPECT_EQ(err, 0);

    EXPECT_EQ(value_get_double_at(&m, 2, &err), 6.0);
    EXPECT_EQ(value_get_double_at(&m, 3, &err), 4.0); // past the end: element 0
    // A scalar answers with its own value at whatever index is asked.
    EXPECT_EQ(value_get_double_at(&s, 9, &err), 3.0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(value_get_double_at(&one, 0, &err), 0.0);
    EXPECT_EQ(err, 1);

    int64_t r = 0, c = 0;
    double* data = nullptr;
    EXPECT_EQ(value_matrix_view(&s, &r, &c, &data), 0);
    // The view of a scalar points into the slot itself, so it is valid only while that slot lives
    // and keeps its value.
    EXPECT_EQ(data, &s.inl.d);
    // A refused value is reported by its type code instead of -1.
    EXPECT_EQ(value_matrix_view(&one, &r, &c, &data), int(ARRAY));
    EXPECT_EQ(value_data_view(&m, &r, &data), 0);
    EXPECT_EQ(r, 3);
    value_release(nullptr, &m);
    value_release(nullptr, &one);
}

// All dimensions before the last two must be 1. {1, 1, 3, 4} becomes 3 x 4 and {5} becomes 1 x 5,
// but {1, 2, 1, 1} is refused with 543 although it holds just two elements.
TEST(Conversions, ArrayToMatrix) {
    struct {
        std::vector<double> dims;
        int rc;
        int64_t rows, cols;
    } cases[] = {
        {{1, 1, 3, 4}, 0, 3, 4}, {{2, 3, 4}, 543, 0, 0},    {{5}, 0, 1, 5},
        {{2, 3}, 0, 2, 3},       {{1, 2, 1, 1}, 543, 0, 0},
    };
    for (const auto& c : cases) {
        double n = 1;
        for (double d : c.dims) n *= d;
        std::vector<double> elements;
        // The halves keep elements distinct from the whole-numbered dimensions, so a copy that
        // started at the wrong word would be noticed.
        for (int i = 0; i < int(n); ++i) elements.push_back(i + 0.5);
        ValueDescriptor v = array(c.dims, elements);
        v.type |= tw::KEEP_BIT7 | tw::FRAME_OWNED | (3u << tw::FRAME_LEVEL_SHIFT);
        // Success moves the slot to a new buffer of its own, so the old address is kept to free it
        // later.
        void* before = v.data;
        EXPECT_EQ(array_to_matrix(&v), c.rc);
        if (c.rc != 0) {
            EXPECT_EQ(v.data, before);
            EXPECT_EQ(type_code(&v), uint32_t(ARRAY));
            free(v.data);
            continue;
        }
        EXPECT_EQ(v.rows, c.rows);
        EXPECT_EQ(v.cols, c.cols);
        EXPECT_EQ(v.count, uint64_t(n));
        // Ownership bits go, the call-level bits and bit 7 stay.
        EXPECT_EQ(v.type, tw::KEEP_BIT7 | (3u << tw::FRAME_LEVEL_SHIFT) | MAT);
        for (int i = 0; i < int(n); ++i) EXPECT_EQ(static_cast<double*>(v.data)[i], i + 0.5);
        value_release(nullptr, &v);
        free(before); // frame-owned: not freed by the conversion
    }
}

TEST(Conversions, ScalarToMatrixAndArray) {
    ValueDescriptor v{};
    value_set_scalar(&v, 9.0);
    v.type |= tw::KEEP_BIT7;
    ASSERT_EQ(value_scalar_to_matrix(&v), 0);
    // Bit 7 was set above and is gone here, whereas array_to_matrix keeps it.
    EXPECT_EQ(v.type, uint32_t(MAT));
    EXPECT_EQ(v.count, 1u);
    EXPECT_EQ(*static_cast<double*>(v.data), 9.0);
    value_release(nullptr, &v);

    value_set_scalar(&v, 4.0);
    ASSERT_EQ(value_scalar_to_array(&v), 0);
    EXPECT_EQ(v.type, uint32_t(ARRAY));
    EXPECT_EQ(v.rows, 1);
    // One dimension word of value 1 comes first, then the element, which makes two words.
    EXPECT_EQ(v.count, 2u);
    double d = 0;
    EXPECT_EQ(value_get_single_double(&v, &d), 0);
    EXPECT_EQ(d, 4.0);
    value_release(nullptr, &v);
}

TEST(Release, OwnershipDecidesWhatIsFreed) {
    double lender[4] = {1, 2, 3, 4};
    ValueDescriptor b{};
    value_set_matrix(&b, lender, 2, 2);
    b.type |= tw::BORROWED | tw::DATAFRAME;
    value_release(nullptr, &b);
    // The lender's array is on the stack and must not be freed. Release keeps the pointer and the
    // borrowed mark, and clears only the dataframe mark.
    EXPECT_EQ(b.data, lender);
    EXPECT_FALSE(value_is_dataframe(&b));
    EXPECT_EQ(b.type, tw::BORROWED | MAT);

    ValueDescriptor o = matrix(2, 2, {1, 2, 3, 4});
    value_release_typed(nullptr, &o);
    EXPECT_EQ(o.data, nullptr);
    // The released slot has a null pointer and carries the not-owned bits, which is what makes the
    // repeated releases below harmless.
    EXPECT_EQ(o.type & tw::NOT_OWNED, tw::NOT_OWNED);
    value_release(nullptr, &o); // released twice: nothing happens
    value_release_typed(nullptr, &o, 0);
}
