// The debugger with the real engine on the page's own thread: stepping
// through procedures, run to cursor, breakpoints changed while paused and
// while a command runs, the call stack and locals, watches, stopping,
// failed starts, the saved breakpoints and the page's end while paused.
#undef slots
#include "interrupt.h"
#include "uidebug/ide_session.h"
#include "value.h"
#define slots Q_SLOTS

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "../editor/editor_env.h"
#include "data/symbolview.h"
#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"
#include "engine/commandaction.h"
#include "debugger/debugpage.h"
#include "debugger_host.h"
#include "editor/margintree.h"
#include "pages/librarysymbolsource.h"
#include "pages/ovdockwidget.h"
#include "engine/ovprogramoutput.h"
#include "debugger/watchvarslist.h"
#include "common/idehelpers.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"
#include "../engine/scratch_engine.h"

using engine_test::writeFile;

static const bool environmentReady = editor_test::prepareEnvironment();

namespace {

// Two procedures called from the main program; the comments give the lines.
const char* const kProgram = "proc (1) = inner(x);\n"  // 1
                             "    local y;\n"          // 2
                             "    y = x * 2;\n"        // 3
                             "    retp(y + 1);\n"      // 4
                             "endp;\n"                 // 5
                             "proc (1) = outer(a);\n"  // 6
                             "    local b;\n"          // 7
                             "    b = inner(a);\n"     // 8
                             "    retp(b);\n"          // 9
                             "endp;\n"                 // 10
                             "g = 5;\n"                // 11
                             "h = outer(g);\n"         // 12
                             "k = h + 1;\n"            // 13
                             "for i(1, 6, 1);\n"       // 14
                             "    k = k + outer(i);\n" // 15
                             "endfor;\n"               // 16
                             "done = 1;\n";            // 17

// Answers the next modal dialog once it is up.
void answerNextDialog(std::function<void(QWidget*)> answer) {
    QTimer::singleShot(0, [answer] {
        if (QWidget* modal = QApplication::activeModalWidget())
            answer(modal);
        else
            answerNextDialog(answer);
    });
}

} // namespace

class DebuggerTest : public QObject {
    Q_OBJECT

    QString dir;
    CommandAction* bridge = nullptr;
    TestHost* host = nullptr;
    DebugPage* page = nullptr;

    IdeSession_struct* session() const { return bridge->ideSession(); }

    QString program(const QString& name, const QByteArray& text) {
        const QString path = dir + "/" + name;
        writeFile(path, text);
        return path;
    }

    // Waits for the page to reach the state (the event thread's
    // notifications are handled meanwhile).
    bool waitFor(DebugState state) {
        return QTest::qWaitFor([&] { return page->mode() == state; }, 20000);
    }

    // The engine's line once paused after the command.
    int afterCommand(void (DebugPage::*command)()) {
        (page->*command)();
        if (!waitFor(DebugStatePaused)) return -100;
        return ide_session_current_line(session());
    }

    // The one-based lines marked as the current line in the document.
    QList<int> currentLineMarks(SourceDocument* document) {
        QList<int> lines;
        for (int line = 0; line < document->lines(); ++line)
            if ((document->markersAtLine(line) & 192u) == 192u) lines << line + 1;
        return lines;
    }

    // A scalar of the main workspace, read while no program runs.
    double globalValue(const char* name) {
        int32_t local = 0, member = 0;
        const ValueDescriptor* v = ide_session_find_value(session(), name, &local, &member, 1);
        if (!v) return -1e300;
        if (type_code(v) == SCALAR || member) return v->inl.d;
        return v->data && v->rows ? *static_cast<const double*>(v->data) : -1e300;
    }

    // The messages Qt gave out while a handler collected them.
    static QStringList& terminalLines() {
        static QStringList lines;
        return lines;
    }

    int engineBreakpoint(const QString& path, int line) {
        int32_t cycles = 0, counter = 0;
        return ide_session_breakpoint_find(session(), path.toLocal8Bit().constData(), line, &cycles,
                                           &counter);
    }

    QStringList rowTexts(QTreeWidget* tree, int row) {
        QStringList texts;
        QTreeWidgetItem* item = tree->topLevelItem(row);
        for (int c = 0; item && c < tree->columnCount(); ++c) texts << item->text(c);
        return texts;
    }

