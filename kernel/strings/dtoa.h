// Correctly rounded decimal digits of doubles: the digit generator behind the
// formatter's e, f and g conversions.
#pragma once

// The digits of |value| rounded to nearest (exact ties to even), with no
// leading and no trailing zero, in a heap block to be released with
// dtoa_free; null when memory runs out. value = 0.d1d2...dn x 10^*decpt.
// *sign receives the sign bit. Infinity gives "Infinity", any NaN "NaN" (both
// with *decpt 9999), zero "0" with *decpt 1. *end (when given) receives the
// address of the terminating NUL.
//   mode 2: max(1, ndigits) significant digits;
//   mode 3: the digits down to the ndigits-th place after the decimal point
//           (negative: places before it); a value below half a unit of that
//           place (a half included) gives the empty string with *decpt =
//           -ndigits, above it "1" with *decpt = 1 - ndigits.
// Any other mode is taken as mode 2.
char* dtoa(double value, int mode, int ndigits, int* decpt, int* sign, char** end);
void dtoa_free(char* digits);
