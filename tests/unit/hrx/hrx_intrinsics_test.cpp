// The old graph commands from Orvik programs in a workspace: _plotsurface2d
// hands its in-memory picture to the host as one curve of graph type 25 (a
// copy the host keeps; the engine frees its own), a picture written to a
// file leaves an empty one, a refused picture is error 463; and two thread
// blocks drawing at once each write a whole picture.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_global.h"
#include "enorvik.h"
#include "errors.h"
#include "graph_host.h"
#include "graph_records.h"
#include "hooks.h"
#include "hrx_picture.h"

namespace {

struct Handed {
    int graph_type = -1;
    int curves = -1;
    uint64_t words = 0;
    bool has_data = false;
    std::string bytes;
};

std::mutex g_lock;
std::vector<Handed> g_handed;
int g_status = 0;
std::vector<int> g_errors;

int show(qwtGraph* g) {
    std::lock_guard<std::mutex> l(g_lock);
    Handed h;
    h.curves = g->curveCount;
    if (g->curveCount > 0) {
        h.graph_type = g->curves[0].graphType;
        h.words = g->curves[0].xLength;
        h.has_data = g->curves[0].xData != nullptr;
        if (h.has_data)
            h.bytes.assign(static_cast<const char*>(g->curves[0].xData), size_t(h.words) * 8);
    }
    g_handed.push_back(h);
    return g_status;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class OldGraphs : public ::testing::Test {
  protected:
    std::string dir = test_scratch::fresh_dir("hrx_programs").string();
    WorkspaceHandle_struct* ws = nullptr;

    void SetUp() override {
        setenv("TMPDIR", ORVIK_TEST_BINARY_DIR, 1);
        const std::string cfg = dir + "/cfg";
        mkdir(cfg.c_str(), 0755);
        std::ofstream(cfg + "/orvik.cfg") << "";
        setenv("ORVIK26_CFG", cfg.c_str(), 1);
        set_home_dir(HRX_FONT_DIR);
        ws = ORVIK_NewWorkspace("hrx");
        ASSERT_NE(ws, nullptr);
        set_output_hook([](const char*) {});
        set_error_hook([](const char*) {});
        set_fmt_error_hook([](const formatted_error* r) {
            if (r->kind == ERROR_KIND_ERROR && r->number) g_errors.push_back(r->number);
        });
        GraphHostTable t{};
        t.show_graph = show;
        graph_host_install(&t);
        g_handed.clear();
        g_errors.clear();
        g_status = 0;
    }

    void TearDown() override {
        graph_host_install(nullptr);
        ORVIK_FreeWorkspace(ws);
        set_output_hook(nullptr);
        set_error_hook(nullptr);
        set_fmt_error_hook(nullptr);
    }

    // The settings of the language tests with the font directory of the
    // build, then the program.
    int run(const std::string& program) {
        const std::string settings =
            slurp(std::string(ORVIK_TEST_SOURCE_DIR) + "/../../lang/hrx/hrx_settings.inc");
        const std::string text =
            settings + "sFontDir = \"" + HRX_FONT_DIR + "\";\n" + program + "\n";
        ProgramHandle_struct* ph = ORVIK_CompileString(ws, text.c_str(), 0, 0);
        if (!ph) return -1;
        const int r = ORVIK_Execute(ph);
        ORVIK_FreeProgram(ph);
        if (r == 0) return 0;
        return g_errors.empty() ? r : g_errors.back();
    }

    // One cell through _plotsurface2d, its settings those of hrx_surface.
    static std::string surface_picture(const std::string& file) {
        return "sFile = \"" + file +
               "\"; sHeightColours = 0~4; sAxes = 0|0|0; sNumbers = 0|0|0;\n"
               "_plotsurface2d(1~2|3~4, 2, 2, 0|1|1|0|1|0|1|1|0|1|0|1|4, 1|1|0.5, 3|0.5|1|10,\n"
               "    sTitle, sXLabel, sYLabel, sZLabel, sFile, sFonts, sFontCount, sFontMem,\n"
               "    sBorder, s3dBox, sAxes, sXFormat, sYFormat, sZFormat, sMsgTexts, sMsgTable,\n"
               "    sMsgCount, sLabelSize, sNumberSize, sTitleSize, sPage, sPageOffset,\n"
               "    sAxisLengths, sOrigin, sPortrait, sHidden, sTickDir, sColours, sSymTable,\n"
               "    sSymCount, sSym3, sSym3Count, sLines, sLineCount, sLines3, sLines3Count,\n"
               "    sArrows, sArrowCount, sArrows3, sArrows3Count, sDate, sNumbers, sLegend,\n"
               "    sLegendTexts, sHeightColours, sHeightCount, sProgress, sAppend, sMargins,\n"
               "    sBlank, sBlankCount, sClip, sFontDir);\n";
    }

    // The events of picture bytes, read by the independent reader.
    Events decode(const std::string& bytes) {
        const std::string path = dir + "/handed.wqm";
        std::ofstream(path, std::ios::binary) << bytes;
        const std::string command =
            "/usr/bin/python3 " + std::string(ORVIK_TEST_SOURCE_DIR) + "/wqm_decode.py " + path;
        Events lines;
        FILE* p = popen(command.c_str(), "r");
        char line[256];
        while (p && fgets(line, sizeof line, p)) {
            std::string l = line;
            if (!l.empty() && l.back() == '\n') l.pop_back();
            if (l.rfind("move", 0) == 0 || l.rfind("draw", 0) == 0) lines.push_back(l);
        }
        if (p) pclose(p);
        return lines;
    }
};

TEST_F(OldGraphs, SurfacePictureGoesToTheHost) {
    ASSERT_EQ(run(surface_picture("notek") + surface_picture("NoTek")), 0);
    ASSERT_EQ(g_handed.size(), 2u);
    for (const Handed& h : g_handed) {
        EXPECT_EQ(h.curves, 1);
        EXPECT_EQ(h.graph_type, 25);
        ASSERT_TRUE(h.has_data);
        EXPECT_GT(h.words, 2u);
        // One cell: a move and the cell's four edges, as two polylines.
        const Events e = decode(h.bytes);
        EXPECT_EQ(e.size(), 6u);
    }
    EXPECT_EQ(g_handed[0].bytes, g_handed[1].bytes);
}

TEST_F(OldGraphs, SurfacePictureWrittenToAFileHandsAnEmptyOne) {
    const std::string file = dir + "/surface.wqm";
    ASSERT_EQ(run(surface_picture(file)), 0);
    ASSERT_EQ(g_handed.size(), 1u);
    EXPECT_EQ(g_handed[0].graph_type, 25);
    EXPECT_FALSE(g_handed[0].has_data);
    EXPECT_EQ(g_handed[0].words, 0u);
    std::ifstream written(file);
    EXPECT_TRUE(written.good());
}

// A picture that fails while it is drawn (a symbol file missing in its font
// folder, a height colour beyond 0xFFFFFF) is a graph failure, and the host
// is handed nothing.
TEST_F(OldGraphs, FailedSurfacePictureReachesNoHost) {
    for (const char* setting : {"sFontDir = \"nowhere/\";\n", "sHeightColours = 0~16777216;\n"}) {
        g_handed.clear();
        const std::string program = surface_picture("notek");
        const size_t call = program.find("_plotsurface2d");
        EXPECT_EQ(run(program.substr(0, call) + setting + program.substr(call)), ERR_GRAPH_FAILURE)
            << setting;
        EXPECT_TRUE(g_handed.empty()) << setting;
    }
}

TEST_F(OldGraphs, HostRefusalIsAGraphFailure) {
    g_status = -721;
    EXPECT_EQ(run(surface_picture("notek")), ERR_GRAPH_FAILURE);
    EXPECT_EQ(g_handed.size(), 1u);
}

// The layer's state is process-wide: one lock serialises the pictures of
// threads drawing at once, so that each file holds a whole picture.
TEST_F(OldGraphs, ThreadBlocksDrawWholePictures) {
    const std::string a = dir + "/a.wqm", b = dir + "/b.wqm";
    const std::string draw = "x = seqa(0, 1, 11); y = x ~ (10 - x);\n"
                             "sStyles = (0~0~6~1~0~0) | (0~0~6~2~0~0);\n";
    // hrx_xy with the file name as an argument, so that the threads share
    // no global they write.
    const std::string settings =
        slurp(std::string(ORVIK_TEST_SOURCE_DIR) + "/../../lang/hrx/hrx_settings.inc");
    const size_t from = settings.find("proc 0 = hrx_xy(");
    std::string proc = settings.substr(from, settings.find("endp;", from) + 5 - from);
    proc.replace(0, proc.find(')') + 1, "proc 0 = xy_to(name, x, y, c, p, fx, fy)");
    proc.replace(proc.find("sFile"), 5, "name");
    const std::string program = proc + "\n" + draw + "for i(1, 20, 1);\n" +
                                "threadbegin; xy_to(\"" + a +
                                "\", x, y, 2, 11, 0, 1); threadend;\n"
                                "threadbegin; xy_to(\"" +
                                b +
                                "\", x, y, 2, 11, 0, 1); threadend;\n"
                                "threadjoin;\nendfor;\n";
    ASSERT_EQ(run(program), 0);
    const Events whole = decode(slurp(a));
    EXPECT_GT(whole.size(), 20u);
    EXPECT_EQ(decode(slurp(b)), whole);
}

} // namespace
