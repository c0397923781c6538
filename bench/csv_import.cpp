// The data page's import of a CSV file, to the data shown: the import dialog
// opened on the file (its preview reads every row), Import pressed, the
// engine's run of the generated import code, the new dataframe opened in a
// data window of the data page and painted. Offscreen, over the real engine
// bridge. Prints the median of three runs and of each part:
//   csv_import SECONDS
//   csv_import_preview SECONDS (dialog opened to its preview and code shown)
//   csv_import_engine SECONDS (Import pressed to the engine idle again)
//   csv_import_show SECONDS (the window opened and painted)
// The engine's headers come before any Qt header: they use the word "slots".
#include "errors.h"
#include "uidebug/ide_session.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/orviktablemodel.h"
#include "editorbase/abstractqsciscintilla.h"
#include "engine/commandaction.h"
#include "import/abstractfileimportdialog.h"
#include "import/abstractfilemodel.h"
#include "import/importfiletypes.h"
#include "shell/mainwindow.h"
#include "symbolwindow/matrixeditor.h"
#include "symbolwindow/orviksymbolwindow.h"

namespace {

// The commands the bridge has finished: it goes back to idle after each.
int finishedCommands = 0;

// Waits until the bridge has finished a command after the given count and
// has nothing queued.
bool waitIdle(int before) {
    CommandAction* bridge = CommandAction::instance();
    return QTest::qWaitFor(
        [bridge, before] {
            return finishedCommands > before && bridge->state() == CommandAction::ModeIdle &&
                   bridge->commandQueue().isEmpty();
        },
        600000);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_csv_import FILE.csv ROWS\n");
        return 2;
    }
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int rows = QString::fromLocal8Bit(argv[2]).toInt();
    CommandAction* bridge = CommandAction::instance();
    // The engine options of the IDE's start, from the preferences' defaults:
    // the standard library, whose loadd the import code calls, is on.
    if (bridge->initialize(MainWindow::engineOptionsFromPreferences()) != 0) {
        std::fprintf(stderr, "csv_import: the engine did not start\n");
        return 1;
    }
    int status = 0;
    // The engine's errors reach the error list, which a run without the
    // main window does not have: they go to the error output.
    QObject::connect(bridge, &CommandAction::updateAllErrors, [](formatted_error* e) {
        if (e && e->kind == 0)
            std::fprintf(stderr, "error %d: %s %s\n", e->number, e->text, e->name);
    });
    QObject::connect(bridge, &CommandAction::modeChanged, [](CommandAction::OrvikMode mode) {
        if (mode == CommandAction::ModeIdle) ++finishedCommands;
    });
    {
        MatrixEditor page(nullptr);
        page.resize(1200, 800);
        page.show();
        if (!QTest::qWaitForWindowExposed(&page)) return 1;
        std::vector<double> total, preview, engine, show;
        for (int run = 0; run < 3 && status == 0; ++run) {
            QElapsedTimer whole, part;
            whole.start();
            part.start();
            AbstractFileImportDialog* dialog =
                AbstractFileImportDialog::create(ImportFileTypes::instance(), file);
            if (!dialog) {
                std::fprintf(stderr, "csv_import: no import dialog for %s\n", argv[1]);
                status = 1;
                break;
            }
            dialog->startImport();
            // The preview has run when the message pane shows the import code.
            auto* pane = dialog->findChild<AbstractQsciScintilla*>(QStringLiteral("messagePane"));
            if (!pane || !QTest::qWaitFor([&] { return !pane->text().isEmpty(); }, 600000) ||
                dialog->fileModel()->rowCount() < rows) {
                std::fprintf(stderr, "csv_import: the preview did not load\n");
                status = 1;
                delete dialog;
                break;
            }
            const QString symbol = dialog->fileModel()->defaultSymbolName();
            preview.push_back(seconds(part));
            part.restart();
            const int before = finishedCommands;
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("importButton")),
                              Qt::LeftButton);
            if (!waitIdle(before)) {
                std::fprintf(stderr, "csv_import: the import did not end\n");
                status = 1;
            }
            delete dialog;
            engine.push_back(seconds(part));
            part.restart();
            page.populateSymbolTree();
            page.openSymbol(symbol, false);
            const QList<OrvikSymbolWindow*> windows = page.symbolWindows();
            if (windows.size() != 1) {
                std::fprintf(stderr, "csv_import: %d windows, not one\n", int(windows.size()));
                status = 1;
                break;
            }
            windows.first()->repaint();
            QCoreApplication::processEvents();
            show.push_back(seconds(part));
            total.push_back(seconds(whole));
            if (windows.first()->model()->rowCount() != rows) {
                std::fprintf(stderr, "csv_import: %d rows of %s shown, not %d\n",
                             windows.first()->model()->rowCount(), qPrintable(symbol), rows);
                status = 1;
            }
            page.closeAllWindows();
            const int cleared = finishedCommands;
            bridge->executeCommand(QStringLiteral("clear %1;").arg(symbol), true, false);
            waitIdle(cleared);
        }
        if (status == 0) {
            std::printf("csv_import %.3f\n", median(total));
            std::printf("csv_import_preview %.3f\n", median(preview));
            std::printf("csv_import_engine %.3f\n", median(engine));
            std::printf("csv_import_show %.3f\n", median(show));
        }
    }
    bridge->shutdown();
    return status;
}
