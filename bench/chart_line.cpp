// The chart_line benchmark's driver: graph records of line curves made into a
// Qt chart (loadGraph) and rendered into a 1280 x 960 PNG (QChartView::grab),
// timed from the record to the written file. Reads each curve's points from
// the benchmark's binary file (pairs of little-endian doubles) so that the
// peers draw the same data.
//
//   bench_chart_line DATA CURVES POINTS OUT.png REPEAT
// prints "seconds S": the best of REPEAT renderings.
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstring>
#include <vector>

#include "charts/chartsmanager.h"
#include "graph_records.h"

namespace {

class LineChart : public QtCharts::QChart, public ChartsManager {
  public:
    LineChart() : ChartsManager(this) {}
    void addLateAxis(AbstractChartsAxis::AxisOrientation, Qt::Alignment, const plotAxis*) override {
    }
    void handleBackgroundChanged(const QColor&) override {}
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s DATA CURVES POINTS OUT.png REPEAT\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int curves = std::atoi(argv[2]);
    const long points = std::atol(argv[3]);
    const int repeat = std::atoi(argv[5]);
    QFile data(QString::fromLocal8Bit(argv[1]));
    if (!data.open(QIODevice::ReadOnly) || data.size() != qint64(curves) * points * 16) {
        std::fprintf(stderr, "chart_line: %s is not %d curves of %ld points\n", argv[1], curves,
                     points);
        return 1;
    }
    const QByteArray raw = data.readAll();
    std::vector<std::vector<double>> xs(curves), ys(curves);
    const double* pairs = reinterpret_cast<const double*>(raw.constData());
    for (int c = 0; c < curves; ++c) {
        xs[c].resize(points);
        ys[c].resize(points);
        for (long i = 0; i < points; ++i) {
            xs[c][i] = pairs[(c * points + i) * 2];
            ys[c][i] = pairs[(c * points + i) * 2 + 1];
        }
    }
    std::vector<qwtCurve> records(curves);
    for (int c = 0; c < curves; ++c) {
        qwtCurve& r = records[c] = qwtCurve{};
        r.graphType = GRAPH_XY;
        r.groupId = int16_t(c);
        r.xData = xs[c].data();
        r.yData = ys[c].data();
        r.xLength = r.yLength = uint64_t(points);
        r.lineThick = 1;
        r.lineStyle = 1;
        r.lineSymbol = -1;
        std::snprintf(r.lineColor, sizeof r.lineColor, "#%06x",
                      (c * 0x3b5f27 + 0x1f77b4) & 0xffffff);
        std::snprintf(r.legText, sizeof r.legText, "curve %d", c);
    }
    qwtGraph graph{};
    graph.curves = records.data();
    graph.curveCount = curves;

    double best = 1e30;
    for (int run = 0; run < repeat; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto* chart = new LineChart;
        QtCharts::QChartView view(chart);
        view.resize(1280, 960);
        chart->loadGraph(&graph);
        if (qEnvironmentVariableIsSet("CHART_LINE_PHASES"))
            std::fprintf(stderr, "load %.4f\n", timer.nsecsElapsed() / 1e9);
        if (!view.grab().save(QString::fromLocal8Bit(argv[4]))) {
            std::fprintf(stderr, "chart_line: could not write %s\n", argv[4]);
            return 1;
        }
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    std::printf("seconds %.4f\n", best);
    return 0;
}
