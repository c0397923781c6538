// What the editor page asks of the debugger page. The debugger page lives in
// a library above the editor (beside the engine bridge), so the editor page
// does not make it itself: the program hands the editor page a maker
// (EditorWindow::setDebugPageMaker) that builds the debugger page on the
// editor page's inner window. The object it returns derives from QObject,
// IOrvikPage and this interface; without a maker the editor page runs
// without a debugger. The libraries that cannot include the debugger page
// reach it through this interface too (a cast of the registered object). Its signals are found by
// their signatures: clearBreakpoints(), startedDebugging(QString) and interactionBlocked(bool).
#pragma once

class QString;
class SourceDocument;

class EditorDebugger {
  public:
    virtual ~EditorDebugger() = default;

    // A debug session is running (paused or stepping).
    virtual bool isDebugging() const = 0;
    // The session's program stands still at a line: its variables may be
    // read.
    virtual bool isPaused() const = 0;
    // Stop Program: ends a paused session.
    virtual void stopDebugging() = 0;

    // The breakpoint markers of the document's file, placed anew.
    virtual void placeBreakpointMarkers(SourceDocument* document) = 0;
    // A click in the breakpoint margin of the document on a zero-based line.
    virtual void marginBreakpointClicked(SourceDocument* document, int margin, int line) = 0;
    // The document's breakpoints, read back from its markers after its lines
    // moved.
    virtual void syncBreakpointsFromDocument(SourceDocument* document) = 0;
    virtual void renameBreakpointFile(const QString& oldFile, const QString& newFile) = 0;
    virtual void showDebugDocks(bool show) = 0;
    virtual int breakpointCount() const = 0;
    // The document that shows the paused program's current line, or null;
    // forgetDocument drops it when its window closes.
    virtual SourceDocument* currentDocument() const = 0;
    virtual void forgetDocument(SourceDocument* document) = 0;
};
