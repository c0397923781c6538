// The editor page's library tool over library indexes that the engine's
// lib command writes: the fixed rows, bold names while symbols are held,
// the error form of a source file that is gone, opening at a symbol's line,
// finding a procedure by name, and removing sources (never the path rows).
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidget>

#include "editorpage_env.h"
#include "projectview/ovlibutil.h"

// Has the engine build two small library indexes, then checks the tree that the editor page makes
// from them and the commands that the tool sends back. Commands take two routes: run() gives them
// to the engine and waits, while those that go through OVLibUtil's runner land in `sent` as long
// as the recording runner is installed. The test functions share one window and one engine and run
// in the order they are declared, so which library is loaded carries over from one to the next.
// Most of them rebuild the tree first and look its items up afresh.
static const bool environmentReady = editor_test::prepareEnvironment();

using namespace editorpage_test;

class EditorLibToolTest : public QObject {
    Q_OBJECT

    Environment env;
    // Texts the recording runner received since init() last emptied the list, which happens before
    // each test function.
    QStringList sent;

    QString srcDir() const { return env.dir + "/src"; }
    QString libDir() const { return env.dir + "/lib"; }
    QTreeWidget* tree() const { return env.page->libraryToolTree(); }

    // True means only that the engine became idle in time, not that the command worked;
    // initTestCase() therefore also checks that the index file exists.
    bool run(const QString& command) {
        CommandAction::instance()->executeCommand(command, false, true);
        return env.waitIdle();
    }
    QTreeWidgetItem* libraryItem(const QString& path) const {
        // Rows 0 and 1 are the fixed " Create Library" and " Paths" rows, so libraries start at
        // row 2. The match is on the path stored in the item, since the shown text changes with
        // the loaded state. Gives null when the library is not listed.
        for (int row = 2; row < tree()->topLevelItemCount(); ++row)
            if (tree()->topLevelItem(row)->data(0, Qt::UserRole).toString() == path)
                return tree()->topLevelItem(row);
        return nullptr;
    }
    QTreeWidgetItem* childNamed(QTreeWidgetItem* item, const QString& listed) const {
        // Compares the stored path rather than the text: a source that was found shows only its
        // file name, and one that is gone shows markup around its path.
        for (int i = 0; i < item->childCount(); ++i)
            if (item->child(i)->data(0, Qt::UserRole).toString() == listed) return item->child(i);
        return nullptr;
    }

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        // Must be replaced before start(), which fills in %1. Sources and libraries get folders of
        // their own here; start() does not create these two, so they are made right after it.
        env.config = QStringLiteral("src_path = %1/src\ntmp_path = %1\nerr_path = %1\n"
                                    "lib_path = %1/lib\nuser_lib = off\norvik_lib = off\n");
        env.start(QStringLiteral("libtool"));
        QVERIFY(env.page);
        QDir().mkpath(srcDir());
        QDir().mkpath(libDir());
        writeFile(srcDir() + "/a.src", "x = 1;\nproc (1) = aone(x);\n    retp(x + 1);\nendp;\n");
        writeFile(srcDir() + "/lost.src", "proc (1) = lost(x);\n    retp(x);\nendp;\n");
        writeFile(srcDir() + "/b.src", "proc (1) = btwo(x);\n    retp(x * 2);\nendp;\n");
        // A file of the engine's working directory.
        writeFile(QDir::currentPath() + "/here.src", "proc (1) = here(x);\n    retp(x);\nendp;\n");
        // The library is named without an extension and the engine writes mine.lco. Commands that
        // name the same library add to it, so `mine` ends up with three sources and `other` with
        // one.
        QVERIFY(run(QStringLiteral("lib \"%1/mine\" \"%2/a.src\";").arg(libDir(), srcDir())));
        QVERIFY(run(QStringLiteral("lib \"%1/mine\" \"%2/lost.src\";").arg(libDir(), srcDir())));
        // Given without a folder: start() made the scratch folder's "work" the current directory,
        // and here.src was written there.
        QVERIFY(run(QStringLiteral("lib \"%1/mine\" here.src -leavepath;").arg(libDir())));
        QVERIFY(run(QStringLiteral("lib \"%1/other\" \"%2/b.src\";").arg(libDir(), srcDir())));
        QVERIFY(QFileInfo::exists(libDir() + "/mine.lco"));
        // Removed only after the index has recorded it, which leaves an entry whose source no
        // longer exists.
        QVERIFY(QFile::remove(srcDir() + "/lost.src"));
        // Loads `mine` alone; `other` stays on disk unloaded until a later test loads it.
        QVERIFY(run(QStringLiteral("library \"%1/mine.lco\";").arg(libDir())));
        // Installed after the set-up commands. The runner notes the text and reports success
        // without passing anything to the engine, so a removal requested by a test leaves the
        // indexes as they are.
        OVLibUtil::instance()->setCommandRunner([this](const QString& text) {
            sent << text;
            return true;
        });
        OVLibUtil::instance()->refreshLibraries();
    }
    void cleanupTestCase() {
        // The runner captures this test object, so it is taken out before the environment is torn
        // down.
        OVLibUtil::instance()->setCommandRunner({});
        env.stop();
    }
    void init() { sent.clear(); }

    void fixedRowsComeFirst() {
        QCOMPARE(tree()->topLevelItem(0)->text(0), QStringLiteral(" Create Library"));
        QCOMPARE(tree()->topLevelItem(0)->toolTip(0), QStringLiteral("Create new library"));
        QCOMPARE(tree()->topLevelItem(1), env.page->libraryPathsItem());
        QTreeWidgetItem* paths = env.page->libraryPathsItem();
        QCOMPARE(paths->text(0), QStringLiteral(" Paths"));
        QCOMPARE(paths->childCount(), 3);
        QCOMPARE(paths->child(0)->text(0), QStringLiteral(" Lib"));
        QCOMPARE(paths->child(1)->text(0), QStringLiteral("Extra Libs"));
        QCOMPARE(paths->child(2)->text(0), QStringLiteral("Sources"));
    }

    // The limit lies between two and three folders: "/lib/src" is shown whole, while "/a/b/c"
    // keeps its last two and becomes ".../b/c".
    void abbreviations_data() {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("shown");
        QTest::newRow("deep") << "/home/u/lib/src"
                              << ".../lib/src";
        QTest::newRow("two below the root") << "/lib/src"
                                            << "/lib/src";
        QTest::newRow("one below the root") << "/opt"
                                            << "/opt";
        QTest::newRow("three below the root") << "/a/b/c"
                                              << ".../b/c";
    }
    void abbreviations() {
        QFETCH(QString, dir);
        QFETCH(QString, shown);
        QCOMPARE(EditorWindow::abbreviatePath(dir), shown);
    }

    void librariesWithTheirSourcesAndSymbols() {
        env.page->populateSourceTree(true);
        const QString mine = libDir() + "/mine.lco";
        QTreeWidgetItem* item = libraryItem(mine);
        QVERIFY2(item, qPrintable(sent.join('\n')));
        QCOMPARE(item->text(0), QStringLiteral("<b>mine.lco</b>"));
        QCOMPARE(item->toolTip(0), mine);
        QStringList listed;
        for (int i = 0; i < item->childCount(); ++i)
            listed << item->child(i)->data(0, Qt::UserRole).toString();
        // On failure this prints the paths that were listed, which a bare comparison of the counts
        // would not show.
        QVERIFY2(item->childCount() == 3, qPrintable(listed.join(", ")));

        QTreeWidgetItem* found = childNamed(item, srcDir() + "/a.src");
        QVERIFY(found);
        QCOMPARE(found->text(0), QStringLiteral("a.src"));
        QCOMPARE(found->toolTip(0), srcDir() + "/a.src");
        // a.src also assigns x, but the one child expected is its procedure.
        QCOMPARE(found->childCount(), 1);
        QCOMPARE(found->child(0)->text(0), QStringLiteral("aone"));

        QTreeWidgetItem* lost = childNamed(item, srcDir() + "/lost.src");
        QVERIFY(lost);
        QCOMPARE(lost->toolTip(0), QStringLiteral("File not found in source path"));
        // The text holds an icon and coloured markup, so the parts are looked for separately
        // instead of comparing the whole string.
        QVERIFY(lost->text(0).contains("statuserror.png"));
        QVERIFY(lost->text(0).contains("<font color=\"red\">" + srcDir() + "/lost.src</font>"));

        // The engine lists a file of the working directory by its whole
        // path: that is where it is found, so it shows as found.
        const QString cwdFile = QDir::currentPath() + "/here.src";
        QTreeWidgetItem* here = childNamed(item, cwdFile);
        QVERIFY2(here, qPrintable(listed.join(", ")));
        QCOMPARE(here->text(0), QStringLiteral("here.src"));
        QCOMPARE(here->toolTip(0), cwdFile);

        // Unchanged engine state: nothing is rebuilt.
        item->setText(0, QStringLiteral("<b>marked</b>"));
        // The altered text serves as a marker: a rebuild would write the library's real name over
        // it. The item is looked up again because a rebuild could also have replaced it.
        env.page->populateSourceTree(false);
        QCOMPARE(libraryItem(mine)->text(0), QStringLiteral("<b>marked</b>"));
    }

    void symbolsOpenAtTheirLine() {
        env.page->populateSourceTree(true);
        QTreeWidgetItem* item = libraryItem(libDir() + "/mine.lco");
        QVERIFY(item);
        QTreeWidgetItem* symbol = childNamed(item, srcDir() + "/a.src")->child(0);
        // The slot is called by name through Qt's meta-object system, so its name and argument
        // type must match exactly; a mismatch shows only as a runtime warning. The direct
        // connection means it has finished before the next check.
        QMetaObject::invokeMethod(env.page, "openOrvikSourceFile", Qt::DirectConnection,
                                  Q_ARG(QTreeWidgetItem*, symbol));
        QCOMPARE(env.page->activeDocumentPath(), srcDir() + "/a.src");
        // currentLine() counts from zero and the symbol's stored line from one: a stored 2 matches
        // a currentLine() of 1.
        QCOMPARE(env.page->activeDocument(false)->currentLine() + 1,
                 symbol->data(0, Qt::UserRole + 1).toInt());
        // The fixed rows and path rows open nothing.
        env.closeAll();
        // The tabs were closed just before, so a count of zero afterwards shows that none of these
        // rows opened a file.
        for (QTreeWidgetItem* row : {tree()->topLevelItem(0), env.page->libraryPathsItem(),
                                     env.page->libraryPathsItem()->child(0)->child(0)})
            QMetaObject::invokeMethod(env.page, "openOrvikSourceFile", Qt::DirectConnection,
                                      Q_ARG(QTreeWidgetItem*, row));
        QCOMPARE(env.tabCount(), 0);
        // The source spells the procedure "aone"; the capitals check that the search ignores case.
        // With all tabs closed, the active path can only come from this call.
        env.page->selectFunctionInBrowser(QStringLiteral("AONE"));
        QCOMPARE(env.page->activeDocumentPath(), srcDir() + "/a.src");
    }

    // The groups under " Paths" are children of a top-level row too; they
    // carry no library and no file and give no "|" entry.
    void removingSourcesSkipsThePathRows() {
        env.page->populateSourceTree(true);
        QTreeWidgetItem* item = libraryItem(libDir() + "/mine.lco");
        QVERIFY(item);
        tree()->clearSelection();
        // Selects a path group along with a real source. Both sit one level below a top-level row,
        // so depth alone cannot tell them apart; one command for the source is expected.
        env.page->libraryPathsItem()->child(0)->setSelected(true);
        childNamed(item, srcDir() + "/a.src")->setSelected(true);
        QMetaObject::invokeMethod(env.page, "removeLibrarySources", Qt::DirectConnection);
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().contains("-delete"));
        QVERIFY(sent.first().contains(srcDir() + "/a.src"));
        QVERIFY(!sent.first().contains("|"));
        sent.clear();
        tree()->clearSelection();
        // Now a group is the whole selection, and no command at all may be sent.
        env.page->libraryPathsItem()->child(2)->setSelected(true);
        QMetaObject::invokeMethod(env.page, "removeLibrarySources", Qt::DirectConnection);
        QVERIFY(sent.isEmpty());
    }

    // A command that loads a library brings it into the tool by itself, in
    // bold while loaded, with the library's context menu.
    void commandsBringTheirLibrariesIntoTheTool() {
        // The load has to be a real one here, so the recording runner, which keeps commands from
        // the engine, is removed.
        OVLibUtil::instance()->setCommandRunner({});
        const QString other = libDir() + "/other.lco";
        QVERIFY(run(QStringLiteral("library \"%1\";").arg(other)));
        QTreeWidgetItem* item = libraryItem(other);
        QVERIFY(item);
        QCOMPARE(item->text(0), QStringLiteral("<b>other.lco</b>"));
        // Loading `other` takes the place of `mine`, which loses its bold but stays listed.
        QCOMPARE(libraryItem(libDir() + "/mine.lco")->text(0), QStringLiteral("mine.lco"));

        tree()->clearSelection();
        item->setSelected(true);
        QStringList entries;
        bool enabled = false;
        QTimer poll;
        // The call that shows the menu returns only when the menu has closed, so the entries are
        // read from a timer that fires while it is open. Without the close() in this handler the
        // test would hang.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            enabled = menu->isEnabled();
            for (QAction* action : menu->actions())
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
            menu->close();
        });
        poll.start(20);
        // visualItemRect() gives viewport coordinates; the point lies on the selected library's
        // row.
        QMetaObject::invokeMethod(env.page, "showLibToolContextMenu", Qt::DirectConnection,
                                  Q_ARG(QPoint, tree()->visualItemRect(item).center()));
        poll.stop();
        QCOMPARE(entries, (QStringList{"Unload Library", "&Refresh", "-", "&Add Files", "-", "-",
                                       "&Delete Library"}));
        QVERIFY(enabled);
    }

    // While a program runs the source menu's "&Remove" is greyed, and the
    // menu stays open when the right button is released over it (a pop-up
    // disabled as a whole is closed by Qt at that release).
    void sourceMenuWhileAProgramRuns() {
        env.page->populateSourceTree(true);
        QTreeWidgetItem* item = libraryItem(libDir() + "/mine.lco");
        QVERIFY(item);
        QTreeWidgetItem* source = childNamed(item, srcDir() + "/a.src");
        QVERIFY(source);
        tree()->clearSelection();
        source->setSelected(true);
        // Stands in for a running program. It is set back before the first check below, because a
        // failing check returns from the function at once and would leave the flag off for the
        // next test.
        OVLibUtil::instance()->actionsEnabled = false;
        QStringList greyed;
        bool openAfterRelease = false, seen = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            seen = true;
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && !action->isEnabled()) greyed << action->text();
            // A right click that opens a menu on press delivers its release to that menu; this
            // imitates the release at a point inside it.
            QTest::mouseRelease(menu, Qt::RightButton, {}, QPoint(8, 8));
            // Has to be read before close(), after which it would be false in any case.
            openAfterRelease = QApplication::activePopupWidget() == menu;
            menu->close();
        });
        poll.start(20);
        QMetaObject::invokeMethod(env.page, "showLibToolContextMenu", Qt::DirectConnection,
                                  Q_ARG(QPoint, tree()->visualItemRect(source).center()));
        poll.stop();
        OVLibUtil::instance()->actionsEnabled = true;
        // Checked first, so that a menu that never appeared is reported as such and not as a wrong
        // list of greyed entries.
        QVERIFY(seen);
        QCOMPARE(greyed, QStringList{"&Remove"});
        QVERIFY(openAfterRelease);
        QVERIFY(sent.isEmpty());
    }

    void unloadedLibraryLosesOnlyItsBold() {
        env.page->populateSourceTree(true);
        const QString mine = libDir() + "/mine.lco";
        OVLibUtil::instance()->setCommandRunner({});
        QVERIFY(run(QStringLiteral("library \"%1/other.lco\";").arg(libDir())));
        QVERIFY(OVLibUtil::instance()->refreshLibraryCache(true));
        // Makes sure of the starting point: after `other` was loaded and the cache refreshed,
        // `mine` must count as unloaded, or the check of its plain name would prove nothing.
        QVERIFY(!OVLibUtil::instance()->isLibraryLoaded(mine));
        // Counted before the update, so the comparison holds whatever number of sources the
        // library has at this point.
        const int children = libraryItem(mine)->childCount();
        env.page->updateSpecificLibrary(mine, false);
        QCOMPARE(libraryItem(mine)->text(0), QStringLiteral("mine.lco"));
        QCOMPARE(libraryItem(mine)->childCount(), children);
    }
};

ORVIK_QT_TEST(EditorLibToolTest)

#include "editorpage_libtool_test.moc"
