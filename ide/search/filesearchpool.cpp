#include "search/filesearchpool.h"

#include <QtWidgets/QTreeWidgetItem>

#include <chrono>

FileSearchPool::FileSearchPool(int threads, Search search) : m_search(std::move(search)) {
    m_threads.reserve(std::size_t(std::max(threads, 1)));
    for (int t = 0; t < std::max(threads, 1); ++t) m_threads.emplace_back([this, t] { run(t); });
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

void FileSearchPool::run(int thread) {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_jobAdded.wait(lock, [this] { return m_closing || !m_pending.empty(); });
        if (m_closing) return;
        auto [number, job] = std::move(m_pending.front());
        m_pending.pop_front();
        lock.unlock();
        QTreeWidgetItem* item = m_search(thread, job);
        lock.lock();
        Result& result = m_results[number - m_firstResult];
        result.item = item;
        result.done = true;
        if (number == m_firstResult) m_resultDone.notify_all();
    }
}
