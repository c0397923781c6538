// The debugger with the real engine on the page's own thread: stepping
// through procedures, run to cursor, breakpoints changed while paused and
// while a command runs, the call stack and locals, watches, stopping,
// failed starts, the saved breakpoints and the page's end while paused.
#undef slots
#include "interrupt.h"
#include "uidebug/ide_session.h"
#include "value.h"
// The engine headers above are read with no slots macro, so the word is an ordinary identifier in
// them. From here on it is Qt's keyword again, which the "private slots:" section of the test
// class needs.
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
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "../editor/editor_env.h"
#include "data/symbolview.h"
#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"
#include "engine/commandaction.h"
#include "engine/debugpage.h"
#include "engine/debugpagehost.h"
#include "engine/ovprogramoutput.h"
#include "engine/watchvarslist.h"
#include "common/idehelpers.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"

// Runs during static initialization, before any test function. A QVERIFY has no place out here, so
// the result is kept and checked first thing in initTestCase.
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

// A failed open records the failure and returns from this function only; the caller goes on. The
// QFile closes on return, so the text is complete on disk before anyone else reads it.
void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Answers the next modal dialog once it is up.
void answerNextDialog(std::function<void(QWidget*)> answer) {
    QTimer::singleShot(0, [answer] {
        if (QWidget* modal = QApplication::activeModalWidget())
            answer(modal);
        else
            answerNextDialog(answer);
    });
}

// The editor page as the debugger sees it: tabs of source windows, the
// page actions' enabled states and the status messages.
class TestHost : public DebugPageHost {
  public:
    // The window takes ownership of the tab widget through setCentralWidget, and the tab widget
    // owns the windows added to it, so deleting the host frees them all.
    TestHost() {
        tabs = new QTabWidget;
        inner.setCentralWidget(tabs);
        inner.resize(1000, 700);
    }

    SourceDocument* activeDocument() const override {
        auto* window = qobject_cast<SourceWindow*>(tabs->currentWidget());
        return window ? window->primaryDocument() : nullptr;
    }
    // Paths are compared as exact strings, with no cleaning: the same file spelled in another way
    // counts as not open. Null when no tab holds it.
    SourceWindow* findDocument(const QString& file) const override {
        for (SourceWindow* window : allSourceWindows())
            if (window->primaryDocument()->filePath().toString() == file) return window;
        return nullptr;
    }
    SourceDocument* findSourceDocument(const QString& file) const override {
        SourceWindow* window = findDocument(file);
        return window ? window->primaryDocument() : nullptr;
    }
    void open(const QString& file) override {
        // A file that is already open only has its tab brought to the front; it is neither loaded
        // again nor connected a second time.
        if (SourceWindow* window = findDocument(file)) {
            tabs->setCurrentWidget(window);
            return;
        }
        auto* window = new SourceWindow;
        SourceDocument* document = window->primaryDocument();
        document->loadFile(file);
        tabs->addTab(window, QFileInfo(file).fileName());
        tabs->setCurrentWidget(window);
        // Null until makePage() has set it; a file opened before that would get neither breakpoint
        // markers nor margin clicks.
        if (page) {
            page->placeBreakpointMarkers(document);
            // The editor page hands margin clicks to the debugger.
            QObject::connect(document, &SourceDocument::breakpointRequested, page,
                             [this, document](int margin, int line) {
                                 // The handler is looked up by name at run time, so the method
                                 // name and the argument types must match its declaration as text.
                                 // A mismatch makes the call fail at run time, not at compile
                                 // time.
                                 QMetaObject::invokeMethod(page, "handleMarginBreakpoint",
                                                           Q_ARG(SourceDocument*, document),
                                                           Q_ARG(int, margin), Q_ARG(int, line));
                             });
        }
    }
    QList<SourceWindow*> allSourceWindows() const override {
        QList<SourceWindow*> windows;
        for (int i = 0; i < tabs->count(); ++i)
            if (auto* window = qobject_cast<SourceWindow*>(tabs->widget(i))) windows << window;
        return windows;
    }
    // Deleting the widget also takes its tab out of the tab widget.
    void closeSourceWindow(SourceWindow* window) override { delete window; }
    // Saves nothing; it counts the requests so that a test can check how often a run asked for
    // one.
    void saveFilesBeforeRun() override { ++saves; }
    void setActionEnabled(int id, bool enabled) override { actions[id] = enabled; }
    void showStatusMessage(const QString& text, int timeout) override {
        statuses << text;
        Q_UNUSED(timeout);
    }

