// The interactive program driven through a pseudo-terminal: prompts, line
// editing keys, continued lines, history recall and search, "!" recall,
// "run" of a file, interrupts at the prompt and quit saving the history.
// Each command that reaches the engine is echoed back in the
// compile-failure report, which shows exactly the text the loop assembled.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
class Session {
  public:
    explicit Session(const std::string& home) {
        pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            setenv("HOME", home.c_str(), 1);
            execl(TORVIK_PROGRAM, TORVIK_PROGRAM, "-nb", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Session() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    }
    // Reads until the output since the last expect holds text (or 10 s pass).
    bool expect(const std::string& text, int timeout_ms = 10000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            size_t at = seen_.find(text, mark_);
            if (at != std::string::npos) {
                mark_ = at + text.size();
                return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            char buf[4096];
            ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return false;
            seen_.append(buf, static_cast<size_t>(n));
        }
    }
    // Types a line and waits for the next prompt.
    bool command(const std::string& keys, const std::string& prompt = "(orvik) ") {
        send(keys);
        return expect(prompt);
    }
    int exit_status() {
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& output() const { return seen_; }

  private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool reaped_ = false;
    std::string seen_;
    size_t mark_ = 0;
};

std::string compile_error(const std::string& command) {
    return "Compile error for command: \"" + command + "\"\r\n";
}

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string home_dir(const char* name) {
    std::string dir = std::string(ORVIK_TEST_BINARY_DIR) + "/" + name + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    unlink((dir + "/.orvik_prompt_history").c_str());
    return dir;
}

TEST(TerminalInteractive, EditingKeysShapeTheCommand) {
    Session s(home_dir("home_edit"));
    ASSERT_TRUE(s.expect("(orvik) "));
    // Each step is sent once the echo of the one before has arrived, so that
    // an escape sequence is not taken for part of the next key.
    struct Case {
        std::vector<std::pair<std::string, std::string>> steps; // keys, their echo
        const char* command;
    };
    const Case cases[] = {
        {{{"x = 2)\r", "\n"}}, "x = 2)"},
        {{{"y = 1", "1"}, {"\x1b[D", "\b"}, {"\x1b[D", "\b"}, {"+)\r", "\n"}}, "y =+) 1"},
        {{{"abc\x7f\x7f"
           "d\r",
           "\n"}},
         "ad"},
        {{{"world\x01hello \r", "\n"}}, "hello world"},
        {{{"ab\x14\r", "\n"}}, "ba"},
        {{{"one two", "two"}, {"\x1b[1;5D", "\b\b\b"}, {"\x0b\x01\x16\r", "\n"}}, "twoone "},
        {{{"junk\x18print 3)\r", "\n"}}, "print 3)"},
        {{{"\xc3\xa9\r", "\n"}}, "\\u00E9"},
        {{{"ab", "b"}, {"\x1b[H", "\b\b"}, {"\x1b[3~", " "}, {"\x1b[F", "b"}, {"\r", "\n"}}, "b"},
    };
    for (const Case& c : cases) {
        for (const auto& [keys, echo] : c.steps) {
            s.send(keys);
            ASSERT_TRUE(s.expect(echo)) << c.command << "\n" << s.output();
        }
        EXPECT_TRUE(s.expect(compile_error(c.command))) << c.command << "\n" << s.output();
        ASSERT_TRUE(s.expect("(orvik) "));
    }
    s.send("quit\r");
    EXPECT_EQ(s.exit_status(), 0);
}

TEST(TerminalInteractive, ContinuedLinesJoinWithoutSeparator) {
    Session s(home_dir("home_continue"));
    ASSERT_TRUE(s.expect("(orvik) "));
    ASSERT_TRUE(s.command("a = 1,\r", "> "));
    ASSERT_TRUE(s.command("b = 2;\r", "> "));
    EXPECT_TRUE(s.command("c\r"));
    EXPECT_NE(s.output().find(compile_error("a = 1,b = 2;c")), std::string::npos);
    ASSERT_TRUE(s.command("first \\\r", "> "));
    EXPECT_TRUE(s.command("second\r"));
    EXPECT_NE(s.output().find(compile_error("first second")), std::string::npos);
    // A lone ";" is too short to continue: it runs as the empty program and
    // the main prompt follows.
    EXPECT_TRUE(s.command(";\r"));
    // "quit" with more text is Orvik code.
    EXPECT_TRUE(s.command("quit now\r"));
    EXPECT_NE(s.output().find(compile_error("quit now")), std::string::npos);
    s.send("Quit\r");
    EXPECT_EQ(s.exit_status(), 0);
}

// Browse reads the library index that the last compilation loaded: it finds
// the library's symbols after a command has run and after a library
// statement, not only before the first command.
TEST(TerminalInteractive, BrowseFindsLibrarySymbolsAfterCommands) {
    Session s(home_dir("home_browse"));
    ASSERT_TRUE(s.expect("(orvik) "));
    const std::string listed = "   1. plotAddHBar\r\n   2. plotAddVBar\r\n";
    for (const char* command : {"x = 1\r", "library orvik\r"}) {
        ASSERT_TRUE(s.command(command)) << s.output();
        s.send("browse plotAdd?Bar\r");
        EXPECT_TRUE(s.expect(listed)) << command << "\n" << s.output();
        ASSERT_TRUE(s.expect("Browse: "));
        ASSERT_TRUE(s.command("\r")) << s.output();
    }
    s.send("quit\r");
    EXPECT_EQ(s.exit_status(), 0);
}

TEST(TerminalInteractive, HistoryRecallSearchAndBangRecallThenQuitSavesIt) {
    std::string home = home_dir("home_history");
    std::ofstream(home + "/.orvik_prompt_history") << "print saved\n";
    Session s(home);
    ASSERT_TRUE(s.expect("(orvik) "));
    ASSERT_TRUE(s.command("print a\r"));
    ASSERT_TRUE(s.command("x = )\r"));
    ASSERT_TRUE(s.command("print b\r"));
    // Each key sequence waits for its echo, so that the next one is not taken
    // for part of it.
    auto keys = [&](std::initializer_list<std::pair<const char*, const char*>> steps) {
        for (auto [k, echo] : steps) {
            s.send(k);
            EXPECT_TRUE(s.expect(echo)) << k << "\n" << s.output();
        }
    };
    keys({{"\x1b[A", "print b"},
          {"\x1b[A", "x = )"},
          {"\r", compile_error("x = )").c_str()},
          {"", "(orvik) "}});
    keys({{"\x1b[A", "x = )"},
          {"\x1b[B", "\b"},
          {"fresh\r", compile_error("fresh").c_str()},
          {"", "(orvik) "}});
    keys({{"pr", "pr"},
          {"\x1b[5~", "print b"},
          {"\x1b[5~", "print a"},
          {"\r", compile_error("print a").c_str()},
          {"", "(orvik) "}});
    const std::pair<const char*, const char*> bang[] = {
        {"!1\r", "print saved"}, {"!x\r", "x = )"}, {"!-3\r", "print a"}};
    for (auto [typed, command] : bang) {
        s.send(typed);
        EXPECT_TRUE(s.expect(compile_error(command))) << typed << "\n" << s.output();
        ASSERT_TRUE(s.expect("(orvik) "));
    }
    // Alt-h lists the history and prompts again.
    s.send("\x1bh");
    EXPECT_TRUE(s.expect("     1    print saved\r\n"));
    ASSERT_TRUE(s.expect("(orvik) "));
    s.send("quit\r");
    EXPECT_EQ(s.exit_status(), 0);
    std::string saved = slurp(home + "/.orvik_prompt_history");
    EXPECT_EQ(saved.substr(0, 33), "print saved\nprint a\nx = )\nprint b") << saved;
    EXPECT_NE(saved.find("\nquit\n"), std::string::npos) << saved;
}

TEST(TerminalInteractive, RunFileAndInterruptWhileTyping) {
    std::string home = home_dir("home_run");
    std::string prog = home + "/prog.ov";
    std::ofstream(prog) << "print 1;\n";
    Session s(home);
    ASSERT_TRUE(s.expect("(orvik) "));
    ASSERT_TRUE(s.command("RUN  " + home + "/none.ov\r"));
    EXPECT_NE(s.output().find("File not found: " + home + "/none.ov"), std::string::npos);
    // A file that exists is compiled; its errors are the compiler's, the loop
    // adds no report of its own.
    ASSERT_TRUE(s.command("run " + prog + "\r"));
    EXPECT_EQ(s.output().find("Compile error for command: \"run"), std::string::npos);
    // Ctrl-C while typing discards the line once Enter is pressed; a
    // continued command typed before it stays.
    ASSERT_TRUE(s.command("a = 1,\r", "> "));
    s.send("discarded");
    ASSERT_TRUE(s.expect("discarded"));
    s.send("\x03");
    // The terminal discards input still queued when it turns Ctrl-C into
    // the signal: an Enter lost that way is typed again.
    bool prompted = false;
    for (int i = 0; i < 5 && !prompted; ++i) {
        s.send("\r");
        prompted = s.expect("> ", 2000);
    }
    ASSERT_TRUE(prompted) << s.output();
    ASSERT_TRUE(s.command("b\r"));
    EXPECT_NE(s.output().find(compile_error("a = 1,b")), std::string::npos) << s.output();
    EXPECT_EQ(s.output().find("discarded\""), std::string::npos);
    ASSERT_TRUE(s.command("?\r"));
    EXPECT_NE(s.output().find("Interactive commands:"), std::string::npos);
    s.send("quit\r");
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_NE(slurp(home + "/.orvik_prompt_history").find("RUN  "), std::string::npos);
}
// Ctrl-C pressed the moment the prompt shows, before anything is typed,
// must still discard the line: repeated, so that a Ctrl-C landing between the
// prompt's output and the loop's reset of its interrupt state is caught.
TEST(TerminalInteractive, InterruptRightAfterThePromptKeepsTheContinuedCommand) {
    Session s(home_dir("home_prompt_interrupt"));
    ASSERT_TRUE(s.expect("(orvik) "));
    ASSERT_TRUE(s.command("a = 1,\r", "> "));
    for (int round = 0; round < 20; ++round) {
        s.send("\x03");
        bool prompted = false;
        for (int i = 0; i < 5 && !prompted; ++i) {
            s.send("\r");
            prompted = s.expect("> ", 2000);
        }
        ASSERT_TRUE(prompted) << "round " << round << "\n" << s.output();
    }
    ASSERT_TRUE(s.command("b\r"));
    EXPECT_NE(s.output().find(compile_error("a = 1,b")), std::string::npos) << s.output();
    s.send("quit\r");
    EXPECT_EQ(s.exit_status(), 0);
}

// Ctrl-C during a run stops it with the loop's report, and the interrupt is
// spent: the next command runs to its end.
TEST(TerminalInteractive, InterruptStopsARunningCommandOnly) {
    Session s(home_dir("home_run_interrupt"));
    ASSERT_TRUE(s.expect("(orvik) "));
    // The blank at the end keeps the line from continuing; the assignment is
    // where the running loop looks for the interrupt.
    const std::string endless = "print \"looping\"; do while 1; x = 1; endo; ";
    s.send(endless + "\r");
    ASSERT_TRUE(s.expect("looping\r\n")); // the output, not the echo of the line
    s.send("\x03");
    EXPECT_TRUE(s.expect("Command interrupted: \"" + endless + "\"\r\n")) << s.output();
    ASSERT_TRUE(s.expect("(orvik) "));
    EXPECT_TRUE(s.command("print 6*7\r"));
    EXPECT_NE(s.output().find("42"), std::string::npos) << s.output();
    s.send("quit\r");
    EXPECT_EQ(s.exit_status(), 0);
}
} // namespace
