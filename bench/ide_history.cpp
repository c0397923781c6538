// The command history's times against their goals, on a real X server
// (bench/ide_history): 5000 stored entries loaded into the tree; a filter
// keystroke over 5000 entries with the tree repainted; an Up recall into the
// console; a viewer round trip (show request to readiness) with the test
// peer. Each case runs for at least half a second.
#include <QtConcurrent/QtConcurrent>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

#include <sys/stat.h>

#include <cstdio>

#include "engine/commandaction.h"
#include "engine/commandhistoryfilter.h"
#include "engine/commandpage.h"
#include "engine/ovprogramoutput.h"

namespace {

// The timed loops below compare this, times 1000, with elapsed milliseconds before a pass. It must
// stay above zero: a loop that made no pass would leave its divisor at 0.
constexpr double kMinimumSeconds = 0.5;

// Takes the mean in seconds but the goal in milliseconds: 0.0042 s against a goal of 5 prints
// 4.200 ms and "met". A missed goal is just printed; it does not change the exit status.
void report(const char* what, double seconds, double goalMs) {
    std::printf("%-46s %10.3f ms   goal < %g ms   %s\n", what, seconds * 1e3, goalMs,
                seconds * 1e3 < goalMs ? "met" : "MISSED");
    std::fflush(stdout);
}

// True when the file opened and took the whole text; a failed write returns -1, which matches no
// size. An existing file is truncated.
bool writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// The engine's home and configuration in the work folder, with the test
// peer as the viewer program.
bool prepareEngine(const QString& work) {
    if (!QDir().mkpath(work + "/home") || !QDir().mkpath(work + "/cfg")) return false;
    if (!writeFile(work + "/home/liborvik.so", "not a library\n")) return false;
    chmod(QFile::encodeName(work + "/home/liborvik.so").constData(), 0755);
    const QByteArray peer = qgetenv("VIEWER_PEER");
    // VIEWER_PEER must hold the path of a Python script, free of spaces since it goes in unquoted.
    // The exec replaces the shell, so the peer keeps the process id of the started wrapper, and
    // "$@" hands over the arguments unsplit.
    if (!writeFile(work + "/home/peerviewer", "#!/bin/sh\nexec python3 " + peer + " \"$@\"\n"))
        return false;
    chmod(QFile::encodeName(work + "/home/peerviewer").constData(), 0755);
    // One arg() call replaces all three %1 markers with the work folder.
    if (!writeFile(work + "/cfg/orvik.cfg",
                   QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = %1\nuser_lib = off\n"
                                  "orvik_lib = off\n")
                       .arg(work)
                       .toUtf8()))
        return false;
    // These must be set before main first touches CommandAction; processes started later inherit
    // them too.
    qputenv("ORVIK26_CFG", QFile::encodeName(work + "/cfg"));
    qputenv("ORVIKHOME26", QFile::encodeName(work + "/home"));
    // QDir::tempPath() follows TMPDIR, but main built the work path before this call, so the
    // folder stays where it is.
    qputenv("TMPDIR", QFile::encodeName(work));
    qputenv("VIEWER_PEER_LOG", QFile::encodeName(work + "/peer.log"));
    qputenv("VIEWER_PEER_MODE", "split");
    return true;
}

// 5000 entries over the last two months, some of several lines.
QStringList storedEntries() {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QStringList stored;
    for (int i = 0; i < 5000; ++i) {
        // Every 50th entry is a three-line loop: 100 of the 5000. The other 4900 contain "sumc",
        // the word typed in the filter case.
        const QString command = i % 50 == 0
                                    ? QStringLiteral("for i(1, %1, 1);\n  print i;\nendfor;").arg(i)
                                    : QStringLiteral("y%1 = plot(x, sumc(x[., %1]));").arg(i);
        // Times ascend in steps of 1000 s, from 5,184,000 s ago (60 days) to 185,000 s ago (about
        // two days) for i = 4999. The command is inserted first, so it must not contain a marker
        // such as %2, which the next arg() would fill.
        stored << QStringLiteral("%1|%2|%3").arg(command).arg(now - 60LL * 86400 + i * 1000).arg(7);
    }
    return stored;
}

} // namespace

