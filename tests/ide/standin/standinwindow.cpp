// The engine's headers use the word "slots", which Qt defines as a macro:
// they come first.
#pragma push_macro("slots")
#undef slots
#include "errors.h"
#include "interrupt.h"
#pragma pop_macro("slots")

#include "standinwindow.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QVBoxLayout>

#include "common/idehelpers.h"
#include "editor/editordebugger.h"
#include "engine/commandaction.h"
#include "engine/commandmode.h"
#include "engine/commandpage.h"
#include "framework/actionmanager/actionmanager.h"
#include "framework/fancytabwidget.h"
#include "framework/icore.h"
#include "framework/modemanager.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "pages/editorpageaccess.h"
#include "pages/globalstatus.h"
#include "pages/ovpushbutton.h"
#include "preferences/preferencesdata.h"

namespace {

// The list is a static inside the function, so it is built on the first call. A maker added while
// another source file's globals are still being initialised therefore finds a ready vector.
std::vector<MainWindow::PageMaker>& pageMakerList() {
    static std::vector<MainWindow::PageMaker> makers;
    return makers;
}

const Core::Id EditId("Edit");
const Core::Id DebugId("Debug");

} // namespace

MainWindow::MainWindow(const QStringList&, QWidget* parent) : QMainWindow(parent) {
    m_modeStack = new Core::Internal::FancyTabWidget(this);
    // The stack is a child of the window but in no layout yet. Until initializeIde lays it out and
    // shows it, it stays hidden so that it does not lie over the empty central widget.
    m_modeStack->hide();
    m_coreImpl = new Core::ICore(this, this);
    // In the low-priority list the global context comes after what the focus and the high-priority
    // list contribute, see updateContext.
    m_lowPrioAdditionalContexts.add(Core::Id("Global Context"));
    registerObject(this);
    // The handler captures this, so the destructor has to take it back. While m_pages is empty,
    // before initializeIde, a message goes nowhere.
    setGlobalStatusHandler([this](const QString& text, int timeout) {
        for (OrvikPage* page : qAsConst(m_pages)) page->showStatusMessage(text, timeout);
    });
    m_actionManager = new Core::ActionManager(this);
    // The connection is kept for the destructor: destroying child widgets can still move the
    // focus, and updateFocusWidget would then run on members that are already gone.
    m_focusConnection =
        connect(qApp, &QApplication::focusChanged, this, &MainWindow::updateFocusWidget);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(central);
    resize(1280, 720);
}

// The outside callbacks are cut first, then the helpers go in the reverse of the order they were
// made: mode manager, action manager, core. Without a call of initializeIde m_modeManager is null,
// and deleting it does nothing.
MainWindow::~MainWindow() {
    setGlobalStatusHandler(nullptr);
    disconnect(m_focusConnection);
    delete m_modeManager;
    m_modeManager = nullptr;
    delete m_actionManager;
    m_actionManager = nullptr;
    delete m_coreImpl;
    m_coreImpl = nullptr;
}

void MainWindow::initializeIde() {
    PreferencesData::instance();
    CommandAction* bridge = CommandAction::instance();
    bridge->initialize();
    connect(bridge, &CommandAction::updateAllErrors, this, &MainWindow::updateOrvikPageErrorList);
    connect(bridge, &CommandAction::foundExistingRunFile, this, &MainWindow::addFileToActionList);
    connect(bridge, &CommandAction::workingDirChanged, this,
            [this](const QString& path) { setWorkingDirectory(path); });
    connect(bridge, &CommandAction::clearAllErrors, this, &MainWindow::clearOrvikPageErrorList);
    // Idle enables run and debug and disables stop; another mode does the reverse. The return to
    // idle is also the moment when the pages write out the errors collected during the run.
    connect(bridge, &CommandAction::modeChanged, this, [this](CommandAction::OrvikMode mode) {
        setRunActionsEnabled(mode == CommandAction::ModeIdle);
        if (mode == CommandAction::ModeIdle) flushPageErrors();
    });
    // A theme that is already set is kept; the default one just fills the gap.
    if (!Utils::applicationTheme())
        Utils::setApplicationTheme(Utils::ThemeEntry::createTheme(Core::Id("default")));

    m_modeManager = new Core::ModeManager(this, m_modeStack);
    // Connected before a mode is added or activated, so that the first activation below already
    // reaches onCurrentModeChanged and sets m_activePage.
    connect(m_modeManager, &Core::ModeManager::currentModeChanged, this,
            [this](Core::Id mode) { onCurrentModeChanged(mode); });
    auto* commandPage = new CommandPage(this);
    // The page has to be in m_pages before its mode is activated, since onCurrentModeChanged finds
    // the active page through pageForId.
    insertPage(Core::Id("Command"), commandPage);
    bridge->setConsole(commandPage->console());
    m_modeManager->addMode(new CommandMode(m_modeManager));
    // The makers run while the list is being walked, so a maker must not call addPageMaker:
    // growing the vector would invalidate the loop.
    for (const PageMaker& make : pageMakerList()) make(this, m_modeManager);
    Core::ModeManager::activateMode(Core::Id("Command"));

    // This widget takes the place of the empty one from the constructor, which QMainWindow
    // disposes of. Adding the stack to the layout also moves it under the new parent.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_modeStack);
    m_modeStack->show();
    setCentralWidget(central);

    // Each page reads its settings once the window stands, as the main
    // window's delayed pass has it; the editor mode shows when there is one.
    QTimer::singleShot(0, this, [this] {
        // The slot is called by name because OrvikPage is the only type known here. The direct
        // call means that the settings are read before the editor mode is activated below.
        for (OrvikPage* page : qAsConst(m_pages))
            QMetaObject::invokeMethod(page, "readSettings", Qt::DirectConnection);
        if (Core::ModeManager::modeForId(EditId)) Core::ModeManager::activateMode(EditId);
    });
}

