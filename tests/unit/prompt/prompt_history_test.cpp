// The prompt history: adding, the history file, recall with Up and Down,
// prefix search and "!" recall, driven through the editor with key scripts.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "prompt.h"

namespace {
// Lines are typed into the real editor through scripted keys, and the history they leave is then
// inspected, saved, reloaded or recalled. The fixture's make starts an empty history with a given
// limit, enter fills it, and edit returns the line a script produces. A non-empty line ended with
// Enter is itself added, so tests refill or remake the history where a case depends on its order.
// The echo goes to /dev/null, as only lines and entries matter here.
constexpr int K = PROMPT_KEY;
constexpr int UP = K + KEY_UP, DOWN = K + KEY_DOWN, PGUP = K + KEY_SEARCH_BACK,
              PGDN = K + KEY_SEARCH_FORWARD, ENTER = 13;

struct Script {
    std::vector<int> keys;
    size_t next = 0;
};

int scripted_key(PromptContext* ctx) {
    auto* s = static_cast<Script*>(ctx->key_script);
    return s->next < s->keys.size() ? s->keys[s->next++] : -1;
}

// A list passed as after replaces the default Enter, so it has to hold its own ENTER if the line
// is to be completed.
std::vector<int> keys(const std::string& text, std::vector<int> after = {ENTER}) {
    std::vector<int> k(text.begin(), text.end());
    k.insert(k.end(), after.begin(), after.end());
    return k;
}

// Copies the entries, oldest first, so the result stays valid when the history later changes.
std::vector<std::string> entries(const PromptHistory& h) {
    return std::vector<std::string>(h.entries, h.entries + h.count);
}

// Gives an empty string for a file that can't be opened, so a missing file and an empty one look
// alike.
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class PromptHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override { make(10); }
    void TearDown() override {
        prompt_context_free(ctx_);
        if (devnull_ >= 0) close(devnull_);
    }
    // Tests call this again for another limit, which also drops the entries so far. The first call
    // passes a null context to prompt_context_free; /dev/null is opened once and shared by the
    // later contexts.
    void make(int limit) {
        prompt_context_free(ctx_);
        if (devnull_ < 0) devnull_ = open("/dev/null", O_WRONLY);
        ctx_ = prompt_context_create(-1, devnull_, limit);
        ctx_->next_key = scripted_key;
    }
    std::string edit(const std::vector<int>& k) {
        Script s{k};
        ctx_->key_script = &s;
        PromptBuffer out{};
        prompt_edit_line(ctx_, &out);
        std::string line = prompt_buffer_text(&out);
        prompt_buffer_free(&out);
        return line;
    }
    void enter(std::initializer_list<const char*> lines) {
        for (const char* l : lines) edit(keys(l));
    }
    PromptContext* ctx_ = nullptr;
    int devnull_ = -1;
};

TEST_F(PromptHistoryTest, AddingKeepsTheNewestWithinTheLimitAndSkipsRepeats) {
    make(3);
    enter({"a", "b", "c", "d"});
    EXPECT_EQ(entries(ctx_->history), (std::vector<std::string>{"b", "c", "d"}));
    make(10);
    // Only a repeat of the newest entry is skipped: the second "a" goes, the one after "b" stays,
    // and "A" counts as different.
    enter({"a", "a", "b", "a", "A"});
    EXPECT_EQ(entries(ctx_->history), (std::vector<std::string>{"a", "b", "a", "A"}));
    // Enter on an empty line is not history.
    edit({ENTER});
    EXPECT_EQ(ctx_->history.count, 4);
}

