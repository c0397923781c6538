// Keyword default expressions: what a stored default may hold.
#include <string>

#include "compiler_fixture.h"
#include "compiler/kwdefault.h"

namespace {

// Feeds keyword default texts to check_keyword_default and checks its verdict, where it stopped
// and which reason it gave. Accepted texts must end at the expected place with reason 0; refused
// ones must point at the first offending character.
TEST(KeywordDefaultTest, ValidDefaults) {
    for (const char* text : {"3", "-2.5e-3", "5.", ".5", ".", "\"a\"\"b\"", "{}", "{1, 2, 3}",
                             "{1 2 3}", "seqa(1, 1, 10)", "f()", "f({1,2}, g(3))", "\"x\\\"y\""}) {
        const char* end = nullptr;
        // Starting at 99 proves that success writes a 0.
        uint32_t reason = 99;
        EXPECT_EQ(check_keyword_default(text, 2, &end, nullptr, nullptr, &reason), 1) << text;
        EXPECT_EQ(reason, 0u) << text;
        EXPECT_EQ(*end, 0) << text;
    }
    const char* text = "1, b = 2)";
    const char* end = nullptr;
    EXPECT_EQ(check_keyword_default(text, 0, &end, nullptr, nullptr, nullptr), 1);
    // The comma before the next parameter ends the default, so only the "1" is consumed.
    EXPECT_EQ(end, text + 1);
}

TEST(KeywordDefaultTest, InvalidDefaultsAndTheirReasons) {
    struct Case {
        const char* text;
        uint32_t reason;
        const char* offending; // the start of the offending text
    } cases[] = {
        {"x", 3, "x"},           {"1+2", 8, "+2"},    {"{1+2}", 7, "+2}"}, {"", 2, ""},
        {"\"open", 9, "\"open"}, {"f(1,)", 4, ")"},   {"{1,}", 5, "}"},    {"1e", 6, "1e"},
        {"+1", 6, "+1"},         {"f(1 2)", 4, "2)"}, {"{a}", 5, "a}"},
    };
    for (const Case& c : cases) {
        const char* start = nullptr;
        uint32_t reason = 0;
        EXPECT_EQ(check_keyword_default(c.text, 2, nullptr, &start, nullptr, &reason), 0) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
        ASSERT_NE(start, nullptr) << c.text;
        // The pointer leads into the input itself, so the comparison covers everything from the
        // offending character to the end.
        EXPECT_EQ(std::string(start), c.offending) << c.text;
    }
    EXPECT_STREQ(keyword_default_reason_text(7), "operators are not allowed in keyword defaults");
    // A number without a reason of its own gets the general text.
    EXPECT_STREQ(keyword_default_reason_text(42), "invalid keyword default expression");
}

} // namespace
