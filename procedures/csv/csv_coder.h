// The distinct texts of one field position, each one's code its place in
// the order first met (until sort_labels puts them in byte order). A few
// texts are searched in turn; more through a table of open addresses that
// keeps each text's hash beside its code, so that a probe compares texts only
// where the hashes agree; a text of up to 8 bytes (a code, a short name) is
// held in its slot whole, so that its probe reads no other memory. The texts live one after the
// other in one buffer, no allocation per text: a column of a million distinct names costs a few
// reallocations, not a million nodes and strings.
#pragma once

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace csv {

class Coder {
  public:
    static constexpr size_t SCAN = 8;
    // From this many texts the sort into byte order is a radix sort.
    static constexpr size_t RADIX_FROM = 1024;

    size_t size() const { return labels_.size(); }
    // Whether the codes are the texts' places in byte order.
    bool sorted() const { return sorted_; }
    std::string_view label(size_t i) const {
        return {bytes_.data() + labels_[i].offset, labels_[i].length};
    }

    // The code of a text, which is added when new; false when memory runs
    // out or the codes (32-bit keys) do.
    bool code(std::string_view text, uint32_t* out) {
        const size_t n = labels_.size();
        if (n <= SCAN) {
            // The length and the first byte tell most texts apart.
            for (size_t i = 0; i < n; ++i) {
                const Label& l = labels_[i];
                if (l.length == text.size() &&
                    (text.empty() ||
                     (bytes_[l.offset] == text[0] &&
                      std::memcmp(bytes_.data() + l.offset, text.data(), text.size()) == 0))) {
                    *out = uint32_t(i);
                    return true;
                }
            }
            return add(text, hash_of(text), out);
        }
        if (stale_ && !rebuild()) return false;
        if (text.size() <= 8) {
            // A short text is its slot's word: one compare, no load of its
            // bytes from the table of texts.
            const uint64_t word = packed(text.data(), text.size());
            const uint64_t h = short_hash(word, text.size());
            const uint32_t tag = tag_of(h, text.size());
            for (size_t s = size_t(h) & mask_;; s = (s + 1) & mask_) {
                const Slot slot = slots_[s];
                if (slot.code == EMPTY) break;
                if (slot.tag == tag && slot.place == word) {
                    *out = slot.code;
                    return true;
                }
            }
            return add(text, h, out);
        }
        const uint64_t h = hash_of(text);
        const uint32_t tag = tag_of(h, text.size());
        for (size_t s = size_t(h) & mask_;; s = (s + 1) & mask_) {
            const Slot slot = slots_[s];
            if (slot.code == EMPTY) break;
            if (slot.tag == tag) {
                // The slot holds its text's place: one load fewer than
                // through the label, unless the text is too long for it.
                uint64_t offset = slot.place >> 16, length = slot.place & 0xFFFF;
                if (length == 0xFFFF) {
                    offset = labels_[slot.code].offset;
                    length = labels_[slot.code].length;
                }
                if (length == text.size() &&
                    same_bytes(bytes_.data() + offset, text.data(), text.size())) {
                    *out = slot.code;
                    return true;
                }
            }
        }
        return add(text, h, out);
    }

    // The code of a text of 1 to 8 bytes already in a table that is made
    // (more texts than are searched in turn), for a caller's hot loop: false
    // where code() must decide (a new text, or no table).
    [[gnu::always_inline]] bool find_short(const char* text, size_t n, uint32_t* out) const {
        if (labels_.size() <= SCAN || stale_ || n == 0 || n > 8) return false;
        const uint64_t word = packed(text, n);
        const uint64_t h = short_hash(word, n);
        const uint32_t tag = tag_of(h, n);
        for (size_t s = size_t(h) & mask_;; s = (s + 1) & mask_) {
            const Slot slot = slots_[s];
            if (slot.code == EMPTY) return false;
            if (slot.tag == tag && slot.place == word) {
                *out = slot.code;
                return true;
            }
        }
    }

    // Puts the texts in byte order: the new code of each old one, which is
    // its own where the texts were in order already. Throws bad_alloc.
    std::vector<uint32_t> sort_labels() {
        const size_t n = labels_.size();
        std::vector<uint32_t> rank(n);
        if (sorted_) {
            for (size_t i = 0; i < n; ++i) rank[i] = uint32_t(i);
            return rank;
        }
        // Each text's first eight bytes as a big-endian integer (zeros past
        // its end): one compare of integers orders most pairs, and texts hold
        // no NUL, so that equal keys mean equal first eight bytes.
        struct Key {
            uint64_t head;
            uint32_t index;
        };
        std::vector<Key> keys(n);
        for (size_t i = 0; i < n; ++i) {
            const Label& l = labels_[i];
            uint64_t head = 0;
            std::memcpy(&head, bytes_.data() + l.offset, std::min<size_t>(l.length, 8));
            keys[i] = {__builtin_bswap64(head), uint32_t(i)};
        }
        const auto before = [&](const Key& a, const Key& b) {
            if (a.head != b.head) return a.head < b.head;
            const Label& x = labels_[a.index];
            const Label& y = labels_[b.index];
            if (x.length <= 8 || y.length <= 8) return x.length < y.length;
            const size_t common = std::min(x.length, y.length) - 8;
            const int c =
                std::memcmp(bytes_.data() + x.offset + 8, bytes_.data() + y.offset + 8, common);
            return c != 0 ? c < 0 : x.length < y.length;
        };
        if (n < RADIX_FROM) {
            std::sort(keys.begin(), keys.end(), before);
        } else {
            // Many texts: the heads in order by a radix sort of their bytes
            // (a byte that every head shares takes no pass), then each run
            // of equal heads, texts longer than eight bytes that begin
            // alike, by the whole comparison. Distinct texts have one order,
            // so that this is the order the comparison sort gives.
            std::vector<Key> other(n);
            std::vector<uint32_t> counts(8 * 256, 0);
            for (const Key& k : keys)
                for (int d = 0; d < 8; ++d)
                    ++counts[size_t(d) * 256 + ((k.head >> (8 * d)) & 0xFF)];
            for (int d = 0; d < 8; ++d) {
                uint32_t* c = counts.data() + size_t(d) * 256;
                if (c[(keys[0].head >> (8 * d)) & 0xFF] == n) continue;
                uint32_t at = 0;
                for (int b = 0; b < 256; ++b) {
                    const uint32_t here = c[b];
                    c[b] = at;
                    at += here;
                }
                for (const Key& k : keys) other[c[(k.head >> (8 * d)) & 0xFF]++] = k;
                keys.swap(other);
            }
            for (size_t i = 0; i < n;) {
                size_t j = i + 1;
                while (j < n && keys[j].head == keys[i].head) ++j;
                if (j - i > 1) std::sort(keys.begin() + i, keys.begin() + j, before);
                i = j;
            }
        }
        std::vector<Label> in_order(n);
        for (size_t i = 0; i < n; ++i) {
            rank[keys[i].index] = uint32_t(i);
            in_order[i] = labels_[keys[i].index];
        }
        std::vector<uint64_t> hashes(n);
        for (size_t i = 0; i < n; ++i) hashes[i] = hashes_[keys[i].index];
        labels_ = std::move(in_order);
        hashes_ = std::move(hashes);
        sorted_ = true;
        // The table is made again when a text is next looked up.
        stale_ = n > SCAN;
        return rank;
    }

  private:
    static constexpr uint32_t EMPTY = UINT32_MAX;
    struct Label {
        uint64_t offset;
        uint64_t length;
    };
    // tag: the upper half of the text's hash, its low four bits replaced by
    // the length plus 1 for a text of at most 8 bytes (0 for a longer one).
    // place: a short text's bytes (packed); a longer one's offset in bytes_
    // (above 16 bits) and its length (below), the length 0xFFFF when either
    // does not fit.
    struct Slot {
        uint32_t code;
        uint32_t tag;
        uint64_t place;
    };

    static uint64_t hash_of(std::string_view text) {
        return text.size() <= 8 ? short_hash(packed(text.data(), text.size()), text.size())
                                : XXH3_64bits(text.data(), text.size());
    }

    // The n bytes (at most 8) at p in a word, in their order from its low
    // byte, zeros above: two loads that overlap within the n bytes.
    static uint64_t packed(const char* p, size_t n) {
        if (n >= 4) {
            if (n == 8) {
                uint64_t w;
                std::memcpy(&w, p, 8);
                return w;
            }
            uint32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            return uint64_t(a) | uint64_t(b) << (8 * (n - 4));
        }
        if (n == 0) return 0;
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        return uint64_t(u[0]) | uint64_t(u[n / 2]) << (8 * (n / 2)) |
               uint64_t(u[n - 1]) << (8 * (n - 1));
    }

    // A short text's hash from its packed bytes and length: the two halves
    // of one 128-bit product folded together.
    static uint64_t short_hash(uint64_t word, size_t n) {
        const unsigned __int128 p = (unsigned __int128)(word ^ 0x9E3779B97F4A7C15ull) *
                                    (0xC2B2AE3D27D4EB4Full + 2 * uint64_t(n));
        return uint64_t(p) ^ uint64_t(p >> 64);
    }

    static uint32_t tag_of(uint64_t h, size_t n) {
        return (uint32_t(h >> 32) & ~uint32_t(0xF)) | (n <= 8 ? uint32_t(n) + 1 : 0);
    }

    // Equal bytes: a short text (codes, dates, names) by two loads of each
    // side that overlap within its n bytes, with no call; a longer by memcmp.
    static bool same_bytes(const char* a, const char* b, size_t n) {
        if (n >= 8 && n <= 16) {
            uint64_t a0, b0, a1, b1;
            std::memcpy(&a0, a, 8);
            std::memcpy(&b0, b, 8);
            std::memcpy(&a1, a + n - 8, 8);
            std::memcpy(&b1, b + n - 8, 8);
            return ((a0 ^ b0) | (a1 ^ b1)) == 0;
        }
        if (n >= 4 && n < 8) {
            uint32_t a0, b0, a1, b1;
            std::memcpy(&a0, a, 4);
            std::memcpy(&b0, b, 4);
            std::memcpy(&a1, a + n - 4, 4);
            std::memcpy(&b1, b + n - 4, 4);
            return ((a0 ^ b0) | (a1 ^ b1)) == 0;
        }
        return std::memcmp(a, b, n) == 0;
    }

    bool add(std::string_view text, uint64_t h, uint32_t* out) {
        const size_t n = labels_.size();
        if (n >= size_t(INT32_MAX)) return false;
        try {
            if (bytes_.capacity() - bytes_.size() < text.size())
                bytes_.reserve(std::max(bytes_.capacity() * 2, bytes_.size() + text.size() + 4096));
            const uint64_t offset = bytes_.size();
            bytes_.insert(bytes_.end(), text.begin(), text.end());
            labels_.push_back({offset, text.size()});
            hashes_.push_back(h);
        } catch (const std::bad_alloc&) {
            return false;
        }
        sorted_ = false;
        *out = uint32_t(n);
        if (n + 1 <= SCAN) return true;
        // Past the few that are searched in turn, or half full: the table
        // is made (again) at twice the size.
        if (stale_ || slots_.empty() || (n + 1) * 2 > slots_.size()) return rebuild();
        place(uint32_t(n), h);
        return true;
    }

    void place(uint32_t code, uint64_t h) {
        size_t s = size_t(h) & mask_;
        while (slots_[s].code != EMPTY) s = (s + 1) & mask_;
        const Label& l = labels_[code];
        const uint64_t place = l.length <= 8 ? packed(bytes_.data() + l.offset, l.length)
                               : l.length < 0xFFFF && l.offset < (uint64_t(1) << 48)
                                   ? l.offset << 16 | l.length
                                   : 0xFFFF;
        slots_[s] = {code, tag_of(h, l.length), place};
    }

    // The table for the texts there are, at most half full (the upper half
    // of a text's hash is kept in its tag, the lower half picks the slot).
    bool rebuild() {
        const size_t n = labels_.size();
        size_t size = 64;
        while (size < 2 * (n + 1)) size *= 2;
        try {
            slots_.assign(size, Slot{EMPTY, 0, 0});
        } catch (const std::bad_alloc&) {
            return false;
        }
        mask_ = size - 1;
        for (size_t i = 0; i < n; ++i) place(uint32_t(i), hashes_[i]);
        stale_ = false;
        return true;
    }

    std::vector<char> bytes_;
    std::vector<Label> labels_;
    std::vector<uint64_t> hashes_;
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    bool sorted_ = true, stale_ = false;
};

} // namespace csv
