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
#include "debugger/callstacklist.h"
#include "debugger/debugeventthread.h"
#include "editor/bookmark.h"
#include "editor/editordebugger.h"
#include "editor/marginmanager.h"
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
    bool isPaused() const override { return m_mode == DebugStatePaused; }
    void stopDebugging() override { setDebugEvent(DebugEventStop); }
    DebugState mode() const { return m_mode; }
    int setBreakpoint(const Breakpoint& breakpoint);
    int clearBreakpoint(const Breakpoint& breakpoint);
    bool showDebugLine(const QString& file, int line);

    // What the editor page asks of its debugger.
    void showDebugDocks(bool show) override;
    void placeBreakpointMarkers(SourceDocument* document) override;
    void renameBreakpointFile(const QString& oldFile, const QString& newName) override;
    void marginBreakpointClicked(SourceDocument* file, int margin, int line) override;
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
    bool toggleBreakpoint();
    // A negative row: the document's current line.
    bool toggleBreakpoint(SourceDocument* file, int row = -1);
    void clearAllBreakpoints();
    void debugStepIn();
    void debugStepOver();
    void debugStepOut();
    void runToCursor();
    bool displayDebugPosition();
    void rebuildBreakpointList();
    void reloadSymbolWatch();
    void reloadWatchVars();
    void reloadStackFrame();
    void reloadWatchAndStack();
    void onDebugFinish(QString statusTxt);
    void showStatusText(QString msg, int timeout = 0);
    void setViewLine(int line);
    void debugFile(QString filename);

  private slots:
    void writeCustomSettings();
    void setMode(DebugState mode);
    void setDebugEvent(DebugEvent event);
    void handleMarginBreakpoint(SourceDocument* file, int margin, int line,
                                Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void jumpToBreakpoint(QModelIndex index);
    void jumpToStackFrame(QModelIndex index);
    void loadStackFrameLocals(StackFrame frame);
    void deleteSelectedBreakpointItems();
    void showBreakpointContextMenu(QPoint pos);
    void showLocalVarsContextMenu(QPoint pos);
    void showWatchVarsContextMenu(QPoint pos);
    void addNewBreakpointItem();
    void toggleDebugActions(bool enabled, bool ignoreStop = false);
    void addLocalToWatch();
    // An empty symbol: asked for.
    void addNewWatchItem(QString symbol = QString());
    void deleteSelectedWatchItems();
    void editSelectedVariable(QTreeWidgetItem* item, int column);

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
