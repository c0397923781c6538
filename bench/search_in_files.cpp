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
//   bench_search_in_files help FOLDER
// opens the Help page on a copy (in FOLDER) of the build's help collection
// and prints "help page SECONDS" (made and its start page shown), then the
// medians of five: "help f1 SECONDS" (a word's page asked for, as F1 does,
// to the page loaded and drawn), "help query SECONDS" (a full-text query
// to its results, the index built first) and "help tip SECONDS" (Shift+F1
// in an editor to the tool-tip window shown with its page loaded and drawn).
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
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
#include <QtWidgets/QTreeWidgetItem>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <QtHelp/QHelpEngine>
#include <QtHelp/QHelpSearchEngine>
#include <QtWebKitWidgets/QWebView>

#include "editorbase/abstractqsciscintilla.h"
#include "help/helppage.h"
#include "help/helpviewer.h"
#include "help/ovtooltip.h"
#include "preferences/preferencesdata.h"
#include "search/sourcebrowser.h"
#include "search/sourcesearchthread.h"

// The engine's headers use the word that Qt defines as a macro.
#undef slots
#include "enorvik.h"
#define slots Q_SLOTS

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

// Seconds from now until the view has loaded a page (the signal spied on
// before the request) and drawn it; -1 when it does not within 10 s.
double untilLoaded(QWebView* view, QSignalSpy& loaded, const QElapsedTimer& clock) {
    if (loaded.isEmpty() && !loaded.wait(10000)) return -1;
    view->repaint();
    return clock.nsecsElapsed() / 1e9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

int helpCase(const QString& folder) {
    // The page copies the build's collection (the program folder's "help")
    // into the folder named by ORVIK26_HELP, as into a user's cache.
    QDir(folder).removeRecursively();
    qputenv("ORVIK26_HELP", QFile::encodeName(folder));
    set_home_dir(QFile::encodeName(QCoreApplication::applicationDirPath()).constData());
    const char* const words[] = {"meanc", "sumc", "print", "inv", "rndn"};

    QElapsedTimer clock;
    clock.start();
    auto page = std::make_unique<HelpPage>(nullptr);
    // The page starts building its full-text index as it is made.
    QHelpSearchEngine* search = page->helpEngine()->searchEngine();
    QSignalSpy indexed(search, &QHelpSearchEngine::indexingFinished);
    QSignalSpy started(page->viewer(), &QWebView::loadFinished);
    page->resize(1000, 700);
    page->show();
    const double built = untilLoaded(page->viewer(), started, clock);
    printf("help page %.4f\n", built);
    if (built < 0) return 1;

    std::vector<double> f1;
    for (const char* word : words) {
        QSignalSpy loaded(page->viewer(), &QWebView::loadFinished);
        clock.restart();
        page->showIntrinsicHelp(QString::fromLatin1(word));
        f1.push_back(untilLoaded(page->viewer(), loaded, clock));
        if (page->viewer()->url() != page->urlForIdentifier(QString::fromLatin1(word))) return 1;
    }
    printf("help f1 %.4f\n", median(f1));

    // The queries come after the index is built.
    if (indexed.isEmpty() && !indexed.wait(60000)) return 1;
    std::vector<double> queries;
    for (const char* word : {"interpreters", "matrix", "column", "random", "string"}) {
        QSignalSpy searched(search, &QHelpSearchEngine::searchingFinished);
        clock.restart();
        search->search(QString::fromLatin1(word));
        if (!searched.wait(10000) || search->searchResultCount() == 0) return 1;
        queries.push_back(clock.nsecsElapsed() / 1e9);
    }
    printf("help query %.4f\n", median(queries));

    AbstractQsciScintilla editor;
    editor.resize(600, 300);
    editor.show();
    OVToolTip& tip = OVToolTip::instance();
    std::vector<double> tips;
    for (const char* word : words) {
        OVToolTip::hideTip();
        editor.setText(QStringLiteral("y = %1(x);").arg(QString::fromLatin1(word)));
        editor.setCursorPosition(0, 5);
        QApplication::processEvents();
        QSignalSpy loaded(tip.viewer(), &QWebView::loadFinished);
        clock.restart();
        page->showIntrinsicTooltipAtCursor(&editor);
        tips.push_back(untilLoaded(tip.viewer(), loaded, clock));
        if (!tip.isVisible()) return 1;
    }
    OVToolTip::hideTip();
    printf("help tip %.4f\n", median(tips));
    page.reset();
    QDir(folder).removeRecursively();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && (qstrcmp(argv[1], "replace") == 0 || qstrcmp(argv[1], "longline") == 0 ||
                      qstrcmp(argv[1], "help") == 0)) {
        QApplication app(argc, argv);
        const QString folder = QString::fromLocal8Bit(argv[2]);
        if (qstrcmp(argv[1], "help") == 0) return helpCase(folder);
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
    // Each search runs in an event loop of its own: ending the application's
    // loop would have the IDE's preferences saved (aboutToQuit) after every
    // search, a write of the settings file inside the time.
    QEventLoop loop;
    QObject::connect(&worker, &SourceSearchThread::searchOver, &loop, &QEventLoop::quit,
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
        loop.exec();
        seconds += timer.nsecsElapsed() / 1e9;
        tree.clear();
    }
    thread.quit();
    thread.wait();
    printf("%lld %.4f\n", matches, seconds / repeats);
    return 0;
}
