// The engine bridge with a real engine on its own thread and the real
// console: output reaching the GUI thread in order, error records, key and
// line input answered from the GUI thread, queued commands, prefixes, run
// flags, the output guard, and the console's escape sequences.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "common/idehelpers.h"
#include "common/notificationwindow.h"
#include "engine/bridgeutils.h"
#include "engine/commandaction.h"
#include "engine/orvikthread.h"
#include "engine/ovprogramoutput.h"
#include "engine/workspaceaccess.h"
// The engine's record header uses the word that Qt defines as a macro.
#undef slots
#include "errors.h"
#include "pages/globalstatus.h"
#include "uidebug/ide_session.h"
#define slots Q_SLOTS
#include "preferences/preferencesdata.h"
#include "qttest.h"
#include "scratch_engine.h"

using engine_test::writeFile;

namespace {

// Answers the next modal box by closing it, and keeps its text.
void closeNextBox(QString* text) {
    QTimer::singleShot(50, [text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *text = box->text();
            box->close();
        } else {
            closeNextBox(text);
        }
    });
}

} // namespace

// Stand-ins for the main window and the editor page, registered under their
// class names: they keep what the console's prefix commands ask them to
// open.
class MainWindow : public QObject {
    Q_OBJECT
  public:
    QStringList edited, debugged;
  public slots:
    void editMainFile(const QString& file) { edited << file; }
    bool debugMainFile(const QString& file, bool) {
        debugged << file;
        return true;
    }
};

class EditorWindow : public QObject {
    Q_OBJECT
  public:
    QStringList created;
  public slots:
    void newFile(const QString& file) { created << file; }
    void populateSourceTree(bool) {}
};

class BridgeTest : public QObject {
    Q_OBJECT

    CommandAction* bridge = nullptr;
    OVProgramOutput* console = nullptr;
    QString dir;
    // The bridge's history as it stood when the test function began, and the
    // timers of whenWaiting that have not fired yet: a test function sees
    // only its own history, and leaves no timer behind that would act on
    // its locals once it has returned.
    int historyStart = 0;
    QList<QPointer<QTimer>> waiting;

    QStringList history() const { return bridge->history().mid(historyStart); }

    // Runs a command as the console does and waits until the bridge is idle.
    void run(const QString& command) {
        bridge->executeCommand(command, false, false);
        QTRY_VERIFY_WITH_TIMEOUT(bridge->state() == CommandAction::ModeIdle, 20000);
    }

    // Runs the action on the GUI thread once the bridge waits in the mode.
    // A wait runs its own event loop, so the answer comes from an event, as
    // the user's key press does.
    void whenWaiting(int mode, std::function<void()> action) {
        auto* timer = new QTimer(this);
        waiting << timer;
        connect(timer, &QTimer::timeout, this, [this, timer, mode, action] {
            if (bridge->state() != mode) return;
            timer->stop();
            timer->deleteLater();
            action();
        });
        timer->start(10);
    }

    QString number(const QString& expr) {
        return QStringLiteral("print ftos(%1, \"%*.*lf\", 1, 0);").arg(expr);
    }

  private slots:
    // Each test function runs in a process of its own, with its own engine.
    void initTestCase() {
        if (qEnvironmentVariableIsSet("ORVIK_BRIDGE_CHILD")) return;
        dir = orvik_qttest::scratchPath(QStringLiteral("%1.%2"))
                  .arg(QTest::currentTestFunction())
                  .arg(getpid());
        QVERIFY(engine_test::prepareScratchEngine(dir));
        bridge = CommandAction::instance();
        console = new OVProgramOutput;
        console->resize(800, 600);
        bridge->setConsole(console);
        QCOMPARE(bridge->initialize(), 0);
        console->addPromptMarker(-1);
    }

    // The engine and the console serve every test function of a run; each
    // starts on a cleared console with the bridge idle and its queue empty.
    void init() {
        if (!bridge) return;
        QTRY_VERIFY_WITH_TIMEOUT(bridge->state() == CommandAction::ModeIdle, 20000);
        bridge->clearRunFlags();
        console->clear();
        console->addPromptMarker(-1);
        historyStart = bridge->history().size();
    }

    void cleanup() {
        for (const QPointer<QTimer>& timer : std::as_const(waiting)) delete timer.data();
        waiting.clear();
    }

    void cleanupTestCase() {
        if (!bridge) return;
        bridge->shutdown();
        delete console;
    }

    void outputReachesTheConsoleInOrder() {
        run(QStringLiteral("for i(1, 300, 1); %1 endfor;").arg(number("i")));
        QStringList expected;
        for (int i = 1; i <= 300; ++i) expected << QString::number(i);
        const QString text = console->text();
        const int start = text.indexOf(QStringLiteral("endfor;\n"));
        QVERIFY(start >= 0);
        QCOMPARE(text.mid(start + 8), expected.join('\n') + QStringLiteral("\n"));
        QCOMPARE(history(),
                 QStringList{QStringLiteral("for i(1, 300, 1); %1 endfor;").arg(number("i"))});
    }

