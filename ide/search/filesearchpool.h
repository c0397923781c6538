// The threads that search the files of a search in files. They are started
// once and kept: between searches they wait for the next file. Within one
// search, files are numbered in the order they are added (the walk's
// order); the threads search them in any order, and the results come back in
// that numbering, so the result tree reads the same whatever thread finished
// first.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QTreeWidgetItem;

// One file to search: its path and, for a document open in the editor, the
// text taken when the request was prepared (null when the file is read).
struct FileSearchJob {
    QString path;
    const QByteArray* text = nullptr;
    // Found by a folder walk, which does not check that it can be read.
    bool walked = false;
};

class FileSearchPool {
  public:
    // Runs search(thread index, job) on `threads` threads; a null result is
    // a file without an item.
    using Search = std::function<QTreeWidgetItem*(int, const FileSearchJob&)>;

    FileSearchPool(int threads, Search search);
    // Drops the files not started, waits for the running searches, ends the
    // threads and frees the items not taken.
    ~FileSearchPool();
    FileSearchPool(const FileSearchPool&) = delete;
    FileSearchPool& operator=(const FileSearchPool&) = delete;

    int threadCount() const { return int(m_threads.size()); }

    void add(FileSearchJob job);
    // Adds the jobs in their order, under one lock and one wake-up.
    void add(std::vector<FileSearchJob> jobs);
    // The items of the files done whose predecessors are all done, in
    // order; waits up to waitMs for the next file in order when it is not.
    QList<QTreeWidgetItem*> takeReady(int waitMs);
    // Every file added has been searched and taken.
    bool drained();
    // Ends the search: the files not started are dropped, the searches
    // running are waited for, and the items not taken are freed. The
    // threads stay and wait for the files of the next search, numbered from
    // 0 again. When it returns no thread is inside the search function.
    void endSearch();

  private:
    struct Result {
        QTreeWidgetItem* item = nullptr;
        bool done = false;
    };
    void run(int thread);

    Search m_search;
    std::size_t m_threadCount;
    std::mutex m_mutex;
    std::condition_variable m_jobAdded;
    // A result came in, or a thread left the search function.
    std::condition_variable m_resultDone;
    // Jobs not yet taken, each with its number.
    std::deque<std::pair<std::size_t, FileSearchJob>> m_pending;
    // The results from number m_firstResult on.
    std::deque<Result> m_results;
    std::size_t m_firstResult = 0;
    std::size_t m_nextNumber = 0;
    // The threads inside the search function, outside the lock.
    std::size_t m_busy = 0;
    // endSearch waits for m_busy to come to 0.
    bool m_ending = false;
    bool m_closing = false;
    std::vector<std::thread> m_threads;
};
