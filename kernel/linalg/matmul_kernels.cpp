// The engine's own dense real multiply kernels and their choice by size.
// Each element is a sum from +0.0 of its products in ascending order, so the
// triple loop, both gather kernels and the page-tested gather give the same
// bits; the blocked kernel agrees with them whenever k fits one depth block.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "linalg.h"

namespace {

// A 32-byte aligned scratch of n doubles: the caller's stack block when
// there is one and n fits it, else a heap block with room to align. data is
// null when the heap block cannot be had.
struct GatherBuffer {
    double* data = nullptr;
    void* heap = nullptr;

    GatherBuffer(double* stack_block, uint64_t n) {
        if (stack_block && n <= MATMUL_STACK_DOUBLES) {
            data = stack_block;
            return;
        }
        if (n > (SIZE_MAX - 128) / 8) return;
        heap = malloc(n * 8 + 128);
        if (!heap) return;
        uintptr_t p = reinterpret_cast<uintptr_t>(heap);
        data = reinterpret_cast<double*>((p + 31) & ~uintptr_t{31});
    }
    ~GatherBuffer() { free(heap); }
    GatherBuffer(const GatherBuffer&) = delete;
    GatherBuffer& operator=(const GatherBuffer&) = delete;
};

// s = +0.0 + a[0]*x[0] + ... in order; x is contiguous.
inline double dot_in_order(const double* a, const double* x, uint64_t k) {
    double s = 0.0;
    for (uint64_t p = 0; p < k; ++p) s = s + a[p] * x[p];
    return s;
}

uint64_t tuning_value(const WorkspaceInfo* ws, int which, uint64_t fallback) {
    if (!ws) return fallback;
    const uint64_t v = ws->matmul_tuning[which];
    // A setting of 0 would never advance the tiled or blocked loops.
    return v < 1 ? 1 : v;
}

// The column loop of the gather kernels over a buffer of k doubles.
void gather_columns_into(const double* a, const double* b, double* r, uint64_t m, uint64_t k,
                         uint64_t n, double* buf) {
    for (uint64_t j = 0; j < n; ++j) {
        for (uint64_t p = 0; p < k; ++p) buf[p] = b[p * n + j];
        for (uint64_t i = 0; i < m; ++i) r[i * n + j] = dot_in_order(a + i * k, buf, k);
    }
}

} // namespace

void matmul_naive(const double* a, const double* b, double* r, uint64_t m, uint64_t k, uint64_t n) {
    if (m == 0 || n == 0) return;
    for (uint64_t i = 0; i < m; ++i) {
        const double* ai = a + i * k;
        double* ri = r + i * n;
        for (uint64_t j = 0; j < n; ++j) {
            double s = 0.0;
            for (uint64_t p = 0; p < k; ++p) s = s + ai[p] * b[p * n + j];
            ri[j] = s;
        }
    }
}

void matmul_gather_columns(const double* a, const double* b, double* r, uint64_t m, uint64_t k,
                           uint64_t n) {
    if (m == 0 || n == 0) return;
    alignas(32) double stack_block[MATMUL_STACK_DOUBLES];
    GatherBuffer buf(stack_block, k);
    if (!buf.data) {
        matmul_naive(a, b, r, m, k, n);
        return;
    }
    gather_columns_into(a, b, r, m, k, n, buf.data);
}

void matmul_gather_tiles(const double* a, const double* b, double* r, uint64_t m, uint64_t k,
                         uint64_t n, uint64_t t) {
    if (m == 0 || n == 0) return;
    if (t < 1) t = 1;
    if (t >= n) {
        matmul_naive(a, b, r, m, k, n);
        return;
    }
    alignas(32) double stack_block[MATMUL_STACK_DOUBLES];
    bool fits = k == 0 || t <= UINT64_MAX / k;
    GatherBuffer buf(stack_block, fits ? t * k : UINT64_MAX);
    if (!buf.data) {
        matmul_naive(a, b, r, m, k, n);
        return;
    }
    double* g = buf.data;
    for (uint64_t j0 = 0; j0 < n; j0 += t) {
        uint64_t j1 = j0 + t < n ? j0 + t : n;
        for (uint64_t j = j0; j < j1; ++j)
            for (uint64_t p = 0; p < k; ++p) g[(j - j0) * k + p] = b[p * n + j];
        for (uint64_t i = 0; i < m; ++i) {
            const double* ai = a + i * k;
            for (uint64_t j = j0; j < j1; ++j) r[i * n + j] = dot_in_order(ai, g + (j - j0) * k, k);
        }
    }
}

