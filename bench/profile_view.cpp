// The profiler view on a large profile against its goals: a JSON profile of
// 10^4 procedures, 10^5 lines and 10^5 edges loaded, both models filled, the
// call tree built, sorted and expanded (goal 500 ms), and one keystroke in
// the procedure filter (goal 50 ms). The run goes through the real view: a
// stand-in for profrun copies the prepared profile to the path the view
// names, so the time includes starting that process.
//
// The call graph: 100 top-level calls, each procedure below calling ten
// others (a tree of 10^4 calls above the view's minimum time) and 9 x 10^4
// further calls too short to be followed, as the view leaves out edges
// below 0.1 % of the run.
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeView>

#include <cstdio>
#include <random>

#include "median_time.h"
#include "profiler/profilerwidget.h"

namespace {

constexpr int kProcedures = 10000;
constexpr int kLines = 100000;
constexpr int kEdges = 100000;

QByteArray profile() {
    QByteArray text =
        "{\"version\": 1, \"session\": {\"duration_ms\": 1000000.00, \"total_calls\": "
        "1, \"unique_procs\": 10000, \"unique_lines\": 100000, \"peak_stack_depth\": "
        "5, \"num_threads\": 1, \"profiler_overhead_ms\": 10.00},\n"
        "\"files\": {\"1\": \"/src/big.ov\", \"2\": \"/src/lib.ov\"},\n"
        "\"procedures\": [\n";
    for (int i = 0; i < kProcedures; ++i)
        text += QStringLiteral("{\"name\": \"p%1\", \"file_idx\": %2, \"line\": %3, \"calls\": "
                               "%4, \"cumulative_ms\": %5, \"self_ms\": %6, \"max_depth\": 3}%7\n")
                    .arg(i)
                    .arg(1 + i % 2)
                    .arg(i + 1)
                    .arg(1 + i % 97)
                    .arg(5000.0 - i * 0.3, 0, 'f', 3)
                    .arg(10.0 + i % 13, 0, 'f', 3)
                    .arg(i + 1 < kProcedures ? "," : "")
                    .toUtf8();
    text += "],\n\"lines\": [\n";
    for (int i = 0; i < kLines; ++i)
        text += QStringLiteral("{\"file_idx\": %1, \"line\": %2, \"calls\": %3, \"cumulative_ms\": "
                               "%4, \"self_ms\": %4}%5\n")
                    .arg(1 + i % 2)
                    .arg(i / 2 + 1)
                    .arg(1 + i % 1000)
                    .arg(0.001 * (i % 5000), 0, 'f', 3)
                    .arg(i + 1 < kLines ? "," : "")
                    .toUtf8();
    text += "],\n\"edges\": [\n";
    std::mt19937 random(7);
    int written = 0;
    const auto edge = [&](const QString& caller, int callee, double ms) {
        text += QStringLiteral("{\"caller\": %1, \"callee\": \"p%2\", \"calls\": 3, "
                               "\"cumulative_ms\": %3}%4\n")
                    .arg(caller)
                    .arg(callee)
                    .arg(ms, 0, 'f', 3)
                    .arg(++written < kEdges ? "," : "")
                    .toUtf8();
    };
    for (int i = 0; i < 100; ++i) edge(QStringLiteral("null"), i, 5000);
    for (int i = 0; 100 + i * 10 < kProcedures; ++i)
        for (int k = 0; k < 10 && 100 + i * 10 + k < kProcedures; ++k)
            edge(QStringLiteral("\"p%1\"").arg(i), 100 + i * 10 + k, 2000);
    while (written < kEdges)
        edge(QStringLiteral("\"p%1\"").arg(random() % kProcedures), int(random() % kProcedures),
             0.5);
    text += "]}\n";
    return text;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString json = scratch.path() + "/big.json";
    QFile file(json);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(profile());
    file.close();
    // The stand-in for profrun: its third argument is the profile's path.
    const QString fake = scratch.path() + "/profrun";
    QFile script(fake);
    if (!script.open(QIODevice::WriteOnly)) return 1;
    script.write("#!/bin/sh\ncp '" + json.toUtf8() + "' \"$3\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);

    ProfilerWidget view;
    view.resize(1000, 600);
    view.show();
    bool done = false;
    QObject::connect(&view, &ProfilerWidget::profilingFinished, [&done] { done = true; });
    size_t nodes = 0;
    const MedianTime load = medianTime([&] {
        done = false;
        view.startProfiling(scratch.path() + "/big.ov", fake, scratch.path());
        while (!done && view.isRunning()) QTest::qWait(1);
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
    std::function<size_t(const QModelIndex&)> count = [&](const QModelIndex& parent) {
        const QAbstractItemModel* m = view.callTree()->model();
        size_t n = size_t(m->rowCount(parent));
        for (int r = 0; r < m->rowCount(parent); ++r) n += count(m->index(r, 0, parent));
        return n;
    };
    nodes = count(QModelIndex());
    std::printf("%s\ncall tree rows: %zu\n", qPrintable(view.summary()->text()), nodes);
    std::printf("%-26s %9.1f ms   goal %6.1f ms   time/goal %.3f   (%zu runs)\n",
                "load, models, tree", load.seconds * 1e3, 500.0, load.seconds / 0.5, load.runs);
    int key = 0;
    const MedianTime filter = medianTime([&] {
        // One more character, then one taken back: each a keystroke.
        view.procedureFilter()->setText((key++ % 2) ? QStringLiteral("p1") : QStringLiteral("p12"));
    });
    std::printf("%-26s %9.1f ms   goal %6.1f ms   time/goal %.3f   (%zu runs)\n",
                "filter keystroke", filter.seconds * 1e3, 50.0, filter.seconds / 0.05, filter.runs);
    return 0;
}
