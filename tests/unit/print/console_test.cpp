// The console writers: output following the screen setting, long texts cut
// with a warning, message writers, answers from keys and text windows.
#include <gtest/gtest.h>

#include <string>

#include "console.h"
#include "errors.h"
#include "hooks.h"

namespace {
std::string g_out, g_err, g_events;
int g_next_key;
const formatted_error* g_record;

void record_output(const char* text) {
    g_out += text;
}
void record_error(const char* text) {
    g_err += text;
}
void record_flush() {
    g_events += "flush;";
}
int give_key() {
    g_events += "key;";
    return g_next_key;
}
// Keeps the address and no copy, which lets a test check that the very same record object reached
// the hook.
void record_fmt(const formatted_error* r) {
    g_record = r;
}

// Installs recording hooks on this thread and restores the previous ones.
class ConsoleTest : public testing::Test {
  protected:
    void SetUp() override {
        saved_ = get_thread_hooks();
        // Hooks that are not set below stay empty instead of keeping what the thread had before.
        install_thread_hooks(HostHookSet{});
        set_output_hook(record_output);
        set_error_hook(record_error);
        set_flush_hook(record_flush);
        set_wait_key_hook(give_key);
        set_fmt_error_hook(record_fmt);
        g_out.clear();
        g_err.clear();
        g_events.clear();
        g_record = nullptr;
    }
    void TearDown() override { install_thread_hooks(saved_); }

    HostHookSet saved_{};
};
} // namespace

TEST_F(ConsoleTest, OutfFollowsTheScreenSetting) {
    WorkspaceInfo ws{};
    ws.screen_on = 0;
    outf(&ws, nullptr, "hidden %d\n", 1);
    EXPECT_EQ(g_out, "");
    ws.screen_on = 1;
    // g_out still holds whatever the first call wrote, so the exact match also proves that the
    // hidden text was dropped and not merely delayed.
    outf(&ws, nullptr, "shown %d %s\n", 2, "x");
    EXPECT_EQ(g_out, "shown 2 x\n");
    EXPECT_EQ(g_err, "");
}

TEST_F(ConsoleTest, OutfCutsLongTextsAndWarns) {
    WorkspaceInfo ws{};
    ws.screen_on = 1;
    // The length has to exceed OUTF_MAX for a cut to happen. The first OUTF_MAX characters still
    // go to the output hook, while the warning goes to the error hook.
    const std::string long_text(1500, 'w');
    outf(&ws, nullptr, "%s", long_text.c_str());
    EXPECT_EQ(g_out, long_text.substr(0, OUTF_MAX));
    EXPECT_EQ(g_err, "Overwrite in outf()\a\n");
}

TEST_F(ConsoleTest, MessageWriters) {
    EXPECT_EQ(print_message("m"), 1);
    // The arguments 3 and 9 leave no mark in the text: "s" lands directly after "m".
    EXPECT_EQ(screen_write("s", 3, 9), 1);
    EXPECT_EQ(print_error_message("e"), 1);
    // Its text must appear in neither string compared below.
    debug_message("never shown");
    print_break_line(0);
    print_break_line(42);
    EXPECT_EQ(g_out, "ms\n<Break>\n\n<Break in line 42>\n");
    EXPECT_EQ(g_err, "e");
    formatted_error record{};
    pass_formatted_error(&record);
    EXPECT_EQ(g_record, &record);
}

TEST_F(ConsoleTest, AnswersFromKeys) {
    // For continuing, just n, N, q and Q refuse; Enter (13) and -1 count as consent. The key 89 +
    // 256 = 345 would look like 'Y' (89) if cut to eight bits, so its 0 for yes shows that the
    // full integer is compared.
    struct {
        int key;
        int yes, no, cont;
    } cases[] = {
        {'y', 1, 0, 1}, {'Y', 1, 0, 1}, {'n', 0, 1, 0}, {'N', 0, 1, 0},      {'q', 0, 0, 0},
        {'Q', 0, 0, 0}, {13, 0, 0, 1},  {-1, 0, 0, 1},  {89 + 256, 0, 0, 1}, {1000, 0, 0, 1},
    };
    for (const auto& c : cases) {
        g_next_key = c.key;
        // Each of the three functions asks the hook for its own key, and the hook keeps returning
        // the same one.
        EXPECT_EQ(answer_is_yes(), c.yes) << c.key;
        EXPECT_EQ(answer_is_no(), c.no) << c.key;
        EXPECT_EQ(answer_continue(), c.cont) << c.key;
    }
    // The loop above has filled the log, so it is emptied to examine a single question.
    g_events.clear();
    answer_is_yes();
    EXPECT_EQ(g_events, "flush;key;"); // output is flushed before waiting

    set_wait_key_hook(nullptr);
    // Without a hook the answers match those for key -1 in the table: not yes, but continue.
    EXPECT_EQ(answer_is_yes(), 0);
    EXPECT_EQ(answer_continue(), 1);
}

TEST(TextWindows, NoWindowsExist) {
    EXPECT_EQ(text_window_check_handle(7), 0);
    EXPECT_EQ(text_window_get_active(), -1);
    EXPECT_EQ(text_window_set_active(1), -1);
    // Refreshing a window that does not exist reports 0, unlike opening or activating one, which
    // gives -1.
    EXPECT_EQ(text_window_refresh(1), 0);
    EXPECT_EQ(text_window_open(), -1);
}
