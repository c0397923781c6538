// The delete statement: the symbols it lists and removes, chosen by pattern
// and kind, and the listing line of each.
#include "compiler_fixture.h"

namespace {

std::string& printed() {
    static std::string text;
    return text;
}

class DeleteTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        printed().clear();
        set_output_hook([](const char* t) { printed() += t; });
    }
    bool exists(const char* name) {
        char key[33] = {};
        std::snprintf(key, sizeof key, "%s", name);
        return global_symbol_lookup(&ws_, key, 0) >= 0;
    }
    void matrix(const char* name, int64_t rows, int64_t cols) {
        define_global(name, MAT);
        char key[33] = {};
        std::snprintf(key, sizeof key, "%s", name);
        GlobalSymbolRecord* rec = global_symbol_record(&ws_, global_symbol_lookup(&ws_, key, 0));
        rec->value.rows = rows;
        rec->value.cols = cols;
    }
};

TEST_F(DeleteTest, APatternWithoutAskingRemovesTheMatchesOnly) {
    matrix("abc", 2, 3);
    matrix("ABD", 0, 0);
    matrix("xyz", 1, 4);
    EXPECT_EQ(compile_text("delete -n ab*;"), 0);
    EXPECT_FALSE(exists("abc"));
    EXPECT_FALSE(exists("ABD"));
    EXPECT_TRUE(exists("xyz"));
    // In name order: the name in 32 characters and a blank, the size, kind
    // and reference fields ("%-32.32s ", " %4.0f,%-4.0f   ", " MATRIX     ",
    // 11 blanks).
    EXPECT_EQ(printed(), "abc                                  2,3       MATRIX                \n"
                         "  Deleted...\n"
                         "ABD                              uninitialized MATRIX                \n"
                         "  Deleted...\n");
}

TEST_F(DeleteTest, KindOptionsChooseWhatIsConsidered) {
    matrix("m1", 1, 1);
    define_global("s1", STRING);
    EXPECT_EQ(compile_text("delete -ns;"), 0);
    EXPECT_TRUE(exists("m1"));
    EXPECT_FALSE(exists("s1"));
    EXPECT_NE(printed().find(" STRING     "), std::string::npos) << printed();
}

TEST_F(DeleteTest, AskingWithoutAnAnswerKeepsEverything) {
    matrix("keep1", 1, 1);
    EXPECT_EQ(compile_text("delete keep1;"), 0);
    EXPECT_TRUE(exists("keep1"));
    EXPECT_NE(printed().find("  Delete? [Yes No Previous Quit]"), std::string::npos);
}

// Answers walk the listing: n goes on, p goes back, y deletes and shows the
// symbol that now follows, the End key jumps to the last match and q stops.
TEST_F(DeleteTest, AnswersMoveThroughTheListingAndDeleteWhatIsConfirmed) {
    matrix("abx", 1, 1);
    matrix("aby", 1, 2);
    matrix("abz", 1, 3);
    matrix("other", 1, 1);
    static std::vector<int> keys;
    keys = {'N', 'p', 'y', 1079, 'q'};
    set_wait_key_hook([]() {
        if (keys.empty()) return -1;
        const int k = keys.front();
        keys.erase(keys.begin());
        return k;
    });
    EXPECT_EQ(compile_text("delete ab*;"), 0);
    set_wait_key_hook(nullptr);
    EXPECT_FALSE(exists("abx"));
    EXPECT_TRUE(exists("aby"));
    EXPECT_TRUE(exists("abz"));
    EXPECT_TRUE(exists("other"));
    const std::string ask = "  Delete? [Yes No Previous Quit]";
    auto line = [](const char* name, int cols) {
        char text[80];
        std::snprintf(text, sizeof text, "%-32s     1,%-4d    MATRIX                \n", name,
                      cols);
        return std::string(text);
    };
    EXPECT_EQ(printed(), line("abx", 1) + ask + "\n" + line("aby", 2) + ask + "\n" +
                             line("abx", 1) + ask + "  Deleted...\n" + line("aby", 2) + ask + "\n" +
                             line("abz", 3) + ask + "\nCommand terminated.     \n");
}

} // namespace
