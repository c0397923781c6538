/*
 * Runs the source editor page: document windows in tabs, the docks around them, the status labels,
 * and the links to the debugger and the file search. The constructor builds the interface and the
 * commands, and leaves reading the stored settings to a timer. A file from disk goes through open,
 * where createDocument connects an empty window and adds its tab before the text is loaded;
 * setActiveWidget then points the labels, markers, function browser and project view at the window
 * to be shown. Files are matched by documentKey, not by their spelling. The debugger may be
 * absent, so it is looked up at each use and tested for null.
 */
#include "editorpage/editorwindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSignalMapper>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QShortcut>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QVBoxLayout>

#include "common/idehelpers.h"
#include "editor/editordebugger.h"
#include "editor/sourcedocument.h"
#include "editor/sourcenav.h"
#include "editor/sourcewindow.h"
#include "editorpage/picturewindow.h"
#include "engine/commandaction.h"
#include "framework/utils/widgets.h"
#include "pages/documentstate.h"
#include "pages/editorpagehost.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovtabwidget.h"
#include "preferences/preferencesdata.h"
#include "profiler/profilerwidget.h"
#include "projectview/ovlibutil.h"
#include "projectview/projectview.h"
#include "projectview/projectviewfilter.h"
#include "qxtlogger.h"
#include "search/sourcebrowser.h"

namespace {

// Kept in a function-local static so that the maker can be set before a page exists. The page's
// constructor reads it through createDebugPage, so a maker set later does not reach a page already
// built.
EditorWindow::DebugPageMaker& debugPageMaker() {
    static EditorWindow::DebugPageMaker maker;
    return maker;
}

// The key under which an open file is compared: the canonical path of a
// file that exists, so that a link or another spelling of one file finds
// its window, else the cleaned native path.
QString documentKey(const QString& path) {
    const QString native = nativeFilePath(path);
    // An empty path keeps an empty key. Untitled windows share that key, and findDocument refuses
    // to search for it, so one unnamed document is not taken for another.
    if (native.isEmpty()) return native;
    const QFileInfo info(native);
    const QString canonical = info.exists() ? info.canonicalFilePath() : QString();
    return canonical.isEmpty() ? native : canonical;
}

QString documentPath(const SourceWindow* window) {
    if (!window || !window->primaryDocument()) return QString();
    return window->primaryDocument()->filePath().toString();
}

} // namespace

// The search-in-files object reaches the open documents through this.
class EditorWindow::SearchAccess : public SearchEditorAccess {
  public:
    explicit SearchAccess(EditorWindow* page) : m_page(page) {}
    QStringList openFilePaths() const override { return m_page->openFilePaths(); }
    QsciScintilla* findSourceDocument(const QString& path) const override {
        return m_page->findSourceDocument(path);
    }
    QsciScintilla* setActiveFile(const QString& path) override {
        return m_page->setActiveFile(path);
    }
    QsciScintilla* open(const QString& path, bool changeFocus) override {
        SourceWindow* window = m_page->open(path, changeFocus);
        return window ? window->activeDocument() : nullptr;
    }
    QsciScintilla* activeDocument() const override { return m_page->activeDocument(false); }
    void gotoActiveLine(int line) override {
        if (SourceDocument* view = m_page->activeDocument(false)) view->gotoLine(line);
    }
    bool save(QsciScintilla* document) override {
        auto* source = qobject_cast<SourceDocument*>(document);
        return source && source->save();
    }

  private:
    // Not owned here: the page makes this object in setupUi and deletes it in its own destructor,
    // so the pointer outlives its uses.
    EditorWindow* m_page;
};

void EditorWindow::setDebugPageMaker(DebugPageMaker maker) {
    debugPageMaker() = std::move(maker);
}

EditorWindow* EditorWindow::createAndRegister(QMainWindow* window) {
    auto* page = new EditorWindow(window);
    // With a main window that does not implement EditorPageHost the page is still built and
    // returned, but it is not inserted under the Edit mode.
    if (EditorPageHost* host = page->editorHost()) host->insertPage(Core::Id("Edit"), page);
    return page;
}

