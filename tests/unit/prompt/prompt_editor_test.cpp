// The prompt line editor over a fake terminal: the key decoder reads a pipe,
// the editor takes a script of keys and echoes into a pipe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "prompt.h"

namespace {
// Raw bytes are checked against prompt_input through a pipe, while the line editor is checked with
// key codes that are already decoded. The fixture hooks scripted_key into the context, so an
// editor script holds values such as K + KEY_LEFT and no escape bytes. Each call of edit runs
// prompt_edit_line once and gathers the line, the echo and the cut text in an Edit. The context
// lives for a whole test, so cut text and history carry over from one edit to the next, while the
// line buffer starts empty.
constexpr int K = PROMPT_KEY;

// Decodes the keys of bytes written to a pipe that is then closed.
std::vector<int> decode(const std::string& bytes) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // With the write end closed, the reader gets end of file after the last byte. Left open, the
    // pipe would never report it and the loop below could not end.
    close(fds[1]);
    PromptContext* ctx = prompt_context_create(fds[0], 1, 10);
    std::vector<int> keys;
    for (int k; (k = prompt_input(ctx)) != -1;) keys.push_back(k);
    prompt_context_free(ctx);
    close(fds[0]);
    return keys;
}

TEST(PromptDecoder, KeysFromBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int> keys;
    };
    // A character's code is PROMPT_CHAR plus its code point: \xc3\xa9 gives (3 << 6) + 0x29 =
    // 0xe9. The characters \xcb\x99 and \xc2\xbf are expected as the history key instead. In a new
    // case, mind that a hex escape takes in every hex digit after it, so an escape followed by a
    // letter from a to f needs the literal split in two.
    const Case cases[] = {
        {"plain byte", "a", {'a'}},
        {"lone escape", "\x1b", {27}},
        {"up arrow", "\x1b[A", {K + KEY_UP}},
        {"delete", "\x1b[3~", {K + KEY_DELETE}},
        {"ctrl-right", "\x1b[1;5C", {K + KEY_WORD_RIGHT}},
        {"alt-left", "\x1b\x1b[D", {K + KEY_WORD_LEFT}},
        {"page up", "\x1b[5~", {K + KEY_SEARCH_BACK}},
        {"f5", "\x1b[15~", {K + 245}},
        {"insert is code 0", "\x1b[2~", {K}},
        {"alt-h", "\x1bh", {K + KEY_HISTORY_LIST}},
        {"alt-?", "\x1b?", {K + KEY_HELP}},
        {"unknown sequence", "\x1b[Z", {K + KEY_UNKNOWN_SEQUENCE}},
        {"two-byte character", "\xc3\xa9", {PROMPT_CHAR + 0xe9}},
        {"three-byte character", "\xe2\x82\xac", {PROMPT_CHAR + 0x20ac}},
        {"option-h", "\xcb\x99", {K + KEY_HISTORY_LIST}},
        {"option-shift-/", "\xc2\xbf", {K + KEY_HISTORY_LIST}},
        // A sequence longer than the buffer is read to its end and dropped
        // whole: none of its bytes reach the line.
        {"over-long sequence", "\x1b" + std::string(100, 'x'), {K + KEY_UNKNOWN_SEQUENCE}},
        {"character then byte", "\xc3\xa9z", {PROMPT_CHAR + 0xe9, 'z'}},
        // Keys that arrive together (a held arrow key over a slow link, fast
        // typing) are each decoded; the Enter after them is not swallowed.
        {"two ups and enter at once", "\x1b[A\x1b[A\r", {K + KEY_UP, K + KEY_UP, '\r'}},
        {"arrow then letters", "\x1b[Dab", {K + KEY_LEFT, 'a', 'b'}},
        {"alt-h then a letter", "\x1bhx", {K + KEY_HISTORY_LIST, 'x'}},
        {"home then f5", "\x1b[1~\x1b[15~", {K + KEY_HOME, K + 245}},
        {"ctrl-right then enter", "\x1b[1;5C\r", {K + KEY_WORD_RIGHT, '\r'}},
        {"alt-left then up", "\x1b\x1b[D\x1b[A", {K + KEY_WORD_LEFT, K + KEY_UP}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

// Runs the editor over a key script; the echo is collected from a pipe.
struct Edit {
    std::string line;
    std::string echo;
    int result;
    std::string cut;
};

struct Script {
    std::vector<int> keys;
    size_t next = 0;
};

// Past the end of the script it returns -1, as prompt_input does at end of input, so a script
// without Enter still ends the edit.
int scripted_key(PromptContext* ctx) {
    auto* s = static_cast<Script*>(ctx->key_script);
    return s->next < s->keys.size() ? s->keys[s->next++] : -1;
}

// For ASCII text only: where char is signed, a byte above 0x7f would become a negative code. Other
// characters go into a script as PROMPT_CHAR plus the code point.
std::vector<int> typed(const std::string& text) {
    return std::vector<int>(text.begin(), text.end());
}

// Joins two scripts, so that a case reads in typing order. The left side is taken by value and
// grown, which leaves the caller's vector unchanged.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class PromptEditor : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(pipe(echo_), 0);
        // The input descriptor can be -1 because the keys come from the next_key hook set below.
        ctx_ = prompt_context_create(-1, echo_[1], 10);
        ctx_->next_key = scripted_key;
    }
    void TearDown() override {
        prompt_context_free(ctx_);
        close(echo_[0]);
        close(echo_[1]);
    }
    Edit edit(const std::vector<int>& keys) {
        Script s{keys};
        // The script is local to this call, so the pointer is good only until edit returns and is
        // set anew before each run.
        ctx_->key_script = &s;
        PromptBuffer out{};
        Edit e;
        e.result = prompt_edit_line(ctx_, &out);
        e.line = prompt_buffer_text(&out);
        prompt_buffer_free(&out);
        // The cut text belongs to the context: it is copied here but not freed, and a later edit
        // can still paste it.
        e.cut = prompt_buffer_text(&ctx_->cut);
        char buf[65536];
        ssize_t n = 0;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(echo_[0], &set);
        // A zero timeout makes select a poll. The write end stays open in this process, so a plain
        // read after an edit without echo would block. Reading after each edit also keeps one
        // case's echo out of the next.
        timeval tv{0, 0};
        if (select(echo_[0] + 1, &set, nullptr, nullptr, &tv) > 0)
            n = read(echo_[0], buf, sizeof buf);
        e.echo.assign(buf, n > 0 ? static_cast<size_t>(n) : 0);
        return e;
    }
    int echo_[2];
    PromptContext* ctx_;
};

