// The host hooks: defaults without hooks, per-thread hooks copied to workers.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "hooks.h"

namespace {
thread_local std::string t_out;
void capture(const char* text) { t_out += text; }
}  // namespace

TEST(Hooks, DefaultsWithoutHooks) {
    std::thread([] {
        call_output_hook("dropped");
        char buffer[8] = "x";
        EXPECT_EQ(call_line_input_hook(buffer, sizeof buffer), -1);
        EXPECT_EQ(call_key_hook(), -1);
        EXPECT_EQ(call_wait_key_hook(), -1);
        EXPECT_EQ(call_input_check_hook(), -1);
        EXPECT_EQ(call_cursor_hook(), 1);
    }).join();
}

TEST(Hooks, PerThreadAndCopiedToWorkers) {
    set_output_hook(capture);
    call_output_hook("main ");
    HostHookSet mine = get_thread_hooks();
    std::thread([&] {
        call_output_hook("unseen");  // no hooks on this thread
        EXPECT_TRUE(t_out.empty());
        install_thread_hooks(mine);
        call_output_hook("worker");
        EXPECT_EQ(t_out, "worker");
    }).join();
    EXPECT_EQ(t_out, "main ");
    set_output_hook(nullptr);
    call_output_hook("gone");
    EXPECT_EQ(t_out, "main ");
    EXPECT_EQ(get_output_hook(), nullptr);
}
