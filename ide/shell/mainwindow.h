// The IDE's one top-level window: the mode selector with its page stack,
// the page table, the engine bridge, the tool bars, the working-directory
// widgets, the recent-file and run lists, the info bar and the tracking of
// the current context.
//
// The window stands in two steps. The constructor builds the window itself
// (contexts, command registry, title, sizes, the working-directory widgets,
// the application's signals and the IDE log), which the command framework
// and its tests use on their own; initializeIde() then starts the engine,
// builds the pages, modes, menu bar and tool bars, reads the settings,
// prints the banner and queues the start-up file. The program calls the
// two in a row.
#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtWidgets/QMainWindow>

#include <functional>
#include <vector>

#include "framework/icontext.h"
#include "framework/id.h"
#include "framework/imainwindow.h"
#include "framework/infobar.h"
#include "framework/infobardisplay.h"
#include "pages/editorpagehost.h"
#include "pages/orvikpage.h"
#include "pages/pagehost.h"

class QAction;
class QCloseEvent;
class QComboBox;
class QDockWidget;
class QPushButton;
class QSettings;
class QSignalMapper;
class QToolBar;
class CommandAction;
class QsciPrinter;
class QsciScintilla;
struct formatted_error;
struct IdeEngineOptions;

namespace Core {
class ActionManager;
class ICore;
class ModeManager;
namespace Internal {
class FancyTabWidget;
}
} // namespace Core

