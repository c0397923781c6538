// The split of an element-wise result over worker threads. A result of rows
// x cols elements is cut into tiles of whole row pieces; each tile runs the
// same row loop as the serial call, so which thread computes an element never
// changes how it is computed, and the bits of a threaded result are those of
// a serial one.
#pragma once

#include <cstdint>

#include <tbb/blocked_range2d.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "mkl.h"

namespace ew {

// Results of at least this many elements are split over the worker threads
// (as many as the BLAS uses). Below it a task arena's start-up costs more than
// the loop: a sum of two columns of 2^18 doubles takes about 100 us on one
// thread, on this machine's memory about what four threads save.
constexpr int64_t PARALLEL_MIN_ELEMENTS = int64_t(1) << 18;
// The least work of one tile: enough elements that the scheduling of a tile
// is small beside its loop.
constexpr int64_t TILE_ELEMENTS = int64_t(1) << 15;

// Calls tile(r0, r1, c0, c1) over tiles that cover rows x cols exactly once.
template <class Tile> void for_tiles(int64_t rows, int64_t cols, const Tile& tile) {
    const int64_t n = rows * cols;
    const int threads = n < PARALLEL_MIN_ELEMENTS ? 1 : mkl::mkl_get_max_threads();
    if (threads <= 1) {
        if (n > 0) tile(0, rows, 0, cols);
        return;
    }
    const int64_t col_grain = cols < TILE_ELEMENTS ? cols : TILE_ELEMENTS;
    const int64_t row_grain = cols >= TILE_ELEMENTS ? 1 : TILE_ELEMENTS / cols;
    tbb::task_arena arena(threads);
    arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range2d<int64_t>(0, rows, row_grain, 0, cols, col_grain),
                          [&](const tbb::blocked_range2d<int64_t>& part) {
                              tile(part.rows().begin(), part.rows().end(), part.cols().begin(),
                                   part.cols().end());
                          });
    });
}

} // namespace ew