EditorWindow::EditorWindow(QMainWindow* parent)
    : TabbedPage(parent), bookmarks(SourceDocument::BookmarkMarker) {
    // The session's entries are stored through their stream operators,
    // which must be known before the first read or write.
    registerDocumentState();
    // This must come before the connections below: it sets libUtil, which the library menu's
    // connection uses as its receiver.
    setupUi();
    connect(this, &TabbedPage::childTabChanged, this, &EditorWindow::handleChildTabChanged);
    connect(this, &OrvikPage::requestLineMarker, this, &EditorWindow::addLineMarker);

    libraryMenuMapper = new QSignalMapper(this);
    connect(libraryMenuMapper, &QSignalMapper::mappedString, libUtil,
            [this](const QString& lib) { libUtil->requestContextMenu(lib); });

    editorFont = PreferencesData::instance().editorFont();

    struct Key {
        QKeySequence keys;
        Qt::ShortcutContext context;
        void (EditorWindow::*slot)();
    };
    // The page's commands with keys are actions of the inner window, named
    // so that tests find them; the key belongs to the action alone, so that
    // no second shortcut makes it ambiguous.
    struct Command {
        const char* name;
        QString text;
        QKeySequence keys;
        void (EditorWindow::*slot)();
    };
    const Command commands[] = {
        {"runCurrentFileAction", tr("&Run Current File"), QKeySequence(tr("Ctrl+R")),
         &EditorWindow::runActiveFile},
        {"debugCurrentFileAction", tr("De&bug Current File"), QKeySequence(tr("Ctrl+D")),
         &EditorWindow::debugActiveFile},
        {"profileCurrentFileAction", tr("P&rofile Current File"),
         QKeySequence(int(Qt::CTRL) | int(Qt::SHIFT) | int(Qt::Key_R)),
         &EditorWindow::profileActiveFile},
        {"blockCommentAction", tr("Toggle Block &Comment"), QKeySequence(tr("Ctrl+/")),
         &EditorWindow::blockCommentActiveDoc},
        {"formatAction", tr("&Indent Lines"), QKeySequence(tr("Ctrl+I")),
         &EditorWindow::formatActiveDoc},
        {"nextBookmarkAction", tr("&Next Bookmark"), QKeySequence(tr("F2")),
         &EditorWindow::cycleActiveDocBookmarks},
        {"addBookmarkAction", tr("&Add Bookmark..."), QKeySequence(),
         &EditorWindow::addNewBookmarkItem},
    };
    for (const Command& command : commands) {
        auto* action = new QAction(command.text, this);
        action->setObjectName(QLatin1String(command.name));
        action->setShortcut(command.keys);
        // The page owns the action, but it is the inner window that carries it. With this context
        // the key works while the top-level window holding the inner window is active, whether
        // that is the main window or a floating one.
        action->setShortcutContext(Qt::WindowShortcut);
        innerWindow()->addAction(action);
        connect(action, &QAction::triggered, this, command.slot);
    }
    const Key keys[] = {
        {QKeySequence(tr("%1+Left").arg(QStringLiteral("Alt"))), Qt::ApplicationShortcut,
         &EditorWindow::altNavBack},
        {QKeySequence(tr("%1+Right").arg(QStringLiteral("Alt"))), Qt::ApplicationShortcut,
         &EditorWindow::altNavForward},
    };
    for (const Key& key : keys) {
        // These two keys reach further than the actions above: with the application context they
        // work from whichever window of the program is active.
        auto* shortcut = new QShortcut(key.keys, innerWindow());
        shortcut->setContext(key.context);
        connect(shortcut, &QShortcut::activated, this, key.slot);
    }

    connect(qApp, &QCoreApplication::aboutToQuit, this, &EditorWindow::writeCustomSettings);
    // Pending events, except keys and mouse, are handled before the constructor returns. The
    // settings are read from the event loop at least 100 ms later; the timer is bound to this
    // page, so nothing is called if the page is gone by then.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QTimer::singleShot(100, this, &EditorWindow::readCustomSettings);
}

EditorWindow::~EditorWindow() {
    // The browser is a shared instance and may hold another access object by now, so it is reset
    // only while it still holds this page's. That happens before the delete below, or the browser
    // would keep a dangling pointer.
    if (sourceBrowser && sourceBrowser->editorAccess() == searchAccess)
        sourceBrowser->setEditorAccess(nullptr);
    delete searchAccess;
    delete debugPage.data();
    qDeleteAll(history);
}

