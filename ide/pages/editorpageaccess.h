// What the libraries below the editor page ask of it. The editor page lives
// in a library above the engine bridge, the main window and the pages'
// shared widgets, so they find it in the object registry by class name and
// cast it to this interface; without the page they go on without it.
#pragma once

class QString;
class SourceDocument;

class EditorPageAccess {
  public:
    virtual ~EditorPageAccess() = default;

    // The open document of a file, or null.
    virtual SourceDocument* findSourceDocument(const QString& path) const = 0;
    // The active source window's document (its first view when `primary`),
    // or null.
    virtual SourceDocument* activeDocument(bool primary) const = 0;
    // Saves the modified documents before a run, as the preferences say.
    virtual void saveFilesBeforeRun() = 0;
    virtual QString activeDocumentPath() const = 0;
    virtual bool hasActiveDocument() const = 0;
    // Opens a file with the caret on a one-based line.
    virtual void openAtLine(const QString& file, int line) = 0;
    // Asks for every modified document; false when the user cancelled.
    virtual bool closeAllDocuments() = 0;
    // Selects a procedure of that name in the function browser.
    virtual void selectFunctionInBrowser(const QString& name) = 0;
    // Opens a new, unnamed document holding text.
    virtual void newDocumentWithText(const QString& text) = 0;
};
