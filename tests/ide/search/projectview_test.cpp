// The project view on scratch folders with a real engine behind the library
// tool, a real file-system watcher and settings in a private folder: adding
// folders, the settings round trip, the source filter, the working-directory
// row, the context menu and keys, deleting and renaming, the watcher keeping
// the tree current, and the scans that feed the locate list.
#include "search/sourcebrowser.h"
#include "search/sourcesearchservice.h"
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMainWindow>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QSettings>
#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QInputDialog>

#include <memory>

#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "preferences/preferencesdata.h"
#include "../projectview/projectfixture.h"
#include "projectview/filetreemodel.h"
#include "projectview/locatetreemodel.h"
#include "projectview/ovlibutil.h"
#include "projectview/projectview.h"
#include "qttest.h"

using namespace projectfixture;

namespace {

// Sets a run value on the shared PreferencesData instance. Tests call this before makeView(), or
// follow it with applyPreferences() when the view already exists.
void setPreference(PreferencesData::PreferenceProperty key, const QVariant& value) {
    PreferencesData::instance().setRunValue(key, value);
}

// Answers the next text dialog with `name`, then reads the box that may
// follow.
void answerRename(const QString& name, QString* boxText) {
    // Must be armed before the rename starts, because the dialog holds its caller until it closes.
    // The captures are copies, since this function has returned by the time the timer fires;
    // `boxText` is a pointer and has to outlive the exchange.
    QTimer::singleShot(20, [=] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        // The dialog may not be up yet, so the same wait of 20 ms is started again until an
        // enabled text dialog is the active modal widget.
        if (!dialog || !dialog->isEnabled()) return answerRename(name, boxText);
        dialog->setTextValue(name);
        // Armed ahead of accept(), since accepting can bring up a message box that would otherwise
        // wait for a user.
        answerNextBox(boxText);
        dialog->accept();
    });
}

// Takes the full path of each top-level row, in model order. The list reflects finished scans
// only, so callers wait for idle or poll with QTRY_VERIFY.
QStringList locatePaths(ProjectView& view) {
    QStringList paths;
    LocateTreeModel* model = view.locateTreeModel();
    for (int r = 0; r < model->rowCount(); ++r)
        paths << model->index(r, 0).data(LocateTreeModel::LocateFullPathRole).toString();
    return paths;
}

} // namespace

// All tests share the one scratch tree that initTestCase() writes, while each builds its own view.
// A test that adds files below p(), src or cwd has to remove them before it ends, or later tests
// find them in the tree and the locate list.
class ProjectViewTest : public QObject {
    Q_OBJECT

    QString dir;
    // Stays null until initTestCase() has passed its file checks, which is how cleanupTestCase()
    // knows whether there is an engine to shut down.
    CommandAction* bridge = nullptr;
    // Created and deleted by this class; the engine is only handed the pointer.
    OVProgramOutput* console = nullptr;

    // `rest` brings its own slash: p("/z") gives dir + "/p/z", and p() gives the folder without a
    // trailing separator, the form in which the view reports paths.
    QString p(const QString& rest = QString()) const { return dir + "/p" + rest; }

    // Settings, preferences and files that a test wants seen at start-up must be in place before
    // this call. The view is shown because keys, clicks and row rectangles need a laid-out widget,
    // and it is handed over only once its first scans have ended.
    std::unique_ptr<ProjectView> makeView() {
        auto view = std::make_unique<ProjectView>();
        view->resize(400, 600);
        view->show();
        waitIdle(*view);
        return view;
    }

    // Runs the event loop while polling, so that watcher signals, timers and scan results are
    // delivered. The view is disabled during a scan and would ignore keys and clicks, so tests
    // wait here before sending input, and again before the view is destroyed.
    void waitIdle(ProjectView& view) { QTRY_VERIFY_WITH_TIMEOUT(!view.isScanning(), 20000); }

    void clearSettings() {
        QSettings settings;
        // Removing a group key also removes everything stored below it: directories, expanded
        // paths and both switches. The default QSettings works here because initTestCase() has set
        // the organization and application names.
        settings.remove(QStringLiteral("26/x64/Projects"));
        settings.sync();
    }

    FileTreeItem* topItem(ProjectView& view, int row) {
        return view.fileTreeModel()->topLevelItem(row);
    }

    // The index of a path below the top-level rows, read as needed.
    QModelIndex indexOf(ProjectView& view, const QString& path) {
        FileTreeModel* model = view.fileTreeModel();
        // A std::function rather than a plain lambda, because the search calls itself for each
        // level.
        std::function<QModelIndex(const QModelIndex&)> find = [&](const QModelIndex& parent) {
            for (int r = 0; r < model->rowCount(parent); ++r) {
                const QModelIndex i = model->index(r, 0, parent);
                // The tool tip carries the full path, while the display text is only a name, with
                // "[CWD] " in front for the working-directory row.
                const QString ip = i.data(Qt::ToolTipRole).toString();
                if (ip == path) return i;
                // The added slash keeps siblings apart: for "/s/p2/two.src" the row "/s/p" is not
                // entered, as "/s/p/" is no prefix of it, while "/s/p2/" is.
                if (path.startsWith(ip + "/")) {
                    // Looking up a path reads the folders above it, but not the target itself. For
                    // p("/z/inner.src") both p and z are read; for p("/z") only p is, so z stays
                    // unread.
                    if (model->canFetchMore(i)) model->fetchMore(i);
                    const QModelIndex found = find(i);
                    // A miss below one row does not end the search, since another top-level row
                    // can hold the same path, as when both p/z and p are project folders.
                    if (found.isValid()) return found;
                }
            }
            return QModelIndex();
        };
        return find(QModelIndex());
    }

