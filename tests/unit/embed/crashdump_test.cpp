// The IDE's crash-dump handler: where dumps go, the private directory and
// file modes, on-demand dumps, and a crash that starts the reporter with the
// new dump's path.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "crashdump.h"

namespace {

namespace fs = std::filesystem;

// The logger lambda captures nothing, so the lines it receives go to this namespace-scope vector,
// as pairs of the warning flag and the text.
std::vector<std::pair<int, std::string>> g_lines;

class CrashDump : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directories; remove_all clears what an earlier process with the same id may have left.
        root_ = std::string(ORVIK_TEST_BINARY_DIR) + "/crash." + std::to_string(getpid());
        fs::remove_all(root_);
        fs::create_directories(root_);
        g_lines.clear();
        BreakpadQt::setLogger(
            [](int warning, const char* text) { g_lines.emplace_back(warning, text); });
        BreakpadQt::setHandledResult(1);
    }
    void TearDown() override {
        BreakpadQt::setLogger(nullptr);
        BreakpadQt::instance().setReporter("");
        fs::remove_all(root_);
    }
    static std::vector<fs::path> dumps(const std::string& dir) {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir)) found.push_back(e.path());
        return found;
    }
    static unsigned mode_of(const fs::path& p) {
        struct stat st;
        // lstat looks at the path itself, so a link is not mistaken for what it points to. The
        // mask drops the file type bits, which lets the result be compared with 0700 or 0600
        // directly.
        EXPECT_EQ(lstat(p.c_str(), &st), 0);
        return st.st_mode & 0777;
    }
    std::string root_;
};

TEST_F(CrashDump, RelativePathsLieBesideTheProgram) {
    // On Linux this link names the running executable, so the expected paths do not depend on the
    // working directory.
    const std::string exe_dir = fs::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(BreakpadQt::besideProgram("tmp"), exe_dir + "/tmp");
    EXPECT_EQ(BreakpadQt::besideProgram("a/../reporter"), exe_dir + "/reporter");
    EXPECT_EQ(BreakpadQt::besideProgram("/x/./y/../z/"), "/x/z");

    BreakpadQt& h = BreakpadQt::instance();
    const std::string name = "crash-rel." + std::to_string(getpid());
    h.setDumpPath(name);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].second,
              "BreakpadQt: setDumpPath: " + name + " -> " + exe_dir + "/" + name);
    EXPECT_TRUE(fs::is_directory(exe_dir + "/" + name));
    EXPECT_EQ(mode_of(exe_dir + "/" + name), 0700u);
    // This directory lies outside root_, so TearDown would leave it behind.
    fs::remove_all(exe_dir + "/" + name);
    h.setReporter("reporter");
    EXPECT_EQ(h.reporter(), exe_dir + "/reporter");
    EXPECT_EQ(g_lines.back().second,
              "BreakpadQt: setReporter: reporter -> " + exe_dir + "/reporter");
    // Absolute paths are taken as they are and say nothing.
    g_lines.clear();
    h.setDumpPath(root_ + "/abs");
    EXPECT_EQ(h.dumpPath(), root_ + "/abs");
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(CrashDump, DumpsAreFilesOfTheirUserOnly) {
    BreakpadQt& h = BreakpadQt::instance();
    h.setReporter("");
    const std::string dir = root_ + "/deep/dumps";
    // Neither deep nor dumps exists yet, so setDumpPath has to make the missing parent too.
    h.setDumpPath(dir);
    EXPECT_EQ(mode_of(dir), 0700u);
    EXPECT_TRUE(h.writeMinidump());
    EXPECT_EQ(g_lines.back(),
              std::make_pair(0, std::string("BreakpadQt: writeMinidump() successed.")));
    auto found = dumps(dir);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(mode_of(found[0]), 0600u);
    std::ifstream in(found[0]);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "Orvik crash dump");

    // A directory opened to others is closed again before a dump goes in.
    chmod(dir.c_str(), 0777);
    // setDumpPath is not called again, so it is writeMinidump itself that has to bring the mode
    // back from 0777 to 0700.
    EXPECT_TRUE(h.writeMinidump());
    EXPECT_EQ(mode_of(dir), 0700u);

    // A planted link in place of the directory is refused.
    const std::string link = root_ + "/link";
    fs::create_directories(root_ + "/elsewhere");
    fs::create_directory_symlink(root_ + "/elsewhere", link);
    h.setDumpPath(link);
    // The link leads to a real, writable directory, so following it would succeed; the empty
    // target below shows that nothing was written through it.
    EXPECT_FALSE(h.writeMinidump());
    EXPECT_EQ(g_lines.back(),
              std::make_pair(1, std::string("BreakpadQt: writeMinidump() failed.")));
    EXPECT_TRUE(fs::is_empty(root_ + "/elsewhere"));
}

// The reporter gets the dump's path as one argument, spaces and all: it is
// started with an argument vector, not through a shell.
TEST_F(CrashDump, ACrashStartsTheReporterWithTheDump) {
    const std::string reporter = root_ + "/report.sh";
    const std::string marker = root_ + "/reported";
    {
        std::ofstream s(reporter);
        // The script writes its argument count, a bar and its first argument to a temporary name
        // and then renames it, so the polling parent cannot see a half-written marker.
        s << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << marker << ".tmp\"\nmv \"" << marker
          << ".tmp\" \"" << marker << "\"\n";
    }
    chmod(reporter.c_str(), 0755);
    // A shell would split this path at the space and the semicolon, and the count in the marker
    // would then not be 1.
    const std::string dir = root_ + "/dumps; echo no";
    // The crash happens in a child, so the test process lives on to examine what it left.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        BreakpadQt& h = BreakpadQt::instance();
        h.setDumpPath(dir);
        h.setReporter(reporter);
        raise(SIGSEGV);
        // Reached if the signal did not end the child; the normal exit then fails the WIFSIGNALED
        // check.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    // The reporter may outlive the crashed child, so the marker is awaited for up to 100 x 50 ms,
    // five seconds.
    for (int i = 0; i < 100 && !fs::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(marker));
    std::ifstream in(marker);
    std::stringstream text;
    text << in.rdbuf();
    auto found = dumps(dir);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(text.str(), "1|" + found[0].string());
    std::ifstream dump(found[0]);
    std::string first, second;
    std::getline(dump, first);
    std::getline(dump, second);
    EXPECT_EQ(first, "Orvik crash dump");
    EXPECT_EQ(second, "signal " + std::to_string(SIGSEGV));
}

} // namespace
