// The Symbols tree as a person sees it, on a real X server: the groups
// filled from a real engine workspace, a structure expanded with real keys
// and still expanded after a refresh, the filter line typed into and
// cleared, a row selected with a click and its preview tooltip open. The
// picture shows the tooltip's frame below the selected row.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QHelpEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include "common/idehelpers.h"
#include "data/symboltreefilter.h"
#include "data/symboltreewidget.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "main_workspace.h"
#include "screentest.h"

namespace {

using main_workspace::run;

QWidget* toolTipWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) return w;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    screentest::prepareScratchEngine(QStringLiteral("user_lib = off\norvik_lib = off\n"));
    CommandAction* bridge = CommandAction::instance();
    bridge->initialize();
    screentest::expect(run("x = { 1.5 2 3, 4 5 6, 7 8 9.25 };\n"
                           "title = \"Quarterly sales\";\n"
                           "names = \"north\" $| \"south\" $| \"east\";\n"
                           "n = 42;\n"
                           "struct region { scalar id; string label; matrix sales; };\n"
                           "struct region s;\n"
                           "s.id = 7; s.label = \"west\"; s.sales = { 10 20 30 };\n"
                           "struct region all;\n"
                           "all = s | s;\n"
                           "_step = 3;\n"),
                       "the workspace program did not run");
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* tree = new SymbolTreeWidget;
        auto* filter = new SymbolTreeFilter;
        filter->setTree(tree);
        layout->addWidget(tree);
        layout->addWidget(filter);
        window.resize(520, 560);
        tree->populateSymbolTree(filter);
        if (!screentest::showAndWait(&window)) return screentest::finish();

        // Expand the structure with real keys, then refresh after a change.
        QTreeWidgetItem* s = tree->findItemByName("s");
        screentest::expect(s != nullptr, "no row for the structure s");
        if (!s) return screentest::finish();
        tree->scrollToItem(s);
        screentest::click(&window,
                          tree->viewport()->mapTo(&window, tree->visualItemRect(s).center()));
        screentest::keys(&window, "Right");
        screentest::expect(QTest::qWaitFor([s] { return s->isExpanded(); }, 5000),
                           "Right did not expand the structure");
        screentest::expect(run("x = x * 2; n = 43;"), "the change did not run");
        tree->populateSymbolTree(filter);
        s = tree->findItemByName("s");
        screentest::expect(s && s->isExpanded(), "the structure is not expanded after a refresh");
        screentest::expect(tree->findItemByName("n")->text(1) == "43",
                           "the refresh kept old values");

        // The filter line: typed into, then cleared with Escape.
        screentest::click(&window, filter->mapTo(&window, filter->rect().center()));
        screentest::keys(&window, "t i t");
        QTreeWidgetItem* x = tree->findItemByName("x");
        screentest::expect(QTest::qWaitFor([x] { return x->isHidden(); }, 5000),
                           "the filter left x shown");
        screentest::expect(!tree->findItemByName("title")->isHidden(), "the filter hid title");
        screentest::expect(tree->topLevelItem(SymbolTreeWidget::StructureGroup)->isHidden(),
                           "the Structure group shows without a matching symbol");
        screentest::shot(&window, "symbols_filter");
        screentest::keys(&window, "Escape");
        screentest::expect(QTest::qWaitFor([x] { return !x->isHidden(); }, 5000),
                           "Escape did not clear the filter");

        // Select x with a click and open its preview.
        const QRect row = tree->visualItemRect(x);
        const QPoint onRow(row.left() + 30, row.center().y());
        screentest::click(&window, tree->viewport()->mapTo(&window, onRow));
        screentest::expect(QTest::qWaitFor([&] { return tree->currentItem() == x; }, 5000),
                           "the click did not select x");
        QHelpEvent help(QEvent::ToolTip, onRow, tree->viewport()->mapToGlobal(onRow));
        QApplication::sendEvent(tree->viewport(), &help);
        screentest::expect(QTest::qWaitFor([] { return toolTipWindow() != nullptr; }, 5000),
                           "no tooltip");
        screentest::expect(QToolTip::text().startsWith("<pre>x - 3x3 - [Matrix]"),
                           "the tooltip is not the preview of x");
        const QImage image = screentest::shot(&window, "symbols_tree");

        // The tooltip's frame below the row, filled with the tooltip colour,
        // and the selected row in the selection colour beside it.
        if (QWidget* tip = toolTipWindow()) {
            const QRect frame(tip->geometry().topLeft() - window.frameGeometry().topLeft(),
                              tip->size());
            screentest::expect(frame.top() > row.top(), "the tooltip is not below the row");
            const QColor base = tip->palette().color(QPalette::ToolTipBase);
            screentest::expectRegion(image, frame.adjusted(3, 3, -3, -3), base, 8, 0.6);
            screentest::expectPixel(image, frame.topLeft() + QPoint(0, frame.height() / 2),
                                    tip->palette().color(QPalette::ToolTipText), 90);
        }
        const QColor highlight = tree->palette().color(QPalette::Active, QPalette::Highlight);
        const QPoint rowRight = tree->viewport()->mapTo(
            &window, QPoint(tree->viewport()->width() - 12, row.center().y()));
        screentest::expectPixel(image, rowRight, highlight, 12);
        QToolTip::hideText();
    }
    bridge->shutdown();
    return screentest::finish();
}
