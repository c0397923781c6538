// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "interrupt.h"
#include "uidebug/ide_session.h"
#include "value.h"

#include "debugger/debugpage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeWidget>

#include <algorithm>

#include "canvasbase/iconfactory.h"
#include "common/idehelpers.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "debugger/debugeditorhost.h"
#include "debugger/debugpagehost.h"
#include "debugger/watchvarslist.h"
#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"
#include "engine/commandaction.h"
#include "framework/modemanager.h"
#include "pages/dockroom.h"
#include "pages/orvikpage.h"
#include "pages/ovdockwidget.h"
#include "pages/pagehost.h"
#include "preferences/preferencesdata.h"
#include "qxtlogger.h"

namespace {

// Icons of the icon table.
constexpr int kWatchIcon = 10;
constexpr int kClearBreakpointsIcon = 25;
constexpr int kMinusIcon = 54;
constexpr int kPlusIcon = 55;
constexpr int kSelectAllIcon = 83;
constexpr int kClearWindowIcon = 91;

// Reading and writing share this key, so changing it leaves breakpoints stored under the old one
// unread.
const char* const kBreakpointArray = "26/x64/breakpoints";

bool preference(PreferencesData::PreferenceProperty key) {
    return PreferencesData::instance().boolValue(key);
}

// The two arguments fill the placeholders to give a version of 26.1 in the title.
QString boxTitle() {
    return QCoreApplication::translate("DebugPage", "ORVIK %1.%2").arg(QStringLiteral("26")).arg(1);
}

// Engine type codes that name no value a variable view can show.
bool isCodeReference(const ValueDescriptor* value) {
    const uint32_t code = type_code(value);
    return code == 5 || code == 8 || code == 9;
}

// The name is kept under Qt::UserRole as well as shown, and editing, reloading and the duplicate
// test all read it from there, not from the visible text. The item comes back without an owner:
// the caller adds it to a tree or deletes it.
QTreeWidgetItem* symbolItem(const QString& name, const QStringList& texts) {
    auto* item = new QTreeWidgetItem(texts);
    item->setData(0, Qt::UserRole, name);
    item->setToolTip(0, name);
    for (int c = 1; c < texts.size(); ++c) item->setToolTip(c, texts.at(c));
    return item;
}

} // namespace

// The delegated constructor stores the new host as a plain pointer, and m_ownedHost takes it over
// once that constructor is done. With the other constructor m_ownedHost stays empty and the host
// remains the caller's, who must keep it alive as long as the page.
DebugPage::DebugPage(QMainWindow* parent, EditorWindow* editor)
    : DebugPage(parent, new DebugEditorHost(editor)) {
    m_ownedHost.reset(m_host);
}

// The widgets come first, since the steps after them work on a finished page. The event object is
// then connected before its thread starts, so no notification can be lost.
DebugPage::DebugPage(QMainWindow* parent, DebugPageHost* host)
    : QObject(parent), m_mainWindow(parent), m_host(host),
      m_breakpoints(SourceDocument::BreakpointMarker) {
    buildWidgets();
    readCustomSettings();
    qRegisterMetaType<DebugState>("DebugState");
    qRegisterMetaType<StackFrame>("StackFrame");

    // Made without a parent because moveToThread() refuses an object that has one; the destructor
    // deletes it.
    m_eventThread = new DebugEventThread;
    connectEngineCallbacks(m_eventThread, CommandAction::instance());
    // Blocking delivery holds the event thread inside its emit until the page's slot returns, so
    // the engine stands still while the slot reads it. The same signals emitted from the GUI
    // thread would deadlock.
    constexpr auto blocking = Qt::BlockingQueuedConnection;
    // The notifications that read the stopped engine mark the time they
    // run, so that the page reads it in state 7 too while the event thread
    // waits for them.
    const auto whileStopped = [this](void (DebugPage::*slot)()) {
        return [this, slot] {
            // A counter rather than a flag, so that a nested notification does not close the
            // engine to the outer one when it returns.
            ++m_notifying;
            (this->*slot)();
            --m_notifying;
        };
    };
    connect(m_eventThread, &DebugEventThread::newMode, this, &DebugPage::setMode, blocking);
    connect(m_eventThread, &OrvikThread::programFinished, this, &DebugPage::onDebugFinish,
            blocking);
    connect(m_eventThread, &DebugEventThread::enableDebugActions, this,
            &DebugPage::toggleDebugActions, blocking);
    connect(
        m_eventThread, &DebugEventThread::showStatusText, this,
        [this](const QString& text) { showStatusText(text); }, blocking);
    connect(m_eventThread, &DebugEventThread::reloadSymbolWatch, this,
            whileStopped(&DebugPage::reloadSymbolWatch), blocking);
    connect(m_eventThread, &DebugEventThread::reloadStackFrame, this,
            whileStopped(&DebugPage::reloadWatchAndStack), blocking);
    connect(m_eventThread, &DebugEventThread::rebuildBreakpoints, this,
            whileStopped(&DebugPage::rebuildBreakpointList), blocking);
    // displayDebugPosition() returns a bool and so does not fit the void slot type whileStopped
    // takes; the same counting is written out here.
    connect(
        m_eventThread, &DebugEventThread::displayDebugPosition, this,
        [this] {
            ++m_notifying;
            displayDebugPosition();
            --m_notifying;
        },
        blocking);
    // The receiver lives on the debugger thread by the time this is emitted, so the automatic
    // connection queues the call: debugFile() of the page returns at once and the session runs
    // over there.
    connect(this, &DebugPage::startedDebugging, m_eventThread, &DebugEventThread::debugFile);

    m_debugThread = new QThread;
    m_eventThread->moveToThread(m_debugThread);
    m_debugThread->start(QThread::InheritPriority);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &DebugPage::writeCustomSettings);
}

