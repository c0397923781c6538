// What the editor page asks of the main window that holds it, beyond the
// page host every page has: the page table it joins, the menu bar and tool
// bars it fills for its own window and for the debug presentation, the run
// list and the recent files it adds to, the working directory it reads and
// sets, and the run and debug of a file. The main window lives in the shell
// above the editor page and implements it; the page finds it as its parent
// window.
#pragma once

#include "framework/id.h"

class OrvikPage;
class QMainWindow;
class QString;
class QStringList;

class EditorPageHost {
  public:
    virtual ~EditorPageHost() = default;

    // Puts a page into the page table under its id and registers it.
    virtual void insertPage(Core::Id id, OrvikPage* page) = 0;
    virtual OrvikPage* activePage() const = 0;

    // The menu bar of a page, on the given window (the main window when
    // null); the two page tool bars of a page.
    virtual void buildMenuBar(Core::Id pageId, QMainWindow* target) = 0;
    virtual void updateToolBars(Core::Id pageId) = 0;
    // The tool tips of Run and Debug follow the active document.
    virtual void updateRunDebugTooltips() = 0;

    // The run list, most recent first.
    virtual QStringList runList() const = 0;
    virtual void addFileToActionList(const QString& filename) = 0;
    virtual void addFileToRecentList(const QString& filename) = 0;

    // The working directory shown in the main window; empty when there is
    // none yet.
    virtual QString currentWorkingDirectory() const = 0;
    virtual void setWorkingDirectory(const QString& path) = 0;

    // The "run" statement of a program file, quoted where the path holds
    // the statement's own syntax.
    virtual QString runStatement(const QString& path) const = 0;
    // Runs a file, echoing the statement; the first of the run list when
    // the path is empty.
    virtual void runMainFile(const QString& filePath) = 0;
    // Debugs a file (the first of the run list when the path is empty), or
    // goes on when the debugger already runs.
    virtual void debugMainFile(const QString& filePath, bool echoCommand) = 0;
};
