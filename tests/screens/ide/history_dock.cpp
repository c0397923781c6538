// The command page's History dock as a person sees it, on a real X server:
// commands typed with real keys (one of two lines) enter the history, Up
// recalls them into the console, Ctrl+K and a typed filter narrow the tree
// to the plot commands, and the mouse over the two-line entry shows its
// tool tip. The pictures are probed where the tree puts its rows: the
// matching entries of the expanded group are there, the groups left empty
// are not.
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeWidget>

#include "common/idehelpers.h"
#include "engine/commandaction.h"
#include "engine/commandhistoryfilter.h"
#include "engine/commandpage.h"
#include "engine/ovprogramoutput.h"
#include "screentest.h"

namespace {

bool waitIdle() {
    return QTest::qWaitFor(
        [] { return CommandAction::instance()->state() == CommandAction::ModeIdle; }, 20000);
}

// The row's rectangle in the page's coordinates.
QRect rowRect(CommandPage& page, QTreeWidget* tree, QTreeWidgetItem* item) {
    const QRect r = tree->visualItemRect(item);
    return QRect(tree->viewport()->mapTo(&page, r.topLeft()), r.size());
}

// Dark text pixels in the row: a row that shows a text has some.
bool rowHasText(const QImage& image, const QRect& row) {
    int dark = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 110) ++dark;
    return dark > 10;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString work =
        screentest::prepareScratchEngine(QStringLiteral("user_lib = off\norvik_lib = off\n"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, work + "/settings");
    QDir(work + "/settings").removeRecursively();
    QCoreApplication::setOrganizationName(QStringLiteral("OrvikScreens"));
    QCoreApplication::setApplicationName(QStringLiteral("history"));
    // An entry of last week, stored as the page keeps them.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QSettings().setValue(CommandPage::settingsKey(QStringLiteral("CmdHistoryList")),
                         QStringList{QStringLiteral("plot(old);|%1|1").arg(now - 3 * 86400),
                                     QStringLiteral("x = rndu(3, 3);|%1|1").arg(now - 3 * 86400)});
    CommandAction* bridge = CommandAction::instance();
    {
        CommandPage page;
        registerObject(&page);
        OVProgramOutput* console = page.console();
        bridge->setConsole(console);
        bridge->initialize();
        console->addPromptMarker(-1);
        console->SendScintilla(QsciScintilla::SCI_SETCARETPERIOD, 0UL);
        page.resize(1000, 600);
        if (!screentest::showAndWait(&page)) return screentest::finish();
        console->setFocus();

        screentest::keys(&page, "y space equal space 2 semicolon Return");
        screentest::expect(waitIdle(), "the first command did not end");
        // Two lines: Shift+Return continues the command.
        screentest::keys(&page,
                         "p l o t semicolon shift+Return p r i n t space y semicolon Return");
        screentest::expect(waitIdle(), "the two-line command did not end");
        screentest::keys(&page, "p r i n t space 3 semicolon Return");
        screentest::expect(waitIdle(), "the third command did not end");
        screentest::expect(
            page.historyList() == QStringList({"plot(old);", "x = rndu(3, 3);", "y = 2;",
                                               "plot;\nprint y;", "print 3;"}),
            "the history is not the typed commands: " + page.historyList().join(" | "));

        // Up twice recalls the two-line command; Down goes back to print 3.
        screentest::keys(&page, "Up Up");
        screentest::expect(console->inputText(false) == QStringLiteral("plot;\nprint y;"),
                           "Up Up did not recall the two-line command: " +
                               console->inputText(false));
        screentest::keys(&page, "Down");
        screentest::expect(console->inputText(false) == QStringLiteral("print 3;"),
                           "Down did not recall print 3: " + console->inputText(false));
        screentest::shot(&page, "history_recalled");
        screentest::keys(&page, "Escape");

        // Ctrl+K goes to the filter; "PLOT" keeps the plot commands.
        QTreeWidget* tree = page.historyTree();
        for (int g = 0; g < tree->topLevelItemCount(); ++g)
            tree->topLevelItem(g)->setExpanded(true);
        screentest::keys(&page, "ctrl+k shift+p shift+l shift+o shift+t");
        screentest::expect(page.historyFilter()->hasFocus(), "Ctrl+K did not focus the filter");
        screentest::expect(page.historyFilter()->text() == QStringLiteral("PLOT"),
                           "the filter holds " + page.historyFilter()->text());
        QTest::qWait(100);
        QTreeWidgetItem* lastWeek = tree->topLevelItem(2);
        QTreeWidgetItem* today = tree->topLevelItem(3);
        screentest::expect(lastWeek->text(0) == "Last Week" && today->text(0) == "Today",
                           "the groups are not the age groups");
        const QImage filtered = screentest::shot(&page, "history_filtered");
        // Shown: both groups with plot entries and those entries; hidden:
        // the two empty groups and the entries without "plot".
        screentest::expect(rowRect(page, tree, tree->topLevelItem(0)).isEmpty() &&
                               rowRect(page, tree, tree->topLevelItem(1)).isEmpty(),
                           "an empty group has a row");
        screentest::expect(tree->visualItemRect(lastWeek->child(1)).isEmpty() &&
                               tree->visualItemRect(today->child(0)).isEmpty() &&
                               tree->visualItemRect(today->child(2)).isEmpty(),
                           "an entry without plot has a row");
        const QRect oldPlot = rowRect(page, tree, lastWeek->child(0));
        const QRect twoLines = rowRect(page, tree, today->child(1));
        screentest::expect(!oldPlot.isEmpty() && !twoLines.isEmpty() &&
                               oldPlot.bottom() < twoLines.top(),
                           "the plot entries are not shown in order");
        screentest::expect(rowHasText(filtered, rowRect(page, tree, lastWeek)) &&
                               rowHasText(filtered, oldPlot) && rowHasText(filtered, twoLines),
                           "a shown row has no text in the picture");
        screentest::expect(today->child(1)->text(0) == QStringLiteral("plot;... [continued]"),
                           "the two-line entry reads " + today->child(1)->text(0));
        screentest::expectText(&page, QStringLiteral("PLOT"));

        // The mouse over the two-line entry: its tool tip shows the whole command.
        const QPoint over =
            tree->viewport()->mapToGlobal(tree->visualItemRect(today->child(1)).center());
        QProcess::execute("xdotool",
                          {"mousemove", QString::number(over.x()), QString::number(over.y())});
        const bool tipShown = QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000);
        screentest::expect(tipShown, "no tool tip over the two-line entry");
        screentest::expect(QToolTip::text().contains(QStringLiteral("plot;\nprint y;</pre>")),
                           "the tool tip reads " + QToolTip::text());
        QTest::qWait(300);
        screentest::shot(&page, "history_tooltip");

        // Escape in the filter shows every entry again.
        page.historyFilter()->setFocus();
        screentest::keys(&page, "Escape");
        screentest::expect(!tree->visualItemRect(today->child(2)).isEmpty(),
                           "Escape did not show the entries again");
        bridge->setConsole(nullptr);
    }
    bridge->shutdown();
    return screentest::finish();
}