TEST_F(PromptEditor, EditingKeys) {
    const int enter = 13, left = K + KEY_LEFT, home = K + KEY_HOME, del = K + KEY_DELETE;
    struct Case {
        const char* name;
        std::vector<int> keys;
        const char* line;
    };
    // Control keys are given by number, the letter's place in the alphabet: 1 is ctrl-a, 11 is
    // ctrl-k, 20 is ctrl-t. In "abcd" two lefts put the cursor before c, and 20 swaps the
    // characters on either side of it, giving "acbd"; at the end of "ab" it swaps the last two.
    // Cutting "world" with 11 and pasting it at the start with 22 gives "worldhello " with its
    // trailing space.
    const Case cases[] = {
        {"typed text", typed("abc") + std::vector{enter}, "abc\n"},
        {"insert in the middle",
         typed("abc") + std::vector{left, left} + typed("X") + std::vector{enter}, "aXbc\n"},
        {"home then insert", typed("abc") + std::vector{home} + typed("X") + std::vector{enter},
         "Xabc\n"},
        {"ctrl-a and ctrl-e",
         typed("bc") + std::vector{1} + typed("a") + std::vector{5} + typed("d") +
             std::vector{enter},
         "abcd\n"},
        {"ctrl-b and ctrl-f", typed("ac") + std::vector{2, 2, 6} + typed("b") + std::vector{enter},
         "abc\n"},
        {"backspace", typed("abc") + std::vector{127, enter}, "ab\n"},
        {"ctrl-h at the start does nothing", typed("a") + std::vector{home, 8, enter}, "a\n"},
        {"delete under the cursor", typed("abc") + std::vector{home, del, 4, enter}, "c\n"},
        {"ctrl-t at the end of two", typed("ab") + std::vector{20, enter}, "ba\n"},
        {"ctrl-t on the last of three",
         typed("abc") + std::vector{left, 20} + typed("!") + std::vector{enter}, "acb!\n"},
        {"ctrl-t in the middle", typed("abcd") + std::vector{left, left, 20, enter}, "acbd\n"},
        {"ctrl-k then ctrl-v elsewhere moves the text",
         typed("hello world") + std::vector{home, K + KEY_WORD_RIGHT, 11, home, 22, enter},
         "worldhello \n"},
        {"ctrl-u then ctrl-v", typed("abc def") + std::vector{left, left, left, 21, 5, 22, enter},
         "defabc \n"},
        {"ctrl-x empties the line",
         typed("abc") + std::vector{24} + typed("z") + std::vector{enter}, "z\n"},
        {"word left over separators",
         typed("foo(bar, baz)") + std::vector{K + KEY_WORD_LEFT} + typed("X") + std::vector{enter},
         "foo(bar, Xbaz)\n"},
        {"word left twice",
         typed("a = b") + std::vector{K + KEY_WORD_LEFT, K + KEY_WORD_LEFT} + typed("X") +
             std::vector{enter},
         "Xa = b\n"},
        {"multi-byte character", std::vector{PROMPT_CHAR + 0xe9, enter}, "\\u00E9\n"},
        {"function key", typed("a") + std::vector{K + 245, enter}, "aF5\n"},
        {"tab rings and inserts nothing", typed("a") + std::vector{9, enter}, "a\n"},
        {"enter on an empty line keeps its byte", std::vector{enter}, "\r\n"},
        {"line feed on an empty line", std::vector{10}, "\n\n"},
        {"end of input", typed("abc"), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(edit(c.keys).line, c.line) << c.name;
}

TEST_F(PromptEditor, EchoRepaintsTheTerminalLine) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        const char* echo;
    };
    // A \b moves the cursor back without erasing. For "ac", ctrl-b, "b" the echo is "ac", one \b,
    // then "bc" to redraw from the cursor and \b to return before the c; Enter prints the "c"
    // again to reach the end before the newline.
    const Case cases[] = {
        {"typed text and enter", typed("ab") + std::vector{13}, "ab\n"},
        {"insert before the end redraws the tail",
         typed("ac") + std::vector{2} + typed("b") + std::vector{13},
         "ac\bbc\b"
         "c\n"},
        {"backspace blanks the last place", typed("ab") + std::vector{127, 13}, "ab\b \b\n"},
        {"ctrl-x on an empty line changes nothing", std::vector{24, 13}, "\r\n"},
        {"lone escape rings the bell", std::vector{27, 13}, "\a\r\n"},
        {"ctrl-k blanks the rest", typed("ab") + std::vector{1, 11, 13}, "ab\b\b  \b\b\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(edit(c.keys).echo, c.echo) << c.name;
}

TEST_F(PromptEditor, CutBufferKeepsTheLastCut) {
    // Word-left stops before "two", which the first 11 cuts. After ctrl-a the second 11 cuts "one
    // ", and this replaces the earlier cut rather than joining it.
    Edit e = edit(typed("one two") + std::vector{K + KEY_WORD_LEFT, 11, 1, 11, 13});
    EXPECT_EQ(e.cut, "one ");
    EXPECT_EQ(e.line, "\r\n");
}

TEST_F(PromptEditor, HistoryListAndHelpEndTheLineForAnotherPrompt) {
    // Puts "first" in the history, so that the listing below has an entry to show as number 1.
    edit(typed("first") + std::vector{13});
    Edit listed = edit(typed("x") + std::vector{K + KEY_HISTORY_LIST});
    EXPECT_EQ(listed.result, 1);
    EXPECT_NE(listed.echo.find("\n     1    first\n"), std::string::npos) << listed.echo;
    Edit help = edit(std::vector{K + KEY_HELP});
    EXPECT_EQ(help.result, 1);
    EXPECT_NE(help.echo.find("Command Line Editing and History Retrieval"), std::string::npos);
    EXPECT_NE(help.echo.find("\n    Opt-/ (MAC only)   Prints help screen\n"), std::string::npos);
}
} // namespace
