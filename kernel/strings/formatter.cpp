// The formatter engine: reads a printf-style format and prints engine values
// under it. Every numeric field is built backwards in a 64-character buffer
// and never past it; floating-point digits are correctly rounded, from
// to_chars (double_fields.h) up to its largest precision and from dtoa
// beyond.
#include "strings/formatter.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "errors.h"
#include "print.h"
#include "strings/double_fields.h"
#include "strings/dtoa.h"

namespace {

constexpr size_t FIELD = 64;

namespace flag {
constexpr unsigned ZEROPAD = 1u << 0;
constexpr unsigned LEFT = 1u << 1;
constexpr unsigned PLUS = 1u << 2;
constexpr unsigned SPACE = 1u << 3;
constexpr unsigned HASH = 1u << 4;
constexpr unsigned UPPER = 1u << 5;
constexpr unsigned CHAR = 1u << 6;
constexpr unsigned SHORT = 1u << 7;
constexpr unsigned LONG = 1u << 8;
constexpr unsigned LONG_LONG = 1u << 9;
constexpr unsigned PRECISION = 1u << 10;
} // namespace flag

struct FormatSpec {
    unsigned flags = 0;
    unsigned width = 0;
    unsigned precision = 0;
};

struct Output {
    FormatOutFn out;
    char* buffer;
    size_t size;
    size_t index = 0;
    // Set once the output would pass TEXT_BUILD_LIMIT; nothing more is
    // emitted and the call fails.
    bool over = false;
    void put(char c) {
        if (index >= TEXT_BUILD_LIMIT) {
            over = true;
            return;
        }
        // The storing output (the usual one) without the call.
        if (out == format_out_char) {
            if (index < size) buffer[index] = c;
            ++index;
            return;
        }
        out(c, buffer, index++, size);
    }
    // The n characters of buf from the last to the first.
    void reversed(const char* buf, size_t n) {
        if (out != format_out_char || n > TEXT_BUILD_LIMIT - index) {
            while (n && !over) put(buf[--n]);
            return;
        }
        const size_t room = index < size ? std::min(n, size - index) : 0;
        for (size_t i = 0; i < room; ++i) buffer[index + i] = buf[n - 1 - i];
        index += n;
    }
    // n blanks: counted without a loop when measuring and stored in one block
    // when writing, so that a wide field costs no more than its memory.
    void blanks(size_t n) {
        if (n > TEXT_BUILD_LIMIT - index) {
            over = true;
            return;
        }
        if (out == format_out_char) {
            if (index < size) memset(buffer + index, ' ', std::min(n, size - index));
        } else if (out != format_out_null) {
            for (size_t i = 0; i < n; ++i) out(' ', buffer, index + i, size);
        }
        index += n;
    }
};

struct Arguments {
    WorkspaceInfo* ws;
    const ValueDescriptor* values;
    int count;
    int next = 0;
    int64_t row;
};

// Accumulates a run of decimal digits; very long runs stop growing at the
// largest signed 32-bit number rather than wrapping.
unsigned read_number(const char** p) {
    uint64_t n = 0;
    while (**p >= '0' && **p <= '9') {
        n = n * 10 + unsigned(**p - '0');
        if (n > uint64_t(INT32_MAX)) n = INT32_MAX;
        ++*p;
    }
    return unsigned(n);
}

bool is_numeric(const ValueDescriptor* v) {
    const uint32_t t = type_code(v);
    return t == SCALAR || t == MAT;
}

// The star value: the row-th element (the first when there are fewer),
// rounded half away from zero into the signed 32-bit range.
int64_t star_value(Arguments& a, int32_t* out) {
    if (a.next >= a.count) return -ERR_WRONG_PARAMETER_COUNT;
    const ValueDescriptor* v = &a.values[a.next++];
    if (!is_numeric(v)) return -ERR_TYPE_MISMATCH;
    int err = 0;
    const double x = std::round(value_get_double_at(v, a.row, &err));
    if (err) return -ERR_TYPE_MISMATCH;
    if (!(x >= double(INT32_MIN)))
        *out = std::isnan(x) ? 0 : INT32_MIN;
    else
        *out = x > double(INT32_MAX) ? INT32_MAX : int32_t(x);
    return 0;
}

// Emits a field built backwards in buf (length characters), padded to width.
void out_reversed(Output& o, const char* buf, size_t length, unsigned width, unsigned flags) {
    const size_t pad = width > length ? width - length : 0;
    if (!(flags & flag::LEFT) && !(flags & flag::ZEROPAD)) o.blanks(pad);
    o.reversed(buf, length);
    if (flags & flag::LEFT) o.blanks(pad);
}

} // namespace

