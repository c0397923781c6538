// The Error Output of the Graphics page as a person meets it, on a real X
// server: a command typed into the page's console fails with a one-line
// error, and the dock opens at the height of that entry, within a third of
// the page, leaving the graph most of its canvas.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cstring>
#include <memory>
#include <vector>

#include "canvas/graphicscontainer.h"
#include "engine/commandaction.h"
#include "framework/modemanager.h"
#include "graph_records.h"
#include "graphicspage/gfxpage.h"
#include "graphicspage/graphicsmode.h"
#include "pages/errorlistmodel.h"
#include "pages/errorview.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovpgmdockwidget.h"
#include "preferences/preferencesdata.h"
#include "screentest.h"
#include "shell/mainwindow.h"

namespace {

// Root of the run's scratch tree: the engine's configuration and the run directory go below it.
// The temporary directory stands in only when the variable is unset.
QString work() {
    return qEnvironmentVariable("ORVIK_SCREEN_WORK", QDir::tempPath());
}

// Runs the event loop until the engine is idle, and gives false after 20 seconds. An engine that
// is already idle returns true at once, so after typing a command, wait for a sign of it first.
bool waitIdle() {
    return QTest::qWaitFor(
        [] { return CommandAction::instance()->state() == CommandAction::ModeIdle; }, 20000);
}

// One red curve through four points, wired by raw pointers: the graph points at the curve member,
// the curve at the vectors' storage. A copy would still point into the original, and resizing a
// vector would leave its pointer dangling. The members are initialised before the constructor body
// runs, so data() is valid there.
struct Record {
    Record() {
        graph.curveCount = 1;
        graph.curves = &curve;
        graph.layoutWidth = graph.layoutHeight = 1;
        curve.graphType = GRAPH_XY;
        std::strcpy(curve.lineColor, "#ff0000");
        curve.lineThick = 3;
        curve.lineStyle = 1;
        curve.lineSymbol = -1;
        curve.xData = x.data();
        curve.yData = y.data();
        curve.xLength = curve.yLength = x.size();
    }
    // Value-initialised, so the fields the constructor does not set are not left indeterminate.
    qwtGraph graph{};
    qwtCurve curve{};
    std::vector<double> x{1, 2, 3, 4};
    std::vector<double> y{1, 4, 9, 16};
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QCoreApplication::setOrganizationName(QStringLiteral("OrvikScreens"));
    QCoreApplication::setApplicationName(QStringLiteral("orvik"));
    screentest::prepareScratchEngine(QStringLiteral("user_lib = off\n"));
    // The directory must exist before setCurrent below, which fails on a missing path.
    QDir().mkpath(work() + "/run");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work() + "/config"));
    QDir::setCurrent(work() + "/run");
    CommandAction* bridge = CommandAction::instance();
    {
        auto window = std::make_unique<MainWindow>(QStringList{"orvik"});
        window->initializeIde();
        // In the window's page table, as the IDE's start puts it: the errors
        // of a command reach every page there.
        auto* page = new GfxPage(window.get());
        window->insertPage(Core::Id("Graphics"), page);
        Core::ModeManager::instance()->addMode(new GraphicsMode(Core::ModeManager::instance()));
        PreferencesData::instance().setValue(PreferencesData::GfxNewGraphNotification, 0);
        window->resize(1300, 860);
        if (!screentest::showAndWait(window.get())) return screentest::finish();
        screentest::expect(waitIdle(), "the start-up did not end");
        Core::ModeManager::activateMode(Core::Id("Graphics"));
        Record record;
        screentest::expect(page->addGraph(&record.graph) == 0, "the graph was not shown");
        // Whatever the start-up left there goes; the dock starts closed.
        page->errorView()->clearErrors();
        // With the dock hidden here, the later wait for its visibility can only be met by what the
        // typed command causes.
        page->errorDock()->hide();
        QTest::qWait(300);
        auto* container = qobject_cast<GraphicsContainer*>(page->activeWidget());
        if (!container) {
            screentest::expect(false, "no graph tab");
            return screentest::finish();
        }
        // Measured with the dock closed and the layout settled; the last check compares against
        // it.
        const int canvasBefore = container->height();

        // A failing command typed into the page's console.
        QWidget* console = page->pgmDock() ? page->pgmDock()->widget() : nullptr;
        screentest::expect(console && console->isVisible(), "the page shows no console");
        if (!console) return screentest::finish();
        // The click gives the console the keyboard focus, so that the keys sent to the window land
        // there.
        screentest::click(window.get(), console->mapTo(window.get(), console->rect().center()));
        // Types "x = nosuchname + 1;" and Return; the name is defined nowhere, which makes the
        // command fail.
        screentest::keys(
            window.get(),
            "x space equal space n o s u c h n a m e space plus space 1 semicolon Return");
        // Waited for before waitIdle(), which could otherwise succeed before the command has even
        // started.
        screentest::expect(QTest::qWaitFor([&] { return page->errorDock()->isVisible(); }, 10000),
                           "the error did not open the Error Output");
        screentest::expect(waitIdle(), "the command did not end");
        screentest::expect(
            QTest::qWaitFor([&] { return page->errorView()->model()->rowCount() >= 1; }, 10000),
            "the Error Output shows no entry");
        QTest::qWait(500);
        screentest::shot(window.get(), "graphpage_error_dock");
        const int entries = page->errorView()->model()->rowCount();
        const int dock = page->errorDock()->height();
        const int page3 = page->innerWindow()->height() / 3;
        screentest::expect(entries >= 1, "the Error Output holds no entry");
        screentest::expect(dock <= page3,
                           QString("the dock is %1 px high, more than a third of %2 px")
                               .arg(dock)
                               .arg(page->innerWindow()->height()));
        // The first row's height stands for every row. Two entries of 20 px allow a dock of 2 * 20
        // + 80 = 120 px; with no entries the row is not asked for and the limit is 80.
        const int entryHeight = entries ? page->errorView()->sizeHintForRow(0) : 0;
        screentest::expect(dock <= entryHeight * entries + 80,
                           QString("the dock is %1 px high for %2 entries of %3 px")
                               .arg(dock)
                               .arg(entries)
                               .arg(entryHeight));
        // Multiplied before dividing, to keep integer precision: a canvas of 600 px must keep at
        // least 450.
        screentest::expect(
            container->height() >= canvasBefore * 3 / 4,
            QString("the canvas went from %1 to %2 px").arg(canvasBefore).arg(container->height()));
        window->hide();
        // Destroys the window while the record its graph was made from still exists, and before
        // the engine is shut down.
        window.reset();
    }
    bridge->shutdown();
    return screentest::finish();
}
