// The symbol window against its latency goals: opening a window on a
// 10^6 x 10 dataframe with two category columns and a date column (shown
// and painted off screen), recomputing the pending state of a 1000-column
// frame with 1000 pending renames after one more change, opening the
// category mapping dialog on 10,000 categories, and moving a selected block
// of its rows. Prints each median time beside its goal.
#include <QtCore/QDir>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "data/orviktablemodel.h"
#include "data/orviktableview.h"
#include "data/symbolutil.h"
#include "engine/commandaction.h"
#include "filters/categorysettingsdialog.h"
#include "filters/categorysettingsmodel.h"
#include "filters/categorysettingsview.h"
#include "ide_engine.h"
#include "symbolwindow/orviksymbolwindow.h"

namespace {

// Gives the wall-clock milliseconds of one call of the step. Work that a step only posts to the
// event loop counts only if the step also processes it, which is why the steps in main end in
// processEvents() or a direct repaint(). median() gathers these samples and report() sets their
// middle value beside a goal.
double elapsedMs(const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The median of runs of the step, for at least half a second or n runs.
double median(int n, const std::function<double()>& step) {
    // Both conditions must hold before sampling stops: n samples taken and 500 ms passed. The
    // total clock also counts the untimed preparation inside a step, so a slow step ends at n runs
    // and a fast one goes on well past it.
    std::vector<double> samples;
    QElapsedTimer total;
    total.start();
    while (int(samples.size()) < n || total.nsecsElapsed() < 500000000LL) samples.push_back(step());
    std::sort(samples.begin(), samples.end());
    // For an even count this is the upper of the two middle samples: of 50 it takes index 25, the
    // 26th smallest.
    return samples[samples.size() / 2];
}

// A time equal to the goal counts as met. A missed goal changes only the printed word, not the
// exit status.
void report(const char* what, double ms, double goal) {
    std::printf("%-44s %9.2f ms   goal %6.0f ms   %s\n", what, ms, goal,
                ms <= goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Line buffering shows each result as soon as it is measured, also when the output goes to a
    // pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString work = QDir::tempPath() + QStringLiteral("/symbol_window.%1").arg(getpid());
    prepareScratchEngine(work);
    CommandAction::instance()->initialize();
    // The fixed seed gives each run the same data. Columns 8 and 9 become the codes 0 to 3 that
    // their four labels are attached to: 0.6 * 4 = 2.4 is floored to 2, the third label.
    if (!run("rndseed 20261228; big = rndu(1000000, 10);\n"
             "bigdf = asdf(big[., 1:7] ~ floor(big[., 8:9] * 4) ~ floor(big[., 10] * 1e9));\n"
             "bigdf = setcollabels(bigdf, \"a\" $| \"b\" $| \"c\" $| \"d\", seqa(0, 1, 4), "
             "\"X8\");\n"
             "bigdf = setcollabels(bigdf, \"p\" $| \"q\" $| \"r\" $| \"s\", seqa(0, 1, 4), "
             "\"X9\");\n"
             "bigdf = setcoltypes(bigdf, \"date\", \"X10\");\n"
             "wide = asdf(rndu(10, 1000));\n"
             "k = seqa(0, 1, 10000);\n"
             "cats = setcollabels(asdf(k, \"g\"), \"c\" $+ ftocv(k, 1, 0), k, \"g\");\n")) {
        std::fprintf(stderr, "symbol_window: the workspace program failed\n");
        return 1;
    }

    const double open = median(5, [] {
        // The window is built and destroyed inside the inner step, so its teardown is part of the
        // time.
        return elapsedMs([] {
            OrvikSymbolWindow window(SymbolUtil::symbolView("bigdf"));
            window.resize(1600, 900);
            window.show();
            QApplication::processEvents();
            window.tableView()->viewport()->repaint();
        });
    });
    report("open a 10^6 x 10 dataframe window", open, 150);

    {
        OrvikSymbolWindow window(SymbolUtil::symbolView("wide"));
        OrvikTableModel* model = window.model();
        // Gives each column a pending rename before timing starts, so that the timed update finds
        // all 1000.
        for (int c = 0; c < 1000; ++c) model->setColumnName(c, QStringLiteral("renamed%1").arg(c));
        int n = 0;
        const double pending = median(50, [&] {
            // The rename itself stays outside the timed call. The column wraps at 1000 but the
            // suffix keeps growing, so each run is a real change: run 1003 turns column 3 from
            // "again3" into "again1003".
            model->setColumnName(n % 1000, QStringLiteral("again%1").arg(n));
            ++n;
            return elapsedMs(
                [&] { QMetaObject::invokeMethod(&window, "onSymbolFilterStateChanged"); });
        });
        report("pending state, 1000 columns, 1000 renames", pending, 5);
    }

    OrvikTableModel categories(SymbolUtil::symbolView("cats"));
    const double mapping = median(5, [&] {
        return elapsedMs([&] {
            CategorySettingsDialog dialog(&categories, 0);
            dialog.show();
            QApplication::processEvents();
        });
    });
    report("open the mapping dialog on 10,000 categories", mapping, 200);

    {
        CategorySettingsDialog dialog(&categories, 0);
        dialog.show();
        QApplication::processEvents();
        auto* selection = dialog.view()->selectionModel();
        // Rows 4000 to 4099 inclusive make the block of 100, given as indexes of the proxy. It is
        // selected once, and the runs below do not select again.
        selection->select(
            QItemSelection(dialog.proxy()->index(4000, 0), dialog.proxy()->index(4099, 2)),
            QItemSelectionModel::ClearAndSelect);
        // Alternating the direction keeps the block near its starting place instead of letting it
        // drift towards an end of the list over the runs.
        bool down = true;
        const double move = median(50, [&] {
            const double ms = elapsedMs([&] {
                if (down)
                    dialog.moveDown();
                else
                    dialog.moveUp();
                dialog.view()->viewport()->repaint();
            });
            down = !down;
            return ms;
        });
        report("move a block of 100 of 10,000 categories", move, 16);
    }
    QDir(work).removeRecursively();
    return 0;
}
