// The engine log's line forms and switches, the per-thread error slot, and
// the missing-value test.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>

#include "enorvik.h"
#include "error_text.h"
#include "runtime_env.h"

namespace {
thread_local std::string t_hooked;
thread_local int t_hook_calls = 0;
void capture(const char* text) {
    t_hooked += text;
    ++t_hook_calls;
}

// Runs f with the log stream pointed at a memory buffer; returns what it got.
template <class F> std::string logged(F f) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* mem = open_memstream(&buffer, &size);
    set_log_stream(mem);
    f();
    set_log_stream(nullptr);
    fclose(mem);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

class EngineLog : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::quiet_process();
        set_log_file(nullptr, nullptr);
        t_hooked.clear();
        t_hook_calls = 0;
        set_error_hook(capture);
    }
    void TearDown() override { set_error_hook(nullptr); }
};

TEST_F(EngineLog, LineForms) {
    const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)";
    // The hook hears the caller's text, not the line, ended as a line of
    // its own when the caller gave no line end.
    struct {
        int number;
        const char* text;
        std::string line;
        int hook_calls;
        std::string hooked;
    } cases[] = {
        {495, "detail", " 0495 Workspace inactive or corrupt : 'detail'\n", 1, "detail\n"},
        {30, nullptr, " 0030 Insufficient memory :\n", 0, ""},
        {0, "plain words", " plain words\n", 1, "plain words\n"},
        {0, nullptr, "\n", 0, ""},
        {0, "own line end\n", " own line end\n", 1, "own line end\n"},
        {502, "", " 0502 " + std::string(error_text(502)) + " : ''\n", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        t_hook_calls = 0;
        t_hooked.clear();
        std::string out = logged([&] { engine_log(c.number, c.text); });
        std::string escaped =
            std::regex_replace(c.line, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
        EXPECT_TRUE(std::regex_match(out, std::regex(stamp + escaped))) << out;
        EXPECT_EQ(t_hook_calls, c.hook_calls);
        EXPECT_EQ(t_hooked, c.hooked);
    }
}

TEST_F(EngineLog, FileAndStreamOff) {
    std::string good = rt::own("engine.log");
    unlink(good.c_str());
    ASSERT_EQ(set_log_file(good.c_str(), "w"), 0);
    char name[1024];
    EXPECT_EQ(std::string(get_log_file_name(name)), good);

    // A path in a directory that does not exist: 484, the old path stays.
    std::string bad = rt::own("no/such/dir/x.log");
    std::string out = logged([&] { EXPECT_EQ(set_log_file(bad.c_str(), "a"), 484); });
    ASSERT_GT(out.size(), 20u); // after the time stamp and its blank
    EXPECT_EQ(out.substr(20), "0484 Cannot open log file : '" + bad + "'\n");
    EXPECT_EQ(std::string(get_log_file_name(name)), good);

    engine_log(0, "to the file");
    std::ifstream in(good);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(" Starting system logging\n"), std::string::npos);
    EXPECT_NE(text.find(" 0484 Cannot open log file : '"), std::string::npos);
    EXPECT_NE(text.find(" to the file\n"), std::string::npos);

    // Both off: nothing is written, but the hook still hears the text.
    set_log_file(nullptr, "a");
    EXPECT_EQ(get_log_file_name(name), nullptr);
    set_log_stream(nullptr);
    EXPECT_EQ(get_log_stream(), nullptr);
    t_hooked.clear();
    engine_log(0, "only the hook");
    EXPECT_EQ(t_hooked, "only the hook\n");
    std::ifstream again(good);
    std::string after((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, text);
}

// The engine's own log has a name anyone can foresee in the shared temporary
// directory: a link planted there is not followed, a file planted by another
// user is not written, and the file the engine creates only its owner reads.
TEST_F(EngineLog, OwnLogIsPrivate) {
    const std::string dir = rt::own("mtrun");
    mkdir(dir.c_str(), 0755);
    setenv("TMPDIR", dir.c_str(), 1);
    const std::string log = dir + "/mtrun." + std::to_string(getpid()) + ".log";
    const std::string target = dir + "/target";
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    unlink(log.c_str());
    rt::write_file(target, "untouched\n");
    ASSERT_EQ(symlink(target.c_str(), log.c_str()), 0);
    engine_global_init();
    set_log_stream(nullptr);
    set_error_hook(capture);
    char name[1024];
    ASSERT_NE(get_log_file_name(name), nullptr);
    EXPECT_EQ(std::string(name), log);
    engine_log(0, "through the link");
    EXPECT_EQ(read(target), "untouched\n");

    unlink(log.c_str());
    engine_log(0, "first line");
    engine_log(0, "second line");
    struct stat st;
    ASSERT_EQ(lstat(log.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string text = read(log);
    EXPECT_NE(text.find(" first line\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" second line\n"), std::string::npos) << text;

    if (geteuid() == 0) {
        unlink(log.c_str());
        rt::write_file(log, "planted\n");
        ASSERT_EQ(chown(log.c_str(), 65534, 65534), 0);
        engine_log(0, "not for another user");
        EXPECT_EQ(read(log), "planted\n");
    }
    unlink(log.c_str());
    set_log_file(nullptr, nullptr);
    rt::quiet_process();
}

TEST(ThreadErrorSlot, PerThread) {
    std::thread([] {
        EXPECT_EQ(get_thread_error(), 0);
        EXPECT_EQ(set_thread_error(495), 0);
        EXPECT_EQ(set_thread_error(30), 495);
        std::thread([] { EXPECT_EQ(get_thread_error(), 0); }).join();
        engine_set_error(7);
        EXPECT_EQ(get_thread_error(), 7);
    }).join();
}

TEST(MissingValues, NanTestAndBase) {
    auto from_bits = [](uint64_t bits) {
        double x;
        memcpy(&x, &bits, sizeof x);
        return x;
    };
    struct {
        uint64_t bits;
        int nan;
    } cases[] = {
        {0x7FFFFFFF0000FFFFull, 1}, // the default missing value
        {0x7FF8000000000000ull, 1}, // quiet NaN
        {0xFFF8000000000000ull, 1}, // its negative
        {0x7FF0000000000000ull, 0}, // infinity
        {0x7FF0FFFFFFFFFFFFull, 0}, // a NaN with its top four mantissa bits clear
        {0x3FF0000000000000ull, 0}, // 1.0
    };
    for (const auto& c : cases) EXPECT_EQ(is_nan_value(from_bits(c.bits)), c.nan) << c.bits;
    double base = missing_value_base();
    uint64_t bits;
    memcpy(&bits, &base, sizeof bits);
    EXPECT_EQ(bits, 0x7FFFFFFF00000000ull);
}
} // namespace
