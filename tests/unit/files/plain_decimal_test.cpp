// The short-decimal conversion of the text loaders: where it takes a number,
// its value and its end must be strtod's, bit for bit.
#include "plain_decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

uint64_t bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, 8);
    return b;
}

struct Parsed {
    bool taken;
    double value;
    size_t length;
};

// The text padded past its end with digits, so that a read of eight bytes
// beyond the number's end would show in the value.
Parsed parse_padded(const std::string& text) {
    const std::string padded = text + "99999999";
    const char* begin = padded.data();
    const char* stop = nullptr;
    double x = 0;
    const bool taken =
        plain_decimal::parse(begin, begin + text.size(), begin + padded.size(), &x, &stop);
    return {taken, x, taken ? size_t(stop - begin) : 0};
}

// strtod's reading of the text; the parse must agree wherever it takes it.
void expect_as_strtod(const std::string& text) {
    const Parsed p = parse_padded(text);
    if (!p.taken) return;
    char* end = nullptr;
    const double want = std::strtod(text.c_str(), &end);
    EXPECT_EQ(bits(p.value), bits(want)) << '"' << text << '"';
    EXPECT_EQ(p.length, size_t(end - text.c_str())) << '"' << text << '"';
}

TEST(PlainDecimal, TableOfForms) {
    struct Case {
        const char* text;
        bool taken;
        double value;
        size_t length;
    };
    const Case cases[] = {
        {"0", true, 0.0, 1},
        {"-0", true, -0.0, 2},
        {"+7", true, 7.0, 2},
        {"0.1", true, 0.1, 3},
        {"-.5", true, -0.5, 3},
        {"1.", true, 1.0, 2},
        {"1.e3", true, 1000.0, 4},
        {"000123.4500", true, 123.45, 11},
        {"0.05", true, 0.05, 4},
        {"12345678", true, 12345678.0, 8},
        {"123456789012345", true, 123456789012345.0, 15},
        {"0.123456789012345", true, 0.123456789012345, 17},
        {"9007199254740992", true, 9007199254740992.0, 16}, // 2^53, exact
        {"1e22", true, 1e22, 4},
        {"1E-22", true, 1e-22, 5},
        {"2.5e+3,", true, 2500.0, 6},  // stops at the comma
        {"0e99999999", true, 0.0, 10}, // zero whatever the power
        {"3 4", true, 3.0, 1},
        {"0x1p3", true, 0.0, 1}, // the caller sees the x
        // Left to the general conversion:
        {"9007199254740993", false, 0, 0}, // above 2^53
        {"1e23", false, 0, 0},             // power not exact
        {"1e-23", false, 0, 0},
        {"0.0000000000000000000000001", false, 0, 0},
        {"12345678901234567890", false, 0, 0},   // 20 digits
        {"1.50000000000000000000", false, 0, 0}, // 21 digits
        {"", false, 0, 0},
        {".", false, 0, 0},
        {"-", false, 0, 0},
        {"-+5", false, 0, 0},
        {"5e", false, 0, 0}, // strtod stops before the e
        {"5e+", false, 0, 0},
        {"inf", false, 0, 0},
        {"-nan", false, 0, 0},
    };
    for (const Case& c : cases) {
        const Parsed p = parse_padded(c.text);
        EXPECT_EQ(p.taken, c.taken) << '"' << c.text << '"';
        if (!p.taken || !c.taken) continue;
        EXPECT_EQ(bits(p.value), bits(c.value)) << '"' << c.text << '"';
        EXPECT_EQ(p.length, c.length) << '"' << c.text << '"';
        // strtod reads the hexadecimal form on; the loaders hand it over.
        if (!std::strchr(c.text, 'x')) expect_as_strtod(c.text);
    }
}

// The number ends where the caller says, even where eight digits could be
// read at once past it.
TEST(PlainDecimal, EndBoundsTheEightDigitReads) {
    const char text[] = "1234567890123456";
    for (size_t n = 1; n < 16; ++n) {
        const char* stop = nullptr;
        double x = 0;
        ASSERT_TRUE(plain_decimal::parse(text, text + n, text + 16, &x, &stop)) << n;
        EXPECT_EQ(x, std::strtod(std::string(text, n).c_str(), nullptr)) << n;
        EXPECT_EQ(size_t(stop - text), n);
    }
}