void EditorWindow::setupUi() {
    OPMainWindow* inner = innerWindow();
    inner->setTabPosition(Qt::TopDockWidgetArea | Qt::RightDockWidgetArea, QTabWidget::North);
    setPageName(tr("Source Editor"));
    EditorPageHost* host = editorHost();
    if (host)
        connect(this, &EditorWindow::openingFile, mainWindow(),
                [host](const QString& path) { host->addFileToRecentList(path); });

    sourceBrowser = &SourceBrowser::instance();
    searchAccess = new SearchAccess(this);
    sourceBrowser->setEditorAccess(searchAccess);
    auto* browserDock = new OVDockWidget(tr("Source Browser"), inner);
    browserDock->setObjectName(QStringLiteral("srcBrowserDock"));
    browserDock->setWidget(sourceBrowser->window());
    browserDock->hide();
    connect(sourceBrowser, &SourceBrowser::statusChanged, this,
            [this](const QString& msg) { updateStatus(msg); });
    connect(sourceBrowser, &SourceBrowser::statusLabelOneChanged, this,
            &EditorWindow::updateStatusLabelOne);
    connect(sourceBrowser, &SourceBrowser::statusLabelTwoChanged, this,
            &EditorWindow::updateStatusLabelTwo);
    inner->addDockWidget(Qt::BottomDockWidgetArea, browserDock);

    projectDock = new OVDockWidget(tr("Project Folders"), inner);
    projectDock->setObjectName(QStringLiteral("dirExpDock"));
    projectView = new ProjectView;
    auto* projectHolder = new QWidget;
    auto* projectLayout = new QVBoxLayout(projectHolder);
    projectLayout->setContentsMargins(0, 0, 0, 0);
    projectLayout->addWidget(projectView);
    // The view may have no filter; if it has one, it goes into the same holder and stands below
    // the view in the dock.
    if (projectView->locateFilter()) projectLayout->addWidget(projectView->locateFilter());
    projectDock->setWidget(projectHolder);
    connect(projectView, &ProjectView::requestFileOpen, this,
            [this](const QString& file) { open(file); });
    connect(projectView, &ProjectView::fileRenamed, this, &EditorWindow::handleFileRenamed);
    connect(projectView, &ProjectView::fileDeleted, this, &EditorWindow::handleFileDeleted);
    connect(projectView, &ProjectView::directoriesChanged, this,
            &EditorWindow::handleProjectViewChanged);
    // The main window serves these requests, so they are connected only when it is a host. The
    // lambdas copy the host pointer and name the main window as context, so the connections end
    // together with the object they call.
    if (host) {
        connect(projectView, &ProjectView::requestFileRun, mainWindow(),
                [host](const QString& file) { host->runMainFile(file); });
        connect(projectView, &ProjectView::requestFileAddToRunList, mainWindow(),
                [host](const QString& file) { host->addFileToActionList(file); });
        connect(projectView, &ProjectView::requestSetWorkingDirectory, mainWindow(),
                [host](const QString& path) { host->setWorkingDirectory(path); });
    }

    cursorLabel = new QLabel(tr("Ln 1, Col 1"));
    encodingLabel = new Utils::FixedSizeClickLabel;
    procLabel = new QLabel;
    procLabel->setMinimumWidth(100);
    const QString labelStyle = QStringLiteral("QLabel { font-family: '%1'; font-size: inherit; }")
                                   .arg(PreferencesData::defaultEditorFont(10).family());
    // The casts give the braced list a single element type: encodingLabel is of a class derived
    // from QLabel, and a list of mixed pointer types would not compile.
    for (QLabel* label :
         {static_cast<QLabel*>(cursorLabel), static_cast<QLabel*>(encodingLabel), procLabel}) {
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setStyleSheet(labelStyle);
    }
    connect(encodingLabel, &Utils::FixedSizeClickLabel::clicked, this,
            &EditorWindow::selectEncoding);
    statusBar = inner->statusBar();
    // The indices fix the order from left to right: procedure, caret position, encoding.
    statusBar->insertPermanentWidget(0, procLabel);
    statusBar->insertPermanentWidget(1, cursorLabel);
    statusBar->insertPermanentWidget(2, encodingLabel);

    setupBookmarks();
    libUtil = OVLibUtil::instance();
    setupLibraryTool();
    // Both docks are found by object name, so the set-up calls above must already have made them
    // as descendants of this page. Changing either name where the dock is made breaks the lookup
    // here.
    auto* libraryDock = findChild<OVDockWidget*>(QStringLiteral("srcDock"));
    auto* bookmarkDock = findChild<OVDockWidget*>(QStringLiteral("srcBookmarkDock"));
    inner->addDockWidget(Qt::LeftDockWidgetArea, projectDock);
    inner->addDockWidget(Qt::LeftDockWidgetArea, libraryDock);
    inner->addDockWidget(Qt::LeftDockWidgetArea, bookmarkDock);
    // Tabbing both docks onto the project dock stacks the three in one place. Raising the project
    // dock then decides which tab is in front, whatever the order in which they were stacked.
    inner->tabifyDockWidget(projectDock, libraryDock);
    inner->tabifyDockWidget(projectDock, bookmarkDock);
    projectDock->raise();
    bookmarkDock->hide();

    setupProfiler();
    updateLibraryPaths();
    createDebugPage();
}