    // Output printed before a line request is on the screen while it waits.
    void outputIsFlushedBeforeInput() {
        QString whileWaiting;
        int caretWidth = 0;
        whenWaiting(CommandAction::ModeWaitLine, [&] {
            whileWaiting = console->text();
            caretWidth = int(console->SendScintilla(QsciScintilla::SCI_GETCARETWIDTH));
            bridge->setInputReply(QStringLiteral("hello\n"));
        });
        run(QStringLiteral("print \"name?\";; s = cons; print \"[\" $+ s $+ \"]\";"));
        QVERIFY(whileWaiting.endsWith(QStringLiteral("name?")));
        QCOMPARE(caretWidth, 3);
        QVERIFY(console->text().contains(QStringLiteral("[hello]\n")));
        QCOMPARE(int(console->SendScintilla(QsciScintilla::SCI_GETCARETWIDTH)), 1);
    }

    // Keys typed ahead answer key requests one by one; the input check says
    // whether any are left; a waiting key request takes a key of the GUI.
    void keysTypedAheadAndWaitedFor() {
        bridge->typeAhead(QStringLiteral("ab\r") + QChar(1119));
        run(number("keyav") + number("key") + number("key") + number("key") + number("key") +
            number("keyav") + number("key"));
        QVERIFY(console->text().contains(QStringLiteral("1\n97\n98\n13\n1119\n0\n0\n")));

        whenWaiting(CommandAction::ModeWaitKey,
                    [&] { bridge->setInputReply(QStringLiteral("z")); });
        run(QStringLiteral("k = keyw; ") + number("k"));
        QVERIFY(console->text().contains(QStringLiteral("\n122\n")));
    }

    // A line typed ahead up to Ctrl+Enter (10) answers a line request at
    // once; text without it is put into the input region to be finished.
    void linesTypedAhead() {
        bridge->typeAhead(QStringLiteral("xy") + QChar(10) + QStringLiteral("rest"));
        QString whileWaiting;
        whenWaiting(CommandAction::ModeWaitLine, [&] {
            whileWaiting = console->text(console->inputStartLine());
            QVERIFY(bridge->typeAheadKeys().isEmpty());
            bridge->setInputReply(QStringLiteral("rest!\n"));
        });
        run(QStringLiteral("a = cons; b = cons; print a $+ \"|\" $+ b;"));
        QCOMPARE(whileWaiting, QStringLiteral("rest"));
        QVERIFY(console->text().contains(QStringLiteral("xy|rest!\n")));
    }

    // With a stop requested, output with console codes still arriving is
    // dropped from the first code on.
    void stopDropsCodedOutput() {
        console->clear();
        bridge->setFlags(CommandAction::FlagStopRequested);
        bridge->OrvikProgramOutput(QStringLiteral("abc\x1b[2;2Hdef"));
        bridge->clearRunFlags();
        QCOMPARE(console->text(), QString());
        bridge->OrvikProgramOutput(QStringLiteral("abc\x1b[1;1Hd"));
        QCOMPARE(console->text(), QStringLiteral("dabc"));
    }

    void stopDuringAKeyWaitAnswersZero() {
        whenWaiting(CommandAction::ModeWaitKey,
                    [&] { bridge->setFlags(CommandAction::FlagStopRequested); });
        run(QStringLiteral("k = keyw; ") + number("k"));
        QVERIFY(console->text().contains(QStringLiteral("\n0\n")));
    }

