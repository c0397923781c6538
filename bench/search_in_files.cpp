// The search worker over a folder tree as the browser runs it: the worker on
// a thread of its own, its batches of file items queued to the GUI thread and
// put into a result tree there, from startSearch to searchOver.
//
//   bench_search_in_files FOLDER PATTERNS TERM [i] [w] [e]
// (i: case-insensitive, w: whole word, e: regular expression) prints
// "MATCHES SECONDS" on one line.
//   bench_search_in_files replace FOLDER
// makes 1,000 files of 10 matches each in FOLDER, searches them with the
// browser and replaces every match (each file written, flushed and renamed
// into place): prints "replace MATCHES SECONDS".
//   bench_search_in_files longline FOLDER
// searches a file of one 1 MiB line holding the term once with the browser,
// shows and expands its item and paints the tree: prints "longline SECONDS",
// the longest time the GUI thread did not get to a 1 ms timer.
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItem>

#include <algorithm>
#include <cstdio>

#include "preferences/preferencesdata.h"
#include "search/sourcebrowser.h"
#include "search/sourcesearchthread.h"

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// Runs a plain search in the browser and waits for its end.
bool browserSearch(const QString& term, const QString& folder) {
    SearchRequest request;
    request.searchTerm = term;
    request.directories = folder;
    request.filePatterns = QStringLiteral("*.*");
    request.matchCase = true;
    request.maxFileSizeMB = 0;
    QSignalSpy status(&SourceBrowser::instance(), &SourceBrowser::statusChanged);
    SourceBrowser::search(request);
    return QTest::qWaitFor(
        [&] {
            return !status.isEmpty() && status.last().value(0).toString().startsWith("Search for");
        },
        60000);
}

int replaceCase(const QString& folder) {
    QDir(folder).removeRecursively();
    QByteArray text;
    for (int line = 0; line < 100; ++line)
        text += line % 10 == 3 ? "y = oldname + x; // a line of the file\n"
                               : "z = sumc(x[., 1]) + 1; // plain line\n";
    for (int f = 0; f < 1000; ++f)
        writeFile(folder + QStringLiteral("/d%1/f%2.src").arg(f % 20).arg(f), text);
    if (!browserSearch(QStringLiteral("oldname"), folder)) return 1;
    QMainWindow* window = SourceBrowser::instance().window();
    window->findChild<QLineEdit*>(QStringLiteral("replaceField"))
        ->setText(QStringLiteral("newname"));
    // The question before the replace is answered Yes as soon as it shows.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    answer.start(1);
    QSignalSpy status(&SourceBrowser::instance(), &SourceBrowser::statusChanged);
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(&SourceBrowser::instance(), "performReplace");
    const double seconds = timer.nsecsElapsed() / 1e9;
    const QString summary = status.isEmpty() ? QString() : status.last().value(0).toString();
    printf("replace %s %.4f\n", qPrintable(summary.section(' ', 1, 1)), seconds);
    QDir(folder).removeRecursively();
    return summary.startsWith("Replaced") ? 0 : 1;
}

int longLineCase(const QString& folder) {
    QDir(folder).removeRecursively();
    QByteArray line(1 << 20, 'x');
    for (int i = 0; i < line.size(); i += 8) line[i] = ' ';
    line.replace(line.size() / 2, 7, "needle ");
    writeFile(folder + QStringLiteral("/long.src"), line + "\n");
    QMainWindow* window = SourceBrowser::instance().window();
    window->resize(900, 500);
    window->show();
    (void)QTest::qWaitForWindowExposed(window);
    // The longest gap between two ticks of a 1 ms timer: what the GUI thread
    // spent without handling its events.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start(1);
    if (!browserSearch(QStringLiteral("needle"), folder)) return 1;
    auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("results"));
    tree->expandAll();
    tree->viewport()->repaint();
    QTest::qWait(200);
    printf("longline %.4f\n", longest / 1e9);
    QDir(folder).removeRecursively();
    return tree->topLevelItemCount() == 1 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && (qstrcmp(argv[1], "replace") == 0 || qstrcmp(argv[1], "longline") == 0)) {
        QApplication app(argc, argv);
        const QString folder = QString::fromLocal8Bit(argv[2]);
        return qstrcmp(argv[1], "replace") == 0 ? replaceCase(folder) : longLineCase(folder);
    }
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
        &worker, &SourceSearchThread::matchesReady, &tree,
        [&] {
            const QList<QTreeWidgetItem*> items = worker.takeMatches();
            for (QTreeWidgetItem* item : items) matches += item->childCount();
            tree.addTopLevelItems(items);
        },
        Qt::QueuedConnection);
    QObject::connect(&worker, &SourceSearchThread::searchOver, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // SEARCH_REPEAT searches one after the other, the tree cleared between
    // them (untimed): the time printed is one search's, the matches one's.
    const int repeats = std::max(qEnvironmentVariableIntValue("SEARCH_REPEAT"), 1);
    double seconds = 0;
    for (int r = 0; r < repeats; ++r) {
        matches = 0;
        QElapsedTimer timer;
        timer.start();
        QMetaObject::invokeMethod(&worker, "startSearch", Qt::QueuedConnection,
                                  Q_ARG(SearchRequest, prepared));
        app.exec();
        seconds += timer.nsecsElapsed() / 1e9;
        tree.clear();
    }
    thread.quit();
    thread.wait();
    printf("%lld %.4f\n", matches, seconds / repeats);
    return 0;
}
