// The Symbols views against their latency goals, on a real engine workspace:
// a view of a 10^8-element matrix (goal under 1 ms and under 1 MB of new
// memory), the tooltip of a 10^6 x 10 matrix (under 5 ms), the Symbols tree
// filled from 10,000 globals of mixed kinds (under 150 ms) and a view of a
// sparse 10^6 x 10^6 matrix with 10^6 nonzeros (under 200 ms). Each task
// repeats for at least half a second; the mean time is printed beside its
// goal.
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "common/idehelpers.h"
#include "data/symboltreewidget.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "engine/commandaction.h"
#include "ide_engine.h"
#include "engine/ovprogramoutput.h"

namespace {

void line(const char* name, double ms, double goal) {
    std::printf("ide_symbols_%-8s time %10.4f ms   goal < %g ms   %s\n", name, ms, goal,
                ms < goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString work = QDir::tempPath() + QStringLiteral("/ide_symbols.%1").arg(getpid());
    prepareScratchEngine(work,
                         QStringLiteral("user_lib = off\norvik_lib = off\nmaxglobals = 20000\n"));
    CommandAction* bridge = CommandAction::instance();
    bridge->initialize();
    int status = 0;
    if (!run("big = ones(10000, 10000); wide = rndn(1000000, 10);\n"
             "sparse matrix spbig;\n"
             "k = seqa(1, 1, 1000000);\n"
             "spbig = spCreate(1000000, 1000000, k, k, ((k * 7919) % 1000000) + 1);\n"
             "clear k;\n")) {
        std::fprintf(stderr, "ide_symbols: the workspace program failed\n");
        return 1;
    }
    // 10,000 globals: matrices, scalars, strings, string arrays and
    // structures in turn.
    QByteArray many = "struct rec { scalar a; matrix b; };\n";
    for (int i = 0; i < 10000; ++i) {
        switch (i % 5) {
        case 0:
            many += QByteArray("m") + QByteArray::number(i) + " = ones(3, 4);\n";
            break;
        case 1:
            many += QByteArray("v") + QByteArray::number(i) + " = " + QByteArray::number(i) + ";\n";
            break;
        case 2:
            many += QByteArray("s") + QByteArray::number(i) + " = \"text\";\n";
            break;
        case 3:
            many += QByteArray("a") + QByteArray::number(i) + " = \"x\" $| \"y\";\n";
            break;
        default:
            many += QByteArray("struct rec r") + QByteArray::number(i) + "; r" +
                    QByteArray::number(i) + ".a = 1;\n";
        }
    }
    if (!run(many)) {
        std::fprintf(stderr, "ide_symbols: the globals program failed\n");
        return 1;
    }

    // The memory a live view takes: measured around one view.
    const size_t before = mallinfo2().uordblks;
    std::unique_ptr<SymbolView> held(SymbolUtil::globalSymbolView("big"));
    const long long grown = (long long)mallinfo2().uordblks - (long long)before;
    if (held->rows * held->cols != 100000000LL) status = 1;
    held.reset();
    line("view", meanMilliseconds([] { delete SymbolUtil::globalSymbolView("big"); }), 1.0);
    std::printf("ide_symbols_viewmem  new memory %lld bytes   goal < 1048576 bytes   %s\n", grown,
                grown < 1048576 ? "met" : "MISSED");

    std::unique_ptr<SymbolView> wide(SymbolUtil::globalSymbolView("wide"));
    line("tooltip", meanMilliseconds([&] { (void)wide->toolTipHtml(); }), 5.0);

    SymbolTreeWidget tree;
    int rows = 0;
    line("tree", meanMilliseconds([&] {
             tree.populateSymbolTree();
             rows = tree.topLevelItem(0)->childCount() + tree.topLevelItem(1)->childCount() +
                    tree.topLevelItem(2)->childCount();
         }),
         150.0);
    if (rows < 10000) {
        std::fprintf(stderr, "ide_symbols: the tree holds %d rows\n", rows);
        status = 1;
    }
    line("sparse", meanMilliseconds([] { delete SymbolUtil::globalSymbolView("spbig"); }), 200.0);
    bridge->shutdown();
    QDir(work).removeRecursively();
    return status;
}
