// The console statements: scroll and its operand check, key, keyw and keyav
// pushing scalars, and end stopping the run quietly with the screen on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console.h"
#include "errors.h"
#include "engine_global.h"
#include "hooks.h"

namespace {
// The hooks are plain function pointers that take no context argument, so their recordings live at
// file level. SetUp clears the two strings but not the three integers, so a test that reads a key
// or the input check has to set them itself first.
std::string g_out, g_events;
int g_pending_key, g_next_key, g_input_check;

void record_output(const char* text) {
    g_out += text;
}
void record_flush() {
    g_events += "flush;";
}
// Logs "key;" where next_key logs "wait;", so a test can tell polling the keyboard from blocking
// on it.
int pending_key() {
    g_events += "key;";
    return g_pending_key;
}
int next_key() {
    g_events += "wait;";
    return g_next_key;
}
// Leaves no event behind, which is why the keyav cases expect an empty event string even when the
// hook is installed.
int input_check() {
    return g_input_check;
}

// Copies the elements into a malloc block that the descriptor then owns, so a handler can release
// it like a real temporary. The caller must pass rows times cols elements, as nothing here checks
// it: a 2 by 3 matrix needs six doubles.
ValueDescriptor owned_matrix(int64_t rows, int64_t cols, std::vector<double> xs) {
    ValueDescriptor v{};
    auto* data = static_cast<double*>(malloc(xs.size() * sizeof(double)));
    memcpy(data, xs.data(), xs.size() * sizeof(double));
    value_set_matrix(&v, data, rows, cols);
    return v;
}

// An operand stack of eight slots (slot 0 the unwinding floor), on a thread
// whose hooks record what the handlers do.
class ConsoleStatements : public testing::Test {
  protected:
    void SetUp() override {
        saved_ = get_thread_hooks();
        // Starting from an empty hook set matters for the "without a hook" cases: a hook left by
        // earlier code on this thread would otherwise still answer.
        install_thread_hooks(HostHookSet{});
        set_output_hook(record_output);
        set_flush_hook(record_flush);
        g_out.clear();
        g_events.clear();
        // The limit has to equal the size of the vector below, because a handler can check a push
        // against the limit but cannot see where the vector ends.
        ws.local_slot_limit = 8;
        stack.resize(8);
    }
    void TearDown() override {
        // Visits all eight slots, including those a handler has already emptied, so a test need
        // not track which operands were consumed.
        for (auto& v : stack) value_release(&ws, &v);
        install_thread_hooks(saved_);
    }
    // Places the operand in slot 1 with base 0 and top 1, so exactly one operand lies above the
    // base. The stack owns the operand from here on.
    int scroll_with(ValueDescriptor operand) {
        stack[1] = operand;
        uint32_t base = 0;
        return op_scroll(&ws, stack.data(), nullptr, &base, 1);
    }

    HostHookSet saved_{};
    WorkspaceInfo ws{};
    std::vector<ValueDescriptor> stack;
};
} // namespace

TEST_F(ConsoleStatements, ScrollWritesOneEscapeSequenceThenFlushes) {
    // 1.9 becomes 1 and -7.5 becomes -7: elements are truncated toward zero, where rounding down
    // would give -8.
    EXPECT_EQ(scroll_with(owned_matrix(2, 3, {1.9, 2, 3, 24, 80, -7.5})), 0);
    EXPECT_EQ(g_out, "\x1b[1;2;3;24;80;-7Z");
    EXPECT_EQ(g_events, "flush;");
    EXPECT_EQ(stack[1].data, nullptr); // the owned operand was released
}

