// What the folders below the search in files ask of it: listing the usages
// of a symbol in a document, and searching a folder. The search folder
// implements it; the shell installs that at start-up, and without it
// nothing is listed or searched.
#pragma once

#include <QtCore/QString>
#include <QtCore/QVector>

class QsciScintilla;

// One usage of a symbol in a document: 1-based lines and columns.
struct SymbolUsage {
    int startLine = 0, startColumn = 0, endLine = 0, endColumn = 0;
};

class SourceSearchAccess {
  public:
    virtual ~SourceSearchAccess() = default;

    // Lists the usages of the symbol at the editor's cursor in the file.
    virtual void listUsages(QsciScintilla* editor, const QString& path,
                            const QVector<SymbolUsage>& usages) = 0;
    // Opens the search in files with the folder selected for the search.
    virtual void searchFolder(const QString& path) = 0;

    static SourceSearchAccess* instance() { return s_instance; }
    static void setInstance(SourceSearchAccess* access) { s_instance = access; }

  private:
    inline static SourceSearchAccess* s_instance = nullptr;
};
