// The huge-page advice of large result blocks: which machine settings let an
// advised first write wait for a compaction, and the free 2 MiB blocks read
// from the buddy allocator's counts.
#include <gtest/gtest.h>

#include <string>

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
