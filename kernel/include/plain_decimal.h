// The common plain decimal number, [+-]digits[.digits][e[+-]digits], converted
// without the general correctly rounded conversion when its digits fit 2^53
// and its power of ten is one that a double holds exactly: then the value is
// one correctly rounded product or quotient of two exact doubles, which is
// the correctly rounded value itself, strtod's bit for bit. Everything else
// is left to the general conversion. The text loaders share it.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace plain_decimal {

// Powers of ten that a double holds exactly.
constexpr double EXACT_POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr uint64_t INTEGER_POWERS[] = {1,      10,      100,      1000,     10000,
                                       100000, 1000000, 10000000, 100000000};

inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The value of the n (1 to 8) decimal digits that begin the eight bytes x.
__attribute__((always_inline)) inline uint64_t digits_value(uint64_t x, int n) {
    // The digits shifted to the end, zeros before them, then eight at once.
    uint64_t y = (x - 0x3030303030303030) << (8 * (8 - n));
    y = y * 10 + (y >> 8);
    return (((y & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
            (((y >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
           32;
}

// The number of decimal digits (0 to 8) that begin the eight bytes at p, and
// their value in *value. A byte that is no digit can disturb only the bytes
// after it (by a carry or a borrow), and those are not counted.
__attribute__((always_inline)) inline int leading_digits(const char* p, uint64_t* value) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    const uint64_t other = ((x & 0xF0F0F0F0F0F0F0F0) ^ 0x3030303030303030) |
                           (((x + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) ^ 0x3030303030303030);
    const int n = other ? __builtin_ctzll(other) >> 3 : 8;
    if (n == 0) return 0;
    *value = digits_value(x, n);
    return n;
}

// A run of digits added to m: zeros before the first significant digit
// passed over, then up to eight at a time while eight bytes before readable
// can be read, the rest one by one up to end. False when there are more than
// 19 significant digits; *passed is the number of digits of the run.
__attribute__((always_inline)) inline bool digit_run(const char*& t, const char* end,
                                                     const char* readable, uint64_t& m, int& digits,
                                                     int64_t* passed) {
    const char* start = t;
    if (m == 0)
        while (t < end && *t == '0') ++t;
    while (readable - t >= 8) {
        uint64_t v;
        int n = leading_digits(t, &v);
        if (n == 0) break;
        if (n > end - t) {
            // The eight bytes run past the number's end: only the digits
            // before end count, one by one below.
            break;
        }
        if (digits + n > 19) return false;
        m = m * INTEGER_POWERS[n] + v;
        digits += n;
        t += n;
        if (n < 8) break;
    }
    for (; t < end && is_digit(*t); ++t) {
        if (++digits > 19) return false;
        m = m * 10 + uint64_t(*t - '0');
    }
    *passed = t - start;
    return true;
}

// The number at t (at most up to end; the bytes up to readable may be read
// eight at a time) into *out, and *stop where it ends; false when it is not
// of the plain form or its value needs the general conversion (then *out and
// *stop are unset). A number that starts with a sign must have a digit or a
// point after it, as strtod reads it. The digit runs are found one after the
// other: parse below takes the common numbers faster.
__attribute__((always_inline)) inline bool parse_general(const char* t, const char* end,
                                                         const char* readable, double* out,
                                                         const char** stop) {
    bool negative = false;
    if (t < end && (*t == '-' || *t == '+')) negative = *t++ == '-';
    uint64_t m = 0;
    int digits = 0;
    int64_t whole = 0, fraction = 0;
    if (!digit_run(t, end, readable, m, digits, &whole)) return false;
    if (t < end && *t == '.') {
        ++t;
        if (!digit_run(t, end, readable, m, digits, &fraction)) return false;
    }
    if (whole + fraction == 0) return false;
    int64_t exponent = -fraction;
    if (t < end && (*t == 'e' || *t == 'E')) {
        ++t;
        bool minus = false;
        if (t < end && (*t == '-' || *t == '+')) minus = *t++ == '-';
        if (!(t < end && is_digit(*t))) return false;
        int64_t e = 0;
        for (; t < end && is_digit(*t); ++t)
            if (e < 100000) e = e * 10 + (*t - '0');
        exponent += minus ? -e : e;
    }
    *stop = t;
    if (m == 0) {
        *out = negative ? -0.0 : 0.0;
        return true;
    }
    if (m > (uint64_t{1} << 53) || exponent < -22 || exponent > 22) return false;
    const double v =
        exponent < 0 ? double(m) / EXACT_POWERS[-exponent] : double(m) * EXACT_POWERS[exponent];
    *out = negative ? -v : v;
    return true;
}

// Bit k: byte k of the 32 at s (which must be readable) is a digit before
// end.
__attribute__((always_inline)) inline uint32_t digit_mask(const char* s, const char* end) {
    const __m128i zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9);
    const __m128i low = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), zero);
    const __m128i high =
        _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)), zero);
    uint32_t digit = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(low, nine), low))) |
                     uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(high, nine), high)))
                         << 16;
    const int64_t room = end - s;
    if (room < 32) digit &= room <= 0 ? 0u : (uint32_t{1} << room) - 1;
    return digit;
}

