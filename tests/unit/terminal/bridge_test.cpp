// The terminal's helpers that start other programs or write files for
// others: the old-format graph viewer and browse's editor (argument vectors,
// no shell between), the graph forwards to the graphics library, the
// wildcard match of browse, and the JSON strings of the profile.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "browse.h"
#include "enorvik.h"
#include "errors.h"
#include "exec_context.h"
#include "hooks.h"
#include "graphics_bridge.h"
#include "ovgraphics.h"
#include "profile_json.h"

// The sizes the save forward hands over, taken on their way to the graphics
// library, which then answers as it would.
namespace {
double g_saved_width = 0, g_saved_height = 0;
}

extern "C" int GUI_SaveLastGraph(const char* file, int unit, int dpi, double width, double height) {
    g_saved_width = width;
    g_saved_height = height;
    using Save = int (*)(const char*, int, int, double, double);
    auto library = reinterpret_cast<Save>(dlsym(RTLD_NEXT, "GUI_SaveLastGraph"));
    return library ? library(file, unit, dpi, width, height) : 0;
}

namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A directory with a program that writes its arguments, one a line, to
// args.txt beside itself.
class Recorder : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::string(ORVIK_TEST_BINARY_DIR) + "/bridge." + std::to_string(getpid());
        mkdir(dir_.c_str(), 0755);
        write_recorder("rec");
        unlink((dir_ + "/args.txt").c_str());
        unlink((dir_ + "/pwned").c_str());
    }
    void write_recorder(const std::string& name) {
        const std::string path = dir_ + "/" + name;
        std::ofstream f(path);
        f << "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname "
             "\"$0\")/args.txt\"\n";
        f.close();
        chmod(path.c_str(), 0755);
    }
    std::string args() { return slurp(dir_ + "/args.txt"); }
    std::string dir_;
};

TEST_F(Recorder, OldGraphicViewerGetsTheFileAsOneArgument) {
    char saved[1024];
    get_home_dir(saved);
    ASSERT_EQ(set_home_dir((dir_ + "/").c_str()), 0);
    const std::string hostile = "graph $(touch " + dir_ + "/pwned); x.hrx";
    const struct {
        std::string viewer, program;
    } cases[] = {
        {"rec s", dir_ + "/rec\n"},         // a bare name from the home directory, " s" dropped
        {dir_ + "/rec m", dir_ + "/rec\n"}, // a path as it stands, " m" dropped
        // Options of the viewer are its own words, before the file.
        {dir_ + "/rec -x  $(id) m", dir_ + "/rec\n-x\n$(id)\n"},
        {"rec -geometry 80x24 s", dir_ + "/rec\n-geometry\n80x24\n"},
    };
    for (const auto& c : cases) {
        unlink((dir_ + "/args.txt").c_str());
        EXPECT_EQ(show_old_graphic(hostile.c_str(), c.viewer.c_str()), 0) << c.viewer;
        EXPECT_EQ(args(), c.program + hostile + "\n") << c.viewer;
    }
    EXPECT_NE(access((dir_ + "/pwned").c_str(), F_OK), 0);
    // A viewer that cannot be started is reported, not taken for success.
    EXPECT_EQ(show_old_graphic("x.hrx", (dir_ + "/missing").c_str()), 1);
    EXPECT_EQ(show_old_graphic("x.hrx", std::string(2047, 'v').c_str()), 1);
    set_home_dir(saved);
}

