// One double printed as snprintf prints it under one conversion
// %[flags][width].precision{f,F,e,E,g,G}, without snprintf: the digits come
// from std::to_chars with the precision, which rounds the exact binary value
// as printf does (to nearest, an exact half to the even digit), and the
// flags, sign and padding are laid out around them here. The road of the
// number-to-text intrinsics that print one number per call.
#pragma once

#include <cstddef>

namespace double_field {

// The printf flags this road lays out; '#' is not among them (its forms
// keep trailing zeros and points), so a format with it prints another way.
constexpr unsigned LEFT = 1u << 0;  // '-'
constexpr unsigned PLUS = 1u << 1;  // '+'
constexpr unsigned SPACE = 1u << 2; // ' '
constexpr unsigned ZERO = 1u << 3;  // '0'

// The largest precision taken; a larger one prints another way.
constexpr unsigned MAX_PRECISION = 1100;

// The flag bit of a flag character, 0 for '#' and every other character.
unsigned flag_bit(char c);

// Writes the field of a finite x (no terminator) into buf and returns its
// length: what snprintf(buf, size, "%<flags><width>.<precision><conversion>",
// x) writes. 0 when the conversion is not one of f F e E g G, the precision
// passes MAX_PRECISION or the field does not fit in size characters; x must
// not be an infinity or a NaN.
size_t print(char* buf, size_t size, double x, char conversion, unsigned flags, unsigned width,
             unsigned precision);

} // namespace double_field
