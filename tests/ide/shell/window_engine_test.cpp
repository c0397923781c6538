// The main window over a real engine: the command-line pass (a command,
// program files, a name the run statement would split, the run-only
// translation switch), the run actions around a running program and Stop,
// Run Main File from the run list, the engine options handed over, and the
// errors of a command on the pages while it runs and after the next one.
#pragma push_macro("slots")
#undef slots
#include "uidebug/ide_session.h"
#pragma pop_macro("slots")

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtWidgets/QStatusBar>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "common/idehelpers.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "pages/errorview.h"
#include "pages/ovdockwidget.h"
#include "pages/ovpushbutton.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"
#include "shell/mainwindow.h"

class MainWindowEngineTest : public QObject {
    Q_OBJECT

    QString dir;
    std::unique_ptr<MainWindow> window;

    static void writeFile(const QString& path, const QByteArray& text) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    static QString consoleText() { return CommandAction::instance()->console()->text(); }
    static bool idle() { return CommandAction::instance()->state() == CommandAction::ModeIdle; }
    bool runEnabled(int id) const {
        bool all = true;
        bool none = true;
        for (OrvikPage* page : window->pages()) {
            all = all && page->pageAction(id)->isEnabled();
            none = none && !page->pageAction(id)->isEnabled();
        }
        // Every page's action agrees.
        [&] { QVERIFY(all || none); }();
        return all;
    }

    QString errorText() const {
        QString all;
        for (OrvikPage* page : window->pages()) all += page->errorView()->toPlainText();
        return all;
    }
    // Typed into the console: the text is there already.
    static void type(const QString& command) {
        CommandAction::instance()->executeCommand(command, false, true);
    }

