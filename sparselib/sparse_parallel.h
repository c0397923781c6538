// Runs of whole rows on the worker threads, for the kernels whose rows are
// independent: each row is still computed in its own order by one thread and
// written once, so a result has the bits of the serial loop.
#pragma once

#include <cstdint>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "mkl.h"

// Tables with at least this many entries are split over as many threads as
// the BLAS uses, in runs of ROWS_PER_TASK rows; smaller ones, or a single
// BLAS thread, run on the calling thread.
constexpr uint64_t PARALLEL_MIN_ENTRIES = uint64_t(1) << 16;
constexpr uint64_t ROWS_PER_TASK = 2048;

// rows(first, end) for runs covering [0, row_count).
template <class Rows>
void sparse_for_row_runs(uint64_t row_count, uint64_t entries, const Rows& rows) {
    const int threads = entries < PARALLEL_MIN_ENTRIES ? 1 : mkl::mkl_get_max_threads();
    if (threads <= 1 || row_count <= ROWS_PER_TASK) {
        rows(uint64_t(0), row_count);
        return;
    }
    tbb::task_arena arena(threads);
    arena.execute([&] {
        tbb::parallel_for(
            tbb::blocked_range<uint64_t>(0, row_count, ROWS_PER_TASK),
            [&](const tbb::blocked_range<uint64_t>& part) { rows(part.begin(), part.end()); });
    });
}
