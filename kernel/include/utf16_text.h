// Texts in UTF-16 with a byte-order mark (FE FF big-endian, FF FE
// little-endian), as some programs write their exports, turned into the
// UTF-8 that the text readers read. A lone surrogate becomes U+FFFD, so the
// result is always valid UTF-8; the byte-order mark itself is dropped. The
// delimited-text loader and the dialect sniffer share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace utf16_text {

// 1 when the bytes begin with the big-endian mark, 2 with the little-endian
// one, 0 otherwise.
inline int byte_order_mark(const unsigned char* bytes, size_t n) {
    if (n < 2) return 0;
    if (bytes[0] == 0xFE && bytes[1] == 0xFF) return 1;
    if (bytes[0] == 0xFF && bytes[1] == 0xFE) return 2;
    return 0;
}

inline void append_utf8(std::string* out, uint32_t c) {
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (c >> 18)));
        out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

// The UTF-8 of n bytes of UTF-16 in the byte order of mark (1 big-endian,
// 2 little-endian), without a mark of their own; an odd last byte is
// U+FFFD. Appends to *out; throws std::bad_alloc.
inline void to_utf8(const unsigned char* bytes, size_t n, int mark, std::string* out) {
    const bool big = mark == 1;
    auto unit = [&](size_t i) -> uint32_t {
        return big ? uint32_t(bytes[i]) << 8 | bytes[i + 1]
                   : uint32_t(bytes[i + 1]) << 8 | bytes[i];
    };
    out->reserve(out->size() + n / 2 * 3 / 2 + 4);
    size_t i = 0;
    for (; i + 1 < n; i += 2) {
        const uint32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < n) {
            const uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        append_utf8(out, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
    }
    if (i < n) append_utf8(out, 0xFFFD);
}

} // namespace utf16_text
