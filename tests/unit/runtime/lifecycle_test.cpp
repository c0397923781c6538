// Engine start and teardown as a host does them, repeated and on several
// threads; home and system values; thread count and vector-math mode.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "enorvik.h"
#include "interrupt.h"
#include "mkl.h"
#include "runtime_env.h"

namespace {
thread_local std::string t_out;
void capture(const char* text) {
    t_out += text;
}

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// The whole host sequence; returns the serial of the workspace it made.
uint64_t host_sequence(const std::string& home) {
    EXPECT_EQ(engine_global_init(), 0);
    set_log_stream(nullptr);
    EXPECT_EQ(set_home_dir(home.c_str()), 0);
    EXPECT_EQ(engine_initialize(), 0);
    EXPECT_EQ(engine_is_initialized(), 1);
    EXPECT_EQ(mkl::vmlGetMode(), mkl::VML_ERRMODE_IGNORE);
    WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("main");
    EXPECT_NE(wh, nullptr) << get_thread_error();
    uint64_t serial = wh ? wh->info->serial : 0;
    if (wh) {
        std::string spool = wh->info->spool_file_name;
        struct stat st;
        EXPECT_EQ(stat(spool.c_str(), &st), 0) << spool;
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(spool.rfind(rt::scratch() + "/lprinttmp." + std::to_string(getpid()) + ".", 0),
                  0u);
        std::string used = wh->info->used_files_list;
        rt::write_file(used, "x\n");
        ORVIK_FreeWorkspace(wh);
        EXPECT_FALSE(exists(spool));
        EXPECT_FALSE(exists(used));
    }
    engine_shutdown();
    EXPECT_EQ(engine_is_initialized(), 0);
    EXPECT_EQ(engine_global_teardown(), 0);
    return serial;
}

class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::quiet_process();
        home_ = rt::make_home();
        rt::use_config("lpwidth 80\n");
    }
    std::string home_;
};

// A start keeps the BLAS thread count that the process's first start found
// (the library's reading of the environment) and puts it back where a
// program changed it since.
TEST_F(Lifecycle, AStartPutsBackTheBlasThreadCountOfTheFirstStart) {
    host_sequence(home_);
    const int first = mkl::mkl_get_max_threads();
    mkl::mkl_set_num_threads(first == 2 ? 3 : 2);
    ASSERT_NE(mkl::mkl_get_max_threads(), first);
    host_sequence(home_);
    EXPECT_EQ(mkl::mkl_get_max_threads(), first);
}

TEST_F(Lifecycle, HostSequenceRepeatedInOneProcess) {
    uint64_t first = host_sequence(home_);
    uint64_t second = host_sequence(home_);
    EXPECT_EQ(second, first + 1);

    char log[1024];
    ASSERT_NE(get_log_file_name(log), nullptr);
    EXPECT_EQ(std::string(log), rt::scratch() + "/mtrun." + std::to_string(getpid()) + ".log");
}

TEST_F(Lifecycle, SeveralThreadsWithSeparateWorkspaces) {
    set_thread_error(0);
    ASSERT_EQ(engine_global_init(), 0);
    set_log_stream(nullptr);
    ASSERT_EQ(set_home_dir(home_.c_str()), 0);
    ASSERT_EQ(engine_initialize(), 0);

    constexpr int THREADS = 6;
    std::vector<uint64_t> serials(THREADS);
    std::vector<std::string> outputs(THREADS);
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i)
        threads.emplace_back([&, i] {
            set_output_hook(capture);
            for (int round = 0; round < 5; ++round) {
                WorkspaceHandle_struct* wh = ORVIK_NewWorkspace(("w" + std::to_string(i)).c_str());
                ASSERT_NE(wh, nullptr) << get_thread_error();
                serials[i] = wh->info->serial;
                char name[1024];
                EXPECT_STREQ(get_workspace_name(wh, name), ("w" + std::to_string(i)).c_str());
                // Each thread compiles and runs in its own workspace; what a
                // run prints reaches its own thread's hook.
                const std::string text = "x = " + std::to_string(i) + "; print x;";
                ProgramHandle_struct* ph = ORVIK_CompileString(wh, text.c_str(), 0, 0);
                ASSERT_NE(ph, nullptr) << get_thread_error();
                EXPECT_EQ(ORVIK_Execute(ph), 0);
                ORVIK_FreeProgram(ph);
                ORVIK_FreeWorkspace(wh);
            }
            call_output_hook("done");
            outputs[i] = t_out;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<uint64_t>(serials.begin(), serials.end()).size(), size_t(THREADS));
    for (int i = 0; i < THREADS; ++i) {
        std::string expected;
        for (int round = 0; round < 5; ++round)
            expected += "       " + std::to_string(i) + ".0000000 \n";
        EXPECT_EQ(outputs[i], expected + "done");
    }
    EXPECT_EQ(get_thread_error(), 0);

    engine_shutdown();
    engine_global_teardown();
}

