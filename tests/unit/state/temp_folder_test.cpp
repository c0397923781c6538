// The private folder that temporary names in the shared temporary directory
// go into belongs to the process that made it: it goes at that process's
// exit with whatever the program left in it, and a child forked from the
// process (which inherits the exit handler) leaves it alone.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "temp_names.h"

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(TempFolder, GoesAtExitWithWhatIsLeftInIt) {
    const std::string root =
        std::string(ORVIK_TEST_BINARY_DIR) + "/temp_folder_" + std::to_string(getpid());
    mkdir(root.c_str(), 0700);
    int link[2];
    ASSERT_EQ(pipe(link), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The process that makes the folder: a name in it, a file under
        // that name and a nested folder, then a child that exits first.
        setenv("TMPDIR", root.c_str(), 1);
        char name[TEMP_NAME_MAX + 1];
        if (make_unique_temp_name(name, root.c_str(), "t", ".txt") != 0) _exit(2);
        if (FILE* f = std::fopen(name, "w")) {
            std::fputs("left behind", f);
            std::fclose(f);
        }
        const std::string folder = private_temp_dir();
        mkdir((folder + "inner").c_str(), 0700);
        const pid_t grandchild = fork();
        if (grandchild == 0) std::exit(0);
        int status = 0;
        waitpid(grandchild, &status, 0);
        const bool kept = exists(folder + "inner") && exists(name);
        const std::string report = (kept ? "kept " : "lost ") + folder + "\n";
        if (write(link[1], report.data(), report.size()) < 0) _exit(3);
        std::exit(0);
    }
    close(link[1]);
    char buffer[4200] = {};
    size_t got = 0;
    for (ssize_t n; (n = read(link[0], buffer + got, sizeof buffer - 1 - got)) > 0;)
        got += size_t(n);
    close(link[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string report(buffer, got);
    ASSERT_EQ(report.rfind("kept ", 0), 0u) << report;
    const std::string folder = report.substr(5, report.size() - 6);
    EXPECT_EQ(folder.rfind(root + "/orvik-", 0), 0u) << folder;
    EXPECT_FALSE(exists(folder)) << folder;
    rmdir(root.c_str());
}

} // namespace