DebugPage::~DebugPage() {
    // The GUI thread waits for the debugger thread below and handles none of
    // its blocking notifications: they are cut first, so that the session's
    // end never waits for this thread.
    m_eventThread->disconnect();
    const bool running = m_mode == DebugStateBusy;
    // A running command stops at the engine's interrupt (and a wait for
    // input at the thread's interruption); a paused session, or one still
    // starting, ends at the stop event, which nothing reads without one.
    if (running) raise_global_interrupt();
    m_debugThread->requestInterruption();
    m_eventThread->postDebugEvent(DebugEventStop);
    // The thread's event loop can act on quit() only after debugFile() has returned to it, which
    // is why the interrupt and the stop event have to come before the wait.
    m_debugThread->quit();
    m_debugThread->wait();
    // Cleared after the thread is over: sooner, the command might miss the interrupt, and left
    // set, it would reach whatever the engine runs next.
    if (running) clear_interrupt_flags();
    delete m_eventThread;
    delete m_debugThread;
    // The three menus were created without a parent, so no widget deletes them.
    delete m_breakpointMenu;
    delete m_localsMenu;
    delete m_watchMenu;
}

Core::Id DebugPage::pageId() const {
    return Core::Id("Debug");
}

QVector<int> DebugPage::pageActionIds() const {
    return {OrvikPage::ActionDebugContinue,   OrvikPage::ActionSeparator,
            OrvikPage::ActionExamineVariable, OrvikPage::ActionSeparator,
            OrvikPage::ActionStepIn,          OrvikPage::ActionStepOver,
            OrvikPage::ActionStepOut,         OrvikPage::ActionSeparator,
            OrvikPage::ActionRunToCursor};
}

void DebugPage::buildWidgets() {
    m_callStackTree = new QTreeWidget;
    m_callStackTree->setHeaderLabels({tr("Level"), tr("Function"), tr("File"), tr("Line")});
    m_callStackTree->setAllColumnsShowFocus(true);
    m_callStackTree->setAlternatingRowColors(true);
    m_callStackTree->setRootIsDecorated(false);
    m_callStack.setTree(m_callStackTree);
    connect(m_callStackTree, &QTreeWidget::clicked, this, &DebugPage::jumpToStackFrame);
    m_callStackDock = new OVDockWidget(tr("Call Stack"), m_mainWindow);
    // QMainWindow saves and restores dock layouts by object name, so a changed name makes a stored
    // layout lose this dock. The same holds for the other docks below.
    m_callStackDock->setObjectName(QStringLiteral("dbgCallStackDock"));
    m_callStackDock->setWidget(m_callStackTree);
    // Six text lines high: a font height of 16 pixels gives 96.
    m_callStackDock->setPreferredSize(QSize(-1, 6 * m_callStackTree->fontMetrics().height()));

    m_localsTree = new QTreeWidget;
    m_localsTree->setHeaderLabels({tr("Name"), tr("Value"), tr("Size"), tr("Type")});
    m_localsTree->setAllColumnsShowFocus(true);
    m_localsTree->setAlternatingRowColors(true);
    m_localsTree->setRootIsDecorated(false);
    // With sorting on, an added item goes to its sorted place, so the order in which
    // loadStackFrameLocals() adds names is not the order shown.
    m_localsTree->setSortingEnabled(true);
    m_localsTree->sortByColumn(0, Qt::AscendingOrder);
    m_localsTree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_localsMenu = new QMenu(tr("Local Variables"));
    m_localsMenu->addAction(IconFactory::icon(kWatchIcon), tr("Add to Watch"), this,
                            &DebugPage::addLocalToWatch);
    connect(m_localsTree, &QWidget::customContextMenuRequested, this,
            &DebugPage::showLocalVarsContextMenu);
    connect(m_localsTree, &QTreeWidget::itemDoubleClicked, this, &DebugPage::editSelectedVariable);

    m_watchList = new WatchVarsList;
    m_watchList->setRootIsDecorated(false);
    m_watchMenu = new QMenu(tr("Watch Variables"));
    // The lambda calls addNewWatchItem() with its default argument, which a plain member pointer
    // would not carry.
    m_watchMenu->addAction(IconFactory::icon(kWatchIcon), tr("Add &New"), this,
                           [this] { addNewWatchItem(); });
    m_watchMenu->addAction(IconFactory::icon(kSelectAllIcon), tr("Select &All"), m_watchList,
                           &QTreeWidget::selectAll);
    m_watchMenu->addSeparator();
    m_watchMenu->addAction(IconFactory::icon(kMinusIcon), tr("&Delete"), this,
                           &DebugPage::deleteSelectedWatchItems);
    m_watchMenu->addAction(IconFactory::icon(kClearWindowIcon), tr("&Clear Window"), m_watchList,
                           &QTreeWidget::clear);
    connect(m_watchList, &QWidget::customContextMenuRequested, this,
            &DebugPage::showWatchVarsContextMenu);
    connect(m_watchList, &QTreeWidget::itemDoubleClicked, this, &DebugPage::editSelectedVariable);
    connect(m_watchList, &WatchVarsList::requestWatch, this, &DebugPage::addNewWatchItem);

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setHandleWidth(1);
    splitter->setChildrenCollapsible(false);
    splitter->setObjectName(QStringLiteral("dbgLocalWatchSplitter"));
    splitter->addWidget(m_localsTree);
    splitter->addWidget(m_watchList);
    // Shared height favours the local variables 4 to 1 over the watch list.
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    m_localWatchDock = new OVDockWidget(tr("Local/Watch Variables"), m_mainWindow);
    m_localWatchDock->setObjectName(QStringLiteral("dbgLocalWatchVars"));
    m_localWatchDock->setWidget(splitter);

    QTreeView* breakpointTree = m_breakpoints.tree();
    breakpointTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(breakpointTree, &QWidget::customContextMenuRequested, this,
            &DebugPage::showBreakpointContextMenu);
    connect(breakpointTree, &QAbstractItemView::doubleClicked, this, &DebugPage::jumpToBreakpoint);
    m_breakpointDock = new OVDockWidget(tr("Breakpoints"), m_mainWindow);
    m_breakpointDock->setObjectName(QStringLiteral("dbgBreakpointDock"));
    m_breakpointDock->setWidget(breakpointTree);
    m_breakpointMenu = new QMenu(tr("Breakpoints"));
    m_breakpointMenu->addAction(IconFactory::icon(kPlusIcon), tr("Add &New"), this,
                                &DebugPage::addNewBreakpointItem);
    m_breakpointMenu->addAction(IconFactory::icon(kSelectAllIcon), tr("Select &All"),
                                breakpointTree, &QAbstractItemView::selectAll);
    m_breakpointMenu->addSeparator();
    m_breakpointMenu->addAction(IconFactory::icon(kMinusIcon), tr("&Delete"), this,
                                &DebugPage::deleteSelectedBreakpointItems);
    m_breakpointMenu->addAction(IconFactory::icon(kClearBreakpointsIcon), tr("&Clear Window"), this,
                                &DebugPage::clearAllBreakpoints);

    m_mainWindow->addDockWidget(Qt::TopDockWidgetArea, m_callStackDock);
    m_mainWindow->addDockWidget(Qt::RightDockWidgetArea, m_breakpointDock);
    m_mainWindow->addDockWidget(Qt::RightDockWidgetArea, m_localWatchDock);
    m_mainWindow->tabifyDockWidget(m_breakpointDock, m_localWatchDock);
    // Starts hidden, which agrees with the false that showDebugDocks() first records for this
    // dock.
    m_breakpointDock->hide();
}

