// The IDE's one top-level window: the mode selector with its page stack,
// the page table, the engine bridge, the tool bars, the working-directory
// widgets, the recent-file and run lists, the info bar and the tracking of
// the current context.
//
// The window stands in two steps. The constructor builds the window itself
// (contexts, command registry, title, sizes, the application's signals and
// the IDE log), which the command framework and its tests use on their
// own; initializeIde() then starts the engine and builds the pages, modes
// and tool bars, restores nothing yet, prints the banner and queues the
// start-up file. The program calls the two in a row.
#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtWidgets/QMainWindow>

#include "framework/icontext.h"
#include "framework/id.h"
#include "framework/infobar.h"
#include "framework/infobardisplay.h"
#include "pages/orvikpage.h"

class QAction;
class QComboBox;
class QPushButton;
class QSettings;
class QSignalMapper;
class QToolBar;
class CommandAction;
struct formatted_error;

namespace Core {
class ActionManager;
class ICore;
class ModeManager;
namespace Internal {
class FancyTabWidget;
}
} // namespace Core

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit MainWindow(const QStringList& arguments, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The engine, the pages and modes, the tool bars, the banner and the
    // start-up file, the delayed passes.
    void initializeIde();

    // "26/x64/": every settings key of the IDE starts with it.
    static QString settingsKeyPrefix();
    // A new settings object of the application's organisation and name;
    // the caller deletes it.
    static QSettings* createSettings();

    // The "run" statement of a start-up or program file: the native path as
    // it stands, or as a quoted text when it holds what the statement would
    // read as its own syntax.
    static QString runCommandForPath(const QString& nativePath);

    // The current context: the high extra ids, the contexts of the context
    // objects around the focus widget (innermost first), the low extra ids;
    // each id once, at its first place. The command registry follows it.
    void addContextObject(Core::IContext* context);
    void removeContextObject(Core::IContext* context);
    Core::IContext* currentContextObject() const;
    void updateAdditionalContexts(const Core::Context& remove, const Core::Context& add,
                                  int priority);
    Core::Context currentContext() const { return m_currentContext; }

    QString applicationDirPath() const { return m_appDirPath; }
    QString startDirectory() const { return m_startDirectory; }
    QStringList arguments() const { return m_arguments; }
    QMap<Core::Id, OrvikPage*> pages() const { return m_pages; }
    // Puts a page into the page table under its id and registers it.
    void insertPage(Core::Id id, OrvikPage* page);
    // The mode after the given one, in the mode manager's order and
    // wrapping around (the given mode last), whose page is docked; a null
    // id when there is none.
    Core::Id nextDockedPageId(Core::Id mode) const;
    // The signal mapper that fills a page menu when it is about to show;
    // null for a menu the main window does not fill.
    QSignalMapper* menuUpdateMapper(int pageMenu) const;
    OrvikPage* pageForId(Core::Id id) const { return m_pages.value(id, nullptr); }
    OrvikPage* activePage() const { return m_activePage; }
    Core::Internal::FancyTabWidget* modeStack() const { return m_modeStack; }
    QToolBar* pageToolBar() const { return m_pageToolBar; }
    QToolBar* runToolBar() const { return m_runToolBar; }
    QToolBar* workDirToolBar() const { return m_workDirToolBar; }
    QComboBox* workDirCombo() const { return m_workDirCombo; }
    void setUpdateUrl(const QString& url) { m_updateUrl = url; }
    QString updateUrl() const { return m_updateUrl; }

    // The window's Exit action (the standard Quit keys and Ctrl+Q).
    QAction* exitAction() const { return m_exitAction; }

  signals:
    void contextAboutToChange(const QList<Core::IContext*>& context);
    void contextChanged(const Core::Context& context);
    void currentWorkingDirectoryUpdated(const QString& path);

  public slots:
    // Restores the window when minimised, raises it and makes it active.
    void raiseWindow();
    void setPageActionEnabled(OrvikPage::OrvikAction id, bool enabled);
    void setWorkingDirectory(const QString& path = QString());
    void changeActivePage(int, bool activateWindow = true);
    void globalStatusMsg(const QString& msg, int timeout = 0);
    void updateOrvikPageErrorList(formatted_error* record);
    void clearOrvikPageErrorList();
    void addFileToActionList(const QString& filename);
    void addFileToRecentList(const QString& filename);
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
    void updateRunDebugTooltips();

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
    void runMainFile(const QString& filePath = QString());
    void debugMainFile(const QString& filePath = QString(), bool echoCommand = true);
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

  private:
    void updateFocusWidget(QWidget* old, QWidget* now);
    void updateContextObject(const QList<Core::IContext*>& context);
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

    Core::ActionManager* m_actionManager = nullptr;
    Core::Context m_currentContext;
    QMetaObject::Connection m_focusConnection;
    QAction* m_exitAction = nullptr;
};