    // Makes the path current, opens the context menu and returns its entries. An empty path stands
    // for "no item" and leads to an invalid current index.
    QStringList menuFor(ProjectView& view, const QString& path) {
        const QModelIndex index = indexOf(view, path);
        // A failed lookup comes back as a one-entry list, so the caller's QCOMPARE prints the path
        // that was not found.
        if (!path.isEmpty() && !index.isValid()) return {"not found: " + path};
        view.setCurrentIndex(index);
        QStringList entries;
        // The reader has to be waiting before the menu opens, because `entries` is returned as
        // soon as the call below comes back.
        readNextMenu(&entries);
        // Called by name through the meta-object, which reaches the slot whatever its access. View
        // and test share a thread, so the call is direct and has finished when the next line runs.
        QMetaObject::invokeMethod(&view, "showContextMenu", Q_ARG(QPoint, QPoint(2, 2)));
        return entries;
    }

  private slots:
    void initTestCase() {
        // As the shell does at start-up: find-in-folder opens the search browser.
        SourceSearchService::install();
        dir = scratch("view");
        // Set before the first QSettings is made, because Qt looks up the user's configuration
        // folder from this variable on Unix. The tests therefore never touch the real settings of
        // whoever runs them.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + "/config"));
        QCoreApplication::setOrganizationName("OrvikTests");
        QCoreApplication::setApplicationName("projectview");
        // The names cover particular cases: mixed case for sorting, an upper-case suffix for the
        // filter, a file called "src" that has no suffix at all, a hidden file, and two levels of
        // subfolders.
        for (const char* f : {"b.src", "A.src", "c.dat", "MODEL.PLOT", "prog.ocg", "src",
                              "z/inner.src", "z/deeper/d.src", ".hidden"})
            QVERIFY(writeFile(p("/") + f));
        QVERIFY(writeFile(dir + "/q/q.src"));
        QVERIFY(writeFile(dir + "/src/s.src"));
        QVERIFY(writeFile(dir + "/lib/user.lco"));
        QVERIFY(writeFile(dir + "/cwd/here.src"));
        QVERIFY(QDir().mkpath(dir + "/home"));
        QVERIFY(writeFile(dir + "/home/liborvik.so", "not a library\n"));
        QFile::setPermissions(dir + "/home/liborvik.so", QFileDevice::ReadOwner |
                                                             QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner);
        // A single arg() call replaces every %1, so the source, temporary, error and library paths
        // all land inside the scratch folder.
        QVERIFY(writeFile(dir + "/cfg/orvik.cfg",
                          QStringLiteral("src_path = %1/src\ntmp_path = %1\nerr_path = %1\n"
                                         "lib_path = %1/lib\nextra_lib_path =\nuser_lib = off\n"
                                         "orvik_lib = off\n")
                              .arg(dir)
                              .toUtf8()));
        // The environment has to be complete before initialize() and readSearchPaths() run. The
        // check on sourcePaths() below proves that the scratch configuration was the one read.
        qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
        qputenv("ORVIKHOME26", QFile::encodeName(dir + "/home"));
        qputenv("TMPDIR", QFile::encodeName(dir));
        bridge = CommandAction::instance();
        console = new OVProgramOutput;
        bridge->setConsole(console);
        QCOMPARE(bridge->initialize(), 0);
        QVERIFY(OVLibUtil::instance()->readSearchPaths());
        QCOMPARE(OVLibUtil::instance()->sourcePaths(), QStringList{dir + "/src"});
        // Relative paths in the tests depend on this folder: "../q" in addPath_data() means dir +
        // "/q" only from here.
        QDir::setCurrent(dir + "/cwd");
    }

    void cleanupTestCase() {
        // Qt Test calls this even when initTestCase() failed, and a failure among the file checks
        // leaves `bridge` null.
        if (!bridge) return;
        // The engine goes down first, as it was given the console pointer and the console is
        // deleted right after.
        bridge->shutdown();
        delete console;
    }

    // Runs before every test function and every data row, so folders saved or preferences changed
    // by one case do not reach the next.
    void init() {
        clearSettings();
        setPreference(PreferencesData::SrcProjectViewShowCurrentWorkingDir, false);
        setPreference(PreferencesData::SrcProjectViewFilters, "src, plot");
        // In milliseconds. Tests that check that no further refresh comes wait 300, three times
        // this delay.
        setPreference(PreferencesData::SrcProjectViewWatcherRefreshDelay, 100);
        // Only auditDropsUnreadFolders() sets another value, 50, so the audit does not disturb the
        // watch list elsewhere.
        setPreference(PreferencesData::SrcProjectViewWatcherAuditDelay, 0);
        setPreference(PreferencesData::SrcProjectViewLocateTimeout, 0);
    }

