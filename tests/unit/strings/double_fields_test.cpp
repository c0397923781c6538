// The to_chars road of one double field against snprintf: a table of the
// cases that decide rounding and layout (halves, carries, powers of ten at
// the switch of %g, the extremes of the range, signed zeros, every flag), and
// many random values under random conversions, flags, widths and precisions.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "strings/double_fields.h"

namespace {

using double_field::print;

// The printf format of one field: flags, width and precision in digits.
std::string format_of(const std::string& flags, unsigned width, unsigned precision,
                      char conversion) {
    return "%" + flags + (width ? std::to_string(width) : "") + "." + std::to_string(precision) +
           conversion;
}

unsigned bits_of(const std::string& flags) {
    unsigned b = 0;
    for (char c : flags) b |= double_field::flag_bit(c);
    return b;
}

// The field both ways; the failure names the format and the exact value.
void expect_same(double x, const std::string& flags, unsigned width, unsigned precision,
                 char conversion) {
    const std::string f = format_of(flags, width, precision, conversion);
    static char want[4096], got[4096];
    const int n = snprintf(want, sizeof want, f.c_str(), x);
    ASSERT_GT(n, 0);
    const size_t m = print(got, sizeof got, x, conversion, bits_of(flags), width, precision);
    ASSERT_EQ(std::string(got, m), std::string(want, size_t(n)))
        << f << " of " << std::hexfloat << x << std::defaultfloat << " (" << x << ")";
}

TEST(DoubleFields, TableAgainstSnprintf) {
    const double values[] = {
        0.0, -0.0, 1.0, -1.0, 0.5, 1.5, 2.5, -2.5, 3.5, 0.125, 0.375, 0.625, -0.125,
        // Exact halves at several places, and the decimal texts just below them.
        1e15 + 0.5, 4503599627370495.5, 2.675, 1.005, 9.995, 0.045, 1234.5, 1234.25,
        // Carries through nines into a new digit, and the %g switch.
        9.5, 99.5, 999999.5, 0.9999995, 9.9999e-5, 1e-4, 9.99995e-5, 1e-5, 99999.95, 999999.0, 1e6,
        1e15, 1e16, 1e17, 123456789.0, 1e21, 1e22, 1e23, 0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3,
        // Integers of every size, and the ends of the range.
        7.0, 42.0, -42.0, 1000000.0, 4294967296.0, 9007199254740993.0, 1.8446744073709552e19,
        DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, DBL_TRUE_MIN, 4.9406564584124654e-324, 1e-300, 5e-324,
        2.2250738585072009e-308, 1e308, 3.14159, -0.0001, 0.004, -0.004, 12345.678};
    const char* const flag_sets[] = {"", "-", "+", " ", "0", "-+", "+0", " 0", "- ", "-0", "+ "};
    const unsigned widths[] = {0, 1, 5, 12, 30};
    const unsigned precisions[] = {0, 1, 2, 3, 6, 15, 16, 17, 20, 40};
    for (char conversion : {'f', 'F', 'e', 'E', 'g', 'G'})
        for (double x : values)
            for (const char* flags : flag_sets)
                for (unsigned w : widths)
                    for (unsigned p : precisions) expect_same(x, flags, w, p, conversion);
}

TEST(DoubleFields, IntegersAgainstSnprintf) {
    // Integers beside every power of ten up to 10^17 (past the integers' own
    // road at 10^15), of both signs, where %g switches to the exponent form.
    std::vector<double> values = {0.0, -0.0, 9007199254740992.0, 9007199254740994.0};
    for (double p = 1; p <= 1e17; p *= 10)
        for (double d : {-1.0, 0.0, 1.0, 5.0}) {
            values.push_back(p + d);
            values.push_back(-(p + d));
        }
    for (char conversion : {'f', 'F', 'g', 'G', 'e'})
        for (double x : values)
            for (const char* flags : {"", "-", "+", " 0", "0"})
                for (unsigned w : {0u, 3u, 20u})
                    for (unsigned p = 0; p <= 17; ++p) expect_same(x, flags, w, p, conversion);
}

TEST(DoubleFields, LongFieldsAgainstSnprintf) {
    // Every digit of the largest and smallest doubles, and wide fields.
    for (double x : {DBL_MAX, DBL_TRUE_MIN, 0.1, -1e-7, 123.456})
        for (char conversion : {'f', 'e', 'g'})
            for (unsigned p : {300u, 767u, 1023u, 1100u}) expect_same(x, "", 0, p, conversion);
    expect_same(2.5, "-", 1023, 3, 'f');
    expect_same(-2.5, "0", 1023, 3, 'e');
}

TEST(DoubleFields, RandomValuesAgainstSnprintf) {
    std::mt19937_64 gen(146);
    const char flag_chars[] = {'-', '+', ' ', '0'};
    const char conversions[] = {'f', 'F', 'e', 'E', 'g', 'G'};
    for (int i = 0; i < 300000; ++i) {
        double x;
        switch (i % 4) {
        case 0: {
            // Any bit pattern of a finite double.
            uint64_t bits = gen();
            memcpy(&x, &bits, 8);
            if (!std::isfinite(x)) continue;
            break;
        }
        case 1:
            // Binary fractions of few bits: exact halves at the printed place.
            x = std::ldexp(double(int64_t(gen() % 2000001) - 1000000), int(gen() % 40) - 30);
            break;
        case 2:
            // Integers, the loops' usual values.
            x = double(int64_t(gen() % 20000001) - 10000000);
            break;
        default:
            // Decimal fractions of a few places, as data holds them.
            x = double(int64_t(gen() % 2000001) - 1000000) / std::pow(10.0, double(gen() % 8));
            break;
        }
        std::string flags;
        for (char c : flag_chars)
            if (gen() % 4 == 0) flags.push_back(c);
        const unsigned width = unsigned(gen() % 4 == 0 ? gen() % 40 : 0);
        const unsigned precision = unsigned(gen() % 8 == 0 ? gen() % 60 : gen() % 10);
        expect_same(x, flags, width, precision, conversions[gen() % 6]);
        if (HasFatalFailure()) return;
    }
}

TEST(DoubleFields, RefusesWhatItDoesNotPrint) {
    char buf[64];
    EXPECT_EQ(print(buf, sizeof buf, 1.5, 'd', 0, 0, 2), 0u);
    EXPECT_EQ(print(buf, sizeof buf, 1.5, 'a', 0, 0, 2), 0u);
    EXPECT_EQ(print(buf, sizeof buf, 1.5, 'f', 0, 0, double_field::MAX_PRECISION + 1), 0u);
    // A field wider than the buffer.
    EXPECT_EQ(print(buf, sizeof buf, 1.5, 'f', 0, 64 + 1, 2), 0u);
    EXPECT_EQ(print(buf, 4, 1.5, 'f', 0, 0, 2), 4u);
    EXPECT_EQ(print(buf, 3, 1.5, 'f', 0, 0, 2), 0u);
    EXPECT_EQ(double_field::flag_bit('#'), 0u);
}

} // namespace
