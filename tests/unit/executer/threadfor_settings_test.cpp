// The threadfor loop reads its thread count and affinity from what sysstate
// set in the workspace: the pool size (case 42, the engine's count when
// unset), capped by the pool's cap, and the affinity flag (case 43).
#include <gtest/gtest.h>

#include "../compiler/flow_fixture.h"
#include "executer/thread_ops.h"

namespace {

class ThreadforSettings : public FlowTest {};

TEST_F(ThreadforSettings, ThreadCountAndAffinityComeFromSysstate) {
    const int engine_count = engine_max_threads();
    ws_.max_threads = engine_count;
    ws_.thread_pool_size = -1;
    ws_.thread_pool_cap = -1;
    EXPECT_EQ(threadfor_thread_count(&ws_), engine_count);
    const struct {
        const char* setting;
        int threads;
    } cases[] = {
        {"call sysstate(42, 3~0);", 3},             // the pool size
        {"call sysstate(42, 5~2);", 2},             // capped
        {"call sysstate(42, 5~-1);", 5},            // no cap
        {"call sysstate(42, -1~0);", engine_count}, // back to the engine's count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run_text(c.setting), "") << c.setting;
        EXPECT_EQ(threadfor_thread_count(&ws_), c.threads) << c.setting;
    }
    EXPECT_FALSE(threadfor_affinity(&ws_));
    run_text("call sysstate(43, 1);");
    EXPECT_TRUE(threadfor_affinity(&ws_));
    run_text("call sysstate(43, 0);");
    EXPECT_FALSE(threadfor_affinity(&ws_));
}

} // namespace
