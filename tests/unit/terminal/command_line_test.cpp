// The terminal program run as a process: start-up, the command-line options
// with their exit codes and outputs, and the error log.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {
struct Outcome {
    int rc;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string scratch(const std::string& name) {
    return std::string(ORVIK_TEST_BINARY_DIR) + "/" + name;
}

// Runs program with args (and extra environment entries) with standard input
// from /dev/null; standard output and error are captured through files.
Outcome run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
            const char* program = TORVIK_PROGRAM, const char* argv0 = nullptr) {
    std::string tag = std::to_string(getpid());
    std::string out = scratch("cl." + tag + ".out"), err = scratch("cl." + tag + ".err");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all{argv0 ? argv0 : program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        bool replaced = false;
        for (const auto& x : env)
            if (s.substr(0, s.find('=') + 1) == x.substr(0, x.find('=') + 1)) replaced = true;
        if (!replaced) envs.push_back(s);
    }
    for (const auto& x : env)
        if (x.back() != '=') envs.push_back(x); // "NAME=" unsets NAME
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    EXPECT_EQ(posix_spawn(&pid, program, &fa, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

const char* const USAGE = "\nCommand line syntax:\n\n   torvik flags program...\n";
const char* const HELP =
    "\nInteractive commands:\n\n   config             # Display configuration menu.\n";
const char* const BANNER = "ORVIK 26.1.4 (Aug 21 2026, 5614) 64-bit\n";

TEST(TerminalCommandLine, OptionsExitCodesAndOutputs) {
    std::string prog = scratch("prog.ov");
    std::ofstream(prog) << "print 1 +;\n"; // fails to compile
    struct Case {
        std::vector<std::string> args;
        int rc;
        const char* out_has; // empty: standard output must be empty
        const char* err_has;
        bool banner;
    };
    const Case cases[] = {
        {{"-nb", "-b"}, 0, "", "", false},
        {{"-o", "-b"}, 0, "", "", false},
        {{"-b", "-nb"}, 0, "", "", true},
        {{"-bv"}, 0, "", "", true},
        {{"-nb", "-b", "-T", "-t", "-nj"}, 0, "", "", false},
        // Letters after one dash are separate options.
        {{"-nb", "-bx", prog}, 7, "", "", false},
        {{"-nb", "-b", prog}, 0, "", "\nJob: ", false},
        {{"-nb", "-b", "-nj", prog}, 0, "", "", false},
        // "-x" ends the run right after the failing file.
        {{"-nb", "-b", "-x", prog, "-q"}, 7, "", "", false},
        {{"-nb", "-b", "-x", "-e", "x = ;"}, 7, "", "", false},
        {{"-nb", "-b", "-e", "x = 1;"}, 0, "", "", false},
        {{"-nb", "-b", "-x", "-T", prog}, 7, "", "", false},
        {{"-nb", "-b", "-x", "-T", scratch("missing.ov")},
         3,
         "",
         "File translation error: ",
         false},
        {{"-nb", "-b", "-T", scratch("missing.ov")}, 0, "", "File translation error: ", false},
        // With exit codes on, a compiled file that is not there fails as a
        // failed load does.
        {{"-nb", "-b", "-x", scratch("missing.ocg")}, 7, "", "File not found: ", false},
        {{"-nb", "-b", scratch("LIB.OCG")}, 0, "", "File not found: ", false},
        {{"-nb", "-"}, 1, USAGE, "", false},
        {{"-nb", "-q"}, 1, HELP, "", false},
        {{"-nb", "-n"}, 1, USAGE, "", false},
        {{"-nb", "-nq"}, 1, USAGE, "", false},
        {{"-profile-json", "p.json"}, 1, USAGE, "", false},
        // A letter without its argument does nothing.
        {{"-nb", "-b", "-e"}, 0, "", "", false},
        {{"-nb", "-b", "-l"}, 0, "", "", false},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const auto& a : c.args) name += a + " ";
        Outcome r = run(c.args);
        EXPECT_EQ(r.rc, c.rc) << name << "\n" << r.out << r.err;
        if (*c.out_has)
            EXPECT_TRUE(has(r.out, c.out_has)) << name << "\n" << r.out;
        else
            EXPECT_EQ(r.out, "") << name;
        if (*c.err_has) {
            EXPECT_TRUE(has(r.err, c.err_has)) << name << "\n" << r.err;
        }
        EXPECT_EQ(has(r.err, BANNER), c.banner) << name << "\n" << r.err;
    }
}

TEST(TerminalCommandLine, ADirectoryIsNoProgramFile) {
    // A directory opens as a stream but holds no program: it is refused
    // like a missing file, and -x ends the run with the failed compile's code.
    std::string dir = scratch("program_dir.ov");
    mkdir(dir.c_str(), 0755);
    Outcome r = run({"-nb", "-b", "-x", dir});
    EXPECT_EQ(r.rc, 7) << r.err;
    EXPECT_TRUE(has(r.err, "error G0014 : File not found '" + dir + "'")) << r.err;
}

TEST(TerminalCommandLine, InteractiveAtEndOfInputQuits) {
    Outcome r = run({"-nb"}, {"HOME=" + std::string(ORVIK_TEST_BINARY_DIR)});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "(orvik) \n");
}

TEST(TerminalCommandLine, UsageAndHelpTextsInFull) {
    Outcome r = run({"-nb", "-q"});
    EXPECT_EQ(r.rc, 1);
    std::string help =
        std::string(HELP) +
        "\n   run program        # Execute program in file.\n"
        "\n   compile program    # Compile program to .ocg file.\n"
        "\n   debug program      # Execute program under debugger.\n"
        "\n   browse symbol      # Locate symbol in source and load file into editor.\n"
        "                      # Wildcards are supported for symbol name.\n"
        "\n   quit               # Exit ORVIK.\n\n";
    ASSERT_EQ(r.out.substr(0, help.size()), help);
    std::string usage = r.out.substr(help.size());
    EXPECT_EQ(usage.substr(0, strlen(USAGE)), USAGE);
    EXPECT_TRUE(has(usage, "\n   -x                 # If -b or -e is set, return exit code if\n"
                           "                      # translator, compiler or executer fail.\n"
                           "                      #    (3)        (7)         (15)\n"));
    const std::string tail = "\n   -o                 # Deprecated, same as -nb.\n\n";
    EXPECT_EQ(usage.substr(usage.size() - tail.size()), tail);
}

TEST(TerminalCommandLine, ProfrunBannerAndProfileJsonOption) {
    Outcome r = run({"-b"}, {}, PROFRUN_PROGRAM);
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(has(r.err, "ORVIK Profiler Collector 26.1.4 (Aug 21 2026, 5614) 64-bit\n"))
        << r.err;
    // "-profile-json" as first argument suppresses the banner (it holds an "o").
    r = run({"-profile-json", scratch("p.json"), "-b"}, {}, PROFRUN_PROGRAM);
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST(TerminalStartUp, HomeDirectoryAndConfiguration) {
    std::string dir = scratch("cfgdir");
    mkdir(dir.c_str(), 0755);
    std::string cfg = dir + "/orvik.cfg";
    unlink(cfg.c_str());
    Outcome r = run({"-nb", "-b"}, {"ORVIK26_CFG=" + dir});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(
        has(r.err, "Error reading configuration file " + cfg + ": Can't open configuration file\n"))
        << r.err;

    // An ORVIKDIR line overrides ORVIKHOME26: the engine then looks for its
    // run-time library there, and does not start without it.
    std::ofstream(cfg) << "ORVIKDIR = " << dir << "\nerr_path = " << dir << "\n";
    r = run({"-nb", "-b"},
            {"ORVIK26_CFG=" + dir,
             "ORVIKHOME26=" +
                 std::string(TORVIK_PROGRAM).substr(0, std::string(TORVIK_PROGRAM).rfind('/'))});
    EXPECT_EQ(r.rc, 1) << r.err;

    // Started by a bare name, the program finds its home on PATH; the walk
    // ends at an empty entry.
    std::string bin = std::string(TORVIK_PROGRAM).substr(0, std::string(TORVIK_PROGRAM).rfind('/'));
    r = run({"-nb", "-b"}, {"ORVIKHOME26=", "PATH=/nonexistent:" + bin}, TORVIK_PROGRAM, "torvik");
    EXPECT_EQ(r.rc, 0) << r.err;
    r = run({"-nb", "-b"}, {"ORVIKHOME26=", "PATH=/nonexistent::" + bin}, TORVIK_PROGRAM, "torvik");
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "Cannot determine home directory\n");
}

TEST(TerminalErrorLog, ErrorsGoToStandardErrorAndTheLog) {
    std::string log = scratch("errors.log");
    std::ofstream(log) << "old\n";
    Outcome r = run({"-nb", "-b", "-nj", "-L", log, scratch("gone.ocg")});
    EXPECT_EQ(r.rc, 0);
    std::string line = "File not found: " + scratch("gone.ocg") + "\n";
    EXPECT_EQ(r.err, line);
    EXPECT_EQ(slurp(log), line); // -L removed the old log first
    r = run({"-nb", "-b", "-nj", "-l", log, scratch("gone.ocg")});
    EXPECT_EQ(slurp(log), line + line);

    // Without -l the log is orvik.log.<pid> in the err_path directory.
    std::string dir = scratch("errdir");
    mkdir(dir.c_str(), 0755);
    std::string bin = std::string(TORVIK_PROGRAM).substr(0, std::string(TORVIK_PROGRAM).rfind('/'));
    std::ofstream(dir + "/orvik.cfg") << "ORVIKDIR = " << bin << "\nerr_path = " << dir << "\n";
    r = run({"-nb", "-b", "-nj", scratch("gone.ocg")}, {"ORVIK26_CFG=" + dir});
    EXPECT_EQ(r.err, line);
    bool found = false;
    std::string cmd = "ls " + dir;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char name[256];
        while (fgets(name, sizeof name, p)) {
            std::string n = name;
            n.pop_back();
            if (n.rfind("orvik.log.", 0) == 0) {
                found = slurp(dir + "/" + n) == line;
                unlink((dir + "/" + n).c_str());
            }
        }
        pclose(p);
    }
    EXPECT_TRUE(found);
}

