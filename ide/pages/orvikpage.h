// The base of the IDE's pages. An OrvikPage stays in the main window's page
// stack; what it shows lives in its inner window (an OPMainWindow, its
// central widget while docked), which the user can undock into a window of
// its own. The page makes its menu and tool-bar actions on demand from one
// table, keeps its layout in the IDE's settings, holds the dock of the one
// program console and the dock of its error output, and carries the generic
// edit operations the main window's Edit actions call.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtGui/QKeySequence>
#include <QtWidgets/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>

#include "pages/iorvikpage.h"
#include "pages/opmainwindow.h"

class FindDrawerAccess;

class QSignalMapper;
class ErrorView;
class OVDockWidget;
class OVPGMDockWidget;
class OVPushButton;
class PageHost;
struct formatted_error;

class OrvikPage : public QMainWindow, public IOrvikPage {
    Q_OBJECT

  public:
    // The page actions: the ids of the table in orvikpage_actions.cpp.
    enum OrvikAction {
        ActionNone = 0,
        ActionUndo = 1,
        ActionRedo = 2,
        ActionCut = 3,
        ActionCopy = 4,
        ActionPaste = 5,
        ActionPrint = 6,
        ActionFind = 7,
        ActionFindNext = 8,
        ActionAdvancedSearch = 9,
        ActionRecentFiles = 10,
        ActionLocate = 11,
        ActionPreferences = 12,
        ActionChangeFont = 13,
        ActionInstallApplication = 14,
        ActionPackageManager = 15,
        ActionClearActionList = 16,
        ActionChangeWorkingDirectory = 17,
        ActionClearWorkingDirectoryHistory = 18,
        ActionRecentWorkingDirectories = 19,
        ActionResetLayout = 20,
        ActionExit = 21,
        ActionSeparator = 22,
        ActionRunMainFile = 23,
        ActionDebugMainFile = 24,
        ActionEditMainFile = 25,
        ActionStopProgram = 26,
        ActionNewFile = 27,
        ActionOpenFile = 28,
        ActionOpenFolder = 29,
        ActionCloseSource = 30,
        ActionCloseAllSources = 31,
        ActionSave = 32,
        ActionSaveAs = 33,
        ActionGotoLine = 34,
        ActionSplitSourcesHorizontal = 35,
        ActionSplitSourcesVertical = 36,
        ActionRemoveSourceSplit = 37,
        ActionInsertSourceGroup = 38,
        ActionGoBack = 39,
        ActionGoForward = 40,
        ActionPreviousSource = 41,
        ActionNextSource = 42,
        ActionSplitBufferHorizontal = 43,
        ActionSplitBufferVertical = 44,
        ActionRemoveBufferSplit = 45,
        ActionSelectEncoding = 46,
        ActionImportData = 47,
        ActionEditSymbol = 48,
        ActionCloseSymbol = 49,
        ActionCloseAllSymbols = 50,
        ActionSplitSymbolsHorizontal = 51,
        ActionSplitSymbolsVertical = 52,
        ActionRemoveSymbolSplit = 53,
        ActionInsertSymbolGroup = 54,
        ActionPreviousSymbol = 55,
        ActionNextSymbol = 56,
        ActionDebugContinue = 57,
        ActionToggleBreakpoint = 58,
        ActionClearBreakpoints = 59,
        ActionExamineVariable = 60,
        ActionStepIn = 61,
        ActionStepOver = 62,
        ActionStepOut = 63,
        ActionRunToCursor = 64,
        ActionOpenGraph = 65,
        ActionSaveGraph = 66,
        ActionExportGraph = 67,
        ActionCloseGraph = 68,
        ActionCloseAllGraphs = 69,
        ActionSplitGraphsHorizontal = 70,
        ActionSplitGraphsVertical = 71,
        ActionRemoveGraphSplit = 72,
        ActionZoomPanPlot = 73,
        ActionReviseLayout = 74,
        ActionAddLine = 75,
        ActionAddArrow = 76,
        ActionLineTools = 77,
        ActionAddRectangle = 78,
        ActionAddEllipse = 79,
        ActionAddText = 80,
        ActionGraphSettings = 81,
        ActionHelpHome = 82,
        ActionHelpBack = 83,
        ActionHelpForward = 84,
        ActionGotoHelp = 85,
        ActionAbout = 86,
        ActionCheckForUpdates = 88,
    };

    enum PageMenu {
        MenuSourceWindow = 1,
        MenuSymbolWindow = 2,
        MenuRecentFiles = 3,
        MenuRecentWorkingDirectories = 4,
        MenuRun = 5,
        MenuDebug = 6,
        MenuEdit = 7,
        MenuLine = 8,
        MenuView = 9,
    };

    // parent is the main window that holds the page (a PageHost), or null.
    explicit OrvikPage(QMainWindow* parent);
    ~OrvikPage() override;