void MainWindow::addPageMaker(PageMaker maker) {
    // An empty maker is dropped here; calling it in initializeIde would throw
    // std::bad_function_call.
    if (maker) pageMakerList().push_back(std::move(maker));
}

QString MainWindow::settingsKeyPrefix() {
    return Core::ICore::settingsKeyPrefix();
}

QSettings* MainWindow::createSettings() {
    return Core::ICore::createSettings();
}

OrvikPage* MainWindow::pageForId(Core::Id id) const {
    // The debug mode shares the editor's page: "Debug" is looked up as "Edit". An id without a
    // page gives null.
    if (id == DebugId) id = EditId;
    return m_pages.value(id, nullptr);
}

void MainWindow::onCurrentModeChanged(Core::Id mode) {
    // A mode without a page leaves the former page active, so the generic edit commands keep their
    // target.
    if (OrvikPage* page = pageForId(mode)) m_activePage = page;
    const int index = Core::ModeManager::indexOfMode(mode);
    if (index >= 0 && m_modeStack->currentIndex() != index) {
        // The stack merely follows the mode manager here, so its own signals are held back and the
        // index change is not announced as a new one.
        const QSignalBlocker blocker(m_modeStack);
        m_modeStack->setCurrentIndex(index);
    }
}

// ---- Contexts ---------------------------------------------------------------

Core::IContext* MainWindow::currentContextObject() const {
    // The front entry is the innermost context, since updateFocusWidget collects from the focus
    // widget outwards.
    return m_activeContext.isEmpty() ? nullptr : m_activeContext.front();
}

void MainWindow::addContextObject(Core::IContext* context) {
    // One context per widget: a second one for the same widget is ignored and the first stays.
    if (context && !m_contextWidgets.contains(context->widget()))
        m_contextWidgets.insert(context->widget(), context);
}

void MainWindow::removeContextObject(Core::IContext* context) {
    if (!context || !m_contextWidgets.contains(context->widget())) return;
    m_contextWidgets.remove(context->widget());
    // A context that is active must leave the active list too, or later updates would still read
    // it after its owner has deleted it.
    if (m_activeContext.removeAll(context) > 0) updateContextObject(m_activeContext);
}

void MainWindow::updateAdditionalContexts(const Core::Context& remove, const Core::Context& add,
                                          int priority) {
    // The ids are taken out of both lists, whatever the priority, before the new ones go in. An id
    // given in both remove and add thus moves to the target list.
    for (Core::Id id : remove)
        for (Core::Context* context : {&m_lowPrioAdditionalContexts, &m_highPrioAdditionalContexts})
            if (const int index = context->indexOf(id); index >= 0) context->removeAt(index);
    Core::Context& target =
        priority == Core::ICore::High ? m_highPrioAdditionalContexts : m_lowPrioAdditionalContexts;
    // Prepending puts the last id first: adding A and B to a list holding G gives B, A, G.
    for (Core::Id id : add)
        if (id.isValid() && !target.contains(id)) target.prepend(id);
    updateContext();
}

