// Times the engine's side of __plotxy: argument checks, the transposes into
// the data block, the wiring of four curves and the hand-off to a host that
// only reads the record (it sums every value the curves point to), for x of
// n x 1 and y of n x 4 with n = 10^6 and 10^7. Beside it, in the same run,
// one memcpy of the same doubles (5 n) into fresh memory. Prints "NAME SECONDS" lines: the
// medians of five runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "enorvik.h"
#include "engine_global.h"
#include "graph_host.h"
#include "hooks.h"

namespace {

volatile double g_sink;

int read_record(qwtGraph* g) {
    double s = 0;
    for (int32_t i = 0; i < g->curveCount; ++i) {
        const qwtCurve& c = g->curves[i];
        const auto* x = static_cast<const double*>(c.xData);
        const auto* y = static_cast<const double*>(c.yData);
        for (uint64_t k = 0; k < c.xLength; ++k) s += x[k];
        for (uint64_t k = 0; k < c.yLength; ++k) s += y[k];
    }
    g_sink = s;
    return 0;
}

double seconds_of(const std::function<void()>& f) {
    std::vector<double> t;
    for (int r = 0; r < 5; ++r) {
        const auto a = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[2];
}

} // namespace

int main(int, char** argv) {
    engine_global_init();
    set_log_stream(nullptr);
    // The home is the program's own folder (build/bin, with orvik.cfg).
    std::string home = argv[0];
    home = home.substr(0, home.rfind('/') + 1);
    set_home_dir(home.c_str());
    if (engine_initialize() != 0) return 1;
    GraphHostTable host{};
    host.show_graph = read_record;
    graph_host_install(&host);
    WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("bench");
    if (!wh) return 1;
    for (const long n : {1000000L, 10000000L}) {
        const std::string setup =
            "x = seqa(1, 1, " + std::to_string(n) + "); y = rndu(" + std::to_string(n) + ", 4);";
        ProgramHandle_struct* ph = ORVIK_CompileString(wh, setup.c_str(), 0, 0);
        if (!ph || ORVIK_Execute(ph) != 0) return 1;
        ORVIK_FreeProgram(ph);
        ProgramHandle_struct* plot = ORVIK_CompileString(wh, "__plotxy(x, y);", 0, 0);
        if (!plot) return 1;
        const double engine = seconds_of([&] {
            if (ORVIK_Execute(plot) != 0) std::exit(1);
        });
        ORVIK_FreeProgram(plot);
        // The copy goes to fresh memory, as the engine's data block does.
        std::vector<double> from(size_t(5 * n), 1.0);
        const double copy = seconds_of([&] {
            auto* to = static_cast<double*>(std::malloc(from.size() * sizeof(double)));
            if (!to) std::exit(1);
            std::memcpy(to, from.data(), from.size() * sizeof(double));
            g_sink = to[size_t(n)];
            std::free(to);
        });
        const std::string tag = n == 1000000L ? "1e6" : "1e7";
        std::printf("plot_records_%s %.6f\nmemcpy_%s %.6f\n", tag.c_str(), engine, tag.c_str(),
                    copy);
    }
    ORVIK_FreeWorkspace(wh);
    return 0;
}