TEST_F(Lifecycle, ConsoleHooksOnTheStartingThreadOnly) {
    std::thread([] {
        engine_global_init();
        set_log_stream(nullptr);
        EXPECT_NE(get_output_hook(), nullptr);
        EXPECT_NE(get_error_hook(), nullptr);
        EXPECT_EQ(get_fmt_error_hook(), nullptr);
        HostHookSet console = get_thread_hooks();
        EXPECT_NE(console.line_input, nullptr);
        EXPECT_EQ(console.key, nullptr);
        std::thread([] { EXPECT_EQ(get_output_hook(), nullptr); }).join();
        // Removing the console output hook drops output; nothing restores it.
        set_output_hook(nullptr);
        engine_write_output("dropped\n");
        EXPECT_EQ(get_output_hook(), nullptr);
        engine_global_teardown();
    }).join();
}

TEST_F(Lifecycle, SecondInitializeFailsUntilShutdown) {
    std::string log = rt::own("init.log");
    unlink(log.c_str());
    ASSERT_EQ(set_log_file(log.c_str(), "w"), 0);
    ASSERT_EQ(set_home_dir(home_.c_str()), 0);
    ASSERT_EQ(engine_initialize(), 0);
    raise_global_interrupt();
    mkl::vmlSetMode(0);
    EXPECT_EQ(engine_initialize(), 482);
    EXPECT_EQ(get_thread_error(), 482);
    // Its first steps ran again all the same.
    EXPECT_EQ(get_stop_flag(), 0);
    EXPECT_EQ(mkl::vmlGetMode(), mkl::VML_ERRMODE_IGNORE);
    engine_shutdown();
    engine_shutdown(); // without an engine: nothing
    EXPECT_EQ(engine_initialize(), 0);
    engine_shutdown();

    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Starting system logging"), std::string::npos);
    EXPECT_NE(text.find(" 0482 ORVIK Engine already initialized :\n"), std::string::npos) << text;
    set_log_file(nullptr, nullptr);
}

TEST_F(Lifecycle, RuntimeLibraryChecks) {
    std::string bad = rt::own("badhome");
    mkdir(bad.c_str(), 0755);
    std::string lib = bad + "/liborvik.so";
    struct Case {
        const char* what;
        std::function<void()> make;
        int error;
    };
    const std::vector<Case> cases = {
        {"missing",
         [&] {
             unlink(lib.c_str());
             rmdir(lib.c_str());
         },
         488},
        {"directory",
         [&] {
             unlink(lib.c_str());
             mkdir(lib.c_str(), 0755);
         },
         85},
        {"no execute bit",
         [&] {
             rmdir(lib.c_str());
             rt::write_file(lib, "x");
             chmod(lib.c_str(), 0644);
         },
         489},
    };
    // Backslashes in the home directory become slashes, and a '/' is added.
    std::string written = bad;
    for (auto& c : written)
        if (c == '/') c = '\\';
    ASSERT_EQ(set_home_dir(written.c_str()), 0);
    char home[1024];
    EXPECT_EQ(std::string(get_home_dir(home)), bad + "/");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_EQ(engine_initialize(), c.error);
        EXPECT_EQ(get_thread_error(), c.error);
        EXPECT_EQ(engine_is_initialized(), 0);
    }
}

