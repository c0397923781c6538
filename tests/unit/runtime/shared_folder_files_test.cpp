// The files the engine makes under names others can foresee, in folders
// others may write to (the temporary folder, the working folder), each with
// a link, a dangling link, a FIFO and (run as root) another user's file
// planted under its name first. Each file: folder, name; how it is opened
// (the mode less the umask); what happens when the name is taken.
// - print spool: temp, lprinttmp.<pid>.<thread>[.<serial>]; O_CREAT O_EXCL
//   O_NOFOLLOW, 0600; the serial's name, then none.
// - sweep stamp: temp, .orvik_swept.<prefix><uid>; O_CREAT O_NOFOLLOW
//   O_NONBLOCK, 0600; touched only when a regular file of the user's.
// - engine and graph logs: temp, mtrun.<pid>.log, grapherr.log.<pid>;
//   O_CREAT O_EXCL O_NOFOLLOW, 0600, then O_NOFOLLOW O_NONBLOCK with an
//   owner check; reused only when a regular file of the user's.
// - make list, scratch sources and listings: temp, orvik_used.<pid>.XXXXXX,
//   csaf/trans/glob2_/loc2_/ttmp_XXXXXX; mkstemp, 0600; a random name.
// - tempname's probe: a private folder of the user's; O_CREAT O_EXCL, 0600;
//   the next random name.
// - a save's new file: working, NAME.EXT.<pid>-<n>.tmp; O_CREAT O_EXCL
//   O_NOFOLLOW, the save's mode; the next number.
// - profrun's collector file: working, orvikprof_NNNN.oco; O_CREAT O_EXCL
//   O_NOFOLLOW, 0666; the next number.
// - profrun's JSON profile: working, orvikprof_NNNN.json; O_CREAT O_NOFOLLOW
//   O_NONBLOCK with an owner check, 0644; its number passed by.
// - the workspace's error file: working, orvik.<address>.err; never made,
//   removed at the workspace's end only when a regular file of the user's.
// profrun's names are tried in tests/terminal/profrun_test.py, the random
// names cannot be planted; the rest are tried here, where the process id
// and the thread are known.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "enorvik.h"
#include "paths.h"
#include "replace_file.h"
#include "runtime_env.h"
#include "workspace.h"

namespace {

constexpr uid_t STRANGER = 65534;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const std::string& path, const char* text) {
    std::ofstream(path, std::ios::binary) << text;
}

enum class Plant { Link, Dangling, Fifo, StrangersFile };

const char* plant_name(Plant p) {
    switch (p) {
    case Plant::Link:
        return "link";
    case Plant::Dangling:
        return "dangling link";
    case Plant::Fifo:
        return "FIFO";
    default:
        return "another user's file";
    }
}

class SharedFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::quiet_process();
        rt::use_config("");
        dir_ = std::string(ORVIK_TEST_BINARY_DIR) + "/shared_folder_" + std::to_string(getpid());
        std::system(("rm -rf '" + dir_ + "'").c_str());
        ASSERT_EQ(mkdir(dir_.c_str(), 0777), 0);
        // A temporary folder as others share it: sticky, writable by all.
        ASSERT_EQ(chmod(dir_.c_str(), 01777), 0);
        dir_ += "/";
        plants_ = {Plant::Link, Plant::Dangling, Plant::Fifo};
        if (geteuid() == 0) plants_.push_back(Plant::StrangersFile);
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Plants p under name (the victim beside it is what a link aims at).
    void plant(Plant p, const std::string& name) {
        const std::string victim = dir_ + "victim";
        unlink(victim.c_str());
        unlink(name.c_str());
        switch (p) {
        case Plant::Link:
            put(victim, "keep");
            ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0);
            break;
        case Plant::Dangling:
            ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0);
            break;
        case Plant::Fifo:
            ASSERT_EQ(mkfifo(name.c_str(), 0666), 0);
            break;
        case Plant::StrangersFile:
            put(name, "theirs");
            ASSERT_EQ(chown(name.c_str(), STRANGER, STRANGER), 0);
            break;
        }
        ASSERT_EQ(lstat(name.c_str(), &planted_), 0);
    }

    // The planted node is still there, the same node, and what it aims at
    // is as it was.
    void expect_untouched(Plant p, const std::string& name, const char* file) {
        struct stat now;
        ASSERT_EQ(lstat(name.c_str(), &now), 0) << file << ": the " << plant_name(p) << " went";
        EXPECT_EQ(now.st_ino, planted_.st_ino)
            << file << ": the " << plant_name(p) << " was replaced";
        const std::string victim = dir_ + "victim";
        if (p == Plant::Link) {
            EXPECT_EQ(contents(victim), "keep") << file;
        }
        if (p == Plant::Dangling) {
            EXPECT_NE(access(victim.c_str(), F_OK), 0) << file << ": the link's target was made";
        }
        if (p == Plant::StrangersFile) {
            EXPECT_EQ(contents(name), "theirs") << file;
            EXPECT_EQ(now.st_uid, STRANGER) << file;
        }
    }

    std::string dir_;
    std::vector<Plant> plants_;
    struct stat planted_ {};
};

