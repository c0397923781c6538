// The timing loop of the drivers that compare a time with its goal: the
// work runs for at least half a second and at least five times, and the
// median of its runs counts.
#pragma once

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

struct MedianTime {
    double seconds;
    std::size_t runs;
};

inline MedianTime medianTime(const std::function<void()>& work) {
    std::vector<double> times;
    QElapsedTimer total;
    total.start();
    while (total.nsecsElapsed() < 500'000'000LL || times.size() < 5) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.size()};
}
