// The range rows of the "Graph Settings" dock as a person uses them, on a
// real X server: a double click on the Y axis' "Range Min" value, a number
// typed and Return moves that bound alone, at once; "Range Max" typed next
// moves the other and keeps the minimum typed before; the rows show what
// the axis shows. A graph plotted again into the same tab brings its own
// values to the rows.
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "canvas/gfxwindow.h"
#include "container/graphicscontainer.h"
#include "canvas/ovproxywidget.h"
#include "charts/abstractgfxwindowcharts.h"
#include "engine/commandaction.h"
#include "framework/modemanager.h"
#include "graph_records.h"
#include "graphicspage/gfxpage.h"
#include "graphicspage/graphicsmode.h"
#include "graphicspage/settingroles.h"
#include "pages/ovdockwidget.h"
#include "preferences/preferencesdata.h"
#include "graphpage_screen.h"
#include "screentest.h"
#include "shell/mainwindow.h"

namespace {

using graphscreen::XyRecord;

// The row of a field at an axis index (the rows of axis 1 carry index 1).
QTreeWidgetItem* findRow(QTreeWidget* tree, int field, int index) {
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < tree->topLevelItemCount() && !found; ++i) {
        QTreeWidgetItem* group = tree->topLevelItem(i);
        for (int j = 0; j < group->childCount() && !found; ++j) {
            QTreeWidgetItem* row = group->child(j);
            if (row->data(0, SettingFieldRole).toInt() == field &&
                row->data(1, SettingIndexRole).toInt() == index)
                found = row;
        }
    }
    return found;
}

QtCharts::QValueAxis* leftAxis(GraphicsContainer* container) {
    auto* window =
        container ? qobject_cast<AbstractGfxWindowCharts*>(container->lastWindow()) : nullptr;
    if (!window || !window->qchart()) return nullptr;
    for (QtCharts::QAbstractAxis* axis : window->qchart()->axes(Qt::Vertical))
        if (axis->alignment() == Qt::AlignLeft) return qobject_cast<QtCharts::QValueAxis*>(axis);
    return nullptr;
}

// Double-clicks the value cell of the row and types the text, then Return.
void typeInto(QWidget* window, QTreeWidget* tree, QTreeWidgetItem* row, const QString& text) {
    tree->scrollToItem(row);
    QTest::qWait(100);
    QRect cell = tree->visualItemRect(row);
    cell.setLeft(tree->columnViewportPosition(1));
    cell.setWidth(tree->columnWidth(1));
    const QPoint at = tree->viewport()->mapTo(window, cell.center());
    screentest::click(window, at);
    screentest::click(window, at);
    screentest::expect(QTest::qWaitFor([&] { return tree->itemWidget(row, 1) != nullptr; }, 3000),
                       "a double click opened no editor in " + row->text(0));
    QString keys;
    for (QChar c : text) keys += (c == '.' ? QStringLiteral("period") : QString(c)) + ' ';
    screentest::keys(window, keys + "Return");
    screentest::expect(QTest::qWaitFor([&] { return tree->itemWidget(row, 1) == nullptr; }, 3000),
                       "Return did not end the edit of " + row->text(0));
    QTest::qWait(300);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CommandAction* bridge = CommandAction::instance();
    {
        GfxPage* page = nullptr;
        std::unique_ptr<MainWindow> window = graphscreen::start(&page);
        if (!window) return screentest::finish();
        page->settingsDock()->show();
        QTest::qWait(200);

        XyRecord first({{1, 4, 9, 16}}, {"#ff0000"});
        screentest::expect(page->addGraph(&first.graph) == 0, "the XY graph was not shown");
        auto* container = qobject_cast<GraphicsContainer*>(page->activeWidget());
        GfxWindow* graph = container ? container->lastWindow() : nullptr;
        if (!graph || !graph->proxyItem()) {
            screentest::expect(false, "the XY graph has no canvas item");
            return screentest::finish();
        }
        QMetaObject::invokeMethod(page, "showGraphSettings",
                                  Q_ARG(OVProxyWidget*, graph->proxyItem()), Q_ARG(bool, true));
        QTest::qWait(300);
        QTreeWidget* tree = page->graphSettingsTree();
        QtCharts::QValueAxis* y = leftAxis(container);
        screentest::expect(y != nullptr, "the graph has no left value axis");
        if (!y) return screentest::finish();
        const double shownMax = y->max();

        // Range Min alone: the axis starts there, its maximum stays.
        QTreeWidgetItem* minRow = findRow(tree, GfxWindow::YAxisRangeMin, 0);
        QTreeWidgetItem* maxRow = findRow(tree, GfxWindow::YAxisRangeMax, 0);
        screentest::expect(minRow && maxRow, "no Y axis range rows");
        if (!minRow || !maxRow) return screentest::finish();
        typeInto(window.get(), tree, minRow, "5");
        y = leftAxis(container);
        screentest::shot(window.get(), "graphpage_range_min");
        screentest::expect(y && y->min() == 5.0, QString("Range Min 5 gave the axis %1 .. %2")
                                                     .arg(y ? y->min() : NAN)
                                                     .arg(y ? y->max() : NAN));
        screentest::expect(y && std::abs(y->max() - shownMax) < 1e-9,
                           QString("Range Min moved the maximum from %1 to %2")
                               .arg(shownMax)
                               .arg(y ? y->max() : NAN));

        // Range Max next: the minimum typed before stays.
        typeInto(window.get(), tree, maxRow, "20");
        y = leftAxis(container);
        screentest::shot(window.get(), "graphpage_range_max");
        screentest::expect(y && y->min() == 5.0 && y->max() == 20.0,
                           QString("Range Max 20 after Min 5 gave %1 .. %2")
                               .arg(y ? y->min() : NAN)
                               .arg(y ? y->max() : NAN));
        screentest::expect(minRow->text(1).toDouble() == 5.0 && maxRow->text(1).toDouble() == 20.0,
                           "the rows show " + minRow->text(1) + " .. " + maxRow->text(1));

        // Plotted again into the same tab: the rows show the new axis.
        XyRecord second({{100, 200, 300, 400}}, {"#ff0000"});
        screentest::expect(page->addGraph(&second.graph) == 0, "the second graph was not shown");
        QTest::qWait(300);
        // Back on "Graph Elements" (the page may have gone to the Canvas
        // tab), clicked.
        QTabBar* bar = page->settingsTabs()->tabBar();
        if (page->settingsTabs()->currentIndex() != 0) {
            screentest::click(window.get(), bar->mapTo(window.get(), bar->tabRect(0).center()));
            QTest::qWait(300);
        }
        screentest::expect(page->settingsTabs()->currentIndex() == 0,
                           "the Graph Elements tab does not show");
        y = leftAxis(qobject_cast<GraphicsContainer*>(page->activeWidget()));
        QTreeWidgetItem* newMax = findRow(tree, GfxWindow::YAxisRangeMax, 0);
        screentest::shot(window.get(), "graphpage_range_replot");
        screentest::expect(y && newMax && std::abs(newMax->text(1).toDouble() - y->max()) < 1e-6 &&
                               y->max() >= 400,
                           QString("after the re-plot the row shows %1, the axis %2")
                               .arg(newMax ? newMax->text(1) : QString("nothing"))
                               .arg(y ? y->max() : NAN));
        window->hide();
        window.reset();
    }
    bridge->shutdown();
    return screentest::finish();
}
