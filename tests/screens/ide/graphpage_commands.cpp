// The Graphics page as a person sees it, on a real X server: the empty page
// with its hints; a plot command typed into the console with real keys opens
// its graph in a tab of the page, and the IDE switches to the Graphics mode;
// a second one typed with a new-tab request opens a second tab; the graph
// exported through the file dialog, its name typed with real keys.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>

#include <memory>

#include "container/graphicscontainer.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "framework/modemanager.h"
#include "graphicspage/gfxpage.h"
#include "graphicspage/graphicsmode.h"
#include "pages/ovtabwidget.h"
#include "graphpage_fixture.h"
#include "screentest.h"
#include "shell/mainwindow.h"
#include "uidebug/ide_session.h"

using namespace graphpage_fixture;

namespace {

// The share of the area's pixels that are not white.
double inked(const QImage& image, const QRect& area) {
    int n = 0, all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2, ++all)
            if (image.pixelColor(x, y).lightness() < 200) ++n;
    return all ? double(n) / all : 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    prepareEngine();
    CommandAction* bridge = CommandAction::instance();
    {
        GraphicsWindow g = makeGraphicsWindow();
        std::unique_ptr<MainWindow>& window = g.window;
        GfxPage* page = g.page;
        if (!screentest::showAndWait(window.get())) return screentest::finish();
        screentest::expect(waitIdle(), "the start-up did not end");

        Core::ModeManager::activateMode(Core::Id("Graphics"));
        QTest::qWait(200);
        screentest::shot(window.get(), "graphpage_empty");
        screentest::expect(page->emptyPageLabel()->isVisible(), "the empty page shows no hints");
        screentest::expect(page->emptyPageLabel()->text().contains("Open a graph"),
                           "the hints do not say how to open a graph");

        // A plot command typed into the console.
        Core::ModeManager::activateMode(Core::Id("Command"));
        OVProgramOutput* console = bridge->console();
        console->setFocus();
        screentest::keys(window.get(), keyNames("x = seqa(1, 1, 9); plotxy(x, x^2);") + " Return");
        screentest::expect(QTest::qWaitFor([&] { return !bridge->history().isEmpty(); }, 20000),
                           "the typed command did not start");
        screentest::expect(waitIdle(), "the typed plot command did not end");
        screentest::expect(page->tabGroups().at(0)->count() == 1,
                           "the plot made no tab: " + console->text());
        screentest::expect(Core::ModeManager::currentMode() == Core::Id("Graphics"),
                           "the IDE did not switch to the Graphics mode");
        auto* first = qobject_cast<GraphicsContainer*>(page->activeWidget());
        screentest::expect(first && !first->isEmpty(), "the tab holds no graph");
        QTest::qWait(300);
        QImage image = screentest::shot(window.get(), "graphpage_xy");
        if (first) {
            const QRect canvas(first->mapTo(window.get(), QPoint(0, 0)), first->size());
            screentest::expect(inked(image, canvas.adjusted(40, 40, -40, -40)) > 0.002,
                               "the canvas shows no graph");
        }

        // The console keeps the keyboard: the next command is typed at once.
        screentest::keys(window.get(),
                         keyNames("plotopenwindow(); plotscatter(x, x);") + " Return");
        screentest::expect(QTest::qWaitFor([&] { return bridge->history().size() >= 2; }, 20000),
                           "the second command did not start");
        screentest::expect(waitIdle(), "the second command did not end");
        screentest::expect(page->tabGroups().at(0)->count() == 2,
                           "the new-tab request made no second tab");
        QTest::qWait(300);
        screentest::shot(window.get(), "graphpage_two_tabs");

        // Export through the file dialog, the name typed: the dialog opens
        // in the IDE's working directory (which the start-up has set).
        const QString exportDir = QDir::currentPath();
        QFile::remove(exportDir + "/chart.png");
        QTimer::singleShot(300, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            screentest::expect(qobject_cast<QFileDialog*>(dialog) != nullptr,
                               "no export dialog opened");
            if (!dialog) return;
            screentest::shot(dialog, "graphpage_export_dialog");
            screentest::keys(dialog, "c h a r t Return");
        });
        page->exportActiveGraph();
        const QImage exported(exportDir + "/chart.png");
        screentest::expect(!exported.isNull(), "the export wrote no chart.png");
        screentest::expect(inked(exported, exported.rect()) > 0.002, "the exported graph is blank");
        window->hide();
        window.reset();
    }
    bridge->shutdown();
    return screentest::finish();
}
