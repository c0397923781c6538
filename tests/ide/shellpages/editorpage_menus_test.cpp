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

    // The page's commands with keys are actions of its inner window, not
    // entries of the main window's Edit and Debug menus, and the key works
    // from a document: it belongs to the action alone.
    void keyedCommandsWorkOutsideTheMenus() {
        env.window->buildMenuBar(Core::Id("Edit"));
        const QList<QPair<QString, QString>> expected = {
            {"runCurrentFileAction", "Ctrl+R"},
            {"debugCurrentFileAction", "Ctrl+D"},
            {"profileCurrentFileAction", "Ctrl+Shift+R"},
            {"blockCommentAction", "Ctrl+/"},
            {"formatAction", "Ctrl+I"},
            {"nextBookmarkAction", "F2"},
            {"addBookmarkAction", ""},
        };
        for (const auto& [name, keys] : expected) {
            auto* action = env.page->findChild<QAction*>(name);
            QVERIFY2(action, qPrintable(name));
            QCOMPARE(action->shortcut(), QKeySequence(keys));
            QVERIFY2(env.page->innerWindow()->actions().contains(action), qPrintable(name));
            for (QAction* top : env.window->menuBar()->actions())
                QVERIFY2(!top->menu()->actions().contains(action), qPrintable(name));
        }
        // No shortcut of the page holds the same keys.
        for (QShortcut* shortcut : env.page->innerWindow()->findChildren<QShortcut*>())
            for (const auto& [name, keys] : expected)
                QVERIFY2(keys.isEmpty() || shortcut->key() != QKeySequence(keys), qPrintable(name));
        // Toggle Breakpoint is not among the menus' entries.
        QAction* toggle = env.page->pageAction(58);
        QVERIFY(toggle);
        for (QAction* top : env.window->menuBar()->actions())
            QVERIFY(!top->menu()->actions().contains(toggle));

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