const char* special_double_text(WorkspaceInfo* ws, double x) {
    switch (classify_double(x)) {
    case -9:
        return "-DEN";
    case -7:
        return "-INF";
    case -5:
        return "-NAN";
    case 5:
        return "+NAN";
    case 7:
        return "+INF";
    case 9:
        return "+DEN";
    case -1:
        return ws->missing_value_text;
    default:
        return nullptr;
    }
}

namespace {

bool emit_special(Output& o, WorkspaceInfo* ws, double x, const FormatSpec& s) {
    const char* t = special_double_text(ws, x);
    if (!t) return false;
    char buf[FIELD];
    size_t n = std::min(strlen(t), FIELD);
    for (size_t i = 0; i < n; ++i) buf[i] = t[n - 1 - i];
    out_reversed(o, buf, n, s.width, s.flags);
    return true;
}

// The digits (backwards, no sign) of |t|, an integral double of 2^64 or more,
// in base 2, 8, 16 or 10, into buf of INTEGER_DIGITS; their count. The number
// is mantissa x 2^shift exactly, so the digits of a power-of-two base are its
// bits, and the decimal digits those of its exact fixed-point text.
constexpr size_t INTEGER_DIGITS = 1100;

[[gnu::noinline]] size_t wide_integer_digits(char* buf, double t, unsigned base, bool upper) {
    const double a = std::fabs(t);
    if (base == 10) {
        char text[INTEGER_DIGITS];
        const auto r = std::to_chars(text, text + sizeof text, a, std::chars_format::fixed, 0);
        const size_t n = r.ec == std::errc() ? size_t(r.ptr - text) : 0;
        for (size_t i = 0; i < n; ++i) buf[i] = text[n - 1 - i];
        return n;
    }
    int e = 0;
    const uint64_t mantissa = uint64_t(std::ldexp(std::frexp(a, &e), 53));
    const int shift = e - 53, k = base == 16 ? 4 : base == 8 ? 3 : 1;
    const char letter = upper ? 'A' : 'a';
    size_t n = 0;
    for (int bit = 0; bit < e && n < INTEGER_DIGITS; bit += k) {
        unsigned d = 0;
        for (int b = 0; b < k; ++b) {
            const int j = bit + b - shift;
            if (j >= 0 && j < 53) d |= unsigned((mantissa >> j) & 1) << b;
        }
        buf[n++] = char(d < 10 ? '0' + d : letter + d - 10);
    }
    return n;
}

// Lays out an integer field of len digits, stored backwards in buf, within
// limit characters: precision and zero padding, the prefix of the alternate
// form, the sign; then emits it.
void integer_field(Output& o, char* buf, size_t len, size_t limit, bool negative, unsigned base,
                   unsigned flags, const FormatSpec& s) {
    unsigned w = s.width;
    if (!(flags & flag::LEFT)) {
        if (w && (flags & flag::ZEROPAD) && (negative || (flags & (flag::PLUS | flag::SPACE)))) --w;
        while (len < s.precision && len < limit) buf[len++] = '0';
        if (flags & flag::ZEROPAD)
            while (len < w && len < limit) buf[len++] = '0';
    }
    if (flags & flag::HASH) {
        if (!(flags & flag::PRECISION) && len && (len == s.precision || len == w)) {
            --len;
            if (len && base == 16) --len;
        }
        if (base == 16 && len < limit)
            buf[len++] = (flags & flag::UPPER) ? 'X' : 'x';
        else if (base == 2 && len < limit)
            buf[len++] = 'b';
        if (len < limit) buf[len++] = '0';
    }
    if (len < limit) {
        if (negative)
            buf[len++] = '-';
        else if (flags & flag::PLUS)
            buf[len++] = '+';
        else if (flags & flag::SPACE)
            buf[len++] = ' ';
    }
    out_reversed(o, buf, len, w, flags);
}

// A number of 2^64 or more in magnitude: its field, of its digits and up to 64
// characters more. Apart from emit_integer, so that the usual field's frame
// stays small.
[[gnu::noinline]] void emit_wide_integer(Output& o, double t, unsigned base, unsigned flags,
                                         const FormatSpec& s) {
    char buf[INTEGER_DIGITS + FIELD];
    const size_t len = wide_integer_digits(buf, t, base, flags & flag::UPPER);
    integer_field(o, buf, len, len + FIELD, t < 0, base, flags, s);
}

// The integer conversions print the integral part of the number, truncated
// toward zero, exactly also past the 64-bit range (where a cast would give
// the smallest 64-bit integer); h and hh keep its low 16 and 8 bits, as the
// cast of a signed 64-bit integer does.
void emit_integer(Output& o, double x, unsigned base, FormatSpec s) {
    const double t = std::trunc(x);
    bool negative = t < 0;
    uint64_t m = 0;
    if (std::fabs(t) < 0x1p63) {
        int64_t n = int64_t(t);
        if (s.flags & flag::CHAR)
            n = int8_t(uint8_t(uint64_t(n)));
        else if (s.flags & flag::SHORT)
            n = int16_t(uint16_t(uint64_t(n)));
        negative = n < 0;
        m = negative ? 0 - uint64_t(n) : uint64_t(n);
    } else {
        int e = 0;
        const uint64_t mantissa = uint64_t(std::ldexp(std::frexp(std::fabs(t), &e), 53));
        const int shift = e - 53; // 11 or more
        // The low 64 bits of the magnitude (all of it below 2^64).
        const uint64_t low = shift < 64 ? mantissa << shift : 0;
        if (s.flags & (flag::CHAR | flag::SHORT)) {
            const uint64_t bits = negative ? 0 - low : low;
            const int64_t n = (s.flags & flag::CHAR) ? int64_t(int8_t(uint8_t(bits)))
                                                     : int64_t(int16_t(uint16_t(bits)));
            negative = n < 0;
            m = negative ? 0 - uint64_t(n) : uint64_t(n);
        } else if (e == 64) {
            m = low;
        } else {
            return emit_wide_integer(o, t, base, s.flags, s);
        }
    }
    unsigned flags = s.flags;
    if (m == 0) flags &= ~flag::HASH;
    char buf[FIELD];
    size_t len = 0;
    if (!((flags & flag::PRECISION) && m == 0)) {
        const char a = (flags & flag::UPPER) ? 'A' : 'a';
        do {
            const unsigned d = unsigned(m % base);
            buf[len++] = char(d < 10 ? '0' + d : a + d - 10);
            m /= base;
        } while (m && len < FIELD);
    }
    integer_field(o, buf, len, FIELD, negative, base, flags, s);
}

// The text of format_double_text (the digits of |x| without sign) in buf of
// double_field's largest text, from to_chars; 0 where that road does not
// print (a precision past its largest).
size_t double_text(char* buf, size_t size, double x, char conversion, unsigned precision) {
    return double_field::print(buf, size, std::fabs(x), conversion, 0, 0, precision);
}

constexpr size_t DOUBLE_TEXT = double_field::MAX_PRECISION + 330;

// Returns false when memory runs out.
bool emit_float(Output& o, double x, char conversion, const FormatSpec& s) {
    const unsigned precision = (s.flags & flag::PRECISION) ? s.precision : 6;
    const char general = (s.flags & flag::UPPER) ? 'G' : 'g';
    char fast[DOUBLE_TEXT];
    const char* text = fast;
    char* heap = nullptr;
    size_t n = double_text(fast, sizeof fast, x, conversion, precision);
    if (n > FIELD - 1) n = double_text(fast, sizeof fast, x, general, precision);
    if (!n) {
        heap = format_double_text(conversion, precision, x);
        if (!heap) return false;
        n = strlen(heap);
        if (n > FIELD - 1) {
            free(heap);
            heap = format_double_text(general, precision, x);
            if (!heap) return false;
            n = strlen(heap);
        }
        text = heap;
    }
    // Still too long (a precision near the field's size): cut to the field.
    n = std::min(n, FIELD);
    char buf[FIELD];
    for (size_t i = 0; i < n; ++i) buf[i] = text[n - 1 - i];
    free(heap);
    size_t len = n;
    unsigned w = s.width;
    const bool sign = x < 0.0 || (s.flags & (flag::PLUS | flag::SPACE));
    if ((s.flags & flag::ZEROPAD) && !(s.flags & flag::LEFT) && w) {
        if (sign) --w;
        while (len < w && len < FIELD) buf[len++] = '0';
    }
    if (len < FIELD) {
        if (x < 0.0)
            buf[len++] = '-';
        else if (s.flags & flag::PLUS)
            buf[len++] = '+';
        else if (s.flags & flag::SPACE)
            buf[len++] = ' ';
    }
    out_reversed(o, buf, len, w, s.flags);
    return true;
}

void emit_text(Output& o, const char* p, const FormatSpec& s) {
    const bool given = s.flags & flag::PRECISION;
    size_t l = given && s.precision ? strnlen(p, s.precision) : strlen(p);
    if (given) l = std::min<size_t>(l, s.precision);
    const size_t pad = l < s.width ? s.width - l : 0;
    if (!(s.flags & flag::LEFT)) o.blanks(pad);
    for (unsigned left = s.precision; *p && (!given || left) && !o.over; --left) o.put(*p++);
    if (s.flags & flag::LEFT) o.blanks(pad);
}

// Prints every element of one value under one conversion; 0 or a negative
// engine error.
int64_t convert_value(Output& o, Arguments& a, char conversion, FormatSpec s) {
    if (a.next >= a.count) return -ERR_WRONG_PARAMETER_COUNT;
    const ValueDescriptor* v = &a.values[a.next++];
    const bool scalar = type_code(v) == SCALAR;
    const int64_t cols = scalar ? 1 : v->cols;
    const int64_t row = scalar || v->rows > a.row ? a.row : 0;
    if (conversion == 's') {
        const uint32_t t = type_code(v);
        const int64_t n = (t == STRARRAY || t == MAT) ? cols : 1;
        char scratch[32];
        for (int64_t c = 0; c < n && !o.over; ++c) {
            const char* text = value_text_rc(a.ws, v, a.row, c, scratch, sizeof scratch);
            if (!text) return -ERR_TYPE_MISMATCH;
            emit_text(o, text, s);
        }
        return 0;
    }
    if (!is_numeric(v)) return -ERR_TYPE_MISMATCH;
    unsigned base = 10;
    switch (conversion) {
    case 'X':
        s.flags |= flag::UPPER;
        [[fallthrough]];
    case 'x':
        base = 16;
        break;
    case 'o':
        base = 8;
        break;
    case 'b':
        base = 2;
        break;
    case 'E':
    case 'F':
    case 'G':
        s.flags |= flag::UPPER;
        break;
    default:
        break;
    }
    const bool integer = strchr("diuoxXb", conversion) != nullptr;
    if (integer) {
        if (conversion == 'd' || conversion == 'i' || conversion == 'u') s.flags &= ~flag::HASH;
        if (conversion != 'd' && conversion != 'i') s.flags &= ~(flag::PLUS | flag::SPACE);
        if (s.flags & flag::PRECISION) s.flags &= ~flag::ZEROPAD;
    }
    for (int64_t c = 0; c < cols && !o.over; ++c) {
        int err = 0;
        const double x = value_get_double_at(v, row * cols + c, &err);
        if (err) return -ERR_TYPE_MISMATCH;
        if (conversion == 'c') {
            const double r = std::round(x);
            const int32_t code = r > -2147483649.0 && r < 2147483648.0 ? int32_t(r) : 0;
            const bool first = c == 0;
            const size_t pad = first && s.width > 1 ? s.width - 1 : 0;
            if (!(s.flags & flag::LEFT)) o.blanks(pad);
            o.put(char(uint8_t(code)));
            if (s.flags & flag::LEFT) o.blanks(pad);
            continue;
        }
        if (emit_special(o, a.ws, x, s)) continue;
        if (integer)
            emit_integer(o, x, base, s);
        else if (!emit_float(o, x, conversion, s))
            return -ERR_NO_MEMORY;
    }
    return 0;
}

// The exponent as "%+.02d" writes it.
void append_exponent(std::string& t, char letter, int e) {
    t.push_back(letter);
    t.push_back(e < 0 ? '-' : '+');
    const std::string digits = std::to_string(e < 0 ? -int64_t(e) : int64_t(e));
    if (digits.size() < 2) t.push_back('0');
    t += digits;
}

} // namespace

