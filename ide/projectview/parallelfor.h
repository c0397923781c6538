// Runs work(i) for every i of [0, count) on up to `threads` threads, the
// calling one among them, and returns when all are done. For the locate
// scan's walk and the locate list's rebuild, whose items are independent.
#pragma once

#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

template <class Work> void parallelFor(std::size_t count, int threads, const Work& work) {
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (std::size_t i = next++; i < count; i = next++) work(i);
    };
    std::vector<std::thread> helpers;
    const std::size_t extra =
        count == 0 ? 0 : std::min(count, std::size_t(std::max(threads, 1))) - 1;
    for (std::size_t t = 0; t < extra; ++t) helpers.emplace_back(run);
    run();
    for (std::thread& helper : helpers) helper.join();
}

// The threads of the locate scan and of the list's rebuild: a few keep the
// file system's caches busy; more gain little and take the cores from the
// rest of the IDE.
inline int locateThreads() {
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}
