// The editor page: every open source file is a SourceWindow in one of the
// page's tab groups. Around the tabs it keeps the Source Browser, Project
// Folders, Library Tool, Bookmarks and Profiler docks, three status labels
// (procedure, caret, encoding), the page shortcuts, the navigation history,
// the bookmarks and the stored error markers, and the debugger page, which
// the program's debugger maker builds on the inner window. It restores the
// files of the last session 100 ms after it was made and stores them when
// the application quits. One editor page per process, registered by class.
//
// The page's parts live in files of their own: editorwindow.cpp (documents,
// opening, saving, closing, activation), editorwindow_run.cpp (run, debug,
// profile), editorwindow_session.cpp, editorwindow_libtool.cpp,
// editorwindow_nav.cpp (history, bookmarks, breakpoints, line markers),
// editorwindow_commands.cpp (status labels, editing commands, help keys,
// fonts, preferences, the debug presentation).
#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMultiHash>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtGui/QFont>

#include <functional>

#include "editor/bookmark.h"
#include "editor/marginmanager.h"
#include "editor/markermessage.h"
#include "pages/editorpageaccess.h"
#include "pages/ovtabwidget.h"
#include "pages/tabbedpage.h"
#include "search/searcheditoraccess.h"

class QLabel;
class QMenu;
class QModelIndex;
class QSignalMapper;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
class EditorDebugger;
class EditorPageHost;
class OVLibUtil;
class ProfilerWidget;
class ProjectView;
class SourceBrowser;
class SourceDocument;
class SourceNav;
class SourceWindow;

namespace Utils {
class FixedSizeClickLabel;
}

class EditorWindow : public TabbedPage, public EditorPageAccess {
    Q_OBJECT

  public:
    explicit EditorWindow(QMainWindow* parent);
    ~EditorWindow() override;

    // Makes the page, puts it into the main window's page table under
    // "Edit" and registers it.
    static EditorWindow* createAndRegister(QMainWindow* window);

    // Builds the debugger page on the editor page's inner window; the
    // object derives from QObject, IOrvikPage and EditorDebugger
    // (editor/editordebugger.h). Set by the program before the page exists.
    using DebugPageMaker = std::function<QObject*(EditorWindow* page, QMainWindow* inner)>;
    static void setDebugPageMaker(DebugPageMaker maker);

    Core::Id pageId() const override { return Core::Id("Edit"); }
    Core::Id currentModeId() const override;
    QVector<int> pageActionIds() const override;

    QList<SourceWindow*> allSourceWindows() const;
    SourceWindow* findDocument(const QString& path) const;
    // The bridge, the command page, the main window and the help page reach
    // the overrides through EditorPageAccess.
    SourceDocument* findSourceDocument(const QString& path) const override;
    SourceDocument* activeDocument(bool primary) const override;
    QStringList openFilePaths() const;
    bool maybeSaveAll();
    void saveAllDocuments();
    void saveFilesBeforeRun() override;
    void openFileAtLine(const QString& file, int line, const QString& word);
    void selectFunctionInBrowser(const QString& name) override;
    void newDocumentWithText(const QString& text) override;
    // The main window that holds the page, as the services the page asks
    // of it; null for a page made without one.
    EditorPageHost* editorHost() const;
    void setDebugMode(bool on);
    bool debugModeOn() const { return debugMode; }

    bool canCloseWidget(QWidget* widget) override;
    QList<QAction*> extraTabMenuActions() override;
    void clearErrorView() override;
    void applyPreferences() override;

