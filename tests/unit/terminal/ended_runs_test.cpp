// The files that a run leaves when it is ended from outside: SIGTERM and
// SIGHUP remove a save's unfinished new file and the make list before the
// run ends; what SIGKILL leaves goes at a later run's sweeps; and a start
// beside thousands of logs of ended runs does not walk them again within ten
// minutes of the last sweep.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::string scratch(const std::string& name) {
    return std::string(ORVIK_TEST_BINARY_DIR) + "/" + name;
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> found;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                found.push_back(e->d_name);
        closedir(d);
    }
    return found;
}

size_t count_starting(const std::string& dir, const std::string& prefix) {
    size_t n = 0;
    for (const std::string& name : names_in(dir))
        if (name.rfind(prefix, 0) == 0) ++n;
    return n;
}

// An empty folder of the test's own (made, or emptied when it was there).
std::string fresh_dir(const std::string& name) {
    const std::string dir = scratch(name);
    mkdir(dir.c_str(), 0700);
    for (const std::string& n : names_in(dir)) unlink((dir + "/" + n).c_str());
    return dir;
}

void set_age(const std::string& path, long seconds) {
    const timespec when{time(nullptr) - seconds, 0};
    const timespec both[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), both, 0), 0) << path;
}

// A run of torvik -b over program with its configuration in cfg_dir
// (err_path there) and tmp_path tmp, standard output and error discarded.
pid_t start(const std::string& cfg_dir, const std::string& tmp, const std::string& program) {
    const std::string bin =
        std::string(TORVIK_PROGRAM).substr(0, std::string(TORVIK_PROGRAM).rfind('/'));
    std::ofstream(cfg_dir + "/orvik.cfg")
        << "ORVIKDIR = " << bin << "\nerr_path = " << cfg_dir << "\ntmp_path = " << tmp << "\n";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args{TORVIK_PROGRAM, "-nb", "-b", program};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{"ORVIK26_CFG=" + cfg_dir, "TMPDIR=" + tmp};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("ORVIK26_CFG=", 0) != 0 && std::string(*e).rfind("TMPDIR=", 0))
            env.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, TORVIK_PROGRAM, &fa, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

int finish(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Starts a run that saves a matrix of 128 MB into dir again and again, and
// waits until its new file is there (at most a minute): the run's id, or -1.
pid_t start_long_save(const std::string& dir, const std::string& tmp) {
    const std::string program = dir + "/saves.ov";
    std::ofstream(program) << "x = ones(4000, 4000);\n"
                           << "do while 1;\n    call datasave(\"" << dir << "/big\", x);\nendo;\n";
    const pid_t pid = start(dir, tmp, program);
    for (int i = 0; i < 600; ++i) {
        if (count_starting(dir, "big.fmt." + std::to_string(pid) + "-")) return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    finish(pid);
    return -1;
}

// Process ids that no process has (above the largest this system gives).
long ended_pid(long i) {
    return 4000000 + i;
}

TEST(EndedRuns, TerminatingSignalsRemoveTheRunsTemporaryFiles) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        const std::string dir = fresh_dir("ended_signal"), tmp = fresh_dir("ended_signal_tmp");
        const pid_t pid = start_long_save(dir, tmp);
        ASSERT_GT(pid, 0);
        EXPECT_GE(count_starting(tmp, "orvik_used." + std::to_string(pid) + "."), 1u);
        kill(pid, sig);
        const int status = finish(pid);
        // The run still ends by the signal, as its parent expects.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(count_starting(dir, "big.fmt."), 0u);
        EXPECT_EQ(count_starting(tmp, "orvik_used."), 0u);
        EXPECT_EQ(count_starting(tmp, "lprinttmp."), 0u);
    }
}