void format_out_char(char c, char* buffer, size_t index, size_t size) {
    if (index < size) buffer[index] = c;
}

void format_out_null(char, char*, size_t, size_t) {}

char* format_double_text(char conversion, unsigned precision, double value) {
    // Precisions past what a double can carry only add zeros; they are bounded
    // so that a text stays of a sensible size.
    const int p = int(std::min<unsigned>(precision, 100000));
    int decpt = 0, sign = 0;
    char* end = nullptr;
    const bool exp_form = conversion == 'e' || conversion == 'E';
    const bool fixed = conversion == 'f' || conversion == 'F';
    const int P = p == 0 ? 1 : p;
    char* d = dtoa(value, fixed ? 3 : 2, exp_form ? p + 1 : (fixed ? p : P), &decpt, &sign, &end);
    if (!d) return nullptr;
    const int n = int(end - d);
    const char letter = (conversion == 'E' || conversion == 'G') ? 'E' : 'e';
    try {
        std::string t;
        if (exp_form) {
            t.push_back(d[0]);
            if (p > 0) {
                t.push_back('.');
                t.append(d + 1, size_t(n - 1));
                t.append(size_t(p - (n - 1)), '0');
            }
            append_exponent(t, letter, decpt - 1);
        } else if (fixed) {
            if (decpt > 0) {
                const int whole = std::min(decpt, n);
                t.append(d, size_t(whole));
                t.append(size_t(decpt - whole), '0');
                if (p > 0) {
                    t.push_back('.');
                    t.append(d + whole, size_t(n - whole));
                    t.append(size_t(p - (n - whole)), '0');
                }
            } else {
                t.push_back('0');
                if (p > 0) {
                    t.push_back('.');
                    t.append(size_t(-decpt), '0');
                    t.append(d, size_t(n));
                    t.append(size_t(p + decpt - n), '0');
                }
            }
        } else if (decpt < -3 || decpt > P) {
            t.push_back(d[0]);
            if (n > 1) {
                t.push_back('.');
                t.append(d + 1, size_t(n - 1));
            }
            append_exponent(t, letter, decpt - 1);
        } else if (decpt <= 0) {
            t += "0.";
            t.append(size_t(-decpt), '0');
            t.append(d, size_t(n));
        } else if (decpt >= n) {
            t.append(d, size_t(n));
            t.append(size_t(decpt - n), '0');
        } else {
            t.append(d, size_t(decpt));
            t.push_back('.');
            t.append(d + decpt, size_t(n - decpt));
        }
        dtoa_free(d);
        char* out = static_cast<char*>(malloc(t.size() + 1));
        if (out) memcpy(out, t.c_str(), t.size() + 1);
        return out;
    } catch (...) {
        dtoa_free(d);
        return nullptr;
    }
}