    // What the main window and the tests read.
    QString activeDocumentPath() const override;
    bool hasActiveDocument() const override;
    void openAtLine(const QString& file, int line) override;
    // Before the main window closes: asks for every modified document;
    // false when the user cancelled. The tabs stay for the session.
    bool closeAllDocuments() override;
    QObject* debuggerPage() const { return debugPage; }
    EditorDebugger* debugger() const;
    QLabel* cursorPositionLabel() const { return cursorLabel; }
    QLabel* procedureLabel() const { return procLabel; }
    Utils::FixedSizeClickLabel* textCodecLabel() const { return encodingLabel; }
    QTreeWidget* libraryToolTree() const { return libraryTree; }
    QTreeWidgetItem* libraryPathsItem() const { return pathsItem; }
    MarginManager<Bookmark>& bookmarkManager() { return bookmarks; }
    QMenu* bookmarksMenu() const { return bookmarkMenu; }
    ProjectView* projectFolders() const { return projectView; }
    ProfilerWidget* profilerView() const { return profiler; }
    const QList<SourceNav*>& navigationHistory() const { return history; }
    int navigationIndex() const { return historyIndex; }
    bool functionBrowserSorted() const { return sortFunctionBrowser; }
    QMultiHash<QString, MarkerMessage> storedLineMarkers() const { return lineMarkers; }
    QWidget* sessionNotice() const { return restoreNotice; }
    bool sessionRestored() const { return restored; }
    // The ".../parent/name" form of a directory, or its whole native path
    // near the root.
    static QString abbreviatePath(const QString& directory);

  signals:
    void openingFile(QString path);

  public slots:
    // An empty name asks for files with the open dialog.
    SourceWindow* open(const QString& fName = QString(), bool focusChange = true);
    SourceWindow* open(const QStringList& fList, bool focusChange = true);
    void openFolder(const QString& folder = QString());
    void showSourceBrowser();
    void setCursorPositionLabel(int line, int index);
    void populateSourceTree(bool forceRefresh = false);
    void updateSpecificLibrary(const QString& lib, bool forceUpdate = false);
    void removeSpecificLibrary(const QString& lib);
    SourceDocument* setActiveFile(const QString& filename);
    void runActiveFile();
    void debugActiveFile();
    void profileActiveFile();
    void profileFile(const QString& filepath);
    bool saveActiveFile();
    void clearAllDocBreakpoints();
    void updateHelpSymbol(const QString& symbol, const QUrl& url, const QPoint& pos);
    void projectViewLocate();
    // Without a window: the active one.
    void updateTextCodecLabel(SourceWindow* win = nullptr);
    // Without a widget: the window whose signal called it (its focus).
    void setActiveWidget(QWidget* tabWidget = nullptr) override;
    bool handleF1() override;
    bool handleShiftF1() override;
    bool handleCtrlF1() override;
    void setPageFont(const QFont& font) override;

  private slots:
    void writeCustomSettings();
    void changeTabTitleText(const QString& text);
    void documentModified(bool modified);
    void handleDocMarginClicked(int margin, int line);
    void handleDocMarginModClicked(int margin, int line);
    void newFile(const QString& filePath = QString());
    void saveAs();
    void undo();
    void redo();
    void formatActiveDoc();
    void blockCommentActiveDoc();
    SourceWindow* createDocument();
    void setActiveDocumentFocus(QWidget* widget);
    void appendCursorPosition(SourceWindow* win, int firstVisibleLine, int row, int col);
    void openOrvikSourceFile(QTreeWidgetItem* item, int i = 0);
    void gotoLineActiveDocument();
    void readCustomSettings();
    void updateDocumentMarkers();
    void jumpToBookmark(const QModelIndex& index);
    void deleteSelectedBookmarkItems();
    void deleteAllBookmarkItems();
    void showBookmarkContextMenu(const QPoint& pos);
    void addNewBookmarkItem();
    void refreshDocBookmarks();
    void cycleActiveDocBookmarks();
    void changeSymItemExpanded(QTreeWidgetItem* item);
    void changeSymItemCollapsed(QTreeWidgetItem* item);
    void updateStatus(const QString& msg, int timeout = 0);
    void updateStatusLabelOne(const QString& text);
    void updateStatusLabelTwo(const QString& text);
    void updateStatusLabelThree(const QString& name);
    void altNavBack();
    void altNavForward();
    void appendActiveWinPosition();
    void setFunctionBrowserWidget(SourceWindow* win);
    void checkFunctionBrowserUpdate(SourceWindow* win);
    void updateFunctionBrowserSorting(bool sort);
    void addNewLibrary();
    void refreshOpenFile(const QString& file);
    void showLibToolContextMenu(const QPoint& pos);
    void removeLibrarySources();
    void updateLibraryPaths();
    void splitBufferHorizontal();
    void splitBufferVertical();
    void removeBufferSplit();
    void displayBookmarks(SourceWindow* srcDock);
    void displayBreakpoints(SourceWindow* srcDock);
    void addLineMarker(const QString& file, const QString& msg, int line, int type);
    void markupFile(SourceWindow* win);
    void reapplyDocumentSettings();
    void handleFileRenamed(const QString& oldFile, const QString& newFile);
    void handleFileDeleted(const QString& file);
    void handleProjectViewChanged();
    void handleChildTabChanged(OVTabWidget* tab, int index);
    void selectEncoding();
    void onProfilerNavigateToSource(const QString& filepath, int line);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void connectPages() override;

