// What the debugger page needs of the editor page that holds its docks: the
// open documents, opening and closing files, saving before a run, and the
// editor page's actions and status line.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

class SourceDocument;
class SourceWindow;

class DebugPageHost {
  public:
    virtual ~DebugPageHost() = default;

    // The primary view of the active tab, or null.
    virtual SourceDocument* activeDocument() const = 0;
    // The tab that shows the file, or null.
    virtual SourceWindow* findDocument(const QString& file) const = 0;
    virtual SourceDocument* findSourceDocument(const QString& file) const = 0;
    // Opens the file (or brings its tab to the front).
    virtual void open(const QString& file) = 0;
    virtual QList<SourceWindow*> allSourceWindows() const = 0;
    virtual void closeSourceWindow(SourceWindow* window) = 0;
    virtual void saveFilesBeforeRun() = 0;
    virtual void setActionEnabled(int id, bool enabled) = 0;
    virtual void showStatusMessage(const QString& text, int timeout) = 0;
};
