// The decision behind advise_huge_pages: the machine's transparent huge page
// settings, read once, and where they let an advised fault compact, the free
// 2 MiB blocks of the moment.
#include "huge_pages.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// The C library's headers of this system predate the synchronous collapse;
// the number is the kernel's.
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

namespace {

constexpr uintptr_t HUGE_PAGE = uintptr_t(2) << 20;
// The buddy allocator's order of a 2 MiB block of 4 KiB pages.
constexpr int HUGE_ORDER = 9;

// Reads the file at path into buf (at most size - 1 bytes, terminated); null
// when it cannot be read.
const char* read_text(const char* path, char* buf, size_t size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    size_t got = 0;
    while (got + 1 < size) {
        const ssize_t n = read(fd, buf + got, size - 1 - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    buf[got] = '\0';
    return got > 0 ? buf : nullptr;
}

// Whether the word in brackets of a setting's text is `word`.
bool chosen(const char* text, const char* word) {
    const char* open = text ? strchr(text, '[') : nullptr;
    const char* close = open ? strchr(open, ']') : nullptr;
    const size_t n = strlen(word);
    return close && size_t(close - open - 1) == n && strncmp(open + 1, word, n) == 0;
}

HugePageAdvice machine_advice() {
    char enabled[256], defrag[256];
    return huge_page_advice(
        read_text("/sys/kernel/mm/transparent_hugepage/enabled", enabled, sizeof enabled),
        read_text("/sys/kernel/mm/transparent_hugepage/defrag", defrag, sizeof defrag));
}

} // namespace

HugePageAdvice huge_page_advice(const char* enabled, const char* defrag) {
    // On "always" every large block gets huge pages where free ones are at
    // hand, without waiting, and the advice would only add the compaction;
    // on "never" it is of no use.
    if (!chosen(enabled, "madvise")) return HugePageAdvice::NONE;
    // "defer" leaves the compaction to the kernel's own thread; "always",
    // "madvise" and "defer+madvise" make an advised fault compact itself.
    if (chosen(defrag, "defer") || chosen(defrag, "never")) return HugePageAdvice::ALWAYS;
    return HugePageAdvice::WHEN_FREE;
}

int64_t free_huge_blocks(const char* buddyinfo) {
    int64_t blocks = 0;
    for (const char* line = buddyinfo; line && *line;) {
        const char* end = strchr(line, '\n');
        if (!end) end = line + strlen(line);
        const char* zone = strstr(line, "zone");
        if (zone && zone < end) {
            const char* at = zone + 4;
            while (at < end && *at == ' ') ++at;
            while (at < end && *at != ' ') ++at; // the zone's name
            for (int order = 0; at < end; ++order) {
                char* next = nullptr;
                const long long count = strtoll(at, &next, 10);
                if (next == at || next > end) break;
                if (order >= HUGE_ORDER && order - HUGE_ORDER < 32)
                    blocks += static_cast<int64_t>(count) << (order - HUGE_ORDER);
                at = next;
            }
        }
        line = *end ? end + 1 : end;
    }
    return blocks;
}

int64_t free_top_zone_huge_blocks(const char* buddyinfo) {
    // Per node, the blocks of its last line; the nodes' lines are together.
    int64_t total = 0, last = 0;
    long node = -1;
    for (const char* line = buddyinfo; line && *line;) {
        const char* end = strchr(line, '\n');
        if (!end) end = line + strlen(line);
        const std::string one(line, size_t(end - line));
        if (strncmp(line, "Node", 4) == 0) {
            const long n = strtol(line + 4, nullptr, 10);
            if (n != node) {
                total += last;
                node = n;
            }
            last = free_huge_blocks(one.c_str());
        }
        line = *end ? end + 1 : end;
    }
    return total + last;
}

bool top_zone_blocks_cover(size_t bytes) {
    char text[4096];
    return free_top_zone_huge_blocks(read_text("/proc/buddyinfo", text, sizeof text)) >=
           static_cast<int64_t>(bytes / HUGE_PAGE);
}

namespace {

HugePageAdvice the_machine_advice() {
    static const HugePageAdvice advice = machine_advice();
    return advice;
}

} // namespace

bool huge_pages_on_advice() {
    return the_machine_advice() != HugePageAdvice::NONE;
}

namespace {

// The whole 2 MiB pages inside the block of `bytes` bytes at p, [from, to).
bool whole_huge_pages(void* p, size_t bytes, uintptr_t* from, uintptr_t* to) {
    *from = (reinterpret_cast<uintptr_t>(p) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    *to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(HUGE_PAGE - 1);
    return *from < *to;
}

// Whether the buddy allocator holds at least the free 2 MiB blocks of
// [from, to).
bool free_blocks_cover(uintptr_t from, uintptr_t to) {
    char text[4096];
    return free_huge_blocks(read_text("/proc/buddyinfo", text, sizeof text)) >=
           static_cast<int64_t>((to - from) / HUGE_PAGE);
}

} // namespace

void advise_large_block(void* p, size_t bytes) {
    const HugePageAdvice advice = the_machine_advice();
    if (advice == HugePageAdvice::NONE) return;
    uintptr_t from, to;
    if (!whole_huge_pages(p, bytes, &from, &to)) return;
    // The block's pages at least: without them a fault compacts.
    if (advice == HugePageAdvice::WHEN_FREE && !free_blocks_cover(from, to)) return;
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void advise_and_collapse_large_block(void* p, size_t bytes) {
    if (the_machine_advice() == HugePageAdvice::NONE) return;
    uintptr_t from, to;
    if (!whole_huge_pages(p, bytes, &from, &to)) return;
    // The pages that this thread collapsed last: a loop of products gets the
    // same one or two blocks back from malloc, and asking again for pages
    // already huge costs about 20 microseconds a block (the free blocks read
    // and two system calls), close to half a percent of a 5 ms product of
    // 1000 x 1000 on 15 threads. Should the memory have been given back and
    // mapped again meanwhile, the block is only left without the advice.
    constexpr int KEPT = 4;
    thread_local uintptr_t kept_from[KEPT], kept_to[KEPT];
    thread_local int next_kept = 0;
    for (int i = 0; i < KEPT; ++i)
        if (kept_from[i] == from && kept_to[i] == to) return;
    if (!free_blocks_cover(from, to)) return;
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    // Pages already huge are left as they are; kernels without the collapse
    // refuse it, and the block keeps the pages it has.
    if (madvise(reinterpret_cast<void*>(from), to - from, MADV_COLLAPSE) == 0) {
        kept_from[next_kept] = from;
        kept_to[next_kept] = to;
        next_kept = (next_kept + 1) % KEPT;
    }
}