// The value of the n (0 to 19) digits at q, read eight bytes at a time (the
// bytes up to q + n rounded up to eight must be readable).
__attribute__((always_inline)) inline uint64_t digit_run(const char* q, int n) {
    uint64_t v = 0;
    for (; n >= 8; n -= 8, q += 8) {
        uint64_t x;
        std::memcpy(&x, q, 8);
        v = v * 100000000 + digits_value(x, 8);
    }
    if (n > 0) {
        uint64_t x;
        std::memcpy(&x, q, 8);
        v = v * INTEGER_POWERS[n] + digits_value(x, n);
    }
    return v;
}

// The digits, the point and the end of the common number, [+-]digits[.digits]
// with at most 19 digits and no power of ten, found at once from one mask of
// the 32 bytes at the number (which must be readable): its value then waits
// for no search, and the next field's start for none of the digit values.
// Any other number, and every case in which the answer is false, is left to
// parse_general, which then gives the same answer as for any number. Where
// this takes a number, its value and end are parse_general's: the same
// digits, the same power of ten, the same product or quotient.
__attribute__((always_inline)) inline bool
parse(const char* t, const char* end, const char* readable, double* out, const char** stop) {
    if (readable - t < 34) return parse_general(t, end, readable, out, stop);
    const char* s = t;
    const bool negative = s < end && *s == '-';
    if (s < end && (*s == '-' || *s == '+')) ++s;
    const uint32_t digit = digit_mask(s, end);
    const int whole = __builtin_ctz(~digit | 0x80000000u);
    if (whole > 19) return parse_general(t, end, readable, out, stop);
    int fraction = 0;
    const char* p = s + whole;
    if (p < end && *p == '.') {
        // Shifted by at least one, the mask's complement is never zero.
        fraction = __builtin_ctz(~(digit >> (whole + 1)));
        p += 1 + fraction;
    }
    if (whole + fraction == 0 || whole + fraction > 19 || (p < end && (*p | 0x20) == 'e'))
        return parse_general(t, end, readable, out, stop);
    // At most 19 digits from s: the bytes read lie within the 32 loaded.
    uint64_t m = digit_run(s, whole);
    if (fraction > 0) m = m * uint64_t(EXACT_POWERS[fraction]) + digit_run(s + whole + 1, fraction);
    if (m > (uint64_t{1} << 53)) return parse_general(t, end, readable, out, stop);
    *stop = p;
    const double v = m == 0 ? 0.0 : double(m) / EXACT_POWERS[fraction];
    *out = negative ? -v : v;
    return true;
}

} // namespace plain_decimal