    // A line longer than the engine's buffer is cut with room for the
    // terminating zero, at a character boundary; the GUI side writes only
    // into the shared answer, never into the waiting thread's buffer.
    void lineAnswersFitTheBuffer() {
        struct Case {
            QString reply;
            int size;
            QByteArray expected;
        };
        const Case cases[] = {
            {QStringLiteral("abcdefghij\n"), 8, "abcdefg"},
            {QStringLiteral("abcde") + QChar(0xe9), 7, "abcde"},
            {QStringLiteral("ab") + QChar(0xe9), 5, "ab\xc3\xa9"},
            {QStringLiteral("\n"), 8, ""},
        };
        for (const Case& c : cases) {
            char buffer[16];
            std::fill(std::begin(buffer), std::end(buffer), 'Q');
            int got = -2;
            QThread* worker = QThread::create([&] { got = ideLineInputHook(buffer, c.size); });
            whenWaiting(CommandAction::ModeWaitLine, [&] { bridge->setInputReply(c.reply); });
            worker->start();
            QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 10000);
            delete worker;
            QCOMPARE(got, c.expected.size());
            QCOMPARE(QByteArray(buffer), c.expected);
            QCOMPARE(buffer[c.size], 'Q');
        }
    }

    // A worker whose interruption is requested gives up its wait (-1); the
    // GUI side answers into the shared record afterwards without harm.
    void interruptedWaitGivesUp() {
        int got = -2;
        QThread* worker = QThread::create([&] { got = ideWaitKeyHook(); });
        bool finishedWhileWaiting = false;
        whenWaiting(CommandAction::ModeWaitKey, [&] {
            worker->requestInterruption();
            QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 10000);
            finishedWhileWaiting = true;
            bridge->setInputReply(QStringLiteral("x"));
        });
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(finishedWhileWaiting, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(bridge->state(), CommandAction::ModeIdle, 10000);
        QCOMPARE(got, -1);
        delete worker;
    }

    void errorRecordsReachTheGuiAndEmptyTheQueue() {
        QStringList texts;
        // The connection lives as long as this function's list.
        QObject scope;
        connect(bridge, &CommandAction::updateAllErrors, &scope,
                [&](formatted_error* r) { texts << QString::fromUtf8(r->text); });
        QStringList queue;
        whenWaiting(CommandAction::ModeWaitKey, [&] {
            bridge->executeCommand(QStringLiteral("print \"queued\";"), false, false);
            queue = bridge->commandQueue();
            bridge->setInputReply(QStringLiteral("a"));
        });
        run(QStringLiteral("k = keyw; x = ones(2, 2) * ones(3, 3);"));
        QCOMPARE(queue, QStringList{QStringLiteral("print \"queued\";")});
        QVERIFY(!texts.isEmpty());
        QVERIFY(!texts.first().isEmpty());
        QVERIFY(bridge->commandQueue().isEmpty());
        QVERIFY(!console->text().contains(QStringLiteral("queued")));
        QCOMPARE(history().size(), 1);
    }

    // Generated code loses its temporaries once it has run: after a clean
    // run, after an error, and when it waited in the queue; the same name
    // set by a typed command stays.
    void generatedCodeLeavesNoTemporaries() {
        const auto globals = [] {
            QStringList names;
            for (const WorkspaceAccess::Global& g : WorkspaceAccess().globals())
                names << g.name.toLower();
            return names;
        };
        const QStringList temporaries{QStringLiteral("__new_col")};
        bridge->executeGeneratedCode(QStringLiteral("__new_col = 5; y = __new_col + 1;"),
                                     temporaries);
        QTRY_COMPARE_WITH_TIMEOUT(bridge->state(), CommandAction::ModeIdle, 20000);
        QVERIFY(globals().contains("y"));
        QVERIFY(!globals().contains("__new_col"));

        bridge->executeGeneratedCode(
            QStringLiteral("__new_col = 5; bad = ones(2, 2) * ones(3, 3);"), temporaries);
        QTRY_COMPARE_WITH_TIMEOUT(bridge->state(), CommandAction::ModeIdle, 20000);
        QVERIFY(!globals().contains("__new_col"));

        whenWaiting(CommandAction::ModeWaitKey, [&] {
            bridge->executeGeneratedCode(QStringLiteral("__new_col = 7; z = __new_col;"),
                                         temporaries);
            bridge->setInputReply(QStringLiteral("a"));
        });
        run(QStringLiteral("k = keyw; __new_col = 1;"));
        QTRY_VERIFY_WITH_TIMEOUT(globals().contains("z"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(bridge->state(), CommandAction::ModeIdle, 20000);
        QVERIFY(!globals().contains("__new_col"));

        run(QStringLiteral("__new_col = 3;"));
        QVERIFY(globals().contains("__new_col"));
    }

    // A queued command is echoed and enters the history when it starts.
    void queuedCommandsRunOneAfterAnother() {
        bool echoedEarly = true;
        whenWaiting(CommandAction::ModeWaitKey, [&] {
            bridge->executeCommand(QStringLiteral("  print \"second\";  "), false, true);
            echoedEarly = console->text().contains(QStringLiteral("second"));
            bridge->setInputReply(QStringLiteral("a"));
        });
        bridge->executeCommand(QStringLiteral("k = keyw;"), false, true);
        QTRY_VERIFY_WITH_TIMEOUT(console->text().contains(QStringLiteral("second\n")), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(bridge->state(), CommandAction::ModeIdle, 20000);
        QVERIFY(!echoedEarly);
        QVERIFY(console->text().contains(QStringLiteral("print \"second\";\nsecond\n")));
        QCOMPARE(history(),
                 (QStringList{QStringLiteral("k = keyw;"), QStringLiteral("print \"second\";")}));
    }

    // The alert preferences: a notice when a program waits for input, ends
    // with an error (of its execution or of its compilation) or ends well,
    // each only while its preference is on; and a program's output, with
    // "Focus Output on I/O", or its wait for input, shows the console's
    // dock again when the user closed it.
    void noticesAndTheConsoleFollowThePreferences() {
        auto notices = [] {
            QStringList texts;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* label = qobject_cast<QLabel*>(w);
                if (!label || !label->isVisible()) continue;
                auto* notice = qobject_cast<NotificationWindow*>(w);
                texts << (notice ? notice->message() : label->text());
                label->close();
            }
            return texts;
        };
        PreferencesData& prefs = PreferencesData::instance();
        using P = PreferencesData;
        for (P::PreferenceProperty key : {P::CmdNotifyWaitForInput, P::CmdNotifyError,
                                          P::CmdNotifyEndJob, P::CmdSwitchPageOnExecute})
            prefs.setRunValue(key, false);
        notices();
        whenWaiting(CommandAction::ModeWaitKey,
                    [&] { bridge->setInputReply(QStringLiteral("a")); });
        run(QStringLiteral("k = keyw; x = ones(2, 2) * ones(3, 3);"));
        QCOMPARE(notices(), QStringList());

        prefs.setRunValue(P::CmdNotifyWaitForInput, true);
        prefs.setRunValue(P::CmdNotifyError, true);
        QStringList whileWaiting;
        whenWaiting(CommandAction::ModeWaitKey, [&] {
            whileWaiting = notices();
            bridge->setInputReply(QStringLiteral("a"));
        });
        run(QStringLiteral("k = keyw; x = ones(2, 2) * ones(3, 3);"));
        QCOMPARE(whileWaiting, QStringList{QStringLiteral("Waiting on user input")});
        QCOMPARE(notices(),
                 QStringList{QStringLiteral("An error occurred during program execution")});
        run(QStringLiteral("x = (;"));
        QCOMPARE(notices(),
                 QStringList{QStringLiteral("An error occurred during program compilation")});
        prefs.setRunValue(P::CmdNotifyEndJob, true);
        run(QStringLiteral("x = 1;"));
        QCOMPARE(notices(), QStringList{QStringLiteral("Program finished executing")});

        // The console in a closed dock of a window.
        QMainWindow window;
        auto* dock = new QDockWidget(QStringLiteral("Command Window"), &window);
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        QWidget* home = console->parentWidget();
        dock->setWidget(console);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        dock->hide();
        run(QStringLiteral("print \"quiet\";"));
        QVERIFY(dock->isHidden());
        prefs.setRunValue(P::CmdSwitchPageOnExecute, true);
        run(QStringLiteral("print \"loud\";"));
        QVERIFY(!dock->isHidden());
        prefs.setRunValue(P::CmdSwitchPageOnExecute, false);
        dock->hide();
        whenWaiting(CommandAction::ModeWaitKey,
                    [&] { bridge->setInputReply(QStringLiteral("a")); });
        run(QStringLiteral("k = keyw;"));
        QVERIFY(!dock->isHidden());
        dock->setWidget(nullptr);
        console->setParent(home);
        for (P::PreferenceProperty key : {P::CmdNotifyWaitForInput, P::CmdNotifyError,
                                          P::CmdNotifyEndJob, P::CmdSwitchPageOnExecute})
            prefs.setRunValue(key, P::defaultValue(key));
        notices();
    }

    // The run flags as the command ends: started, succeeded, error posted.
    void runFlagsOfABatch() {
        QList<int> flags;
        QStringList endings;
        setGlobalStatusHandler([&](const QString& text, int) {
            // The end of a command: finished, or failed with an error.
            if (text != QLatin1String("Program Finished.") &&
                !text.startsWith(QLatin1String("An error occurred during program ")))
                return;
            endings << text;
            int f = 0;
            for (int bit : {1, 2, 4, 8})
                if (bridge->testFlags(bit)) f |= bit;
            flags << f;
        });
        run(QStringLiteral("x = 1;"));
        run(QStringLiteral("x = ones(2, 2) * ones(3, 3);"));
        run(QStringLiteral("x = (;"));
        setGlobalStatusHandler(nullptr);
        QCOMPARE(flags.size(), 3);
        QCOMPARE(flags[0], 4 | 8);
        QCOMPARE(flags[1] & (2 | 4 | 8), 2 | 4);
        QCOMPARE(flags[2] & (2 | 4 | 8), 2);
        QCOMPARE(endings,
                 (QStringList{"Program Finished.", "An error occurred during program execution",
                              "An error occurred during program compilation"}));
        QVERIFY(bridge->testFlags(0));
        bridge->setFlags(CommandAction::FlagBatchMode | CommandAction::FlagErrorPosted);
        bridge->clearRunFlags();
        QVERIFY(!bridge->testFlags(0));
        QVERIFY(bridge->testFlags(CommandAction::FlagBatchMode));
        bridge->clearFlags(CommandAction::FlagBatchMode);
        QVERIFY(bridge->testFlags(0));

        QSignalSpy modes(bridge, &CommandAction::modeChanged);
        bridge->setState(3);
        bridge->setState(16);
        QCOMPARE(modes.count(), 0);
        QCOMPARE(bridge->state(), CommandAction::ModeIdle);
    }

    void prefixCommands() {
        writeFile(dir + "/prog.ov", "print \"from file\";\n");
        QSignalSpy found(bridge, &CommandAction::foundExistingRunFile);
        run(QStringLiteral("run prog.ov"));
        QCOMPARE(found.count(), 1);
        QCOMPARE(found.at(0).at(0).toString(), QDir::toNativeSeparators(dir + "/prog.ov"));
        QVERIFY(console->text().contains(QStringLiteral("from file\n")));

        run(QStringLiteral("edit other.ov; print \"not run\";"));
        QVERIFY(!console->text().contains(QStringLiteral("not run\n")));

        // A run part ends the examination and the whole text goes to the engine.
        QSignalSpy sent(bridge, &CommandAction::executeOrvikCmd);
        const QString whole = QStringLiteral("run prog.ov; edit other.ov");
        run(whole);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).toString(), whole);
        QCOMPARE(found.count(), 2);

        QString box;
        closeNextBox(&box);
        run(QStringLiteral("DEBUG missing.ov"));
        QCOMPARE(box, QStringLiteral("missing.ov was not found."));
        QCOMPARE(bridge->state(), CommandAction::ModeIdle);
    }

    // A file name with a blank, written between quotes: the quotes are not
    // part of the name, for a file that exists and for a new one.
    void quotedPrefixNames() {
        writeFile(dir + "/my file.ov", "print \"mine\";\n");
        MainWindow window;
        EditorWindow editor;
        registerObject(&window);
        registerObject(&editor);
        const QString mine = QDir::toNativeSeparators(dir + "/my file.ov");
        const QString fresh = QDir::toNativeSeparators(
            QDir::current().absoluteFilePath(QStringLiteral("new one.ov")));
        struct Case {
            QString command;
            QStringList edited, created, debugged;
        } cases[] = {
            {QStringLiteral("edit 'my file.ov'"), {mine}, {}, {}},
            {QStringLiteral("edit \"my file.ov\"; print \"not run\";"), {mine}, {}, {}},
            {QStringLiteral("edit my file.ov"), {mine}, {}, {}},
            {QStringLiteral("edit 'new one.ov'"), {}, {fresh}, {}},
            {QStringLiteral("debug \"my file.ov\""), {}, {}, {mine}},
            // Only a pair of the same quote is taken off.
            {QStringLiteral("edit 'new one.ov\""),
             {},
             {QDir::toNativeSeparators(
                 QDir::current().absoluteFilePath(QStringLiteral("'new one.ov\"")))},
             {}},
        };
        for (const Case& c : cases) {
            window.edited.clear();
            window.debugged.clear();
            editor.created.clear();
            run(c.command);
            QCOMPARE(window.edited, c.edited);
            QCOMPARE(editor.created, c.created);
            QCOMPARE(window.debugged, c.debugged);
        }
        QVERIFY(!console->text().contains(QStringLiteral("not run\n")));
    }

    // Paths whose names hold characters that the engine's own paths leave
    // out: each resolves to itself, and run as the IDE writes its run
    // statement (quoted, "\\" and "\"" escaped) it is found, so that it
    // joins the run list (whether the engine then takes the name is its own
    // rule).
    void pathsWithUnusualCharacters() {
        const QString names[] = {
            QStringLiteral("c,d.ov"),        QStringLiteral("e=f.ov"),
            QStringLiteral("sp ace.ov"),     QStringLiteral("q\"uote.ov"),
            QStringLiteral("semi;colon.ov"), QStringLiteral("br[ack]et+s.ov"),
            QStringLiteral("col:on?.ov"),    QStringLiteral("grüße.ov"),
        };
        QSignalSpy found(bridge, &CommandAction::foundExistingRunFile);
        for (const QString& name : names) {
            const QString path = dir + "/" + name;
            writeFile(path, "x = 1;\n");
            QCOMPARE(bridge->findSourceFile(path), QDir::toNativeSeparators(path));
            QCOMPARE(bridge->findSourceFile(dir + "/./" + name), QDir::toNativeSeparators(path));
            QCOMPARE(bridge->findSourceFile(dir + "/missing" + name), QString());

            QString quoted = path;
            quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
            found.clear();
            run(QStringLiteral("run \"%1\";").arg(quoted));
            QCOMPARE(found.count(), 1);
            QCOMPARE(found.at(0).at(0).toString(), QDir::toNativeSeparators(path));
        }
    }

    // With the data-loop translator on, a file run by name (as "run file"
    // at the console, the Run command and the debugger give it) has its
    // data loops translated first, as the engine's own run statement does;
    // the scratch file goes when the program ends.
    void runFileThroughTheTranslator() {
        writeFile(dir + "/loop.ov",
                  "proc (1) = getpath(name); retp(name); endp;\n"
                  "proc (1) = getnamesa(name); local h, n; open h = ^name; n = getnamef(h);\n"
                  "    call close(h); retp(n); endp;\n"
                  "proc (1) = getnr(factor, columns); retp(4); endp;\n"
                  "proc (1) = setdifsa(a, b); retp(a); endp;\n"
                  "proc (1) = x_indsav(want, have, mode);\n"
                  "    local a, b, idx, i, j;\n"
                  "    if mode == 3; a = have; b = want; else; a = want; b = have; endif;\n"
                  "    idx = zeros(rows(a), 1);\n"
                  "    for i (1, rows(a), 1); for j (1, rows(b), 1);\n"
                  "        if a[i] $== b[j]; idx[i] = j; endif;\n"
                  "    endfor; endfor;\n"
                  "    retp(idx);\n"
                  "endp;\n"
                  "src = \"" +
                      QFile::encodeName(dir) +
                      "/loop_in.dat\";\n"
                      "dst = \"" +
                      QFile::encodeName(dir) +
                      "/loop_out.dat\";\n"
                      "create f = ^src with x, 1, 8;\n"
                      "call writer(f, seqa(1, 1, 3));\n"
                      "call close(f);\n"
                      "external proc loop_001;\n"
                      "dataloop ^src ^dst;\n"
                      "    make y = x * 2;\n"
                      "endata;\n"
                      "open g = ^dst;\n"
                      "print sumc(readr(g, 10));\n"
                      "call close(g);\n");
        IdeEngineOptions options{};
        QCOMPARE(ide_session_read_options(bridge->ideSession(), &options), 0);
        const IdeEngineOptions before = options;
        options.translator = 1;
        QCOMPARE(ide_session_apply_options(bridge->ideSession(), &options), 0);
        PreferencesData::instance().setRunValue(PreferencesData::OptTranslate, true);
        auto restore = qScopeGuard([&] {
            ide_session_apply_options(bridge->ideSession(), &before);
            PreferencesData::instance().setRunValue(PreferencesData::OptTranslate, false);
        });
        const auto scratch = [this] {
            return QDir(dir).entryList({QStringLiteral("trans_*")}, QDir::Files);
        };
        QSignalSpy errors(bridge, &CommandAction::updateAllErrors);
        for (const QString& command :
             {QStringLiteral("run loop.ov"), QStringLiteral("run loop.ov;")}) {
            console->clear();
            run(command);
            // The columns x and y summed: 1 + 2 + 3 and twice that.
            QVERIFY2(console->text().contains(QStringLiteral("6.0000000")) &&
                         console->text().contains(QStringLiteral("12.000000")),
                     qPrintable(command + QStringLiteral(":\n") + console->text()));
            QCOMPARE(errors.count(), 0);
            QCOMPARE(scratch(), QStringList());
        }
    }

    // An empty command echoes a line break and moves the prompt down.
    void emptyCommand() {
        const int before = console->lines();
        QSignalSpy sent(bridge, &CommandAction::executeOrvikCmd);
        bridge->executeCommand(QStringLiteral("   "), false, true);
        QCOMPARE(bridge->state(), CommandAction::ModeIdle);
        QCOMPARE(sent.count(), 0);
        QVERIFY(console->lines() > before);
        QVERIFY(history().isEmpty());
        QVERIFY(console->promptLines().contains(console->lines() - 1));
    }

    // Short engine calls of the GUI thread write straight to the console,
    // or nowhere when quiet, and are refused while a program runs.
    void outputGuardAndGuiThreadCommands() {
        {
            EngineOutputGuard guard(false);
            QVERIFY(runEngineCommand(QStringLiteral("print \"guarded\";")));
        }
        QVERIFY(console->text().contains(QStringLiteral("guarded\n")));
        {
            EngineOutputGuard guard(true);
            QVERIFY(runEngineCommand(QStringLiteral("print \"quiet\";")));
            QVERIFY(!runEngineCommand(QStringLiteral("x = (;")));
        }
        QVERIFY(!console->text().contains(QStringLiteral("quiet")));

        bool refused = false;
        whenWaiting(CommandAction::ModeWaitKey, [&] {
            refused = !runEngineCommand(QStringLiteral("print \"refused\";"));
            bridge->setInputReply(QStringLiteral("a"));
        });
        run(QStringLiteral("k = keyw;"));
        QVERIFY(refused);
        QVERIFY(!console->text().contains(QStringLiteral("refused")));
    }

    void escapeSequences_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("expected");
        const QString e = QStringLiteral("\x1b[");
        QTest::newRow("H inserts") << e + "J" + "abc" + e + "1;1H" + "X"
                                   << "Xabc";
        QTest::newRow("O overwrites") << e + "J" + "abc" + e + "O" + e + "1;1H" + "X" + e + "I"
                                      << "Xbc";
        QTest::newRow("lower case") << e + "J" + "abc" + e + "o" + e + "1;2h" + "X"
                                    << "aXc";
        QTest::newRow("A up") << e + "J" + "ab\ncd" + e + "1A" + "Z"
                              << "abZ\ncd";
        QTest::newRow("A stops at row 1") << e + "J" + "ab\ncd" + e + "9A" + "Z"
                                          << "abZ\ncd";
        QTest::newRow("B down") << e + "J" + "ab" + e + "2B" + "Z"
                                << "ab\n\n  Z";
        QTest::newRow("C right pads") << e + "J" + "ab" + e + "3C" + "x"
                                      << "ab   x";
        QTest::newRow("D left") << e + "J" + "abcd" + e + "2D" + "x"
                                << "abxcd";
        QTest::newRow("D stops at column 1") << e + "J" + "ab" + e + "7D" + "x"
                                             << "xab";
        QTest::newRow("H beyond the text") << e + "J" + e + "3;2H" + "x"
                                           << "\n\n x";
        // One sequence cannot append more than the console keeps.
        QTest::newRow("H beyond the buffer")
            << e + "J" + e + "99999999;1H" + "x"
            << QString(OVProgramOutput::DefaultBufferSize - 1, '\n') + "x";
        QTest::newRow("H right of the buffer")
            << e + "J" + "ab" + e + "1;99999999H" + "x"
            << "ab" + QString(OVProgramOutput::DefaultBufferSize - 3, ' ') + "x";
        QTest::newRow("H with one parameter") << e + "J" + "ab" + e + "5H" + "x"
                                              << "abx";
        QTest::newRow("H malformed") << e + "J" + "ab" + e + "1;.H" + "x"
                                     << "abx";
        QTest::newRow("S and U") << e + "J" + "ab" + e + "S" + "\ncd" + e + "U" + "x"
                                 << "abx\ncd";
        // Text drawn above the saved place does not move it.
        QTest::newRow("S, text above, U")
            << e + "J" + "ab\ncd" + e + "S" + e + "1;1H" + "XY" + e + "U" + "z"
            << "XYab\ncdz";
        QTest::newRow("unknown letter") << e + "J" + "ab" + e + "5q" + "x"
                                        << "abx";
        QTest::newRow("ESC without [") << e + "J" + "a\x1bQb"
                                       << "ab";
        QTest::newRow("Z up 1") << e + "J" + "11\n22\n33" + e + "1;1;3;2;1;0Z"
                                << "22\n33\n  ";
        QTest::newRow("Z down 1") << e + "J" + "11\n22\n33" + e + "1;1;3;2;-1;0Z"
                                  << "  \n11\n22";
        QTest::newRow("Z blank all") << e + "J" + "11\n22" + e + "1;1;2;2;0;0Z"
                                     << "  \n  ";
        QTest::newRow("Z with five parameters") << e + "J" + "11\n22" + e + "1;1;2;2;1Z"
                                                << "11\n22";
    }

    // Each row's text reaches the console through the engine's output,
    // with the clear-screen code first so that only the row's text stays.
    void escapeSequences() {
        QFETCH(QString, output);
        QFETCH(QString, expected);
        console->setOverwriteMode(false);
        bridge->OrvikProgramOutput(output);
        QCOMPARE(console->text(), expected);
    }

    // A clear-screen request keeps a pending overwrite code.
    void clearScreenKeepsTheMode() {
        OrvikThread thread;
        thread.appendOutput("abc\x1b[Odef");
        thread.sendClsCommand();
        QString out;
        thread.takePendingOutput(out);
        QCOMPARE(out, QStringLiteral("\x1b[O\x1b[j"));
        thread.appendOutput("plain");
        thread.sendClsCommand();
        out.clear();
        thread.takePendingOutput(out);
        QCOMPARE(out, QStringLiteral("\x1b[j"));
    }

    void cursorPositionOfTheOutput() {
        run(QStringLiteral("print \"\x1b[J\";; print \"ab\";; r = csrlin; c = csrcol; ") +
            number("r") + number("c"));
        QCOMPARE(console->text().left(6), QStringLiteral("ab1\n3\n"));
    }

    // While a program prints, its output arrives in pieces about 0.15 s
    // apart; output printed before a long computation shows within about a
    // second or two through the bridge's timer.
    void outputFlushesWhileRunning() {
        int pieces = 0;
        auto counter = connect(bridge->executeThread(), &OrvikThread::sendOutputCallbackResult,
                               this, [&] { ++pieces; });
        run(QStringLiteral("t0 = hsec; do while hsec - t0 < 100; print \"x\";; endo;"));
        disconnect(counter);
        QVERIFY2(pieces >= 2 && pieces <= 12, qPrintable(QString::number(pieces)));

        QElapsedTimer clock;
        clock.start();
        qint64 shownAfter = -1;
        bool stillRunning = false;
        bridge->executeCommand(
            QStringLiteral("print \"early\"; t0 = hsec; do while hsec - t0 < 400; endo;"), false,
            false);
        QTRY_VERIFY_WITH_TIMEOUT(console->text().contains(QStringLiteral("early\n")), 10000);
        shownAfter = clock.elapsed();
        stillRunning = bridge->state() == CommandAction::ModeRunning;
        QTRY_COMPARE_WITH_TIMEOUT(bridge->state(), CommandAction::ModeIdle, 20000);
        QVERIFY(stillRunning);
        // The timer's first tick may come just before a full second without a
        // flush has passed: the output shows at its second tick at the latest.
        QVERIFY2(shownAfter < 3500, qPrintable(QString::number(shownAfter)));
    }

    // Start-up failures, each in a child process: the box's text, then
    // status 1.
    void startupFailures_data() {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing home") << "nohome"
                                      << "cfg"
                                      << "Error setting ORVIK Home to ";
        QTest::newRow("no run-time library") << "emptyhome"
                                             << "cfg"
                                             << "liborvik.so";
        QTest::newRow("missing orvik.cfg")
            << "home"
            << "badcfg"
            << "orvik.cfg could not be parsed or was not found in the ORVIK Home directory.";
    }

    void startupFailures() {
        QFETCH(QString, home);
        QFETCH(QString, config);
        QFETCH(QString, expected);
        QVERIFY(QDir().mkpath(dir + "/emptyhome"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVIK_BRIDGE_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("ORVIKHOME26"), dir + "/" + home);
        env.insert(QStringLiteral("ORVIK26_CFG"), dir + "/" + config);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("BridgeTest"), QStringLiteral("startupChild")});
        QVERIFY(child.waitForFinished(20000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        QVERIFY2(out.contains("BOX:") && out.contains(expected), qPrintable(out));
    }

    // The child of startupFailures: starts the bridge, prints the box's
    // text and closes it; the bridge ends the process.
    void startupChild() {
        if (!qEnvironmentVariableIsSet("ORVIK_BRIDGE_CHILD")) QSKIP("run by startupFailures");
        QTimer poll;
        connect(&poll, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                std::printf("BOX:%s\n", qPrintable(box->text()));
                std::fflush(stdout);
                box->close();
            }
        });
        poll.start(20);
        CommandAction::instance()->initialize();
        std::printf("STARTED\n");
    }

    void findSourceFile() {
        writeFile(dir + "/found.ov", "x = 1;\n");
        QCOMPARE(bridge->findSourceFile(QStringLiteral("found.ov")),
                 QDir::toNativeSeparators(dir + "/found.ov"));
        QCOMPARE(bridge->findSourceFile(dir + "/./found.ov"),
                 QDir::toNativeSeparators(dir + "/found.ov"));
        QCOMPARE(bridge->findSourceFile(QStringLiteral("missing.ov")), QString());
        // Too long for the engine's name buffer: resolves to nothing, not to
        // whatever its first 2047 bytes name.
        QCOMPARE(bridge->findSourceFile(dir + "/" + QString(2100, 'a')), QString());
        QCOMPARE(bridge->findSourceFile(dir + QString(2048, '/') + "found.ov"), QString());
        QVERIFY(CommandAction::isCompiledFile(QStringLiteral("a.OCG;")));
        QVERIFY(!CommandAction::isCompiledFile(QStringLiteral(".ocg")));
        QVERIFY(!CommandAction::isCompiledFile(QStringLiteral("a.ov")));
    }

    void helpers() {
        QCOMPARE(randomAlphaNumString(0), QString());
        QCOMPARE(randomAlphaNumString(-3), QString());
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-Za-z]{40}$"))
                    .match(randomAlphaNumString(40))
                    .hasMatch());

        const QString a =
            bridge->makeTempFileName(QStringLiteral("trans_"), QStringLiteral(".tmp"));
        const QString b =
            bridge->makeTempFileName(QStringLiteral("trans_"), QStringLiteral(".tmp"));
        QVERIFY(a != b);
        QVERIFY(
            QRegularExpression(QStringLiteral("/trans_[0-9A-Za-z]{6}\\.tmp$")).match(a).hasMatch());
        QCOMPARE(QFileInfo(a).absolutePath(), QFileInfo(dir).absoluteFilePath());
        struct stat st;
        QCOMPARE(stat(QFile::encodeName(a).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);

        QCOMPARE(engineHomeDirectory(), dir + "/home/");

        QAction shared(QStringLiteral("shared"));
        QPointer<QMenu> menu = new QMenu;
        auto* owned = new QAction(QStringLiteral("owned"), menu);
        owned->setData(1);
        QPointer<QAction> watch = owned;
        menu->addAction(&shared);
        menu->addAction(owned);
        clearAndDeleteOwnedActions(menu);
        QVERIFY(menu->actions().isEmpty());
        QVERIFY(watch.isNull());
        QCOMPARE(shared.text(), QStringLiteral("shared"));
        clearAndDeleteOwnedActions(nullptr);
        delete menu;
    }

    void consoleTrimsToItsBufferSize() {
        console->setBufferSize(10);
        console->clear();
        for (int i = 0; i < 25; ++i) console->append(QStringLiteral("l%1\n").arg(i));
        console->addPromptMarker(-1);    // line 25
        console->trimToBufferSize(true); // 26 lines > 2 x 10
        QCOMPARE(console->lines(), 10);
        QCOMPARE(console->text(0), QStringLiteral("l16\n"));
        QCOMPARE(console->promptLines(), QSet<int>{9});
        console->setBufferSize(100);
        for (int i = 0; i < 250; ++i) console->append(QStringLiteral("m\n"));
        console->trimToBufferSize(true);
        QCOMPARE(console->lines(), 100);
        console->trimToBufferSize(false);
        QCOMPARE(console->lines(), 100);
    }
};

ORVIK_QT_TEST(BridgeTest)
#include "bridge_test.moc"
