// What the page base and the debugger ask of the main window that holds the
// pages, which lives in the shell above them: the next docked page after a
// mode, the signal mapper that fills a page menu as it shows, a page's menu
// bar, printing a text view, the run actions of every page, the pages' error
// lists and the working directory, which the project view and the search in
// files follow. The main window implements it; a page finds it as its parent
// window, or, for a page made without one, as the registered main window.
#pragma once

#include "common/idehelpers.h"
#include "framework/id.h"

#include <functional>

class QMainWindow;
class QObject;
class QSignalMapper;
class QString;
class QsciScintilla;

class PageHost {
  public:
    virtual ~PageHost() = default;

    // The mode after the given one whose page is docked; a null id when
    // there is none.
    virtual Core::Id nextDockedPageId(Core::Id mode) const = 0;
    // The mapper that fills a page menu when it is about to show; null for a
    // menu the main window does not fill.
    virtual QSignalMapper* menuUpdateMapper(int pageMenu) const = 0;
    // The menu bar of the page of the given mode, on the given window (an
    // undocked page's own), or on the main window when null.
    virtual void buildMenuBar(Core::Id pageId, QMainWindow* target) = 0;
    virtual void printTextView(QsciScintilla* view) = 0;
    // Run and Debug enabled as given, Stop the opposite, on every page.
    virtual void setRunActionsEnabled(bool enabled) = 0;
    virtual void clearOrvikPageErrorList() = 0;
    // Calls handler with the new working directory each time it changes,
    // for as long as receiver lives.
    virtual void followWorkingDirectory(QObject* receiver,
                                        std::function<void(const QString&)> handler) = 0;

    // The registered main window, or null.
    static PageHost* registered() {
        return dynamic_cast<PageHost*>(registeredObjectNamed("MainWindow"));
    }
};