void MainWindow::updateFocusWidget(QWidget*, QWidget* now) {
    // An open menu takes the focus, but its entries are meant for the context that was active
    // before, so that context stays.
    if (qobject_cast<QMenuBar*>(now) || qobject_cast<QMenu*>(now)) return;
    QList<Core::IContext*> found;
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* p = focus; p; p = p->parentWidget())
        if (Core::IContext* context = m_contextWidgets.value(p, nullptr)) found.append(context);
    // With no context found, the old one is kept if the focus is not this window's own focus
    // widget, for example in another window or nowhere while the application is inactive.
    // Otherwise the context becomes empty.
    if (found.isEmpty() && focus != focusWidget()) return;
    updateContextObject(found);
}

void MainWindow::updateContextObject(const QList<Core::IContext*>& context) {
    // Sent while m_activeContext still holds the old contexts, so a receiver can see both.
    emit m_coreImpl->contextAboutToChange(context);
    m_activeContext = context;
    updateContext();
}

void MainWindow::updateContext() {
    // The order is the precedence: high-priority ids, then the active contexts from the inside
    // out, then low-priority ids. A duplicate keeps its first place: H, then E and G, then G again
    // gives H, E, G.
    Core::Context contexts = m_highPrioAdditionalContexts;
    for (Core::IContext* context : qAsConst(m_activeContext)) contexts.add(context->context());
    contexts.add(m_lowPrioAdditionalContexts);
    Core::Context unique;
    for (Core::Id id : contexts)
        if (!unique.contains(id)) unique.add(id);
    Core::ActionManager::setContext(unique);
    emit m_coreImpl->contextChanged(unique);
}

void MainWindow::raiseWindow() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

// ---- What every page gets -----------------------------------------------

void MainWindow::insertPage(Core::Id id, OrvikPage* page) {
    m_pages.insert(id, page);
    registerObject(page);
}

void MainWindow::flushPageErrors() {
    for (OrvikPage* page : qAsConst(m_pages)) page->flushErrorHtml();
}

void MainWindow::updateOrvikPageErrorList(formatted_error* record) {
    if (!record) return;
    // The error button of the active page alone is switched on, while the record goes to all
    // pages, so another page has it when it is shown later.
    if (m_activePage) m_activePage->errorBtnToggled(true, false);
    for (OrvikPage* page : qAsConst(m_pages)) page->appendError(*record);
}

void MainWindow::clearOrvikPageErrorList() {
    for (OrvikPage* page : qAsConst(m_pages)) {
        page->errorBtnToggled(page->errorButton()->isChecked(), false);
        page->clearErrorView();
    }
}

void MainWindow::setRunActionsEnabled(bool enabled) {
    for (OrvikPage* page : qAsConst(m_pages)) {
        page->setActionEnabled(OrvikPage::ActionRunMainFile, enabled);
        page->setActionEnabled(OrvikPage::ActionDebugMainFile, enabled);
        page->setActionEnabled(OrvikPage::ActionStopProgram, !enabled);
    }
}

// The walk of the modes, from the one after the given mode round to it,
// for the first whose page is docked.
Core::Id MainWindow::nextDockedPageId(Core::Id mode) const {
    if (!mode.isValid()) mode = Core::ModeManager::currentMode();
    if (!mode.isValid()) return Core::Id();
    Core::Id id = mode;
    // The test stands at the end so that the given mode is looked at too, as the last one: from B
    // among A, B, C the walk is C, A, B. It relies on nextModeId going round.
    do {
        id = Core::ModeManager::nextModeId(id);
        if (!id.isValid()) return Core::Id();
        if (OrvikPage* page = pageForId(id))
            if (page->innerWindow()->parentWidget() == page) return id;
    } while (id != mode);
    return Core::Id();
}

void MainWindow::findNextDockedPage(Core::Id startId) {
    const Core::Id next = nextDockedPageId(startId);
    if (next.isValid()) Core::ModeManager::activateMode(next);
}

void MainWindow::cycleNavTab(Core::Id id, bool next) {
    const Core::Id target =
        next ? Core::ModeManager::nextModeId(id) : Core::ModeManager::previousModeId(id);
    if (target.isValid()) Core::ModeManager::activateMode(target);
}

// The console stays in the command page: the stand-in moves it nowhere.
void MainWindow::setPGMActivePage() {}

void MainWindow::openFileAtLine(const QString& file, int line) {
    if (auto* editor = dynamic_cast<EditorPageAccess*>(registeredObjectNamed("EditorWindow")))
        editor->openAtLine(file, line);
}

void MainWindow::followWorkingDirectory(QObject* receiver,
                                        std::function<void(const QString&)> handler) {
    // The receiver is the connection's context, so the handler is dropped with it. It hears later
    // changes only; the present directory is not sent.
    connect(this, &MainWindow::currentWorkingDirectoryUpdated, receiver, std::move(handler));
}