// Makes the optional debugger page. Without a maker, or when the maker returns null, debugPage
// stays null, debugger() answers null and the editor page goes on without it.
void EditorWindow::createDebugPage() {
    const DebugPageMaker& maker = debugPageMaker();
    if (!maker) return;
    debugPage = maker(this, innerWindow());
    if (!debugPage) return;
    QObject* page = debugPage.data();
    const QMetaObject* meta = page->metaObject();
    // The page's class is unknown here, so its signals are looked up by their normalized
    // signatures first. A page that lacks one is left unconnected, where a string-based connection
    // to a missing signal would print a warning at run time.
    if (meta->indexOfSignal("clearBreakpoints()") >= 0)
        connect(page, SIGNAL(clearBreakpoints()), this, SLOT(clearAllDocBreakpoints()));
    // The debugger page stands above this one and is known by its meta-object
    // alone: the file it debugs joins the run list through the slot that
    // implements the host's addFileToActionList.
    if (meta->indexOfSignal("startedDebugging(QString)") >= 0 && editorHost())
        connect(page, SIGNAL(startedDebugging(QString)), mainWindow(),
                SLOT(addFileToActionList(QString)));
    // When a tab closes, the debugger drops its current document only if that is the primary
    // document of this very window. Closing some other file during a debugging session leaves the
    // debugger's document alone.
    connect(this, &TabbedPage::tabClosed, this, [this](QWidget* widget) {
        EditorDebugger* dbg = debugger();
        auto* window = qobject_cast<SourceWindow*>(widget);
        if (window) dropUnsavedDocumentMarks(window);
        if (dbg && window && window->primaryDocument() &&
            dbg->currentDocument() == window->primaryDocument())
            dbg->forgetDocument(window->primaryDocument());
    });
    registerObject(page);
}

// Null without a debug page, and also when the page does not implement EditorDebugger; callers
// have to test the result.
EditorDebugger* EditorWindow::debugger() const {
    return dynamic_cast<EditorDebugger*>(debugPage.data());
}

// Document windows.

QList<SourceWindow*> EditorWindow::allSourceWindows() const {
    // Walks the groups in order and the tabs of each from first to last, passing over tabs that
    // hold another kind of widget. The list is built anew for each call, so it reflects the tabs
    // as they are now.
    QList<SourceWindow*> windows;
    for (OVTabWidget* group : tabGroups())
        for (int i = 0; i < group->count(); ++i)
            if (auto* window = qobject_cast<SourceWindow*>(group->widget(i))) windows << window;
    return windows;
}

SourceWindow* EditorWindow::findDocument(const QString& path) const {
    const QString native = nativeFilePath(path);
    qxtLog->debug(QStringLiteral("EditorWindow::findDocument: Looking for file ") + native);
    const QString key = documentKey(native);
    // The key of each open window is worked out during the search, so the match follows files that
    // were created, renamed or removed since they were opened. A link to an open file therefore
    // finds the window of its target.
    if (!key.isEmpty()) {
        for (SourceWindow* window : allSourceWindows())
            if (documentKey(documentPath(window)) == key) return window;
    }
    qxtLog->debug(QStringLiteral("EditorWindow::findDocument: Did not find file"));
    return nullptr;
}

SourceDocument* EditorWindow::findSourceDocument(const QString& path) const {
    SourceWindow* window = findDocument(path);
    return window ? window->primaryDocument() : nullptr;
}

// With primary set this gives the window's primary document, the one used for paths, saving and
// the debugger; otherwise it gives the view in use, the one to focus or to move the caret in. It
// is null when the active tab is not a source window.
SourceDocument* EditorWindow::activeDocument(bool primary) const {
    auto* window = qobject_cast<SourceWindow*>(activeWidget());
    if (!window) return nullptr;
    return primary ? window->primaryDocument() : window->activeDocument();
}

QString EditorWindow::activeDocumentPath() const {
    SourceDocument* document = activeDocument(true);
    return document ? document->filePath().toString() : QString();
}

bool EditorWindow::hasActiveDocument() const {
    return activeDocument(true) != nullptr;
}

