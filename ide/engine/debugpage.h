// The debugger page: the debug session as the user sees it. Its three docks
// (Call Stack, Local/Watch Variables, Breakpoints) live in the editor page's
// inner window; it keeps the session's state, posts the user's commands to
// the debugger event thread, marks the current line, sends the breakpoints
// to the engine and enables the debugger's actions. The engine work runs on
// a thread of the page's own; the event thread's notifications arrive
// blocking-queued, so the engine is stopped while they are handled.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QStringList>

#include <utility>

#include <memory>

#include "data/localsymbolprovider.h"
#include "editor/bookmark.h"
#include "editor/editordebugger.h"
#include "editor/marginmanager.h"
#include "engine/callstacklist.h"
#include "engine/debugeventthread.h"
#include "pages/iorvikpage.h"

class QDockWidget;
class QMainWindow;
class QMenu;
class QModelIndex;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;
class DebugPageHost;
class EditorWindow;
class OVDockWidget;
class SourceDocument;
class SymbolView;
class WatchVarsList;

class DebugPage : public QObject,
                  public IOrvikPage,
                  public EditorDebugger,
                  public LocalSymbolProvider {
    Q_OBJECT
    Q_INTERFACES(LocalSymbolProvider)

  public:
    // The host is not owned; it outlives the page.
    DebugPage(QMainWindow* parent, DebugPageHost* host);
    // The page of the editor page, on its inner window.
    DebugPage(QMainWindow* parent, EditorWindow* editor);
    ~DebugPage() override;

    Core::Id pageId() const override;
    QVector<int> pageActionIds() const override;

    bool isDebugging() const override { return m_mode != DebugStateNone; }
    DebugState mode() const { return m_mode; }
    int setBreakpoint(const Breakpoint& breakpoint);
    int clearBreakpoint(const Breakpoint& breakpoint);
    bool showDebugLine(const QString& file, int line);

    // What the editor page asks of its debugger.
    void showDebugDocks(bool show) override;
    void placeBreakpointMarkers(SourceDocument* document) override;
    void renameBreakpointFile(const QString& oldFile, const QString& newName) override;
    void handleMarginBreakpoint(SourceDocument* file, int margin, int line) override;
    void syncBreakpointsFromDocument(SourceDocument* document) override;
    int breakpointCount() const override;
    SourceDocument* currentDocument() const override { return m_currentDocument; }
    void forgetDocument(SourceDocument* document) override;

    // The value of a name in the current frame of the paused program, or
    // null (the workspace lookup applies); the caller owns the view.
    SymbolView* frameSymbolView(const QString& name);
    SymbolView* localSymbolView(const QString& name) override;
    void appendWatchItem(QTreeWidgetItem* item);

    OVDockWidget* callStackDock() const { return m_callStackDock; }
    OVDockWidget* localWatchDock() const { return m_localWatchDock; }
    OVDockWidget* breakpointDock() const { return m_breakpointDock; }
    QTreeWidget* callStackTree() const { return m_callStackTree; }
    QTreeWidget* localsTree() const { return m_localsTree; }
    WatchVarsList* watchList() const { return m_watchList; }
    MarginManager<Breakpoint>& breakpoints() { return m_breakpoints; }
    const CallStackList& callStack() const { return m_callStack; }
    QStringList openedFiles() const { return m_openedFiles; }
    QMenu* breakpointMenu() const { return m_breakpointMenu; }
    QMenu* localsMenu() const { return m_localsMenu; }
    QMenu* watchMenu() const { return m_watchMenu; }

  signals:
    void interactionBlocked(bool blocked);
    void startedDebugging(QString file);
    void clearBreakpoints();
    void debugEvent(DebugEvent event);

  public slots:
    void debugGo();
    void debugStepIn();
    void debugStepOver();
    void debugStepOut();
    void runToCursor();
    void setDebugEvent(DebugEvent event);
    // The main window's Stop Program posts its event by number.
    void setDebugEvent(int event);
    void debugFile(QString filename);
    void onDebugFinish(QString statusTxt);
    bool displayDebugPosition();
    void setViewLine(int line);
    void showStatusText(QString msg, int timeout);
    void showStatusText(QString msg);
    bool toggleBreakpoint();
    bool toggleBreakpoint(SourceDocument* file);
    bool toggleBreakpoint(SourceDocument* file, int row);
    void clearAllBreakpoints();
    void rebuildBreakpointList();
    void reloadSymbolWatch();
    void reloadWatchAndStack();
    void reloadStackFrame();
    void reloadWatchVars();
    void addNewWatchItem(QString symbol);
    void addNewWatchItem();

  private slots:
    void setMode(DebugState mode);
    void toggleDebugActions(bool enabled, bool ignoreStop);
    void toggleDebugActions(bool enabled);
    void handleMarginBreakpoint(SourceDocument* file, int margin, int line,
                                Qt::KeyboardModifiers modifiers);
    void addNewBreakpointItem();
    void deleteSelectedBreakpointItems();
    void jumpToBreakpoint(QModelIndex index);
    void showBreakpointContextMenu(QPoint pos);
    void jumpToStackFrame(QModelIndex index);
    void loadStackFrameLocals(StackFrame frame);
    void showLocalVarsContextMenu(QPoint pos);
    void addLocalToWatch();
    void deleteSelectedWatchItems();
    void editSelectedVariable(QTreeWidgetItem* item, int column);
    void showWatchVarsContextMenu(QPoint pos);
    void writeCustomSettings();

  private:
    void buildWidgets();
    void readCustomSettings();
    // Sends one breakpoint change to the engine now (paused) or at the next
    // stop (a command running); nothing without a session.
    void breakpointChanged(const Breakpoint& breakpoint, bool present);
    void applyPendingBreakpoints();
    bool engineReadable() const;
    void updateClearAction();

    std::unique_ptr<DebugPageHost> m_ownedHost;
    QThread* m_debugThread = nullptr;
    DebugState m_mode = DebugStateNone;
    QStringList m_openedFiles;
    QMainWindow* m_mainWindow;
    DebugPageHost* m_host;
    OVDockWidget* m_localWatchDock = nullptr;
    OVDockWidget* m_callStackDock = nullptr;
    OVDockWidget* m_breakpointDock = nullptr;
    CallStackList m_callStack;
    QTreeWidget* m_callStackTree = nullptr;
    QTreeWidget* m_localsTree = nullptr;
    WatchVarsList* m_watchList = nullptr;
    DebugEventThread* m_eventThread = nullptr;
    MarginManager<Breakpoint> m_breakpoints;
    QMenu* m_breakpointMenu = nullptr;
    QMenu* m_localsMenu = nullptr;
    QMenu* m_watchMenu = nullptr;
    QPointer<SourceDocument> m_currentDocument;
    QMap<QDockWidget*, bool> m_dockRaised;
    QMap<QDockWidget*, QSize> m_dockSizes;
    // Breakpoint changes made while a command ran, in order (true: set).
    QList<std::pair<Breakpoint, bool>> m_pendingBreakpoints;
    // Set while an event-thread notification runs: the engine is stopped
    // then even though the page is in state 7.
    int m_notifying = 0;
};
