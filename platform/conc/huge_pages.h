// Huge-page advice for large value blocks. A fresh block of tens of megabytes
// otherwise takes one page fault per 4 KiB on its first write, which costs
// more than the element-wise loop that fills it; with 2 MiB pages the same
// block fills several times faster. But where the kernel compacts memory
// synchronously for an advised block, a first write that finds no free 2 MiB
// block waits for that compaction, and on a fragmented machine the block then
// fills several times slower than without the advice. So the advice is given
// only where it cannot wait that way.
#pragma once

#include <cstddef>
#include <cstdint>

// Blocks from this size on are advised.
constexpr size_t HUGE_PAGE_ADVICE_BYTES = size_t(4) << 20;

enum class HugePageAdvice {
    NONE,      // huge pages never come to a block, or come without the advice
    ALWAYS,    // advised blocks get huge pages, and no fault waits for them
    WHEN_FREE, // an advised fault that finds no free 2 MiB block compacts
};

// The advice that the texts of the machine's transparent huge page settings
// ("always [madvise] never" of .../transparent_hugepage/enabled and the
// defrag line beside it) call for; an unreadable setting (null) is NONE.
HugePageAdvice huge_page_advice(const char* enabled, const char* defrag);

// The free blocks of 2 MiB and more, in 2 MiB blocks, that a text of
// /proc/buddyinfo counts (per zone, the free blocks of each order from 0 up).
int64_t free_huge_blocks(const char* buddyinfo);

// free_huge_blocks of the last zone listed for each node alone, the zone
// that a fault takes its huge page from first: where it has none, the fault
// may compact memory there although a lower zone (DMA32) holds free blocks.
int64_t free_top_zone_huge_blocks(const char* buddyinfo);

// Whether the top zones of the nodes now hold the free 2 MiB blocks of a
// block of `bytes` bytes (/proc/buddyinfo).
bool top_zone_blocks_cover(size_t bytes);

void advise_large_block(void* p, size_t bytes);

// Whether the machine gives huge pages to advised blocks (its settings, read
// once, are not NONE).
bool huge_pages_on_advice();

// Asks, where that cannot make the first write wait for a compaction, that
// the whole 2 MiB pages inside the fresh block of `bytes` bytes at p be huge
// pages; a hint, and a refusal leaves the block as it is.
inline void advise_huge_pages(void* p, size_t bytes) {
    if (p && bytes >= HUGE_PAGE_ADVICE_BYTES) advise_large_block(p, bytes);
}

void advise_and_collapse_large_block(void* p, size_t bytes);

// For a large block that a call reads and writes many times over (the result
// of a matrix product, the working copy of a factorisation): the advice as
// above, and where the block's whole 2 MiB pages already hold 4 KiB pages
// from an earlier use of the memory (malloc hands freed blocks back), their
// collapse into huge pages now, which the advice alone leaves to the kernel's
// background thread. Given only while free 2 MiB blocks cover it, since a
// collapse that finds none compacts memory first; a refusal leaves the block
// as it is.
inline void advise_huge_pages_for_reuse(void* p, size_t bytes) {
    if (p && bytes >= HUGE_PAGE_ADVICE_BYTES) advise_and_collapse_large_block(p, bytes);
}
