// The command history of the command page with the real engine: entries
// grouped by age under a fixed clock and by process, commands typed and
// recalled with Up, Down and PageUp, the filter, the history menu, and the
// stored list written to an INI file and read back by a second process.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "common/idehelpers.h"
#include "engine/commandaction.h"
#include "engine/commandhistoryfilter.h"
#include "engine/commandpage.h"
#include "engine/ovprogramoutput.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "qttest.h"
#include "scratch_engine.h"

namespace {

// A fixed "now": Wednesday 2026-06-17, 15:00 local time.
QDateTime fixedNow() {
    return QDateTime(QDate(2026, 6, 17), QTime(15, 0));
}

// The groups of the tree as "name: entry, entry", hidden ones left out
// when `shownOnly`.
QStringList treeRows(const QTreeWidget* tree, bool shownOnly = false) {
    QStringList rows;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = tree->topLevelItem(g);
        if (shownOnly && group->isHidden()) continue;
        QStringList entries;
        for (int e = 0; e < group->childCount(); ++e)
            if (!shownOnly || !group->child(e)->isHidden()) entries << group->child(e)->text(0);
        rows << group->text(0) + QStringLiteral(": ") + entries.join(QStringLiteral(", "));
    }
    return rows;
}

} // namespace

class HistoryTest : public QObject {
    Q_OBJECT

    CommandAction* bridge = nullptr;
    CommandPage* page = nullptr;
    OVProgramOutput* console = nullptr;
    QString dir;