void matmul_blocked(const double* a, const double* b, double* r, uint64_t m, uint64_t k, uint64_t n,
                    uint64_t cb, uint64_t db) {
    // With no rows or no columns there is nothing to write (and B need not be read).
    if (m == 0 || n == 0) return;
    if (cb < 1) cb = 1;
    if (db < 1) db = 1;
    // The packed block always comes from the heap.
    GatherBuffer buf(nullptr, cb <= UINT64_MAX / db ? cb * db : UINT64_MAX);
    if (!buf.data) {
        matmul_naive(a, b, r, m, k, n);
        return;
    }
    memset(r, 0, m * n * sizeof(double));
    if (k == 0) return;
    double* g = buf.data;
    for (uint64_t jb = 0; jb < n; jb += cb) {
        uint64_t je = jb + cb < n ? jb + cb : n;
        for (uint64_t pb = 0; pb < k; pb += db) {
            uint64_t pe = pb + db < k ? pb + db : k;
            uint64_t depth = pe - pb;
            for (uint64_t c = 0; c < je - jb; ++c)
                for (uint64_t q = 0; q < depth; ++q) g[c * db + q] = b[(pb + q) * n + jb + c];
            for (uint64_t i = 0; i < m; ++i) {
                const double* ai = a + i * k + pb;
                double* ri = r + i * n;
                for (uint64_t j = jb; j < je; ++j) {
                    double t = dot_in_order(ai, g + (j - jb) * db, depth);
                    ri[j] = t + ri[j];
                }
            }
        }
    }
}

int matmul_kernel_gather_gathers(uint64_t m, uint64_t k, uint64_t n) {
    if (k * n <= 2048) return 0;
    double pages_b =
        std::ceil((static_cast<double>(k - 1) * static_cast<double>(n) + 1.0) / 2048.0);
    double pages_gathered =
        m == 0 ? INFINITY
               : std::ceil(static_cast<double>(k) / 2048.0) + pages_b / static_cast<double>(m);
    return pages_b > pages_gathered ? 1 : 0;
}

void matmul_kernel_gather(const double* a, const double* b, double* r, uint64_t m, uint64_t k,
                          uint64_t n) {
    if (!matmul_kernel_gather_gathers(m, k, n)) {
        matmul_naive(a, b, r, m, k, n);
        return;
    }
    matmul_gather_columns(a, b, r, m, k, n);
}

uint32_t matmul_auto_choice(uint64_t m, uint64_t k, uint64_t n) {
    uint64_t s = (m + n) * k + m * n;
    if (s < 512) return MATMUL_NAIVE;
    if (s > 40000) return MATMUL_BLOCKED;
    if (m * n < 4000 && s < 24000) return MATMUL_GATHER_COLUMNS;
    return MATMUL_GATHER_TILES;
}

void matmul_auto(WorkspaceInfo* ws, const double* a, const double* b, double* r, uint64_t m,
                 uint64_t k, uint64_t n) {
    switch (matmul_auto_choice(m, k, n)) {
    case MATMUL_NAIVE:
        matmul_naive(a, b, r, m, k, n);
        return;
    case MATMUL_BLOCKED:
        matmul_blocked(a, b, r, m, k, n, tuning_value(ws, MATMUL_COLUMN_BLOCK, 128),
                       tuning_value(ws, MATMUL_DEPTH_BLOCK, 128));
        return;
    case MATMUL_GATHER_COLUMNS:
        matmul_gather_columns(a, b, r, m, k, n);
        return;
    default:
        matmul_gather_tiles(a, b, r, m, k, n, tuning_value(ws, MATMUL_TILE_WIDTH, 5));
        return;
    }
}

void matmul_dispatch(WorkspaceInfo* ws, const double* a, const double* b, double* r, uint64_t m,
                     uint64_t k, uint64_t n, uint32_t method) {
    switch (method) {
    case MATMUL_AUTO:
        matmul_auto(ws, a, b, r, m, k, n);
        return;
    case MATMUL_NAIVE:
        matmul_naive(a, b, r, m, k, n);
        return;
    case MATMUL_GATHER_COLUMNS:
        matmul_gather_columns(a, b, r, m, k, n);
        return;
    case MATMUL_GATHER_TILES:
        matmul_gather_tiles(a, b, r, m, k, n, tuning_value(ws, MATMUL_TILE_WIDTH, 5));
        return;
    case MATMUL_BLOCKED:
        matmul_blocked(a, b, r, m, k, n, tuning_value(ws, MATMUL_COLUMN_BLOCK, 128),
                       tuning_value(ws, MATMUL_DEPTH_BLOCK, 128));
        return;
    default:
        matmul_kernel_gather(a, b, r, m, k, n);
        return;
    }
}

void matmul_naive_values(WorkspaceInfo*, const ValueDescriptor* a, const ValueDescriptor* b,
                         ValueDescriptor* r) {
    matmul_naive(static_cast<const double*>(a->data), static_cast<const double*>(b->data),
                 static_cast<double*>(r->data), static_cast<uint64_t>(a->rows),
                 static_cast<uint64_t>(a->cols), static_cast<uint64_t>(b->cols));
}