TEST(EndedRuns, LaterRunsRemoveWhatAKilledRunLeft) {
    const std::string dir = fresh_dir("ended_kill"), tmp = fresh_dir("ended_kill_tmp");
    std::string own;
    // The kill may fall between two saves, when no new file is there.
    for (int attempt = 0; attempt < 5 && own.empty(); ++attempt) {
        const pid_t pid = start_long_save(dir, tmp);
        ASSERT_GT(pid, 0);
        kill(pid, SIGKILL);
        finish(pid);
        if (count_starting(dir, "big.fmt." + std::to_string(pid) + "-")) own = std::to_string(pid);
    }
    ASSERT_FALSE(own.empty());
    ASSERT_GE(count_starting(tmp, "orvik_used." + own + "."), 1u);
    // The killed save's file, as a later run ten minutes on finds it; and the
    // files of a run that still runs (this one), which stay.
    for (const std::string& name : names_in(dir))
        if (name.rfind("big.fmt.", 0) == 0) set_age(dir + "/" + name, 900);
    const std::string mine = std::to_string(getpid());
    const std::string running_save = dir + "/other.fmt." + mine + "-0.tmp";
    const std::string running_list = tmp + "/orvik_used." + mine + ".abcdef";
    std::ofstream(running_save) << "x";
    std::ofstream(running_list) << "x";
    set_age(running_save, 900);
    // A user's file that only looks alike.
    const std::string lookalike = dir + "/big.dat." + own + "-0.tmp";
    std::ofstream(lookalike) << "x";
    set_age(lookalike, 900);
    // The sweep of the temporary folder is ten minutes old.
    for (const std::string& name : names_in(tmp))
        if (name.rfind(".orvik_swept.", 0) == 0) set_age(tmp + "/" + name, 900);

    const std::string program = dir + "/small.ov";
    std::ofstream(program) << "call datasave(\"" << dir << "/small\", 1);\n";
    const int status = finish(start(dir, tmp, program));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(count_starting(dir, "big.fmt."), 0u);
    EXPECT_EQ(count_starting(tmp, "orvik_used." + own), 0u);
    EXPECT_EQ(access(running_save.c_str(), F_OK), 0);
    EXPECT_EQ(access(running_list.c_str(), F_OK), 0);
    EXPECT_EQ(access(lookalike.c_str(), F_OK), 0);
    EXPECT_EQ(access((dir + "/small.fmt").c_str(), F_OK), 0);
}

TEST(EndedRuns, StartsWithinTenMinutesOfASweepLeaveTheLogsAlone) {
    const std::string dir = fresh_dir("ended_logs"), tmp = fresh_dir("ended_logs_tmp");
    const std::string program = dir + "/empty.ov";
    std::ofstream(program) << "x = 1;\n";
    const long logs = 10000;
    auto make_logs = [&] {
        for (long i = 0; i < logs; ++i) {
            const std::string log = dir + "/orvik.log." + std::to_string(ended_pid(i));
            std::ofstream(log) << "Job\n";
            set_age(log, 3600 + i);
        }
        for (long i = 0; i < 3; ++i)
            std::ofstream(tmp + "/lprinttmp." + std::to_string(ended_pid(i)) + ".1");
    };
    make_logs();
    // The first run sweeps: the newest 20 logs of ended runs stay beside its
    // own (its job line is logged), and the spool files of killed runs go.
    int status = finish(start(dir, tmp, program));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(count_starting(dir, "orvik.log."), 21u);
    EXPECT_EQ(count_starting(tmp, "lprinttmp."), 0u);

    // Within ten minutes the next start walks neither folder.
    make_logs();
    status = finish(start(dir, tmp, program));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(count_starting(dir, "orvik.log."), size_t(logs) + 2);
    EXPECT_EQ(count_starting(tmp, "lprinttmp."), 3u);

    // Ten minutes after the sweep, the next start sweeps again.
    for (const std::string& name : names_in(dir))
        if (name.rfind(".orvik_swept.", 0) == 0) set_age(dir + "/" + name, 900);
    for (const std::string& name : names_in(tmp))
        if (name.rfind(".orvik_swept.", 0) == 0) set_age(tmp + "/" + name, 900);
    status = finish(start(dir, tmp, program));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(count_starting(dir, "orvik.log."), 23u);
    EXPECT_EQ(count_starting(tmp, "lprinttmp."), 0u);
    for (const std::string& n : names_in(dir)) unlink((dir + "/" + n).c_str());
    for (const std::string& n : names_in(tmp)) unlink((tmp + "/" + n).c_str());
}

} // namespace