TEST_F(SharedFolder, ASavesNewFileTakesTheNextNumber) {
    const std::string target = dir_ + "x.fmt";
    for (Plant p : plants_) {
        // The counter's next name is the one after the one asked for now.
        char temp[4200], next[4200];
        ASSERT_EQ(replacement_name(target.c_str(), temp, sizeof temp), 0);
        std::string name = temp;
        const size_t dash = name.rfind('-');
        const unsigned long n = std::stoul(name.substr(dash + 1));
        name = name.substr(0, dash + 1) + std::to_string(n + 1) + ".tmp";
        plant(p, name);
        const int fd = replacement_open(target.c_str(), 0600, next, sizeof next);
        ASSERT_GE(fd, 0) << plant_name(p);
        EXPECT_NE(name, next);
        ASSERT_EQ(write(fd, "new", 3), 3);
        ASSERT_EQ(replacement_finish(fd, next, target.c_str(), true), 0);
        EXPECT_EQ(contents(target), "new");
        expect_untouched(p, name, "a save's new file");
        unlink(name.c_str());
    }
}

TEST_F(SharedFolder, TheSweepStampIsTouchedOnlyWhenItIsTheUsersOwn) {
    const std::string stamp = dir_ + ".orvik_swept.lprinttmp." + std::to_string(geteuid());
    for (Plant p : plants_) {
        plant(p, stamp);
        const struct timespec before = planted_.st_mtim;
        sweep_files_of_ended_runs(dir_.c_str(), "lprinttmp.", 0);
        expect_untouched(p, stamp, "the sweep stamp");
        struct stat now;
        ASSERT_EQ(lstat(stamp.c_str(), &now), 0);
        EXPECT_EQ(now.st_mtim.tv_sec, before.tv_sec);
        EXPECT_EQ(now.st_mtim.tv_nsec, before.tv_nsec);
    }
}

TEST_F(SharedFolder, ALogUnderItsOwnNameIsNeverAnotherNode) {
    const std::string log = dir_ + "grapherr.log." + std::to_string(getpid());
    for (Plant p : plants_) {
        plant(p, log);
        FILE* f = open_log_append(log.c_str(), true);
        EXPECT_EQ(f, nullptr) << plant_name(p);
        if (f) fclose(f);
        expect_untouched(p, log, "a log file");
    }
}

// The spool file of a new workspace: what was planted under its name is
// neither opened nor removed when the workspace ends.
TEST_F(SharedFolder, AWorkspaceNeitherOpensNorRemovesWhatWasPlanted) {
    const char* old_tmp = getenv("TMPDIR");
    const std::string saved = old_tmp ? old_tmp : "";
    setenv("TMPDIR", dir_.c_str(), 1);
    const std::string spool = dir_ + "lprinttmp." + std::to_string(getpid()) + "." +
                              std::to_string(static_cast<unsigned long>(pthread_self()));
    for (Plant p : plants_) {
        plant(p, spool);
        WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("shared");
        ASSERT_NE(wh, nullptr);
        WorkspaceInfo_struct* ws = wh->info;
        EXPECT_NE(std::string(ws->spool_file_name), spool) << plant_name(p);
        ORVIK_FreeWorkspace(wh);
        expect_untouched(p, spool, "the spool file");
    }
    if (old_tmp)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(SharedFolder, TheWorkspacesErrorFileNameIsLeftAloneWhenItIsNotTheUsersFile) {
    for (Plant p : plants_) {
        WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("errorfile");
        ASSERT_NE(wh, nullptr);
        ASSERT_NE(wh->info->error_file_to_delete[0], '\0');
        // The name is the working folder's: the test points it into its own
        // folder instead.
        const std::string here = dir_ + "orvik.err";
        std::snprintf(wh->info->error_file_to_delete, sizeof wh->info->error_file_to_delete, "%s",
                      here.c_str());
        plant(p, here);
        ORVIK_FreeWorkspace(wh);
        expect_untouched(p, here, "the workspace's error file");
    }
}

} // namespace