TEST(OldGraphicProgram, NoViewerNameStartsTheViewerBesideThePrograms) {
    const std::string home = "/home/orvik/", programs = "/opt/orvik/bin/";
    using Words = std::vector<std::string>;
    const struct {
        std::string command;
        Words words;
    } cases[] = {
        {"", {"/opt/orvik/bin/wqmview"}},  // no viewer: wqmview beside the programs
        {"v", {"/opt/orvik/bin/wqmview"}}, // fewer than two characters: the same
        {"rec s", {"/home/orvik/rec"}},    // a bare name from the home directory
        {"/usr/bin/rec m", {"/usr/bin/rec"}},
        {"/usr/bin/rec -x m", {"/usr/bin/rec", "-x"}},
        {"rec -a b", {"/home/orvik/rec", "-a", "b"}},
        // A path among the options only: the program is looked up as named.
        {"rec -o /tmp/x", {"rec", "-o", "/tmp/x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(old_graphic_arguments(c.command, home, programs), c.words) << c.command;
}

TEST_F(Recorder, EditorGetsTheFileAsOneArgument) {
    using Args = std::vector<std::string>;
    EXPECT_EQ(editor_arguments("vi", "a b.ov", 12), (Args{"vi", "-c", "12", "a b.ov"}));
    EXPECT_EQ(editor_arguments("emacs -nw", "f;rm x", 12), (Args{"emacs", "-nw", "f;rm x"}));
    const std::string hostile = "lib $(touch " + dir_ + "/pwned) `id`.src";
    edit_source_file((dir_ + "/rec").c_str(), hostile.c_str(), 3);
    EXPECT_EQ(args(), dir_ + "/rec\n" + hostile + "\n");
    EXPECT_NE(access((dir_ + "/pwned").c_str(), F_OK), 0);
    EXPECT_EQ(edit_source_file("", "x", 1), -1);
}

TEST_F(Recorder, ClsRunsClearAndCsrtypeAnswersOne) {
    write_recorder("clear");
    const char* saved = getenv("PATH");
    const std::string path = saved ? saved : "";
    setenv("PATH", (dir_ + ":" + path).c_str(), 1);
    clear_terminal_screen();
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(args(), dir_ + "/clear\n");
    for (int mode : {0, 1, 2, 99}) EXPECT_EQ(terminal_cursor_type(mode), 1);
}

TEST(GraphicsBridge, GraphResultsBecomeEngineResults) {
    ExecContext_struct* ctx =
        static_cast<ExecContext_struct*>(calloc(1, sizeof(ExecContext_struct)));
    ctx->line = 7;
    static std::vector<int> posted;
    posted.clear();
    set_fmt_error_hook([](const formatted_error* r) { posted.push_back(r->number); });
    EXPECT_EQ(map_graph_result(ctx, 0), 0);
    // The two warnings let the command carry on.
    EXPECT_EQ(map_graph_result(ctx, -721), 0);
    EXPECT_EQ(map_graph_result(ctx, -726), 0);
    EXPECT_EQ(map_graph_result(ctx, -723), 723);
    EXPECT_EQ(map_graph_result(ctx, -724), 724);
    set_fmt_error_hook(nullptr);
    EXPECT_EQ(posted, (std::vector<int>{721, 726}));
    free(ctx);
}

// The test process never initialises the graphics library, as a terminal
// program started without a screen: every graph forward answers -721.
TEST(GraphicsBridge, GraphForwardsAnswerUninitialised) {
    char graph[64] = {};
    const struct {
        const char* forward;
        int result;
    } cases[] = {
        {"gui_getPlotDefaults", gui_getPlotDefaults(graph, "xy", 0)},
        {"gui_requestNewGraphTab", gui_requestNewGraphTab()},
        {"gui_requestCloseAllGraphs", gui_requestCloseAllGraphs()},
        {"gui_requestAddCurves", gui_requestAddCurves(graph)},
        {"gui_requestGraph", gui_requestGraph(graph)},
        {"gui_similarGraphCount", gui_similarGraphCount(graph)},
        {"gui_requestAddAnnotation", gui_requestAddAnnotation(graph)},
        {"gui_requestSaveGraph", gui_requestSaveGraph("g.png", 1, 96, 4, 6)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, GUI_NOT_INITIALISED) << c.forward;
    // plotsave {6, 4}: the command hands over (4, 6); the library gets width
    // 6 and height 4.
    EXPECT_EQ(g_saved_width, 6);
    EXPECT_EQ(g_saved_height, 4);
    // The console callbacks answer for themselves.
    EXPECT_EQ(gui_dosWinOpen(), 1);
    gui_dosWinCloseAll();
    for (int type : {0, 1, 7}) EXPECT_EQ(gui_setCursorType(type), 1);

    // Through the result mapping the answer is the 721 warning, and the
    // command carries on.
    ExecContext_struct* ctx =
        static_cast<ExecContext_struct*>(calloc(1, sizeof(ExecContext_struct)));
    static std::vector<int> posted;
    posted.clear();
    set_fmt_error_hook([](const formatted_error* r) { posted.push_back(r->number); });
    EXPECT_EQ(map_graph_result(ctx, gui_requestGraph(graph)), 0);
    EXPECT_EQ(map_graph_result(ctx, gui_requestAddCurves(graph)), 0);
    set_fmt_error_hook(nullptr);
    EXPECT_EQ(posted, (std::vector<int>{721, 721}));
    free(ctx);
}

TEST(Browse, WildcardsIgnoreCaseAndEscape) {
    const struct {
        const char *pattern, *text;
        int match;
    } cases[] = {
        {"ols*", "olsqr", 1}, {"OLS*", "olsqr", 1}, {"ols?", "olsq", 1}, {"ols?", "ols", 0},
        {"*", "", 1},         {"a*b", "ab", 1},     {"a*b", "axxb", 1},  {"a*b", "axxbc", 0},
        {"*?", "", 0},        {"*?", "x", 1},       {"\\*x", "*x", 1},   {"\\*x", "ax", 0},
        {"a\\?", "a?", 1},    {"a\\?", "ab", 0},    {"abc**", "abc", 1}, {"abc", "abcd", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(match_wildcard(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
    EXPECT_EQ(trim_copy("  name \t"), "name");
    EXPECT_EQ(trim_copy(" \t "), "");
}

TEST(ProfileJson, StringsEscapeQuotesBackslashesAndControlCharacters) {
    // (The other control characters as \u escapes, which JSON readers take
    // back as the same bytes; every byte from the blank on as it stands when
    // it belongs to well-formed UTF-8, else each longest broken beginning of
    // a sequence as one U+FFFD.)
    const struct {
        const char* text;
        const char* json;
    } cases[] = {
        {"a\"b\\c\td\ne\rf/g", "\"a\\\"b\\\\c\\td\\ne\\rf/g\""},
        {"g\x01h\x1f\x1b[0m\b\f", "\"g\\u0001h\\u001f\\u001b[0m\\u0008\\u000c\""},
        {" ~\x7f\xc3\xa9", "\" ~\x7f\xc3\xa9\""},
        {"\xff", "\"\\ufffd\""},
        {"a\xe2\x82z\xe2\x82\xac", "\"a\\ufffdz\xe2\x82\xac\""},
        {"\xed\xa0\x80\xc0\xaf", "\"\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\""},
    };
    for (const auto& c : cases) {
        char* text = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&text, &size);
        json_write_string(f, c.text);
        fclose(f);
        EXPECT_EQ(std::string(text, size), c.json) << c.text;
        free(text);
    }
}

} // namespace
