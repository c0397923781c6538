// The walk over a Stata file's value-label tables. Each table is
// a length (4 bytes), the set's name (33 bytes, 129 from release 118), 3
// bytes of padding and the table's bytes: the count n and the text length
// (4 bytes each), n text offsets and n values (4 bytes each), then the
// texts. Releases 117 and later wrap each table in <lbl>...</lbl> and all of
// them in <value_labels>...</value_labels>, found through the file's map;
// the older releases 113 to 115 put the tables after the rows, up to the end
// of the file, so that the walk first adds up the header, the descriptors,
// the expansion fields and the rows.
#include "rs_stata_tail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace rs {

namespace {

struct File {
    int fd = -1;
    uint64_t size = 0;
    bool big_endian = false;
    ~File() {
        if (fd >= 0) ::close(fd);
    }
    // n bytes at offset; false when the file holds fewer.
    bool read(uint64_t offset, void* out, size_t n) const {
        if (offset > size || n > size - offset) return false;
        return ::pread(fd, out, n, off_t(offset)) == ssize_t(n);
    }
    // An unsigned number of `bytes` bytes at offset in the file's order.
    bool number(uint64_t offset, int bytes, uint64_t* x) const {
        unsigned char b[8];
        if (bytes > 8 || !read(offset, b, size_t(bytes))) return false;
        *x = 0;
        for (int i = 0; i < bytes; ++i)
            *x |= uint64_t(b[big_endian ? bytes - 1 - i : i]) << (8 * i);
        return true;
    }
    // Whether the bytes at offset are the text; *cut when the file ends
    // inside them after a part of it.
    bool text_at(uint64_t offset, std::string_view text, bool* cut) const {
        *cut = false;
        if (offset >= size) {
            *cut = true;
            return false;
        }
        const size_t have = size_t(std::min<uint64_t>(size - offset, text.size()));
        std::vector<char> b(have);
        if (!read(offset, b.data(), have)) return false;
        if (std::memcmp(b.data(), text.data(), have) != 0) return false;
        *cut = have < text.size();
        return !*cut;
    }
};

// One table's length, name and padding, then its bytes: the offset after
// them, or the state when the table is not whole.
StataTail table_at(const File& f, uint64_t at, size_t name_bytes, uint64_t* next) {
    uint64_t length, n, text_length;
    if (!f.number(at, 4, &length)) return StataTail::Cut;
    const uint64_t body = at + 4 + name_bytes + 3;
    if (length < 8) return StataTail::Damaged;
    if (body + length > f.size) return StataTail::Cut;
    if (!f.number(body, 4, &n) || !f.number(body + 4, 4, &text_length)) return StataTail::Cut;
    // The offsets, the values and the texts fill the table exactly.
    if (n > (length - 8) / 8 || text_length != length - 8 - 8 * n) return StataTail::Damaged;
    *next = body + length;
    return StataTail::Whole;
}

// Releases 117 to 119: the tables between the tags that the map locates.
StataTail tagged_tables(const File& f, size_t name_bytes) {
    char head[1024] = {};
    const size_t n = size_t(std::min<uint64_t>(f.size, sizeof head - 1));
    if (!f.read(0, head, n)) return StataTail::Whole;
    const std::string_view h(head, n);
    const size_t map = h.find("<map>");
    if (map == std::string_view::npos) return StataTail::Whole;
    // The twelfth offset of the map is that of <value_labels>.
    uint64_t at;
    if (!f.number(map + 5 + 11 * 8, 8, &at)) return StataTail::Whole;
    if (at >= f.size) return StataTail::Cut;
    bool cut;
    if (!f.text_at(at, "<value_labels>", &cut)) return cut ? StataTail::Cut : StataTail::Whole;
    at += 14;
    for (;;) {
        if (f.text_at(at, "</value_labels>", &cut)) return StataTail::Whole;
        if (cut) return StataTail::Cut;
        if (!f.text_at(at, "<lbl>", &cut)) return cut ? StataTail::Cut : StataTail::Damaged;
        const StataTail t = table_at(f, at + 5, name_bytes, &at);
        if (t != StataTail::Whole) return t;
        if (!f.text_at(at, "</lbl>", &cut)) return cut ? StataTail::Cut : StataTail::Damaged;
        at += 6;
    }
}

// The bytes of a row field of a type code of releases 113 to 115, 0 for a
// code of no such type.
uint64_t field_bytes(unsigned char type) {
    if (type >= 1 && type <= 244) return type;
    switch (type) {
    case 251:
        return 1;
    case 252:
        return 2;
    case 253:
    case 254:
        return 4;
    case 255:
        return 8;
    default:
        return 0;
    }
}

// Releases 113 to 115: the tables from the end of the rows to the end of
// the file. A header that does not add up is left to the library.
StataTail trailing_tables(const File& f, int release) {
    uint64_t columns, rows;
    if (!f.number(4, 2, &columns) || !f.number(6, 4, &rows)) return StataTail::Whole;
    std::vector<unsigned char> types(columns);
    if (!f.read(109, types.data(), types.size())) return StataTail::Whole;
    uint64_t width = 0;
    for (const unsigned char t : types) {
        const uint64_t b = field_bytes(t);
        if (b == 0) return StataTail::Whole;
        width += b;
    }
    // Names, sort list, formats, label names and variable labels.
    const uint64_t format_bytes = release == 113 ? 12 : 49;
    uint64_t at = 109 + columns + 33 * columns + 2 * (columns + 1) + format_bytes * columns +
                  33 * columns + 81 * columns;
    // The expansion fields: a type byte and a length, up to a type 0 of
    // length 0.
    for (;;) {
        uint64_t type, length;
        if (!f.number(at, 1, &type) || !f.number(at + 1, 4, &length)) return StataTail::Whole;
        at += 5;
        if (type == 0 && length == 0) break;
        at += length;
    }
    if (width != 0 && rows > (f.size - std::min(at, f.size)) / width) return StataTail::Cut;
    at += rows * width;
    while (at < f.size) {
        const StataTail t = table_at(f, at, 33, &at);
        if (t != StataTail::Whole) return t;
    }
    return StataTail::Whole;
}

} // namespace

StataTail stata_value_labels(const char* path, int release) {
    const bool tagged = release >= 117 && release <= 119;
    if (!tagged && !(release >= 113 && release <= 115)) return StataTail::Whole;
    File f;
    f.fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (f.fd < 0) return StataTail::Whole;
    struct stat info {};
    if (::fstat(f.fd, &info) != 0) return StataTail::Whole;
    f.size = uint64_t(info.st_size);
    if (tagged) {
        char head[256] = {};
        f.read(0, head, size_t(std::min<uint64_t>(f.size, sizeof head - 1)));
        f.big_endian = std::strstr(head, "<byteorder>MSF") != nullptr;
        return tagged_tables(f, release >= 118 ? 129 : 33);
    }
    unsigned char order = 0;
    if (!f.read(1, &order, 1)) return StataTail::Whole;
    f.big_endian = order == 1;
    return trailing_tables(f, release);
}

} // namespace rs