// Random numbers in the forms data files hold (printf's %g and %e at every
// precision, fixed decimals, random digit strings with random powers): every
// one taken agrees with strtod, and the short forms are taken.
TEST(PlainDecimal, RandomTextsAgreeWithStrtod) {
    std::mt19937_64 rng(20261228);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> power(-30, 30);
    char buf[64];
    for (int i = 0; i < 200000; ++i) {
        const double x = (unit(rng) - 0.5) * std::pow(10.0, power(rng));
        const int precision = 1 + int(rng() % 17);
        const int form = int(rng() % 4);
        if (form == 0)
            std::snprintf(buf, sizeof buf, "%.*g", precision, x);
        else if (form == 1)
            std::snprintf(buf, sizeof buf, "%.*e", precision, x);
        else if (form == 2)
            std::snprintf(buf, sizeof buf, "%.*f", precision, unit(rng) * 1000);
        else {
            // Up to 19 random digits, a point somewhere, a power of ten.
            std::string s;
            const int n = 1 + int(rng() % 19);
            const int point = int(rng() % (n + 1));
            for (int k = 0; k < n; ++k) {
                if (k == point) s += '.';
                s += char('0' + rng() % 10);
            }
            s += 'e' + std::to_string(power(rng));
            std::snprintf(buf, sizeof buf, "%s", s.c_str());
        }
        const std::string text = buf;
        expect_as_strtod(text);
        if (form == 2 && precision <= 12) {
            EXPECT_TRUE(parse_padded(text).taken) << text;
        }
    }
}

// Digit strings near the limits: 2^53 and beyond, the exact powers' edges.
TEST(PlainDecimal, LimitsAgreeWithStrtod) {
    for (uint64_t m = (uint64_t{1} << 53) - 3; m <= (uint64_t{1} << 53) + 3; ++m)
        for (int e = -23; e <= 23; ++e)
            expect_as_strtod(std::to_string(m) + "e" + std::to_string(e));
    for (int e = -25; e <= 25; ++e) {
        expect_as_strtod("1e" + std::to_string(e));
        expect_as_strtod("4503599627370497e" + std::to_string(e));
        expect_as_strtod("-0.9999999999999999e" + std::to_string(e));
    }
}

// Where 32 bytes and more can be read past the start, the common numbers
// are found from one mask of the bytes: it must answer as the digit-by-digit
// reading does, taken or not, bit for bit and to the same end, whatever
// follows the number (separators, other numbers' digits, a point, a power of
// ten, letters) and wherever the caller's end cuts it.
TEST(PlainDecimal, MaskedReadingAnswersAsTheGeneralOne) {
    std::mt19937_64 rng(58);
    const std::string alphabet = "0123456789000.,;-+eE x\r\n\"";
    auto random_text = [&](int length) {
        std::string s;
        for (int k = 0; k < length; ++k) s += alphabet[rng() % alphabet.size()];
        return s;
    };
    auto digits = [&](int n) {
        std::string s;
        for (int k = 0; k < n; ++k) s += char('0' + rng() % 10);
        return s;
    };
    char buf[64];
    int taken = 0;
    for (int i = 0; i < 400000; ++i) {
        std::string number;
        switch (rng() % 6) {
        case 0: // printf's forms
            std::snprintf(buf, sizeof buf, rng() % 2 ? "%.*g" : "%.*f", 1 + int(rng() % 18),
                          (double(rng() >> 11) * 0x1p-53 - 0.3) * std::pow(10.0, int(rng() % 9)));
            number = buf;
            break;
        case 1: { // 17 to 21 digits about the point: the 19-digit limit
            const int n = 17 + int(rng() % 5), point = int(rng() % (n + 1));
            number = digits(point) + "." + digits(n - point);
            break;
        }
        case 2: // near 2^53, with and without a fraction
            number = std::to_string((uint64_t{1} << 53) - 2 + rng() % 5);
            if (rng() % 2) number.insert(number.size() - rng() % 16, ".");
            break;
        case 3: // a power of ten at the exact powers' edges
            number = digits(1 + int(rng() % 6)) + (rng() % 2 ? "e" : "E") + (rng() % 2 ? "-" : "") +
                     std::to_string(18 + rng() % 8);
            break;
        case 4: // zeros, points and signs alone
            number = std::string(rng() % 3, rng() % 2 ? '-' : '+') + std::string(rng() % 24, '0') +
                     (rng() % 2 ? "." : "") + std::string(rng() % 4, '0');
            break;
        default:
            number = random_text(1 + int(rng() % 24));
        }
        if (rng() % 3 == 0) number = (rng() % 2 ? "-" : "+") + number;
        const std::string text = number + random_text(40);
        // The caller's end: after the number, or anywhere in it.
        const size_t cut = rng() % 4 ? number.size() : rng() % (number.size() + 1);
        const char* begin = text.data();
        const char* end = begin + cut;
        double fast = 0, general = 0;
        const char *fast_stop = nullptr, *general_stop = nullptr;
        const bool a = plain_decimal::parse(begin, end, begin + text.size(), &fast, &fast_stop);
        const bool b = plain_decimal::parse_general(begin, end, end, &general, &general_stop);
        ASSERT_EQ(a, b) << '"' << std::string(begin, cut) << '"';
        if (!a) continue;
        ++taken;
        ASSERT_EQ(bits(fast), bits(general)) << '"' << std::string(begin, cut) << '"';
        ASSERT_EQ(fast_stop, general_stop) << '"' << std::string(begin, cut) << '"';
    }
    EXPECT_GT(taken, 150000);
}

} // namespace
