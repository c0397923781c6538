// The debugger page inside the real editor page in the stand-in main window: made by the
// editor page's debugger maker, found in the registry, its docks in the
// editor page's inner window shown by the Debug mode; a session started by
// the editor page's Debug command, stepped by the page actions' keys,
// breakpoints toggled through the editor's margin, stopped by the window's
// Stop Program; the console's edit and debug commands, and a
// debugged program waiting for input.
#undef slots
#include "uidebug/ide_session.h"
#define slots Q_SLOTS

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "../editor/editor_env.h"
#include "common/idehelpers.h"
#include "debugger/debugmode.h"
#include "debugger/debugpage.h"
#include "editorpage/editmode.h"
#include "editorpage/editorwindow.h"
#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "framework/imode.h"
#include "framework/modemanager.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"
#include "../engine/scratch_engine.h"

using engine_test::writeFile;
#include "standin/standinwindow.h"

static const bool environmentReady = editor_test::prepareEnvironment();

namespace {} // namespace

class DebuggerEditorTest : public QObject {
    Q_OBJECT

    QString dir;
    std::unique_ptr<MainWindow> window;
    EditorWindow* editor = nullptr;
    DebugPage* debugger = nullptr;

    IdeSession_struct* session() const { return CommandAction::instance()->ideSession(); }

    bool waitFor(DebugState state) {
        return QTest::qWaitFor([&] { return debugger->mode() == state; }, 20000);
    }

    int line() const { return ide_session_current_line(session()); }

    // Typed into the console: the text is there already.
    static void type(const QString& command) {
        CommandAction::instance()->executeCommand(command, false, true);
    }
    static QString consoleText() { return CommandAction::instance()->console()->text(); }
    static bool idle() { return CommandAction::instance()->state() == CommandAction::ModeIdle; }