// Builds an empty window with its connections and settings and adds the tab last. The caller fills
// it afterwards with loadFile or newFile, so filePathChanged is already connected when the
// document gets its name, and followDocumentName hears of it.
SourceWindow* EditorWindow::createDocument() {
    auto* window = new SourceWindow;
    connect(window, &SourceWindow::requestBreakpoints, this, &EditorWindow::displayBreakpoints);
    connect(window, &SourceWindow::requestBookmarks, this, &EditorWindow::displayBookmarks);
    connect(window, &SourceWindow::cursorPositionChanged, this,
            &EditorWindow::appendCursorPosition);
    // A window's procedure and caret reach the labels only while it is the
    // one shown: a procedure list that arrives late for a tab in the
    // background would otherwise name a procedure of another file.
    connect(window, &SourceWindow::updateCurrentProc, this, [this, window](const QString& name) {
        if (activeWidget() == window) updateStatusLabelThree(name);
    });
    connect(window, &SourceWindow::functionBrowserUpdate, this,
            &EditorWindow::checkFunctionBrowserUpdate);
    connect(window, &SourceWindow::functionBrowserSortingChanged, this,
            &EditorWindow::updateFunctionBrowserSorting);
    connect(window, &SourceWindow::receivingFocus, this,
            [this, window] { setActiveWidget(window); });
    window->setEditorFont(editorFont);
    window->setFunctionBrowserSorting(sortFunctionBrowser);
    watchFileReads(window);
    connect(window->primaryDocument(), &SourceDocument::filePathChanged, this,
            [this, window](const Utils::FileName& oldName, const Utils::FileName& newName) {
                followDocumentName(window, oldName.toString(), newName.toString());
                // The tab became current before its file was read (or the
                // file was saved under a new name): the run tips name it now.
                if (activeWidget() == window)
                    if (EditorPageHost* host = editorHost()) host->updateRunDebugTooltips();
            });
    // Settings and signals are given to every view of the window, not just the primary one, since
    // typing, margin clicks and caret moves arrive at whichever view the user works in.
    for (SourceDocument* view : window->views()) {
        applyDocumentSettings(view);
        connect(view, &SourceDocument::customLexerAdded, this,
                &EditorWindow::reapplyDocumentSettings);
        connect(view, &SourceDocument::requestCtrlF1, this, &EditorWindow::handleCtrlF1);
        connect(view, &QsciScintilla::cursorPositionChanged, this,
                [this, window](int line, int index) {
                    if (activeWidget() == window) setCursorPositionLabel(line, index);
                });
        connect(view, &SourceDocument::requestDelete, this, &TabbedPage::closeSpecificWindow);
        connect(view, &SourceDocument::changeWindowTitle, this, &EditorWindow::changeTabTitleText);
        connect(view, &QsciScintilla::modificationChanged, this, &EditorWindow::documentModified);
        connect(view, &SourceDocument::breakpointRequested, this,
                &EditorWindow::handleDocMarginClicked);
        connect(view, &SourceDocument::bookmarkRequested, this,
                &EditorWindow::handleDocMarginModClicked);
        // Both signals can mean that markers sit on other lines than before: the first when the
        // number of lines changes, the second when a change of many lines has put its markers
        // back. Listening to the first alone could leave the folded positions on record.
        connect(view, &QsciScintilla::linesChanged, this, &EditorWindow::updateDocumentMarkers);
        connect(view, &AbstractQsciScintilla::lineMarksRestored, this,
                &EditorWindow::updateDocumentMarkers);
    }
    addTab(window);
    return window;
}

// Reads the preferences on each call, so running it again on an open view applies the current
// values. reapplyDocumentSettings depends on that after a view has been given a custom lexer.
void EditorWindow::applyDocumentSettings(SourceDocument* view) {
    const PreferencesData& prefs = PreferencesData::instance();
    using P = PreferencesData;
    view->setAutoIndent(prefs.boolValue(P::SrcAutoIndent));
    view->setMarginLineNumbers(2, prefs.boolValue(P::SrcLineNumbers));
    view->setTabWidth(prefs.value(P::SrcTabSize).toInt());
    view->setAutoCompletionThreshold(prefs.value(P::SrcAutocompleteThreshold).toInt());
    view->setCaretLineBackgroundColor(QColor(prefs.stringValue(P::SrcColorCurrentLine)));
    view->setCaretLineVisible(prefs.boolValue(P::SrcLineHighlight));
    view->resizeMargin();
    view->applyPreferences();
}

void EditorWindow::reapplyDocumentSettings() {
    // The view is taken from the sender, so this has to run as a slot of a view's signal; called
    // directly from outside a slot it finds no sender and does nothing. The editor font is set
    // separately because applyDocumentSettings does not pass it on.
    auto* view = qobject_cast<SourceDocument*>(sender());
    if (!view) return;
    applyDocumentSettings(view);
    view->setEditorFont(editorFont);
}

// Opening.

bool EditorWindow::isPageInUse() const {
    const bool active = editorHost()->activePage() == this;
    if (innerWindow()->parentWidget() == this) return active;
    return active != innerWindow()->isActiveWindow();
}

QString EditorWindow::openDialogDirectory() const {
    const int behaviour =
        PreferencesData::instance().value(PreferencesData::SrcFileOpenBehavior).toInt();
    // Value 1 starts the dialog in the working directory, and values other than 0 and 1 name no
    // directory. Value 0 follows the active file: with /src/a/b.txt active and the page in use the
    // result is /src/a, otherwise it is the folder of the last file loaded.
    if (behaviour == 1) return QDir::currentPath();
    if (behaviour != 0) return QString();
    const QString active = activeDocumentPath();
    if (!active.isEmpty() && isPageInUse()) return QFileInfo(active).absolutePath();
    return lastDirectory;
}

