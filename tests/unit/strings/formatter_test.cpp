// The digit generator and the formatter engine: the digit contract's cases,
// the measuring and writing passes, the field bounds, and a property test
// against glibc's snprintf, which rounds exactly as the formatter must.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "strings/dtoa.h"
#include "strings/formatter.h"

namespace {

struct Digits {
    std::string text;
    int decpt;
    int sign;
};

Digits digits(double x, int mode, int n) {
    Digits d{};
    char* end = nullptr;
    char* s = dtoa(x, mode, n, &d.decpt, &d.sign, &end);
    EXPECT_NE(s, nullptr);
    d.text.assign(s, end);
    dtoa_free(s);
    return d;
}

ValueDescriptor scalar(double x) {
    ValueDescriptor v{};
    value_set_scalar(&v, x);
    return v;
}

double from_bits(uint64_t b) {
    double x;
    memcpy(&x, &b, 8);
    return x;
}

class FormatterTest : public ::testing::Test {
  protected:
    WorkspaceInfo ws{};
    void SetUp() override { strcpy(ws.missing_value_text, "."); }
    std::string format(const char* f, std::vector<ValueDescriptor> values, int64_t* rc = nullptr) {
        const int64_t n = format_measure(&ws, f, values.data(), int(values.size()), 0);
        if (rc) *rc = n;
        if (n < 0) return "";
        std::string out(size_t(n) + 1, '#');
        const int64_t w =
            format_to_buffer(&ws, out.data(), out.size(), f, values.data(), int(values.size()), 0);
        EXPECT_EQ(w, n) << f;
        EXPECT_EQ(out[size_t(n)], '\0') << f;
        out.resize(size_t(n));
        return out;
    }
};

TEST(Dtoa, ContractCases) {
    const struct {
        double x;
        int mode, n;
        const char* text;
        int decpt;
    } cases[] = {
        {0.1, 2, 17, "10000000000000001", 0},
        {0.1, 2, 16, "1", 0},
        {1.7976931348623157e308, 2, 17, "17976931348623157", 309},
        {9.9999, 2, 3, "1", 2},
        {1.5, 2, 0, "2", 1},
        {1.5, 2, -5, "2", 1},
        {0.001, 2, 5, "1", -2},
        {0.125, 3, 2, "12", 0},
        {0.375, 3, 2, "38", 0},
        {2.5, 3, 0, "2", 1},
        {1.5, 3, 0, "2", 1},
        {15, 3, -1, "2", 2},
        {25, 3, -1, "2", 2},
        {9.995, 3, 2, "999", 1},
        {0.0004, 3, 3, "", -3},
        {0.5, 3, 0, "", 0},
        {0.51, 3, 0, "1", 1},
        {40, 3, -2, "", 2},
        {51, 3, -2, "1", 3},
        {4.9e-324, 2, 3, "494", -323},
        // Past 17 digits the exact binary value shows, then the zeros are cut.
        {0.1, 2, 60, "1000000000000000055511151231257827021181583404541015625", 0},
        {0.1, 3, 60, "1000000000000000055511151231257827021181583404541015625", 0},
        {1e23, 2, 30, "99999999999999991611392", 23},
    };
    for (const auto& c : cases) {
        const Digits d = digits(c.x, c.mode, c.n);
        EXPECT_EQ(d.text, c.text) << c.x << " mode " << c.mode << " n " << c.n;
        EXPECT_EQ(d.decpt, c.decpt) << c.x << " mode " << c.mode << " n " << c.n;
        EXPECT_EQ(d.sign, 0);
    }
    // The smallest denormal to all its 1074 places: every exact digit.
    const Digits tiny = digits(5e-324, 3, 1074);
    EXPECT_EQ(tiny.decpt, -323);
    EXPECT_EQ(tiny.text.size(), 751u);
    EXPECT_EQ(tiny.text.substr(0, 19), "4940656458412465441");
    EXPECT_EQ(tiny.text.substr(tiny.text.size() - 10), "3447265625");
    EXPECT_EQ(digits(5e-324, 2, 2000).text, tiny.text);
    Digits z = digits(-0.0, 2, 5);
    EXPECT_EQ(z.text, "0");
    EXPECT_EQ(z.decpt, 1);
    EXPECT_EQ(z.sign, 1);
    Digits inf = digits(-INFINITY, 2, 5);
    EXPECT_EQ(inf.text, "Infinity");
    EXPECT_EQ(inf.decpt, 9999);
    EXPECT_EQ(inf.sign, 1);
    Digits nan = digits(from_bits(0xFFF8000000000000ull), 3, 5);
    EXPECT_EQ(nan.text, "NaN");
    EXPECT_EQ(nan.sign, 1);
}

TEST_F(FormatterTest, ErrorsAndPasses) {
    int64_t rc = 0;
    format("%d %d", {scalar(1)}, &rc);
    EXPECT_EQ(rc, -159);
    format("%d", {scalar(1), scalar(2)}, &rc);
    EXPECT_EQ(rc, -730);
    format("%s", {scalar(1)}, &rc);
    EXPECT_EQ(rc, -71);
    format("%*d", {}, &rc);
    EXPECT_EQ(rc, -159);
    // A format that ends inside a conversion (after "%") is read no further.
    EXPECT_EQ(format("ab%-5.2l", {}), "ab");
    EXPECT_EQ(format("ab%", {}), "ab");
    // The writing pass never stores past its size, the last stored byte the NUL.
    std::vector<ValueDescriptor> v{scalar(12345)};
    char small[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(format_to_buffer(&ws, small, 3, "x%d", v.data(), 1, 0), 6);
    EXPECT_EQ(std::string(small, 3), std::string("x1\0", 3));
    EXPECT_EQ(small[3], '#');
}

TEST_F(FormatterTest, FieldsStayWithinSixtyFourCharacters) {
    EXPECT_EQ(format("%0100d", {scalar(-5)}).size(), 64u);
    EXPECT_EQ(format("%.100d", {scalar(5)}).size(), 64u);
    EXPECT_EQ(format("%0100.2f", {scalar(-5)}).size(), 64u);
    EXPECT_EQ(format("%#0100x", {scalar(255)}).size(), 64u);
    // Padding with blanks is not built in the field, so it is not limited.
    EXPECT_EQ(format("%100d", {scalar(5)}).size(), 100u);
    // Long fixed texts switch to g; precisions near the field stay in it.
    EXPECT_EQ(format("%f", {scalar(1e300)}), "1e+300");
    EXPECT_LE(format("%.60f", {scalar(1.0 / 3)}).size(), 64u);
    EXPECT_LE(format("%.1000000e", {scalar(1.0 / 3)}).size(), 64u);
    EXPECT_EQ(format("%.2000g", {scalar(0.5)}), "0.5");
}

TEST_F(FormatterTest, SpecialsUnderEveryNumericConversion) {
    const struct {
        uint64_t bits;
        const char* text;
    } cases[] = {
        {0x8000000000000001ull, "-DEN"}, {0xFFF0000000000000ull, "-INF"},
        {0xFFF0000000000001ull, "-NAN"}, {0x7FF0000000000001ull, "+NAN"},
        {0x7FF0000000000000ull, "+INF"}, {0x0000000000000001ull, "+DEN"},
        {MISSING_DEFAULT_BITS, "NA"},    {0x7FF8000000000000ull, "NA"},
    };
    strcpy(ws.missing_value_text, "NA");
    for (const char* conv : {"d", "i", "u", "o", "x", "X", "b", "e", "E", "f", "F", "g", "G"}) {
        for (const auto& c : cases) {
            const std::string f = std::string("%6") + conv + "|%-6" + conv + "|%06" + conv;
            const std::string t = c.text;
            const std::string pad(6 - t.size(), ' ');
            EXPECT_EQ(format(f.c_str(), {scalar(from_bits(c.bits)), scalar(from_bits(c.bits)),
                                         scalar(from_bits(c.bits))}),
                      pad + t + "|" + t + pad + "|" + t)
                << f << " " << std::hex << c.bits;
        }
    }
}

// The road of one plain integer conversion gives the general road's text, or
// leaves the format or value to it.
TEST_F(FormatterTest, PlainIntegerAsTheGeneralRoad) {
    ValueDescriptor one{};
    double element = 123456789;
    value_set_matrix(&one, &element, 1, 1);
    one.type |= tw::NOT_OWNED;
    const ValueDescriptor values[] = {scalar(0.0),
                                      scalar(-0.0),
                                      scalar(1),
                                      scalar(-1),
                                      scalar(2.9),
                                      scalar(-2.9),
                                      scalar(0.5),
                                      scalar(-0.5),
                                      scalar(9007199254740993.0),
                                      scalar(1e15),
                                      scalar(0x1p63 - 1024),
                                      scalar(-0x1p63),
                                      scalar(-0x1p63 + 1024),
                                      one,
                                      scalar(1e-300)};
    const char* const formats[] = {"%d", "%i", "%ld", "%lld", "x=%d;", "[%i]", "%d tail"};
    char fast[256], general[256];
    for (const char* f : formats)
        for (const ValueDescriptor& v : values) {
            const int64_t n = format_plain_integer(f, &v, fast, sizeof fast);
            const int64_t m = format_to_buffer(&ws, general, sizeof general, f, &v, 1, 0);
            ASSERT_EQ(n, m) << f;
            EXPECT_STREQ(fast, general) << f;
        }
    // Formats and values of the general road: flags, widths, precisions,
    // length letters that change the number, other conversions, a second
    // percent sign, special values, numbers past 64 bits, texts.
    const char* const others[] = {"%5d", "%-d", "%+d",  "% d",  "%05d", "%.3d", "%hd", "%hhd", "%u",
                                  "%x",  "%f",  "%d%%", "%d%d", "%%%d", "abc",  "%*d", "%"};
    for (const char* f : others)
        EXPECT_EQ(format_plain_integer(f, &values[2], fast, sizeof fast), -1) << f;
    for (double x : {0x1p63, -0x1p63 - 2048, 1e19, 1e300, from_bits(1),
                     from_bits(0x7FF0000000000000ull), from_bits(MISSING_DEFAULT_BITS)}) {
        const ValueDescriptor v = scalar(x);
        EXPECT_EQ(format_plain_integer("%d", &v, fast, sizeof fast), -1) << x;
    }
    ValueDescriptor row{};
    double two[] = {1, 2};
    value_set_matrix(&row, two, 1, 2);
    row.type |= tw::NOT_OWNED;
    EXPECT_EQ(format_plain_integer("%d", &row, fast, sizeof fast), -1);
    // A text around the number longer than the buffer.
    const std::string longer(300, 'a');
    EXPECT_EQ(format_plain_integer((longer + "%d").c_str(), &values[2], fast, sizeof fast), -1);
}

// Integers past the 64-bit range print their exact integral part in every
// base, h and hh their low bits; fields grow past 64 characters for them.
TEST_F(FormatterTest, IntegersPastSixtyFourBits) {
    EXPECT_EQ(format("%d|%i|%u", {scalar(1e19), scalar(-1e19), scalar(0x1p64)}),
              "10000000000000000000|-10000000000000000000|18446744073709551616");
    EXPECT_EQ(format("%d|%d", {scalar(0x1p63), scalar(-0x1p63)}),
              "9223372036854775808|-9223372036854775808");
    EXPECT_EQ(format("%x|%#X|%o|%#b",
                     {scalar(0x1p64), scalar(-0x1p68), scalar(0x1p66), scalar(0x1p65 + 0x1p13)}),
              "10000000000000000|-0X100000000000000000|10000000000000000000000|0b1" +
                  std::string(51, '0') + "1" + std::string(13, '0'));
    EXPECT_EQ(format("%hd|%hhd|%hd|%hd", {scalar(0x1p64 + 4096), scalar(0x1p64 + 4096),
                                          scalar(-(0x1p64 + 4096)), scalar(1e19)}),
              "4096|0|-4096|0");
    EXPECT_EQ(format("%+025d|%-25d|%25.22d", {scalar(1e20), scalar(-1e20), scalar(1e20)}),
              "+000100000000000000000000|-100000000000000000000   |   0100000000000000000000");
    EXPECT_EQ(format("%d", {scalar(1e300)}).size(), 301u);
    EXPECT_EQ(format("%b", {scalar(-0x1p1000)}), "-1" + std::string(1000, '0'));
}

// For random doubles of every exponent and precisions 0-40, the e, f and g
// texts equal glibc's, except where the formatter prints otherwise: special
// values, the sign of -0.0 and fixed texts too long for a field.
TEST_F(FormatterTest, DigitsMatchGlibc) {
    std::mt19937_64 rng(20261227);
    char want[2048], f[16];
    const char conversions[] = {'e', 'f', 'g', 'E', 'G'};
    for (int i = 0; i < 1000000; ++i) {
        double x;
        const uint64_t bits = rng();
        memcpy(&x, &bits, 8);
        if (!std::isfinite(x)) continue;
        const int precision = int(rng() % 41);
        const char conv = conversions[i % 5];
        snprintf(f, sizeof f, "%%.%d%c", precision, conv);
        std::vector<ValueDescriptor> v{scalar(x)};
        char got[128];
        const int64_t n = format_to_buffer(&ws, got, sizeof got, f, v.data(), 1, 0);
        ASSERT_GE(n, 0);
        if (std::fpclassify(x) == FP_SUBNORMAL) {
            ASSERT_STREQ(got, x < 0 ? "-DEN" : "+DEN");
            continue;
        }
        snprintf(want, sizeof want, f, x);
        const char* expect = want;
        if (x == 0.0 && want[0] == '-') ++expect;
        if (strlen(expect) - (expect[0] == '-') > 63) {
            // Past the field: the g text of the same precision, as glibc
            // writes it for a precision of at least one.
            snprintf(f, sizeof f, "%%.%d%c", precision ? precision : 1,
                     conv == 'E' || conv == 'G' ? 'G' : 'g');
            snprintf(want, sizeof want, f, x);
            expect = want;
            if (strlen(expect) > 64) continue;
        }
        ASSERT_STREQ(got, expect) << f << " of " << std::hexfloat << x;
    }
}

} // namespace
