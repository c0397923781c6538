// The helpers every family shares, and the record of blocks handed out.
#include "common/procedures.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>

namespace procs {

int64_t to_count(double x) {
    // The bounds are exactly representable: -2^63 and 2^63.
    if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) return 0;
    return static_cast<int64_t>(std::trunc(x));
}

uint64_t sa_block_bytes(uint64_t n, uint64_t text_bytes) {
    uint64_t table, total;
    if (__builtin_mul_overflow(n, uint64_t{sizeof(SaEntry)}, &table) ||
        __builtin_add_overflow(table, text_bytes, &total) || total > UINT64_MAX - 7)
        return 0;
    return (total + 7) & ~uint64_t{7};
}

void* make_string_block(const char* text, size_t length, uint64_t* bytes) {
    const char* texts[1] = {text};
    const size_t lengths[1] = {length};
    return make_string_array_block(texts, lengths, 1, bytes);
}

void* make_string_array_block(const char* const* texts, const size_t* lengths, uint64_t n,
                              uint64_t* bytes) {
    uint64_t text_bytes = 0;
    for (uint64_t i = 0; i < n; ++i)
        if (__builtin_add_overflow(text_bytes, uint64_t{lengths[i]} + 1, &text_bytes))
            return nullptr;
    const uint64_t size = sa_block_bytes(n, text_bytes);
    if (size == 0) return nullptr;
    auto* block = static_cast<char*>(std::calloc(size, 1));
    if (!block) return nullptr;
    auto* entries = reinterpret_cast<SaEntry*>(block);
    char* area = block + n * sizeof(SaEntry);
    uint64_t at = 0;
    for (uint64_t i = 0; i < n; ++i) {
        entries[i] = {at, uint64_t{lengths[i]} + 1};
        if (lengths[i]) std::memcpy(area + at, texts[i], lengths[i]);
        at += lengths[i] + 1;
    }
    *bytes = size;
    return block;
}

namespace {
std::mutex& handed_mutex() {
    static std::mutex m;
    return m;
}
// Address -> byte size of every block handed out and not yet claimed.
std::unordered_map<uintptr_t, uint64_t>& handed() {
    static std::unordered_map<uintptr_t, uint64_t> blocks;
    return blocks;
}
} // namespace

void* hand_out(void* block, uint64_t bytes) {
    if (!block || bytes == 0) return block;
    std::lock_guard<std::mutex> lock(handed_mutex());
    try {
        handed()[reinterpret_cast<uintptr_t>(block)] = bytes;
    } catch (const std::bad_alloc&) {
        // The caller still gets the block; only its adoption by address fails.
    }
    return block;
}

} // namespace procs

// The byte size of a block that a procedure handed out and nobody claimed,
// else 0; with take set the block is forgotten (its new owner frees it).
ORVIK_PROCEDURE uint64_t orvik_block_claim(const void* block, int take) {
    std::lock_guard<std::mutex> lock(procs::handed_mutex());
    auto& blocks = procs::handed();
    auto it = blocks.find(reinterpret_cast<uintptr_t>(block));
    if (it == blocks.end()) return 0;
    const uint64_t bytes = it->second;
    if (take) blocks.erase(it);
    return bytes;
}
