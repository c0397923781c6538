// Work of the generator functions that depends on each element alone (the
// inversion of uniforms already drawn, the first write of each page of a
// fresh result), split over the library's threads for long calls. Which
// thread computes an element never changes how it is computed, so the
// numbers are those of the serial loop.
#pragma once

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#include "mkl.h"

namespace mkl::vsl {

// run(lo, hi) over the pieces of 0 .. n, on the library's threads when n
// is long.
template <class Run> void in_parallel(int n, Run run) {
    constexpr int kPiece = 1 << 16;
    const int threads = std::min(mkl_get_max_threads(), (n + kPiece - 1) / kPiece);
    if (threads <= 1) {
        run(0, n);
        return;
    }
    std::vector<std::thread> pool;
    try {
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(run, int(int64_t(n) * t / threads),
                              int(int64_t(n) * (t + 1) / threads));
    } catch (const std::system_error&) {
        // Fewer threads than asked: the pieces without one run here.
    }
    const int started = int(pool.size());
    run(0, int(int64_t(n) / threads));
    for (int t = started + 1; t < threads; ++t)
        run(int(int64_t(n) * t / threads), int(int64_t(n) * (t + 1) / threads));
    for (auto& th : pool) th.join();
}

// r[i] = f(r[i]) for every element.
template <class F> void transform_in_parallel(double* r, int n, F f) {
    in_parallel(n, [&](int lo, int hi) {
        for (int i = lo; i < hi; ++i) r[i] = f(r[i]);
    });
}

// run(i, end) over runs of at most 256 elements of 0 .. n, which stay in the
// cache between a block function in lanes over the run and the pass over
// its results that follows, each piece on the library's threads when n is
// long.
template <class Run> void in_cached_runs(int n, Run run) {
    in_parallel(n, [&](int lo, int hi) {
        constexpr int kRun = 256;
        for (int i = lo; i < hi; i += kRun) run(i, std::min(hi, i + kRun));
    });
}

// A fresh output buffer takes its pages from the system at the first write
// of each; touching them from several threads first spares the serial
// generator most of that wait.
inline void touch_pages(double* r, int n) {
    constexpr int kPerPage = 4096 / sizeof(double);
    if (n < (1 << 20)) return;
    in_parallel(n, [&](int lo, int hi) {
        for (int i = lo; i < hi; i += kPerPage) r[i] = 0.0;
    });
}

} // namespace mkl::vsl
