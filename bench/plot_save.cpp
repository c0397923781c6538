// Saving and reopening a canvas against its goals: a graph container of 10
// graphs with 10^5 points each written as a graph file (goal 1 s), and that
// file read back into a new container, graphs placed (goal 1 s). The graphs
// are pictures, each carrying a second curve of 10^5 x and y values (the
// picture window draws only its first curve; the file holds every curve).
// Each case repeats for at least half a second and prints its median against
// its goal.
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "container/graphicscontainer.h"
#include "canvas/ovgraphicsview.h"
#include "graph_records.h"
#include "median_time.h"

namespace {

void report(const char* name, double goalSeconds, const std::function<void()>& work) {
    const MedianTime m = medianTime(work);
    std::printf("%-22s %11.3f ms   goal %8.3f ms   time/goal %.3f   (%zu runs)\n", name,
                m.seconds * 1e3, goalSeconds * 1e3, m.seconds / goalSeconds, m.runs);
}

constexpr int points = 100000;

struct Graph {
    qwtGraph graph{};
    qwtCurve curves[2]{};
    std::vector<double> x, y;
    explicit Graph(int k) : x(points), y(points) {
        for (int i = 0; i < points; ++i) {
            x[i] = i;
            y[i] = 0.001 * i * (k + 1);
        }
        curves[0].graphType = GRAPH_SURFACE_2D;
        curves[1].graphType = GRAPH_SURFACE_2D;
        curves[1].xLength = curves[1].yLength = points;
        curves[1].xData = x.data();
        curves[1].yData = y.data();
        graph.curves = curves;
        graph.curveCount = 2;
        graph.layoutMode = 1;
        graph.layoutX = 0.2 * (k % 5);
        graph.layoutY = 0.5 * (k / 5);
        graph.layoutWidth = 0.2;
        graph.layoutHeight = 0.5;
    }
};

QJsonObject readDocument(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) std::abort();
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString plot = scratch.path() + "/canvas.plot";
    GraphicsContainer source;
    source.resize(1600, 900);
    std::vector<Graph> graphs;
    graphs.reserve(10);
    for (int k = 0; k < 10; ++k) {
        graphs.emplace_back(k);
        if (!source.addGraph(&graphs.back().graph)) return 1;
    }
    report("plot_save", 1.0, [&] {
        if (!source.saveToPlot(plot).isEmpty()) std::abort();
    });
    report("plot_reopen", 1.0, [&] {
        GraphicsContainer reopened;
        reopened.resize(1600, 900);
        reopened.readJson(readDocument(plot));
        if (!reopened.view() || reopened.view()->proxyItems(OVProxyWidget::GraphItem).size() != 10)
            std::abort();
    });
    return 0;
}