    // Called once by each page's constructor with its display name; the
    // inner window's object name (the name lower-cased without blanks) is
    // the page's settings group.
    void setPageName(const QString& name);
    // Called by the main window for every page once all pages exist.
    void completeSetup();

    OPMainWindow* innerWindow() const { return m_innerWindow; }
    OVPGMDockWidget* pgmDock() const { return m_pgmDock; }
    OVDockWidget* errorDock() const { return m_errorDock; }
    ErrorView* errorView() const { return m_errorView; }
    OVPushButton* dockButton() const { return m_dockButton; }
    OVPushButton* errorButton() const { return m_errorButton; }
    QToolBar* pageToolBar() const { return m_pageToolBar; }
    QToolBar* runToolBar() const { return m_runToolBar; }
    QMainWindow* mainWindow() const { return m_mainWindow; }
    // The main window as the page base sees it: the parent, else the
    // registered main window; null without one.
    PageHost* pageHost() const;
    bool isUndocked() const { return m_undocked; }
    bool isDocked() const;
    void showStatusMessage(const QString& message, int timeout);

    // The page's actions and menus (orvikpage_actions.cpp).
    QPointer<QAction> pageAction(int id, QObject* parent = nullptr);
    QPointer<QMenu> pageMenu(int id);
    void setActionEnabled(int id, bool enabled);
    void setActionToolTip(int id, const QString& tip);
    void setActionText(int id, const QString& text);
    static void setupAction(QAction* action, const QString& text, const QString& statusTip,
                            const QKeySequence& shortcut);
    bool hasStoredAction(int id) const { return m_actions.contains(id); }
    QList<QMenu*> storedMenus(int id) const;

    // Layout persistence and docking (orvikpage_docking.cpp).
    QString settingsGroup() const;
    void setupUndockedToolBars(bool undocked);
    void restoreUndockedState();
    void saveUndockedState();
    void writeSettings();

    // Error output (orvikpage_errors.cpp): a record rendered into a pending
    // HTML entry, and the pending entries handed to the view in one step.
    void appendError(const formatted_error& record);
    void flushErrorHtml();
    QString pendingErrorHtml() const { return m_pendingErrors.join(QString()); }
    // Trimmed, "&", "<" and ">" escaped, blanks optionally non-breaking,
    // addresses as links, every kind of line break as "<br/>" (the
    // console's plainTextToHtml).
    static QString messageToHtml(const QString& text, bool nonBreakingSpaces);
    // The find window around the focus widget (its parents walked upwards,
    // the focus widget itself not tested), or null.
    static FindDrawerAccess* focusedFindWindow();

    virtual void clearErrorView();
    virtual void applyPreferences();

  signals:
    void requestNavTabCycle(Core::Id mode, bool next);
    void requestPGM();
    void requestNextPage(Core::Id mode);
    void requestLineMarker(QString file, QString msg, int line, int type);

  public slots:
    virtual bool handleCtrlF1();
    virtual bool handleF1();
    virtual bool handleShiftF1();
    void notifyActivated();
    virtual void doFind();
    virtual void doFindNext();
    void dockBtnToggled(bool undock);
    void errorBtnToggled(bool show, bool manualChange = true);
    virtual bool genericCut();
    virtual bool genericCopy();
    virtual bool genericPaste();
    virtual bool genericPrint();
    virtual bool genericUndo();
    virtual bool genericRedo();
    virtual void setPageFont(const QFont& font);

  public:
    // Asks the data page which variable to show; nothing without one.
    void examineVariableAction();

  protected slots:
    void readSettings();

  protected:
    // Called once by completeSetup, when every page exists.
    virtual void connectPages();

  private slots:
    void navTabCycleNext();
    void navTabCyclePrev();
    void clearAction(int id);
    void clearMenu(int id);
    void initializeErrorView();

  private:
    void setupPageAction(int id, QAction* action);
    void setupPageMenu(int id, QMenu* menu);

    OVPGMDockWidget* m_pgmDock = nullptr;
    QMainWindow* m_mainWindow = nullptr;
    bool m_undocked = false;
    // Guarded: a caller may replace the page's central widget, which deletes it.
    QPointer<OPMainWindow> m_innerWindow;
    QMultiMap<int, QPointer<QMenu>> m_menus;
    QMultiHash<int, QPointer<QAction>> m_actions;
    QPointer<QToolBar> m_pageToolBar;
    QPointer<QToolBar> m_runToolBar;
    OVDockWidget* m_errorDock = nullptr;
    ErrorView* m_errorView = nullptr;
    OVPushButton* m_dockButton = nullptr;
    OVPushButton* m_errorButton = nullptr;
    QByteArray m_floatGeometry;
    QSignalMapper* m_actionMapper = nullptr;
    QSignalMapper* m_menuMapper = nullptr;
    QStringList m_pendingErrors;
};
