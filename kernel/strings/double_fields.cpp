// printf's field of one double without the printf machinery (see the header).
#include "strings/double_fields.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace double_field {

unsigned flag_bit(char c) {
    switch (c) {
    case '-':
        return LEFT;
    case '+':
        return PLUS;
    case ' ':
        return SPACE;
    case '0':
        return ZERO;
    default:
        return 0;
    }
}

namespace {

// The text of an integral x below 10^15 in magnitude under %.<precision>f or
// %.<precision>g where those print it in fixed notation (g: at most
// precision digits, 1 for a precision of 0): the integer's own digits, after
// a minus sign for a negative x or -0.0, and for f the point and precision
// zeros. Written into digits (of MAX_PRECISION + 330 characters); its length,
// or 0 where the value or the form asks for to_chars.
size_t integer_text(char* digits, double x, std::chars_format form, unsigned precision) {
    if (form == std::chars_format::scientific || !(std::fabs(x) < 1e15)) return 0;
    const int64_t v = int64_t(x);
    if (double(v) != x) return 0;
    char* o = digits;
    if (std::signbit(x)) *o++ = '-';
    char* first = o;
    o = std::to_chars(o, o + 16, v < 0 ? -v : v).ptr;
    if (form == std::chars_format::general) {
        if (unsigned(o - first) > (precision ? precision : 1)) return 0;
    } else if (precision) {
        *o++ = '.';
        memset(o, '0', precision);
        o += precision;
    }
    return size_t(o - digits);
}

} // namespace

size_t print(char* buf, size_t size, double x, char conversion, unsigned flags, unsigned width,
             unsigned precision) {
    std::chars_format form;
    switch (conversion) {
    case 'f':
    case 'F':
        form = std::chars_format::fixed;
        break;
    case 'e':
    case 'E':
        form = std::chars_format::scientific;
        break;
    case 'g':
    case 'G':
        form = std::chars_format::general;
        break;
    default:
        return 0;
    }
    if (precision > MAX_PRECISION) return 0;
    // The longest text: a sign, 309 integer digits, the point and the
    // precision's digits (fixed), or an exponent beside them.
    char digits[MAX_PRECISION + 330];
    char* d = digits;
    size_t n = integer_text(digits, x, form, precision);
    if (!n) {
        const auto r = std::to_chars(digits, digits + sizeof digits, x, form, int(precision));
        if (r.ec != std::errc()) return 0;
        n = size_t(r.ptr - digits);
    }
    // to_chars writes the minus sign of negative values and of -0.0, as
    // printf does; the other signs come from the flags.
    char sign = 0;
    if (*d == '-') {
        sign = '-';
        ++d;
        --n;
    } else if (flags & PLUS) {
        sign = '+';
    } else if (flags & SPACE) {
        sign = ' ';
    }
    if (conversion == 'E' || conversion == 'G')
        for (size_t i = 0; i < n; ++i)
            if (d[i] == 'e') d[i] = 'E';
    const size_t length = n + (sign ? 1 : 0);
    const size_t pad = width > length ? width - length : 0;
    if (length + pad > size) return 0;
    char* o = buf;
    const bool left = flags & LEFT, zeros = (flags & ZERO) && !left;
    if (!left && !zeros) {
        memset(o, ' ', pad);
        o += pad;
    }
    if (sign) *o++ = sign;
    if (zeros) {
        memset(o, '0', pad);
        o += pad;
    }
    memcpy(o, d, n);
    o += n;
    if (left) {
        memset(o, ' ', pad);
        o += pad;
    }
    return size_t(o - buf);
}

} // namespace double_field