TEST_F(Lifecycle, HomeFromEnvironmentOrNone) {
    // The home-set flag is process-wide, so this runs in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            set_log_stream(nullptr);
            set_home_env_name("ORVIK_T_NO_SUCH_HOME");
            unsetenv("ORVIK_T_NO_SUCH_HOME");
            int none = engine_initialize();
            setenv("ORVIK_T_NO_SUCH_HOME", home_.c_str(), 1);
            int found = engine_initialize();
            char home[1024];
            bool slash = std::string(get_home_dir(home)) == home_ + "/";
            exit(none == 483 && found == 0 && slash ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(HomeAndSystemValues, TooLongAndNamedValues) {
    rt::quiet_process();
    std::string long_path(1024, 'a');
    char before[1024], after[1024];
    get_home_dir(before);
    EXPECT_EQ(set_home_dir(long_path.c_str()), 486);
    EXPECT_STREQ(get_home_dir(after), before);
    EXPECT_EQ(set_home_env_name(std::string(128, 'N').c_str()), 486);

    char value[1100];
    struct {
        const char* name;
        int result;
        const char* value;
    } cases[] = {
        {"kernel_version", 0, "26.1.4"}, {"KERNEL_RELEASE", 0, "26.1.4"},
        {"Kernel_Type", 0, "0"},         {"", 472, nullptr},
        {nullptr, 471, nullptr},         {"NO_SUCH_VALUE", 470, nullptr},
    };
    for (const auto& c : cases) {
        strcpy(value, "untouched");
        set_thread_error(0);
        EXPECT_EQ(get_system_value(value, c.name), c.result);
        EXPECT_EQ(get_thread_error(), c.result);
        EXPECT_STREQ(value, c.value ? c.value : "untouched");
    }
    char env_name[128];
    get_home_env_name(env_name);
    std::string lower = env_name;
    for (auto& ch : lower) ch = static_cast<char>(tolower(ch));
    EXPECT_EQ(get_system_value(value, lower.c_str()), 0);
    EXPECT_STREQ(value, get_home_dir(after));
}
} // namespace

namespace {
TEST(NumericModes, ThreadCountAndVectorMathMode) {
    int before = mkl::mkl_get_max_threads();
    mkl::mkl_set_num_threads(2);
    EXPECT_EQ(mkl::mkl_get_max_threads(), 2);
    mkl::mkl_set_num_threads(0); // ignored
    EXPECT_EQ(mkl::mkl_get_max_threads(), 2);
    mkl::mkl_set_num_threads(before);

    unsigned old = mkl::vmlSetMode(0x3);
    EXPECT_EQ(mkl::vmlSetMode(old), 0x3u);
    EXPECT_EQ(mkl::vmlGetMode(), old);
}
} // namespace

namespace {
// A host that made a workspace is not ended by a write past the file size
// limit: the write fails with EFBIG for the writer to report. A program the
// host starts afterwards gets the signal's default back.
TEST(FileSizeLimit, AWritePastItFailsInsteadOfEndingTheHost) {
    rt::quiet_process();
    rt::use_config("");
    WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("fsize");
    ASSERT_NE(wh, nullptr);
    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &now), 0);
    EXPECT_NE(now.sa_handler, SIG_DFL);
    EXPECT_NE(now.sa_handler, SIG_IGN);
    const std::string path =
        std::string(ORVIK_TEST_BINARY_DIR) + "/fsize_" + std::to_string(getpid());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit r{};
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &r);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char> block(8192, 'x');
        const ssize_t w1 = write(fd, block.data(), block.size()); // short: 4096
        const ssize_t w2 = write(fd, block.data(), block.size()); // EFBIG
        const int err = errno;
        // The second write failed with EFBIG; the program exec'd next shows
        // the default back: it is ended by the signal.
        if (!(w1 == 4096 && w2 == -1 && err == EFBIG)) _exit(1);
        execl("/bin/sh", "sh", "-c", "exec head -c 8192 /dev/zero >> \"$0\"", path.c_str(),
              static_cast<char*>(nullptr));
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    unlink(path.c_str());
    ORVIK_FreeWorkspace(wh);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
}
} // namespace
