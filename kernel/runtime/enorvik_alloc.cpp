// Memory a host allocates for the engine to take over, or frees after the
// engine handed it back, and the transposes of 16-byte, scaled and
// maximum-reporting real matrices beside the common real transpose.
#include <cstdlib>
#include <cstring>

#include "enorvik_args.h"

namespace {

struct Pair {
    double a, b;
};
static_assert(sizeof(Pair) == 16);

// dst[j][i] = op(src[i][j]) for a rows x cols row-major source; a single row
// or column keeps its order.
template <class T, class Op>
void transpose_with(const T* src, int64_t rows, int64_t cols, T* dst, Op op) {
    if (rows < 1 || cols < 1) return;
    if (rows == 1 || cols == 1) {
        for (int64_t k = 0; k < rows * cols; ++k) dst[k] = op(src[k]);
        return;
    }
    for (int64_t j = 0; j < cols; ++j)
        for (int64_t i = 0; i < rows; ++i) dst[j * rows + i] = op(src[i * cols + j]);
}

} // namespace

void transpose_pairs(const void* src, int64_t rows, int64_t cols, void* dst) {
    transpose_with(static_cast<const Pair*>(src), rows, cols, static_cast<Pair*>(dst),
                   [](const Pair& p) { return p; });
}

void transpose_scaled(const double* src, int64_t rows, int64_t cols, double* dst, double factor) {
    transpose_with(src, rows, cols, dst, [factor](double x) { return x * factor; });
}

// A NaN never replaces a number (the comparison is false), and a NaN first
// element stays the maximum.
void transpose_with_max(const double* src, int64_t rows, int64_t cols, double* dst, double* max) {
    if (rows < 1 || cols < 1) return;
    double m = src[0];
    transpose_with(src, rows, cols, dst, [&m](double x) {
        if (x > m) m = x;
        return x;
    });
    *max = m;
}

extern "C" {
void* engine_malloc(size_t n) {
    return malloc(n);
}

void* engine_realloc(void* p, size_t n) {
    return realloc(p, n);
}

void engine_free(void* p) {
    free(p);
}

ArgMatrix_s* alloc_arg_matrix() {
    return static_cast<ArgMatrix_s*>(malloc(sizeof(ArgMatrix_s)));
}

void* alloc_block24() {
    return malloc(24);
}

void* alloc_block48() {
    return malloc(48);
}
}
