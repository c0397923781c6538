// The large blocks of row tables (a table's record block and its chunks),
// kept for the next table when a table is freed. A result made and freed in
// turn (`c = a * 2.5` in a loop) otherwise has the heap give its top back to
// the system at one free and ask for it again at the next table, and every
// page of the new table's arrays is a fresh page fault: a quarter of the time
// of a sparse matrix times a scalar. The blocks kept are bounded in number
// and bytes, the oldest given back first.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <malloc.h>

#include "huge_pages.h"
#include "sparse_matrix.h"

namespace {

// Blocks below this size are the heap's business alone.
constexpr size_t KEPT_MIN_BYTES = size_t(256) << 10;
constexpr size_t KEPT_MAX_BYTES = size_t(96) << 20;
constexpr int KEPT_MAX_BLOCKS = 160;

struct KeptBlocks {
    std::mutex lock;
    int count = 0;
    size_t bytes = 0;
    void* block[KEPT_MAX_BLOCKS];
    size_t size[KEPT_MAX_BLOCKS];

    // Drops entry k, keeping the others in the order they were given.
    void remove(int k) {
        bytes -= size[k];
        memmove(block + k, block + k + 1, sizeof(void*) * size_t(count - k - 1));
        memmove(size + k, size + k + 1, sizeof(size_t) * size_t(count - k - 1));
        --count;
    }
};

// Never destroyed: tables freed while the process ends still find it.
KeptBlocks& kept() {
    static KeptBlocks* blocks = new KeptBlocks;
    return *blocks;
}

} // namespace

void* sparse_block_take(size_t bytes) {
    if (bytes >= KEPT_MIN_BYTES) {
        KeptBlocks& k = kept();
        const std::lock_guard<std::mutex> hold(k.lock);
        // The smallest kept block that holds bytes and wastes at most as much
        // again; of several that size, the one given last, whose lines the
        // caches may still hold (a loop of results that took the oldest went
        // round every kept block of its size, each one cold).
        int best = -1;
        for (int i = 0; i < k.count; ++i)
            if (k.size[i] >= bytes && k.size[i] / 2 <= bytes &&
                (best < 0 || k.size[i] <= k.size[best]))
                best = i;
        if (best >= 0) {
            void* p = k.block[best];
            k.remove(best);
            return p;
        }
    }
    void* p = malloc(bytes);
    advise_huge_pages(p, bytes);
    return p;
}

void sparse_block_give(void* p) {
    if (!p) return;
    const size_t bytes = malloc_usable_size(p);
    if (bytes < KEPT_MIN_BYTES || bytes > KEPT_MAX_BYTES) {
        free(p);
        return;
    }
    KeptBlocks& k = kept();
    void* dropped[KEPT_MAX_BLOCKS];
    int drops = 0;
    {
        const std::lock_guard<std::mutex> hold(k.lock);
        while (k.count > 0 && (k.count == KEPT_MAX_BLOCKS || k.bytes + bytes > KEPT_MAX_BYTES)) {
            dropped[drops++] = k.block[0];
            k.remove(0);
        }
        k.block[k.count] = p;
        k.size[k.count++] = bytes;
        k.bytes += bytes;
    }
    for (int i = 0; i < drops; ++i) free(dropped[i]);
}
