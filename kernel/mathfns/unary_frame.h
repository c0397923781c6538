// What the one-argument element-wise handlers share: the operand checks at
// their start, where a dense value's elements lie, and taking a borrowed
// block over into storage of the slot's own before anything is written.
#pragma once

#include <cmath>
#include <cstdint>

#include "error_numbers.h"
#include "value.h"
#include "workspace.h"

namespace mathfns {

// The elements of a MAT or ARRAY: dims leading dimension words (an array's),
// then n elements, then, for complex data, their n imaginary parts.
struct Elements {
    uint64_t dims;
    uint64_t n;
};

inline Elements elements_of(const ValueDescriptor* v) {
    if (type_code(v) == MAT) return {0, static_cast<uint64_t>(v->rows * v->cols)};
    const uint64_t dims = v->rows > 0 ? static_cast<uint64_t>(v->rows) : 0;
    // A count below the dimension words holds no elements.
    const uint64_t words = v->count > dims ? v->count - dims : 0;
    return {dims, value_is_complex(v) ? words / 2 : words};
}

// The elements of a dense value after its dimension words.
inline double* element_data(ValueDescriptor* v, const Elements& e) {
    return static_cast<double*>(v->data) + e.dims;
}

// 0 when the handler may go on with the slot at top; else the error number:
// ERR_BAD_EXPRESSION with no operand above the floor.
inline int operand_above_floor(const uint32_t* stack_floor, int top) {
    return top <= static_cast<int>(*stack_floor) ? ERR_BAD_EXPRESSION : 0;
}

// Gives the slot a block of its own holding its data (borrowed data is
// copied, owned data is kept): 0, or ERR_NO_MEMORY.
int own_data(ValueDescriptor* v);

// A fresh block of words doubles (at least one); null when memory runs out.
double* new_block(uint64_t words);

// The slot takes block as its data: an owned old block is freed, borrowed
// bits are cleared.
void replace_block(ValueDescriptor* v, double* block);

// The slot (MAT or ARRAY of the elements e) takes block, which holds its
// dimension words and then e.n real and e.n imaginary parts, as its complex
// data; a matrix's dataframe metadata is dropped.
void take_complex_block(WorkspaceInfo* ws, ValueDescriptor* v, double* block, const Elements& e);

// The top 16 bits of x, sign included.
inline uint32_t high_bits(double x) {
    uint64_t u;
    __builtin_memcpy(&u, &x, sizeof u);
    return static_cast<uint32_t>(u >> 48);
}
// The high-word NaN test: all exponent bits and one of the top four fraction
// bits set.
inline bool high_word_nan(double x) {
    return (high_bits(x) & 0x7FFF) > 0x7FF0;
}
// The quiet-NaN test: all exponent bits and the top fraction bit set.
inline bool quiet_nan(double x) {
    return (high_bits(x) & 0x7FF8) == 0x7FF8;
}

// The modulus of a + bi. The plain root of the sum of squares keeps its bits
// wherever the squares stay in range; where they overflow (a part above about
// 1.3e154) or fall below the normal range, hypot's scaled form gives the
// finite modulus instead of infinity or zero. Non-finite parts keep the plain
// form, so that a missing value or NaN passes through as before.
inline double modulus(double a, double b) {
    const double r = std::sqrt(a * a + b * b);
    if ((std::isinf(r) || r < 0x1p-1022) && std::isfinite(a) && std::isfinite(b))
        return std::hypot(a, b);
    return r;
}

// The missing value with code 0, the result of elements computed from
// missing ones.
double missing_code0();

// Blocks of more elements than this go to the vector-math functions in the
// members that use them (ln, log, exp); shorter ones element by element.
constexpr uint64_t VECTOR_PATH_MIN = 35;

} // namespace mathfns