    void typeCommand(const QString& text) {
        QTest::keyClicks(console, text);
        QTest::keyClick(console, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(bridge->state(), CommandAction::ModeIdle, 20000);
    }

    QString input() { return console->inputText(false); }

    qint64 now() const { return fixedNow().toSecsSinceEpoch(); }

  private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsSet("ORVIK_HISTORY_CHILD")) return;
        dir = orvik_qttest::scratchPath(QStringLiteral("history.%1")).arg(getpid());
        QVERIFY(engine_test::prepareScratchEngine(dir));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir + "/settings");
        QCoreApplication::setOrganizationName(QStringLiteral("OrvikTest"));
        QCoreApplication::setApplicationName(QStringLiteral("orvik"));
        bridge = CommandAction::instance();
        page = new CommandPage;
        registerObject(page);
        console = page->console();
        bridge->setConsole(console);
        QCOMPARE(bridge->initialize(), 0);
        console->addPromptMarker(-1);
        page->setHistoryClock(fixedNow);
        page->setHistoryViewMode(0);
        page->resize(900, 500);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        console->setFocus();
    }

    // The page and its engine serve every test function of a run; each
    // starts with the engine idle, no history, an empty filter and the tree
    // view, on a cleared console.
    void init() {
        if (!page) return;
        QTRY_COMPARE_WITH_TIMEOUT(bridge->state(), CommandAction::ModeIdle, 20000);
        page->historyFilter()->clear();
        QVERIFY(QMetaObject::invokeMethod(page, "deleteAllHistoryItems"));
        page->setHistoryViewMode(0);
        page->resetHistoryNavigation();
        console->clear();
        console->addPromptMarker(-1);
        console->setFocus();
    }

    void cleanupTestCase() {
        if (!bridge) return;
        bridge->shutdown();
        delete page;
    }

    // The dock, the tree under it and the filter's hint.
    void dockAndFilterSetUp() {
        QCOMPARE(page->historyDock()->objectName(), QStringLiteral("cmdHistoryDock"));
        QCOMPARE(page->historyDock()->windowTitle(), QStringLiteral("History"));
        QCOMPARE(page->innerWindow()->dockWidgetArea(page->historyDock()), Qt::LeftDockWidgetArea);
        QVERIFY(page->historyTree()->isHeaderHidden());
        QCOMPARE(page->historyTree()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(page->historyFilter()->placeholderText(),
                 QStringLiteral("Type to filter history (Ctrl+K)"));
        QStringList texts;
        for (QAction* action : page->historyMenu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(page->historyMenu()->title(), QStringLiteral("Command History"));
        QCOMPARE(texts, (QStringList{"&Copy", "&Delete", "Clear &Window", "&Send to File", "-",
                                     "Toggle &View Mode"}));
    }

    // Each entry goes to the last group whose time is earlier than its own;
    // what none takes is archived. A group's boundary itself is not inside it.
    void groupsByAge() {
        const qint64 midnight = QDateTime(fixedNow().date(), QTime(0, 0)).toSecsSinceEpoch();
        page->addHistoryEntry("ancient", now() - 90 * 86400, 7, false);
        page->addHistoryEntry("exactly 31 days", now() - 2678400, 7, false);
        page->addHistoryEntry("four weeks", now() - 28 * 86400, 7, false);
        page->addHistoryEntry("exactly 7 days", now() - 604800, 7, false);
        page->addHistoryEntry("yesterday", midnight - 1, 7, false);
        page->addHistoryEntry("at midnight", midnight, 7, false);
        page->addHistoryEntry("this morning", midnight + 3600, 7, true);
        QCOMPARE(treeRows(page->historyTree()),
                 (QStringList{"Archived: ancient, exactly 31 days",
                              "Last Month: four weeks, exactly 7 days",
                              "Last Week: yesterday, at midnight", "Today: this morning"}));
        // The flat list follows the tree, and a selected entry is current.
        QCOMPARE(page->historyList(),
                 (QStringList{"ancient", "exactly 31 days", "four weeks", "exactly 7 days",
                              "yesterday", "at midnight", "this morning"}));
        QCOMPARE(page->historyTree()->currentItem()->text(0), QStringLiteral("this morning"));
        QCOMPARE(page->historyIndex(), 7);
    }

    // First line and "... [continued]"; the tool tip and the two roles.
    void entryOfATwoLineCommand() {
        const qint64 t = now() - 60;
        QTreeWidgetItem* item =
            page->addHistoryEntry(QStringLiteral("x = 1;\r\nprint x;"), t, -1, true);
        QCOMPARE(item->text(0), QStringLiteral("x = 1;... [continued]"));
        QCOMPARE(item->toolTip(0), QStringLiteral("<pre>") +
                                       QDateTime::fromSecsSinceEpoch(t).toString(Qt::TextDate) +
                                       QStringLiteral("\n\nx = 1;\r\nprint x;</pre>"));
        QCOMPARE(item->data(0, Qt::UserRole).toString(),
                 QStringLiteral("%1|%2").arg(t).arg(QCoreApplication::applicationPid()));
        QCOMPARE(CommandPage::historyItemCommand(item), QStringLiteral("x = 1;\r\nprint x;"));
        QCOMPARE(item->parent()->text(0), QStringLiteral("Today"));
    }

    // The view by process: one group per process, headed by the time of its
    // first entry and numbered by its id, this process's entries together.
    void groupsByProcess() {
        const qint64 pid = QCoreApplication::applicationPid();
        page->addHistoryEntry("old one", now() - 5000, 12, false);
        page->addHistoryEntry("mine 1", now() - 4000, -1, false);
        page->addHistoryEntry("old two", now() - 3000, 12, false);
        page->addHistoryEntry("mine 2", now() - 2000, -1, true);
        page->setHistoryViewMode(1);
        QTreeWidget* tree = page->historyTree();
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->text(0),
                 QDateTime::fromSecsSinceEpoch(now() - 5000).toString());
        QCOMPARE(tree->topLevelItem(0)->data(0, Qt::UserRole).toLongLong(), 12);
        QCOMPARE(tree->topLevelItem(1)->text(0),
                 QDateTime::fromSecsSinceEpoch(now() - 4000).toString());
        QCOMPARE(tree->topLevelItem(1)->data(0, Qt::UserRole).toLongLong(), pid);
        QCOMPARE(page->historyList(), (QStringList{"old one", "old two", "mine 1", "mine 2"}));
        // A command run now joins this process's group; back by age, the
        // groups are rebuilt from the same entries.
        bridge->executeCommand(QStringLiteral("y = 2;"), false, false);
        QTRY_COMPARE_WITH_TIMEOUT(bridge->state(), CommandAction::ModeIdle, 20000);
        QCOMPARE(tree->topLevelItem(1)->childCount(), 3);
        QVERIFY(QMetaObject::invokeMethod(page, "historyListToggleView"));
        QCOMPARE(page->historyViewMode(), 0);
        QCOMPARE(tree->topLevelItemCount(), 4);
        QCOMPARE(page->historyList().size(), 5);
    }

    // The same command twice in a row is recorded once; after another one
    // it is recorded again. The bridge's queue entries enter when they start.
    void commandsRunEnterTheHistory() {
        typeCommand(QStringLiteral("a = 1;"));
        typeCommand(QStringLiteral("a = 1;"));
        typeCommand(QStringLiteral("b = 2;"));
        typeCommand(QStringLiteral("a = 1;"));
        QCOMPARE(page->historyList(), (QStringList{"a = 1;", "b = 2;", "a = 1;"}));
        QTreeWidgetItem* today = page->historyTree()->topLevelItem(3);
        QCOMPARE(today->text(0), QStringLiteral("Today"));
        QCOMPARE(today->childCount(), 3);
    }

    // Up and Down through a, b, c with the input saved before the first step.
    void stepRecallWithKeys() {
        typeCommand(QStringLiteral("a;"));
        typeCommand(QStringLiteral("b;"));
        typeCommand(QStringLiteral("c;"));
        QCOMPARE(input(), QString());
        const auto press = [this](Qt::Key key) { QTest::keyClick(console, key); };
        press(Qt::Key_Up);
        QCOMPARE(input(), QStringLiteral("c;"));
        press(Qt::Key_Up);
        QCOMPARE(input(), QStringLiteral("b;"));
        press(Qt::Key_Down);
        QCOMPARE(input(), QStringLiteral("c;"));
        press(Qt::Key_Down);
        QCOMPARE(input(), QString());
        // At the oldest entry one more Up empties the input; Down then
        // gives the second-oldest.
        press(Qt::Key_Up);
        press(Qt::Key_Up);
        press(Qt::Key_Up);
        QCOMPARE(input(), QStringLiteral("a;"));
        press(Qt::Key_Up);
        QCOMPARE(input(), QString());
        press(Qt::Key_Down);
        QCOMPARE(input(), QStringLiteral("b;"));
        // Typed text is the saved input that Down comes back to.
        console->clearInputLine();
        typeCommand(QStringLiteral("d;"));
        QTest::keyClicks(console, QStringLiteral("half"));
        press(Qt::Key_Up);
        QCOMPARE(input(), QStringLiteral("d;"));
        press(Qt::Key_Down);
        QCOMPARE(input(), QStringLiteral("half"));
    }

    // With nothing recorded, Up keeps what was typed.
    void upWithoutHistoryKeepsTheInput() {
        QTest::keyClicks(console, QStringLiteral("typed"));
        QTest::keyClick(console, Qt::Key_Up);
        QCOMPARE(input(), QStringLiteral("typed"));
    }

    // PageUp finds the newest command starting with the text before the
    // caret, which stays after the prefix; the oldest match is found again.
    void prefixRecallWithPageUp() {
        for (const char* c : {"print x", "plot y", "print z"})
            page->addHistoryEntry(QString::fromLatin1(c), now() - 10, -1, true);
        QTest::keyClicks(console, QStringLiteral("pr"));
        int line = 0, index = 0;
        console->getCursorPosition(&line, &index);
        const QStringList expected{"print z", "print x", "print x"};
        for (const QString& text : expected) {
            QTest::keyClick(console, Qt::Key_PageUp);
            QCOMPARE(input(), text);
            int l = 0, i = 0;
            console->getCursorPosition(&l, &i);
            QCOMPARE(l, line);
            QCOMPARE(i, index);
        }
        // The oldest match left the search at "plot y": PageDown walks on to
        // the newer match from there; a prefix nothing has leaves the input
        // alone.
        QTest::keyClick(console, Qt::Key_PageDown);
        QCOMPARE(input(), QStringLiteral("print z"));
        console->clearInputLine();
        QTest::keyClicks(console, QStringLiteral("zz"));
        QTest::keyClick(console, Qt::Key_PageUp);
        QCOMPARE(input(), QStringLiteral("zz"));
    }

    // The index rules of the prefix search, case-sensitive.
    void findByPrefixIndexes() {
        for (const char* c : {"Plot a", "plot b", "print c", "plot d"})
            page->addHistoryEntry(QString::fromLatin1(c), now() - 10, -1, true);
        QCOMPARE(page->findHistoryByPrefix("plot", true), QStringLiteral("plot d"));
        QCOMPARE(page->prefixSearchIndex(), 2);
        // A new prefix starts at the newest entry; the oldest match keeps
        // the search where step 1 put it.
        QCOMPARE(page->findHistoryByPrefix("Plot", true), QStringLiteral("Plot a"));
        QCOMPARE(page->prefixSearchIndex(), 3);
        QCOMPARE(page->findHistoryByPrefix("zzz", true), QString());
        QCOMPARE(page->prefixSearchIndex(), 3);
    }

    // Filtering with PLOT: matching entries in any case, their groups
    // expanded, groups without matches and empty groups hidden; Escape
    // shows everything again; Return picks the first shown entry.
    void filterThePlotCommands() {
        QTreeWidget* tree = page->historyTree();
        page->addHistoryEntry("plot(x)", now() - 40 * 86400, 3, false);
        page->addHistoryEntry("print 1", now() - 3 * 86400, 3, false);
        page->addHistoryEntry("Plot y", now() - 60, 3, false);
        page->addHistoryEntry("x = 2", now() - 30, 3, true);
        for (int g = 0; g < tree->topLevelItemCount(); ++g)
            tree->topLevelItem(g)->setExpanded(false);
        CommandHistoryFilter* filter = page->historyFilter();
        QSignalSpy changed(filter, &CommandHistoryFilter::filterChanged);
        QTest::keyClicks(filter, QStringLiteral("PLOT"));
        QCOMPARE(changed.count(), 4);
        QCOMPARE(treeRows(tree, true), (QStringList{"Archived: plot(x)", "Today: Plot y"}));
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        QVERIFY(tree->topLevelItem(3)->isExpanded());
        // A new entry while filtering is filtered too.
        page->addHistoryEntry("y = 3", now() - 20, 3, true);
        QCOMPARE(treeRows(tree, true), (QStringList{"Archived: plot(x)", "Today: Plot y"}));
        QTest::keyClick(filter, Qt::Key_Escape);
        QCOMPARE(filter->text(), QString());
        QCOMPARE(treeRows(tree, true), (QStringList{"Archived: plot(x)", "Last Week: print 1",
                                                    "Today: Plot y, x = 2, y = 3"}));
        QTest::keyClicks(filter, QStringLiteral("  print "));
        QTest::keyClick(filter, Qt::Key_Return);
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("print 1"));
        QCOMPARE(filter->text(), QString());
    }

    // Deleting a selected group empties it; deleting entries keeps the
    // rest; Clear Window in the menu removes every entry without asking.
    void deletingFromTheMenu() {
        QTreeWidget* tree = page->historyTree();
        page->addHistoryEntry("old", now() - 20 * 86400, 3, false);
        page->addHistoryEntry("one", now() - 60, 3, false);
        page->addHistoryEntry("two", now() - 50, 3, false);
        page->addHistoryEntry("three", now() - 40, 3, true);
        tree->clearSelection();
        tree->topLevelItem(1)->setSelected(true);
        tree->topLevelItem(3)->child(1)->setSelected(true);
        QVERIFY(QMetaObject::invokeMethod(page, "deleteSelectedHistoryItems"));
        QCOMPARE(treeRows(tree),
                 (QStringList{"Archived: ", "Last Month: ", "Last Week: ", "Today: one, three"}));
        QCOMPARE(page->historyList(), (QStringList{"one", "three"}));
        // Copy: "; " between the texts unless one already ends with ";".
        tree->clearSelection();
        tree->topLevelItem(3)->child(0)->setSelected(true);
        tree->topLevelItem(3)->child(1)->setSelected(true);
        QVERIFY(QMetaObject::invokeMethod(page, "copyHistoryItemsToClipboard"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one; \nthree\n"));
        page->historyMenu()->actions().at(2)->trigger();
        QCOMPARE(treeRows(tree),
                 (QStringList{"Archived: ", "Last Month: ", "Last Week: ", "Today: "}));
        QVERIFY(page->historyList().isEmpty());
    }

    // The slots reached by name: Copy puts the selected entries into the
    // input (the groups left out), which becomes the saved input; the
    // searches find the first selected command in the console; Send to
    // File without an editor page changes nothing.
    void copyAndSearchByName() {
        QTreeWidget* tree = page->historyTree();
        QTreeWidgetItem* a = page->addHistoryEntry("a = 1;", now() - 60, 3, false);
        QTreeWidgetItem* b = page->addHistoryEntry("b = 2", now() - 50, 3, true);
        tree->clearSelection();
        a->parent()->setSelected(true);
        a->setSelected(true);
        b->setSelected(true);
        QTest::keyClicks(console, QStringLiteral("x"));
        QVERIFY(QMetaObject::invokeMethod(page, "historyListCopy"));
        QCOMPARE(input(), QStringLiteral("xa = 1;; \nb = 2\n"));
        QCOMPARE(page->savedInput(), QStringLiteral("a = 1;; \nb = 2\n"));
        QCOMPARE(page->historyIndex(), 2);

        console->clearInputLine();
        console->append(QStringLiteral("first b = 2 here\nlast line\n"));
        console->gotoEnd();
        tree->clearSelection();
        b->setSelected(true);
        QVERIFY(QMetaObject::invokeMethod(page, "historyListSearchUp"));
        int line = 0, index = 0, endLine = 0, endIndex = 0;
        console->getSelection(&line, &index, &endLine, &endIndex);
        QCOMPARE(console->selectedText(), QStringLiteral("b = 2"));
        QCOMPARE(console->text(line).left(16), QStringLiteral("first b = 2 here"));
        // Without a selection the searches do nothing.
        tree->clearSelection();
        QVERIFY(QMetaObject::invokeMethod(page, "historyListSearchDown"));

        const QString before = console->text();
        b->setSelected(true);
        QVERIFY(QMetaObject::invokeMethod(page, "sendSelectedToNewFile"));
        QCOMPARE(console->text(), before);
        QCOMPARE(page->historyList(), (QStringList{"a = 1;", "b = 2"}));
    }

    // A double-click on an entry runs it (echoed, recorded); on a group
    // nothing happens.
    void doubleClickRunsAnEntry() {
        QTreeWidgetItem* item =
            page->addHistoryEntry("print \"again\";", now() - 86400 * 2, 3, true);
        page->addHistoryEntry("z = 1;", now() - 86400 * 2, 3, true);
        QVERIFY(QMetaObject::invokeMethod(page, "historyListRun",
                                          Q_ARG(QTreeWidgetItem*, item->parent()), Q_ARG(int, 0)));
        QCOMPARE(bridge->state(), CommandAction::ModeIdle);
        QVERIFY(QMetaObject::invokeMethod(page, "historyListRun", Q_ARG(QTreeWidgetItem*, item),
                                          Q_ARG(int, 0)));
        QTRY_COMPARE_WITH_TIMEOUT(bridge->state(), CommandAction::ModeIdle, 20000);
        QVERIFY(console->text().contains(QStringLiteral("print \"again\";\nagain\n")));
        QCOMPARE(page->historyList(),
                 (QStringList{"print \"again\";", "z = 1;", "print \"again\";"}));
        QCOMPARE(page->historyTree()->topLevelItem(3)->childCount(), 1);
    }

    // The stored list through a real INI file, loaded by a page in a second
    // process and written back by it: of 6000 strings the last 5000, the
    // malformed ones as old entries, a command holding "|" and a two-line
    // one kept whole.
    void storedListInASecondProcess() {
        const qint64 t0 = QDateTime::currentSecsSinceEpoch();
        QStringList stored;
        for (int i = 0; i < 6000; ++i)
            stored << QStringLiteral("cmd %1|%2|55").arg(i).arg(t0 - 6000 + i);
        stored[1000] = QStringLiteral("no fields");
        stored[1001] = QStringLiteral("a|b|not a number");
        stored[1002] = QString();
        stored[1003] = QStringLiteral("x = a | b;|%1|55").arg(t0 - 100);
        stored[1004] = QStringLiteral("x = 1;\nprint x;|%1|55").arg(t0 - 90);
        stored[1005] = QStringLiteral("bad time|soon|55");
        const QString childDir = dir + "/child";
        const QString file = childDir + "/OrvikTest/orvik.ini";
        const QString key = CommandPage::settingsKey(QStringLiteral("CmdHistoryList"));
        QSettings(file, QSettings::IniFormat).setValue(key, stored);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVIK_HISTORY_CHILD"), childDir);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("HistoryTest"), QStringLiteral("storedListChild")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        const QStringList out = QString::fromUtf8(child.readAllStandardOutput())
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const auto value = [&out](const QString& name) {
            for (const QString& line : out)
                if (line.startsWith(name + QLatin1Char('='))) return line.mid(name.size() + 1);
            return QString();
        };
        // The empty string is skipped; the time that is no number is 0,
        // which the age view archives; the undated ones are 28 days old.
        QCOMPARE(value("count"), QStringLiteral("4999"));
        QCOMPARE(value("archived"), QStringLiteral("bad time"));
        QCOMPARE(value("lastmonth"), QStringLiteral("no fields, a|b|not a number"));
        QCOMPARE(value("pipe"), QStringLiteral("x = a | b;"));
        QCOMPARE(value("twolines"), QStringLiteral("x = 1;... [continued]"));

        const QStringList written = QSettings(file, QSettings::IniFormat).value(key).toStringList();
        QCOMPARE(written.size(), 4999);
        QCOMPARE(written.at(0), QStringLiteral("bad time|0|55"));
        QVERIFY(written.at(1).startsWith(QStringLiteral("no fields|")));
        QVERIFY(written.at(1).endsWith(QStringLiteral("|0")));
        QVERIFY(qAbs(written.at(1).section('|', 1, 1).toLongLong() - (t0 - 2419200)) < 60);
        QCOMPARE(written.at(2).section('|', 0, -3), QStringLiteral("a|b|not a number"));
        QVERIFY(written.contains(QStringLiteral("x = a | b;|%1|55").arg(t0 - 100)));
        QVERIFY(written.contains(QStringLiteral("x = 1;\nprint x;|%1|55").arg(t0 - 90)));
        QCOMPARE(written.last(), QStringLiteral("cmd 5999|%1|55").arg(t0 - 1));
    }

    // The second process of storedListInASecondProcess: a page reads its
    // settings, prints what it loaded, and saves.
    void storedListChild() {
        const QString childDir = qEnvironmentVariable("ORVIK_HISTORY_CHILD");
        if (childDir.isEmpty()) QSKIP("run by storedListInASecondProcess");
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, childDir);
        QCoreApplication::setOrganizationName(QStringLiteral("OrvikTest"));
        QCoreApplication::setApplicationName(QStringLiteral("orvik"));
        CommandPage child;
        QTreeWidget* tree = child.historyTree();
        const auto entries = [tree](int group) {
            QStringList texts;
            for (int e = 0; e < tree->topLevelItem(group)->childCount(); ++e)
                texts << tree->topLevelItem(group)->child(e)->text(0);
            return texts.join(QStringLiteral(", "));
        };
        QString pipe, twoLines;
        for (int g = 2; g < tree->topLevelItemCount(); ++g)
            for (int e = 0; e < tree->topLevelItem(g)->childCount(); ++e) {
                QTreeWidgetItem* item = tree->topLevelItem(g)->child(e);
                if (item->text(0).startsWith(QStringLiteral("x = a"))) pipe = item->text(0);
                if (item->text(0).startsWith(QStringLiteral("x = 1"))) twoLines = item->text(0);
            }
        std::printf("count=%d\narchived=%s\nlastmonth=%s\npipe=%s\ntwolines=%s\n",
                    int(child.historyList().size()), qPrintable(entries(0)), qPrintable(entries(1)),
                    qPrintable(pipe), qPrintable(twoLines));
        std::fflush(stdout);
        QVERIFY(QMetaObject::invokeMethod(&child, "writeCustomSettings"));
    }
};

ORVIK_QT_TEST(HistoryTest)
#include "history_test.moc"