TEST_F(PromptHistoryTest, FileRoundTripPermissionsAndLimit) {
    std::string path = std::string(ORVIK_TEST_BINARY_DIR) + "/history_roundtrip";
    // Removes a file left by an earlier run, so the mode checked first is the one history_save
    // creates it with.
    unlink(path.c_str());
    make(3);
    enter({"x = 1;", "print x;", "y = 2;", "z = 3;"});
    history_save(ctx_, path.c_str(), 0);
    EXPECT_EQ(slurp(path), "print x;\ny = 2;\nz = 3;\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A history file that others could read is closed to them when written.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    history_save(ctx_, path.c_str(), 0);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Three lines are in the file and the limit is two, so loading keeps the last two.
    make(2);
    history_load(&ctx_->history, path.c_str());
    EXPECT_EQ(entries(ctx_->history), (std::vector<std::string>{"y = 2;", "z = 3;"}));
}

TEST_F(PromptHistoryTest, LoadAcceptsBothLineEndsAndBlanksControlBytes) {
    std::string path = std::string(ORVIK_TEST_BINARY_DIR) + "/history_crlf";
    // Empty lines make no entries with either line end, the tab turns into a space, and "four"
    // counts though no newline follows it.
    std::ofstream(path, std::ios::binary) << "one\r\n\r\n\ntwo\tthree\r\n\n\nfour";
    history_load(&ctx_->history, path.c_str());
    EXPECT_EQ(entries(ctx_->history), (std::vector<std::string>{"one", "two three", "four"}));
    // Loading replaces what is there: the three entries from above are gone even though this file
    // doesn't exist.
    history_load(&ctx_->history, (path + ".missing").c_str());
    EXPECT_EQ(ctx_->history.count, 0);
}

TEST_F(PromptHistoryTest, NoHistoryWithLimitZero) {
    std::string path = std::string(ORVIK_TEST_BINARY_DIR) + "/history_zero";
    unlink(path.c_str());
    make(0);
    enter({"a", "b"});
    EXPECT_EQ(ctx_->history.count, 0);
    history_save(ctx_, path.c_str(), 0);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(PromptHistoryTest, SaveDoesNotFollowASymbolicLink) {
    std::string target = std::string(ORVIK_TEST_BINARY_DIR) + "/history_target";
    std::string link = std::string(ORVIK_TEST_BINARY_DIR) + "/history_link";
    std::ofstream(target) << "untouched\n";
    // symlink fails if the name is already taken, so a link from an earlier run has to go first.
    unlink(link.c_str());
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    enter({"secret"});
    history_save(ctx_, link.c_str(), 0);
    EXPECT_EQ(slurp(target), "untouched\n");
}

TEST_F(PromptHistoryTest, UpAndDownWalkTheHistoryAndKeepTheTypedText) {
    enter({"one", "two"});
    struct Case {
        const char* name;
        std::vector<int> keys;
        const char* line;
    };
    // 16 and 14 are ctrl-p and ctrl-n, which step like Up and Down. In the case with 127, Up shows
    // "two", backspace makes it "tw", Up moves to "one", and Down brings back "two" unchanged.
    const Case cases[] = {
        {"up recalls the newest", keys("", {UP, ENTER}), "two\n"},
        {"up twice", keys("", {UP, 16, ENTER}), "one\n"},
        {"up stops at the oldest", keys("", {UP, UP, UP, UP, ENTER}), "one\n"},
        {"down on the new line stays", keys("new", {DOWN, 14, ENTER}), "new\n"},
        {"typed text is back after down", keys("new", {UP, UP, DOWN, DOWN, ENTER}), "new\n"},
        {"edits of a recalled line are dropped", keys("", {UP, 127, UP, DOWN, ENTER}), "two\n"},
        {"a recalled line can be edited", keys("", {UP, UP, '!', ENTER}), "one!\n"},
    };
    for (const Case& c : cases) {
        // The line of the previous case was added to the history, so both are entered again to
        // make "two" the newest and "one" the entry before it.
        enter({"one", "two"});
        EXPECT_EQ(edit(c.keys), c.line) << c.name;
    }
}

TEST_F(PromptHistoryTest, PrefixSearchFindsEarlierEntriesInTurn) {
    enter({"print a;", "x = 1;", "print b;", "pr c;"});
    EXPECT_EQ(edit(keys("pr", {PGUP, ENTER})), "pr c;\n");
    enter({"print a;", "x = 1;", "print b;", "pr c;"});
    EXPECT_EQ(edit(keys("pr", {PGUP, 23, ENTER})), "print b;\n");
    enter({"print a;", "x = 1;", "print b;", "pr c;"});
    // Three steps back pass "pr c;" and "print b;" and reach "print a;", skipping "x = 1;" for its
    // prefix; one step forward returns to "print b;".
    EXPECT_EQ(edit(keys("pr", {PGUP, PGUP, PGUP, PGDN, ENTER})), "print b;\n");
    // The cursor stays after the prefix: typing goes on there.
    enter({"print a;", "x = 1;", "print b;", "pr c;"});
    EXPECT_EQ(edit(keys("pri", {PGUP, 'X', ENTER})), "priXnt b;\n");
    EXPECT_EQ(edit(keys("zz", {PGUP, ENTER})), "zz\n");
    // With the cursor at the start the keys step like Up.
    EXPECT_EQ(edit(keys("", {PGUP, ENTER})), "zz\n");
}

TEST_F(PromptHistoryTest, BangRecall) {
    struct Case {
        const char* typed;
        const char* line;
    };
    const Case cases[] = {
        {"!!", "gamma\n"},  {"!1", "alpha\n"}, {"!-2", "beta\n"}, {"!-1", "gamma\n"},
        {"!al", "alpha\n"}, {"!1a", "!1a\n"},  {"!x", "!x\n"},    {"!9", "!9\n"},
        {"!-9", "!-9\n"},   {"!", "!\n"},      {"!-a", "!-a\n"},
    };
    for (const Case& c : cases) {
        // A recalled line is added as well, which would shift what "!-2" and "!!" mean, so each
        // case starts from a new history.
        make(10);
        enter({"alpha", "beta", "gamma"});
        EXPECT_EQ(edit(keys(c.typed)), c.line) << c.typed;
    }
    make(20);
    // The temporary string lives until the whole enter call ends, so its c_str() stays valid while
    // the line is typed. The limit of 20 keeps all twelve, so entry number i is "entry" followed
    // by i.
    for (int i = 1; i <= 12; ++i) enter({("entry" + std::to_string(i)).c_str()});
    EXPECT_EQ(edit(keys("!12a")), "entry12\n");
    EXPECT_EQ(edit(keys("!1x")), "!1x\n");
    make(10);
    EXPECT_EQ(edit(keys("!!")), "!!\n");
}

TEST_F(PromptHistoryTest, ReadPromptSavesAndReleases) {
    std::string path = std::string(ORVIK_TEST_BINARY_DIR) + "/history_read_prompt";
    std::ofstream(path) << "old one\n";
    PromptContext* ctx = nullptr;
    // No line out: only the context is made (and the history loaded).
    EXPECT_EQ(read_prompt(&ctx, nullptr, path.c_str(), 0), 0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(entries(ctx->history), (std::vector<std::string>{"old one"}));
    // Added straight to the history, without the editor, so the file can gain this line only
    // through the save in the next call.
    history_add(&ctx->history, "new one");
    // This call writes the history out and leaves ctx null, so the test has no context of its own
    // to free.
    read_prompt(&ctx, nullptr, path.c_str(), 1 | 4);
    EXPECT_EQ(ctx, nullptr);
    EXPECT_EQ(slurp(path), "old one\nnew one\n");
}
} // namespace