int main(int argc, char** argv) {
    const QString work = QDir::tempPath() + "/orvik-bench-ide-history";
    // Clears what an earlier run left behind, as the early returns below do not remove the folder.
    // The path is fixed, so run one instance at a time.
    QDir(work).removeRecursively();
    QDir().mkpath(work + "/settings");
    // Format, path and both names come before the first QSettings object, which keeps the user's
    // own settings out of the run.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, work + "/settings");
    QCoreApplication::setOrganizationName("OrvikBench");
    QCoreApplication::setApplicationName("ide-history");
    QApplication app(argc, argv);
    if (!prepareEngine(work)) {
        std::fprintf(stderr, "ide_history: cannot write the scratch home in %s\n",
                     qPrintable(work));
        return 1;
    }
    QSettings().setValue(CommandPage::settingsKey(QStringLiteral("CmdHistoryList")),
                         storedEntries());
    CommandAction* bridge = CommandAction::instance();
    int status = 0;
    {
        // The page lives in this inner block so that it is destroyed before the bridge shuts down.
        CommandPage page;
        bridge->setConsole(page.console());
        if (bridge->initialize() != 0) return 1;
        page.console()->addPromptMarker(-1);
        page.resize(1200, 800);
        page.show();
        // A repaint of a window not yet on screen would draw nothing and make the times below too
        // short.
        if (!QTest::qWaitForWindowExposed(&page)) return 1;
        std::printf("history: %d entries\n", int(page.historyList().size()));

        // Loading: the tree emptied, then the stored list read as at start.
        {
            QElapsedTimer clock;
            clock.start();
            double total = 0;
            int runs = 0;
            while (clock.elapsed() < kMinimumSeconds * 1000) {
                page.deleteAllHistoryItems();
                // The outer clock decides how long to go on; this one leaves the emptying of the
                // tree out of the mean.
                QElapsedTimer one;
                one.start();
                page.readCustomSettings();
                // repaint() draws at once, where update() would leave the drawing to a later
                // event, outside the measured time.
                page.historyTree()->viewport()->repaint();
                total += one.nsecsElapsed() * 1e-9;
                ++runs;
            }
            report("5000 stored entries loaded, tree painted", total / runs, 150);
        }

        // A filter keystroke: "plot" typed and taken back, each key painted.
        {
            CommandHistoryFilter* filter = page.historyFilter();
            filter->setFocus();
            QElapsedTimer clock;
            clock.start();
            long keys = 0;
            const char* word = "sumc";
            while (clock.elapsed() < kMinimumSeconds * 1000) {
                // A pass types four letters and takes them back, 8 keys in all, so the next one
                // starts from the same filter text.
                for (const char* c = word; *c; ++c, ++keys) {
                    QTest::keyClick(filter, *c);
                    page.historyTree()->viewport()->repaint();
                    QApplication::processEvents();
                }
                for (const char* c = word; *c; ++c, ++keys) {
                    QTest::keyClick(filter, Qt::Key_Backspace);
                    page.historyTree()->viewport()->repaint();
                    QApplication::processEvents();
                }
            }
            report("filter keystroke over 5000 entries, painted",
                   clock.nsecsElapsed() * 1e-9 / keys, 30);
        }

        // Up recall into the console, painted: up to the oldest and back.
        {
            OVProgramOutput* console = page.console();
            console->setFocus();
            QElapsedTimer clock;
            clock.start();
            long keys = 0;
            while (clock.elapsed() < kMinimumSeconds * 1000) {
                // Ten Ups, then ten Downs: the recall goes at most ten entries back and returns.
                for (int i = 0; i < 20; ++i, ++keys) {
                    QTest::keyClick(console, i < 10 ? Qt::Key_Up : Qt::Key_Down);
                    console->viewport()->repaint();
                    QApplication::processEvents();
                }
            }
            report("Up or Down recall, painted", clock.nsecsElapsed() * 1e-9 / keys, 5);
        }

        // The viewer: the first show starts the peer; the round trips that
        // follow reuse it ("s"), from the request to the peer's answer.
        {
            // The picture is requested by its bare name, so the current folder must be the one it
            // is written to.
            QDir::setCurrent(work);
            writeFile(work + "/pic.wqm", "WQM picture bytes\n");
            const auto show = [bridge](const char* options) {
                // The request runs on a pool thread while this thread keeps handling events until
                // it finishes. The lambda copies just the options pointer, which is enough for the
                // string literals passed here.
                QFuture<int> result = QtConcurrent::run(
                    [bridge, options] { return bridge->showOldGraphic("pic.wqm", options); });
                while (!result.isFinished()) QApplication::processEvents(QEventLoop::AllEvents, 1);
                return result.result();
            };
            QElapsedTimer first;
            first.start();
            // A zero result alone is not enough; the viewer must also have been accepted. On
            // failure the round trips are skipped, but the cleanup below still runs.
            if (show("peerviewer") != 0 || !bridge->viewerAccepted()) {
                std::fprintf(stderr, "ide_history: the test peer did not answer\n");
                status = 1;
            } else {
                std::printf("%-46s %10.3f ms\n", "viewer started and ready (first show)",
                            first.nsecsElapsed() * 1e-6);
                QElapsedTimer clock;
                clock.start();
                long trips = 0;
                // Stops at the first failed request, which still counts as a trip, so the divisor
                // is at least 1.
                while (clock.elapsed() < kMinimumSeconds * 1000 && status == 0) {
                    if (show("peerviewer s") != 0) status = 1;
                    ++trips;
                }
                report("viewer round trip, show to readiness", clock.nsecsElapsed() * 1e-9 / trips,
                       100);
            }
        }
        // Detaches the console before the page that owns it goes away, so the bridge is not left
        // with a dangling pointer.
        bridge->setConsole(nullptr);
    }
    bridge->shutdown();
    QDir(work).removeRecursively();
    return status;
}
