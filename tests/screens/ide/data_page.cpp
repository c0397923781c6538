// The Data page as a person sees it, on a real X server: the empty page
// with its hints beside the Symbols dock, filled by a typed command; a
// symbol opened as a tab by a real double click in the tree, a second one
// beside it, and a structure floated with Ctrl+E on its name in the console.
#include <QtCore/QProcess>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>

#include <memory>

#include "data/symboltreewidget.h"
#include "data_page_screen.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "framework/modemanager.h"
#include "pages/ovdockwidget.h"
#include "pages/ovtabwidget.h"
#include "ide_start.h"
#include "screentest.h"
#include "shell/mainwindow.h"
#include "symbolwindow/matrixeditor.h"
#include "symbolwindow/orviksymbolwindow.h"

namespace {

using ide_start::waitIdle;

// A real double click (two clicks within the double-click interval).
void doubleClick(QWidget* window, QPoint at) {
    // QProcess::execute blocks until xdotool exits and gives a negative number when it cannot
    // start or crashes, so a missing tool fails the check below as well. The coordinates are
    // relative to the window, not to the screen.
    const int status =
        QProcess::execute("xdotool", {"mousemove", "--window", QString::number(window->winId()),
                                      QString::number(at.x()), QString::number(at.y()), "click",
                                      "--repeat", "2", "--delay", "60", "1"});
    screentest::expect(status == 0, "xdotool could not double-click");
    // This handles only the events that have already arrived. What the double click sets off may
    // come later, so the callers poll for its result.
    QApplication::processEvents();
}

// The centre of a row of the Symbols tree in the window's coordinates.
QPoint rowCentre(QWidget* window, SymbolTreeWidget* tree, const QString& name) {
    QTreeWidgetItem* item = tree->findItemByName(name);
    // The check records a failure but does not stop the test, hence the separate return. The empty
    // point is (0, 0), so the caller then double-clicks the window's top left corner and its wait
    // for a tab runs out.
    screentest::expect(item != nullptr, "no row for " + name);
    if (!item) return {};
    // Scroll before measuring: visualItemRect answers for the current scroll position, and a row
    // outside the viewport could not be clicked.
    tree->scrollToItem(item);
    const QRect row = tree->visualItemRect(item);
    // Only the height is centred; across, the point lies 20 pixels in from the row's left edge.
    // mapTo needs the window to be an ancestor of the tree's viewport.
    return tree->viewport()->mapTo(window, QPoint(row.left() + 20, row.center().y()));
}

// Titles come group by group and, within a group, in tab order, so a comparison with a list checks
// the order as well as the names.
QStringList tabTitles(MatrixEditor* page) {
    QStringList titles;
    for (OVTabWidget* group : page->tabGroups())
        for (int i = 0; i < group->count(); ++i) titles << group->tabText(i);
    return titles;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ide_start::prepare(ide_start::standardLibraryLines());
    CommandAction* bridge = CommandAction::instance();
    {
        // The block ends the window's life before the bridge is shut down. The pointers to the
        // page and the tree are of use only inside it.
        MatrixEditor* page = nullptr;
        std::unique_ptr<MainWindow> window = data_page_screen::start(&page);
        if (!window) return screentest::finish();

        // The finished command fills the tree.
        bridge->executeCommand(QStringLiteral("sales = { 1.5 2 3, 4 5 6, 7 8 9.25 };"
                                              "weights = seqa(1, 1, 12);"
                                              "title = \"Quarterly sales\";"
                                              "struct region { scalar id; matrix sales; };"
                                              "struct region west;"
                                              "west.id = 7; west.sales = { 10 20 30 };"),
                               true, false);
        // The tree is read only once the engine is idle. A timeout is recorded here, and the
        // checks after it still run.
        screentest::expect(waitIdle(), "the workspace command did not end");
        SymbolTreeWidget* tree = page->symbolTree();
        // A structure's member has a row of its own, found by its dotted name.
        screentest::expect(tree->findItemByName("sales") && tree->findItemByName("west.id"),
                           "the finished command did not fill the Symbols tree");

        Core::ModeManager::activateMode(Core::Id("Data"));
        // A fixed wait gives the page time to lay out and paint before its picture is taken.
        QTest::qWait(200);
        screentest::shot(window.get(), "datapage_empty");
        auto* dock = page->findChild<QDockWidget*>(QStringLiteral("symbolDock"));
        screentest::expect(dock && dock->isVisible(), "the Symbols dock is not shown");
        screentest::expect(
            screentest::visibleTexts(window.get()).join('\n').contains("Open a symbol"),
            "the empty page shows no hints");

        // Real double clicks open tabs.
        doubleClick(window.get(), rowCentre(window.get(), tree, "sales"));
        // Opening is polled for up to five seconds. The second double click must not come before
        // the first tab is there, or the order checked below would not be certain.
        screentest::expect(QTest::qWaitFor([&] { return tabTitles(page).size() == 1; }, 5000),
                           "the double click opened no tab");
        doubleClick(window.get(), rowCentre(window.get(), tree, "weights"));
        screentest::expect(QTest::qWaitFor([&] { return tabTitles(page).size() == 2; }, 5000),
                           "the second double click opened no tab");
        // Sales was opened first, so the list must be exactly sales, weights; a reused or swapped
        // tab fails here.
        screentest::expect(tabTitles(page) == QStringList({"sales", "weights"}),
                           "the tabs are " + tabTitles(page).join(", "));
        screentest::expect(page->floatingSymbolWindows().isEmpty(),
                           "a double click floated a window");

        // Ctrl+E on a name in the console (docked in the page) floats its
        // window.
        OVProgramOutput* console = bridge->console();
        screentest::expect(console->isVisible(), "the console is not shown on the Data page");
        // The keys go to the widget that has the focus, and the double clicks before this were
        // made in the tree.
        console->setFocus();
        // The name is typed but not entered: Ctrl+E follows directly after its last letter, and no
        // command runs.
        screentest::keys(window.get(), "w e s t ctrl+e");
        screentest::expect(
            QTest::qWaitFor([&] { return page->floatingSymbolWindows().size() == 1; }, 5000),
            "Ctrl+E opened no floating window");
        QTest::qWait(300);
        QImage image = screentest::shot(window.get(), "datapage_tabs");
        screentest::expect(!image.isNull(), "no picture of the page");
        // The tab in focus has its row selected in the tree.
        if (QTreeWidgetItem* row = tree->findItemByName("weights")) {
            // The row's rectangle is in the viewport's coordinates and the picture in the
            // window's, so its corner is mapped while its size stays. Two pixels are trimmed from
            // each side to keep the row's edges out of the colour check.
            const QRect rect = tree->visualItemRect(row);
            const QRect onScreen(tree->viewport()->mapTo(window.get(), rect.topLeft()),
                                 rect.size());
            screentest::expectRegion(image, onScreen.adjusted(2, 2, -2, -2),
                                     tree->palette().color(QPalette::Highlight), 40, 0.5);
        }
        // A failed wait above does not end the test, so the list may still be empty here, and
        // first() must not be called on an empty list.
        if (!page->floatingSymbolWindows().isEmpty()) {
            OrvikSymbolWindow* floating = page->floatingSymbolWindows().first();
            // isWindow is true only for a top-level widget, which tells a floating window from one
            // embedded in a tab.
            screentest::expect(floating->isVisible() && floating->isWindow(),
                               "the floating window is not shown");
            screentest::expect(floating->size() == QSize(700, 400),
                               "the structure's window is not 700 x 400");
            screentest::expect(floating->isStruct(), "the floating window shows no structure");
            screentest::shot(floating, "datapage_floating");
            screentest::expect(floating->navigateDock()->isVisible(),
                               "the floating structure shows no navigator");
        }
        // West has its own window, so sales and weights must still be the two tabs.
        screentest::expect(tabTitles(page).size() == 2, "floating changed the tabs");
        // Symbol windows close first, while the page that keeps them still exists; then the main
        // window is hidden and destroyed.
        page->closeAllWindows();
        window->hide();
        window.reset();
    }
    bridge->shutdown();
    return screentest::finish();
}
