// The chart_kinds benchmark's driver: graph records of a jittered scatter, of
// box plots in groups and of a contour grid made into a chart (loadGraph) and
// rendered into a 1280 x 960 PNG (QChartView::grab), timed from the record to
// the written file; for the scatter also a wheel-notch zoom and a pan, each
// with its repaint, in a plain view and antialiased as a chart window draws. Reads the data from
// the benchmark's binary files (little-endian doubles) so that the peers draw the same values.
//
//   bench_chart_kinds scatter DATA POINTS OUT.png REPEAT
//   bench_chart_kinds box DATA GROUPS VALUES OUT.png REPEAT
//   bench_chart_kinds contour DATA SIDE OUT.png REPEAT
// prints "seconds S" (the best of REPEAT renderings) and, for the scatter,
// "zoom S", "pan S", "zoom_aa S" and "pan_aa S".
#include <QtCharts/QChartView>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "charts/ovchart.h"
#include "graph_records.h"

namespace {

std::vector<double> readDoubles(const char* file, std::size_t count) {
    QFile data(QString::fromLocal8Bit(file));
    if (!data.open(QIODevice::ReadOnly) || std::size_t(data.size()) != count * 8) return {};
    const QByteArray raw = data.readAll();
    std::vector<double> values(count);
    std::memcpy(values.data(), raw.constData(), count * 8);
    return values;
}

void style(qwtCurve& c, const char* colour) {
    c.lineThick = 1;
    c.lineStyle = 1;
    c.lineSymbol = 0;
    c.symbolSize = 1;
    c.fillPattern = 1;
    c.fillOpacity = 100;
    std::snprintf(c.lineColor, sizeof c.lineColor, "%s", colour);
    std::snprintf(c.fillColor, sizeof c.fillColor, "%s", colour);
}

// Best of `repeat` timed calls.
double best(int repeat, const std::function<void()>& work) {
    double least = 1e30;
    for (int run = 0; run < repeat; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        least = std::min(least, timer.nsecsElapsed() / 1e9);
    }
    return least;
}

bool render(qwtGraph* graph, const char* out, OVChart** keep = nullptr,
            QtCharts::QChartView** keepView = nullptr) {
    auto* chart = new OVChart;
    auto* view = new QtCharts::QChartView(chart);
    view->resize(1280, 960);
    chart->loadGraph(graph);
    const bool ok = view->grab().save(QString::fromLocal8Bit(out));
    if (keep) {
        *keep = chart;
        *keepView = view;
    } else {
        delete view;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString(argv[1]) : QString();
    qwtGraph graph{};
    std::vector<qwtCurve> curves;
    std::vector<double> data;
    const char* out = nullptr;
    int repeat = 1;

    if (mode == "scatter" && argc == 6) {
        const std::size_t n = std::size_t(std::atol(argv[3]));
        data = readDoubles(argv[2], 2 * n);
        out = argv[4];
        repeat = std::atoi(argv[5]);
        curves.resize(1);
        qwtCurve& c = curves[0];
        c.graphType = GRAPH_SCATTER;
        c.groupId = 1;
        c.jitterRange = 0.25;
        c.xData = data.data();
        c.yData = data.data() + n;
        c.xLength = c.yLength = n;
        style(c, "#1f77b4");
    } else if (mode == "box" && argc == 7) {
        const int groups = std::atoi(argv[3]);
        const std::size_t n = std::size_t(std::atol(argv[4]));
        data = readDoubles(argv[2], std::size_t(groups) * n);
        out = argv[5];
        repeat = std::atoi(argv[6]);
        curves.resize(std::size_t(groups));
        for (int g = 0; g < groups; ++g) {
            qwtCurve& c = curves[std::size_t(g)];
            c.graphType = GRAPH_BOX;
            c.groupId = int16_t(2 * g);
            c.barWidth = 0.5;
            c.jitterRange = 0.5;
            c.yData = data.data() + std::size_t(g) * n;
            c.yLength = n;
            style(c, "#2ca02c");
        }
    } else if (mode == "contour" && argc == 6) {
        const std::size_t side = std::size_t(std::atol(argv[3]));
        data = readDoubles(argv[2], side * side);
        out = argv[4];
        repeat = std::atoi(argv[5]);
        static std::vector<double> xs, ys;
        xs.assign(side, 0.0);
        ys.assign(side, 0.0);
        xs[1] = ys[1] = 1.0;
        curves.resize(1);
        qwtCurve& c = curves[0];
        c.graphType = GRAPH_CONTOUR;
        c.xData = xs.data();
        c.yData = ys.data();
        c.xLength = c.yLength = side;
        c.zData = data.data();
        c.zLength = side * side;
        style(c, "#000000");
        graph.xAxis[0].rangeMax = graph.yAxis[0].rangeMax = 1.0;
        double lo = data[0], hi = data[0];
        for (double v : data) lo = std::min(lo, v), hi = std::max(hi, v);
        graph.zAxis.rangeMin = lo;
        graph.zAxis.rangeMax = hi;
        // Ten levels strictly inside the range.
        graph.zLevelCount = 10;
    } else {
        std::fprintf(stderr, "usage: %s scatter|box|contour DATA ... OUT.png REPEAT\n", argv[0]);
        return 2;
    }
    if (data.empty()) {
        std::fprintf(stderr, "chart_kinds: %s does not hold the values asked for\n", argv[2]);
        return 1;
    }
    graph.curves = curves.data();
    graph.curveCount = int(curves.size());

    bool ok = true;
    const double seconds = best(repeat, [&] { ok = ok && render(&graph, out); });
    if (!ok) {
        std::fprintf(stderr, "chart_kinds: could not write %s\n", out);
        return 1;
    }
    std::printf("seconds %.4f\n", seconds);
    if (mode != "scatter") return 0;

    // A wheel notch and a pan on the rendered scatter, each with the repaint
    // that shows it.
    OVChart* chart = nullptr;
    QtCharts::QChartView* view = nullptr;
    render(&graph, out, &chart, &view);
    const double zoom = best(repeat, [&] {
        chart->zoom(1.2);
        view->grab();
    });
    const double pan = best(repeat, [&] {
        chart->scroll(-40, 0);
        view->grab();
    });
    // The same with the render hints of a chart window on the canvas.
    view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
    view->grab();
    const double smoothZoom = best(repeat, [&] {
        chart->zoom(1.2);
        view->grab();
    });
    const double smoothPan = best(repeat, [&] {
        chart->scroll(-40, 0);
        view->grab();
    });
    std::printf("zoom %.4f\npan %.4f\nzoom_aa %.4f\npan_aa %.4f\n", zoom, pan, smoothZoom,
                smoothPan);
    delete view;
    return 0;
}
