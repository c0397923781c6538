// The editor page in the real main window: the page's commands with keys
// stand in the window's menus, and their keys work from a document.
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QShortcut>

#include "../editorpage/editorpage_fixture.h"
#include "qttest.h"
#include "shell/mainwindow.h"

static const bool environmentReady = editor_test::prepareEnvironment();

using Environment = editorpage_test::WindowEnvironment<MainWindow>;

class EditorPageMenusTest : public QObject {
    Q_OBJECT

    Environment env;

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        env.start(QStringLiteral("menus"));
        QVERIFY(env.page);
    }
    void cleanupTestCase() { env.stop(); }

    // The page's commands with keys are in the main window's menus, and the
    // key works from a document: it belongs to the menu's action alone.
    void keyedCommandsAreInTheMenus() {
        env.window->buildMenuBar(Core::Id("Edit"));
        QHash<QString, QAction*> entries;
        for (QAction* top : env.window->menuBar()->actions())
            for (QAction* action : top->menu()->actions())
                if (!action->objectName().isEmpty())
                    entries.insert(top->menu()->title() + "/" + action->objectName(), action);
        const QList<QPair<QString, QString>> expected = {
            {"&Debug/runCurrentFileAction", "Ctrl+R"},
            {"&Debug/debugCurrentFileAction", "Ctrl+D"},
            {"&Debug/profileCurrentFileAction", "Ctrl+Shift+R"},
            {"&Edit/blockCommentAction", "Ctrl+/"},
            {"&Edit/formatAction", "Ctrl+I"},
            {"&Edit/nextBookmarkAction", "F2"},
            {"&Edit/addBookmarkAction", ""},
        };
        for (const auto& [entry, keys] : expected) {
            QVERIFY2(entries.contains(entry), qPrintable(entry));
            QCOMPARE(entries.value(entry)->shortcut(), QKeySequence(keys));
        }
        // No shortcut of the page holds the same keys.
        for (QShortcut* shortcut : env.page->innerWindow()->findChildren<QShortcut*>())
            for (const auto& [entry, keys] : expected)
                QVERIFY2(keys.isEmpty() || shortcut->key() != QKeySequence(keys),
                         qPrintable(entry));
        // Toggle Breakpoint is in the Debug menu beside Clear Breakpoints.
        QAction* toggle = env.page->pageAction(58);
        QVERIFY(toggle);
        bool found = false;
        for (QAction* top : env.window->menuBar()->actions())
            if (top->menu()->title() == "&Debug") found = top->menu()->actions().contains(toggle);
        QVERIFY(found);

        const QString a = env.file("keyed.oss", "print \"run by the key\";\n");
        SourceWindow* window = env.page->open(a, true);
        // The key reaches the action only in the active window: earlier test
        // functions may have left another window active.
        QApplication::setActiveWindow(env.window.get());
        QVERIFY(QTest::qWaitForWindowActive(env.window.get()));
        window->primaryDocument()->setFocus();
        QTest::keyClick(window->primaryDocument(), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(env.waitIdle());
        QTRY_VERIFY(env.consoleText().contains("run by the key"));
    }
};

ORVIK_QT_TEST(EditorPageMenusTest)
#include "editorpage_menus_test.moc"