  private slots:
    // One engine and one main window serve every test function of a run:
    // the engine is made once in a process.
    void initTestCase() {
        QVERIFY(environmentReady);
        editor_test::installTheme();
        dir = orvik_qttest::scratchPath(QStringLiteral("debugger-editor.%1")).arg(getpid());
        QVERIFY(engine_test::prepareScratchEngine(dir));
        QDir::setCurrent(dir);
        // What the program does: the debugger maker, then the pages with
        // their modes.
        EditorWindow::setDebugPageMaker([](EditorWindow* page, QMainWindow* inner) {
            return static_cast<QObject*>(new DebugPage(inner, page));
        });
        MainWindow::addPageMaker([](MainWindow* w, Core::ModeManager* modes) {
            EditorWindow::createAndRegister(w);
            modes->addMode(new EditMode(modes));
            modes->addMode(new DebugMode(modes));
        });
        window = std::make_unique<MainWindow>(QStringList{"orvik"});
        window->initializeIde();
        editor = findRegisteredObject<EditorWindow>();
        QVERIFY(editor);
        debugger = qobject_cast<DebugPage*>(editor->debuggerPage());
        QVERIFY(debugger);
        window->resize(1000, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(QTest::qWaitFor([this] { return editor->sessionRestored(); }, 10000));
    }

    // Each function starts in the Edit mode with no session and the engine
    // idle, and with the debugger's preferences as a new user has them.
    void init() {
        QVERIFY(window);
        QVERIFY(waitFor(DebugStateNone));
        QTRY_COMPARE_WITH_TIMEOUT(CommandAction::instance()->state(), CommandAction::ModeIdle,
                                  20000);
        Core::ModeManager::activateMode(Core::Id("Edit"));
        PreferencesData::instance().setValue(PreferencesData::DbgRevertMode, false);
    }

    void cleanupTestCase() {
        if (editor)
            for (SourceWindow* w : editor->allSourceWindows())
                for (SourceDocument* v : w->views()) v->setModified(false);
        CommandAction::instance()->shutdown();
        window.reset();
    }

    void stepsWithThePageActionsInTheDebugMode() {
        QCOMPARE(registeredObjectNamed("DebugPage"), static_cast<QObject*>(debugger));
        Core::IMode* mode = Core::ModeManager::modeForId(Core::Id("Debug"));
        QVERIFY(mode);
        QCOMPARE(mode->objectName(), QStringLiteral("DebugMode"));
        QCOMPARE(mode->displayName(), QStringLiteral("Debug"));
        QCOMPARE(mode->priority(), 80);
        QVERIFY(mode->context().contains(Core::Id("Core.NavigationPane")));
        QVERIFY(mode->context().contains(Core::Id("Core.DebugMode")));
        QVERIFY(!mode->icon().isNull());
        QCOMPARE(debugger->callStackDock()->parentWidget(),
                 static_cast<QWidget*>(editor->innerWindow()));
        const QString path = dir + "/steps.ov";
        writeFile(path, "proc (1) = twice(x);\n" // 1
                        "    local y;\n"         // 2
                        "    y = x * 2;\n"       // 3
                        "    retp(y);\n"         // 4
                        "endp;\n"                // 5
                        "a = 1;\n"               // 6
                        "b = twice(a);\n"        // 7
                        "c = b + 1;\n"           // 8
                        "d = c;\n");             // 9
        editor->open(path);
        SourceDocument* document = editor->findSourceDocument(path);
        QVERIFY(document);
        // A click in the margin of zero-based line 7 before the session.
        emit document->marginClicked(1, 7, Qt::NoModifier);
        QCOMPARE(debugger->breakpointCount(), 1);
        QVERIFY(document->markersAtLine(7) & (1u << SourceDocument::BreakpointMarker));
        QVERIFY(editor->pageAction(OrvikPage::ActionClearBreakpoints)->isEnabled());

        // The editor page's Debug command (Ctrl+D) on the active file; the
        // file debugged heads the run list.
        editor->debugActiveFile();
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(line(), 6);
        QCOMPARE(window->runList().value(0), path);
        // The Debug mode shows the editor page with the debugger's docks
        // and the debugger's page actions.
        QCOMPARE(Core::ModeManager::currentMode(), Core::Id("Debug"));
        QVERIFY(editor->debugModeOn());
        QVERIFY(QTest::qWaitFor([&] { return debugger->callStackDock()->isVisible(); }, 5000));
        QCOMPARE(editor->pageActionIds(), debugger->pageActionIds());
        QVERIFY(debugger->isDebugging());
        QVERIFY(editor->pageAction(OrvikPage::ActionStepIn)->isEnabled());
        QCOMPARE(debugger->currentDocument(), document);
        QCOMPARE((document->markersAtLine(5) & 192u), 192u);

        // The keys of the Debug menu: F9 over line 6, F8 into twice.
        QTest::keyClick(document, Qt::Key_F9);
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(line(), 7);
        QTest::keyClick(document, Qt::Key_F8);
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(line(), 3);
        QCOMPARE(debugger->callStackTree()->topLevelItem(0)->text(1),
                 QStringLiteral("(1) = twice(x)"));
        QCOMPARE(debugger->localsTree()->topLevelItem(0)->text(1), QStringLiteral("1"));
        QTest::keyClick(document, Qt::Key_F10);
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(line(), 7);
        // A margin click while paused reaches the engine at once; Continue
        // stops there, then on the first breakpoint's line.
        emit document->marginClicked(1, 8, Qt::NoModifier);
        int32_t cycles = 0, counter = 0;
        QVERIFY(ide_session_breakpoint_find(session(), path.toLocal8Bit().constData(), 9, &cycles,
                                            &counter) >= 1);
        editor->pageAction(OrvikPage::ActionDebugContinue)->trigger();
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(line(), 8);
        // The main window's Debug command during a session continues it.
        QVERIFY(QMetaObject::invokeMethod(window.get(), "debugMainFile", Q_ARG(QString, QString()),
                                          Q_ARG(bool, false)));
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(line(), 9);

        // Stop Program ends the paused session.
        window->stopProgram();
        QVERIFY(waitFor(DebugStateNone));
        QVERIFY(!debugger->isDebugging());
        QCOMPARE((document->markersAtLine(8) & 192u), 0u);
        QVERIFY(!editor->pageAction(OrvikPage::ActionStepIn)->isEnabled());
        QCOMPARE(CommandAction::instance()->state(), CommandAction::ModeIdle);
        // Leaving the Debug mode hides the docks.
        Core::ModeManager::activateMode(Core::Id("Edit"));
        QVERIFY(QTest::qWaitFor([&] { return !debugger->callStackDock()->isVisible(); }, 5000));
    }

    // Stop Program while a command runs: the engine's interrupt ends it;
    // with DbgRevertMode the Edit mode comes back.
    void stopWhileRunningRevertsToTheEditMode() {
        PreferencesData::instance().setValue(PreferencesData::DbgRevertMode, true);
        const QString path = dir + "/spin.ov";
        writeFile(path, "j = 0;\ndo while 1;\n    j = j + 1;\nendo;\n");
        editor->open(path);
        editor->debugActiveFile();
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(Core::ModeManager::currentMode(), Core::Id("Debug"));
        editor->pageAction(OrvikPage::ActionDebugContinue)->trigger();
        QCOMPARE(debugger->mode(), DebugStateBusy);
        QVERIFY(!editor->pageAction(OrvikPage::ActionDebugContinue)->isEnabled());
        window->stopProgram();
        QVERIFY(waitFor(DebugStateNone));
        const QString status = editor->innerWindow()->statusBar()->currentMessage();
        QVERIFY2(status.startsWith("User interrupt during line of execution "), qPrintable(status));
        QCOMPARE(Core::ModeManager::currentMode(), Core::Id("Edit"));
        QCOMPARE(CommandAction::instance()->state(), CommandAction::ModeIdle);
        // The page debugs again.
        editor->debugActiveFile();
        QVERIFY(waitFor(DebugStatePaused));
        window->stopProgram();
        QVERIFY(waitFor(DebugStateNone));
    }

    // "edit NAME" opens the file found along the source path and runs
    // nothing, not even the statement after it; a name found nowhere
    // becomes a new document of that name in the current folder.
    void editCommandOpensTheFile() {
        writeFile(dir + "/prog.ov", "print \"from prog\";\n");
        type("edit prog.ov; print \"after edit\";");
        QTRY_VERIFY_WITH_TIMEOUT(editor->findSourceDocument(dir + "/prog.ov"), 5000);
        QVERIFY(idle());
        QVERIFY2(!consoleText().contains("from prog"), qPrintable(consoleText()));
        QVERIFY2(!consoleText().contains("\nafter edit"), qPrintable(consoleText()));

        // The working folder (the IDE's own, not the test's).
        const QString fresh = QDir::current().absoluteFilePath("fresh.ov");
        type("edit fresh.ov");
        QTRY_COMPARE_WITH_TIMEOUT(editor->activeDocumentPath(), fresh, 5000);
        QVERIFY(!QFile::exists(fresh));
        QVERIFY(idle());
    }

    // "debug NAME" starts the debugger on the file found: it stops on the
    // first line, and the program runs to its end from there.
    void debugCommandDebugsTheFile() {
        // A file of its own: prog.ov may still be open in the editor from an
        // earlier function, which would ask whether to reload it.
        writeFile(dir + "/debugged.ov", "a = 1;\nprint \"from prog\";\n");
        // Debugging saves the active document: here a saved file, not the new
        // one of an earlier function, whose saving would ask for a name.
        editor->open(dir + "/debugged.ov", true);
        type("debug debugged.ov");
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(line(), 1);
        QVERIFY(!consoleText().contains("from prog\n"));
        debugger->debugGo();
        QVERIFY(waitFor(DebugStateNone));
        QTRY_VERIFY_WITH_TIMEOUT(idle() && consoleText().contains("from prog\n"), 20000);
    }

    // A debugged program waiting for a key brings the Debug mode forward.
    void debuggedProgramWaitingShowsTheDebugMode() {
        writeFile(dir + "/waits.ov", "print \"before key\";\nk = keyw;\nprint \"got key\";\n");
        editor->open(dir + "/waits.ov", true);
        type("debug waits.ov");
        QVERIFY(waitFor(DebugStatePaused));
        Core::ModeManager::activateMode(Core::Id("Edit"));
        QCOMPARE(Core::ModeManager::currentMode(), Core::Id("Edit"));
        // The wait runs its own event loop: the mode is read, and Stop
        // pressed, from a timer there.
        Core::Id mode;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (CommandAction::instance()->state() != CommandAction::ModeWaitKey) return;
            poll.stop();
            mode = Core::ModeManager::currentMode();
            window->stopProgram();
        });
        poll.start(20);
        debugger->debugGo();
        QVERIFY(waitFor(DebugStateNone));
        QCOMPARE(mode, Core::Id("Debug"));
    }
};

ORVIK_QT_TEST(DebuggerEditorTest)
#include "debugger_editor_test.moc"