// The default log has a name anyone can foresee: a link planted at it is not
// followed, and the log the terminal creates only its owner can read.
TEST(TerminalErrorLog, DefaultLogIsPrivate) {
    std::string dir = scratch("errdir_private");
    mkdir(dir.c_str(), 0755);
    std::string bin = std::string(TORVIK_PROGRAM).substr(0, std::string(TORVIK_PROGRAM).rfind('/'));
    std::ofstream(dir + "/orvik.cfg") << "ORVIKDIR = " << bin << "\nerr_path = " << dir << "\n";
    std::string target = dir + "/target";
    std::ofstream(target) << "untouched\n";
    std::string line = "File not found: " + scratch("gone.ocg") + "\n";
    auto logs = [&dir] {
        std::vector<std::string> found;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name).rfind("orvik.log.", 0) == 0)
                    found.push_back(dir + "/" + e->d_name);
            closedir(d);
        }
        return found;
    };
    for (const std::string& old : logs()) unlink(old.c_str());

    // The shell plants the link under its own process id, then becomes the
    // terminal, which keeps that id.
    Outcome r = run({"-c", "ln -s \"$0\" \"$1/orvik.log.$$\" && exec \"$2\" -nb -b -nj \"$3\"",
                     target, dir, TORVIK_PROGRAM, scratch("gone.ocg")},
                    {"ORVIK26_CFG=" + dir}, "/bin/sh");
    EXPECT_EQ(r.err, line);
    EXPECT_EQ(slurp(target), "untouched\n");
    EXPECT_EQ(logs().size(), 1u);
    for (const std::string& old : logs()) unlink(old.c_str());

    r = run({"-nb", "-b", "-nj", scratch("gone.ocg")}, {"ORVIK26_CFG=" + dir});
    EXPECT_EQ(r.err, line);
    std::vector<std::string> created = logs();
    ASSERT_EQ(created.size(), 1u);
    struct stat st;
    ASSERT_EQ(lstat(created[0].c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(slurp(created[0]), line);
    unlink(created[0].c_str());
}
// Logs of ended runs stay bounded: at its first error a run removes those of
// ended runs (this user's) beyond the newest 20 and older than ten minutes,
// and never one of a running process; at its start it removes the spool files
// (lprinttmp.<pid>.<tid>) that killed runs left in the temporary directory.
TEST(TerminalErrorLog, LogsOfEndedRunsStayBoundedAndTheirSpoolFilesGo) {
    const std::string dir = scratch("errdir_bounded"), tmp = scratch("tmp_bounded");
    mkdir(dir.c_str(), 0755);
    mkdir(tmp.c_str(), 0700);
    auto names_in = [](const std::string& d) {
        std::vector<std::string> found;
        if (DIR* p = opendir(d.c_str())) {
            while (dirent* e = readdir(p))
                if (e->d_name[0] != '.') found.push_back(e->d_name);
            closedir(p);
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    for (const std::string& n : names_in(dir)) unlink((dir + "/" + n).c_str());
    for (const std::string& n : names_in(tmp)) unlink((tmp + "/" + n).c_str());
    // The stamps of earlier runs' sweeps, which would let this run pass by.
    const std::string uid = std::to_string(geteuid());
    unlink((dir + "/.orvik_swept.orvik.log." + uid).c_str());
    unlink((tmp + "/.orvik_swept.lprinttmp." + uid).c_str());
    std::string bin = std::string(TORVIK_PROGRAM).substr(0, std::string(TORVIK_PROGRAM).rfind('/'));
    std::ofstream(dir + "/orvik.cfg") << "ORVIKDIR = " << bin << "\nerr_path = " << dir << "\n";

    // Process ids that no process has, high enough to stay free meanwhile.
    std::vector<long> ended;
    for (long pid = 4000000; ended.size() < 30 && pid > 3000000; --pid)
        if (kill(pid_t(pid), 0) != 0 && errno == ESRCH) ended.push_back(pid);
    ASSERT_EQ(ended.size(), 30u);
    // Thirty logs of ended runs, the first the oldest.
    for (size_t i = 0; i < ended.size(); ++i) {
        const std::string log = dir + "/orvik.log." + std::to_string(ended[i]);
        std::ofstream(log) << "an error\n";
        const timespec when[2] = {{1700000000 + long(i), 0}, {1700000000 + long(i), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, log.c_str(), when, 0), 0);
    }
    // The log and the spool file of a running process (this one), files
    // that only look alike, and the empty spool files of killed runs.
    const std::string running = std::to_string(getpid());
    std::ofstream(dir + "/orvik.log." + running) << "running\n";
    std::ofstream(dir + "/orvik.log.notes") << "mine\n";
    std::ofstream(tmp + "/lprinttmp." + running + ".1");
    for (size_t i = 0; i < 3; ++i)
        std::ofstream(tmp + "/lprinttmp." + std::to_string(ended[i]) + ".139872");

    const std::string line = "File not found: " + scratch("gone.ocg") + "\n";
    Outcome r =
        run({"-nb", "-b", "-nj", scratch("gone.ocg")}, {"ORVIK26_CFG=" + dir, "TMPDIR=" + tmp});
    EXPECT_EQ(r.err, line);

    std::vector<std::string> expected{"orvik.cfg", "orvik.log." + running, "orvik.log.notes"};
    for (size_t i = 10; i < ended.size(); ++i)
        expected.push_back("orvik.log." + std::to_string(ended[i]));
    std::vector<std::string> got = names_in(dir);
    // The run's own log, under its process id.
    std::string own;
    for (const std::string& n : got)
        if (n.rfind("orvik.log.", 0) == 0 && slurp(dir + "/" + n) == line) own = n;
    EXPECT_FALSE(own.empty());
    expected.push_back(own);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    std::vector<std::string> spools;
    for (const std::string& n : names_in(tmp))
        if (n.rfind("lprinttmp.", 0) == 0) spools.push_back(n);
    EXPECT_EQ(spools, std::vector<std::string>{"lprinttmp." + running + ".1"});

    for (const std::string& n : names_in(dir)) unlink((dir + "/" + n).c_str());
    for (const std::string& n : spools) unlink((tmp + "/" + n).c_str());
}
} // namespace
