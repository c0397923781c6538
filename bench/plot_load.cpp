// Reading graph files and looking up colour palettes against their goals: a
// graph file of 10 graphs with 10^5 points each read, parsed and turned into
// graph records (goal 300 ms) by the graph file reader, and for comparison
// through QJsonDocument as before (the parse alone and the whole); a palette
// look-up after the first load, the result block built and freed (goal
// 10 µs). Each case repeats for at least half a second and prints its median
// against its goal.
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "canvasbase/graphicsutil.h"
#include "palettes/colorpalettestore.h"
#include "plotfile/graphjsonloader.h"
#include "median_time.h"

namespace {

// The median time of one call, printed against its goal.
double report(const char* name, double goalSeconds, int perRun, const std::function<void()>& work) {
    const MedianTime m = medianTime(work);
    const double each = m.seconds / perRun;
    std::printf("%-22s %11.6f ms   goal %8.3f ms   time/goal %.3f   (%zu runs)\n", name, each * 1e3,
                goalSeconds * 1e3, each / goalSeconds, m.runs);
    return each;
}

// Ten graphs of one curve each, 10^5 x and y values, as the writers emit them.
QByteArray graphFile() {
    QByteArray text = "{\"graphs\":[";
    for (int g = 0; g < 10; ++g) {
        text += g ? ",{" : "{";
        text += "\"bkgColor\":\"#ffffff\",\"curveCount\":1,\"curves\":[{\"graphType\":8,"
                "\"lineColor\":\"#0000ff\",\"x\":{\"data\":[";
        for (int i = 0; i < 100000; ++i) text += (i ? "," : "") + QByteArray::number(i);
        text += "],\"length\":100000},\"y\":{\"data\":[";
        for (int i = 0; i < 100000; ++i)
            text += (i ? "," : "") + QByteArray::number(0.001 * i * (g + 1), 'g', 17);
        text += "],\"length\":100000}}],\"scene\":{\"pairId\":1,\"position\":{\"h\":0.5,"
                "\"w\":0.5,\"x\":0,\"y\":0},\"zOrder\":1}}";
    }
    return text + "],\"version\":2}";
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString plot = scratch.path() + "/graphs.plot";
    {
        QFile f(plot);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(graphFile());
    }
    GraphJSONLoader loader(nullptr);
    // The file read into records, as the graphics page opens it.
    const double reader = report("plot_load", 0.300, 1, [&] {
        QByteArray bytes;
        QString error;
        if (!GraphJSONLoader::readFile(plot, &bytes, &error)) std::abort();
        GraphFileContents file = GraphJSONLoader::readGraphFile(bytes);
        if (!file.hasGraphs || file.graphs.size() != 10 ||
            file.graphs[9].first->curves[0].yLength != 100000)
            std::abort();
        for (const auto& p : file.graphs) GraphicsUtil::clearGraph(p.first);
    });
    // The same through QJsonDocument: its parse alone, and the whole.
    report("plot_load_qjson_parse", 0.300, 1, [&] {
        QFile f(plot);
        if (!f.open(QIODevice::ReadOnly)) std::abort();
        if (!QJsonDocument::fromJson(f.readAll()).isObject()) std::abort();
    });
    const double qjson = report("plot_load_qjson", 0.300, 1, [&] {
        QFile f(plot);
        if (!f.open(QIODevice::ReadOnly)) std::abort();
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
        const auto graphs = loader.readGraphs(doc.object().value("graphs").toArray(), 2);
        if (graphs.size() != 10 || graphs[9].first->curves[0].yLength != 100000) std::abort();
        for (const auto& p : graphs) GraphicsUtil::clearGraph(p.first);
    });
    std::printf("%-22s %.3f\n", "reader/qjson", reader / qjson);

    const QString palettes = scratch.path() + "/palettes";
    QDir().mkpath(palettes);
    {
        QFile f(palettes + "/p.json");
        if (!f.open(QIODevice::WriteOnly)) return 1;
        QByteArray text = "{";
        for (int p = 0; p < 50; ++p) {
            text += (p ? ",\"Palette" : "\"Palette") + QByteArray::number(p) +
                    "\":{\"type\":\"Sequential\"";
            for (int n = 3; n <= 12; ++n) {
                text += ",\"" + QByteArray::number(n) + "\":[";
                for (int i = 0; i < n; ++i) text += i ? ",\"rgb(1, 2, 3)\"" : "\"#102030\"";
                text += "]";
            }
            text += "}";
        }
        f.write(text + "}");
    }
    ovgraphics::ColorPaletteStore store;
    store.setPath(palettes.toLocal8Bit());
    void* block = nullptr;
    int count = 0;
    if (store.getPalette("palette1", 5, &block, &count, nullptr) != 0) return 1;
    free(block);
    const int calls = 10000;
    report("palette_lookup", 10e-6, calls, [&] {
        for (int i = 0; i < calls; ++i) {
            void* b = nullptr;
            int n = 0;
            char message[1024] = "";
            if (store.getPalette("Palette17_r", 8, &b, &n, message) != 0) std::abort();
            free(b);
        }
    });
    return 0;
}
