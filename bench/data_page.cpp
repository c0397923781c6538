// The data page's refresh after a command against its goal: with 1000
// globals in the workspace and 20 symbol windows open, the Symbols tree
// rebuilt and every window reloaded (populateSymbolTree with its
// reloadSymbols) in under 100 ms. Offscreen, over the real engine bridge.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <sys/stat.h>

#include <cstdio>

#include "data/symboltreewidget.h"
#include "engine/commandaction.h"
#include "median_time.h"
#include "symbolwindow/matrixeditor.h"

namespace {

void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text);
}

// Idle state and an empty queue are both required, because the bridge can be idle for a moment
// while commands still wait in its queue. qWaitFor runs the event loop while it polls, so signals
// and posted events are handled during the wait; it gives false after 60 s.
bool waitIdle() {
    CommandAction* bridge = CommandAction::instance();
    return QTest::qWaitFor(
        [bridge] {
            return bridge->state() == CommandAction::ModeIdle && bridge->commandQueue().isEmpty();
        },
        60000);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    if (!scratch.isValid()) return 1;
    const QString dir = scratch.path();
    QDir().mkpath(dir + "/home");
    QDir().mkpath(dir + "/cfg");
    // The engine only checks that its procedure library is there.
    writeFile(dir + "/home/liborvik.so", "not a library\n");
    chmod(QFile::encodeName(dir + "/home/liborvik.so").constData(), 0755);
    // The single arg(dir) call replaces all three %1 places, so the source, temporary and error
    // paths share the scratch folder.
    writeFile(dir + "/cfg/orvik.cfg",
              QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = %1\nuser_lib = off\n"
                             "orvik_lib = off\n")
                  .arg(dir)
                  .toUtf8());
    qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
    qputenv("ORVIKHOME26", QFile::encodeName(dir + "/home"));
    // TMPDIR changes only after QTemporaryDir has picked its place, so the scratch folder lies in
    // the outer temporary folder, and what is later put under TMPDIR goes away with it.
    qputenv("TMPDIR", QFile::encodeName(dir));
    CommandAction* bridge = CommandAction::instance();
    if (bridge->initialize() != 0) {
        std::fprintf(stderr, "data_page: the engine did not start\n");
        return 1;
    }
    int status = 0;
    {
        // 1000 globals of the four groups' kinds: matrices, scalars,
        // strings and control variables.
        QString code;
        // i % 4 deals out 250 symbols of each kind: i = 4 gives the matrix m4, i = 5 the scalar
        // s5, i = 6 the string t6 and i = 7 the control variable _c7. The matrices therefore have
        // the multiples of 4 as their numbers.
        for (int i = 0; i < 1000; ++i) {
            switch (i % 4) {
            case 0:
                code += QStringLiteral("m%1 = ones(50, 8) * %1;").arg(i);
                break;
            case 1:
                code += QStringLiteral("s%1 = %1;").arg(i);
                break;
            case 2:
                code += QStringLiteral("t%1 = \"text %1\";").arg(i);
                break;
            default:
                code += QStringLiteral("_c%1 = %1;").arg(i);
            }
        }
        // All 1000 assignments go to the engine as one command, so a single wait covers the whole
        // workspace.
        bridge->executeCommand(code, true, false);
        if (!waitIdle()) {
            std::fprintf(stderr, "data_page: the workspace program did not end\n");
            return 1;
        }
        MatrixEditor page(nullptr);
        page.resize(1200, 800);
        page.show();
        page.populateSymbolTree();
        // i * 4 hits only matrix names, from m0 to m76. The second argument alternates, so ten
        // windows are opened with each value.
        for (int i = 0; i < 20; ++i) page.openSymbol(QStringLiteral("m%1").arg(i * 4), i % 2 == 0);
        // A wrong count sets the exit status but does not stop the run: the timing is still
        // printed and the page and engine are still closed in order.
        if (page.symbolWindows().size() != 20) {
            std::fprintf(stderr, "data_page: %d windows opened, not 20\n",
                         int(page.symbolWindows().size()));
            status = 1;
        }
        const MedianTime refresh = medianTime([&] {
            // processEvents is inside the timed part so that work the refresh posts to the event
            // loop is counted too.
            page.populateSymbolTree();
            QCoreApplication::processEvents();
        });
        int rows = 0;
        // The top-level items are the groups; only their direct children are counted as symbol
        // rows.
        for (int g = 0; g < page.symbolTree()->topLevelItemCount(); ++g)
            rows += page.symbolTree()->topLevelItem(g)->childCount();
        std::printf("symbol rows: %d\n", rows);
        // A median of 0.05 s prints as 50.0 ms with time/goal 0.500. Missing the goal does not
        // change the exit status.
        std::printf("%-34s %9.1f ms   goal %6.1f ms   time/goal %.3f   (%zu runs)\n",
                    "refresh, 1000 globals, 20 windows", refresh.seconds * 1e3, 100.0,
                    refresh.seconds / 0.1, refresh.runs);
        page.closeAllWindows();
    }
    // The page belongs to the block that has just ended, so it is destroyed while the bridge is
    // still running.
    bridge->shutdown();
    return status;
}
