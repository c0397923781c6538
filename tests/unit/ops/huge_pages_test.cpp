// The huge-page advice of large result blocks: which machine settings let an
// advised first write wait for a compaction, the free 2 MiB blocks read from
// the buddy allocator's counts, and the collapse of reused blocks.
#include <gtest/gtest.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <string>

#include <sys/mman.h>

#include "huge_pages.h"

TEST(HugePages, AdviceFollowsTheMachineSettings) {
    const struct {
        const char* enabled;
        const char* defrag;
        HugePageAdvice advice;
    } cases[] = {
        // Large blocks have huge pages without the advice, or never.
        {"[always] madvise never\n", "always defer defer+madvise [madvise] never\n",
         HugePageAdvice::NONE},
        {"always madvise [never]\n", "always defer defer+madvise madvise [never]\n",
         HugePageAdvice::NONE},
        // Advised blocks only; a fault compacts for them unless the kernel's
        // thread does it or nobody does.
        {"always [madvise] never\n", "always defer defer+madvise [madvise] never\n",
         HugePageAdvice::WHEN_FREE},
        {"always [madvise] never\n", "[always] defer defer+madvise madvise never\n",
         HugePageAdvice::WHEN_FREE},
        {"always [madvise] never\n", "always defer [defer+madvise] madvise never\n",
         HugePageAdvice::WHEN_FREE},
        {"always [madvise] never\n", "always [defer] defer+madvise madvise never\n",
         HugePageAdvice::ALWAYS},
        {"always [madvise] never\n", "always defer defer+madvise madvise [never]\n",
         HugePageAdvice::ALWAYS},
        // Unreadable or unbracketed settings give no advice; an unreadable
        // defrag line is taken as the compacting kind.
        {nullptr, "always defer defer+madvise [madvise] never\n", HugePageAdvice::NONE},
        {"always madvise never\n", "[defer]\n", HugePageAdvice::NONE},
        {"always [madvise] never\n", nullptr, HugePageAdvice::WHEN_FREE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.enabled ? c.enabled : "(none)") + " / " +
                     (c.defrag ? c.defrag : "(none)"));
        EXPECT_EQ(huge_page_advice(c.enabled, c.defrag), c.advice);
    }
}

TEST(HugePages, FreeBlocksCountOrdersFromNineUp) {
    // Orders 0 to 10; an order-10 block is two 2 MiB blocks:
    // DMA 1 + 3 * 2, DMA32 83 + 5 * 2, Normal 192 + 6 * 2.
    const char* three_zones =
        "Node 0, zone      DMA      0      0      0      0      0      0      0      0      1"
        "      1      3 \n"
        "Node 0, zone    DMA32   2204   1602   1099   1899   1543   1259    942    634    363"
        "     83      5 \n"
        "Node 0, zone   Normal 154204  49673  23518  19804  12401   7134   3349   1480    391"
        "    192      6 \n";
    EXPECT_EQ(free_huge_blocks(three_zones), 7 + 93 + 204);
    // Two nodes, the last line without its newline.
    EXPECT_EQ(free_huge_blocks("Node 0, zone Normal 5 4 3 2 1 0 0 0 0 2 1\n"
                               "Node 1, zone Normal 0 0 0 0 0 0 0 0 0 1 4"),
              (2 + 2) + (1 + 8));
    // A machine whose blocks stop below order 9, and no text at all.
    EXPECT_EQ(free_huge_blocks("Node 0, zone Normal 100 50 25 12 6 3 1 1 1\n"), 0);
    EXPECT_EQ(free_huge_blocks(""), 0);
    EXPECT_EQ(free_huge_blocks(nullptr), 0);
}

TEST(HugePages, TopZoneBlocksAreTheLastZoneOfEachNode) {
    // Free blocks in DMA and DMA32 count for nothing while Normal, the zone a
    // fault tries first, has none; per node its last line.
    const struct {
        const char* buddyinfo;
        int64_t blocks;
    } cases[] = {
        {"Node 0, zone      DMA      0      0      0      0      0      0      0      0      1"
         "      1      3 \n"
         "Node 0, zone    DMA32    760    535    519    773    664    550    507    406    277"
         "    155    469 \n"
         "Node 0, zone   Normal  62312  56667  25677  20430   9824   4747   1504    710    222"
         "      0      0 \n",
         0},
        {"Node 0, zone DMA32 0 0 0 0 0 0 0 0 0 7 1\nNode 0, zone Normal 0 0 0 0 0 0 0 0 0 3 2\n",
         3 + 4},
        {"Node 0, zone DMA32 0 0 0 0 0 0 0 0 0 7 1\nNode 0, zone Normal 0 0 0 0 0 0 0 0 0 3 2\n"
         "Node 1, zone Normal 0 0 0 0 0 0 0 0 0 1 0",
         7 + 1},
        {"Node 0, zone DMA32 0 0 0 0 0 0 0 0 0 5 0\n", 5},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buddyinfo ? c.buddyinfo : "(none)");
        EXPECT_EQ(free_top_zone_huge_blocks(c.buddyinfo), c.blocks);
    }
}

