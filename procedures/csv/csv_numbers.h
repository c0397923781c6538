// A number field of the loader's quick line read that the plain decimal
// conversion leaves to the general one (more digits than 2^53 holds, such as
// the 17 of a double written to round-trip): converted by from_chars, the
// correctly rounded value that the loader's general conversion gives it too.
#pragma once

#include <emmintrin.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#include "plain_decimal.h"

namespace csv {

// 1 when a separator cannot be taken for a part of a number.
inline bool separates_numbers(char sep) {
    return !((sep >= '0' && sep <= '9') || sep == '.' || sep == '+' || sep == '-' || sep == 'e' ||
             sep == 'E' || sep == 'x' || sep == 'X' || sep == 'n' || sep == 'N' || sep == 'i' ||
             sep == 'I');
}

// The number at s (up to end) into *x, *stop where it ends; false where the
// field is left to the loader's full read: no digit first (after a minus),
// or a value out of range. Where it is true, the field must end at *stop.
inline bool long_decimal(const char* s, const char* end, double* x, const char** stop) {
    const char* t = s;
    if (t < end && *t == '-') ++t;
    if (!(t < end && *t >= '0' && *t <= '9')) return false;
    const std::from_chars_result r = std::from_chars(s, end, *x);
    if (r.ec != std::errc()) return false;
    *stop = r.ptr;
    return true;
}

// Powers of ten that long double holds exactly.
constexpr long double LONG_POWERS[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,
                                       1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L,
                                       1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L};

// The common number of the quick line read at t, [+-]digits[.digits] with
// at most 19 digits and no power of ten, as plain_decimal::parse reads it
// (the same mask, the same digits, the same quotient): 1 with its value in *x
// and its end in *stop; -1 when its digits do not fit 2^53 (for
// long_decimal); 0 for every other field (for other_number).
__attribute__((always_inline)) inline int
quick_number(const char* t, const char* end, const char* readable, double* x, const char** stop) {
    using namespace plain_decimal;
    if (readable - t < 34) return 0;
    const char* s = t;
    const bool negative = s < end && *s == '-';
    if (s < end && (*s == '-' || *s == '+')) ++s;
    const uint32_t digit = digit_mask(s, end);
    const int whole = __builtin_ctz(~digit | 0x80000000u);
    if (whole > 19) return 0;
    int fraction = 0;
    const char* p = s + whole;
    if (p < end && *p == '.') {
        fraction = __builtin_ctz(~(digit >> (whole + 1)));
        p += 1 + fraction;
    }
    if (whole + fraction == 0 || (p < end && (*p | 0x20) == 'e')) return 0;
    if (whole + fraction > 19) return -1;
    uint64_t m = digit_run(s, whole);
    if (fraction > 0) m = m * uint64_t(EXACT_POWERS[fraction]) + digit_run(s + whole + 1, fraction);
    if (m > (uint64_t{1} << 53)) {
        // Up to 19 digits: the quotient in the 64-bit significand of long
        // double, correctly rounded there, is rounded once more to double.
        // The two roundings give the correctly rounded double unless the
        // first lands exactly halfway between two doubles (its 11 bits below
        // the double's are 10000000000); then long_decimal decides.
        static_assert(sizeof(long double) >= 10 && std::numeric_limits<long double>::digits == 64);
        const long double q = static_cast<long double>(m) / LONG_POWERS[fraction];
        uint64_t significand;
        std::memcpy(&significand, &q, sizeof significand);
        if ((significand & 0x7FF) == 0x400) return -1;
        *stop = p;
        const double v = static_cast<double>(q);
        *x = negative ? -v : v;
        return 1;
    }
    *stop = p;
    // A whole number is its integer (m below 2^53 converts exactly); the
    // quotient only for a fraction.
    const double v = fraction == 0 ? double(m) : double(m) / EXACT_POWERS[fraction];
    *x = negative ? -v : v;
    return 1;
}

// A number field that quick_number did not take (its answer in quick): 1
// with its value and end as the loader's full read gives them, 2 for an
// empty field (a missing value: one before a separator, or the last one
// where empty_last), 0 where the field is left to the full read. Where
// long_numbers is false (a separator that can be part of a number), only
// the plain conversion is tried.
[[gnu::noinline, gnu::cold]] inline int
other_number(const char* s, const char* end, const char* readable, int quick, char sep,
             bool last_field, bool empty_last, bool long_numbers, double* x, const char** stop) {
    if (quick < 0) return long_numbers && long_decimal(s, end, x, stop) ? 1 : 0;
    if (s < end && *s == sep && !last_field) return 2;
    if (last_field && empty_last && s < end && (*s == '\n' || *s == '\r')) return 2;
    if (plain_decimal::parse_general(s, end, readable, x, stop)) return 1;
    return long_numbers && long_decimal(s, end, x, stop) ? 1 : 0;
}

} // namespace csv