SourceWindow* EditorWindow::open(const QString& fName, bool focusChange) {
    // An empty name becomes an empty list, which makes the list version ask with a file dialog. A
    // list holding one empty string would instead be skipped without a question.
    return open(fName.isEmpty() ? QStringList() : QStringList{fName}, focusChange);
}

// Returns the window of the first file, in list order, that was loaded or was already open; null
// when the dialog is cancelled or no file ended up in a tab. Pictures are shown in their own
// window and do not count: for a picture followed by two texts the result is the first text's
// window.
SourceWindow* EditorWindow::open(const QStringList& fList, bool focusChange) {
    QStringList names = fList;
    if (names.isEmpty()) {
        names =
            QFileDialog::getOpenFileNames(innerWindow(), tr("Open File(s)"), openDialogDirectory());
        if (names.isEmpty()) return nullptr;
    }
    // A snapshot: events processed while loading may open or close tabs.
    QHash<QString, QPointer<SourceWindow>> byPath;
    for (SourceWindow* window : allSourceWindows())
        byPath.insert(documentKey(documentPath(window)), window);

    SourceWindow* first = nullptr;
    for (const QString& name : qAsConst(names)) {
        const QString path = nativeFilePath(name);
        if (path.isEmpty() || !QFileInfo(path).isFile()) continue;
        if (PictureWindow::isPicture(path)) {
            PictureWindow::showFile(path, innerWindow());
            continue;
        }
        const QString key = documentKey(path);
        // The map holds guarded pointers, so a window destroyed while events were processed reads
        // as null here and its file is loaded afresh.
        if (SourceWindow* existing = byPath.value(key)) {
            if (focusChange) setActiveDocumentFocus(existing);
            // Calls the base version on purpose: this class's own setActiveWidget, with its reload
            // check and the update of the panes, is called after the loop for the first window
            // alone.
            TabbedPage::setActiveWidget(existing);
            existing->raise();
            if (!first) first = existing;
            continue;
        }
        SourceWindow* window = createDocument();
        if (!window->primaryDocument()->loadFile(path)) {
            // The tab already exists when reading fails, so the window has to be closed again. The
            // document is taken out of readingDocuments first, while the window still holds it.
            readingDocuments.remove(window->primaryDocument());
            closeSpecificWindow(window);
            continue;
        }
        updateStatus(tr("File Loaded"), 2000);
        emit openingFile(path);
        if (focusChange) setActiveDocumentFocus(window);
        markupFile(window);
        lastDirectory = QFileInfo(path).absolutePath();
        // Recording the new window catches a repeat later in the same list: a second spelling of
        // this file has the same key and activates this window, with no second tab.
        byPath.insert(key, window);
        if (!first) first = window;
        // Lets the window just loaded be painted before the next file is read. Slots run here too,
        // so the set of tabs can change between two files.
        QCoreApplication::processEvents();
    }
    if (first) setActiveWidget(first);
    return first;
}

void EditorWindow::newFile(const QString& filePath) {
    SourceWindow* window = createDocument();
    window->primaryDocument()->newFile(filePath);
    setActiveDocumentFocus(window);
    window->show();
    activatePageMode();
}

EditorPageHost* EditorWindow::editorHost() const {
    return dynamic_cast<EditorPageHost*>(mainWindow());
}

void EditorWindow::newDocumentWithText(const QString& text) {
    newFile(QString());
    // newFile has just brought its own window to the front, so the active view belongs to the new
    // document.
    if (SourceDocument* document = activeDocument(false)) document->setText(text);
}

// Saving.

bool EditorWindow::saveActiveFile() {
    // Saving goes through the primary document whichever view has the focus. False means that
    // there was no document or that save() reported failure, and the status line then stays as it
    // was.
    SourceDocument* document = activeDocument(true);
    if (!document || !document->save()) return false;
    updateStatus(tr("Saved file ") + document->filePath().toString(), 2000);
    return true;
}

void EditorWindow::saveAs() {
    SourceDocument* document = activeDocument(true);
    if (!document || !document->saveAs()) return;
    updateStatus(tr("Saved file ") + document->filePath().toString(), 2000);
}

void EditorWindow::saveAllDocuments() {
    for (SourceWindow* window : allSourceWindows()) window->primaryDocument()->save();
}