class MainWindow : public QMainWindow,
                   public Core::IMainWindow,
                   public PageHost,
                   public EditorPageHost {
    Q_OBJECT

  public:
    explicit MainWindow(const QStringList& arguments, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The engine, the pages and modes, the tool bars, the banner and the
    // start-up file, the delayed passes.
    void initializeIde();
    // Pages that live in libraries above the shell (the graphics and help
    // pages) are made by the program: each maker runs once, after the
    // command page, while initializeIde builds the pages and their modes.
    using PageMaker = std::function<void(MainWindow*, Core::ModeManager*)>;
    static void addPageMaker(PageMaker maker);

    // "26/x64/": every settings key of the IDE starts with it.
    static QString settingsKeyPrefix();
    // A new settings object of the application's organisation and name;
    // the caller deletes it.
    static QSettings* createSettings();

    // The "run" statement of a start-up or program file: the native path as
    // it stands, or as a quoted text when it holds what the statement would
    // read as its own syntax.
    static QString runCommandForPath(const QString& nativePath);

    // The current context: the high extra ids, the contexts of the active
    // context objects in their order, the low extra ids; each id once, at its
    // first place. The command registry follows it. The active context
    // objects change only through updateContextObject (and the removal of an
    // active one), never with the keyboard focus.
    void addContextObject(Core::IContext* context) override;
    void removeContextObject(Core::IContext* context) override;
    Core::IContext* currentContextObject() const override;
    void updateAdditionalContexts(const Core::Context& remove, const Core::Context& add,
                                  int priority) override;
    void updateContextObject(const QList<Core::IContext*>& context);
    Core::Context currentContext() const { return m_currentContext; }

    QString applicationDirPath() const { return m_appDirPath; }
    QString startDirectory() const { return m_startDirectory; }
    QStringList arguments() const { return m_arguments; }
    QMap<Core::Id, OrvikPage*> pages() const { return m_pages; }
    // Puts a page into the page table under its id and registers it.
    void insertPage(Core::Id id, OrvikPage* page) override;
    // The mode after the given one, in the mode manager's order and
    // wrapping around (the given mode last), whose page is docked; a null
    // id when there is none.
    Core::Id nextDockedPageId(Core::Id mode) const override;
    // The signal mapper that fills a page menu when it is about to show;
    // null for a menu the main window does not fill.
    QSignalMapper* menuUpdateMapper(int pageMenu) const override;
    // The page of a mode: the Debug mode shows the editor page.
    OrvikPage* pageForId(Core::Id id) const;
    OrvikPage* activePage() const override { return m_activePage; }
    Core::Internal::FancyTabWidget* modeStack() const { return m_modeStack; }
    QToolBar* pageToolBar() const { return m_pageToolBar; }
    QToolBar* runToolBar() const { return m_runToolBar; }
    QToolBar* workDirToolBar() const { return m_workDirToolBar; }
    QComboBox* workDirCombo() const { return m_workDirCombo; }
    QString currentWorkingDirectory() const override;
    void setUpdateUrl(const QString& url) { m_updateUrl = url; }
    QString updateUrl() const { return m_updateUrl; }

    // The window's Exit action (the standard Quit keys and Ctrl+Q).
    QAction* exitAction() const { return m_exitAction; }

    // The graphics page: put into the page table, registered, given its
    // mode's place in the window. Call it before the argument pass.
    void addGraphicsPage(OrvikPage* page);

    // Page services: each call reaches every page of the page table.
    void setPageActionToolTip(int id, const QString& tip);
    void flushPageErrors() override;
    void setPagesFont(const QFont& font);
    void applyEngineOptions();
    static IdeEngineOptions engineOptionsFromPreferences();

    // The items after the first item equal to the marker, up to the next
    // item that begins with ":"; empty when the marker is absent.
    static QStringList argumentsAfter(const QStringList& items, const QString& marker);
    // The run-control page actions of the run tool bar, in order.
    static QVector<int> runActionIds();
    // Run and Debug enabled as given, Stop the opposite, on every page.
    void setRunActionsEnabled(bool enabled) override;
    void followWorkingDirectory(QObject* receiver,
                                std::function<void(const QString&)> handler) override {
        connect(this, &MainWindow::currentWorkingDirectoryUpdated, receiver, std::move(handler));
    }

    // The histories (most recent first) and the working-directory items.
    QStringList recentFiles() const { return m_recentFiles; }
    QStringList runList() const override { return m_runList; }
    QStringList workingDirectories() const;

    // The menu bar of a page, on the given window or on this one; the two
    // page tool bars of a page.
    void buildMenuBar(Core::Id pageId, QMainWindow* target = nullptr) override;
    void updateToolBars(Core::Id pageId) override;

    void readSettings();
    void writeSettings(Core::Id mode);
    [[noreturn]] static void terminateHandler();

    // Files named by another process or on the command line.
    QObject* openFiles(const QString& workingDirectory, const QStringList& files);
    void openFileList(const QStringList& files, bool openSourcesForEditing);

    // The one console moves into the program-output dock of the page in
    // front; a page it leaves keeps a still picture of it.
    void onCurrentModeChanged(Core::Id mode, Core::Id oldMode);
    void movePgmToPage(OrvikPage* from, OrvikPage* to);
    static bool isDockShown(QDockWidget* dock, QMainWindow* window);
    OrvikPage* pgmPage() const { return m_pgmPage; }

    void printTextView(QsciScintilla* view) override;

    void handleUpdateCheckResult(const QString& url);
    // The answer to a check the user asked for.
    void showUpdateCheckAnswer(const QString& url);
    void showDownloadCompleted(const QString& url, const QString& filepath);
    void updateNews();
    Core::InfoBar* infoBar() { return &m_infoBar; }
    // Opens a web address (http or https) in the desktop's browser; other
    // addresses a feed may carry are ignored.
    static void openWebAddress(const QString& address);

    // A command that names a file ("run", "debug") as a person types it:
    // the path as it stands, or in double quotes (a backslash and a quote
    // inside escaped) where it holds what the statement would read as its
    // own syntax (",", "=", ";", a double quote, a line break), a blank
    // at either end, or a single quote at its start. The run list, Ctrl+R and a debug run's echo
    // write it so.
    static QString fileCommandText(const QString& verb, const QString& path);
    // The "run" command of a program path.
    static QString runCommandText(const QString& path);
    QString runStatement(const QString& path) const override { return runCommandText(path); }

  signals:
    void contextAboutToChange(const QList<Core::IContext*>& context);
    void contextChanged(const Core::Context& context);
    void currentWorkingDirectoryUpdated(const QString& path);

  public slots:
    // Restores the window when minimised, raises it and makes it active.
    void raiseWindow() override;
    void setPageActionEnabled(OrvikPage::OrvikAction id, bool enabled);
    void setWorkingDirectory(const QString& path = QString()) override;
    void changeActivePage(int, bool activateWindow = true);
    void globalStatusMsg(const QString& msg, int timeout = 0);
    void updateOrvikPageErrorList(formatted_error* record);
    void clearOrvikPageErrorList() override;
    void addFileToActionList(const QString& filename) override;
    void addFileToRecentList(const QString& filename) override;
    void stopProgram();
    void applyPagePreferences();
    void resetAllSettings();
    void setPgmToPage(OrvikPage* page);
    void cycleNavTab(Core::Id id, bool next);
    void setPGMActivePage();
    void findNextDockedPage(Core::Id startId = Core::Id());
    void openFileAtLine(const QString& file, int line);
    void fileOpenRequest(const QString& file);
    void remoteArguments(const QString& serializedArguments, QObject* socket);
    void updateRunDebugTooltips() override;

  private slots:
    void clearWorkingDirectoryList();
    void changeFontPreferences();
    void changePreferences();
    void installApplication();
    void showPackageManager();
    void updateSourceWindowMenu(QWidget*);
    void updateSymbolWindowMenu(QWidget*);
    void updateWorkingDirMenu(QWidget*);
    void updateActionListMenu(QWidget*);
    void updateRecentFilesMenu(QWidget*);
    void updateViewMenu(QWidget*);
    void runMainFile(const QString& filePath = QString()) override;
    void debugMainFile(const QString& filePath = QString(), bool echoCommand = true) override;
    void profileMainFile(const QString& filePath = QString());
    void runMainFileClicked();
    void debugMainFileClicked();
    void editMainFile(const QString& filePath = QString());
    void clearActionList();
    void processRunArgs();
    void runFileFromMenu(QAction*);
    void debugFileFromMenu(QAction*);
    void editFileFromMenu(QAction*);
    void openRecentFile(QAction*);
    void addActiveSourceFileToRunList();
    void genericCopy();
    void genericPaste();
    void genericCut();
    void genericPrint();
    void genericUndo();
    void genericRedo();
    void showRegularSearch();
    void setWorkDirFromCombo(const QString&);
    void setWorkDirFromMenu(QAction*);
    void gotoHelpAction();
    void aboutOrvik();
    void checkForUpdates();
    void exitOrvik();
    void delayedPageRestoreState();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void markPackagesChanged();
    static const std::vector<PageMaker>& pageMakers();
    void createWorkingDirectoryWidgets();
    // The editor page, the data page, the debugger page and the graphics
    // page, found in the object registry by their class names: null while
    // a page is not part of the IDE.
    static QObject* registeredPage(const char* className);
    QString activeDocumentPath() const;
    bool hasActiveDocument() const;
    void printSelectionOrAll(QsciScintilla* view, QsciPrinter* printer, bool selection);
    // The engine's own services (mainwindow_engine.cpp).
    static void raiseEngineInterrupt();
    static void startSystemLog(const QString& path);
    static bool guiWorkingDirIsCwd();
    void openInEditor(const QString& file);
    int runDebugBehavior() const;
    bool isDebugging() const;
    void updateContext();
    void setUpLog();
    void createToolBars();
    void printBanner();
    void queueStartupFile();

    CommandAction* m_commandAction = nullptr;
    OrvikPage* m_activePage = nullptr;
    OrvikPage* m_pgmPage = nullptr;
    QString m_appDirPath;
    QString m_startDirectory;
    QStringList m_arguments;
    QMap<Core::Id, OrvikPage*> m_pages;
    QComboBox* m_workDirCombo = nullptr;
    QPushButton* m_workDirButton = nullptr;
    QStringList m_recentFiles;
    QStringList m_runList;
    QSignalMapper* m_symbolWindowMenuMapper = nullptr;
    QSignalMapper* m_sourceWindowMenuMapper = nullptr;
    QSignalMapper* m_recentFilesMenuMapper = nullptr;
    QSignalMapper* m_workDirMenuMapper = nullptr;
    QSignalMapper* m_runMenuMapper = nullptr;
    QSignalMapper* m_debugMenuMapper = nullptr;
    QSignalMapper* m_editMenuMapper = nullptr;
    QSignalMapper* m_viewMenuMapper = nullptr;
    QToolBar* m_pageToolBar = nullptr;
    QToolBar* m_workDirToolBar = nullptr;
    QToolBar* m_runToolBar = nullptr;
    Core::InfoBar m_infoBar;
    Core::InfoBarDisplay m_infoBarDisplay;
    Core::ModeManager* m_modeManager = nullptr;
    Core::Internal::FancyTabWidget* m_modeStack = nullptr;
    Core::ICore* m_coreImpl = nullptr;
    Core::Context m_highPrioAdditionalContexts;
    Core::Context m_lowPrioAdditionalContexts;
    QList<Core::IContext*> m_activeContext;
    QMap<QWidget*, Core::IContext*> m_contextWidgets;
    QString m_updateUrl;
    QMetaObject::Connection m_updateCheckConnection;
    bool m_packagesChanged = false;
    // Set once the argument pass has run: files sent before it join it.
    bool m_argumentsDone = false;

    Core::ActionManager* m_actionManager = nullptr;
    Core::Context m_currentContext;
    QAction* m_exitAction = nullptr;
};
