// Whole-file writers on a full disk, simulated by a file-size limit on the
// test process: a write that cannot complete leaves the old file as it was
// (and no temporary beside it), and the same write succeeds once there is
// room again.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../compiler/flow_fixture.h"
#include "replace_file.h"
#include "strucsup.h"

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') out.emplace_back(e->d_name);
        closedir(d);
    }
    return out;
}

// The file a writer replaces, a program that writes a small version of it and
// one whose version is far beyond the size limit.
struct Writer {
    const char* file;
    const char* small;
    const char* big;
};

const Writer kWriters[] = {
    {"x.fmt", "x = ones(2, 2); save x;", "x = ones(100, 100); save x;"},
    {"d.fmt", "r = datasave(\"d\", ones(2, 2));", "r = datasave(\"d\", ones(100, 100));"},
    {"s.fst", "s = \"ab\" $| \"cd\"; save s;",
     "s = \"ab\" $| \"cd\"; i = 0; do while i < 11; s = s $| s; i = i + 1; endo; save s;"},
    {"a.oda", "x = ones(2, 2); r = odasave(\"a.oda\", \"x\", 0, 1, 0);",
     "x = ones(100, 100); r = odasave(\"a.oda\", \"x\", 0, 1, 0);"},
    {"st.fsr", "struct T { matrix m; }; struct T t; t.m = ones(2, 2); r = savestruct(t, \"st\");",
     "struct T { matrix m; }; struct T t; t.m = ones(100, 100); r = savestruct(t, \"st\");"},
    {"whole.ocg", "x = ones(2, 2); saveall whole;", "x = ones(100, 100); saveall whole;"},
};

class FullDisk : public FlowTest, public ::testing::WithParamInterface<Writer> {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        // Structure definitions for savestruct's program.
        struct_defs_create(&ws_);
        dir_ = std::string(ORVIK_TEST_BINARY_DIR) + "/full_disk_" + std::to_string(getpid());
        mkdir(dir_.c_str(), 0700);
        ASSERT_NE(getcwd(home_, sizeof home_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        // Past the limit a write fails with EFBIG instead of ending the process.
        signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_), 0);
    }
    void TearDown() override {
        setrlimit(RLIMIT_FSIZE, &saved_);
        for (const std::string& n : names_in(dir_)) unlink((dir_ + "/" + n).c_str());
        rmdir(dir_.c_str());
        EXPECT_EQ(chdir(home_), 0);
        FlowTest::TearDown();
        // The workspace's reset frees the definitions, not their record.
        struct_defs_destroy(&ws_);
    }
    void limit_file_size(rlim_t bytes) {
        rlimit r = saved_;
        r.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
    }
    std::string dir_;
    char home_[4096] = {};
    rlimit saved_{};
};

TEST_P(FullDisk, AFailedWriteLeavesTheOldFile) {
    const Writer& w = GetParam();
    const std::string said = run_text(w.small);
    const std::string before = contents(w.file);
    ASSERT_FALSE(before.empty()) << w.small << ": " << said;
    limit_file_size(4096);
    run_text(w.big);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved_), 0);
    EXPECT_EQ(contents(w.file), before) << w.file;
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{w.file}) << "a temporary file stayed";
    // With room again the same write replaces the file.
    run_text(w.big);
    EXPECT_GT(contents(w.file).size(), size_t(4096)) << w.file;
}

// A writer whose file is a device writes into it: a rename would put a file
// in place of the node (of /dev/full or /dev/null for the whole machine,
// run by root). The full device's refusal is the write's failure; the null
// device takes the bytes. The node stays, and no temporary file is left.
TEST_P(FullDisk, AWriteToADeviceGoesIntoItAndTheNodeStays) {
    const Writer& w = GetParam();
    for (const dev_t device : {makedev(1, 7), makedev(1, 3)}) {
        unlink(w.file);
        if (mknod(w.file, S_IFCHR | 0666, device) != 0)
            GTEST_SKIP() << "no device nodes can be made here";
        run_text(w.small);
        struct stat st;
        ASSERT_EQ(lstat(w.file, &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << w.file << " is no longer the device";
        EXPECT_EQ(st.st_rdev, device) << w.file;
        EXPECT_EQ(names_in(dir_), std::vector<std::string>{w.file}) << "a temporary file stayed";
    }
    unlink(w.file);
}

INSTANTIATE_TEST_SUITE_P(Writers, FullDisk, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<Writer>& i) {
                             std::string n = i.param.file;
                             for (char& c : n)
                                 if (c == '.') c = '_';
                             return n;
                         });

// The descriptor form on its own: an unfinished write removes its temporary
// and keeps the target; a whole one replaces the target.
TEST(Replacement, OnlyAWholeWriteReplacesTheTarget) {
    const std::string dir =
        std::string(ORVIK_TEST_BINARY_DIR) + "/replacement_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    const std::string target = dir + "/t.txt";
    { std::ofstream(target) << "old"; }
    char temp[4200];
    int fd = replacement_open(target.c_str(), 0644, temp, sizeof temp);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "new!", 4), 4);
    EXPECT_EQ(replacement_finish(fd, temp, target.c_str(), false), -1);
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"t.txt"});
    fd = replacement_open(target.c_str(), 0644, temp, sizeof temp);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "new!", 4), 4);
    EXPECT_EQ(replacement_finish(fd, temp, target.c_str(), true), 0);
    EXPECT_EQ(contents(target), "new!");
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"t.txt"});
    unlink(target.c_str());
    rmdir(dir.c_str());
}

} // namespace
