// What the editor page hands to the main window that holds it: the project
// view's Run, Add to Run List and Set Working Directory, an opened file
// joining the recent files, the tab menu's working directory and the run
// list offered by the profiler's Run menu. Each goes through the page's
// host, so a request lost on the way shows here as a list or a directory
// left as it was.
#include <QtCore/QDir>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

#include "editorpage_env.h"
#include "profiler/profilerwidget.h"
#include "projectview/projectview.h"
#include "qttest.h"

static const bool environmentReady = editor_test::prepareEnvironment();

using namespace editorpage_test;

class EditorPageHostTest : public QObject {
    Q_OBJECT

    Environment env;

    QString workingDirectory() const { return env.window->currentWorkingDirectory(); }

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        env.start(QStringLiteral("host"));
        QVERIFY(env.page);
    }
    void cleanupTestCase() { env.stop(); }
    void cleanup() {
        env.closeAll();
        QDir::setCurrent(env.dir + "/work");
    }

    void projectViewRequestsReachTheWindow() {
        ProjectView* view = env.page->projectFolders();
        QVERIFY(view);
        const QString program =
            env.file("fromview.oss", "print \"ran from the project folders\";\n");

        emit view->requestFileRun(program);
        QVERIFY(env.waitIdle());
        QTRY_VERIFY(env.consoleText().contains("ran from the project folders"));

        emit view->requestFileAddToRunList(program);
        QCOMPARE(env.window->runList().value(0), program);

        const QString folder = env.dir + "/home";
        emit view->requestSetWorkingDirectory(folder);
        QCOMPARE(workingDirectory(), folder);
        QCOMPARE(QDir::currentPath(), folder);
    }

    void openedFilesJoinTheRecentFiles() {
        const QString first = env.file("recent1.oss", "r = 1;\n");
        const QString second = env.file("recent2.oss", "r = 2;\n");
        QVERIFY(env.page->open(first, true));
        QVERIFY(env.page->open(second, true));
        QCOMPARE(env.window->recentFiles().mid(0, 2), (QStringList{second, first}));
    }

    // The tab menu's "Set working directory" names the document's folder.
    void tabMenuSetsTheWorkingDirectory() {
        QDir().mkpath(env.dir + "/work/sub");
        const QString file = env.file("sub/inner.oss", "s = 1;\n");
        SourceWindow* window = env.page->open(file, true);
        QVERIFY(window);
        OVTabWidget* group = env.page->tabGroups().value(0);
        QVERIFY(group);
        env.page->showTabContextMenu(group, group->indexOf(window), QPoint(5, 5));
        QMenu* menu = env.page->tabMenu();
        QVERIFY(menu);
        QAction* setDirectory = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().startsWith("&Set working directory to")) setDirectory = action;
        QVERIFY(setDirectory);
        menu->hide();
        setDirectory->trigger();
        QCOMPARE(workingDirectory(), env.dir + "/work/sub");
        QCOMPARE(QDir::currentPath(), env.dir + "/work/sub");
    }

    // The profiler's Run menu offers the run list, most recent first, then
    // the active document.
    void profilerRunMenuOffersTheRunList() {
        const QString a = env.file("prof_a.oss", "a = 1;\n");
        const QString b = env.file("prof_b.oss", "b = 1;\n");
        env.window->addFileToActionList(a);
        env.window->addFileToActionList(b);
        const QString active = env.file("prof_active.oss", "c = 1;\n");
        QVERIFY(env.page->open(active, true));

        QMenu menu;
        emit env.page->profilerView()->runMenuAboutToShow(&menu);
        QStringList texts;
        QStringList data;
        for (QAction* action : menu.actions()) {
            texts << action->text();
            data << action->data().toString();
        }
        const QStringList runList = env.window->runList();
        QCOMPARE(texts.mid(0, 2), (QStringList{b, a}));
        QCOMPARE(texts.size(), runList.size() + 1);
        QCOMPARE(texts.last(), QStringLiteral("Profile Current File"));
        QCOMPARE(data.last(), active);
    }
};

ORVIK_QT_TEST(EditorPageHostTest)

#include "editorpage_host_test.moc"
