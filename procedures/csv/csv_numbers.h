// A number field of the loader's quick line read that the plain decimal
// conversion leaves to the general one (more digits than 2^53 holds, such as
// the 17 of a double written to round-trip): converted by from_chars, the
// correctly rounded value that the loader's general conversion gives it too.
#pragma once

#include <emmintrin.h>

#include <charconv>
#include <cstdint>
#include <cstring>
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

// The number of the quick line read at s (up to end; the bytes up to
// readable may be read eight at a time) into *x and *stop where it ends, as
// plain_decimal::parse reads it, but a number of more digits than 2^53
// holds, which that parse would read twice before giving up, goes to
// long_decimal at once (where long_numbers: the separator is no part of a
// number). False where the field is left to the loader's full read.
__attribute__((always_inline)) inline bool quick_number(const char* t, const char* end,
                                                        const char* readable, bool long_numbers,
                                                        double* x, const char** stop) {
    using namespace plain_decimal;
    if (readable - t < 34) {
        return parse_general(t, end, readable, x, stop) ||
               (long_numbers && long_decimal(t, end, x, stop));
    }
    const char* s = t;
    const bool negative = s < end && *s == '-';
    if (s < end && (*s == '-' || *s == '+')) ++s;
    const __m128i zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9);
    const __m128i low = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), zero);
    const __m128i high =
        _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)), zero);
    uint32_t digit = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(low, nine), low))) |
                     uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(high, nine), high)))
                         << 16;
    const int64_t room = end - s;
    if (room < 32) digit &= room <= 0 ? 0u : (uint32_t{1} << room) - 1;
    const int whole = __builtin_ctz(~digit | 0x80000000u);
    int fraction = 0;
    const char* p = s + whole;
    if (whole <= 19 && p < end && *p == '.') {
        fraction = __builtin_ctz(~(digit >> (whole + 1)));
        p += 1 + fraction;
    }
    const bool power = p < end && (*p | 0x20) == 'e';
    if (whole > 19 || whole + fraction == 0 || whole + fraction > 19 || power) {
        if (!power && long_numbers && long_decimal(t, end, x, stop)) return true;
        return parse_general(t, end, readable, x, stop);
    }
    auto run = [](const char* q, int n) {
        uint64_t v = 0;
        for (; n >= 8; n -= 8, q += 8) {
            uint64_t w;
            std::memcpy(&w, q, 8);
            v = v * 100000000 + digits_value(w, 8);
        }
        if (n > 0) {
            uint64_t w;
            std::memcpy(&w, q, 8);
            v = v * INTEGER_POWERS[n] + digits_value(w, n);
        }
        return v;
    };
    uint64_t m = run(s, whole);
    if (fraction > 0) m = m * uint64_t(EXACT_POWERS[fraction]) + run(s + whole + 1, fraction);
    if (m > (uint64_t{1} << 53)) return long_numbers && long_decimal(t, end, x, stop);
    *stop = p;
    const double v = m == 0 ? 0.0 : double(m) / EXACT_POWERS[fraction];
    *x = negative ? -v : v;
    return true;
}

} // namespace csv
