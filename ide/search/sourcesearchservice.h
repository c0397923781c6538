// The search in files as the folders below it reach it (SourceSearchAccess):
// the browser is made on first use, not when the service is installed.
#pragma once

#include "pages/sourcesearchaccess.h"

class SourceSearchService : public SourceSearchAccess {
  public:
    void listUsages(QsciScintilla* editor, const QString& path,
                    const QVector<SymbolUsage>& usages) override;
    void searchFolder(const QString& path) override;

    // Makes the process's one service the SourceSearchAccess.
    static void install();
};