int64_t format_core(WorkspaceInfo* ws, FormatOutFn out, char* buffer, size_t size,
                    const char* format, const ValueDescriptor* values, int count, int64_t row) {
    if (!buffer) out = format_out_null;
    Output o{out, buffer, size};
    Arguments a{ws, values, count, 0, row};
    const char* p = format;
    while (*p && !o.over) {
        if (*p != '%') {
            o.put(*p++);
            continue;
        }
        ++p;
        FormatSpec s;
        for (bool more = true; more;) {
            switch (*p) {
            case '0':
                s.flags |= flag::ZEROPAD;
                break;
            case '-':
                s.flags |= flag::LEFT;
                break;
            case '+':
                s.flags |= flag::PLUS;
                break;
            case ' ':
                s.flags |= flag::SPACE;
                break;
            case '#':
                s.flags |= flag::HASH;
                break;
            default:
                more = false;
                continue;
            }
            ++p;
        }
        if (*p >= '0' && *p <= '9') {
            s.width = read_number(&p);
        } else if (*p == '*') {
            ++p;
            int32_t w;
            if (int64_t rc = star_value(a, &w)) return rc;
            if (w < 0) {
                s.flags |= flag::LEFT;
                s.width = 0u - unsigned(w);
            } else {
                s.width = unsigned(w);
            }
        }
        if (*p == '.') {
            s.flags |= flag::PRECISION;
            ++p;
            if (*p >= '0' && *p <= '9') {
                s.precision = read_number(&p);
            } else if (*p == '*') {
                ++p;
                int32_t prec;
                if (int64_t rc = star_value(a, &prec)) return rc;
                s.precision = prec > 0 ? unsigned(prec) : 0;
            }
        }
        switch (*p) {
        case 'l':
            s.flags |= flag::LONG;
            if (*++p == 'l') {
                s.flags |= flag::LONG_LONG;
                ++p;
            }
            break;
        case 'h':
            s.flags |= flag::SHORT;
            if (*++p == 'h') {
                s.flags |= flag::CHAR;
                ++p;
            }
            break;
        case 'j':
        case 'z':
        case 't':
            s.flags |= flag::LONG;
            ++p;
            break;
        default:
            break;
        }
        const char conversion = *p;
        // A format that ends inside a conversion (after "%") prints nothing for it.
        if (!conversion) break;
        ++p;
        if (strchr("diuoxXbeEfFgGcs", conversion)) {
            if (int64_t rc = convert_value(o, a, conversion, s)) return rc;
        } else {
            o.put(conversion);
        }
    }
    if (o.over) return -ERR_NO_MEMORY;
    out(0, buffer, size ? std::min(o.index, size - 1) : o.index, size);
    if (a.next < count) return -ERR_FORMAT_ARGUMENT_COUNT;
    return int64_t(o.index);
}

