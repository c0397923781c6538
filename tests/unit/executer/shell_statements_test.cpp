// The dos statement's shell problems, which are messages after which the
// program goes on: no shell to use, a shell name too long to pass whole, and
// a shell that is no executable format (its start fails, which no exit
// status of a command can be mistaken for).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "../compiler/flow_fixture.h"

namespace {

class ShellStatements : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        const char* shell = std::getenv("SHELL");
        had_shell_ = shell != nullptr;
        if (shell) saved_shell_ = shell;
        ws_.unix_shell[0] = '\0';
    }
    void TearDown() override {
        if (had_shell_)
            setenv("SHELL", saved_shell_.c_str(), 1);
        else
            unsetenv("SHELL");
        FlowTest::TearDown();
    }
    // The texts of the messages posted without a number.
    std::vector<std::string> message_texts() const {
        std::vector<std::string> out;
        for (auto& m : captured_messages())
            if (m.number == 0) out.push_back(m.text);
        return out;
    }

    bool had_shell_ = false;
    std::string saved_shell_;
};

TEST_F(ShellStatements, ProblemsAreMessagesAndTheProgramGoesOn) {
    const std::string after = run_text("print 1;");
    unsetenv("SHELL");
    EXPECT_EQ(run_text("dos;\nprint 1;"), after);
    EXPECT_EQ(message_texts(), std::vector<std::string>{"Shell to use not specified.\n"});

    captured_messages().clear();
    setenv("SHELL", ("/bin/" + std::string(1100, 's')).c_str(), 1);
    EXPECT_EQ(run_text("dos echo x;\nprint 1;"), after);
    EXPECT_EQ(message_texts(), std::vector<std::string>{"Command line too long.\n"});

    captured_messages().clear();
    std::snprintf(ws_.unix_shell, sizeof ws_.unix_shell, "/orvik_no_such_dir/sh");
    EXPECT_EQ(run_text("dos echo x;\nprint 1;"), after);
    EXPECT_EQ(message_texts(),
              std::vector<std::string>{"Executable file not found: '/orvik_no_such_dir/sh'\n"});

    captured_messages().clear();
    char name[] = "/tmp/ovshellXXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "echo x\n", 7), 7);
    close(fd);
    chmod(name, 0755);
    std::snprintf(ws_.unix_shell, sizeof ws_.unix_shell, "%s", name);
    EXPECT_EQ(run_text("dos echo x;\nprint 1;"), after);
    EXPECT_EQ(message_texts(),
              std::vector<std::string>{"Exec format error: " + std::string(name) + "\n"});
    unlink(name);
}

} // namespace
