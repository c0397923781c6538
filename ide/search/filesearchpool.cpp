#include "search/filesearchpool.h"

#include <QtWidgets/QTreeWidgetItem>

#include <algorithm>
#include <chrono>

FileSearchPool::FileSearchPool(int threads, Search search)
    : m_search(std::move(search)), m_threadCount(std::size_t(std::max(threads, 1))) {
    m_threads.reserve(m_threadCount);
    for (std::size_t t = 0; t < m_threadCount; ++t)
        m_threads.emplace_back([this, t] { run(int(t)); });
}

FileSearchPool::~FileSearchPool() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
        m_pending.clear();
    }
    m_jobAdded.notify_all();
    for (std::thread& thread : m_threads) thread.join();
    for (const Result& result : m_results) delete result.item;
}

void FileSearchPool::add(FileSearchJob job) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.emplace_back(m_nextNumber++, std::move(job));
        m_results.emplace_back();
    }
    m_jobAdded.notify_one();
}

void FileSearchPool::add(std::vector<FileSearchJob> jobs) {
    if (jobs.empty()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (FileSearchJob& job : jobs) {
            m_pending.emplace_back(m_nextNumber++, std::move(job));
            m_results.emplace_back();
        }
    }
    m_jobAdded.notify_all();
}

QList<QTreeWidgetItem*> FileSearchPool::takeReady(int waitMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (waitMs > 0 && !m_results.empty() && !m_results.front().done)
        m_resultDone.wait_for(lock, std::chrono::milliseconds(waitMs),
                              [this] { return m_results.front().done; });
    QList<QTreeWidgetItem*> items;
    while (!m_results.empty() && m_results.front().done) {
        if (m_results.front().item) items << m_results.front().item;
        m_results.pop_front();
        ++m_firstResult;
    }
    return items;
}

bool FileSearchPool::drained() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_results.empty();
}

void FileSearchPool::endSearch() {
    std::deque<Result> left;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_pending.clear();
        // A running search writes its result by its number: the results
        // stay until every thread is out of the search function.
        m_ending = true;
        m_resultDone.wait(lock, [this] { return m_busy == 0; });
        m_ending = false;
        left.swap(m_results);
        m_firstResult = 0;
        m_nextNumber = 0;
    }
    for (const Result& result : left) delete result.item;
}

void FileSearchPool::run(int thread) {
    std::vector<std::pair<std::size_t, FileSearchJob>> jobs;
    std::vector<QTreeWidgetItem*> items;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_jobAdded.wait(lock, [this] { return m_closing || !m_pending.empty(); });
        if (m_closing) return;
        // A few files at a time while many wait, so that the threads meet
        // at the lock less often; one at a time towards the end, so that
        // none is left with a long tail.
        const std::size_t take =
            std::clamp<std::size_t>(m_pending.size() / (4 * m_threadCount), 1, 8);
        jobs.clear();
        for (std::size_t k = 0; k < take; ++k) {
            jobs.push_back(std::move(m_pending.front()));
            m_pending.pop_front();
        }
        ++m_busy;
        lock.unlock();
        items.clear();
        for (const auto& [number, job] : jobs) items.push_back(m_search(thread, job));
        lock.lock();
        --m_busy;
        bool wake = m_ending && m_busy == 0;
        for (std::size_t k = 0; k < jobs.size(); ++k) {
            Result& result = m_results[jobs[k].first - m_firstResult];
            result.item = items[k];
            result.done = true;
            wake = wake || jobs[k].first == m_firstResult;
        }
        // Nothing of the search is kept between files: the next search
        // may free what these pointed to.
        jobs.clear();
        if (wake) m_resultDone.notify_all();
    }
}
