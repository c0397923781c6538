// A stand-in for the IDE's main window (shell/), for the Qt Tests of the
// folders below the shell: the pages' parent window and the registered main
// window, so that those tests link their own folder and the layers below it
// and no change in shell/ rebuilds them.
//
// It carries the main window's class name, since the lower folders find the
// main window in the object registry by that name (the engine bridge's
// edit, debug and quit statements, the data page's floating windows). It
// implements what the pages ask of the main window through the interfaces
// of the layers below (Core::IMainWindow, PageHost, EditorPageHost) and the
// slots the page base connects to by name; it keeps the run list, the recent
// files and the working directory as plain lists, runs, edits and debugs
// files on the engine bridge as the main window does, and builds no menus,
// tool bars, history widgets or print dialogs.
//
// The constructor makes the window alone (contexts, the command registry,
// the hidden mode stack); initializeIde() starts the engine bridge with the
// command page and its console, makes the modes, runs the page makers and
// gives every page its settings, as the main window's start-up does.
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
#include "pages/editorpagehost.h"
#include "pages/orvikpage.h"
#include "pages/pagehost.h"

class QSettings;
class QsciScintilla;
struct formatted_error;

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
    explicit MainWindow(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The engine bridge, the command page, the modes and the pages of the
    // page makers; then each page reads its settings and the editor mode
    // (else the command mode) shows.
    void initializeIde();
    // Makes the pages of the test: each maker runs once per initializeIde,
    // after the command page.
    using PageMaker = std::function<void(MainWindow*, Core::ModeManager*)>;
    static void addPageMaker(PageMaker maker);

    static QString settingsKeyPrefix();
    static QSettings* createSettings();

    Core::Internal::FancyTabWidget* modeStack() const { return m_modeStack; }
    OrvikPage* pageForId(Core::Id id) const;

    // Core::IMainWindow: the current context follows the focus, as in the
    // main window.
    Core::IContext* currentContextObject() const override;
    void addContextObject(Core::IContext* context) override;
    void removeContextObject(Core::IContext* context) override;
    void updateAdditionalContexts(const Core::Context& remove, const Core::Context& add,
                                  int priority) override;
    void flushPageErrors() override;

    // PageHost.
    Core::Id nextDockedPageId(Core::Id mode) const override;
    QSignalMapper* menuUpdateMapper(int) const override { return nullptr; }
    // The stand-in prints nothing and builds no menus or tool bars: the
    // shell's tests check those.
    void printTextView(QsciScintilla*) override {}
    void setRunActionsEnabled(bool enabled) override;
    void followWorkingDirectory(QObject* receiver,
                                std::function<void(const QString&)> handler) override;

    // EditorPageHost.
    void insertPage(Core::Id id, OrvikPage* page) override;
    OrvikPage* activePage() const override { return m_activePage; }
    void buildMenuBar(Core::Id, QMainWindow* = nullptr) override {}
    void updateToolBars(Core::Id) override {}
    void updateRunDebugTooltips() override {}
    QStringList runList() const override { return m_runList; }
    QStringList recentFiles() const { return m_recentFiles; }
    QString currentWorkingDirectory() const override { return m_workingDirectory; }
    QString runStatement(const QString& path) const override;

  signals:
    void currentWorkingDirectoryUpdated(const QString& path);

  public slots:
    void raiseWindow() override;
    void addFileToActionList(const QString& filename) override;
    void addFileToRecentList(const QString& filename) override;
    void setWorkingDirectory(const QString& path = QString()) override;
    void runMainFile(const QString& filePath = QString()) override;
    void debugMainFile(const QString& filePath = QString(), bool echoCommand = true) override;
    // The file joins the run list and opens in the editor page.
    void editMainFile(const QString& filePath = QString());
    void stopProgram();
    void clearOrvikPageErrorList() override;
    void updateOrvikPageErrorList(formatted_error* record);
    void findNextDockedPage(Core::Id startId = Core::Id());
    void cycleNavTab(Core::Id id, bool next);
    void setPGMActivePage();
    void openFileAtLine(const QString& file, int line);
    void genericCut();
    void genericCopy();
    void genericPaste();
    void genericUndo();
    void genericRedo();
    void genericPrint();

  private:
    void updateFocusWidget(QWidget* old, QWidget* now);
    void updateContextObject(const QList<Core::IContext*>& context);
    void updateContext();
    void onCurrentModeChanged(Core::Id mode);

    Core::ICore* m_coreImpl = nullptr;
    Core::ActionManager* m_actionManager = nullptr;
    Core::ModeManager* m_modeManager = nullptr;
    Core::Internal::FancyTabWidget* m_modeStack = nullptr;
    QMap<Core::Id, OrvikPage*> m_pages;
    OrvikPage* m_activePage = nullptr;
    QStringList m_runList;
    QStringList m_recentFiles;
    QString m_workingDirectory;
    Core::Context m_highPrioAdditionalContexts;
    Core::Context m_lowPrioAdditionalContexts;
    QList<Core::IContext*> m_activeContext;
    QMap<QWidget*, Core::IContext*> m_contextWidgets;
    QMetaObject::Connection m_focusConnection;
};
