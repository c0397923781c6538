// The symbol table's latency on a 10^6 x 10 matrix of seeded random
// doubles (and the same data as a dataframe with two category columns and a
// date column), shown through the live preview proxy in a 1600 x 900
// window: each key step is sent as a real key event to the view and timed
// until the view has repainted (the event handled, then the viewport painted
// at once). PageDown 200 times from the top, Ctrl+End, a number typed and
// Return, Ctrl+Z, Ctrl+Y, Ctrl+V of a 1000 x 10 block, Ctrl+Up and Ctrl+Down
// on a 100 x 10^4 x 10 array; also opening the window and the reload after
// a command. Prints the p50 and the p95 of each step against its goal.
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "common/idehelpers.h"
#include "data/orviktablemodel.h"
#include "data/orviktableview.h"
#include "data/symbolfiltersortfilterproxymodel.h"
#include "data/symbolutil.h"
#include "engine/commandaction.h"
#include "ide_engine.h"
#include "preferences/preferencesdata.h"

namespace {

// A window as the symbol window builds its grid.
struct Table {
    explicit Table(const char* name)
        : model(SymbolUtil::globalSymbolView(QString::fromLatin1(name))), proxy(&model) {
        QList<int> all;
        for (int c = 0; c < model.columnCount(); ++c) all << c;
        proxy.setEnabledColumns(all);
        grid.reset(new OrvikTableView(&model, &proxy));
        grid->resize(1600, 900);
        grid->show();
        QApplication::setActiveWindow(grid.get());
        grid->setFocus();
        grid->viewport()->repaint();
    }
    OrvikTableModel model;
    SymbolFilterSortFilterProxyModel proxy;
    std::unique_ptr<OrvikTableView> grid;
};

double elapsedMs(const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Sends the key and waits for the repaint it causes.
double keyStep(Table& t, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return elapsedMs([&] {
        QTest::keyClick(t.grid.get(), key, modifiers);
        QApplication::sendPostedEvents();
        t.grid->viewport()->repaint();
    });
}

struct Stats {
    double p50;
    double p95;
};

Stats stats(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        return samples[std::min(samples.size() - 1, size_t(q * double(samples.size() - 1) + 0.5))];
    };
    return {at(0.5), at(0.95)};
}

void line(const char* name, const std::vector<double>& samples, double goal) {
    const Stats s = stats(samples);
    std::printf("table_%-16s p50 %9.3f ms   p95 %9.3f ms   goal p95 < %g ms   %s\n", name, s.p50,
                s.p95, goal, s.p95 < goal ? "met" : "MISSED");
}

// Repeats a step until it has taken half a second and at least the count.
std::vector<double> repeated(int count, const std::function<double()>& step) {
    std::vector<double> samples;
    double total = 0;
    while (int(samples.size()) < count || total < 500) {
        samples.push_back(step());
        total += samples.back();
    }
    return samples;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString work = QDir::tempPath() + QStringLiteral("/table_latency.%1").arg(getpid());
    prepareScratchEngine(work);
    CommandAction* bridge = CommandAction::instance();
    bridge->initialize();
    PreferencesData::instance().setValue(PreferencesData::MtxFormat, 3);
    PreferencesData::instance().setValue(PreferencesData::MtxPrecision, 15);
    if (!run("rndseed 20261228; big = rndu(1000000, 10);\n"
             "cube = areshape(rndu(10000000, 1), 100|10000|10);\n"
             "bigdf = asdf(big[., 1:7] ~ floor(big[., 8:9] * 4) ~ floor(big[., 10] * 1e9));\n"
             "bigdf = setcollabels(bigdf, \"a\" $| \"b\" $| \"c\" $| \"d\", seqa(0, 1, 4), "
             "\"X8\");\n"
             "bigdf = setcollabels(bigdf, \"p\" $| \"q\" $| \"r\" $| \"s\", seqa(0, 1, 4), "
             "\"X9\");\n"
             "bigdf = setcoltypes(bigdf, \"date\", \"X10\");\n")) {
        std::fprintf(stderr, "table_latency: the workspace program failed\n");
        return 1;
    }
    QString block;
    for (int r = 0; r < 1000; ++r) {
        for (int c = 0; c < 10; ++c) block += (c ? "\t" : "") + QString::number(r * 10 + c);
        block += '\n';
    }

    QStringList names{"big", "bigdf"};
    if (argc > 1) names = QStringList{QString::fromLatin1(argv[1])};
    for (const QString& shown : qAsConst(names)) {
        const QByteArray bytes = shown.toLatin1();
        const char* name = bytes.constData();
        std::printf("%s:\n", name);
        std::vector<double> open = repeated(5, [&] { return elapsedMs([&] { Table t(name); }); });
        line("open", open, 100);
        Table t(name);
        t.grid->setFocus();
        t.grid->setCurrentIndex(t.proxy.index(0, 0));
        std::vector<double> pageDown;
        for (int i = 0; i < 200; ++i) pageDown.push_back(keyStep(t, Qt::Key_PageDown));
        line("page_down", pageDown, 16);
        line("ctrl_end",
             repeated(20,
                      [&] {
                          t.grid->setCurrentIndex(t.proxy.index(0, 0));
                          return keyStep(t, Qt::Key_End, Qt::ControlModifier);
                      }),
             16);
        t.grid->setCurrentIndex(t.proxy.index(500, 1));
        std::vector<double> type, undo, redo;
        int missedSteps = 0;
        for (int i = 0; i < 40; ++i) {
            type.push_back(elapsedMs([&] {
                // The first key opens the editor, which takes the others.
                const QString text = QString::number(i + 0.5);
                for (const QChar c : text) {
                    QWidget* target = QApplication::focusWidget();
                    QTest::keyClick(target ? target : t.grid.get(), c.toLatin1());
                }
                QWidget* editor = QApplication::focusWidget();
                QTest::keyClick(editor ? editor : t.grid.get(), Qt::Key_Return);
                QApplication::sendPostedEvents();
                t.grid->viewport()->repaint();
            }));
            const QModelIndex cell = t.model.index(500, 1);
            const QString typed = t.model.data(cell).toString();
            undo.push_back(keyStep(t, Qt::Key_Z, Qt::ControlModifier));
            const bool undone = t.model.data(cell).toString() != typed;
            redo.push_back(keyStep(t, Qt::Key_Y, Qt::ControlModifier));
            if (!undone || t.model.data(cell).toString() != typed) ++missedSteps;
            t.grid->setFocus();
        }
        // Every typed number is one recorded edit, undone and redone.
        std::printf("table_edits_recorded   %d of 40, undo or redo without effect: %d\n",
                    t.grid->undoStack()->count(), missedSteps);
        line("type_return", type, 16);
        line("ctrl_z", undo, 16);
        line("ctrl_y", redo, 16);
        QGuiApplication::clipboard()->setText(block);
        line("ctrl_v_1000x10",
             repeated(5,
                      [&] {
                          t.grid->selectionModel()->select(t.proxy.index(2000, 0),
                                                           QItemSelectionModel::ClearAndSelect);
                          return keyStep(t, Qt::Key_V, Qt::ControlModifier);
                      }),
             200);
        line("reload",
             repeated(20,
                      [&] {
                          run(QByteArray(name) + "[1, 1] = 0.25;");
                          return elapsedMs([&] {
                              t.model.reloadSymbol();
                              t.grid->viewport()->repaint();
                          });
                      }),
             50);
    }
    std::printf("cube:\n");
    Table cube("cube");
    cube.grid->setFocus();
    std::vector<double> up, down;
    for (int i = 0; i < 60; ++i) {
        up.push_back(keyStep(cube, Qt::Key_Up, Qt::ControlModifier));
        down.push_back(keyStep(cube, Qt::Key_Down, Qt::ControlModifier));
    }
    line("ctrl_up", up, 16);
    line("ctrl_down", down, 16);
    bridge->shutdown();
    QDir(work).removeRecursively();
    return 0;
}
