// The printfm format parser: where the conversion starts with and
// without a percent sign, which flags reach the patterns, the left flag, and
// the forms it refuses.
#include <gtest/gtest.h>

#include <string>

#include "print/printfm.h"

namespace {

TEST(PrintfmFormat, SplitsPrefixConversionAndSuffix) {
    const struct {
        const char* text;
        const char* prefix;
        const char* suffix;
        const char* number;
        const char* string;
        int numeric, left;
    } cases[] = {
        {"%*.*lf", "", "", "%*.*f", "%*s", 1, 0},
        {"-*.*lf", "", "", "%-*.*f", "%-*s", 1, 1},  // no "%": the minus sets left
        {"%-*.*lf", "", "", "%-*.*f", "%-*s", 1, 0}, // after "%": it does not
        {"<%*.*g>", "<", ">", "%*.*g", "%*s", 1, 0},
        {"%%a%*.*e", "%%a", "", "%*.*e", "%*s", 1, 0}, // "%%" is skipped
        {"ab+0*.*E", "ab", "", "%+0*.*E", "%+0*s", 1, 0},
        {"x--*.*f", "x-", "", "%-*.*f", "%-*s", 1, 1}, // each flag kind once
        {"%*.*s", "", "", "%*.*s", "%*s", 0, 0},
        {"%*G!", "", "!", "%*.*G", "%*s", 1, 0},
        {"g", "", "", "%*.*g", "%*s", 1, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        char prefix[PRINTFM_AFFIX_SIZE], suffix[PRINTFM_AFFIX_SIZE];
        char number[PRINTFM_PATTERN_SIZE], string[PRINTFM_PATTERN_SIZE];
        uint8_t numeric = 9, left = 9;
        ASSERT_EQ(parse_printfm_format(k.text, prefix, suffix, number, string, &numeric, &left), 0);
        EXPECT_STREQ(prefix, k.prefix);
        EXPECT_STREQ(suffix, k.suffix);
        EXPECT_STREQ(number, k.number);
        EXPECT_STREQ(string, k.string);
        EXPECT_EQ(numeric, k.numeric);
        EXPECT_EQ(left, k.left);
    }
}

TEST(PrintfmFormat, RefusesDigitsAndBrokenStars) {
    for (const char* text : {"%10.2f", "%*.f", "%*.*ls", "%*.*d", "abc", "", "%*.*", "%5s"}) {
        SCOPED_TRACE(text);
        char prefix[PRINTFM_AFFIX_SIZE], suffix[PRINTFM_AFFIX_SIZE];
        char number[PRINTFM_PATTERN_SIZE], string[PRINTFM_PATTERN_SIZE];
        uint8_t numeric = 0, left = 0;
        EXPECT_EQ(parse_printfm_format(text, prefix, suffix, number, string, &numeric, &left), 1);
    }
}

} // namespace