namespace {

// The kilobytes of huge pages in the mappings of this process that begin in
// [from, to) (AnonHugePages in /proc/self/smaps).
long huge_kilobytes_in(const void* from, const void* to) {
    FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) return -1;
    const auto lo = reinterpret_cast<uintptr_t>(from), hi = reinterpret_cast<uintptr_t>(to);
    bool inside = false;
    long sum = 0, kb;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        uintptr_t start, end;
        // A mapping's first line begins "start-end"; its field lines begin
        // with a name and a colon.
        if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR, &start, &end) == 2)
            inside = lo <= start && start < hi;
        else if (inside && std::sscanf(line, "AnonHugePages: %ld kB", &kb) == 1)
            sum += kb;
    }
    std::fclose(f);
    return sum;
}

int64_t free_huge_blocks_now() {
    char text[4096] = {};
    if (FILE* f = std::fopen("/proc/buddyinfo", "r")) {
        text[std::fread(text, 1, sizeof text - 1, f)] = '\0';
        std::fclose(f);
    }
    return free_huge_blocks(text);
}

// Whether this kernel collapses pages on request (MADV_COLLAPSE, 25).
bool kernel_collapses() {
    const size_t huge = size_t(2) << 20;
    void* p = mmap(nullptr, 2 * huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    void* page = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(p) + huge - 1) & ~(huge - 1));
    // A range that holds no pages at all has nothing to collapse and is
    // refused as an invalid argument too.
    static_cast<char*>(page)[0] = 1;
    const bool known = madvise(page, huge, 25) == 0 || errno != EINVAL;
    munmap(p, 2 * huge);
    return known;
}

} // namespace

TEST(HugePages, ReusedBlocksAreCollapsed) {
    // A block whose memory already holds 4 KiB pages, as one that malloc
    // hands back after an earlier value: the advice for reuse leaves its
    // whole 2 MiB pages huge, with the contents they had.
    if (!huge_pages_on_advice()) GTEST_SKIP() << "this machine gives no huge pages on advice";
    if (!kernel_collapses()) GTEST_SKIP() << "this kernel does not collapse on request";
    if (free_huge_blocks_now() < 64) GTEST_SKIP() << "too few free 2 MiB blocks";
    const size_t huge = size_t(2) << 20, bytes = 12 * huge;
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    madvise(map, bytes, MADV_NOHUGEPAGE); // 4 KiB pages for the first use
    // 2 MiB pages from base on; the block begins 64 bytes after base, off
    // the grid as malloc's blocks are, and ends at base + 10 MiB, so that it
    // holds four whole 2 MiB pages.
    char* base =
        reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(map) + huge - 1) & ~(huge - 1));
    auto* words = reinterpret_cast<uint64_t*>(base);
    const size_t n = 5 * huge / sizeof(uint64_t);
    for (size_t i = 0; i < n; ++i) words[i] = i * 0x9e3779b97f4a7c15u;
    ASSERT_EQ(huge_kilobytes_in(map, base + 5 * huge), 0);

    advise_huge_pages_for_reuse(base + 64, 5 * huge - 64);
    EXPECT_EQ(huge_kilobytes_in(map, base + 5 * huge), 4 * 2048);
    bool same = true;
    for (size_t i = 0; i < n; ++i) same = same && words[i] == i * 0x9e3779b97f4a7c15u;
    EXPECT_TRUE(same) << "the collapse keeps the block's contents";

    // Asked again for the same block, nothing changes.
    advise_huge_pages_for_reuse(base + 64, 5 * huge - 64);
    EXPECT_EQ(huge_kilobytes_in(map, base + 5 * huge), 4 * 2048);
    munmap(map, bytes);
}