  private:
    class SearchAccess;

    void setupUi();
    void setupLibraryTool();
    void setupBookmarks();
    void setupProfiler();
    void createDebugPage();
    void applyDocumentSettings(SourceDocument* view);
    void watchFileReads(SourceWindow* window);
    void showActivePosition(SourceWindow* window);
    void endFileRead(SourceWindow* window);
    void followDocumentName(SourceWindow* window, const QString& oldName, const QString& newName);
    void dropUnsavedDocumentMarks(SourceWindow* window);
    bool isPageInUse() const;
    QString openDialogDirectory() const;
    void visitHistoryEntry(bool back);
    void applyHistoryPosition(SourceWindow* win, const SourceNav* entry);
    bool saveBeforeRun(const QString& path);
    void profileRequested(const QString& filepath);
    void fillProfilerRunMenu(QMenu* menu);
    int libraryItemRow(const QString& lib) const;
    void buildLibraryItem(const QString& lib);
    QWidget* itemButton(const QString& icon, const QString& tip);
    void swapCentralWidget(QWidget* widget);
    QWidget* emptyPageLabel() const;

    QString helpSymbol;
    QUrl helpUrl;
    QPoint helpPosition;
    bool suppressNextHistoryEntry = false;
    int historyIndex = -1;
    QList<SourceNav*> history;
    OVLibUtil* libUtil = nullptr;
    QTreeWidgetItem* pathsItem = nullptr;
    QHash<QString, bool> expandedItems;
    QMenu* bookmarkMenu = nullptr;
    MarginManager<Bookmark> bookmarks;
    QLabel* cursorLabel = nullptr;
    Utils::FixedSizeClickLabel* encodingLabel = nullptr;
    QLabel* procLabel = nullptr;
    QTreeWidget* libraryTree = nullptr;
    QStatusBar* statusBar = nullptr;
    SourceBrowser* sourceBrowser = nullptr;
    ProjectView* projectView = nullptr;
    OVDockWidget* projectDock = nullptr;
    ProfilerWidget* profiler = nullptr;
    OVDockWidget* profilerDock = nullptr;
    bool sortFunctionBrowser = false;
    QMultiHash<QString, MarkerMessage> lineMarkers;
    QSignalMapper* libraryMenuMapper = nullptr;
    QFont editorFont;
    QString lastDirectory;
    bool debugMode = false;
    // The inner window's docks as the user left them in the editing [0]
    // and the debugging [1] presentation: both share the inner window, and
    // each comes back as it was when the mode returns (the debugging one
    // also after a restart).
    QByteArray presentationStates[2];
    QPointer<QObject> debugPage;
    // Documents whose text a file read is replacing: their markers are gone
    // until the read ends, and must not be read back as the marks.
    QSet<const SourceDocument*> readingDocuments;
    QWidget* restoreNotice = nullptr;
    bool restored = false;
    SearchAccess* searchAccess = nullptr;
};
