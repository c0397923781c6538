// execbg's children are collected once they have ended: a finished child
// stays a zombie only until the next exec or execbg looks at the kept pids.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "../compiler/flow_fixture.h"

namespace {

// The state letter of a process (Z for a zombie), or 0 when it is gone.
char process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return 0;
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : 0;
}

class ExecBackground : public FlowTest {};

TEST_F(ExecBackground, FinishedChildrenAreReapedAtTheNextExec) {
    run_text("pid = execbg(\"/bin/true\", \"\");");
    const auto pid = pid_t(scalar("pid"));
    ASSERT_GT(pid, 0);
    // Until it is collected the ended child stays as a zombie.
    for (int i = 0; i < 500 && process_state(pid) != 'Z'; ++i) usleep(10000);
    ASSERT_EQ(process_state(pid), 'Z');
    run_text("r = exec(\"/bin/true\", \"\");");
    EXPECT_EQ(scalar("r"), 0.0);
    EXPECT_EQ(process_state(pid), 0);
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

} // namespace
