// The word splitting of exec's argument text: the words of each text in a
// table (what the program's argument vector receives), the messages of texts
// that do not split, and the limit of 509 words beyond which text is ignored.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "system/exec_words.h"

namespace {

struct SplitCase {
    const char* text;
    std::vector<std::string> words; // when the text splits
    const char* message;            // when it does not
};

TEST(ExecWords, WordsAndMessages) {
    const SplitCase cases[] = {
        {"", {}, nullptr},
        {" \t\n ", {}, nullptr},
        {"a \"b c\" (d (e)) f", {"a", "\"b c\"", "(d (e))", "f"}, nullptr},
        {"  lead\ttab\nline  ", {"lead", "tab", "line"}, nullptr},
        {"\"x\\\"y\" z", {"\"x\\\"y\"", "z"}, nullptr},
        {"(p\\)q) (\\(r)", {"(p\\)q)", "(\\(r)"}, nullptr},
        {"\"\" ()", {"\"\"", "()"}, nullptr},
        // Inside a plain word quotes and parentheses are ordinary characters.
        {"a\"b c(d", {"a\"b", "c(d"}, nullptr},
        {"a (b (c)", {}, "Unmatched `('.\n"},
        {"a \"b", {}, "Unmatched `\"'.\n"},
        {"a \"b\\\"", {}, "Unmatched `\"'.\n"},
        {"a ) b", {}, "Unmatched `)'.\n"},
        {"\"a\"b c", {}, "Syntax error: b c.\n"},
        {"(a)(b)", {}, "Syntax error: (b).\n"},
    };
    for (const SplitCase& c : cases) {
        std::string text = c.text;
        std::vector<char*> words;
        std::string message;
        const bool split = split_exec_words(&text, &words, &message);
        EXPECT_EQ(split, c.message == nullptr) << c.text;
        if (c.message) {
            EXPECT_EQ(message, c.message) << c.text;
            continue;
        }
        std::vector<std::string> got(words.begin(), words.end());
        EXPECT_EQ(got, c.words) << c.text;
    }
}

TEST(ExecWords, TakesAtMost509WordsAndIgnoresTheRest) {
    std::string text;
    for (int i = 0; i < 600; ++i) text += "w" + std::to_string(i) + " ";
    // Past the limit even a text that would not split is not looked at.
    text += "(unclosed";
    std::vector<char*> words;
    std::string message;
    ASSERT_TRUE(split_exec_words(&text, &words, &message));
    ASSERT_EQ(words.size(), 509u);
    EXPECT_STREQ(words.front(), "w0");
    EXPECT_STREQ(words.back(), "w508");
}

} // namespace