bool EditorWindow::maybeSaveAll() {
    for (SourceWindow* window : allSourceWindows()) {
        SourceDocument* document = window->primaryDocument();
        if (!document->isModified()) continue;
        // The tab is brought to the front so that the user sees the document the question is
        // about. The first refusal ends the loop: later documents are not asked about, and those
        // saved before it stay saved.
        const auto [group, index] = findTabGroup(window);
        if (group) group->setCurrentIndex(index);
        if (!document->maybeSave()) return false;
    }
    return true;
}

bool EditorWindow::closeAllDocuments() {
    if (!maybeSaveAll()) return false;
    // Every document was saved or given up, so nothing asks again. The
    // tabs stay until the program ends: the session stored when the
    // application quits lists them.
    for (SourceWindow* window : allSourceWindows())
        for (SourceDocument* view : window->views()) view->setModified(false);
    return true;
}

QStringList EditorWindow::openFilePaths() const {
    QStringList paths;
    for (SourceWindow* window : allSourceWindows()) {
        const QString path = documentPath(window);
        // Leaves out untitled documents and those whose file no longer exists on disk, so each
        // path returned named a file when it was checked.
        if (!path.isEmpty() && QFileInfo(path).isFile()) paths << path;
    }
    return paths;
}

// Closing.

bool EditorWindow::canCloseWidget(QWidget* widget) {
    auto* window = qobject_cast<SourceWindow*>(widget);
    if (window && window->primaryDocument() && !window->primaryDocument()->maybeSave())
        return false;
    const QList<OVTabWidget*> groups = tabGroups();
    // This runs before the tab is removed, so the last tab still counts: one group with one tab
    // means that nothing will be left. The labels are then blanked, as no caret will follow to
    // update them.
    if (groups.isEmpty() || (groups.size() == 1 && groups.first()->count() == 1)) {
        cursorLabel->setText(QStringLiteral("---"));
        encodingLabel->setText(QStringLiteral("---"));
    }
    return true;
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    // The page refuses to close while it has an active tab and accepts once there is none.
    if (activeWidget())
        event->ignore();
    else
        event->accept();
}

void EditorWindow::handleFileDeleted(const QString&) {
    // The window keeps the text; its next activation offers to close it.
}

void EditorWindow::handleFileRenamed(const QString& oldFile, const QString& newFile) {
    SourceWindow* window = findDocument(oldFile);
    if (!window) return;
    SourceDocument* document = window->primaryDocument();
    // The old path has to be read before loadFile, which gives the document its new name;
    // bookmarks and breakpoints are still recorded under the old one.
    const QString oldPath = document->filePath().toString();
    if (!document->loadFile(newFile)) readingDocuments.remove(document);
    const QString resolved = CommandAction::instance()->findSourceFile(newFile);
    // Bookmarks move to the path that findSourceFile resolves, breakpoints to the new name as
    // given. Both records are renamed before the window's markers are displayed again, since the
    // window goes by its new name from here on.
    if (!resolved.isEmpty()) bookmarks.renameFile(oldPath, resolved);
    if (EditorDebugger* dbg = debugger()) dbg->renameBreakpointFile(oldPath, newFile);
    displayBookmarks(window);
    displayBreakpoints(window);
}

void EditorWindow::refreshOpenFile(const QString& file) {
    if (SourceWindow* window = findDocument(file)) window->primaryDocument()->refreshFromDisk();
}

// The active window.

void EditorWindow::setActiveWidget(QWidget* tabWidget) {
    // A null argument stands for the sender, so the method also serves as a slot for signals that
    // carry no window. Anything but a source window with a primary document is ignored.
    auto* window = qobject_cast<SourceWindow*>(tabWidget ? tabWidget : sender());
    if (!window || !window->primaryDocument()) return;
    SourceDocument* document = window->primaryDocument();
    sourceBrowser->setDirectoryChoicePaths(SourceBrowser::CurrentFileChoice,
                                           document->filePath().toString());
    // A false result ends the activation: the markers and panes below are not updated for this
    // window. With its signals blocked, receivingFocus among them, the window cannot start another
    // activation and repeat the check.
    if (!document->checkReload()) {
        window->blockSignals(true);
        document->blockSignals(true);
        return;
    }
    displayBookmarks(window);
    displayBreakpoints(window);
    setFunctionBrowserWidget(window);
    if (projectView->syncWithEditor()) projectView->selectItem(document->filePath().toString());
    // This has to precede showActivePosition: the handler connected in createDocument drops a
    // procedure name coming from a window that is not activeWidget().
    TabbedPage::setActiveWidget(window);
    updateTextCodecLabel(window);
    showActivePosition(window);
    // A document made active by focus (another group's tab) or by an open
    // changes what Run and Edit Main File name as much as a tab switch.
    if (EditorPageHost* host = editorHost()) host->updateRunDebugTooltips();
}

