// The "Graph Settings" dock of the Graphics page as a person sees it, on a
// real X server: the placeholder of the empty page; an XY graph with its
// "Graph Elements" rows (grey group rows, a colour row's button in the
// curve's colour); the "Canvas" tab chosen with a real click; a contour
// graph whose level colours open from the "&Select" button, the chosen
// level framed; and a surface (OpenGL in software here), which opens in a
// tab of its own, shows the surface rows, and exports through its export
// dialog first and a file dialog without SVG.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <cstring>
#include <memory>
#include <vector>

#include "container/graphexportdialog.h"
#include "container/graphicscontainer.h"
#include "canvas/gfxwindow.h"
#include "canvas/ovproxywidget.h"
#include "engine/commandaction.h"
#include "framework/modemanager.h"
#include "graph_records.h"
#include "graphicspage/contourcolordialog.h"
#include "graphicspage/gfxpage.h"
#include "graphicspage/graphicsmode.h"
#include "ide_start.h"
#include "pages/ovdockwidget.h"
#include "pages/ovtabwidget.h"
#include "preferences/preferencesdata.h"
#include "screentest.h"
#include "settingrows.h"
#include "shell/mainwindow.h"
#include "uidebug/ide_session.h"

namespace {

using ide_start::waitIdle;
using ide_start::work;

// A graph of one red curve over a 4 x 4 grid.
struct Record {
    // The graph points at the curve and the curve at the vectors of the same object, so a copied
    // or moved Record would still point into the old one. The members are declared below but are
    // initialised before this body runs, so data() is already valid here.
    explicit Record(int type) {
        graph.curveCount = 1;
        graph.curves = &curve;
        graph.layoutWidth = graph.layoutHeight = 1;
        std::strcpy(graph.title.text, "settings");
        curve.graphType = type;
        std::strcpy(curve.lineColor, "#ff0000");
        curve.lineThick = 3;
        curve.lineStyle = 1;
        curve.lineSymbol = -1;
        curve.xData = x.data();
        curve.yData = y.data();
        curve.xLength = x.size();
        curve.yLength = y.size();
        // The surface and the contour below pass 7 and 3 and get the grid of heights; the XY graph
        // passes 8, and its zData stays null with length 0.
        if (type == 3 || type == 7) {
            curve.zData = z.data();
            curve.zLength = z.size();
        }
    }
    // The empty braces keep the fields that the constructor does not set from holding
    // indeterminate values.
    qwtGraph graph{};
    qwtCurve curve{};
    std::vector<double> x{1, 2, 3, 4};
    std::vector<double> y{1, 4, 9, 16};
    // Sixteen heights, row by row, each the product of its row and column counted from 1: index 6
    // is row 2, column 3, so 6. They run from 1 to 16, the z range given to the surface below.
    std::vector<double> z{1, 2, 3, 4, 2, 4, 6, 8, 3, 6, 9, 12, 4, 8, 12, 16};
};

// Looks only at the children of the top-level group rows and returns the first match in tree
// order, so with several curves the first one's row wins. Null when no row carries the field.
QTreeWidgetItem* findRow(QTreeWidget* tree, int field) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
            if (tree->topLevelItem(i)->child(j)->data(0, Qt::UserRole).toInt() == field)
                return tree->topLevelItem(i)->child(j);
    return nullptr;
}

// The point of the window at the middle of a widget.
QPoint middleOf(QWidget* window, QWidget* widget) {
    // The result is in the window's own coordinates, which serve both for clicks and as pixel
    // positions in a picture of that window. The window must be an ancestor of the widget, as
    // mapTo requires.
    return widget->mapTo(window, widget->rect().center());
}

// How many pixels of the area are near the colour.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance) {
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside the area, hence the <= in
    // both loops. The area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The tolerance holds for each channel separately and includes its limit: #ff0000 with
            // 40 takes red from 215 to 255 and green and blue from 0 to 40, which lets in slightly
            // blended edge pixels.
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

} // namespace