TEST_F(ConsoleStatements, ScrollRefusesOtherOperands) {
    ValueDescriptor text{};
    ASSERT_EQ(value_set_string_copy(&text, "abcdef"), 0);
    struct {
        const char* what;
        ValueDescriptor operand;
        int rc;
    } cases[] = {
        {"five elements", owned_matrix(1, 5, {1, 2, 3, 4, 5}), -446},
        {"a string", text, -71},
    };
    // g_out is not cleared between the cases, so text written by the first refusal would also fail
    // the second.
    for (auto& c : cases) {
        EXPECT_EQ(scroll_with(c.operand), c.rc) << c.what;
        EXPECT_EQ(g_out, "") << c.what;
    }
    // No operand above the frame's base, or two.
    uint32_t base = 1;
    // Base 1 with top 1 leaves 1 - 1 = 0 operands; the later call with base 0 and top 2 leaves
    // two. Both counts give the same code, -159.
    EXPECT_EQ(op_scroll(&ws, stack.data(), nullptr, &base, 1), -159);
    base = 0;
    stack[1] = owned_matrix(2, 3, {1, 2, 3, 4, 5, 6});
    stack[2] = owned_matrix(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(op_scroll(&ws, stack.data(), nullptr, &base, 2), -159);
    // The slot held a malloc block before the call, so a null pointer shows that the refusal path
    // releases operands too.
    EXPECT_EQ(stack[1].data, nullptr);
}

TEST_F(ConsoleStatements, KeysArePushedAsScalars) {
    using Handler = int (*)(WorkspaceInfo*, ValueDescriptor*, tbbAddressHash*, int);
    struct {
        const char* what;
        Handler handler;
        bool hooks;
        int from_host;
        double pushed;
        const char* events;
    } cases[] = {
        {"key pending", op_key, true, 'a', 'a', "key;"},
        {"key, none pending", op_key, true, 0, 0, "key;"},
        {"key without a hook", op_key, false, 0, 0, ""},
        {"keyw waits after flushing output", op_keyw, true, 'q', 'q', "flush;wait;"},
        {"keyw without a hook", op_keyw, false, 0, 0, "flush;"},
        {"keyav pending", op_keyav, true, 1, 1, ""},
        {"keyav without a hook", op_keyav, false, 0, -1, ""},
    };
    for (const auto& c : cases) {
        g_events.clear();
        // One value feeds all three hooks; the events string then tells which of the logging hooks
        // the handler really called.
        g_pending_key = g_next_key = g_input_check = c.from_host;
        set_key_hook(c.hooks ? pending_key : nullptr);
        set_wait_key_hook(c.hooks ? next_key : nullptr);
        set_input_check_hook(c.hooks ? input_check : nullptr);
        // The call passes top 2 and gets back the new top, 3, which is also the index of the slot
        // holding the pushed scalar.
        EXPECT_EQ(c.handler(&ws, stack.data(), nullptr, 2), 3) << c.what;
        EXPECT_EQ(type_code(&stack[3]), static_cast<uint32_t>(SCALAR)) << c.what;
        EXPECT_EQ(stack[3].inl.d, c.pushed) << c.what;
        EXPECT_EQ(g_events, c.events) << c.what;
    }
    // The slot above the top would reach the stack's capacity.
    EXPECT_EQ(op_key(&ws, stack.data(), nullptr, 7), -31);
}

TEST_F(ConsoleStatements, EndStopsTheRunQuietlyWithTheScreenOn) {
    ExecContext ctx{};
    ctx.ws = &ws;
    int32_t interrupt_word = 0;
    // The context holds the address of a local, so interrupt_word has to stay in scope until
    // op_end has returned.
    ctx.interrupt_flag = &interrupt_word;
    stack[1] = owned_matrix(1, 2, {1, 2});
    // Cleared first so that the 540 read back below can come only from op_end.
    set_thread_error(0);
    // The result is negative although the run ends without an error, so run_status is what
    // separates this end from a failure.
    EXPECT_EQ(op_end(&ws, &ctx, stack.data(), nullptr, 1), -1);
    EXPECT_EQ(ws.screen_on, 1);
    EXPECT_EQ(ctx.run_status, 1); // ended without an error
    EXPECT_EQ(interrupt_word, 6); // the executer answers "ended by end"
    EXPECT_EQ(get_thread_error(), 540);
    EXPECT_EQ(stack[1].data, nullptr); // temporaries unwound
    // The error code belongs to the thread, not the fixture, so 540 would otherwise still be set
    // for the next test.
    set_thread_error(0);
}