    QTreeWidgetItem* rowNamed(QTreeWidget* tree, const QString& name) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->data(0, Qt::UserRole).toString() == name)
                return tree->topLevelItem(i);
        return nullptr;
    }

    // The text of the front tab of the tabified docks.
    QString frontTab() {
        for (QTabBar* bar : host->inner.findChildren<QTabBar*>())
            if (bar->isVisible() && bar->count() > 1 && bar->currentIndex() >= 0)
                return bar->tabText(bar->currentIndex());
        return QString();
    }

    void makePage(bool registered = true) {
        host = new TestHost;
        page = new DebugPage(&host->inner, host);
        host->page = page;
        if (registered) registerObject(page);
        host->inner.show();
    }

  private slots:
    // One engine serves every test function of a run; each function makes
    // its own page, which cleanup() removes so that the next finds none.
    void initTestCase() {
        QVERIFY(environmentReady);
        editor_test::installTheme();
        dir =
            QDir::cleanPath(orvik_qttest::scratchPath(QStringLiteral("debugger.%1")).arg(getpid()));
        QVERIFY(engine_test::prepareScratchEngine(dir));
        bridge = CommandAction::instance();
        bridge->setConsole(new OVProgramOutput);
        QCOMPARE(bridge->initialize(), 0);
        PreferencesData::instance().setValue(PreferencesData::DbgCloseTempSourceFiles, false);
        PreferencesData::instance().setValue(PreferencesData::DbgRevertMode, false);
    }

    // Each function begins on an empty workspace: no variable of an earlier
    // function's program is defined.
    void init() {
        QVERIFY(bridge);
        bridge->executeCommand(QStringLiteral("new;"), false, false);
        QTRY_COMPARE_WITH_TIMEOUT(bridge->state(), CommandAction::ModeIdle, 20000);
    }

    // Removing the page ends a session that a failed function left open.
    void cleanup() {
        const bool inSession = page && page->mode() != DebugStateNone;
        delete page;
        page = nullptr;
        delete host;
        host = nullptr;
        if (!bridge) return;
        if (inSession) bridge->executeDone(false);
        QTRY_COMPARE_WITH_TIMEOUT(bridge->state(), CommandAction::ModeIdle, 20000);
    }

    void cleanupTestCase() {
        if (bridge) bridge->shutdown();
    }

    // The main program's locals leave out the data page's temporaries and
    // the active libraries' symbols; the user's own names stay, those with
    // a leading "_" among them.
    void localsLeaveOutInternalNames() {
        struct Library : LibrarySymbolSource {
            QStringList librarySymbolNames() const override {
                return {QStringLiteral("META_TYPE_CATEGORY?5"),
                        QStringLiteral("rescale?4 (x, how)")};
            }
        } library;
        LibrarySymbolSource::setInstance(&library);
        makePage();
        const QString path = program("internal.ov", "meta_type_category = 5;\n__loc = 1;\n"
                                                    "__scale = 2;\n__new_col = 3;\nmine = 4;\n"
                                                    "_own = 6;\nk = 1;\nk = 2;\n");
        page->debugFile(path);
        QVERIFY(waitFor(DebugStatePaused));
        for (int line = 1; line < 8; ++line)
            QCOMPARE(afterCommand(&DebugPage::debugStepOver), line + 1);
        QTreeWidget* locals = page->localsTree();
        QStringList names;
        for (int i = 0; i < locals->topLevelItemCount(); ++i)
            names << locals->topLevelItem(i)->data(0, Qt::UserRole).toString();
        names.sort();
        QCOMPARE(names, (QStringList{"_own", "k", "mine"}));
        page->debugGo();
        QVERIFY(waitFor(DebugStateNone));
        LibrarySymbolSource::setInstance(nullptr);
    }

    // A debug run echoed at the prompt: the echo holds the prompt, the
    // program's first line of output stands on a line of its own, and a new
    // prompt follows the run.
    void echoedDebugRunKeepsItsPrompt() {
        makePage();
        const QString path = program("echo.ov", "print 3;\nprint 4;\n");
        OVProgramOutput* console = bridge->console();
        const QString echo = QStringLiteral("debug ") + path;
        bridge->echoCommandAtPrompt(echo);
        page->debugFile(path);
        QVERIFY(waitFor(DebugStatePaused));
        page->debugGo();
        QVERIFY(waitFor(DebugStateNone));
        QTRY_COMPARE(bridge->state(), CommandAction::ModeIdle);
        QStringList lines;
        QList<int> prompts;
        for (int i = 0; i < console->lines(); ++i) {
            lines << console->text(i).trimmed();
            if (console->promptLines().contains(i)) prompts << i;
        }
        const int at = lines.lastIndexOf(echo);
        QVERIFY2(at >= 0, qPrintable(lines.join('|')));
        QVERIFY2(prompts.contains(at), qPrintable(lines.join('|')));
        QCOMPARE(lines.value(at + 1), QStringLiteral("3.0000000"));
        QVERIFY(!prompts.contains(at + 1));
        QCOMPARE(lines.value(at + 2), QStringLiteral("4.0000000"));
        QVERIFY(prompts.contains(int(lines.size()) - 1));
    }

    void stepsInOverAndOutOfTwoProcedures() {
        makePage();
        const QString path = program("steps.ov", kProgram);
        page->debugFile(path);
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(host->saves, 1);
        SourceDocument* document = host->findSourceDocument(path);
        QVERIFY(document);
        QCOMPARE(ide_session_current_line(session()), 11);
        QCOMPARE(currentLineMarks(document), QList<int>{11});
        QCOMPARE(host->statuses.last(), QStringLiteral("In <%1> on line 11").arg(path));
        for (int id : {57, 61, 62, 63, 64})
            QVERIFY2(host->actions.value(id), qPrintable(QString::number(id)));

        // A command while one runs is refused: the page is in state 7.
        page->debugStepIn();
        QCOMPARE(page->mode(), DebugStateBusy);
        QCOMPARE(host->statuses.last(), QStringLiteral("Debugging..."));
        QVERIFY(!host->actions.value(61));
        page->debugStepIn();
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(ide_session_current_line(session()), 12);

        QCOMPARE(afterCommand(&DebugPage::debugStepIn), 8);
        QCOMPARE(afterCommand(&DebugPage::debugStepIn), 3);
        QCOMPARE(currentLineMarks(document), QList<int>{3});
        // The call stack from the innermost call out.
        QTreeWidget* stack = page->callStackTree();
        QCOMPARE(stack->topLevelItemCount(), 3);
        QCOMPARE(rowTexts(stack, 0), (QStringList{"0", "(1) = inner(x)", "steps.ov", "3"}));
        QCOMPARE(rowTexts(stack, 1), (QStringList{"1", "(1) = outer(a)", "steps.ov", "8"}));
        QCOMPARE(rowTexts(stack, 2), (QStringList{"2", "(0) = main()", "steps.ov", "12"}));
        QCOMPARE(stack->topLevelItem(0)->toolTip(2), path);
        QCOMPARE(stack->currentItem(), stack->topLevelItem(0));
        // inner's argument; its local y has no value yet and no row.
        QCOMPARE(page->localsTree()->topLevelItemCount(), 1);
        QCOMPARE(rowTexts(page->localsTree(), 0).mid(0, 2), (QStringList{"x", "5"}));

        QCOMPARE(afterCommand(&DebugPage::debugStepOver), 4);
        QVERIFY(rowNamed(page->localsTree(), "y"));
        QCOMPARE(rowNamed(page->localsTree(), "y")->text(1), QStringLiteral("10"));
        // Out of inner: back on the line of the call in outer.
        QCOMPARE(afterCommand(&DebugPage::debugStepOut), 8);
        QCOMPARE(page->callStackTree()->topLevelItemCount(), 2);
        QCOMPARE(afterCommand(&DebugPage::debugStepOver), 9);
        QCOMPARE(rowNamed(page->localsTree(), "b")->text(1), QStringLiteral("11"));
        QCOMPARE(afterCommand(&DebugPage::debugStepOver), 12);
        QCOMPARE(afterCommand(&DebugPage::debugStepOver), 13);
        QCOMPARE(currentLineMarks(document), QList<int>{13});

        // To the end: the done status, the markers gone, the actions off.
        page->debugGo();
        QVERIFY(waitFor(DebugStateNone));
        QVERIFY2(QRegularExpression("^Program done after [1-9][0-9]* lines of execution$")
                     .match(host->statuses.last())
                     .hasMatch(),
                 qPrintable(host->statuses.last()));
        QVERIFY(currentLineMarks(document).isEmpty());
        QCOMPARE(document->SendScintilla(QsciScintillaBase::SCI_GETCARETLINEBACKALPHA), 256L);
        for (int id : {57, 61, 62, 63, 64}) QVERIFY(!host->actions.value(id));
        QCOMPARE(page->callStackTree()->topLevelItemCount(), 0);
        QCOMPARE(page->localsTree()->topLevelItemCount(), 0);
        QCOMPARE(session()->debugger_active, 0);
        QCOMPARE(bridge->state(), CommandAction::ModeIdle);
        // k = 12 + the sum of 2i + 1 for i = 1..6.
        QCOMPARE(globalValue("k"), 12.0 + 42 + 6);
    }

    // With "Use tooltips while debugging" on, resting the mouse on a
    // variable of the paused program shows its value; with it off, nothing.
    void hoverShowsTheValueWhilePaused() {
        makePage();
        const QString path = program("hover.ov", kProgram);
        host->open(path);
        SourceDocument* document = host->activeDocument();
        page->debugFile(path);
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(afterCommand(&DebugPage::debugStepOver), 12);
        // The middle of "g" on zero-based line 10 ("g = 5;").
        const long pos = document->positionFromLineIndex(10, 0);
        const QPoint inView(
            int(document->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos)) + 2,
            int(document->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos)) + 4);
        const QPoint at = document->viewport()->mapTo(document, inView);
        const auto hover = [&] {
            QToolTip::hideText();
            if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000))
                return QString("still shown");
            QHelpEvent event(QEvent::ToolTip, at, document->mapToGlobal(at));
            QCoreApplication::sendEvent(document, &event);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        PreferencesData::instance().setValue(PreferencesData::DbgUseTooltips, false);
        QVERIFY2(hover().isEmpty(), qPrintable(QToolTip::text()));
        PreferencesData::instance().setValue(PreferencesData::DbgUseTooltips, true);
        const QString tip = hover();
        QVERIFY2(tip.startsWith("<pre>g") && tip.contains(">5<"), qPrintable(tip));
        page->debugGo();
        QVERIFY(waitFor(DebugStateNone));
        // No session: no value.
        QVERIFY2(hover().isEmpty(), qPrintable(QToolTip::text()));
        PreferencesData::instance().setValue(PreferencesData::DbgUseTooltips, false);
    }

    void runToCursorStopsThereOnce() {
        makePage();
        const QString path = program("cursor.ov", kProgram);
        host->open(path);
        SourceDocument* document = host->activeDocument();
        page->debugFile(path);
        QVERIFY(waitFor(DebugStatePaused));
        // The caret on zero-based line 14: the loop body, passed six times.
        document->setCursorPosition(14, 0);
        page->runToCursor();
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(ide_session_current_line(session()), 15);
        QCOMPARE(ide_session_breakpoint_count(session()), 0);
        // The next pass does not stop there again: continue runs to the end.
        page->debugGo();
        QVERIFY(waitFor(DebugStateNone));
        QVERIFY(host->statuses.last().startsWith("Program done after "));
        // The file was open already: it stays open.
        QVERIFY(host->findDocument(path));
        // A current file that has gone: the status says so, the session
        // goes on.
        const QString gone = program("gone.ov", "a = 1;\nb = 2;\nc = 3;\n");
        page->debugFile(gone);
        QVERIFY(waitFor(DebugStatePaused));
        QVERIFY(QFile::remove(gone));
        QCOMPARE(afterCommand(&DebugPage::debugStepIn), 2);
        QCOMPARE(host->statuses.last(),
                 QStringLiteral("Unable to open '%1' for debugging").arg(gone));
        page->debugGo();
        QVERIFY(waitFor(DebugStateNone));
        // Without a session, run to cursor does nothing.
        page->runToCursor();
        QCOMPARE(page->mode(), DebugStateNone);
    }

    // Breakpoints removed in the dock, added with Add New or toggled in the
    // margin while paused reach the engine at once, one-based.
    void breakpointsChangedWhilePausedReachTheEngine() {
        makePage();
        const QString path = program("paused.ov", kProgram);
        host->open(path);
        SourceDocument* document = host->activeDocument();
        QVERIFY(page->toggleBreakpoint(document, 2));
        QVERIFY(page->toggleBreakpoint(document, 14));
        QVERIFY(host->actions.value(59));
        page->debugFile(path);
        QVERIFY(waitFor(DebugStatePaused));
        QVERIFY(engineBreakpoint(path, 3) >= 1);
        QVERIFY(engineBreakpoint(path, 15) >= 1);

        // Delete the line-3 breakpoint in the dock.
        MarginTree* tree = page->breakpoints().tree();
        tree->clearSelection();
        tree->selectionModel()->select(page->breakpoints().model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(page->breakpoints().item(0).line, 2);
        QVERIFY(QMetaObject::invokeMethod(page, "deleteSelectedBreakpointItems"));
        QCOMPARE(engineBreakpoint(path, 3), -1);
        QCOMPARE(document->markersAtLine(2) & 2u, 0u);

        // Add New offers the caret line + 1; 17 is accepted.
        document->setCursorPosition(5, 0);
        int offered = 0;
        answerNextDialog([&offered](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            if (!dialog) return;
            offered = dialog->intValue();
            dialog->setIntValue(17);
            dialog->accept();
        });
        QVERIFY(QMetaObject::invokeMethod(page, "addNewBreakpointItem"));
        QCOMPARE(offered, 6);
        QVERIFY(engineBreakpoint(path, 17) >= 1);
        QVERIFY(document->markersAtLine(16) & 2u);
        QCOMPARE(page->breakpoints().model()->data(page->breakpoints().model()->index(1, 1),
                                                   Qt::DisplayRole),
                 QVariant(17));

        // A click in the breakpoint margin on zero-based line 12; what the
        // page logs of it goes to the IDE's log, never to the terminal.
        terminalLines().clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                terminalLines() << text;
            });
        emit document->marginClicked(1, 12, Qt::NoModifier);
        qInstallMessageHandler(previous);
        QVERIFY(engineBreakpoint(path, 13) >= 1);
        QVERIFY2(terminalLines().filter(QStringLiteral("DebugPage::")).isEmpty(),
                 qPrintable(terminalLines().join('\n')));

        // The run stops where the user wants it, not on the removed line.
        page->debugGo();
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(ide_session_current_line(session()), 13);
        page->debugGo();
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(ide_session_current_line(session()), 15);
        emit document->marginClicked(1, 14, Qt::NoModifier);
        QCOMPARE(engineBreakpoint(path, 15), -1);
        page->debugGo();
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(ide_session_current_line(session()), 17);

        // The engine refuses a file that is not part of the program: the
        // refusal is only logged, the margin and the dock keep the mark.
        const QString other = program("other.ov", "z = 1;\n");
        host->open(other);
        const int before = ide_session_breakpoint_count(session());
        QVERIFY(page->toggleBreakpoint(host->activeDocument(), 0));
        QCOMPARE(ide_session_breakpoint_count(session()), before);
        QVERIFY(host->activeDocument()->markersAtLine(0) & 2u);
        QVERIFY(page->breakpoints().contains(Breakpoint(other, 0)));
        host->open(path);

        // Clear all: the engine, the dock and the action.
        page->clearAllBreakpoints();
        QCOMPARE(ide_session_breakpoint_count(session()), 0);
        QCOMPARE(page->breakpoints().model()->rowCount(), 0);
        QVERIFY(!host->actions.value(59));
        QVERIFY(page->toggleBreakpoint(document, 16));
        QVERIFY(host->actions.value(59));
        page->debugGo();
        QVERIFY(waitFor(DebugStateNone));
    }

    // Changes made while a command runs wait for the next stop.
    void breakpointChangesWhileRunningWaitForTheNextStop() {
        makePage();
        const QString path = program("running.ov", "k = 0;\n"
                                                   "for i(1, 20000, 1);\n"
                                                   "    k = k + 1;\n"
                                                   "endfor;\n"
                                                   "done = 1;\n"
                                                   "after = 2;\n"
                                                   "last = 3;\n");
        host->open(path);
        SourceDocument* document = host->activeDocument();
        QVERIFY(page->toggleBreakpoint(document, 4));
        page->debugFile(path);
        QVERIFY(waitFor(DebugStatePaused));
        page->debugGo();
        QCOMPARE(page->mode(), DebugStateBusy);
        // The margin and the dock change at once; the engine is not touched.
        QVERIFY(page->toggleBreakpoint(document, 4));
        QVERIFY(page->toggleBreakpoint(document, 5));
        QCOMPARE(document->markersAtLine(4) & 2u, 0u);
        QVERIFY(document->markersAtLine(5) & 2u);
        QVERIFY(waitFor(DebugStatePaused));
        // The engine still had line 5 for this run; the stop applies the
        // changes before the page takes commands again.
        QCOMPARE(ide_session_current_line(session()), 5);
        QCOMPARE(engineBreakpoint(path, 5), -1);
        QVERIFY(engineBreakpoint(path, 6) >= 1);
        page->debugGo();
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(ide_session_current_line(session()), 6);
        page->debugGo();
        QVERIFY(waitFor(DebugStateNone));
        QCOMPARE(globalValue("k"), 20000.0);
    }

    void stopWhilePausedAndWhileRunning() {
        makePage();
        const QString path = program("stop.ov", kProgram);
        page->debugFile(path);
        QVERIFY(waitFor(DebugStatePaused));
        // The main window's Stop Program.
        page->stopDebugging();
        QVERIFY(waitFor(DebugStateNone));
        QCOMPARE(host->statuses.last(),
                 QStringLiteral("User interrupt during line of execution 1"));
        QCOMPARE(session()->debugger_active, 0);

        // A long run inside a procedure: while it runs the frame is not read
        // and the posted stop is refused; the engine's interrupt ends it.
        const QString spin = program("spin.ov", "proc (0) = spin(n);\n"
                                                "    local j;\n"
                                                "    j = 0;\n"
                                                "    do while 1;\n"
                                                "        j = j + 1;\n"
                                                "    endo;\n"
                                                "endp;\n"
                                                "spin(3);\n");
        page->debugFile(spin);
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(afterCommand(&DebugPage::debugStepIn), 3);
        std::unique_ptr<SymbolView> n(page->frameSymbolView("n"));
        QVERIFY(n);
        QCOMPARE(n->valueText(), QStringLiteral("3"));
        page->debugGo();
        QCOMPARE(page->mode(), DebugStateBusy);
        QVERIFY(!page->frameSymbolView("n"));
        QVERIFY(!page->localSymbolView("n"));
        QVERIFY(
            QMetaObject::invokeMethod(page, "setDebugEvent", Q_ARG(DebugEvent, DebugEventStop)));
        QCOMPARE(page->mode(), DebugStateBusy);
        raise_global_interrupt();
        QVERIFY(waitFor(DebugStateNone));
        QVERIFY2(QRegularExpression("^User interrupt during line of execution [1-9][0-9]*$")
                     .match(host->statuses.last())
                     .hasMatch(),
                 qPrintable(host->statuses.last()));
        QCOMPARE(bridge->state(), CommandAction::ModeIdle);
    }

    void anErrorInAProcedureAbortsTheRun() {
        makePage();
        const QString path = program("fails.ov", "proc (1) = bad(x);\n"
                                                 "    retp(ones(1, 2) * ones(1, 2));\n"
                                                 "endp;\n"
                                                 "a = 1;\n"
                                                 "b = bad(a);\n"
                                                 "unreached = 3;\n");
        page->debugFile(path);
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(ide_session_current_line(session()), 4);
        page->debugGo();
        QVERIFY(waitFor(DebugStateNone));
        // Lines 4, 5 and 2 were begun; the error ends the run in the third.
        QCOMPARE(host->statuses.last(), QStringLiteral("Program abort during line of execution 3"));
        // The failing line was shown before the session ended.
        QVERIFY(host->statuses.contains(QStringLiteral("In <%1> on line 2").arg(path)));
        QCOMPARE(globalValue("a"), 1.0);
        QCOMPARE(globalValue("unreached"), -1e300);
        // A session while the bridge runs a command is refused.
        bridge->setState(CommandAction::ModeRunning);
        page->debugFile(path);
        QCOMPARE(host->saves, 1);
        bridge->setState(CommandAction::ModeIdle);
    }

    void failedStartsEndWithABox() {
        makePage();
        struct Case {
            const char* name;
            const char* text;
            const char* box;
            bool lineDebugging;
        };
        const Case cases[] = {
            {"broken.ov", "x = ;\n", "The file could not be compiled.", true},
            {"missing.ov", nullptr, "The file could not be compiled.", true},
            // Compiled with line debugging off, the program has no statement
            // to stop at: the engine's start fails.
            {"unmarked.ov", "a = 1;\nb = 2;\n", "Aborting debug session", false},
        };
        IdeEngineOptions options{};
        QCOMPARE(ide_session_read_options(session(), &options), 0);
        for (const Case& c : cases) {
            IdeEngineOptions these = options;
            these.line_numbers = c.lineDebugging ? 1 : 0;
            QCOMPARE(ide_session_apply_options(session(), &these), 0);
            const QString path = c.text ? program(c.name, c.text) : dir + "/" + c.name;
            QString title, text;
            answerNextDialog([&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    title = box->windowTitle();
                    text = box->text();
                    box->accept();
                }
            });
            page->debugFile(path);
            QVERIFY2(QTest::qWaitFor([&] { return !text.isEmpty(); }, 20000), c.name);
            QCOMPARE(title, QStringLiteral("Debug Error"));
            QCOMPARE(text, QString::fromLatin1(c.box));
            QCOMPARE(page->mode(), DebugStateNone);
            QVERIFY(host->statuses.contains(QStringLiteral("Debugger quit with errors")));
            QCOMPARE(bridge->state(), CommandAction::ModeIdle);
            host->statuses.clear();
        }
        QCOMPARE(ide_session_apply_options(session(), &options), 0);
        // The page debugs again after the failures.
        page->debugFile(program("fine.ov", "a = 1;\nb = 2;\n"));
        QVERIFY(waitFor(DebugStatePaused));
        page->debugGo();
        QVERIFY(waitFor(DebugStateNone));
    }

    void watchesFollowTheirNames() {
        makePage();
        const QString path = program("watch.ov", "struct rec { scalar a; matrix m; };\n" // 1
                                                 "struct rec s;\n"                       // 2
                                                 "s.a = 7;\n"                            // 3
                                                 "proc (1) = twice(x);\n"                // 4
                                                 "    local y;\n"                        // 5
                                                 "    y = x * 2;\n"                      // 6
                                                 "    retp(y);\n"                        // 7
                                                 "endp;\n"                               // 8
                                                 "g = 5;\n"                              // 9
                                                 "h = twice(g);\n"                       // 10
                                                 "done = 1;\n");                         // 11
        host->open(path);
        QVERIFY(page->toggleBreakpoint(host->activeDocument(), 8));
        page->debugFile(path);
        QVERIFY(waitFor(DebugStatePaused));
        page->debugGo();
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(ide_session_current_line(session()), 9);

        WatchVarsList* watches = page->watchList();
        QCOMPARE(watches->headerItem()->text(0), QStringLiteral("Name"));
        QVERIFY(QMetaObject::invokeMethod(page, "addNewWatchItem", Q_ARG(QString, "g")));
        QCOMPARE(rowTexts(watches, 0), (QStringList{"g", "", "<unknown>", "<out-of-scope>"}));
        // Names are compared in lower case.
        QVERIFY(QMetaObject::invokeMethod(page, "addNewWatchItem", Q_ARG(QString, "G")));
        QCOMPARE(watches->topLevelItemCount(), 1);
        QVERIFY(QMetaObject::invokeMethod(page, "addNewWatchItem", Q_ARG(QString, "y")));
        // A member typed with "->" and one dropped as text with ".".
        QVERIFY(QMetaObject::invokeMethod(page, "addNewWatchItem", Q_ARG(QString, "s->a")));
        emit watches->requestWatch("s.a");
        QCOMPARE(watches->topLevelItemCount(), 4);
        QCOMPARE(rowNamed(watches, "s->a")->text(1), QStringLiteral("7"));
        QCOMPARE(rowNamed(watches, "s.a")->text(1), QStringLiteral("7"));
        // Cancelling the Add New dialog adds nothing.
        answerNextDialog([](QWidget* modal) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        });
        QVERIFY(QMetaObject::invokeMethod(page, "addNewWatchItem"));
        QCOMPARE(watches->topLevelItemCount(), 4);

        // g is defined by the step; y comes into scope inside twice.
        QCOMPARE(afterCommand(&DebugPage::debugStepIn), 10);
        QCOMPARE(rowNamed(watches, "g")->text(1), QStringLiteral("5"));
        QCOMPARE(afterCommand(&DebugPage::debugStepIn), 6);
        QCOMPARE(afterCommand(&DebugPage::debugStepIn), 7);
        QCOMPARE(rowNamed(watches, "y")->text(1), QStringLiteral("10"));
        const QString type = rowNamed(watches, "y")->text(3);
        QVERIFY(!type.isEmpty());
        // Out of twice: y keeps its last texts, its size says out of scope.
        QCOMPARE(afterCommand(&DebugPage::debugStepOut), 10);
        QCOMPARE(rowNamed(watches, "y")->text(1), QStringLiteral("10"));
        QCOMPARE(rowNamed(watches, "y")->text(2), QStringLiteral("<out of scope>"));
        QCOMPARE(rowNamed(watches, "y")->text(3), type);

        // Locals copied to the watch list, then deleted from it.
        page->localsTree()->setCurrentItem(rowNamed(page->localsTree(), "g"));
        QVERIFY(QMetaObject::invokeMethod(page, "addLocalToWatch"));
        QCOMPARE(watches->topLevelItemCount(), 4);
        watches->clearSelection();
        rowNamed(watches, "g")->setSelected(true);
        rowNamed(watches, "y")->setSelected(true);
        QVERIFY(QMetaObject::invokeMethod(page, "deleteSelectedWatchItems"));
        QCOMPARE(watches->topLevelItemCount(), 2);
        page->debugGo();
        QVERIFY(waitFor(DebugStateNone));
        // The rows outlive the session.
        QCOMPARE(watches->topLevelItemCount(), 2);
    }

    void callStackFramesAndTheirLocals() {
        makePage();
        const QString path = program("frames.ov", kProgram);
        page->debugFile(path);
        QVERIFY(waitFor(DebugStatePaused));
        // The main program's locals are the workspace's values.
        QCOMPARE(afterCommand(&DebugPage::debugStepIn), 12);
        QCOMPARE(rowNamed(page->localsTree(), "g")->text(1), QStringLiteral("5"));
        QVERIFY(!rowNamed(page->localsTree(), "h"));
        QCOMPARE(afterCommand(&DebugPage::debugStepIn), 8);
        QCOMPARE(afterCommand(&DebugPage::debugStepIn), 3);
        QCOMPARE(page->callStack().currentFrame().function, QStringLiteral("inner"));
        std::unique_ptr<SymbolView> x(page->frameSymbolView("x"));
        QVERIFY(x);
        // A name the frame does not hold, and members of one it does.
        QVERIFY(!page->frameSymbolView("g"));
        StackFrame inner = page->callStack().currentFrame();
        for (const char* name : {"x.a", "x[2]", "x->a", "X"}) QVERIFY2(inner.mentions(name), name);
        QVERIFY(!inner.mentions("xa"));

        // A click on outer's row: its locals and its line.
        QTreeWidget* stack = page->callStackTree();
        QMetaObject::invokeMethod(page, "jumpToStackFrame",
                                  Q_ARG(QModelIndex, stack->model()->index(1, 0)));
        QCOMPARE(page->callStack().currentFrame().function, QStringLiteral("outer"));
        QCOMPARE(rowTexts(page->localsTree(), 0).mid(0, 2), (QStringList{"a", "5"}));
        SourceDocument* document = host->findSourceDocument(path);
        QCOMPARE(currentLineMarks(document), QList<int>{8});
        // On the outermost row the frame lookup gives nothing.
        QMetaObject::invokeMethod(page, "jumpToStackFrame",
                                  Q_ARG(QModelIndex, stack->model()->index(2, 0)));
        QVERIFY(page->callStack().isCurrentOutermost());
        QVERIFY(!page->frameSymbolView("g"));
        QVERIFY(!page->frameSymbolView("x"));
        QCOMPARE(rowNamed(page->localsTree(), "g")->text(1), QStringLiteral("5"));
        QVERIFY(!rowNamed(page->localsTree(), "x"));

        QString text;
        answerNextDialog([&text](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                text = box->text();
                box->accept();
            }
        });
        QMetaObject::invokeMethod(page, "jumpToStackFrame", Q_ARG(QModelIndex, QModelIndex()));
        QCOMPARE(text, QStringLiteral("Invalid stack frame"));

        // The next stop starts again from the innermost call.
        QCOMPARE(afterCommand(&DebugPage::debugStepOver), 4);
        QCOMPARE(page->callStack().currentIndex(), 0);
        page->debugGo();
        QVERIFY(waitFor(DebugStateNone));
        QVERIFY(page->callStack().isEmpty());
        QCOMPARE(page->callStack().currentFrame().level, -1);
        QCOMPARE(page->callStack().currentFrame().line, -1);
        QVERIFY(!page->frameSymbolView("x"));
    }

    void filesTheDebuggerOpenedCloseAtTheEnd() {
        PreferencesData::instance().setValue(PreferencesData::DbgCloseTempSourceFiles, true);
        makePage();
        const QString lib = program("lib.ov", "proc (1) = twice(x);\n"
                                              "    retp(x * 2);\n"
                                              "endp;\n");
        const QString main = program("main.ov", "#include lib.ov;\n"
                                                "a = twice(3);\n"
                                                "b = a;\n");
        const QString other = program("other.ov", "c = 1;\n");
        host->open(other);
        page->debugFile(main);
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(afterCommand(&DebugPage::debugStepIn), 2);
        QVERIFY(host->findDocument(lib));
        QCOMPARE(page->openedFiles(), (QStringList{main, lib}));
        page->debugGo();
        QVERIFY(waitFor(DebugStateNone));
        QVERIFY(!host->findDocument(main));
        QVERIFY(!host->findDocument(lib));
        QVERIFY(host->findDocument(other));
    }

    void breakpointsAreSavedAndRead() {
        {
            QSettings settings;
            settings.beginWriteArray("26/x64/breakpoints");
            const QList<QVariantList> entries{{"/tmp/a.ov", 4, 3},
                                              {"/tmp/b.ov", QVariant(), 2},
                                              {"", 1, 1},
                                              {"/tmp//c.ov", 0, QVariant()}};
            for (int i = 0; i < entries.size(); ++i) {
                settings.setArrayIndex(i);
                settings.setValue("bkpt-file", entries[i][0]);
                if (entries[i][1].isValid()) settings.setValue("bkpt-line", entries[i][1]);
                if (entries[i][2].isValid()) settings.setValue("bkpt-cycles", entries[i][2]);
            }
            settings.endArray();
        }
        makePage();
        const QList<Breakpoint> marks = page->breakpoints().marks(QString());
        QCOMPARE(marks.size(), 2);
        QCOMPARE(marks[0].file, QStringLiteral("/tmp/a.ov"));
        QCOMPARE(marks[0].line, 4);
        QCOMPARE(marks[0].cycles, 3);
        QCOMPARE(marks[1].file, QStringLiteral("/tmp/c.ov"));
        QCOMPARE(marks[1].cycles, 1);

        // Written back at quit, zero-based, replacing the old array.
        QVERIFY(QMetaObject::invokeMethod(page, "writeCustomSettings"));
        QSettings settings;
        QCOMPARE(settings.beginReadArray("26/x64/breakpoints"), 2);
        settings.setArrayIndex(1);
        QCOMPARE(settings.value("bkpt-file").toString(), QStringLiteral("/tmp/c.ov"));
        QCOMPARE(settings.value("bkpt-line").toInt(), 0);
        QCOMPARE(settings.value("bkpt-cycles").toInt(), 1);
        settings.endArray();
        // After a reset of all settings nothing is written.
        settings.remove("26/x64/breakpoints");
        settings.sync();
        bridge->settingsReset = true;
        QVERIFY(QMetaObject::invokeMethod(page, "writeCustomSettings"));
        bridge->settingsReset = false;
        QSettings after;
        QCOMPARE(after.beginReadArray("26/x64/breakpoints"), 0);
    }

    // The page's end stops and joins its thread whatever the session does:
    // paused, running a command that would never end, or still starting.
    void destroyingThePageEndsTheSession() {
        const QString steps = program("ends.ov", kProgram);
        const QString spin = program("spin.ov", "j = 0;\ndo while 1;\n    j = j + 1;\nendo;\n");
        struct Case {
            const char* what;
            QString file;
            std::function<bool()> reach;
        };
        const QList<Case> cases{
            {"paused", steps,
             [&] {
                 return waitFor(DebugStatePaused) && afterCommand(&DebugPage::debugStepIn) == 12;
             }},
            {"running", spin,
             [&] {
                 if (!waitFor(DebugStatePaused)) return false;
                 page->debugGo();
                 return page->mode() == DebugStateBusy;
             }},
            {"starting", steps, [] { return true; }},
        };
        for (const Case& c : cases) {
            // Not registered: the registry would keep the deleted page.
            makePage(false);
            page->debugFile(c.file);
            QVERIFY2(c.reach(), c.what);
            delete page;
            page = nullptr;
            delete host;
            host = nullptr;
            QVERIFY2(session()->debugger_active == 0, c.what);
            QVERIFY2(!ide_session_callstack_snapshot(session()), c.what);
            bridge->executeDone(false);
        }
    }

    void finishShowsItsStatusUnlessInStateEight() {
        makePage();
        for (int state : {4, 8}) {
            QVERIFY(
                QMetaObject::invokeMethod(page, "setMode", Q_ARG(DebugState, DebugState(state))));
            const int before = host->statuses.size();
            page->onDebugFinish(QStringLiteral("Finished text"));
            QCOMPARE(page->mode(), DebugStateNone);
            if (state == 8) {
                QCOMPARE(host->statuses.size(), before);
            } else {
                QCOMPARE(host->statuses.size(), before + 1);
                QCOMPARE(host->statuses.last(), QStringLiteral("Finished text"));
            }
        }
    }

    void pageIdsAndDocks() {
        makePage();
        QCOMPARE(page->pageId(), Core::Id("Debug"));
        QCOMPARE(page->pageActionIds(), (QVector<int>{57, 22, 60, 22, 61, 62, 63, 22, 64}));
        QCOMPARE(page->callStackDock()->objectName(), QStringLiteral("dbgCallStackDock"));
        QCOMPARE(page->callStackDock()->windowTitle(), QStringLiteral("Call Stack"));
        QCOMPARE(page->localWatchDock()->objectName(), QStringLiteral("dbgLocalWatchVars"));
        QCOMPARE(page->localWatchDock()->windowTitle(), QStringLiteral("Local/Watch Variables"));
        QCOMPARE(page->breakpointDock()->windowTitle(), QStringLiteral("Breakpoints"));
        QVERIFY(page->localWatchDock()->findChild<QSplitter*>("dbgLocalWatchSplitter"));
        QCOMPARE(host->inner.dockWidgetArea(page->callStackDock()), Qt::TopDockWidgetArea);
        // Made hidden: the Breakpoints dock shows in the Edit mode only
        // where the user opens it (or a stored layout has it).
        QVERIFY(page->breakpointDock()->isHidden());
        // The first showing: Call Stack and Local/Watch in front, with
        // Breakpoints behind the Local/Watch tab.
        page->showDebugDocks(true);
        QCOMPARE(host->inner.tabifiedDockWidgets(page->breakpointDock()),
                 (QList<QDockWidget*>{page->localWatchDock()}));
        QVERIFY(page->callStackDock()->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return frontTab() == "Local/Watch Variables"; }, 5000));
        // The user brings Breakpoints to the front: so it is again after
        // the Debug mode was left and entered.
        page->breakpointDock()->raise();
        QVERIFY(QTest::qWaitFor([&] { return frontTab() == "Breakpoints"; }, 5000));
        page->showDebugDocks(false);
        QVERIFY(!page->callStackDock()->isVisible());
        QVERIFY(!page->breakpointDock()->isVisible());
        page->showDebugDocks(true);
        QVERIFY(page->localWatchDock()->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return frontTab() == "Breakpoints"; }, 5000));
    }

    void breakpointRowsLeadToTheirLines() {
        makePage();
        const QString path = program("marks.ov", "a = 1;\nb = 2;\nc = 3;\nd = 4;\ne = 5;\n");
        host->open(path);
        QVERIFY(page->toggleBreakpoint(host->activeDocument(), 3));
        // Blank lines and documents without a path take none.
        const QString blank = program("blank.ov", "a = 1;\n\nb = 2;\n");
        host->open(blank);
        QVERIFY(!page->toggleBreakpoint(host->activeDocument(), 1));
        QVERIFY(!page->toggleBreakpoint(nullptr, 1));
        QCOMPARE(page->breakpoints().model()->rowCount(), 1);
        // A double click on the row opens the file at the line.
        delete host->findDocument(path);
        QVERIFY(QMetaObject::invokeMethod(
            page, "jumpToBreakpoint",
            Q_ARG(QModelIndex, page->breakpoints().model()->index(0, 0))));
        QVERIFY(host->findDocument(path));
        QCOMPARE(host->activeDocument()->currentLine(), 3);
        // The breakpoints follow a file that gets a new name.
        const QString renamed = dir + "/renamed.ov";
        QVERIFY(QFile::rename(path, renamed));
        page->renameBreakpointFile(path, renamed);
        QCOMPARE(page->breakpoints().item(0).file, renamed);
        QCOMPARE(page->breakpoints().item(0).line, 3);
    }
};

ORVIK_QT_TEST(DebuggerTest)
#include "debugger_test.moc"