void MainWindow::genericCut() {
    if (m_activePage) m_activePage->genericCut();
}
void MainWindow::genericCopy() {
    if (m_activePage) m_activePage->genericCopy();
}
void MainWindow::genericPaste() {
    if (m_activePage) m_activePage->genericPaste();
}
void MainWindow::genericUndo() {
    if (m_activePage) m_activePage->genericUndo();
}
void MainWindow::genericRedo() {
    if (m_activePage) m_activePage->genericRedo();
}
void MainWindow::genericPrint() {
    if (m_activePage) m_activePage->genericPrint();
}

// ---- Lists, the working directory, runs ------------------------------------

void MainWindow::addFileToActionList(const QString& filename) {
    const QString path = CommandAction::instance()->findSourceFile(filename);
    if (path.isEmpty()) return;
    // A known path moves to the front instead of being listed twice: adding b to a, b gives b, a.
    // The front entry is what running, debugging and editing use when no file is given.
    m_runList.removeAll(path);
    m_runList.prepend(path);
}

void MainWindow::addFileToRecentList(const QString& filename) {
    const QString path = nativeFilePath(filename);
    if (path.isEmpty()) return;
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
}

void MainWindow::setWorkingDirectory(const QString& requested) {
    const QString path = nativeFilePath(requested.trimmed());
    // A path that is empty, no directory, or refused by the process leaves the old directory in
    // place and sends no signal.
    if (path.isEmpty() || !QFileInfo(path).isDir() || !QDir::setCurrent(path)) return;
    m_workingDirectory = path;
    emit currentWorkingDirectoryUpdated(path);
}

// The run statement as the main window makes it: a path that holds the
// statement's own syntax is quoted.
QString MainWindow::runStatement(const QString& path) const {
    const bool plain = !path.contains(QRegularExpression(QStringLiteral("[,=;\"\\n\\r]"))) &&
                       path.trimmed() == path;
    if (plain) return QStringLiteral("run ") + path;
    QString quoted = path;
    // Backslashes are doubled before quotes are escaped; the other way round, the backslashes
    // added for the quotes would be doubled as well. The path a\b,c becomes run "a\\b,c", while
    // a\b without the comma stays as it is.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QStringLiteral("run \"") + quoted + QLatin1Char('"');
}

void MainWindow::runMainFile(const QString& filePath) {
    // An empty run list gives an empty string here, and then nothing runs.
    const QString file = filePath.isEmpty() ? m_runList.value(0) : filePath;
    if (!file.isEmpty()) CommandAction::instance()->executeCommand(runStatement(file), true, false);
}

// Goes on when the debugger stands at a break; otherwise the debugger page
// debugs the file, echoed as the main window echoes it.
void MainWindow::debugMainFile(const QString& filePath, bool echoCommand) {
    QObject* debugger = registeredObjectNamed("DebugPage");
    if (auto* dbg = dynamic_cast<EditorDebugger*>(debugger); dbg && dbg->isDebugging()) {
        QMetaObject::invokeMethod(debugger, "debugGo");
        return;
    }
    // A new debug run starts only from an idle engine; a busy one leaves the request without
    // effect.
    if (CommandAction::instance()->state() != CommandAction::ModeIdle) return;
    const QString file = nativeFilePath(filePath.isEmpty() ? m_runList.value(0) : filePath);
    if (file.isEmpty()) return;
    if (echoCommand)
        CommandAction::instance()->OrvikProgramOutput(QStringLiteral("debug %1\n").arg(file));
    if (debugger) QMetaObject::invokeMethod(debugger, "debugFile", Q_ARG(QString, file));
}

void MainWindow::editMainFile(const QString& filePath) {
    const QString file = filePath.isEmpty() ? m_runList.value(0) : filePath;
    if (file.isEmpty()) return;
    addFileToActionList(file);
    if (QObject* editor = registeredObjectNamed("EditorWindow"))
        QMetaObject::invokeMethod(editor, "open", Qt::DirectConnection, Q_ARG(QString, file),
                                  Q_ARG(bool, true));
}

void MainWindow::stopProgram() {
    // The flag is set before the interrupt is raised, so it already stands when the engine reacts.
    // The stop action goes off at once and comes back with the next change to a mode other than
    // idle.
    CommandAction::instance()->setFlags(CommandAction::FlagStopRequested);
    for (OrvikPage* page : qAsConst(m_pages))
        page->setActionEnabled(OrvikPage::ActionStopProgram, false);
    raise_global_interrupt();
    if (auto* debugger = dynamic_cast<EditorDebugger*>(registeredObjectNamed("DebugPage")))
        debugger->stopDebugging();
}
