// Look-ahead helpers over expression text.
#include "compiler_fixture.h"
#include "compiler/opemit.h"

namespace {

// Expected results are written as offsets because the look-ahead helpers return pointers into the
// caller's text. The comment blanker instead edits its buffer in place and carries its state from
// one line to the next.
TEST(TextHelperTest, ArgumentEnds) {
    const char* s1 = "\"x,y\"), b";
    EXPECT_EQ(find_argument_end(s1), s1 + 5);
    const char* s2 = "a, b";
    EXPECT_EQ(find_argument_end(s2), s2 + 1);
    const char* s3 = "g(a, b), c";
    EXPECT_EQ(find_argument_end(s3), s3 + 7);
    // The result is index 12, the outer parenthesis itself: the one at 6 closes only the inner
    // pair, and the one at 10 lies inside a string.
    const char* s4 = "(a, (b), \")\")x";
    EXPECT_EQ(find_closing_paren(s4), s4 + 12);
    EXPECT_EQ(find_closing_paren("(a, (b)"), nullptr);
}

TEST(TextHelperTest, NamedArguments) {
    EXPECT_EQ(has_named_argument("(x, y = 2)"), 1);
    EXPECT_EQ(has_named_argument("(x, y == 2)"), 0);
    EXPECT_EQ(has_named_argument("(f(y = 2))"), 0);
    char name[33];
    const char* value = nullptr;
    const char* text = "  tol = 1e-8";
    EXPECT_EQ(match_named_argument(text, name, &value), 1);
    EXPECT_STREQ(name, "tol");
    EXPECT_EQ(value, text + 8);
}

TEST(TextHelperTest, CommentsAreBlankedAcrossLines) {
    int depth = 0, at = 0, str = 0;
    char line1[] = "x = 1; /* a /* b */ c";
    blank_comments_in_line(line1, &depth, &at, &str);
    EXPECT_EQ(depth, 1);
    EXPECT_STREQ(line1, "x = 1;               ");
    char line2[] = "d */ y = \"/*\"; // z";
    blank_comments_in_line(line2, &depth, &at, &str);
    EXPECT_EQ(depth, 0);
    EXPECT_STREQ(line2, "     y = \"/*\";     ");
}

} // namespace
