// The job banner's name and directory forms and the session banner, which
// is written only when a log file is set.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "hooks.h"
#include "system_services.h"
#include "workspace.h"

namespace {

std::string& captured() {
    static std::string text;
    return text;
}

class Banners : public ::testing::Test {
  protected:
    void SetUp() override {
        captured().clear();
        set_error_hook([](const char* t) { captured() += t; });
    }
    void TearDown() override { set_error_hook(nullptr); }
    WorkspaceInfo ws_{};
};

TEST_F(Banners, JobNameAndDirectory) {
    write_job_banner(&ws_, "/prog.ov", 1);
    EXPECT_NE(captured().find("Job: prog.ov\n"), std::string::npos) << captured();
    captured().clear();
    write_job_banner(&ws_, "/prog.ov", 0);
    EXPECT_NE(captured().find("Job: prog.ov ( / )\n"), std::string::npos) << captured();
    EXPECT_NE(captured().find(", pid=" + std::to_string(getpid()) + ", tid="), std::string::npos);
    captured().clear();
    write_job_banner(&ws_, "/a/b/prog.ov", 0);
    EXPECT_NE(captured().find("Job: prog.ov ( /a/b )\n"), std::string::npos) << captured();
    captured().clear();
    char cwd[1024];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    write_job_banner(&ws_, "prog.ov", 0);
    EXPECT_NE(captured().find("Job: prog.ov ( " + std::string(cwd) + " )\n"), std::string::npos)
        << captured();
}

TEST_F(Banners, SessionBannerOnlyWithALogFile) {
    const std::string path = std::string(ORVIK_TEST_BINARY_DIR) + "/session.log";
    unlink(path.c_str());
    write_session_banner(&ws_);
    struct stat st;
    EXPECT_NE(stat(path.c_str(), &st), 0);
    std::snprintf(ws_.log_file, sizeof ws_.log_file, "%s", path.c_str());
    write_session_banner(&ws_);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind("\nSession: ", 0), 0u) << text.str();
    EXPECT_NE(text.str().find(", pid=" + std::to_string(getpid())), std::string::npos);
    unlink(path.c_str());
}

} // namespace
