// The search worker: runs one SearchRequest at a time on a thread of its own
// (the browser moves it there), walks the folders and has a few threads read
// and match the files (FileSearchPool). The file items come back in the
// walk's order and wait in the worker's queue, a batch at a time, until the
// browser takes them (takeMatches); an item is queued only when it is
// complete, and the worker never touches it again. Items that nobody took
// go with the worker.
#pragma once

#include <memory>
#include <vector>

#include <QtCore/QEvent>
#include <QtCore/QMutex>
#include <QtCore/QQueue>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QVector>

#include "search/searchrequest.h"

class ByteFinder;
class FileSearchPool;
struct FileSearchJob;
class QTextCodec;
class QTreeWidgetItem;
class SearchLineReader;
struct SearchMatchData;

// The lower-case suffixes skipped when binaries are ignored.
const QStringList& binaryFileExtensions();

// Item data roles of the result tree beyond Qt::UserRole: the text a match
// item matched at search time, compared again before a replace.
enum SearchItemRole { MatchedTextRole = Qt::UserRole + 1 };

// Adds one match item to the file item of the path, made on first use (its
// user data is the file's modification time in ms, 0 when missing: looked
// up when `modified` is negative); returns the file item. The match item's
// text (the line number and the line's HTML, highlightedLineHtml) and user
// data are made when first asked for.
QTreeWidgetItem* addMatchItem(QTreeWidgetItem* fileItem, const QString& path,
                              const QString& lineText, const SearchMatchData& match,
                              qint64 modified = -1);
// The same with the match data as six strings.
QTreeWidgetItem* addMatchItem(QTreeWidgetItem* fileItem, const QString& path,
                              const QString& lineText, const QStringList& matchData,
                              qint64 modified = -1);
// Reads a file whole as text, as QIODevice::Text reads it (every CR
// removed), straight from the file, with its modification time in ms
// (-1 when unknown): false when it cannot be opened or is too large to be
// held as text (about 1 GiB and over).
bool readSearchedFile(const QString& path, QByteArray* bytes, qint64* modified = nullptr);
// The line as HTML with the span [start, start + length) highlighted.
QString highlightedLineHtml(const QString& line, int start, int length);

class SourceSearchThread : public QThread {
    Q_OBJECT

  public:
    // The codec decodes the files' lines (the IDE's default text codec).
    explicit SourceSearchThread(const QTextCodec* codec, QObject* parent = nullptr);
    ~SourceSearchThread() override;

    // The threads that search the files of one request.
    static int searchThreadCount();

    // Every file item queued so far, in the walk's order; the caller owns
    // them. Called from any thread.
    QList<QTreeWidgetItem*> takeMatches();

    // Runs the request on the worker's thread as startSearch does, after the
    // requests posted before it; called from any thread. The request waits
    // in the worker's own queue, under its lock, rather than as a queued
    // signal's argument, which Qt copies where the thread checker cannot see
    // that the copy comes before the worker's reads.
    void postSearch(SearchRequest request);

  signals:
    // Declared for connections; the search queues its items in batches
    // (matchesReady).
    void addMatch(QTreeWidgetItem* item);
    // Declared for connections; the search does not emit it.
    void updateSearchCount(int count);
    void searchOver();
    void searchingPath(QString path);
    // Items wait in the queue, which was empty before: takeMatches takes
    // them and whatever joins them before it is called.
    void matchesReady();

  public slots:
    void startSearch(SearchRequest request);
    void searchFiles(QVector<QString> files, QSet<QString> openEditorFiles);
    // Called directly from the GUI thread.
    void stopSearch();

  protected:
    // Runs the oldest posted request for each event postSearch posts.
    bool event(QEvent* event) override;

  private:
    static QEvent::Type postedSearchEvent();
    // What one search thread matches with: a line reader and copies of the
    // request's expressions of its own.
    struct ThreadState;

    bool stopped();
    // The per-search state, made before the first file is added, and the
    // pool of search threads, made for the first search and kept until the
    // worker goes; finishPool hands over what is left and ends the search
    // in the pool, whose threads then wait for the next one.
    void prepareSearch();
    void startPool();
    void finishPool();
    void walkDirectory(const QString& directory);
    // Queues the items done for the browser: always with `all`, else only
    // when the last batch is long enough ago.
    void emitReady(bool all);
    // Adds a batch to the queue, waking the browser when it was empty.
    void queueMatches(const QList<QTreeWidgetItem*>& items);
    // The oldest posted request, run on the worker's thread.
    void startPostedSearch();
    // The prepared text of a file open in the editor, null for one read.
    const QByteArray* openText(const QSet<QString>& openFiles, const QString& path) const;
    QTreeWidgetItem* searchJob(ThreadState& state, const FileSearchJob& job);
    QTreeWidgetItem* searchFile(ThreadState& state, const QString& path);
    QTreeWidgetItem* searchText(ThreadState& state, const QString& path, const QByteArray& bytes);
    // firstByte: the first occurrence in the bytes when the file was
    // prefiltered, else 0.
    QTreeWidgetItem* searchPlain(ThreadState& state, const QString& path, int firstByte);
    // A plain or whole-word search in an ASCII text for the finder's term
    // of termLength bytes, first: its first occurrence.
    QTreeWidgetItem* searchBytes(ThreadState& state, const QString& path, const QByteArray& bytes,
                                 int first, const ByteFinder& finder, int termLength,
                                 bool wholeWord);
    QTreeWidgetItem* searchExpressions(ThreadState& state, const QString& path);
    // The expression with a required literal in an ASCII text, first: the
    // literal's first occurrence.
    QTreeWidgetItem* searchExpressionBytes(ThreadState& state, const QString& path,
                                           const QByteArray& bytes, int first);
    // Calls add(column, length) for each match of the request's expressions
    // in a line, in the order a search line by line reports them.
    template <class Add>
    static void matchLine(ThreadState& state, const QString& line,
                          QRegularExpression::MatchOptions options, Add add);
    static QTreeWidgetItem* listingItem(const QString& path);

    SearchRequest m_request;
    const QTextCodec* m_codec;
    // A plain search for an ASCII term finds it in the bytes of ASCII texts
    // (ASCII letters of either case alike without case). A file without the
    // bytes cannot match when the search minds case and the encoding is
    // ASCII-based.
    std::unique_ptr<ByteFinder> m_termFinder;
    // The literal that every match of the request's one expression holds
    // (null when it has none or there are more expressions).
    std::unique_ptr<ByteFinder> m_expressionFinder;
    // The term of a whole-word search, when it is printable ASCII.
    std::unique_ptr<ByteFinder> m_wordFinder;
    int m_wordLength = 0;
    bool m_filePrefilter = false;
    // The term's bytes are looked for in each file as read, before it is
    // split into lines: an ASCII-based encoding and no scanner pass.
    bool m_rawBytes = false;
    // The expressions run over a whole file to find its candidate lines;
    // empty when one of them could match a line alone but not in the file.
    std::vector<QRegularExpression> m_fileFinders;
    std::vector<std::unique_ptr<ThreadState>> m_threads;
    // Declared after the states its threads read: it goes first, its
    // threads ended.
    std::unique_ptr<FileSearchPool> m_pool;
    qint64 m_lastBatch = 0;
    QMutex m_stopMutex;
    bool m_stop = false;
    // The items queued and not yet taken: a batch queued to a browser that
    // is gone is freed with the worker.
    QMutex m_queueMutex;
    QList<QTreeWidgetItem*> m_queued;
    // The requests posted and not yet started, oldest first.
    QMutex m_postedMutex;
    QQueue<SearchRequest> m_posted;
};