  private slots:
    void initTestCase() {
        dir = orvik_qttest::scratchPath(QStringLiteral("engine.%1")).arg(getpid());
        QDir(dir).removeRecursively();
        const QString home = dir + "/home";
        QVERIFY(QDir().mkpath(home));
        QVERIFY(QDir().mkpath(dir + "/cfg"));
        writeFile(home + "/liborvik.so", "not a library\n");
        chmod(QFile::encodeName(home + "/liborvik.so").constData(), 0755);
        writeFile(dir + "/cfg/orvik.cfg", QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = "
                                                         "%1\nuser_lib = off\norvik_lib = off\n")
                                              .arg(dir)
                                              .toUtf8());
        writeFile(dir + "/prog.oss", "print \"from prog\";\n");
        writeFile(dir + "/a;b.oss", "print \"from a;b\";\n");
        writeFile(dir + "/a", "print \"wrong file\";\n");
        qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
        qputenv("ORVIKHOME26", QFile::encodeName(home));
        qputenv("TMPDIR", QFile::encodeName(dir));
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + "/config"));
        QCoreApplication::setOrganizationName(QStringLiteral("Tavmor Systems, Inc."));
        QCoreApplication::setApplicationName(QStringLiteral("ORVIK"));
        QDir::setCurrent(dir);

        window = std::make_unique<MainWindow>(
            QStringList{"orvik", "-Te", "print \"from e\";", "prog.oss", "a;b.oss"});
        window->initializeIde();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The pass runs half a second after the start; its runs follow.
        QTRY_VERIFY_WITH_TIMEOUT(consoleText().contains("from prog\n"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(idle() && consoleText().contains("a;b.oss"), 20000);
    }

    void cleanupTestCase() {
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
        CommandAction::instance()->shutdown();
        window.reset();
    }

    // The command of -e runs, then the files in order. A name holding ";"
    // goes to the run statement as one quoted name: the engine refuses it
    // as a file name, and no other file or command runs.
    void argumentPassRunsCommandAndFiles() {
        const QString text = consoleText();
        const int e = text.indexOf("from e\n");
        const int prog = text.indexOf("from prog\n");
        const QString quoted = "run \"" + dir + "/a;b.oss\"";
        QVERIFY2(e >= 0 && prog > e && text.indexOf(quoted) > prog, qPrintable(text));
        QVERIFY2(!text.contains("wrong file"), qPrintable(text));
        const QString errors = window->pages().first()->errorView()->toPlainText();
        QVERIFY2(errors.contains("G0013") && errors.contains("a;b.oss"), qPrintable(errors));
        QCOMPARE(window->arguments(), (QStringList{"-Te", "prog.oss", "a;b.oss"}));
        QVERIFY(CommandAction::instance()->commandQueue().isEmpty());
    }

    // -T holds for this run only: the stored preferences keep no value.
    void translateSwitchIsForThisRunOnly() {
        QVERIFY(PreferencesData::instance().boolValue(PreferencesData::OptTranslate));
        QSettings stored;
        QVERIFY(!stored.contains(PreferencesData::settingsKey(PreferencesData::OptTranslate)));
        // The engine works with it.
        IdeEngineOptions options{};
        QCOMPARE(ide_session_read_options(CommandAction::instance()->ideSession(), &options), 0);
        QCOMPARE(options.translator, 1u);
    }

    // The preferences reach the engine's compile options field by field.
    void engineOptionsFromThePreferences() {
        PreferencesData& prefs = PreferencesData::instance();
        prefs.setRunValue(PreferencesData::OptTranslate, false);
        prefs.setRunValue(PreferencesData::OptTranslateTrack, true);
        prefs.setRunValue(PreferencesData::OptLineDebug, true);
        prefs.setRunValue(PreferencesData::OptTrace, 2);
        prefs.setRunValue(PreferencesData::OptDeclareWarn, true);
        prefs.setRunValue(PreferencesData::OptAutoLoad, false);
        prefs.setRunValue(PreferencesData::OptAutoDelete, false);
        window->applyEngineOptions();
        IdeEngineOptions options{};
        QCOMPARE(ide_session_read_options(CommandAction::instance()->ideSession(), &options), 0);
        QCOMPARE(options.translator, 0u);
        QCOMPARE(options.transtrack, 1u);
        QCOMPARE(options.line_numbers, 1u);
        QCOMPARE(options.declare_warn, uint8_t(1));

        const IdeEngineOptions record = MainWindow::engineOptionsFromPreferences();
        QCOMPARE(record.transtrack, 1u);
        QCOMPARE(record.compiler_trace, 2u);
    }

    // While a program runs, Run and Debug are off and Stop is on; Stop
    // ends the program and switches itself off at once.
    void runActionsAroundARunningProgram() {
        QVERIFY(runEnabled(23));
        QVERIFY(!runEnabled(26));
        // The program waits for a key inside the bridge's own event loop:
        // what it shows is read, and Stop pressed, from a timer there.
        bool waited = false;
        bool runWhileWaiting = true;
        bool debugWhileWaiting = true;
        bool stopWhileWaiting = false;
        bool stopAfterStop = true;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (CommandAction::instance()->state() != CommandAction::ModeWaitKey) return;
            poll.stop();
            waited = true;
            runWhileWaiting = runEnabled(23);
            debugWhileWaiting = runEnabled(24);
            stopWhileWaiting = runEnabled(26);
            QMetaObject::invokeMethod(window.get(), "stopProgram");
            stopAfterStop = runEnabled(26);
        });
        poll.start(20);
        CommandAction::instance()->executeCommand("k = keyw; print \"after key\";", true, false);
        QTRY_VERIFY_WITH_TIMEOUT(waited && idle(), 20000);
        QVERIFY(!runWhileWaiting);
        QVERIFY(!debugWhileWaiting);
        QVERIFY(stopWhileWaiting);
        QVERIFY(!stopAfterStop);
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
        QVERIFY(runEnabled(23));
        QVERIFY(runEnabled(24));
        QVERIFY(!runEnabled(26));
        QVERIFY2(!consoleText().contains("\nafter key\n"), qPrintable(consoleText()));
    }

    // An error of a running program shows on the pages while the program
    // still runs (here: waits for a key); the next command clears it.
    void errorsShowWhileRunningAndGoWithTheNextCommand() {
        bool waited = false;
        QString whileWaiting;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (CommandAction::instance()->state() != CommandAction::ModeWaitKey) return;
            poll.stop();
            waited = true;
            whileWaiting = errorText();
            CommandAction::instance()->setInputReply(QStringLiteral("x"));
        });
        poll.start(20);
        type("errorlog \"early trouble\"; k = keyw;");
        QTRY_VERIFY_WITH_TIMEOUT(waited && idle(), 20000);
        QVERIFY2(whileWaiting.contains("early trouble"), qPrintable(whileWaiting));
        QVERIFY2(errorText().contains("early trouble"), qPrintable(errorText()));
        // The status says the command failed, on every page.
        for (OrvikPage* page : window->pages())
            QCOMPARE(page->innerWindow()->statusBar()->currentMessage(),
                     QStringLiteral("An error occurred during program execution"));
        // The page in front opened its Error Output for the error, which
        // the user did not ask for.
        OrvikPage* front = window->activePage();
        QVERIFY(front);
        QVERIFY(!front->errorDock()->isHidden());
        QVERIFY(!front->errorDock()->wantVisible());

        type("print \"all fine\";");
        QTRY_VERIFY_WITH_TIMEOUT(idle() && consoleText().contains("all fine\n"), 20000);
        QVERIFY2(!errorText().contains("early trouble"), qPrintable(errorText()));
        // Each command starts by emptying the error lists: an Error Output
        // that only an error opened closes again, its button too...
        QVERIFY(QMetaObject::invokeMethod(window.get(), "clearOrvikPageErrorList"));
        QCOMPARE(front->errorView()->toPlainText(), QString());
        QVERIFY(front->errorDock()->isHidden());
        QVERIFY(!front->errorButton()->isChecked());
        // ...and one the user opened stays open.
        front->errorBtnToggled(true, true);
        QVERIFY(QMetaObject::invokeMethod(window.get(), "clearOrvikPageErrorList"));
        QVERIFY(!front->errorDock()->isHidden());
        QVERIFY(front->errorButton()->isChecked());
        front->errorBtnToggled(false, true);
        QCOMPARE(window->pages().first()->innerWindow()->statusBar()->currentMessage(),
                 QStringLiteral("Program Finished."));
    }

    // Run Main File runs the head of the run list; an empty list runs
    // nothing.
    void runMainFileRunsTheHead() {
        const int before = consoleText().count("from prog\n");
        window->addFileToActionList(dir + "/prog.oss");
        QCOMPARE(window->runList().front(), dir + "/prog.oss");
        QMetaObject::invokeMethod(window.get(), "runMainFile", Q_ARG(QString, QString()));
        QTRY_COMPARE_WITH_TIMEOUT(consoleText().count("from prog\n"), before + 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
    }
};

ORVIK_QT_TEST(MainWindowEngineTest)
#include "window_engine_test.moc"