int64_t format_plain_integer(const char* format, const ValueDescriptor* value, char* buffer,
                             size_t size) {
    if (value->type & tw::EMPTY) return -1;
    double x;
    if (type_code(value) == SCALAR)
        x = value->inl.d;
    else if (type_code(value) == MAT && value->rows == 1 && value->cols == 1 && value->data &&
             !value_is_complex(value))
        x = static_cast<const double*>(value->data)[0];
    else
        return -1;
    // Zeros and normal numbers only: every other class prints its own text.
    if (!(std::isnormal(x) || x == 0.0) || !(x >= -0x1p63 && x < 0x1p63)) return -1;
    // The format is short: one pass over it finds the conversion and the end.
    const char* p = format;
    while (*p && *p != '%') ++p;
    if (!*p) return -1;
    const size_t prefix = size_t(p - format);
    ++p;
    if (*p == 'l') p += p[1] == 'l' ? 2 : 1;
    if (*p != 'd' && *p != 'i') return -1;
    const char* suffix = ++p;
    for (; *p; ++p)
        if (*p == '%') return -1;
    const size_t after = size_t(p - suffix);
    // The longest integer text is 20 characters.
    if (size < prefix + after + 21) return -1;
    char* q = buffer;
    for (size_t i = 0; i < prefix; ++i) *q++ = format[i];
    q = std::to_chars(q, buffer + size, int64_t(x)).ptr;
    for (size_t i = 0; i <= after; ++i) *q++ = suffix[i];
    return int64_t(q - buffer) - 1;
}

int64_t format_measure(WorkspaceInfo* ws, const char* format, const ValueDescriptor* values,
                       int count, int64_t row) {
    return format_core(ws, format_out_null, nullptr, 0, format, values, count, row);
}

int64_t format_to_buffer(WorkspaceInfo* ws, char* buffer, size_t size, const char* format,
                         const ValueDescriptor* values, int count, int64_t row) {
    return format_core(ws, format_out_char, buffer, size, format, values, count, row);
}
