// Values and checks shared by the operator tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "value.h"

namespace opt {

inline uint64_t bits_of(double x) {
    uint64_t b;
    memcpy(&b, &x, 8);
    return b;
}
inline double from_bits(uint64_t b) {
    double x;
    memcpy(&x, &b, 8);
    return x;
}
inline double missing(uint32_t code) {
    return from_bits(missing_with_code(code));
}

// Bytes of a character element: the text padded with zero bytes.
inline double chars(const char* text) {
    char b[8] = {};
    memcpy(b, text, strnlen(text, 8));
    double x;
    memcpy(&x, b, 8);
    return x;
}

inline ValueDescriptor scalar(double x) {
    ValueDescriptor v{};
    value_set_scalar(&v, x);
    return v;
}

// An owned MAT of rows x cols holding the words given (real parts, then the
// imaginary parts when complex).
inline ValueDescriptor matrix(int64_t rows, int64_t cols, const std::vector<double>& words,
                              bool complex = false) {
    auto* data = static_cast<double*>(malloc((words.empty() ? 1 : words.size()) * 8));
    if (!words.empty()) memcpy(data, words.data(), words.size() * 8);
    ValueDescriptor v{};
    value_set_matrix(&v, data, rows, cols);
    v.count = words.size();
    if (complex) v.type |= tw::COMPLEX;
    return v;
}

inline ValueDescriptor string_value(const char* text) {
    ValueDescriptor v{};
    EXPECT_EQ(value_set_string_copy(&v, text), 0);
    return v;
}

// A pair of operand shapes for the element-wise drivers and the status they
// give; left_scalar: the left is an inline SCALAR (lr = lc = 1).
struct ShapeCase {
    int64_t lr, lc, rr, rc;
    bool left_scalar;
    int status;
};

// The flat position that result element (i, j) reads in an r x c operand
// stretched along its single dimensions.
inline int64_t broadcast_flat(int64_t r, int64_t c, int64_t i, int64_t j) {
    return (r == 1 ? 0 : i) * c + (c == 1 ? 0 : j);
}

inline std::vector<double> words(const ValueDescriptor& v) {
    if (type_code(&v) == SCALAR) return {v.inl.d};
    const double* d = static_cast<const double*>(v.data);
    return std::vector<double>(d, d + v.count);
}

// Bit-exact comparison, so that NaN payloads and signed zeros count.
inline void expect_words(const ValueDescriptor& v, const std::vector<double>& expected) {
    std::vector<double> got = words(v);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(bits_of(got[i]), bits_of(expected[i]))
            << "word " << i << ": " << got[i] << " vs " << expected[i];
}

inline void release(ValueDescriptor* v) {
    if (type_code(v) != SCALAR && value_owns_data(v)) free(v->data);
    v->data = nullptr;
    v->type |= tw::NOT_OWNED;
}

} // namespace opt
