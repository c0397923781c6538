// The search worker over a folder tree as the browser runs it: the worker on
// a thread of its own, its batches of file items queued to the GUI thread and
// put into a result tree there, from startSearch to searchOver.
//
//   bench_search_in_files FOLDER PATTERNS TERM [i] [w] [e]
// (i: case-insensitive, w: whole word, e: regular expression) prints
// "MATCHES SECONDS" on one line.
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItem>

#include <cstdio>

#include "preferences/preferencesdata.h"
#include "search/sourcebrowser.h"
#include "search/sourcesearchthread.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s FOLDER PATTERNS TERM [i] [w] [e]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    SearchRequest request;
    request.directories = QString::fromLocal8Bit(argv[1]);
    request.filePatterns = QString::fromLocal8Bit(argv[2]);
    request.searchTerm = QString::fromLocal8Bit(argv[3]);
    request.matchCase = true;
    request.ignoreBinaries = true;
    request.maxFileSizeMB = 0;
    for (int i = 4; i < argc; ++i) {
        if (qstrcmp(argv[i], "i") == 0) request.matchCase = false;
        if (qstrcmp(argv[i], "w") == 0) request.wholeWord = true;
        if (qstrcmp(argv[i], "e") == 0) request.useRegex = true;
    }
    // The browser prepares the request (its expressions) as for a search
    // typed by the user.
    SourceBrowser::instance().prepareRequest(request);
    const SearchRequest prepared = SourceBrowser::instance().currentRequest();

    QThread thread;
    SourceSearchThread worker(PreferencesData::instance().defaultTextCodec());
    worker.moveToThread(&thread);
    thread.start();
    long long matches = 0;
    QTreeWidget tree;
    QObject::connect(
        &worker, &SourceSearchThread::addMatches, &tree,
        [&](const QList<QTreeWidgetItem*>& items) {
            for (QTreeWidgetItem* item : items) matches += item->childCount();
            tree.addTopLevelItems(items);
        },
        Qt::QueuedConnection);
    QObject::connect(&worker, &SourceSearchThread::searchOver, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(&worker, "startSearch", Qt::QueuedConnection,
                              Q_ARG(SearchRequest, prepared));
    app.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    thread.quit();
    thread.wait();
    tree.clear();
    printf("%lld %.4f\n", matches, seconds);
    return 0;
}
