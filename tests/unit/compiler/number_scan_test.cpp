// Reading numbers, missing values, character data and complex numbers.
#include <cmath>
#include <cstring>

#include "compiler_fixture.h"
#include "compiler/saveload_numscan.h"

namespace {

// Feeds short texts to the number scanners and checks both the value and how far the text was
// read. The value comes back in a double even when it is a missing value or packed characters, so
// the helpers copy its eight bytes out for comparison. The missing value is a NaN, which compares
// unequal even to itself, hence the check on its bits.
uint64_t bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
}

std::string chars(double v) {
    // The ninth byte stays zero, so a value filled with eight characters still ends as a string.
    char b[9] = {};
    std::memcpy(b, &v, 8);
    return b;
}

TEST(NumberScanTest, NumbersMissingValuesAndCharacterData) {
    double v = 0;
    EXPECT_EQ(*scan_number_or_chars(nullptr, ". ", &v), ' ');
    EXPECT_EQ(bits(v), 0x7FFFFFFF00000000u);
    scan_number_or_chars(nullptr, ".,", &v);
    EXPECT_EQ(bits(v), 0x7FFFFFFF00000000u);
    scan_number_or_chars(nullptr, ".5", &v);
    EXPECT_EQ(v, 0.5);
    const char* text = ".i";
    // The dot alone is the missing value, and the i is left unread.
    EXPECT_EQ(scan_number_or_chars(nullptr, text, &v), text + 1);
    EXPECT_EQ(bits(v), 0x7FFFFFFF00000000u);
    scan_number_or_chars(nullptr, "abc", &v);
    EXPECT_EQ(chars(v), "abc");
    text = "abcdefghij";
    // All ten letters are consumed, but a double has room for just the first eight.
    EXPECT_EQ(scan_number_or_chars(nullptr, text, &v), text + 10);
    EXPECT_EQ(chars(v), "abcdefgh");
    // Comments nest: the first closing mark ends the inner comment, and 7 is reached after the
    // second.
    scan_number_or_chars(nullptr, "/* a /* b */ c */ 7", &v);
    EXPECT_EQ(v, 7);
    scan_number_or_chars(nullptr, "@note@ 7", &v);
    EXPECT_EQ(v, 7);
    text = "@open";
    EXPECT_EQ(*skip_comments(text), 0);
}

TEST(NumberScanTest, LiteralForms) {
    struct Case {
        const char* text;
        double re, im;
        int complex;
        size_t consumed; // -1 for null
    } cases[] = {
        {"0x1F", 31, 0, 0, 4},  {"0b101", 5, 0, 0, 5},   {"0v3FF0000000000000", 1, 0, 0, 18},
        {"3i", 0, 3, 1, 2},     {"(1,2)", 1, 2, 1, 5},   {"( -1 , -2 )", -1, -2, 1, 11},
        {"3-4i", 3, -4, 1, 4},  {"3 - 4i", 3, -4, 1, 6}, {"3- 4i", 3, -4, 1, 5},
        {"3 -4i", 3, 0, 0, 2},  {"- 4", 0, -4, 1, 3},    {"3+4", 3, 4, 1, 3},
        {"\"AB\"", 0, 0, 0, 4},
    };
    // Blanks around a sign matter: "3 - 4i" is read whole, while "3 -4i" stops after two
    // characters, in front of the sign.
    for (const Case& c : cases) {
        double re = -9, im = -9;
        int cm = 0;
        const char* end = scan_numeric_literal(nullptr, c.text, &re, &im, &cm);
        ASSERT_NE(end, nullptr) << c.text;
        EXPECT_EQ(size_t(end - c.text), c.consumed) << c.text;
        EXPECT_EQ(cm, c.complex) << c.text;
        // For a quoted text the real part holds packed characters, so the table's 0 is not
        // compared; "AB" is checked after the loop.
        if (c.text[0] != '"') {
            EXPECT_EQ(re, c.re) << c.text;
        }
        if (c.complex) {
            EXPECT_EQ(im, c.im) << c.text;
        }
    }
    double re, im;
    int cm = 0;
    scan_numeric_literal(nullptr, "\"AB\"", &re, &im, &cm);
    EXPECT_EQ(chars(re), "AB");
    scan_numeric_literal(nullptr, "0xFFFFFFFFFFFFFFFF", &re, &im, &cm);
    // Sixty-four one bits do not fit a double's 53-bit significand, so the value rounds up to
    // 2^64.
    EXPECT_EQ(re, std::ldexp(1.0, 64));
    for (const char* bad : {"", "(1 2)", "(3i,4)", "(3,4i)", "\"123456789\""})
        EXPECT_EQ(scan_numeric_literal(nullptr, bad, &re, &im, &cm), nullptr) << bad;
    // Reading again after "3 -4i" gives the imaginary part.
    const char* text = "3 -4i";
    const char* rest = scan_numeric_literal(nullptr, text, &re, &im, &cm);
    // Cleared so that the 1 expected below can come from the second call alone.
    cm = 0;
    scan_numeric_literal(nullptr, rest, &re, &im, &cm);
    EXPECT_EQ(cm, 1);
    EXPECT_EQ(im, -4);
}

} // namespace
