// Correctly rounded decimal digits over std::to_chars with a precision, which
// rounds the exact binary value to nearest with ties to even, as the digit
// contract asks. It needs no big integers of its own and no shared cache.
#include "strings/dtoa.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A double has at most 767 significant decimal digits and 1074 places after
// the point; asking for more only appends zeros, which are removed anyway.
constexpr int MAX_SIGNIFICANT = 780;
constexpr int MAX_PLACES = 1080;

char* copy_digits(const char* p, size_t n, char** end) {
    char* out = static_cast<char*>(malloc(n + 1));
    if (!out) return nullptr;
    memcpy(out, p, n);
    out[n] = 0;
    if (end) *end = out + n;
    return out;
}

// Digits and point position of scientific text "d.ddde+XX" (digits: the
// mantissa's digits without the point, trailing zeros removed).
void parse_scientific(const char* s, const char* e, std::string& digits, int* decpt) {
    digits.clear();
    const char* p = s;
    for (; p < e && *p != 'e'; ++p)
        if (*p != '.') digits.push_back(*p);
    int exp = 0;
    if (p < e) std::from_chars(p + 1 + (p[1] == '+'), e, exp);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    *decpt = exp + 1;
}

// The significant digits of x > 0 (finite), count of them, rounded.
void significant(double x, int count, std::string& digits, int* decpt) {
    char buf[MAX_SIGNIFICANT + 32];
    const int n = count < 1 ? 1 : (count > MAX_SIGNIFICANT ? MAX_SIGNIFICANT : count);
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, n - 1);
    parse_scientific(buf, r.ptr, digits, decpt);
}

// Mode 3 with places >= 0 through fixed notation: the integer digits, then
// the places, leading zeros skipped.
void fixed_places(double x, int places, std::string& digits, int* decpt) {
    // The integer part of a double has at most 309 digits.
    static thread_local char buf[MAX_PLACES + 340];
    const int p = places > MAX_PLACES ? MAX_PLACES : places;
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, p);
    digits.clear();
    int int_digits = 0;
    bool in_fraction = false, leading = true;
    int leading_fraction_zeros = 0;
    for (const char* c = buf; c < r.ptr; ++c) {
        if (*c == '.') {
            in_fraction = true;
            continue;
        }
        if (leading && *c == '0') {
            if (in_fraction) ++leading_fraction_zeros;
            continue;
        }
        leading = false;
        digits.push_back(*c);
        if (!in_fraction) ++int_digits;
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty())
        *decpt = -places;
    else
        *decpt = int_digits ? int_digits : -leading_fraction_zeros;
}

// Mode 3 with places < 0: rounding to a power of ten above one, from the
// exact digits.
void rounded_places(double x, int places, std::string& digits, int* decpt) {
    std::string exact;
    int k;
    significant(x, MAX_SIGNIFICANT, exact, &k);
    const int keep = k + places; // significant digits left of the rounding place
    if (keep >= 1) {
        significant(x, keep, digits, decpt);
        return;
    }
    // Below one unit: more than half of it gives "1".
    const bool above_half = keep == 0 && (exact[0] > '5' || (exact[0] == '5' && exact.size() > 1));
    digits.clear();
    if (above_half) digits.push_back('1');
    *decpt = above_half ? 1 - places : -places;
}

} // namespace

char* dtoa(double value, int mode, int ndigits, int* decpt, int* sign, char** end) {
    *sign = std::signbit(value) ? 1 : 0;
    const double x = std::fabs(value);
    if (std::isinf(x) || std::isnan(x)) {
        *decpt = 9999;
        const char* word = std::isinf(x) ? "Infinity" : "NaN";
        return copy_digits(word, strlen(word), end);
    }
    if (x == 0.0) {
        *decpt = 1;
        return copy_digits("0", 1, end);
    }
    try {
        std::string digits;
        if (mode != 3)
            significant(x, ndigits, digits, decpt);
        else if (ndigits >= 0)
            fixed_places(x, ndigits, digits, decpt);
        else
            rounded_places(x, ndigits, digits, decpt);
        return copy_digits(digits.data(), digits.size(), end);
    } catch (...) {
        return nullptr;
    }
}

void dtoa_free(char* digits) {
    free(digits);
}