    QMainWindow inner;
    QTabWidget* tabs;
    DebugPage* page = nullptr;
    // The last state set for each action id. Reading an id that was never set through value()
    // gives false, the same as a disabled action.
    QMap<int, bool> actions;
    QStringList statuses;
    int saves = 0;
};

} // namespace

// Each test builds the page with makePage(), writes a program into the scratch directory, starts
// it with debugFile(), and then alternates between a page command and a wait for the next state.
// Results are checked on three sides: what the page shows, what the host was told, and what the
// engine session reports.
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
        // Returns at once if the page is already in the state. Waiting for the next pause
        // therefore works only because a command takes the page out of the paused state before it
        // returns. False after 20 seconds.
        return QTest::qWaitFor([&] { return page->mode() == state; }, 20000);
    }

    // The engine's line once paused after the command.
    int afterCommand(void (DebugPage::*command)()) {
        (page->*command)();
        // No program line has this number, so a timeout shows up in the caller's comparison as a
        // wrong line.
        if (!waitFor(DebugStatePaused)) return -100;
        return ide_session_current_line(session());
    }

    // The one-based lines marked as the current line in the document.
    QList<int> currentLineMarks(SourceDocument* document) {
        QList<int> lines;
        // Scintilla counts lines from 0 and the engine from 1, hence the + 1. The mask 192 is
        // markers 6 and 7 (64 + 128); both must be set, so a line carrying just one of them is not
        // counted.
        for (int line = 0; line < document->lines(); ++line)
            if ((document->markersAtLine(line) & 192u) == 192u) lines << line + 1;
        return lines;
    }

    // A scalar of the main workspace, read while no program runs.
    double globalValue(const char* name) {
        int32_t local = 0, member = 0;
        const ValueDescriptor* v = ide_session_find_value(session(), name, &local, &member, 1);
        if (!v) return -1e300;
        // A scalar has its number inside the descriptor; for anything else the first element of
        // the data is read. A missing or empty value gives -1e300, which no expected result here
        // equals.
        if (type_code(v) == SCALAR || member) return v->inl.d;
        return v->data && v->rows ? *static_cast<const double*>(v->data) : -1e300;
    }

    int engineBreakpoint(const QString& path, int line) {
        int32_t cycles = 0, counter = 0;
        return ide_session_breakpoint_find(session(), path.toLocal8Bit().constData(), line, &cycles,
                                           &counter);
    }

    // A row that does not exist gives an empty list, so a comparison fails cleanly instead of
    // following a null item.
    QStringList rowTexts(QTreeWidget* tree, int row) {
        QStringList texts;
        QTreeWidgetItem* item = tree->topLevelItem(row);
        for (int c = 0; item && c < tree->columnCount(); ++c) texts << item->text(c);
        return texts;
    }

    // Looks for the name stored under the first column's user role, not for the text displayed
    // there. Null when there is no such row, so check before using the result.
    QTreeWidgetItem* rowNamed(QTreeWidget* tree, const QString& name) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->data(0, Qt::UserRole).toString() == name)
                return tree->topLevelItem(i);
        return nullptr;
    }

    // The host must exist before the page that is given it, and must know the page before the
    // first file is opened. Tests call this themselves; cleanupTestCase() deletes both objects.
    void makePage() {
        host = new TestHost;
        page = new DebugPage(&host->inner, host);
        host->page = page;
        registerObject(page);
        host->inner.show();
    }

  private slots:
    // Each test function runs in a process of its own, with its own engine.
    void initTestCase() {
        QVERIFY(environmentReady);
        editor_test::installTheme();
        // The process id keeps test processes that run side by side in separate directories.
        // Anything left by an earlier process with the same id is removed before the directory is
        // filled.
        dir = QDir::cleanPath(QStringLiteral(ORVIK_TEST_BINARY_DIR "/debugger.%1.%2")
                                  .arg(QTest::currentTestFunction())
                                  .arg(getpid()));
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir + "/home"));
        QVERIFY(QDir().mkpath(dir + "/cfg"));
        // Plain text under the library's name: the file exists and gets execute permission, but it
        // cannot be loaded as a shared object.
        writeFile(dir + "/home/liborvik.so", "not a library\n");
        chmod(QFile::encodeName(dir + "/home/liborvik.so").constData(), 0755);
        // One arg() call replaces every %1, so the source, temporary and error paths all become
        // the scratch directory.
        writeFile(dir + "/cfg/orvik.cfg", QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = "
                                                         "%1\nuser_lib = off\norvik_lib = off\n")
                                              .arg(dir)
                                              .toUtf8());
        // The variables must be in place before initialize() below starts the engine.
        qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
        qputenv("ORVIKHOME26", QFile::encodeName(dir + "/home"));
        qputenv("TMPDIR", QFile::encodeName(dir));
        bridge = CommandAction::instance();
        bridge->setConsole(new OVProgramOutput);
        QCOMPARE(bridge->initialize(), 0);
        PreferencesData::instance().setValue(PreferencesData::DbgCloseTempSourceFiles, false);
        PreferencesData::instance().setValue(PreferencesData::DbgRevertMode, false);
    }

    void cleanupTestCase() {
        // The page holds pointers to the host and its window, so it goes first, and the engine is
        // shut down last. Deleting is harmless if makePage() never ran, as both pointers are then
        // still null.
        delete page;
        delete host;
        if (bridge) bridge->shutdown();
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
        // Checked without running the event loop: the state has to change within the call itself.
        QCOMPARE(page->mode(), DebugStateBusy);
        QCOMPARE(host->statuses.last(), QStringLiteral("Debugging..."));
        QVERIFY(!host->actions.value(61));
        page->debugStepIn();
        QVERIFY(waitFor(DebugStatePaused));
        QCOMPARE(ide_session_current_line(session()), 12);

        // Entering a procedure passes over its local declaration: outer pauses on 8 rather than 7,
        // and inner on 3 rather than 2.
        QCOMPARE(afterCommand(&DebugPage::debugStepIn), 8);
        QCOMPARE(afterCommand(&DebugPage::debugStepIn), 3);
        QCOMPARE(currentLineMarks(document), QList<int>{3});
        // The call stack from the innermost call out.
        QTreeWidget* stack = page->callStackTree();
        QCOMPARE(stack->topLevelItemCount(), 3);
        // The columns are the depth, the signature, the file name without its directory, and the
        // line. For the outer calls, the line is the one whose call is still in progress, here 8
        // and 12.
        QCOMPARE(rowTexts(stack, 0), (QStringList{"0", "(1) = inner(x)", "steps.ov", "3"}));
        QCOMPARE(rowTexts(stack, 1), (QStringList{"1", "(1) = outer(a)", "steps.ov", "8"}));
        QCOMPARE(rowTexts(stack, 2), (QStringList{"2", "(0) = main()", "steps.ov", "12"}));
        QCOMPARE(stack->topLevelItem(0)->toolTip(2), path);
        QCOMPARE(stack->currentItem(), stack->topLevelItem(0));
        // inner's argument; its local y has no value yet and no row.
        QCOMPARE(page->localsTree()->topLevelItemCount(), 1);
        QCOMPARE(rowTexts(page->localsTree(), 0).mid(0, 2), (QStringList{"x", "5"}));

        // Executes y = x * 2 with x = 5, so y gets its row with the value 10.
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
        // The count must be positive but is not fixed to a number.
        QVERIFY2(QRegularExpression("^Program done after [1-9][0-9]* lines of execution$")
                     .match(host->statuses.last())
                     .hasMatch(),
                 qPrintable(host->statuses.last()));
        QVERIFY(currentLineMarks(document).isEmpty());
        QCOMPARE(document->SendScintilla(QsciScintillaBase::SCI_GETCARETLINEBACKALPHA), 256L);
        // The same ids that were enabled at the first pause must all be off again.
        for (int id : {57, 61, 62, 63, 64}) QVERIFY(!host->actions.value(id));
        QCOMPARE(page->callStackTree()->topLevelItemCount(), 0);
        QCOMPARE(page->localsTree()->topLevelItemCount(), 0);
        QCOMPARE(session()->debugger_active, 0);
        QCOMPARE(bridge->state(), CommandAction::ModeIdle);
        // k = 12 + the sum of 2i + 1 for i = 1..6.
        QCOMPARE(globalValue("k"), 12.0 + 42 + 6);
    }
};

ORVIK_QT_TEST(DebuggerTest)
#include "debugger_test.moc"
