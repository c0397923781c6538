#include "search/sourcesearchservice.h"

#include "search/sourcebrowser.h"

void SourceSearchService::listUsages(QsciScintilla* editor, const QString& path,
                                     const QVector<SymbolUsage>& usages) {
    SourceBrowser::showUsages(editor, path, usages);
}

void SourceSearchService::searchFolder(const QString& path) {
    // The search in files searches the folder, selected in its directory box.
    SourceBrowser::instance().addDirectory(path);
    SourceBrowser::showBrowser(true);
}

void SourceSearchService::install() {
    static SourceSearchService service;
    SourceSearchAccess::setInstance(&service);
}