// ---- Commands and the session.

void DebugPage::debugGo() {
    setDebugEvent(DebugEventContinue);
}

void DebugPage::debugStepIn() {
    setDebugEvent(DebugEventStepIn);
}

void DebugPage::debugStepOver() {
    setDebugEvent(DebugEventStepOver);
}

void DebugPage::debugStepOut() {
    setDebugEvent(DebugEventStepOut);
}

void DebugPage::runToCursor() {
    SourceDocument* document = m_host->activeDocument();
    // The run-to arguments are the event thread's: written only while it
    // waits for a command.
    if (!document || m_mode != DebugStatePaused) return;
    m_eventThread->setRunToArgs(document->filePath().toString(), document->currentLine() + 1);
    setDebugEvent(DebugEventRunToCursor);
}

// The steps, continue and run-to-cursor all pass through here, and one is taken only while the
// session is paused. The mode turns Busy before events are processed, so a command triggered
// meanwhile is refused and the page stops reading the engine. Posting comes last, because from
// then on the event thread may be changing the engine's state.
void DebugPage::setDebugEvent(DebugEvent event) {
    if (m_mode != DebugStatePaused) return;
    m_mode = DebugStateBusy;
    showStatusText(tr("Debugging..."));
    toggleDebugActions(false, true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_eventThread->postDebugEvent(event);
}

void DebugPage::debugFile(QString filename) {
    // One program at a time runs in the workspace: not beside a session or
    // a command of the bridge.
    CommandAction* bridge = CommandAction::instance();
    if (isDebugging() || bridge->state() != CommandAction::ModeIdle) return;
    PageHost* main = PageHost::registered();
    if (main) main->setRunActionsEnabled(false);
    // The second argument leaves the run actions as they were just set; only the stepping actions
    // go off and the interaction is blocked.
    toggleDebugActions(false, true);
    m_openedFiles.clear();
    m_pendingBreakpoints.clear();
    // The session compiles from a file name, not from the editor's text, so unsaved edits have to
    // be on disk before the signal goes out.
    m_host->saveFilesBeforeRun();
    if (Core::ModeManager::instance()) activatePageMode();
    // m_mode does not change until the event thread reports back. Until then this state is what
    // makes a second call fail the idle test above.
    bridge->setState(CommandAction::ModeRunning);
    if (main) main->clearOrvikPageErrorList();
    const QString path = bridge->findSourceFile(filename);
    bridge->startOutputTimer(150);
    // If the search finds no file, the name is passed on as given and the compile step reports the
    // failure.
    emit startedDebugging(path.isEmpty() ? filename : path);
}

// Runs for each end of a session, a failed compile or start included, so it must cope with a
// session that never reached its first stop. The mode is reset after the status test, which still
// needs the old value, and before the windows are closed, so that the page no longer counts as
// debugging while documents go away.
void DebugPage::onDebugFinish(QString statusTxt) {
    CommandAction::instance()->executeDone(true);
    toggleDebugActions(false, false);
    // toggleDebugActions(false, false) has just blocked the interaction along with the stepping
    // actions. With the program over it has to be released again, so this must follow that call.
    emit interactionBlocked(false);
    // A session in state 8 ends without a word in the status bar.
    if (m_mode != DebugState(8)) showStatusText(statusTxt, 5000);
    m_mode = DebugStateNone;
    m_pendingBreakpoints.clear();
    m_localsTree->clear();
    m_callStack.clear();
    if (preference(PreferencesData::DbgCloseTempSourceFiles)) {
        // The list holds files that had no window before the session showed them, so documents the
        // user had open stay open. A file whose window is gone by now is passed over.
        for (const QString& file : qAsConst(m_openedFiles))
            if (SourceWindow* window = m_host->findDocument(file))
                m_host->closeSourceWindow(window);
    }
    for (SourceWindow* window : m_host->allSourceWindows())
        if (SourceDocument* document = window->primaryDocument()) document->clearDebugLine();
    // The document may have been among those just closed, and the next session must not start by
    // clearing markers in it.
    m_currentDocument = nullptr;
    if (preference(PreferencesData::DbgRevertMode) && Core::ModeManager::instance())
        Core::ModeManager::activateMode(Core::Id("Edit"));
}

void DebugPage::setMode(DebugState mode) {
    m_mode = mode;
    // Breakpoint changes made while the command ran reach the engine now,
    // before the user can give the next command.
    if (mode == DebugStatePaused) applyPendingBreakpoints();
}

// Stepping actions and run actions are opposites: (true, false) at the start turns stepping on and
// running off, and (false, false) at the end does the reverse. With ignoreStop set the run actions
// keep their state, as they must between two stops of one session. The interaction is blocked
// whenever stepping is off.
void DebugPage::toggleDebugActions(bool enabled, bool ignoreStop) {
    m_host->setActionEnabled(OrvikPage::ActionDebugContinue, enabled);
    if (!ignoreStop)
        if (PageHost* main = PageHost::registered()) main->setRunActionsEnabled(!enabled);
    for (int id : {OrvikPage::ActionStepIn, OrvikPage::ActionStepOver, OrvikPage::ActionStepOut,
                   OrvikPage::ActionRunToCursor})
        m_host->setActionEnabled(id, enabled);
    emit interactionBlocked(!enabled);
}

void DebugPage::showStatusText(QString msg, int timeout) {
    m_host->showStatusMessage(msg, timeout);
}

// ---- The current line.

bool DebugPage::engineReadable() const {
    // In the Started and Paused modes no command runs. In Busy the engine may be read only inside
    // a notification, while the event thread waits for the slot to return.
    return m_mode == DebugStateStarted || m_mode == DebugStatePaused || m_notifying > 0;
}

bool DebugPage::displayDebugPosition() {
    IdeSession_struct* session = CommandAction::instance()->ideSession();
    // Zeroed so that the buffer is a valid empty string when there is no session or the engine may
    // not be read; the file test below then decides.
    char buffer[IDE_PATH_SIZE + 8] = {};
    if (session && engineReadable()) ide_session_current_file(session, buffer);
    const QString path = nativeFilePath(PreferencesData::instance().decode(buffer));
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return showDebugLine(path, qMax(1, ide_session_current_line(session)));
    showStatusText(tr("Unable to open '%1' for debugging").arg(path));
    return false;
}

// Takes a one-based line and moves the arrow there. The old markers go first, while
// m_currentDocument still names the document that carries them. A document that is already active
// and holds this file is kept, so stepping within one file does not open it again. Returns false
// when the file could not be opened as a source document.
bool DebugPage::showDebugLine(const QString& file, int line) {
    if (m_currentDocument) {
        m_currentDocument->markerDeleteAll(SourceDocument::DebugArrowMarker);
        m_currentDocument->markerDeleteAll(SourceDocument::DebugLineMarker);
    }
    const bool keep = m_currentDocument && m_currentDocument == m_host->activeDocument() &&
                      m_currentDocument->filePath().toString() == file;
    if (!keep) {
        // Asked before open(), since afterwards the file would have a window and could not be told
        // from one the user had opened. onDebugFinish() closes the files recorded here.
        if (preference(PreferencesData::DbgCloseTempSourceFiles) && !m_host->findDocument(file) &&
            !m_openedFiles.contains(file))
            m_openedFiles.append(file);
        m_host->open(file);
        m_currentDocument = m_host->findSourceDocument(file);
    }
    if (!m_currentDocument) return false;
    m_currentDocument->markDebugLine(line - 1);
    setViewLine(line);
    return true;
}

void DebugPage::setViewLine(int line) {
    if (!m_currentDocument) return;
    if (preference(PreferencesData::DbgCenterEditor))
        m_currentDocument->gotoLine(line);
    else
        m_currentDocument->setCursorPosition(line - 1, 0);
    m_breakpoints.tree()->setFocus(Qt::OtherFocusReason);
    // Must follow the focus call on the breakpoint tree, so that the focus ends in the document.
    m_currentDocument->setFocus(Qt::OtherFocusReason);
    // The strings are filled in by a single arg() call, so a file name that itself contains
    // something like %2 is not replaced in turn. The third place stays empty.
    showStatusText(
        tr("In <%1> on line %2%3")
            .arg(m_currentDocument->filePath().toString(), QString::number(line), QString()));
}

// ---- Breakpoints.

bool DebugPage::toggleBreakpoint() {
    // The row -1 stands for the line of the cursor.
    return toggleBreakpoint(m_host->activeDocument(), -1);
}

// The mark is toggled first, and contains() then tells which way it went: present means the engine
// has to set the breakpoint, absent means it has to clear it. Rows are zero-based here. Returns
// false without a document or when the mark could not be toggled.
bool DebugPage::toggleBreakpoint(SourceDocument* file, int row) {
    if (!file) return false;
    if (row < 0) row = file->currentLine();
    const bool toggled = m_breakpoints.toggleMark(file, row);
    if (toggled && isDebugging()) {
        const Breakpoint breakpoint(file->filePath().toString(), row, 1);
        breakpointChanged(breakpoint, m_breakpoints.contains(breakpoint));
    }
    updateClearAction();
    return toggled;
}

void DebugPage::handleMarginBreakpoint(SourceDocument* file, int margin, int line,
                                       Qt::KeyboardModifiers modifiers) {
    Q_UNUSED(modifiers);
    marginBreakpointClicked(file, margin, line);
}

void DebugPage::marginBreakpointClicked(SourceDocument* file, int margin, int line) {
    Q_UNUSED(margin);
    if (file) toggleBreakpoint(file, line);
}

// Takes the marks before and after the document's markers are read back, and passes just the
// differences to the engine. Without a session nothing needs sending, because the start of the
// next one hands over the whole list.
void DebugPage::syncBreakpointsFromDocument(SourceDocument* document) {
    if (!document) return;
    const QString file = document->filePath().toString();
    const QList<Breakpoint> before = m_breakpoints.marks(file);
    m_breakpoints.syncFromDocument(document);
    if (!isDebugging()) return;
    // Lines that moved under edits: the engine follows the marks.
    const QList<Breakpoint> after = m_breakpoints.marks(file);
    const auto holds = [](const QList<Breakpoint>& marks, const Breakpoint& mark) {
        return std::any_of(marks.begin(), marks.end(),
                           [&](const Breakpoint& m) { return m.sameMark(mark); });
    };
    // A mark that moved from row 10 to row 12 appears as two changes: row 10 is cleared here and
    // row 12 is set in the loop below.
    for (const Breakpoint& mark : before)
        if (!holds(after, mark)) breakpointChanged(mark, false);
    for (const Breakpoint& mark : after)
        if (!holds(before, mark)) breakpointChanged(mark, true);
}

int DebugPage::breakpointCount() const {
    return m_breakpoints.model()->rowCount();
}

// Once dropped, the document is neither cleared of markers nor taken for the one on show by the
// next showDebugLine().
void DebugPage::forgetDocument(SourceDocument* document) {
    if (m_currentDocument == document) m_currentDocument = nullptr;
}

void DebugPage::updateClearAction() {
    m_host->setActionEnabled(OrvikPage::ActionClearBreakpoints,
                             m_breakpoints.model()->rowCount() > 0);
}

// The mode decides when the engine hears of a change: at once when paused, at the next pause when
// started or busy. Without a session the change is dropped, since rebuildBreakpointList() sends
// the page's marks when a session starts.
void DebugPage::breakpointChanged(const Breakpoint& breakpoint, bool present) {
    switch (m_mode) {
    case DebugStatePaused:
        present ? setBreakpoint(breakpoint) : clearBreakpoint(breakpoint);
        break;
    case DebugStateStarted:
    case DebugStateBusy:
        m_pendingBreakpoints.append({breakpoint, present});
        break;
    default:
        break;
    }
}

void DebugPage::applyPendingBreakpoints() {
    // Works on a copy with the member already emptied, so a change queued during the loop is kept
    // for the next pause. Changes are applied in the order they were made: a breakpoint set and
    // then removed during one command ends up removed. The mode must be Paused by now, or
    // clearBreakpoint() refuses.
    const QList<std::pair<Breakpoint, bool>> pending = m_pendingBreakpoints;
    m_pendingBreakpoints.clear();
    for (const auto& [breakpoint, present] : pending)
        present ? setBreakpoint(breakpoint) : clearBreakpoint(breakpoint);
}

int DebugPage::setBreakpoint(const Breakpoint& breakpoint) {
    IdeSession_struct* session = CommandAction::instance()->ideSession();
    if (!session) return -3;
    if (!session->run.program) return -1;
    if (m_mode != DebugStatePaused && m_mode != DebugStateStarted) return -1;
    const QByteArray file = breakpoint.file.toLocal8Bit();
    const int ret = ide_session_breakpoint_set(session, file.constData(), breakpoint.line + 1,
                                               breakpoint.cycles);
    qxtLog->debug(QStringLiteral("DebugPage::setBreakpoint: File: ") + breakpoint.file +
                  QStringLiteral(" --- ret = ") + QString::number(ret));
    return ret;
}

int DebugPage::clearBreakpoint(const Breakpoint& breakpoint) {
    IdeSession_struct* session = CommandAction::instance()->ideSession();
    if (!session) return -3;
    if (!session->run.program) return -1;
    // Stricter than setBreakpoint(): a removal made in the Started mode does not come here but
    // waits in m_pendingBreakpoints for the first pause.
    if (m_mode != DebugStatePaused) return -1;
    const QByteArray file = breakpoint.file.toLocal8Bit();
    const int ret = ide_session_breakpoint_clear(session, file.constData(), breakpoint.line + 1);
    qxtLog->debug(QStringLiteral("DebugPage::clearBreakpoint: File: ") + breakpoint.file +
                  QStringLiteral(" --- ret = ") + QString::number(ret));
    return ret;
}

// The page's marks are the master copy: the engine's list is emptied and filled again from them,
// so nothing from an earlier run remains. Called through the event thread's signal at the start of
// a session.
void DebugPage::rebuildBreakpointList() {
    IdeSession_struct* session = CommandAction::instance()->ideSession();
    if (!session || !engineReadable()) return;
    ide_session_breakpoints_clear_all(session);
    for (const Breakpoint& breakpoint : m_breakpoints.marks(QString())) setBreakpoint(breakpoint);
}

void DebugPage::clearAllBreakpoints() {
    // While a command runs the engine is not touched: the deletions below
    // reach it at the next stop.
    IdeSession_struct* session = CommandAction::instance()->ideSession();
    if (session && m_mode != DebugStateBusy && m_mode != DebugStateStarted)
        ide_session_breakpoints_clear_all(session);
    // The rows go through the ordinary deletion, which also takes the markers out of the margins
    // and, in Started or Busy mode, queues the removals. When paused, the engine is asked to clear
    // breakpoints it has just dropped as a whole.
    m_breakpoints.tree()->selectAll();
    deleteSelectedBreakpointItems();
    m_host->setActionEnabled(OrvikPage::ActionClearBreakpoints, false);
    emit clearBreakpoints();
}

void DebugPage::deleteSelectedBreakpointItems() {
    // The marks are copied out before deleteSelected(), because the selection and its row numbers
    // no longer describe them afterwards.
    QList<Breakpoint> removed;
    for (const QModelIndex& index : m_breakpoints.tree()->selectionModel()->selectedRows())
        removed.append(m_breakpoints.item(index.row()));
    m_breakpoints.deleteSelected();
    // As a toggle does: the margins lose the marks, and the engine the
    // breakpoints (now when paused, at the next stop while a command runs).
    for (const Breakpoint& breakpoint : qAsConst(removed)) {
        if (SourceDocument* document = m_host->findSourceDocument(breakpoint.file))
            document->markerDelete(breakpoint.line, m_breakpoints.markerNumber);
        breakpointChanged(breakpoint, false);
    }
    updateClearAction();
}

void DebugPage::addNewBreakpointItem() {
    SourceDocument* document = m_host->activeDocument();
    if (!document) return;
    bool ok = false;
    const int line =
        QInputDialog::getInt(m_mainWindow, tr("New Breakpoint"), tr("Line: "),
                             document->currentLine() + 1, 1, document->lines(), 1, &ok);
    if (!ok) return;
    if (m_breakpoints.addMark(document, line - 1))
        breakpointChanged(Breakpoint(document->filePath().toString(), line - 1, 1), true);
    updateClearAction();
}

void DebugPage::jumpToBreakpoint(QModelIndex index) {
    const Breakpoint breakpoint = m_breakpoints.item(index.row());
    // A row without a valid mark gives nothing to open.
    if (!breakpoint.isValid()) return;
    m_host->open(breakpoint.file);
    SourceWindow* window = m_host->findDocument(breakpoint.file);
    if (window && window->activeDocument()) window->activeDocument()->gotoLine(breakpoint.line + 1);
}

void DebugPage::showBreakpointContextMenu(QPoint pos) {
    m_breakpointMenu->popup(m_breakpoints.tree()->viewport()->mapToGlobal(pos));
}

// A name that resolves to no source file leaves the marks as they are. The order matters: the
// engine's breakpoints are cleared while the marks can still be found under the old name, and set
// again once they carry the new path. Marks that were already under that path are set along with
// them.
void DebugPage::renameBreakpointFile(const QString& oldFile, const QString& newName) {
    const QString path = CommandAction::instance()->findSourceFile(newName);
    if (path.isEmpty()) return;
    for (const Breakpoint& breakpoint : m_breakpoints.marks(oldFile))
        breakpointChanged(breakpoint, false);
    m_breakpoints.renameFile(oldFile, path);
    for (const Breakpoint& breakpoint : m_breakpoints.marks(path))
        breakpointChanged(breakpoint, true);
}

void DebugPage::placeBreakpointMarkers(SourceDocument* document) {
    if (document) m_breakpoints.applyMarkers(document, QList<Breakpoint>());
}

// ---- Refreshing after a stop.

void DebugPage::reloadWatchAndStack() {
    reloadStackFrame();
    reloadWatchVars();
    for (int c = 0; c < m_localsTree->columnCount(); ++c) m_localsTree->resizeColumnToContents(c);
    for (int c = 0; c < m_watchList->columnCount(); ++c) m_watchList->resizeColumnToContents(c);
}

// Comes while the command still counts as running. The interaction is released so that the views
// can refresh, then blocked again; the event thread's enableDebugActions, or the end of the
// session, lifts the block for good.
void DebugPage::reloadSymbolWatch() {
    emit interactionBlocked(false);
    reloadWatchAndStack();
    // The other view is found and called by name, so the two stay independent at compile time.
    // Renaming the object or the method would break the call at run time without a build error.
    if (QObject* data = registeredObjectNamed("MatrixEditor"))
        QMetaObject::invokeMethod(data, "populateSymbolTree");
    emit interactionBlocked(true);
}

void DebugPage::reloadStackFrame() {
    if (!engineReadable()) return;
    m_callStack.reload();
    if (!m_callStack.isEmpty()) loadStackFrameLocals(m_callStack.currentFrame());
}

void DebugPage::loadStackFrameLocals(StackFrame frame) {
    m_localsTree->clear();
    // The main program's frame holds every global, the IDE's temporaries
    // and the libraries' constants among them.
    const QSet<QString> internal = SymbolUtil::internalNames();
    for (const QString& name : frame.arguments + frame.locals) {
        // The set is searched in lower case, so it has to hold lower-case names. A name without a
        // symbol row is left out further down.
        if (internal.contains(name.toLower())) continue;
        const QStringList texts = SymbolUtil::symbolRow(name);
        if (!texts.isEmpty()) m_localsTree->addTopLevelItem(symbolItem(name, texts));
    }
}

// Selecting a frame switches the locals, the watch list and the editor to it. The frame must be
// made current before the others reload, because frameSymbolView() looks names up in the current
// frame. A click during a running command is ignored without a message.
void DebugPage::jumpToStackFrame(QModelIndex index) {
    if (index.row() < 0 || index.column() < 0 || !index.model()) {
        QMessageBox::critical(nullptr, boxTitle(), tr("Invalid stack frame"), QMessageBox::Ok);
        return;
    }
    if (!engineReadable() || index.row() >= m_callStack.count()) return;
    const StackFrame frame = m_callStack.setCurrentFrame(index.row());
    loadStackFrameLocals(frame);
    if (QObject* data = registeredObjectNamed("MatrixEditor"))
        QMetaObject::invokeMethod(data, "reloadSymbols");
    reloadWatchVars();
    showDebugLine(nativeFilePath(frame.file), frame.line);
}

// Finds a name in the selected call. The outermost frame is refused here, since its names are the
// globals that localSymbolView() looks up itself. The result is a new object for the caller, or
// null when the name is not in the frame or stands for code instead of a value.
SymbolView* DebugPage::frameSymbolView(const QString& name) {
    // While a command runs the engine changes the frames: nothing is read.
    if (!isDebugging() || m_callStack.isEmpty() || !engineReadable()) return nullptr;
    const StackFrame frame = m_callStack.currentFrame();
    if (!frame.mentions(name) || m_callStack.isCurrentOutermost()) return nullptr;
    // The lookup sets this through the pointer. When it comes back non-zero, the test for code
    // references is skipped.
    int32_t member = 0;
    const QByteArray text = name.toLatin1();
    ValueDescriptor* value = ide_session_callstack_lookup(m_callStack.snapshot(), frame.level,
                                                          text.constData(), &member);
    if (!value || (!member && isCodeReference(value))) return nullptr;
    return new SymbolView(name, value, const_cast<CallStackFrame*>(frame.record), member != 0);
}

// The selected call comes first, so a local variable hides a global of the same name. If x exists
// in both, the local one is shown; if the call does not mention x, level 0 of the stack snapshot
// is asked. The caller gets a new object or null.
SymbolView* DebugPage::localSymbolView(const QString& name) {
    if (SymbolView* local = frameSymbolView(name)) return local;
    // Names the current call does not hold are the main program's. The
    // workspace lookup is closed while the bridge runs a program, so the
    // paused run's outermost frame, which holds the workspace's globals,
    // reads them.
    if (!isDebugging() || m_callStack.isEmpty() || !engineReadable()) return nullptr;
    int32_t member = 0;
    const QByteArray text = name.toLatin1();
    ValueDescriptor* value =
        ide_session_callstack_lookup(m_callStack.snapshot(), 0, text.constData(), &member);
    if (!value || (!member && isCodeReference(value))) return nullptr;
    return new SymbolView(name, value, false, false, member != 0);
}

void DebugPage::showLocalVarsContextMenu(QPoint pos) {
    m_localsMenu->popup(m_localsTree->viewport()->mapToGlobal(pos));
}

void DebugPage::addLocalToWatch() {
    // The original item belongs to the locals tree and is deleted at the next reload, so a copy
    // goes to the watch list. The copy keeps the name stored under Qt::UserRole.
    if (QTreeWidgetItem* item = m_localsTree->currentItem()) appendWatchItem(item->clone());
}

// Serves the locals and the watch list alike. The name is read from column 0 whichever column was
// clicked.
void DebugPage::editSelectedVariable(QTreeWidgetItem* item, int column) {
    Q_UNUSED(column);
    if (!item) return;
    if (QObject* data = registeredObjectNamed("MatrixEditor"))
        QMetaObject::invokeMethod(data, "openSymbol",
                                  Q_ARG(QString, item->data(0, Qt::UserRole).toString()),
                                  Q_ARG(bool, true));
}

// ---- The watch list.

void DebugPage::addNewWatchItem(QString symbol) {
    symbol = symbol.trimmed();
    if (symbol.isEmpty())
        symbol = QInputDialog::getText(nullptr, boxTitle(), tr("Symbol Name"), QLineEdit::Normal,
                                       QString())
                     .trimmed();
    if (symbol.isEmpty()) return;
    QStringList texts = SymbolUtil::symbolRow(symbol);
    if (texts.isEmpty())
        texts = QStringList{symbol, QString(), tr("<unknown>"), tr("<out-of-scope>")};
    appendWatchItem(symbolItem(symbol, texts));
}

// Takes over the item: it is added to the list, or deleted if the name is already there, so the
// caller must not use it afterwards. Names are compared without regard to case, so Alpha and alpha
// share one row.
void DebugPage::appendWatchItem(QTreeWidgetItem* item) {
    const QString name = item->data(0, Qt::UserRole).toString().toLower();
    for (int i = 0; i < m_watchList->topLevelItemCount(); ++i) {
        const QString other =
            m_watchList->topLevelItem(i)->data(0, Qt::UserRole).toString().toLower().trimmed();
        if (other == name) {
            delete item;
            return;
        }
    }
    m_watchList->addTopLevelItem(item);
}

void DebugPage::deleteSelectedWatchItems() {
    // The index moves on only when the row stays. Taking row 0 out moves the next item into row 0,
    // and a plain increment would skip it.
    for (int i = 0; i < m_watchList->topLevelItemCount();) {
        QTreeWidgetItem* item = m_watchList->topLevelItem(i);
        if (item->isSelected())
            delete m_watchList->takeTopLevelItem(i);
        else
            ++i;
    }
}

void DebugPage::reloadWatchVars() {
    for (int i = 0; i < m_watchList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_watchList->topLevelItem(i);
        const QStringList texts = SymbolUtil::symbolRow(item->data(0, Qt::UserRole).toString());
        // The row stays in the list with its stored name, so a later stop that finds the symbol
        // again refills the columns.
        if (texts.isEmpty()) {
            item->setText(2, tr("<out of scope>"));
            continue;
        }
        for (int c = 0; c < texts.size(); ++c) item->setText(c, texts.at(c));
    }
}

void DebugPage::showWatchVarsContextMenu(QPoint pos) {
    m_watchMenu->popup(m_watchList->viewport()->mapToGlobal(pos));
}

// ---- Docks and settings.

void DebugPage::showDebugDocks(bool show) {
    if (!show && !m_dockRaised.isEmpty()) {
        const QList<QTabBar*> bars = m_mainWindow->findChildren<QTabBar*>();
        for (QDockWidget* dock : m_dockRaised.keys()) {
            bool raised = dock->isVisible();
            // A dock alone in its place is in front when it is visible. One that shares its place
            // with others is in front only if its title is on the current tab of some tab bar, so
            // the window title and the tab text have to match.
            if (!m_mainWindow->tabifiedDockWidgets(dock).isEmpty()) {
                raised = false;
                for (QTabBar* bar : bars)
                    if (bar->currentIndex() >= 0 &&
                        bar->tabText(bar->currentIndex()) == dock->windowTitle())
                        raised = true;
            }
            m_dockRaised[dock] = raised;
            if (auto* own = qobject_cast<OVDockWidget*>(dock)) own->setPreferredSize(QSize(-1, -1));
            m_dockSizes[dock] = dock->size();
        }
    }
    if (m_dockRaised.isEmpty()) {
        m_dockRaised[m_callStackDock] = true;
        m_dockRaised[m_localWatchDock] = true;
        m_dockRaised[m_breakpointDock] = false;
        // The Edit presentation before the Debug one was ever shown: the
        // Breakpoints dock, made hidden, shows only where the page's stored
        // layout shows it (opened in the Edit mode before a restart).
        if (!show) {
            m_callStackDock->hide();
            m_localWatchDock->hide();
            return;
        }
    }
    for (QDockWidget* dock : m_dockRaised.keys()) dock->setVisible(show);
    if (!show) return;
    for (QDockWidget* dock : m_dockRaised.keys()) {
        // Sizes exist only after a first hide, so the first show keeps the sizes the layout gives.
        if (m_dockSizes.contains(dock)) {
            if (auto* own = qobject_cast<OVDockWidget*>(dock))
                own->setPreferredSize(m_dockSizes.value(dock));
            dock->adjustSize();
        }
        const bool raised = m_dockRaised.value(dock);
        QPointer<QDockWidget> guard(dock);
        // Raising waits for the next turn of the event loop, after the docks have been shown. The
        // guarded pointer covers a dock deleted in the meantime, and naming the page as context
        // drops the call if the page itself goes.
        QTimer::singleShot(0, this, [guard, raised] {
            if (!guard) return;
            raised ? guard->raise() : guard->lower();
        });
    }
    // The code and the variables of the paused program keep their share
    // beside the docks the session brings.
    DockRoom::makeRoom(m_mainWindow);
}

void DebugPage::readCustomSettings() {
    QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    const int count = settings.beginReadArray(QLatin1String(kBreakpointArray));
    QList<Breakpoint> marks;
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        const QString file = nativeFilePath(settings.value(QStringLiteral("bkpt-file")).toString());
        // A missing line reads as -1 and fails the test below, so an incomplete entry is skipped
        // and the rest still load. Lines are stored zero-based, as the marks hold them, and a
        // missing cycle count becomes 1.
        const int line = settings.value(QStringLiteral("bkpt-line"), -1).toInt();
        const int cycles = settings.value(QStringLiteral("bkpt-cycles"), 1).toInt();
        if (!file.isEmpty() && line >= 0) marks.append(Breakpoint(file, line, cycles));
    }
    settings.endArray();
    if (!marks.isEmpty()) m_breakpoints.loadMarks(marks);
}

void DebugPage::writeCustomSettings() {
    // When settingsReset is set the store is left untouched, so the marks of this run are not
    // written back into it.
    if (CommandAction::instance()->settingsReset) return;
    QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    // The old array goes first. With five stored marks and three now, entries 4 and 5 would
    // otherwise stay behind in the settings.
    settings.remove(QLatin1String(kBreakpointArray));
    settings.beginWriteArray(QLatin1String(kBreakpointArray));
    const QList<Breakpoint> marks = m_breakpoints.marks(QString());
    for (int i = 0; i < marks.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("bkpt-file"), marks.at(i).file);
        settings.setValue(QStringLiteral("bkpt-line"), marks.at(i).line);
        settings.setValue(QStringLiteral("bkpt-cycles"), marks.at(i).cycles);
    }
    settings.endArray();
    // Written out at once, because this runs while the application is quitting.
    settings.sync();
}