// The cursor and procedure labels of the window now shown: its caret has
// not moved, so no view announces it.
void EditorWindow::showActivePosition(SourceWindow* window) {
    SourceDocument* view = window ? window->activeDocument() : nullptr;
    if (!view) return;
    int line = 0, index = 0;
    view->getCursorPosition(&line, &index);
    setCursorPositionLabel(line, index);
    window->updateFunctionDisplay();
}

void EditorWindow::setActiveDocumentFocus(QWidget* widget) {
    auto* window = qobject_cast<SourceWindow*>(widget);
    if (!window) return;
    const auto [group, index] = findTabGroup(window);
    // The tab comes to the front before the view gets the focus, because a widget on a hidden tab
    // does not receive the keyboard until it is shown.
    if (group) group->setCurrentIndex(index);
    setFunctionBrowserWidget(window);
    activatePageMode();
    if (window->activeDocument()) window->activeDocument()->setFocus();
}

SourceDocument* EditorWindow::setActiveFile(const QString& filename) {
    // Works on open files only: for a file without a window it returns null and opens nothing.
    // Otherwise the result is the view in use, already focused, so the caller can go on to place
    // the caret in it.
    SourceWindow* window = findDocument(nativeFilePath(filename));
    if (!window) return nullptr;
    const auto [group, index] = findTabGroup(window);
    if (group) group->setCurrentIndex(index);
    setActiveWidget(window);
    window->setFocus();
    SourceDocument* view = window->activeDocument();
    if (view) view->setFocus();
    return view;
}

// Does the light part of a tab switch. The reload check and the markers are left to
// setActiveWidget, which runs when the window reports receivingFocus. A tab that is not a source
// window leaves the function browser as it was.
void EditorWindow::handleChildTabChanged(OVTabWidget*, int) {
    if (auto* window = qobject_cast<SourceWindow*>(activeWidget()))
        setFunctionBrowserWidget(window);
    appendActiveWinPosition();
    editorHost()->updateRunDebugTooltips();
    updateTextCodecLabel();
}

// Titles.

void EditorWindow::changeTabTitleText(const QString& text) {
    // The title belongs to the document that sent the signal, which may be in a background tab, so
    // the window is found through the sender and not through the active tab.
    auto* document = qobject_cast<SourceDocument*>(sender());
    SourceWindow* window = document ? document->sourceWindow() : nullptr;
    if (!window) return;
    const QString path = document->filePath().toString();
    QString tip = CommandAction::instance()->findSourceFile(path);
    if (tip.isEmpty()) tip = path;
    window->setWindowTitle(text);
    // The document names itself with the modified marker; a file that was
    // just read is not modified, and no later signal would take it away.
    QString title = text;
    // For example, "main.x*" from an unmodified document becomes the tab text "main.x"; a modified
    // document keeps its star.
    if (title.endsWith(QLatin1Char('*')) && !document->isModified()) title.chop(1);
    setTabText(window, title);
    const auto [group, index] = findTabGroup(window);
    if (group) group->setTabToolTip(index, tip);
}

void EditorWindow::documentModified(bool modified) {
    auto* document = qobject_cast<SourceDocument*>(sender());
    SourceWindow* window = document ? document->sourceWindow() : nullptr;
    if (!window) return;
    updateTextCodecLabel(window);
    // A window without a path, such as a new untitled one, does not get its tab marked; the
    // encoding label is refreshed in either case.
    if (!window->primaryDocument()->filePath().toString().isEmpty())
        setTabModified(window, modified);
}

void EditorWindow::connectPages() {
    OrvikPage::connectPages();
    // The other pages are found by object name and connected by signature, because their classes
    // are not known here. A page that is not registered is skipped, so this has to run after the
    // pages have been registered.
    if (QObject* data = registeredObjectNamed("MatrixEditor")) {
        connect(projectView, SIGNAL(requestFileImport(QString)), data, SLOT(importFile(QString)));
        if (debugPage && debugPage->metaObject()->indexOfSignal("interactionBlocked(bool)") >= 0)
            connect(debugPage.data(), SIGNAL(interactionBlocked(bool)), data,
                    SLOT(toggleSymbolUpdates(bool)));
    }
    if (QObject* graphs = registeredObjectNamed("GfxPage"))
        connect(projectView, SIGNAL(requestGraphOpen(QString)), graphs,
                SLOT(loadGraphFromFile(QString)));
    EditorDebugger* dbg = debugger();
    // Sets the action's starting state: it is enabled only if there is a debugger with at least
    // one breakpoint.
    setActionEnabled(ActionClearBreakpoints, dbg && dbg->breakpointCount() > 0);
}

// The meta-object code in this object file: a test that stands in for the
// editor page with a class of the same name then links without it.
#include "moc_editorwindow.cpp"
