// The format check that keeps ftostrc's printf formats to doubles only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "strings/strings_handlers.h"

namespace {

TEST(FtostrcFormat, AcceptsDoubleConversionsOnly) {
    const struct {
        const char* format;
        int doubles;
        bool ok;
    } cases[] = {
        {"%f", 1, true},        {"%8.2f", 1, true},  {"%-+ #08.3le", 1, true},
        {"x=%G%%", 1, true},    {"%a", 1, true},     {"%.0A", 1, true},
        {"(%f, %f)", 2, true},  {"%%%g%%", 1, true}, {"%s", 1, false},
        {"%n", 1, false},       {"%d", 1, false},    {"%5$f", 1, false},
        {"%*f", 1, false},      {"%.*f", 1, false},  {"%f %f %f", 1, false},
        {"%f %f %f", 2, false}, {"%f", 2, false},    {"no conversion", 1, false},
        {"%Lf", 1, false},      {"%hf", 1, false},   {"%llf", 1, false},
        {"%", 1, false},        {"%5", 1, false},    {"%%", 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printf_double_format(c.format, c.doubles), c.ok)
            << c.format << " with " << c.doubles;
}

} // namespace

namespace {

// The to_chars road of ftostrc gives snprintf's text wherever it is taken.
TEST(FtostrcFormat, PlainFixedFormatsMatchSnprintf) {
    std::mt19937_64 rng(17);
    const char* formats[] = {"%f", "%.6f,", "x=%12.3f;", "%-9.2lf|", "%.0f", "%.17f", "%3.1F"};
    int fast = 0;
    for (const char* f : formats) {
        SimpleFixedFormat s;
        ASSERT_TRUE(s.parse(f)) << f;
        for (int i = 0; i < 100000; ++i) {
            double x;
            if (i % 2) {
                const uint64_t bits = rng();
                memcpy(&x, &bits, 8);
            } else {
                x = std::ldexp(double(int64_t(rng() % 2000001) - 1000000), int(rng() % 40) - 30);
            }
            std::string got;
            if (!s.print(x, got)) continue;
            ++fast;
            char want[512];
            snprintf(want, sizeof want, f, x);
            ASSERT_EQ(got, want) << f << " of " << std::hexfloat << x;
        }
    }
    EXPECT_GT(fast, 300000);
    SimpleFixedFormat s;
    for (const char* f :
         {"%e", "%+f", "%08.2f", "%-08.2f", "%0f", "% f", "%#f", "%f%%", "%.18f", "%f %f"})
        EXPECT_FALSE(s.parse(f)) << f;
}

} // namespace
