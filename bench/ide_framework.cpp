// The IDE framework's hot paths: a context change over 1,000 commands, an id
// of a known name, a safe save of 10 MB beside a plain write with fdatasync,
// and reading a 10 MB UTF-8 text file beside a plain read and one decode.
// Prints Google Benchmark's table, then the ratios.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextCodec>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "framework/actionmanager/actionmanager.h"
#include "framework/id.h"
#include "framework/utils/filesaver.h"
#include "framework/utils/textfileformat.h"
#include "preferences/preferencesdata.h"
#include "shell/mainwindow.h"

namespace {

// The directory is created on the first call, under the current folder, and removed with its files
// when the static is destroyed at program exit. Both sides of each ratio use it, so they are
// measured on the same file system.
QString scratchDir() {
    static QTemporaryDir dir(QDir::currentPath() + "/ide_framework-XXXXXX");
    return dir.path();
}

// Appends whole lines, so a multi-byte character is never cut and the result ends just past 10
// MiB: at 49 bytes of UTF-8 per line, 213,996 lines give 10,485,804 bytes.
QByteArray tenMegabytesOfText() {
    QByteArray line = "Zeile mit Umlauten äöü und Ziffern 0123456789\n";
    QByteArray data;
    data.reserve(10 << 20);
    while (data.size() < (10 << 20)) data += line;
    return data;
}

void contextChange(benchmark::State& state) {
    MainWindow window({"orvik"});
    std::vector<std::unique_ptr<QAction>> actions;
    for (int i = 0; i < 1000; ++i) {
        const Core::Id id = Core::Id("Bench.Command.").withSuffix(i);
        // Three actions share each id, in contexts i, i + 7 and i + 14 modulo 40, which always
        // differ; id 39 gets contexts 39, 6 and 13.
        for (int c = 0; c < 3; ++c) {
            actions.push_back(std::make_unique<QAction>(QString::number(i)));
            Core::ActionManager::registerAction(
                actions.back().get(), id,
                Core::Context(Core::Id("Bench.Context.").withSuffix((i + c * 7) % 40)));
        }
    }
    // The two contexts have no id in common, so each switch replaces the whole set. Either one
    // matches 22 of the 40 residues of i, hence 550 of the 1000 ids.
    Core::Context a, b;
    for (int k = 0; k < 8; ++k) {
        a.add(Core::Id("Bench.Context.").withSuffix(k));
        b.add(Core::Id("Bench.Context.").withSuffix(20 + k));
    }
    // Alternating means that no timed call sets the context that the previous one has just set.
    bool flip = false;
    for (auto _ : state) {
        Core::ActionManager::setContext(flip ? a : b);
        flip = !flip;
    }
}

void knownId(benchmark::State& state) {
    // Built once ahead of the loop, so the first use of the name is not timed.
    Core::Id("Core.EditMode.Known");
    for (auto _ : state) benchmark::DoNotOptimize(Core::Id("Core.EditMode.Known"));
}

void safeSave(benchmark::State& state) {
    // Set before the first saver is built, so every timed save runs with the preference on.
    PreferencesData::instance().setValue(PreferencesData::SrcSafeWrite, true);
    const QByteArray data = tenMegabytesOfText();
    const QString target = scratchDir() + "/safe.txt";
    for (auto _ : state) {
        Utils::FileSaver saver(target);
        saver.write(data);
        if (!saver.finalize()) state.SkipWithError("save failed");
    }
}

void plainWriteAndSync(benchmark::State& state) {
    const QByteArray data = tenMegabytesOfText();
    const QByteArray target = QFile::encodeName(scratchDir() + "/plain.txt");
    for (auto _ : state) {
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The sync is timed with the write, and a short write counts as a failure. The checks stop
        // at the first one that fails.
        if (fd < 0 || ::write(fd, data.constData(), size_t(data.size())) != data.size() ||
            ::fdatasync(fd) != 0)
            state.SkipWithError("write failed");
        ::close(fd);
    }
}

// The 10 MB file both reading benchmarks read, written once.
QString textFile() {
    // The lambda runs on the first call only, which both readers make before their timed loops.
    // Its local QFile closes on return, so the data is flushed before anyone reads it.
    static const QString file = [] {
        const QString name = scratchDir() + "/read.txt";
        QFile out(name);
        out.open(QIODevice::WriteOnly);
        out.write(tenMegabytesOfText());
        return name;
    }();
    return file;
}

void readText(benchmark::State& state) {
    const QString file = textFile();
    const QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    for (auto _ : state) {
        // Fresh strings in each iteration, so no run profits from a buffer that an earlier one
        // allocated.
        QString text, error;
        Utils::TextFileFormat format;
        if (Utils::TextFileFormat::readFile(file, utf8, &text, &format, &error) !=
            Utils::TextFileFormat::ReadOk)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(text.size());
    }
}

void plainReadAndDecode(benchmark::State& state) {
    const QString file = textFile();
    const QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    for (auto _ : state) {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        const QString text = utf8->toUnicode(bytes);
        benchmark::DoNotOptimize(text.size());
    }
}

// The function names registered here are the keys that main looks up for its summary.
BENCHMARK(contextChange)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(knownId)->MinTime(0.5);
BENCHMARK(plainWriteAndSync)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(safeSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(plainReadAndDecode)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(readText)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Keeps every run's time per iteration in nanoseconds for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // The bare function name leaves out suffixes such as the minimum time. Dividing by the
        // unit's multiplier makes cases with different units comparable: 350 us / 1e6 is 0.00035
        // s.
        for (const Run& run : runs)
            seconds[run.run_name.function_name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which chooses its platform plugin while it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    const auto show = [&](const char* what, const char* a, const char* b, double goal) {
        // A filter on the command line can leave a case out. Without this check, operator[] would
        // insert a zero and the ratio would be meaningless.
        if (!s.count(a) || !s.count(b)) return;
        std::printf("%-46s %.3f (goal: at most %.1f)\n", what, s[a] / s[b], goal);
    };
    if (s.count("contextChange"))
        std::printf("%-46s %.3f ms (goal: under 1 ms)\n", "context change, 1000 commands",
                    s["contextChange"] * 1e3);
    if (s.count("knownId"))
        std::printf("%-46s %.1f ns (goal: under 100 ns)\n", "Core::Id of a known name",
                    s["knownId"] * 1e9);
    show("safe save / plain write and fdatasync", "safeSave", "plainWriteAndSync", 1.3);
    show("readFile / plain read and one decode", "readText", "plainReadAndDecode", 1.5);
    return 0;
}
