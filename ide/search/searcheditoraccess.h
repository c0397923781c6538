// What the search browser needs of the editor: the open documents by path,
// opening a file, the active document, and saving one. The editor page gives
// the browser an implementation (SourceBrowser::setEditorAccess); without
// one the browser searches and replaces files on disk only.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

class QsciScintilla;

class SearchEditorAccess {
  public:
    virtual ~SearchEditorAccess() = default;

    // Paths of the files open in the editor, as the editor names them.
    virtual QStringList openFilePaths() const = 0;
    // The open document of the path, or null.
    virtual QsciScintilla* findSourceDocument(const QString& path) const = 0;
    // Makes the open document of the path the active one; null when none.
    virtual QsciScintilla* setActiveFile(const QString& path) = 0;
    // Opens the file (giving it the focus when asked); null when it cannot.
    virtual QsciScintilla* open(const QString& path, bool changeFocus) = 0;
    virtual QsciScintilla* activeDocument() const = 0;
    // Moves the active editor to the 1-based line.
    virtual void gotoActiveLine(int line) = 0;
    virtual bool save(QsciScintilla* document) = 0;
};
