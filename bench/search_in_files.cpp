// The search worker over a folder tree as the browser runs it: the worker on
// a thread of its own, each file's item taken by a receiver on the GUI
// thread through the blocking connection, from startSearch to searchOver.
//
//   bench_search_in_files FOLDER PATTERNS TERM [i] [w] [e]
// (i: case-insensitive, w: whole word, e: regular expression) prints
// "MATCHES SECONDS" on one line.
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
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
    QObject receiver;
    QObject::connect(
        &worker, &SourceSearchThread::addMatch, &receiver,
        [&](QTreeWidgetItem* item) {
            matches += item->childCount();
            delete item;
        },
        Qt::BlockingQueuedConnection);
    QObject::connect(&worker, &SourceSearchThread::searchOver, &app, &QCoreApplication::quit);
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(&worker, "startSearch", Qt::QueuedConnection,
                              Q_ARG(SearchRequest, prepared));
    app.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    thread.quit();
    thread.wait();
    printf("%lld %.4f\n", matches, seconds);
    return 0;
}