// The steps share one window, page and settings tree and build on each other: the surface is added
// while the contour graph's tab is the active one. A failed expectation does not replace the null
// checks, which stand on their own before a pointer is used.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ide_start::prepare(QStringLiteral("user_lib = off\n"));
    // The build must define SETTING_ROWS_DIR as a string literal, since QStringLiteral takes
    // nothing else. The surface's expected rows are read from this folder.
    const QString rows = QStringLiteral(SETTING_ROWS_DIR);
    // Fetched outside the block because it is shut down after the window inside the block is gone.
    CommandAction* bridge = CommandAction::instance();
    {
        auto window = std::make_unique<MainWindow>(QStringList{"orvik"});
        window->initializeIde();
        GfxPage* page = GfxPage::createAndRegister(window.get());
        Core::ModeManager::instance()->addMode(new GraphicsMode(Core::ModeManager::instance()));
        PreferencesData::instance().setValue(PreferencesData::GfxNewGraphNotification, 0);
        window->resize(1300, 860);
        if (!screentest::showAndWait(window.get())) return screentest::finish();
        screentest::expect(waitIdle(), "the start-up did not end");
        Core::ModeManager::activateMode(Core::Id("Graphics"));
        page->settingsDock()->show();
        // qWait runs the event loop, so the dock is laid out and painted before the picture is
        // taken.
        QTest::qWait(200);

        // The empty page: the dock holds its placeholder.
        screentest::shot(window.get(), "graphpage_settings_empty");
        // isVisible() is true only when the ancestors are shown too, so this also fails when the
        // dock itself is hidden.
        screentest::expect(page->settingsPlaceholder()->isVisible(),
                           "the empty page's dock shows no placeholder");
        screentest::expect(page->settingsDock()->widget() == page->settingsPlaceholder() &&
                               page->settingsPlaceholder()->text() ==
                                   "<i>Select an item to edit</i>",
                           "the dock does not ask to select an item");

        // An XY graph and its rows.
        Record xy(8);
        screentest::expect(page->addGraph(&xy.graph) == 0, "the XY graph was not shown");
        auto* container = qobject_cast<GraphicsContainer*>(page->activeWidget());
        GfxWindow* graph = container ? container->lastWindow() : nullptr;
        screentest::expect(graph && graph->proxyItem(), "the XY graph has no canvas item");
        // A graph that is not null implies a container that is not null, so the container is used
        // without a check from here on.
        if (!graph || !graph->proxyItem()) return screentest::finish();
        // The slot is called by name, so its name and the argument types must match the page's
        // declaration as spelled here; otherwise invokeMethod returns false and nothing is shown.
        screentest::expect(QMetaObject::invokeMethod(page, "showGraphSettings",
                                                     Q_ARG(OVProxyWidget*, graph->proxyItem()),
                                                     Q_ARG(bool, true)),
                           "the graph settings were not shown");
        // The same tree is read again for the contour graph and the surface. Its rows change with
        // the graph shown, so row pointers must be looked up anew each time.
        QTreeWidget* tree = page->graphSettingsTree();
        QTest::qWait(300);
        QImage image = screentest::shot(window.get(), "graphpage_settings_xy");
        screentest::expect(page->settingsTabs()->currentIndex() == 0 && tree->isVisible(),
                           "the Graph Elements tree does not show");
        // The curve on the canvas.
        const QRect canvas(container->mapTo(window.get(), QPoint(0, 0)), container->size());
        // Counted in the canvas' rectangle alone, because the dock can show the same red on the
        // curve's colour button.
        screentest::expect(pixelsNear(image, canvas, QColor("#ff0000"), 40) > 50,
                           "the canvas shows no red curve");
        // Group rows grey: "General" at the top, right of its label.
        QRect general = tree->visualItemRect(tree->topLevelItem(0));
        // visualItemRect answers in viewport coordinates; moving the corner into the window's
        // keeps the size. The pixel is then taken 10 in from the right edge, at mid height, away
        // from the label at the left.
        general.moveTopLeft(tree->viewport()->mapTo(window.get(), general.topLeft()));
        screentest::expectPixel(image, QPoint(general.right() - 10, general.center().y()),
                                QColor("#cccccc"), 2);
        // The curve's "Line Color" button in the curve's colour.
        QTreeWidgetItem* lineColour = findRow(tree, GfxWindow::CurveColor);
        QWidget* button = lineColour ? settingrows::editorOf(tree, lineColour) : nullptr;
        screentest::expect(button != nullptr, "no Line Color button");
        if (button) {
            // A screenshot holds just what is scrolled into view, so the row is brought there
            // first and a new picture replaces the one taken before.
            tree->scrollToItem(lineColour);
            QTest::qWait(200);
            image = screentest::shot(window.get(), "graphpage_settings_xy_curve");
            screentest::expectPixel(image, middleOf(window.get(), button), QColor("#ff0000"), 2);
        }

        // The "Canvas" tab, clicked.
        QTabBar* bar = page->settingsTabs()->tabBar();
        // tabRect is in the tab bar's coordinates and the click wants the window's. The click
        // arrives through the X server, so the wait after it gives the page time to handle it.
        screentest::click(window.get(), bar->mapTo(window.get(), bar->tabRect(1).center()));
        QTest::qWait(300);
        image = screentest::shot(window.get(), "graphpage_settings_canvas");
        QTreeWidget* sceneTree = page->sceneSettingsTree();
        screentest::expect(page->settingsTabs()->currentIndex() == 1 && sceneTree->isVisible(),
                           "the click did not show the Canvas tab");
        screentest::expect(sceneTree->topLevelItemCount() == 2 &&
                               sceneTree->topLevelItem(0)->text(0) == "Canvas Size",
                           "the Canvas tab shows no canvas rows");
        QRect size = sceneTree->visualItemRect(sceneTree->topLevelItem(0));
        size.moveTopLeft(sceneTree->viewport()->mapTo(window.get(), size.topLeft()));
        screentest::expectPixel(image, QPoint(size.right() - 10, size.center().y()),
                                QColor("#cccccc"), 2);

        // A contour graph in a tab of its own and its level colours.
        Record contour(3);
        // Asks for a tab of its own, so the contour graph does not land in the XY graph's tab.
        contour.graph.newGraphTab = 1;
        // Eight bytes hold the sign, six digits and the closing zero. The record keeps plain
        // pointers to these arrays, so they must live as long as it is in use.
        char levelColours[3][8] = {"#1f77b4", "#ff7f0e", "#2ca02c"};
        char* levels[3] = {levelColours[0], levelColours[1], levelColours[2]};
        contour.graph.zColors = levels;
        contour.graph.zColorCount = 3;
        screentest::expect(page->addGraph(&contour.graph) == 0, "the contour graph was not shown");
        auto* contourTab = qobject_cast<GraphicsContainer*>(page->activeWidget());
        GfxWindow* contourGraph = contourTab ? contourTab->lastWindow() : nullptr;
        if (contourGraph && contourGraph->proxyItem()) {
            screentest::expect(
                QMetaObject::invokeMethod(page, "showGraphSettings",
                                          Q_ARG(OVProxyWidget*, contourGraph->proxyItem()),
                                          Q_ARG(bool, true)),
                "the contour graph's settings were not shown");
            QTreeWidgetItem* colours = findRow(tree, GfxWindow::ZLevelColors);
            QWidget* select = colours ? settingrows::editorOf(tree, colours) : nullptr;
            screentest::expect(select != nullptr, "the Levels group has no Select button");
            if (select) {
                tree->scrollToItem(colours);
                QTest::qWait(200);
                bool seen = false;
                // The dialog is answered once it shows: the click reaches the
                // button some time after xdotool sent it, later than any
                // fixed delay on a loaded machine.
                QTimer levels;
                // The callback uses local variables by reference. The timer is declared after the
                // flag it sets and is destroyed first, so no tick can reach a dead variable.
                levels.setInterval(20);
                QObject::connect(&levels, &QTimer::timeout, [&] {
                    auto* dialog =
                        qobject_cast<ContourColorDialog*>(QApplication::activeModalWidget());
                    // Returning leaves the timer running, so the next tick looks again.
                    if (!dialog || !dialog->isVisible()) return;
                    // Stopped before anything else: the qWait of 300 ms below runs the event loop,
                    // and a 20 ms timer left running would enter this callback again while the
                    // dialog is still being examined.
                    levels.stop();
                    seen = true;
                    QListWidget* list = dialog->colorList();
                    screentest::expect(list->count() == 3, "the dialog lists no three levels");
                    // Closes the dialog even when there is nothing to check, so that it does not
                    // stay open over the rest of the test.
                    if (list->count() == 0) return dialog->reject();
                    list->setCurrentRow(0);
                    // With the focus gone from the list, the frame checked below has to come from
                    // the row being chosen and not from keyboard focus.
                    list->clearFocus();
                    QTest::qWait(300);
                    const QImage shot = screentest::shot(dialog, "graphpage_contour_colors");
                    // Along the middle of the chosen level: the black frame,
                    // white inside it, then the level's own colour.
                    QRect r = list->visualItemRect(list->item(0));
                    // The picture is of the dialog alone, so the row's rectangle is mapped to the
                    // dialog and not to the main window.
                    r.moveTopLeft(list->viewport()->mapTo(dialog, r.topLeft()));
                    // The row's text is itself a colour name, so the expected colour is read from
                    // the row that is being looked at.
                    const QColor level(list->item(0)->text());
                    int frame = -1;
                    // Walks right along one line, 11 pixels below the row's top, and stops at the
                    // first nearly black pixel. A level such as #1f77b4 has a lightness of about
                    // 105 and cannot pass for the frame. With the frame at x = 4, white is
                    // expected at 5 and the level's colour at 7.
                    for (int x = r.left(); x < r.left() + 30 && frame < 0; ++x)
                        if (shot.pixelColor(x, r.top() + 11).lightness() < 30) frame = x;
                    screentest::expect(frame >= 0, "the chosen level has no black frame");
                    if (frame >= 0) {
                        screentest::expectPixel(shot, QPoint(frame + 1, r.top() + 11), Qt::white,
                                                8);
                        screentest::expectPixel(shot, QPoint(frame + 3, r.top() + 11), level, 8);
                    }
                    dialog->reject();
                });
                // Started before the click, so the polling already runs whenever the dialog opens.
                levels.start();
                screentest::click(window.get(), middleOf(window.get(), select));
                // This wait runs the event loop in which the click arrives and the timer ticks.
                // The flag is set early in the callback, but the wait can test it only after the
                // callback has returned, with the dialog's checks done.
                screentest::expect(QTest::qWaitFor([&] { return seen; }, 5000),
                                   "the level-colour dialog did not show");
            }
        } else {
            screentest::expect(false, "the contour graph has no canvas item");
        }

        // A surface while a 2-D graph is active: a tab of its own.
        const int tabsBefore = page->tabGroups().at(0)->count();
        Record surface(7);
        // No new tab is asked for, so the extra tab expected below has to come from the page's own
        // handling of a surface.
        surface.graph.newGraphTab = 0;
        surface.graph.surfaceZoomLevel = 100;
        // The surface spans the axis ranges of its record, as the engine
        // fills them.
        surface.x = {1, 4};
        surface.y = {1, 4};
        // Assigning to a vector may move its storage, so the pointers set by the constructor are
        // taken again.
        surface.curve.xData = surface.x.data();
        surface.curve.yData = surface.y.data();
        // Four by four is the grid of the sixteen z values; x and y themselves now hold just the
        // two ends of each range.
        surface.curve.xLength = surface.curve.yLength = 4;
        surface.graph.xAxis[0].rangeMax = surface.graph.yAxis[0].rangeMax = 4;
        surface.graph.xAxis[0].rangeMin = surface.graph.yAxis[0].rangeMin = 1;
        surface.graph.zAxis.rangeMin = 1;
        surface.graph.zAxis.rangeMax = 16;
        surface.graph.surfaceCameraAngle = 14;
        screentest::expect(page->addGraph(&surface.graph) == 0,
                           "no surface window (is OpenGL in software missing?)");
        auto* surfaceTab = qobject_cast<GraphicsContainer*>(page->activeWidget());
        screentest::expect(page->tabGroups().at(0)->count() == tabsBefore + 1,
                           "the surface did not open a tab of its own");
        // The contour graph's tab was active when the surface was added, so it is the one a
        // surface put into the current tab would have replaced.
        screentest::expect(contourTab && contourTab->view() && contourTab->lastWindow(),
                           "the surface took the place of the contour graph");
        if (surfaceTab && surfaceTab->is3D()) {
            QTest::qWait(500);
            image = screentest::shot(window.get(), "graphpage_settings_surface");
            const QRect plot(surfaceTab->mapTo(window.get(), QPoint(0, 0)), surfaceTab->size());
            // More than 3 % of the area must differ from white, where white means all channels at
            // 195 or above. In a plot of 800 x 500 pixels that is more than 12000 of the 400000.
            screentest::expect(pixelsNear(image, plot, Qt::white, 60) <
                                   plot.width() * plot.height() * 0.97,
                               "the surface tab shows no surface");
            // The Canvas tab was clicked earlier, so index 0 means that the page has since gone
            // back to the first tab.
            screentest::expect(page->settingsTabs()->currentIndex() == 0,
                               "the surface rows are not on the Graph Elements tab");
            // The settings are not asked for here as they were for the other two graphs: adding
            // the surface alone must have filled the tree. An empty difference means that the rows
            // match.
            const QString diff = settingrows::difference(
                settingrows::dump(tree), settingrows::expected(rows, "surface.rows"));
            screentest::expect(diff.isEmpty(), "surface rows: " + diff);

            // Export: the export dialog first, then a file dialog without SVG.
            QFile::remove(QDir::currentPath() + "/surface.png");
            QStringList order;
            QStringList filters;
            // A std::function and not auto, because the lambda names itself to arm its next run.
            // It looks for a modal dialog every 200 ms and stops after answering the file dialog.
            std::function<void()> answer = [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (auto* settings = qobject_cast<GraphExportDialog*>(modal)) {
                    // The same export dialog may still be up at the next look; it is then not
                    // listed twice, so two looks at it still give one "export".
                    if (order.isEmpty() || order.last() != "export") order << "export";
                    screentest::shot(settings, "graphpage_surface_export_settings");
                    // Queued, so accept runs from the event loop after this callback has returned
                    // and the next look is already armed.
                    QMetaObject::invokeMethod(settings, "accept", Qt::QueuedConnection);
                } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                    order << "file";
                    filters = files->nameFilters();
                    // The name is typed without a suffix, yet surface.png is expected in the
                    // current folder, so the export has to add the ending itself.
                    screentest::keys(files, "s u r f a c e Return");
                    return;
                }
                QTimer::singleShot(200, answer);
            };
            // Armed before the export is asked for, since the dialogs are answered while that call
            // is still running; its results are checked as soon as it returns.
            QTimer::singleShot(300, answer);
            page->exportActiveGraph();
            screentest::expect(order == QStringList({"export", "file"}),
                               "the surface export asked in the order " + order.join(", "));
            screentest::expect(!filters.isEmpty() && filters.first().contains("*.png"),
                               "the PNG filter is not first");
            screentest::expect(!filters.join(' ').contains("svg"), "the 3-D export offers SVG");
            const QImage exported(QDir::currentPath() + "/surface.png");
            screentest::expect(!exported.isNull(), "the surface export wrote no surface.png");
            // A missing picture has been reported just above. Without the first test its zero size
            // would compare 0 < 0 and be reported a second time as blank.
            screentest::expect(exported.isNull() ||
                                   pixelsNear(exported, exported.rect(), Qt::white, 60) <
                                       exported.width() * exported.height() * 0.97,
                               "the exported surface is blank");
        }
        window->hide();
        // The records were declared after the window and would be destroyed before it at the
        // closing brace. The reset ends the window while they still exist, and before the bridge
        // is shut down.
        window.reset();
    }
    bridge->shutdown();
    return screentest::finish();
}
