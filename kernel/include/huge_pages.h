// Huge-page advice for large value blocks. A fresh block of tens of megabytes
// otherwise takes one page fault per 4 KiB on its first write, which costs
// more than the element-wise loop that fills it.
#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>

// Blocks from this size on are advised.
constexpr size_t HUGE_PAGE_ADVICE_BYTES = size_t(4) << 20;

// Asks that the whole 2 MiB pages inside the block of `bytes` bytes at p be
// huge pages; a hint, and a refusal leaves the block as it is.
inline void advise_huge_pages(void* p, size_t bytes) {
    if (!p || bytes < HUGE_PAGE_ADVICE_BYTES) return;
    const uintptr_t huge = uintptr_t(2) << 20;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + huge - 1) & ~(huge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(huge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}
