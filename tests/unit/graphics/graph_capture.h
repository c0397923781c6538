// A capture host for the graph commands: every host operation deep-copies
// what it is handed (as a real host must, the engine frees its records as
// soon as the call returns) and answers with a status the test chose. The
// fixture runs Orvik programs in a workspace that holds the standard
// library's plot structures.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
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

namespace capture {

// The vectors are what a test should read. c is a plain copy of the engine's record, and its data
// pointers still hold the engine's addresses, which must not be followed once the host call has
// returned.
struct Curve {
    qwtCurve c{};
    std::vector<double> x, y, z, v;
    std::vector<std::string> x_labels, y_labels;
};

// op is "show" or "add", after the host operation that received the record. Array contents are in
// the vectors; the matching pointers in g are null.
struct Graph {
    std::string op;
    qwtGraph g{};
    std::vector<Curve> curves;
    std::vector<qwtCurve> attributes;
    std::vector<std::string> z_colors;
    std::vector<double> z_levels;
};

struct Annotation {
    plotAnnotation a{};
    std::vector<std::string> texts;
    // Stays empty when the engine passed no such array, so a size of 0 beside a positive a.count
    // means a null pointer.
    std::vector<plotPoint> starts, ends;
};

struct Save {
    std::string file;
    int units;
    int dpi;
    // Named by place in the size argument, in the order the host receives them: plotSave with 4|6
    // arrives as second 6, first 4.
    double second, first;
};

struct Message {
    int number;
    uint32_t kind;
    std::string text;
};

// What the host received and what it answers.
struct State {
    // Held by the host operations while they record. The tests read the lists without it, after
    // run() has returned.
    std::mutex lock;
    std::vector<Graph> graphs;
    std::vector<Annotation> annotations;
    std::vector<Save> saves;
    std::vector<std::string> calls;
    // The answer of all operations but similar and prefs, which have their own. Zero is success; a
    // negative value becomes a positive error number in map_result.
    int status = 0;
    int similar = 0;
    int prefs_status = 0;
    // Stands in for a host filling a record from a profile. It is called only while prefs_status
    // is 0.
    std::function<void(qwtGraph*, const char*)> fill;
};

// The static inside an inline function is one object for the whole program, so the host operations
// and the tests share it across source files.
inline State& state() {
    static State s;
    return s;
}

inline std::vector<double> doubles(const void* p, uint64_t n) {
    const auto* d = static_cast<const double*>(p);
    // A null pointer gives an empty vector whatever the length says, so a test can tell an absent
    // array by empty().
    return d ? std::vector<double>(d, d + n) : std::vector<double>();
}

inline std::vector<std::string> labels(const void* p, uint64_t n) {
    std::vector<std::string> out;
    const auto* t = static_cast<char* const*>(p);
    // A null table yields no labels. A null entry is written as "(null)", because a std::string
    // must not be built from a null pointer.
    for (uint64_t i = 0; t && i < n; ++i) out.emplace_back(t[i] ? t[i] : "(null)");
    return out;
}

inline Graph copy_graph(const char* op, const qwtGraph* g) {
    Graph r;
    r.op = op;
    r.g = *g;
    for (int32_t i = 0; i < g->curveCount; ++i) {
        Curve c;
        c.c = g->curves[i];
        const qwtCurve& q = g->curves[i];
        // Contours and surfaces carry the first and last grid coordinate
        // only; their lengths count the grid.
        const bool grid = q.graphType == 3 || q.graphType == 7;
        if (grid) {
            c.x = doubles(q.xData, 2);
            c.y = doubles(q.yData, 2);
        } else if (q.useStringLabelsX)
            c.x_labels = labels(q.xData, q.xLength);
        else
            c.x = doubles(q.xData, q.xLength);
        // The empty branch keeps grids out of the reads below: yLength counts the grid lines, but
        // just two values are there, and reading yLength of them would run past the array.
        if (grid)
            ;
        else if (q.useStringLabelsY)
            c.y_labels = labels(q.yData, q.yLength);
        else
            c.y = doubles(q.yData, q.yLength);
        // z is read in full for grids as well: 12 values for a grid of 4 by 3.
        c.z = doubles(q.zData, q.zLength);
        c.v = doubles(q.vData, q.vLength);
        r.curves.push_back(std::move(c));
    }
    for (int32_t i = 0; i < g->curveAttributeCount; ++i)
        r.attributes.push_back(g->curveAttributes[i]);
    for (int32_t i = 0; i < g->zColorCount; ++i) r.z_colors.emplace_back(g->zColors[i]);
    // The pointer decides, not the count. When a plot asks for a number of levels, zLevelCount is
    // positive while zLevels is null.
    if (g->zLevels) r.z_levels = doubles(g->zLevels, uint64_t(g->zLevelCount));
    // The copy owns nothing of the engine's.
    r.g.curves = nullptr;
    r.g.curveAttributes = nullptr;
    r.g.zColors = nullptr;
    r.g.zLevels = nullptr;
    return r;
}

inline int show(qwtGraph* g) {
    State& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    // The graph is recorded even when the chosen status is a failure, so a test can check both
    // what was sent and how the engine took the answer.
    s.graphs.push_back(copy_graph("show", g));
    return s.status;
}

inline int add(qwtGraph* g) {
    State& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    s.graphs.push_back(copy_graph("add", g));
    return s.status;
}

inline int similar(qwtGraph*) {
    State& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    s.calls.push_back("similar");
    return s.similar;
}

inline int annotate(plotAnnotation* a) {
    State& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    Annotation r;
    r.a = *a;
    // count applies to all three arrays, but each is optional, hence the separate null tests.
    for (int32_t i = 0; i < a->count; ++i) {
        if (a->texts) r.texts.emplace_back(a->texts[i]);
        if (a->startPoints) r.starts.push_back(a->startPoints[i]);
        if (a->endPoints) r.ends.push_back(a->endPoints[i]);
    }
    r.a.texts = nullptr;
    r.a.startPoints = r.a.endPoints = nullptr;
    s.annotations.push_back(std::move(r));
    return s.status;
}

inline int save(const char* file, int units, int dpi, double second, double first) {
    State& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    s.saves.push_back({file, units, dpi, second, first});
    return s.status;
}

inline int prefs(qwtGraph* g, const char* profile, int) {
    State& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    s.calls.push_back(std::string("prefs ") + profile);
    // fill runs with the lock held. The mutex is not recursive, so a fill function must not call
    // anything that locks the state again.
    if (s.prefs_status == 0 && s.fill) s.fill(g, profile);
    return s.prefs_status;
}

inline int open_window() {
    State& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    s.calls.push_back("open");
    return s.status;
}

inline int close_all() {
    State& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    s.calls.push_back("close");
    return s.status;
}

// The terminal's mapping: the two warnings are posted and the command goes on.
inline int map_result(ExecContext_struct* ctx, int status) {
    if (status == -721 || status == -726) {
        // The number is posted with its sign turned, so -721 appears as warning 721 and the
        // program still ends with 0.
        post_runtime_error_kind2(ctx, nullptr, -status, nullptr, 0, 0, nullptr, 0, nullptr);
        return 0;
    }
    // The sign turns a host status into an error number, -723 into 723. Zero stays success, and a
    // positive status becomes negative, so it still counts as a failure.
    return -status;
}

inline void install() {
    // Starts from an all-zero table, so an operation not assigned below is null.
    GraphHostTable t{};
    t.show_graph = show;
    t.add_curves = add;
    t.similar_curve_count = similar;
    t.add_annotation = annotate;
    t.save_graph = save;
    t.apply_preferences = prefs;
    t.open_window = open_window;
    t.close_all = close_all;
    t.map_result = map_result;
    graph_host_install(&t);
}

// Clears the chosen answers as well as the captures. Called once for each test; run() uses
// reset_captures instead, which keeps the answers a test has just set.
inline void reset() {
    State& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    s.graphs.clear();
    s.annotations.clear();
    s.saves.clear();
    s.calls.clear();
    s.status = 0;
    s.similar = 0;
    s.prefs_status = 0;
    s.fill = nullptr;
}

inline std::string read_file(const std::string& path) {
    // A file that cannot be opened gives an empty string, not an error; definitions() checks for
    // that.
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Both belong to the thread a hook is called on. Output or messages raised on another thread would
// not show up in the test's own copy.
inline thread_local std::string t_out;
inline thread_local std::vector<Message> t_messages;

// A workspace with the plot structures of the standard library defined;
// run() compiles and runs a program after them.
class GraphTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TMPDIR", ORVIK_TEST_BINARY_DIR, 1);
        set_log_stream(nullptr);
        // The process id in the name keeps test programs that run at the same time out of each
        // other's directory.
        const std::string cfg =
            std::string(ORVIK_TEST_BINARY_DIR) + "/cfg." + std::to_string(getpid());
        mkdir(cfg.c_str(), 0755);
        std::ofstream(cfg + "/orvik.cfg") << "";
        setenv("ORVIK26_CFG", cfg.c_str(), 1);
        wh_ = ORVIK_NewWorkspace("graphs");
        ASSERT_NE(wh_, nullptr);
        // The hooks and the host have to be in place before the library is run below, or errors()
        // would have nothing to show when it fails.
        set_output_hook([](const char* t) { t_out += t; });
        set_error_hook([](const char*) {});
        set_fmt_error_hook([](const formatted_error* r) {
            t_messages.push_back({r->number, r->kind, r->text});
        });
        install();
        reset();
        const std::string library = definitions();
        // A fixture whose definitions() returns an empty string gets a workspace without the plot
        // structures; NoPlotDefinitions relies on this.
        if (!library.empty()) {
            ASSERT_EQ(run(library), 0) << errors();
        }
    }
    // The structure definitions the programs see: the standard library's
    // plot structures and commands.
    virtual std::string definitions() const {
        // Read once for the whole test program and reused by later tests; only the compiling is
        // repeated for each workspace.
        static const std::string library =
            read_file(std::string(ORVIK_TEST_SOURCE_DIR) + "/../../../stdlib/src/plot.src");
        EXPECT_FALSE(library.empty());
        return library;
    }
    void TearDown() override {
        // The host is taken out before the workspace goes, and the hooks after it, so text raised
        // while the workspace is freed still has somewhere to go.
        graph_host_install(nullptr);
        ORVIK_FreeWorkspace(wh_);
        set_output_hook(nullptr);
        set_error_hook(nullptr);
        set_fmt_error_hook(nullptr);
    }
    // 0 when the program ran; else the number of the error that stopped it
    // (-1 when it did not compile).
    int run(const std::string& text) {
        // What the previous run left is dropped here. A test has to read texts(), t_out and the
        // graphs before it calls run() again.
        t_out.clear();
        t_messages.clear();
        reset_captures();
        ProgramHandle_struct* ph = ORVIK_CompileString(wh_, text.c_str(), 0, 0);
        if (!ph) return -1;
        const int r = ORVIK_Execute(ph);
        ORVIK_FreeProgram(ph);
        if (r == 0) return 0;
        // The first message that is an error and has a number decides; warnings posted earlier are
        // passed over. Without such a message the engine's own return code is given.
        for (const Message& m : t_messages)
            if (m.kind == ERROR_KIND_ERROR && m.number != 0) return m.number;
        return r;
    }
    static void reset_captures() {
        State& s = state();
        // Leaves status, similar, prefs_status and fill alone, so that a test can set them before
        // it calls run().
        std::lock_guard<std::mutex> l(s.lock);
        s.graphs.clear();
        s.annotations.clear();
        s.saves.clear();
        s.calls.clear();
    }
    // The texts of the messages of one kind, in order.
    static std::vector<std::string> texts(uint32_t kind) {
        std::vector<std::string> out;
        for (const Message& m : t_messages)
            if (m.kind == kind) out.push_back(m.text);
        return out;
    }
    static std::string errors() {
        std::string out;
        for (const Message& m : t_messages) out += std::to_string(m.number) + " " + m.text + "\n";
        return out;
    }
    static std::vector<Graph>& graphs() { return state().graphs; }
    static const Graph& only_graph() {
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. The test
        // goes on after a wrong count, with an empty graph if there was none.
        EXPECT_EQ(state().graphs.size(), 1u);
        static Graph none;
        // The reference points into the captured list and ends with the next run(). A test that
        // needs two graphs has to copy the first.
        return state().graphs.empty() ? none : state().graphs[0];
    }

    WorkspaceHandle_struct* wh_ = nullptr;
};

using D = std::vector<double>;
using S = std::vector<std::string>;

} // namespace capture
