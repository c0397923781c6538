// The source editor's times against their goals, on a real X server
// (bench/srcedit_editor), over a generated 10,000-line Orvik file of
// procedures, loops, strings and comments: a keystroke in the middle of the
// file to its repaint, the parse and analysis on the GUI thread, the
// function-list worker, and loading the file to its first repaint. Each case
// runs for at least half a second; the median counts.
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTextCodec>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "editor/sourcedocument.h"
#include "editor/sourceworker.h"
#include "editor/sourcewindow.h"
#include "editor/smartreader.h"
#include "engine/commandaction.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "preferences/preferencesdata.h"

namespace {

constexpr double kMinimumSeconds = 0.5;

// Calls run again and again and returns the middle time in seconds. Both conditions must be met to
// stop: a 200 ms run has used up its half second after three calls but still gets five, while a 5
// ms run is repeated about 100 times. The five also keep the vector from being empty at the index
// below.
double median(const std::function<void()>& run) {
    std::vector<double> times;
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < kMinimumSeconds * 1000 || times.size() < 5) {
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(t.nsecsElapsed() / 1e9);
    }
    std::sort(times.begin(), times.end());
    // With an even count this is the upper of the two middle values, not their mean.
    return times[times.size() / 2];
}

// The units differ: seconds is the measured time, goalMs is in milliseconds. A time equal to the
// goal counts as missed.
void report(const char* what, double seconds, double goalMs) {
    const double ms = seconds * 1000;
    std::printf("%-46s %9.3f ms   goal < %g ms   ratio %.3f   %s\n", what, ms, goalMs, ms / goalMs,
                ms < goalMs ? "met" : "MISSED");
    // Into a pipe stdout is block-buffered; the flush gets each result out even if a later case
    // hangs or crashes.
    std::fflush(stdout);
}

// Writes whole procedures only, so the count is rounded up to a multiple of ten: 10000 gives f0 to
// f999, 25 would give 30 lines.
QByteArray generated(int lines) {
    QByteArray text;
    int n = 0;
    for (int p = 0; n < lines; ++p) {
        const QByteArray i = QByteArray::number(p);
        const QByteArray block = "// procedure " + i +
                                 " of the generated file\n"
                                 "proc (1) = f" +
                                 i +
                                 "(x, y);\n"
                                 "  local s, k;\n"
                                 "  s = 0;\n"
                                 "  for k(1, rows(x), 1);\n"
                                 "    s = s + x[k] * y; /* running sum */\n"
                                 "  endfor;\n"
                                 "  print \"done with f" +
                                 i +
                                 "; s = \" s;\n"
                                 "  retp(s);\n"
                                 "endp;\n";
        text += block;
        // Must equal the number of newlines in the block above.
        n += 10;
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const QString home = QDir::tempPath() + "/orvik-bench-srcedit";
    // Settings left by an earlier run would otherwise carry over into this one.
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    // Set before the application and the preferences exist, so that their paths resolve inside the
    // scratch home.
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    QCoreApplication::setOrganizationName("OrvikBench");
    QCoreApplication::setApplicationName("srcedit");
    QApplication app(argc, argv);
    Utils::setApplicationTheme(Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
    CommandAction::instance()->startingUp = false;
    PreferencesData::instance().setDefaultTextCodec(QTextCodec::codecForName("UTF-8"));

    const QString file = home + "/generated.oss";
    {
        // The inner scope closes the file, and so flushes it, before the editor loads it.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(generated(10000));
    }

    SourceWindow window;
    SourceDocument* doc = window.primaryDocument();
    window.resize(1000, 700);
    window.show();
    // A window not yet exposed is not painted, and the repaints timed below would cost next to
    // nothing.
    if (!QTest::qWaitForWindowExposed(&window)) return 1;

    report("load to first repaint (10,000 lines)", median([&] {
               doc->loadFile(file);
               doc->updateLexer();
               doc->viewport()->repaint();
           }),
           150);

    report("parse and analysis on the GUI thread", median([&] {
               doc->parseDocument(true);
               doc->analyzeCode();
           }),
           50);

    // Needs the document loaded and parsed by the cases above; fetched once, outside the timed
    // work.
    const QList<QByteArray> lines = doc->reader()->cleanedLines();
    report("function-list worker", median([&] {
               // Each run makes a new worker and calls doWork directly, so it runs on this thread
               // and the time includes construction.
               SourceWorker worker(nullptr, 1, QTextCodec::codecForName("UTF-8"), nullptr);
               worker.lines = lines;
               worker.doWork();
           }),
           150);

    doc->setFocus();
    // Lines and columns count from 0: 5003 is the fourth line of the block for f500, "  s = 0;",
    // and column 6 is just before the 0.
    doc->setCursorPosition(5003, 6);
    doc->ensureLineVisible(5003);
    bool insert = true;
    report("keystroke in the middle to its repaint", median([&] {
               // Odd runs type a letter and even runs delete it, so the text does not grow with
               // the number of runs; the median covers both kinds of keystroke.
               QTest::keyClick(doc->viewport(), insert ? Qt::Key_A : Qt::Key_Backspace);
               insert = !insert;
               doc->viewport()->repaint();
           }),
           16);
    return 0;
}