    // Folders given to addPath: (result, rows, directoriesChanged count).
    void addPath_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("rows");
        const QString pp = p(), q = dir + "/q";
        // One refused path makes the whole result false, yet the good ones are still added: `pp`
        // stays and the missing folder is dropped.
        QTest::newRow("good and missing")
            << QStringList{pp, dir + "/missing"} << false << QStringList{pp};
        QTest::newRow("twice") << QStringList{pp, pp} << false << QStringList{pp};
        QTest::newRow("subfolder") << QStringList{pp, p("/z")} << false << QStringList{pp};
        // Order matters. A folder below one already listed is refused, as in the row above, but a
        // parent may join after its child and both remain.
        QTest::newRow("parent") << QStringList{p("/z"), pp} << true << QStringList{p("/z"), pp};
        QTest::newRow("trailing separator")
            << QStringList{pp, pp + "/"} << false << QStringList{pp};
        // The relative form is made absolute on entry, so the second path is recognised as the
        // same folder and the row reads dir + "/q".
        QTest::newRow("relative then absolute")
            << QStringList{"../q", q} << false << QStringList{q};
        QTest::newRow("a file") << QStringList{p("/b.src")} << false << QStringList{};
        QTest::newRow("two good") << QStringList{pp, q} << true << QStringList{pp, q};
    }
    void addPath() {
        QFETCH(QStringList, paths);
        QFETCH(bool, result);
        QFETCH(QStringList, rows);
        auto view = makeView();
        // Checks the model's consistency at each signal it sends and aborts on the first
        // violation. Declared after the view, so it is destroyed before the model it watches.
        QAbstractItemModelTester tester(view->fileTreeModel(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy changed(view.get(), &ProjectView::directoriesChanged);
        QCOMPARE(view->addPath(paths), result);
        // One signal for each call, not for each path: two good folders give one, and so does the
        // "a file" row, where nothing is added.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(view->projectDirectories(), rows);
        // The folder added last becomes the current item. With nothing added there is no last row
        // to compare.
        if (!rows.isEmpty()) QCOMPARE(view->currentPath(), rows.last());
        waitIdle(*view);
    }

    // openFolder turns a refusal into its message.
    void openFolderRefusal() {
        auto view = makeView();
        QVERIFY(view->addPath(p()));
        QString text, title;
        // Armed first, because openFolder() does not return until its message box has been closed.
        // p("/z") lies below the folder just added and is therefore refused.
        answerNextBox(&text, QMessageBox::Ok, &title);
        QVERIFY(!view->openFolder(p("/z")));
        QCOMPARE(text, QStringLiteral("Can not add invalid or duplicate directory."));
        QCOMPARE(title, QStringLiteral("ORVIK 26.1"));
        waitIdle(*view);
    }

    // Folders, expansions (stored child first) and switches come back; a
    // stored folder that vanished is dropped, and gone after the next save.
    void settingsRoundTrip() {
        {
            // The inner block ends this object's life, and so gets its values stored, before the
            // view is built and reads them.
            QSettings settings;
            settings.setValue("26/x64/Projects/Directories",
                              QStringList{p(), dir + "/vanished", dir + "/q"});
            // The row for z does not exist until p has been read, so restoring has to cope with a
            // child that is listed ahead of its parent.
            settings.setValue("26/x64/Projects/ExpandedPaths", QStringList{p("/z"), p()});
            settings.setValue("26/x64/Projects/SyncWithEditor", false);
            settings.setValue("26/x64/Projects/FilterSourceFiles", true);
        }
        auto view = makeView();
        QCOMPARE(view->projectDirectories(), (QStringList{p(), dir + "/q"}));
        QVERIFY(view->isExpanded(indexOf(*view, p())));
        QVERIFY(view->isExpanded(indexOf(*view, p("/z"))));
        QVERIFY(!view->isExpanded(indexOf(*view, dir + "/q")));
        QVERIFY(!view->syncWithEditor());
        QVERIFY(view->filterSourceFiles());
        // Saving happens here, not on each change: settingsDefaults() shows that adding a folder
        // alone writes no key.
        QMetaObject::invokeMethod(view.get(), "cleanup");
        QSettings settings;
        QCOMPARE(settings.value("26/x64/Projects/Directories").toStringList(),
                 (QStringList{p(), dir + "/q"}));
        QStringList expanded = settings.value("26/x64/Projects/ExpandedPaths").toStringList();
        // Sorted because the order in which expanded paths are saved is not part of what is
        // tested.
        expanded.sort();
        QCOMPARE(expanded, (QStringList{p(), p("/z")}));
        QCOMPARE(settings.value("26/x64/Projects/SyncWithEditor").toBool(), false);
        QCOMPARE(settings.value("26/x64/Projects/FilterSourceFiles").toBool(), true);
    }

    // Absent settings: sync on, filter off; nothing is written but at quit.
    void settingsDefaults() {
        auto view = makeView();
        QVERIFY(view->syncWithEditor());
        QVERIFY(!view->filterSourceFiles());
        QVERIFY(view->addPath(p()));
        QVERIFY(!QSettings().contains("26/x64/Projects/Directories"));
    }

    // A blank part between two extensions gives two patterns; the model
    // gets them only with the filter on.
    void filterPreference() {
        // Splits into "src", a blank, "plot" and an empty end. The blank and empty parts are
        // dropped and the rest trimmed, leaving *.src and *.plot.
        setPreference(PreferencesData::SrcProjectViewFilters, "src, ,plot,");
        auto view = makeView();
        QVERIFY(view->addPath(p()));
        QCOMPARE(view->nameFilters(), (QStringList{"*.src", "*.plot"}));
        // The view already knows both patterns, but the filter is off by default and the model's
        // list stays empty until toggleFilter().
        QCOMPARE(view->fileTreeModel()->nameFilters(), QStringList());
        QMetaObject::invokeMethod(view.get(), "toggleFilter");
        QCOMPARE(view->fileTreeModel()->nameFilters(), (QStringList{"*.src", "*.plot"}));
        FileTreeItem* top = topItem(*view, 0);
        QStringList names;
        for (int r = 0; r < top->childCount(); ++r) names << top->child(r)->name();
        // The folder z stays although it matches no pattern, and comes first. Files follow without
        // regard to case: A, b, MODEL. "MODEL.PLOT" matches *.plot, while the file "src" has no
        // dot and so fails *.src.
        QCOMPARE(names, (QStringList{"z", "A.src", "b.src", "MODEL.PLOT"}));
        waitIdle(*view);
    }

    // The working-directory row: first, "[CWD] ", never a project folder,
    // following the working directory; hidden, nothing follows.
    void workingDirectoryRow() {
        setPreference(PreferencesData::SrcProjectViewShowCurrentWorkingDir, true);
        auto view = makeView();
        QVERIFY(view->addPath(p()));
        QCOMPARE(view->fileTreeModel()->index(0, 0).data().toString(), QStringLiteral("[CWD] cwd"));
        // The working-directory row is shown in the tree but is not counted among the project
        // folders, which are what gets saved.
        QCOMPARE(view->projectDirectories(), QStringList{p()});
        QMetaObject::invokeMethod(view.get(), "handleCurrentWorkingDirectoryUpdated",
                                  Q_ARG(QString, dir + "/q"));
        // The row is replaced in place: index 0 now shows q, and it is open without the test
        // having expanded it.
        QCOMPARE(view->fileTreeModel()->index(0, 0).data().toString(), QStringLiteral("[CWD] q"));
        QVERIFY(view->isExpanded(view->fileTreeModel()->index(0, 0)));
        waitIdle(*view);
        QVERIFY(locatePaths(*view).contains(dir + "/q/q.src"));
        // Row 0 cannot be closed.
        waitIdle(*view);
        view->setCurrentIndex(view->fileTreeModel()->index(0, 0));
        QTest::keyClick(view.get(), Qt::Key_Delete);
        // Still two rows, the working directory and p: Delete on row 0 changed nothing.
        QCOMPARE(view->fileTreeModel()->rowCount(), 2);

        setPreference(PreferencesData::SrcProjectViewShowCurrentWorkingDir, false);
        // A live view takes up the changed preference only through this call.
        view->applyPreferences();
        QCOMPARE(view->fileTreeModel()->rowCount(), 1);
        // With the row hidden, a new working directory must not bring it back. Row 0 is now p,
        // shown without a prefix.
        QMetaObject::invokeMethod(view.get(), "handleCurrentWorkingDirectoryUpdated",
                                  Q_ARG(QString, dir + "/cwd"));
        QCOMPARE(view->fileTreeModel()->rowCount(), 1);
        QCOMPARE(view->fileTreeModel()->index(0, 0).data().toString(), QStringLiteral("p"));
        waitIdle(*view);
    }

    // Toggling sync moves nothing; selectItem, as the editor calls it,
    // does.
    void syncAndSelect() {
        auto view = makeView();
        QVERIFY(view->addPath(p()));
        // Nothing has been expanded here, so selectItem() has to read p and z on its own to reach
        // the file.
        QVERIFY(view->selectItem(p("/z/inner.src")));
        QCOMPARE(view->currentPath(), p("/z/inner.src"));
        // Sync is on when no setting is stored, so a single toggle turns it off.
        QMetaObject::invokeMethod(view.get(), "toggleSync");
        QVERIFY(!view->syncWithEditor());
        QCOMPARE(view->currentPath(), p("/z/inner.src"));
        QVERIFY(!view->selectItem(dir + "/elsewhere.src"));
        QVERIFY(view->removePath(p()));
        QVERIFY(view->projectDirectories().isEmpty());
        // The folder went with the first call, so a second removal reports false.
        QVERIFY(!view->removePath(p()));
        waitIdle(*view);
    }

    // The menu by the current item.
    void contextMenu_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("entries");
        // Shared by the menus of every visible item. "-" stands for a separator, and the text
        // after a tab is the shortcut shown beside an entry.
        const QStringList tail{"-", "&Synchronize with Editor", "Filter &ORVIK files", "-",
                               "&Add Folder"};
        const QStringList fileTail = QStringList{"&Run\tCtrl+Enter", "&Add to Run List",
                                                 "&Delete File...\tDel", "Rename..."} +
                                     tail;
        QTest::newRow("source file") << p("/b.src") << QStringList{"&Open File\tEnter"} + fileTail;
        QTest::newRow("data file")
            << p("/c.dat") << QStringList{"&Import Data\tEnter", "-", "&Edit File", "-"} + fileTail;
        QTest::newRow("graph file")
            << p("/MODEL.PLOT")
            << QStringList{"&Open Graph\tEnter", "-", "&Edit File", "-"} + fileTail;
        // Has no open or edit entry in front: the menu starts at "&Run".
        QTest::newRow("compiled program") << p("/prog.ocg") << fileTail;
        QTest::newRow("project folder")
            << p()
            << QStringList{"&Close Folder\tDel", "-", "R&efresh", "&Find in Folder",
                           "&Set to Working Directory"} +
                   tail;
        QTest::newRow("subfolder")
            << p("/z")
            << QStringList{"R&efresh", "&Find in Folder", "&Set to Working Directory"} + tail;
        // "cwd" is a marker, not a path; contextMenu() turns it into row 0.
        QTest::newRow("working-directory row")
            << QString("cwd")
            << QStringList{"R&efresh", "&Find in Folder", "&Set to Working Directory"} + tail;
        // A current item inside a collapsed folder gets the same short menu as no item at all.
        QTest::newRow("hidden item") << p("/z/inner.src") << QStringList{"&Add Folder"};
        QTest::newRow("no item") << QString() << QStringList{"&Add Folder"};
    }
    void contextMenu() {
        QFETCH(QString, item);
        QFETCH(QStringList, entries);
        setPreference(PreferencesData::SrcProjectViewShowCurrentWorkingDir, true);
        auto view = makeView();
        QVERIFY(view->addPath(p()));
        QString path = item == "cwd" ? dir + "/cwd" : item;
        // Opens p so that the files under it have visible rows. Without a visible row the menu
        // would shrink to "&Add Folder".
        if (item != "cwd") view->expand(indexOf(*view, p()));
        if (item == "cwd") {
            view->setCurrentIndex(view->fileTreeModel()->index(0, 0));
            QStringList shown;
            readNextMenu(&shown);
            QMetaObject::invokeMethod(view.get(), "showContextMenu", Q_ARG(QPoint, QPoint(2, 2)));
            QCOMPARE(shown, entries);
        } else if (item.endsWith("inner.src")) {
            // Made current (which shows it), then its folder collapsed.
            view->setCurrentIndex(indexOf(*view, path));
            // Collapses p, not z, which hides z and everything below it. The file stays current,
            // but no row shows it.
            view->collapse(indexOf(*view, p()));
            QStringList shown;
            readNextMenu(&shown);
            QMetaObject::invokeMethod(view.get(), "showContextMenu", Q_ARG(QPoint, QPoint(2, 2)));
            QCOMPARE(shown, entries);
        } else {
            QCOMPARE(menuFor(*view, path), entries);
        }
        waitIdle(*view);
    }

    // Double click, Return and Ctrl+Return by the file's kind.
    void dispatch() {
        auto view = makeView();
        QVERIFY(view->addPath(p()));
        view->expand(indexOf(*view, p()));
        QSignalSpy open(view.get(), &ProjectView::requestFileOpen);
        QSignalSpy run(view.get(), &ProjectView::requestFileRun);
        QSignalSpy runList(view.get(), &ProjectView::requestFileAddToRunList);
        QSignalSpy graph(view.get(), &ProjectView::requestGraphOpen);
        QSignalSpy import(view.get(), &ProjectView::requestFileImport);
        auto doubleClick = [&](const QString& path) {
            waitIdle(*view);
            const QModelIndex index = indexOf(*view, path);
            view->setCurrentIndex(index);
            // A rectangle outside the viewport could not be hit by the click, so the row is
            // scrolled into view before its position is taken.
            view->scrollTo(index);
            const QPoint at = view->visualRect(index).center();
            // A press and release come before the double click, as from a
            // mouse.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        };
        doubleClick(p("/prog.ocg"));
        QCOMPARE(run.count(), 1);
        // A double click only runs the program. Ctrl+Return, tested further down, both runs the
        // file and adds it to the run list.
        QCOMPARE(runList.count(), 0);
        doubleClick(p("/MODEL.PLOT"));
        // takeFirst() also empties the spy, and the sum at the end of this test relies on that.
        QCOMPARE(graph.takeFirst().at(0).toString(), p("/MODEL.PLOT"));
        waitIdle(*view);
        view->setCurrentIndex(indexOf(*view, p("/c.dat")));
        QTest::keyClick(view.get(), Qt::Key_Return);
        QCOMPARE(import.takeFirst().at(0).toString(), p("/c.dat"));
        // "&Edit File" opens it as text.
        QStringList entries;
        // The second argument names the entry to choose once the menu has been read.
        readNextMenu(&entries, "&Edit File");
        QMetaObject::invokeMethod(view.get(), "showContextMenu", Q_ARG(QPoint, QPoint(2, 2)));
        QTRY_COMPARE(open.count(), 1);
        QCOMPARE(open.takeFirst().at(0).toString(), p("/c.dat"));
        view->setCurrentIndex(indexOf(*view, p("/b.src")));
        QTest::keyClick(view.get(), Qt::Key_Enter);
        QCOMPARE(open.takeFirst().at(0).toString(), p("/b.src"));
        QTest::keyClick(view.get(), Qt::Key_Return, Qt::ControlModifier);
        // `run` is never emptied: it now holds prog.ocg from the double click and b.src from
        // Ctrl+Return.
        QCOMPARE(run.last().at(0).toString(), p("/b.src"));
        QCOMPARE(runList.takeFirst().at(0).toString(), p("/b.src"));
        // The run list takes a compiled program from its own entry.
        view->setCurrentIndex(indexOf(*view, p("/prog.ocg")));
        readNextMenu(&entries, "&Add to Run List");
        QMetaObject::invokeMethod(view.get(), "showContextMenu", Q_ARG(QPoint, QPoint(2, 2)));
        QTRY_COMPARE(runList.count(), 1);
        // A folder double-clicked opens nothing.
        doubleClick(p("/z"));
        // The other three spies were emptied by takeFirst(), so the sum is the two runs alone. A
        // double click on the folder that opened anything would make it three.
        QCOMPARE(open.count() + run.count() + graph.count() + import.count(), 2);
        waitIdle(*view);
    }

    // "Find in Folder" makes the folder the search's directory, selected in
    // its box, and shows the search window.
    void findInFolder() {
        auto view = makeView();
        QVERIFY(view->addPath(p()));
        view->expand(indexOf(*view, p()));
        waitIdle(*view);
        view->setCurrentIndex(indexOf(*view, p("/z")));
        QStringList entries;
        readNextMenu(&entries, "&Find in Folder");
        QMetaObject::invokeMethod(view.get(), "showContextMenu", Q_ARG(QPoint, QPoint(2, 2)));
        QMainWindow* window = SourceBrowser::instance().window();
        QTRY_VERIFY(window->isVisible());
        auto* box = window->findChild<QComboBox*>(QStringLiteral("directoryBox"));
        QVERIFY(box);
        // The path is kept in the item's data, apart from whatever text the box displays.
        QCOMPARE(box->currentData().toString(), p("/z"));
        // The window belongs to a shared instance that outlives this view, so it is hidden rather
        // than left open for the following tests.
        window->hide();
        waitIdle(*view);
    }

    // Delete: No keeps the file, Yes removes it; a folder or a missing file
    // gives its message; Delete on a project folder only closes it.
    void deleteFiles() {
        QVERIFY(writeFile(p("/doomed.src")));
        auto view = makeView();
        QVERIFY(view->addPath(p()));
        QSignalSpy deleted(view.get(), &ProjectView::fileDeleted);
        waitIdle(*view);
        view->setCurrentIndex(indexOf(*view, p("/doomed.src")));
        QString text;
        answerNextBox(&text, QMessageBox::No);
        QTest::keyClick(view.get(), Qt::Key_Delete);
        QCOMPARE(text, "The following file will be deleted permanently:\n\n" + p("/doomed.src") +
                           "\n\nThis action can not be undone. Are you sure?");
        QVERIFY(QFile::exists(p("/doomed.src")));
        answerNextBox(&text, QMessageBox::Yes);
        waitIdle(*view);
        // Backspace starts the same deletion as Delete.
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        QVERIFY(!QFile::exists(p("/doomed.src")));
        // One signal after two attempts: the refused one sent none.
        QCOMPARE(deleted.count(), 1);
        // The watcher takes the file out of the tree.
        QTRY_VERIFY(!indexOf(*view, p("/doomed.src")).isValid());

        view->setCurrentIndex(indexOf(*view, p("/z/deeper")));
        QStringList texts;
        // Two boxes follow each other, the confirmation and then the failure message, so both
        // answers are lined up in advance.
        answerBoxes(&texts, {QMessageBox::Yes, QMessageBox::Ok});
        QMetaObject::invokeMethod(view.get(), "deleteSelected");
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[1], p("/z/deeper") + " could not be deleted.");
        QVERIFY(QFileInfo(p("/z/deeper")).isDir());

        QVERIFY(writeFile(p("/brief.src")));
        QTRY_VERIFY(indexOf(*view, p("/brief.src")).isValid());
        view->setCurrentIndex(indexOf(*view, p("/brief.src")));
        // Nothing runs the event loop between this removal and deleteSelected(), so the watcher
        // cannot take the row away first and the view still has the vanished file as its current
        // item.
        QFile::remove(p("/brief.src"));
        // Only one answer is needed, because the message about the missing file comes in place of
        // the confirmation.
        answerNextBox(&text);
        QMetaObject::invokeMethod(view.get(), "deleteSelected");
        QCOMPARE(text, p("/brief.src") + " does not exist");
        QCOMPARE(deleted.count(), 1);

        QSignalSpy removed(view.get(), &ProjectView::fileRemoved);
        waitIdle(*view);
        // With the working-directory row switched off, row 0 is the project folder p.
        view->setCurrentIndex(view->fileTreeModel()->index(0, 0));
        QTest::keyClick(view.get(), Qt::Key_Delete);
        QCOMPARE(removed.count(), 1);
        QVERIFY(view->projectDirectories().isEmpty());
        // Closing takes the folder out of the view and leaves it on disk.
        QVERIFY(QFileInfo(p()).isDir());
        waitIdle(*view);
    }

    // Rename: a separator and an existing other target are refused; a
    // good name moves the file and the watcher shows it.
    void renameFiles() {
        QVERIFY(writeFile(p("/old.src")));
        auto view = makeView();
        QVERIFY(view->addPath(p()));
        QSignalSpy renamed(view.get(), &ProjectView::fileRenamed);
        view->setCurrentIndex(indexOf(*view, p("/old.src")));
        const struct {
            const char* name;
            QString message;
        } refused[] = {{"sub/new.src", "New file name cannot contain directory separators"},
                       {"b.src", "Cannot perform rename. Target file " + p("/b.src") + " exists"}};
        // After each refusal the old file is still there and still current, so the next case can
        // start from the same selection.
        for (const auto& c : refused) {
            QString text;
            answerRename(c.name, &text);
            QMetaObject::invokeMethod(view.get(), "renameSelected");
            QTRY_COMPARE(text, c.message);
            QVERIFY(QFile::exists(p("/old.src")));
        }
        // Its own name: not refused as an existing target, but the move
        // itself fails.
        QString text;
        answerRename("old.src", &text);
        QMetaObject::invokeMethod(view.get(), "renameSelected");
        QTRY_COMPARE(text, "Rename operation failed for " + p("/old.src") + ".");
        // Neither the two refusals nor the failed move may announce a rename.
        QCOMPARE(renamed.count(), 0);
        QString none;
        answerRename("new.src", &none);
        QMetaObject::invokeMethod(view.get(), "renameSelected");
        // The signal carries the old path first, then the new one, both absolute.
        QCOMPARE(renamed.takeFirst(), (QVariantList{p("/old.src"), p("/new.src")}));
        QTRY_VERIFY(indexOf(*view, p("/new.src")).isValid());
        QVERIFY(!indexOf(*view, p("/old.src")).isValid());
        QFile::remove(p("/new.src"));
        waitIdle(*view);
    }

    // Two files created at once: one refresh of the folder, after the
    // delay that follows the second.
    void burstGivesOneRefresh() {
        auto view = makeView();
        QVERIFY(view->addPath(p()));
        view->expand(indexOf(*view, p()));
        // Attached after the folder is open, so its first read is not counted among the refreshes.
        QSignalSpy refreshed(view->fileTreeModel(), &FileTreeModel::itemRefreshed);
        QVERIFY(writeFile(p("/one.src")));
        QVERIFY(writeFile(p("/two.src")));
        QTRY_VERIFY(indexOf(*view, p("/two.src")).isValid());
        // Three times the refresh delay: a second refresh, had one been scheduled, would have
        // arrived by now.
        QTest::qWait(300);
        int reads = 0;
        // The signal carries the refreshed item, and only refreshes of p itself are counted.
        for (const auto& args : refreshed)
            if (args.at(0).value<FileTreeItem*>()->path() == p()) ++reads;
        QCOMPARE(reads, 1);
        QVERIFY(indexOf(*view, p("/one.src")).isValid());
        QFile::remove(p("/one.src"));
        QFile::remove(p("/two.src"));
        waitIdle(*view);
    }

    // A folder and its subfolder changed within one delay: the folder is
    // read once, its subfolder once (by its expansion coming back), and the
    // current file stays current.
    void subtreeReadOnce() {
        auto view = makeView();
        QVERIFY(view->addPath(p()));
        view->expand(indexOf(*view, p()));
        view->expand(indexOf(*view, p("/z")));
        // A refresh of p reads its rows anew, so the view has to find this file again, two levels
        // down, for it to remain current.
        view->setCurrentIndex(indexOf(*view, p("/z/inner.src")));
        waitIdle(*view);
        QSignalSpy refreshed(view->fileTreeModel(), &FileTreeModel::itemRefreshed);
        QVERIFY(writeFile(p("/top.src")));
        QVERIFY(writeFile(p("/z/low.src")));
        QTRY_VERIFY(indexOf(*view, p("/z/low.src")).isValid() &&
                    indexOf(*view, p("/top.src")).isValid());
        QTest::qWait(300);
        QStringList reads;
        for (const auto& args : refreshed) reads << args.at(0).value<FileTreeItem*>()->path();
        // QStringList::count() compares whole strings, so a read of p/z does not count as one of
        // p.
        QCOMPARE(reads.count(p()), 1);
        QCOMPARE(reads.count(p("/z")), 1);
        QVERIFY(view->isExpanded(indexOf(*view, p("/z"))));
        QCOMPARE(view->currentPath(), p("/z/inner.src"));
        QFile::remove(p("/top.src"));
        QFile::remove(p("/z/low.src"));
        waitIdle(*view);
    }

    // Three locate updates while a scan runs: served one after another in
    // the order asked, the tree disabled until the last has ended.
    void scansInOrder() {
        // The working-directory row is needed for the third update, which feeds the files of that
        // folder to the locate list.
        setPreference(PreferencesData::SrcProjectViewShowCurrentWorkingDir, true);
        auto view = makeView();
        QVERIFY(view->addPath(p()));
        waitIdle(*view);
        // The folder watcher's own updates for the three new files are kept
        // out: on a loaded machine its refresh delay ran out while the three
        // scans were still under way and added scans of its own.
        auto* watcher = view->findChild<QFileSystemWatcher*>();
        QVERIFY(watcher);
        // Blocks the watcher's signals until the end of the test, so the removal of the three
        // files does not start scans either.
        const QSignalBlocker quiet(watcher);
        QVERIFY(writeFile(p("/fresh1.src")));
        QVERIFY(writeFile(dir + "/src/fresh2.src"));
        QVERIFY(writeFile(dir + "/cwd/fresh3.src"));
        QList<QStringList> seen;
        QList<bool> enabled;
        // The locate model is reset once for each finished scan. Every reset records the paths
        // listed at that moment and whether the view was enabled.
        connect(view->locateTreeModel(), &QAbstractItemModel::modelReset, view.get(), [&] {
            seen << locatePaths(*view);
            enabled << view->isEnabled();
        });
        // The three requests are made without returning to the event loop, so the first is still
        // under way when the others arrive and they have to queue.
        QMetaObject::invokeMethod(view.get(), "updateLocateProjectPaths");
        QMetaObject::invokeMethod(view.get(), "updateLocateSourcePaths");
        QMetaObject::invokeMethod(view.get(), "updateLocateCurrentWorkingDir");
        QVERIFY(view->isScanning());
        QVERIFY(!view->isEnabled());
        QVERIFY(!view->locateFilter()->isEnabled());
        waitIdle(*view);
        QCOMPARE(seen.size(), 3);
        QCOMPARE(enabled, (QList<bool>{false, false, false}));
        QVERIFY(view->isEnabled());
        QVERIFY(view->locateFilter()->isEnabled());
        const QStringList fresh{p("/fresh1.src"), dir + "/src/fresh2.src", dir + "/cwd/fresh3.src"};
        // Snapshot i must hold the new files 0 to i and no later one. After the second scan (i =
        // 1) fresh1 and fresh2 are listed and fresh3 is not, which proves the order.
        for (int i = 0; i < 3; ++i)
            for (int f = 0; f < 3; ++f) QCOMPARE(seen[i].contains(fresh[f]), f <= i);
        for (const QString& f : fresh) QFile::remove(f);
        QTRY_VERIFY(!view->isScanning());
    }

    // "p" and "p2": both fed to the locate list, both kept current.
    void siblingFoldersBothServed() {
        // As plain strings ".../s/p2" begins with ".../s/p". Only a comparison that includes the
        // separator keeps the second folder from passing for a subfolder of the first.
        QVERIFY(writeFile(dir + "/s/p/one.src"));
        QVERIFY(writeFile(dir + "/s/p2/two.src"));
        auto view = makeView();
        QVERIFY(view->addPath(QStringList{dir + "/s/p", dir + "/s/p2"}));
        waitIdle(*view);
        QVERIFY(locatePaths(*view).contains(dir + "/s/p/one.src"));
        QVERIFY(locatePaths(*view).contains(dir + "/s/p2/two.src"));
        view->expand(indexOf(*view, dir + "/s/p"));
        view->expand(indexOf(*view, dir + "/s/p2"));
        QVERIFY(writeFile(dir + "/s/p/new1.src"));
        QVERIFY(writeFile(dir + "/s/p2/new2.src"));
        QTRY_VERIFY(indexOf(*view, dir + "/s/p/new1.src").isValid());
        QTRY_VERIFY(indexOf(*view, dir + "/s/p2/new2.src").isValid());
        waitIdle(*view);
        // The tree can show the file before the scan that feeds the locate list has ended, so this
        // is polled as well.
        QTRY_VERIFY(locatePaths(*view).contains(dir + "/s/p2/new2.src"));
    }

    // The audit drops the watch of a folder that a refresh left unread and
    // keeps the library and source folders.
    void auditDropsUnreadFolders() {
        setPreference(PreferencesData::SrcProjectViewWatcherAuditDelay, 50);
        auto view = makeView();
        QVERIFY(view->addPath(p()));
        view->expand(indexOf(*view, p()));
        view->expand(indexOf(*view, p("/z")));
        QVERIFY(view->watchedDirectories().contains(p("/z")));
        // Source folders are watched from the start, without being project folders.
        QVERIFY(view->watchedDirectories().contains(dir + "/src"));
        view->collapse(indexOf(*view, p("/z")));
        // Three audit periods pass, so finding z still watched means that the audit ran and kept
        // it.
        QTest::qWait(150);
        // Collapsed but still read: still watched.
        QVERIFY(view->watchedDirectories().contains(p("/z")));
        view->setCurrentIndex(indexOf(*view, p()));
        // Reads p afresh. As z is collapsed it is not read again, and the next audit finds it
        // unread and drops its watch.
        QMetaObject::invokeMethod(view.get(), "refreshSelected");
        QTRY_VERIFY(!view->watchedDirectories().contains(p("/z")));
        QVERIFY(view->watchedDirectories().contains(p()));
        QVERIFY(view->watchedDirectories().contains(dir + "/src"));
        // This folder comes from lib_path in the scratch configuration. Like the source folder it
        // never appears in the tree, so the audit must not judge it by whether its row was read.
        QVERIFY(view->watchedDirectories().contains(dir + "/lib"));
        waitIdle(*view);
    }

    // A change in a source folder refreshes the source feed.
    void sourceFolderChangeFeedsLocate() {
        auto view = makeView();
        // No project folder has been added: the source folder feeds the locate list on its own.
        QVERIFY(locatePaths(*view).contains(dir + "/src/s.src"));
        QVERIFY(writeFile(dir + "/src/added.src"));
        // Has to cover the watcher's notice, the refresh delay and a whole scan, hence a limit
        // above Qt's default of five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(locatePaths(*view).contains(dir + "/src/added.src"), 10000);
        QFile::remove(dir + "/src/added.src");
        waitIdle(*view);
    }
};
// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// is included below, after the class is complete.
ORVIK_QT_TEST(ProjectViewTest)

#include "projectview_test.moc"
