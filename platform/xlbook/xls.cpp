// Older-format books: the workbook stream (binary records of the eighth
// record-format version) inside a compound file. Reading takes the cell
// values, texts, dates, booleans, errors and cached formula results of every
// worksheet; writing makes a compound file with one workbook stream of sheets,
// shared strings, numbers, booleans, errors and one date format. A loaded
// book counts as rewritable only when every record of its file is one whose
// content the writer carries again (values, texts, dates, booleans, sheet
// names) or plain layout; formulas, merged ranges, drawings, charts, comments,
// names and anything unknown make it read-only.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "book.h"

namespace xlbook {

namespace {

// The bytes are joined by shifts, so the result depends on neither the host's byte order nor
// alignment: D0 CF gives 0xCFD0. There is no bounds check here; callers compare the size with the
// last byte they need first.
uint16_t u16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// The two halves are joined into a 64-bit pattern and copied over the double, since a pointer cast
// would break the aliasing and alignment rules.
double f64(const uint8_t* p) {
    uint64_t b = uint64_t(u32(p)) | uint64_t(u32(p + 4)) << 32;
    double x;
    std::memcpy(&x, &b, 8);
    return x;
}

// The special sector numbers all lie far above any real sector, so an index check against the
// table or the file size also turns them away when they appear where a sector is expected.
constexpr uint32_t END_OF_CHAIN = 0xFFFFFFFE, FREE_SECT = 0xFFFFFFFF, FAT_SECT = 0xFFFFFFFD,
                   DIFAT_SECT = 0xFFFFFFFC, NO_STREAM = 0xFFFFFFFF;

// ---- compound file reading

// The whole file; false, with errno saying why, for a file that cannot be
// read, a folder among them (whose read the stream library reports by an
// exception, which must not leave the layer).
bool read_file(const char* path, std::string& out) {
    struct stat st;
    // A failed stat leaves its reason in errno, which load_refusal turns into words.
    if (::stat(path, &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    try {
        std::ifstream f(path, std::ios::binary);
        if (!f) return false;
        out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        return !f.bad();
    } catch (const std::exception&) {
        errno = EIO;
        return false;
    }
}

// A view of a file held in memory: data points into the caller's string, which must outlive this
// object and stay unchanged. The fat entry at index s holds the number of the sector that follows
// s in its chain.
struct Compound {
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint32_t sector_size = 512;
    std::vector<uint32_t> fat;

    const uint8_t* sector(uint32_t s) const {
        // Sector 0 begins after the header, which takes up one sector's room, hence the plus one:
        // sector 2 of 512 bytes starts at 1536. The 64-bit product cannot wrap even for
        // 0xFFFFFFFF, and a sector cut off by the end of the file gives null.
        const uint64_t at = (uint64_t(s) + 1) * sector_size;
        return at + sector_size <= size ? data + at : nullptr;
    }
    // The sectors of a chain; false on a loop or a sector outside the file.
    bool chain(uint32_t start, const std::vector<uint32_t>& table,
               std::vector<uint32_t>& out) const {
        // The step reads table[s] only after the body has checked s against the table. A loop is
        // noticed by length: a chain without repeats cannot have more sectors than the table has
        // entries. Starting at END_OF_CHAIN gives an empty chain and true.
        for (uint32_t s = start; s != END_OF_CHAIN; s = table[s]) {
            if (s >= table.size() || out.size() > table.size()) return false;
            out.push_back(s);
        }
        return true;
    }
    // Whole sectors are appended, so the result usually runs past the real end of the stream and
    // the caller has to cut it to the recorded size. After false, out may hold the sectors read so
    // far.
    bool read_chain(uint32_t start, std::string& out) const {
        std::vector<uint32_t> sectors;
        if (!chain(start, fat, sectors)) return false;
        for (uint32_t s : sectors) {
            const uint8_t* p = sector(s);
            if (!p) return false;
            out.append(reinterpret_cast<const char*>(p), sector_size);
        }
        return true;
    }
};

// The stream of the given name (lower case) of a compound file; Excel 97
// and later keep a book in "Workbook", Excel 5.0 and 95 in "Book".
bool workbook_stream(const std::string& file, std::string& stream, const char* name = "workbook") {
    static const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // The minimum of 512 bytes covers every header read below, the last being the 109th FAT sector
    // number, which ends at 0x4C + 4 * 109 = 512.
    if (file.size() < 512 || std::memcmp(file.data(), signature, 8) != 0) return false;
    Compound cf;
    cf.data = reinterpret_cast<const uint8_t*>(file.data());
    cf.size = file.size();
    const uint8_t* h = cf.data;
    // The sector size is stored as a power of two: 9 means 512 bytes and 12 means 4096. Mini
    // sectors must have the shift 6, because the mini stream code further down uses a fixed 64.
    const uint16_t shift = u16(h + 0x1E), mini_shift = u16(h + 0x20);
    if ((shift != 9 && shift != 12) || mini_shift != 6) return false;
    cf.sector_size = 1u << shift;
    const uint32_t nfat = u32(h + 0x2C), dir_start = u32(h + 0x30), cutoff = u32(h + 0x38),
                   minifat_start = u32(h + 0x3C);
    uint32_t difat_next = u32(h + 0x44);
    std::vector<uint32_t> fat_sectors;
    // The header itself holds the numbers of the first 109 FAT sectors; a larger file lists the
    // rest in a chain of sectors of its own, followed next.
    for (int i = 0; i < 109 && fat_sectors.size() < nfat; ++i)
        fat_sectors.push_back(u32(h + 0x4C + 4 * i));
    const uint32_t per = cf.sector_size / 4;
    // A chain longer than the file has sectors loops.
    const uint64_t file_sectors = file.size() / cf.sector_size;
    for (uint64_t guard = 0; fat_sectors.size() < nfat && difat_next < END_OF_CHAIN; ++guard) {
        const uint8_t* p = cf.sector(difat_next);
        if (!p || guard > file_sectors) return false;
        for (uint32_t i = 0; i + 1 < per && fat_sectors.size() < nfat; ++i)
            fat_sectors.push_back(u32(p + 4 * i));
        // The last number in each such sector links to the next one, so a 512-byte sector gives
        // 127 FAT sectors and one link.
        difat_next = u32(p + 4 * (per - 1));
    }
    if (fat_sectors.size() < nfat) return false;
    // The FAT sectors are laid end to end in their listed order, which makes the position in
    // cf.fat the sector number. The directory and stream chains can only be followed after this.
    for (uint32_t s : fat_sectors) {
        const uint8_t* p = cf.sector(s);
        if (!p) return false;
        for (uint32_t i = 0; i < per; ++i) cf.fat.push_back(u32(p + 4 * i));
    }
    std::string dir;
    if (!cf.read_chain(dir_start, dir)) return false;
    const auto* d = reinterpret_cast<const uint8_t*>(dir.data());
    uint32_t root_start = END_OF_CHAIN, start = 0;
    uint64_t size = 0;
    bool found = false;
    // Directory entries are 128 bytes each: the name in 16-bit units, its length in bytes at 64,
    // the type at 66, the first sector at 116 and the size at 120. The root entry (type 5) gives
    // the start of the mini stream. The scan goes on after a match, so a later stream of the same
    // name replaces an earlier one.
    for (size_t at = 0; at + 128 <= dir.size(); at += 128) {
        const uint8_t* e = d + at;
        const uint16_t name_bytes = u16(e + 64);
        const uint8_t type = e[66];
        if (type == 5) root_start = u32(e + 116);
        const size_t length = std::strlen(name);
        // The stored length counts the closing zero unit, so "workbook" with 8 letters must have
        // 18 bytes. Type 2 is a stream; a storage of the same name is passed over.
        if (type != 2 || name_bytes != 2 * (length + 1)) continue;
        bool same = true;
        // Only the entry's letters are lowered, so the name passed in has to be lower case
        // already. A nonzero high byte means a character outside Latin-1 and cannot match.
        for (size_t i = 0; i < length; ++i)
            if (std::tolower(e[2 * i]) != name[i] || e[2 * i + 1]) same = false;
        if (!same) continue;
        found = true;
        start = u32(e + 116);
        size = u32(e + 120);
    }
    if (!found) return false;
    // Streams of at least the cutoff size live in ordinary sectors. The chain may be longer than
    // the stream, never shorter, and the padding of the last sector is cut off.
    if (size >= cutoff) {
        if (!cf.read_chain(start, stream) || stream.size() < size) return false;
        stream.resize(size);
        return true;
    }
    // A small stream lives in the mini stream, in 64-byte sectors.
    std::string minifat_bytes, mini;
    // The mini stream is itself an ordinary chain that starts at the root entry, and the table
    // linking its small sectors is another; both are followed through the main FAT.
    if (!cf.read_chain(minifat_start, minifat_bytes) || !cf.read_chain(root_start, mini))
        return false;
    std::vector<uint32_t> minifat(minifat_bytes.size() / 4);
    for (size_t i = 0; i < minifat.size(); ++i)
        minifat[i] = u32(reinterpret_cast<const uint8_t*>(minifat_bytes.data()) + 4 * i);
    std::vector<uint32_t> sectors;
    if (!cf.chain(start, minifat, sectors)) return false;
    for (uint32_t s : sectors) {
        // Mini sectors are counted from the start of the mini stream with no header before them,
        // so sector 3 starts at 192, unlike in Compound::sector.
        if ((uint64_t(s) + 1) * 64 > mini.size()) return false;
        stream.append(mini, size_t(s) * 64, 64);
    }
    if (stream.size() < size) return false;
    stream.resize(size);
    return true;
}

// ---- texts

// Reads through a record and its CONTINUE records as one run of bytes, except
// that characters split over a boundary take a new option byte there.
struct Pieces {
    // The parts point into the workbook stream and own nothing. The cursor is the pair of part and
    // at.
    std::vector<std::pair<const uint8_t*, size_t>> parts;
    size_t part = 0, at = 0;
    // Once set, this stays set, and the numbers read past the end are 0. A caller can therefore
    // read a group of fields and check once at its end.
    bool failed = false;

    // At the last part this returns false and leaves the cursor where it is.
    bool next_part() {
        if (part + 1 >= parts.size()) return false;
        ++part;
        at = 0;
        return true;
    }
    uint8_t byte() {
        // A loop and not a single step, so that empty parts are passed over. Numbers may cross a
        // record boundary here without any extra byte in between.
        while (part < parts.size() && at >= parts[part].second)
            if (!next_part()) break;
        if (part >= parts.size() || at >= parts[part].second) {
            failed = true;
            return 0;
        }
        return parts[part].first[at++];
    }
    uint16_t word() {
        // The low byte is read in a statement of its own because the operands of | have no fixed
        // order of evaluation; with both reads in one expression the bytes could come out swapped.
        // dword does the same with its words.
        const uint8_t a = byte();
        return uint16_t(a | byte() << 8);
    }
    uint32_t dword() {
        const uint16_t a = word();
        return uint32_t(a) | uint32_t(word()) << 16;
    }
    // Crosses record boundaries as plain bytes and takes no option byte there, so it suits
    // formatting data but not characters. Running out of parts sets failed, which also ends the
    // loop.
    void skip(uint64_t n) {
        while (n && !failed) {
            if (part < parts.size() && at < parts[part].second) {
                const size_t k = size_t(std::min<uint64_t>(n, parts[part].second - at));
                at += k;
                n -= k;
            } else if (!next_part()) {
                failed = true;
            }
        }
    }
    // An unicode string: count already read, then the option byte.
    std::string text(uint32_t count) {
        // Bit 0 of the option byte chooses 16-bit characters over 8-bit ones. Bits 3 and 2
        // announce formatting runs and extra data, whose sizes stand before the characters while
        // their content comes after them.
        uint8_t flags = byte();
        uint16_t runs = 0;
        uint32_t ext = 0;
        if (flags & 0x08) runs = word();
        if (flags & 0x04) ext = dword();
        std::string out;
        uint32_t pending = 0;
        for (uint32_t i = 0; i < count && !failed; ++i) {
            // When a record ends between two characters, the next one begins with a new option
            // byte of which only the width bit counts. A text of 10 characters with 4 in the first
            // record may so store the other 6 at a different width.
            if (part < parts.size() && at >= parts[part].second) {
                if (!next_part()) {
                    failed = true;
                    break;
                }
                flags = (flags & ~1) | (parts[part].first[at++] & 1);
            }
            uint32_t c = (flags & 1) ? word() : byte();
            // The count is in 16-bit units, so a surrogate pair uses up two of it. The first half
            // waits in pending for the second: D83D then DE00 gives 0x10000 + 0xF400 + 0x200 =
            // U+1F600. A first half with no second half after it is dropped.
            if (c >= 0xD800 && c < 0xDC00) {
                pending = c;
                continue;
            }
            if (c >= 0xDC00 && c < 0xE000 && pending)
                c = 0x10000 + ((pending - 0xD800) << 10) + (c - 0xDC00);
            pending = 0;
            append_utf8(out, c);
        }
        // Each formatting run takes 4 bytes. Passing them and the extra data puts the cursor on
        // the next text, without which every later shared string would be read from the wrong
        // place.
        skip(uint64_t(runs) * 4 + ext);
        return out;
    }
};

const char* error_text(int code) {
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    // Covers 0x2A, the real code of #N/A, as well as codes that are not known. error_code depends
    // on this when it compares a text with error_text(0x2A).
    default:
        return "#N/A";
    }
}

// Searches the texts of error_text, so the two cannot drift apart as long as each code there is
// also listed here. A text that is none of them is written as #N/A.
int error_code(const std::string& text) {
    static const int codes[] = {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A};
    for (int c : codes)
        if (text == error_text(c)) return c;
    return 0x2A;
}

// Bit 1 says that the upper 30 bits are a signed integer; otherwise they are the top bits of a
// double whose other bits are zero. Bit 0 asks for a division by 100. For example 0x1EF has both
// bits set: 0x1EF >> 2 = 123, giving 1.23.
double rk_value(uint32_t rk) {
    double x;
    if (rk & 2) {
        x = double(int32_t(rk) >> 2);
    } else {
        const uint64_t b = uint64_t(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&x, &b, 8);
    }
    return (rk & 1) ? x / 100 : x;
}

// Records whose content the writer carries again or that hold only layout,
// protection-free settings and caches.
bool carried(uint16_t id) {
    // Formula records (0x0006) and their text results (0x0207) are left out on purpose of the
    // rule, not of the reader: load_xls takes their values but the book becomes read-only. Adding
    // a number here promises that saving loses nothing of that record the user would miss.
    static const std::set<uint16_t> known = {
        0x0809, 0x000A, 0x00E1, 0x00C1, 0x00E2, 0x005C, 0x0042, 0x0161, 0x013D, 0x009C, 0x0019,
        0x0012, 0x0013, 0x01AF, 0x01BC, 0x003D, 0x0040, 0x008D, 0x0022, 0x000E, 0x01B7, 0x00DA,
        0x0031, 0x041E, 0x00E0, 0x0293, 0x0092, 0x0160, 0x0085, 0x008C, 0x00FC, 0x003C, 0x00FF,
        0x01C0, 0x01C1, 0x087C, 0x087D, 0x0892, 0x0896, 0x0863, 0x088C, 0x088E, 0x089A, 0x08A3,
        0x01BA, 0x020B, 0x000D, 0x000C, 0x000F, 0x0011, 0x0010, 0x005F, 0x002A, 0x002B, 0x0082,
        0x0080, 0x0225, 0x0081, 0x001B, 0x001A, 0x0014, 0x0015, 0x0083, 0x0084, 0x0026, 0x0027,
        0x0028, 0x0029, 0x00A1, 0x0055, 0x007D, 0x0200, 0x0208, 0x00D7, 0x023E, 0x00A0, 0x0041,
        0x001D, 0x0099, 0x00EF, 0x0862, 0x088B, 0x0203, 0x027E, 0x00BD, 0x00FD, 0x0204, 0x00D6,
        0x0205, 0x0201, 0x00BE, 0x0867, 0x0868, 0x0063, 0x00DD};
    return known.count(id) != 0;
}

// A view into the stream the records were cut from; it is valid only while that string lives and
// is not changed.
struct Record {
    uint16_t id;
    const uint8_t* data;
    uint16_t size;
};

std::vector<Record> records(const std::string& stream) {
    std::vector<Record> out;
    const auto* p = reinterpret_cast<const uint8_t*>(stream.data());
    for (size_t at = 0; at + 4 <= stream.size();) {
        const uint16_t id = u16(p + at), size = u16(p + at + 2);
        // A record that claims more bytes than are left ends the list without an error. The
        // records before it are kept, so a cut-off stream is judged by what the callers then fail
        // to find.
        if (at + 4 + size > stream.size()) break;
        out.push_back({id, p + at + 4, size});
        at += 4 + size_t(size);
    }
    return out;
}

// The record index that starts at a stream offset.
size_t record_at(const std::vector<Record>& recs, const std::string& stream, uint32_t offset) {
    // Record.data points behind the 4-byte header while the offset names the header itself, hence
    // the plus 4. An offset inside a record matches nothing and gives recs.size(), which the
    // caller must check.
    const auto* base = reinterpret_cast<const uint8_t*>(stream.data());
    for (size_t i = 0; i < recs.size(); ++i)
        if (size_t(recs[i].data - base) == size_t(offset) + 4) return i;
    return recs.size();
}

} // namespace

// Every path returns a reason, even for a file that would load, so the answer means something only
// after loading has failed. With xml set the file was expected to be of the newer format. The
// texts are phrased as clauses that start with "it" or name the kind of workbook.
std::string load_refusal(const char* path, bool xml) {
    std::string file, stream;
    // Cleared first so that a failure which sets no errno is not explained by the leftover of some
    // earlier call.
    errno = 0;
    if (!read_file(path, file))
        return std::string("it cannot be opened") +
               (errno ? std::string(": ") + std::strerror(errno) : std::string());
    const auto* b = reinterpret_cast<const uint8_t*>(file.data());
    // These four bytes open a ZIP archive, the container of the newer format.
    const bool package = file.size() >= 4 && std::memcmp(b, "PK\x03\x04", 4) == 0;
    if (xml) {
        // A book protected by a password, and an older one, are compound
        // files.
        if (!package && workbook_stream(file, stream, "encryptedpackage"))
            return "the workbook is protected by a password";
        if (!package && workbook_stream(file, stream))
            return "it is a workbook of Excel 97-2003 (.xls), not of the newer format (.xlsx) its "
                   "name says";
        // Only a compound file with a "book" stream gets past this point in the xml case; the test
        // for that stream below then names it as an Excel 95 workbook.
        if (package || !workbook_stream(file, stream, "book"))
            return "it is no workbook of Excel 2007 or later, or it is damaged";
    }
    if (package)
        return "it is a workbook of Excel 2007 or later (.xlsx), not of the older format (.xls) "
               "its name says";
    // A stream of records with no compound file around it: Excel 2.1 to 4.0.
    if (file.size() >= 4 && b[0] == 0x09 && (b[1] == 0x00 || b[1] == 0x02 || b[1] == 0x04))
        return "workbooks of Excel 4.0 and earlier are not read (save it as an Excel 97-2003 "
               "or later workbook)";
    const char* const excel95 =
        "Excel 95 workbooks are not read (save it as an Excel 97-2003 or later workbook)";
    if (workbook_stream(file, stream, "book")) return excel95;
    if (workbook_stream(file, stream)) {
        const std::vector<Record> recs = records(stream);
        // The first record's version: 0x0600 for Excel 97 and later, 0x0500
        // for Excel 5.0 and 95.
        if (!recs.empty() && recs[0].id == 0x0809 && recs[0].size >= 2 &&
            u16(recs[0].data) == 0x0500)
            return excel95;
    } else if (workbook_stream(file, stream, "encryptedpackage")) {
        return "the workbook is protected by a password";
    }
    return "it is no workbook, or it is damaged";
}

// Works in two passes: the workbook's own records give formats, shared strings and sheet
// positions, then each worksheet is read from its position. After false the book may already hold
// some sheets and the date setting, so the caller should not go on using it.
bool load_xls(XlBook& book, const char* path) {
    std::string file, stream;
    if (!read_file(path, file) || !workbook_stream(file, stream)) return false;
    const std::vector<Record> recs = records(stream);
    // The stream must open with a start record of version 0x0600 and the type for workbook-wide
    // data, 0x0005.
    if (recs.empty() || recs[0].id != 0x0809 || recs[0].size < 8 || u16(recs[0].data) != 0x0600 ||
        u16(recs[0].data + 2) != 0x0005)
        return false;
    // Tells for each format number defined in the file whether it shows a date. xf_formats maps a
    // cell's format index to such a number, and strings is indexed by the cells' text numbers.
    std::unordered_map<int, bool> custom;
    std::vector<int> xf_formats;
    std::vector<std::string> strings;
    struct SheetRef {
        uint32_t pos;
        std::string name;
    };
    // Collected now and read after the loop, because cells refer to strings and formats that must
    // be complete first.
    std::vector<SheetRef> refs;
    bool rewritable = true;
    size_t i = 1;
    for (; i < recs.size() && recs[i].id != 0x000A; ++i) {
        const Record& r = recs[i];
        if (!carried(r.id)) rewritable = false;
        Pieces pc;
        pc.parts.push_back({r.data, r.size});
        switch (r.id) {
        case 0x0022:
            if (r.size >= 2) book.date1904 = u16(r.data) != 0;
            break;
        case 0x041E: {
            const uint16_t id = pc.word();
            const uint16_t n = pc.word();
            const std::string code = pc.text(n);
            // A format whose code cannot be read is left out, and its number is then judged by
            // is_date_format_id.
            if (!pc.failed) custom[id] = is_date_format_code(code);
            break;
        }
        case 0x00E0:
            // Cells name these by position, so they are kept in file order, duplicates included.
            if (r.size >= 4) xf_formats.push_back(u16(r.data + 2));
            break;
        case 0x0085: {
            if (r.size < 8) return false;
            const uint32_t pos = pc.dword();
            pc.byte();
            const uint8_t type = pc.byte();
            const uint8_t n = pc.byte();
            std::string name = pc.text(n);
            if (pc.failed) return false;
            // Type 0 is a worksheet. Other kinds of sheet are not loaded, so saving would lose
            // them and the book becomes read-only.
            if (type == 0)
                refs.push_back({pos, name});
            else
                rewritable = false;
            break;
        }
        case 0x00FC: {
            // A shared string may run over from one record to the next, so all the directly
            // following CONTINUE records are joined before reading. The outer loop meets them
            // again later and passes them by.
            for (size_t k = i + 1; k < recs.size() && recs[k].id == 0x003C; ++k)
                pc.parts.push_back({recs[k].data, recs[k].size});
            pc.dword();
            const uint32_t unique = pc.dword();
            // The count comes from the file, but a count that is too high ends as soon as the
            // bytes run out. The book is then refused, since cells refer to the strings by
            // position.
            for (uint32_t k = 0; k < unique && !pc.failed; ++k) {
                const uint16_t n = pc.word();
                strings.push_back(pc.text(n));
            }
            if (pc.failed) return false;
            break;
        }
        default:
            break;
        }
    }
    // A format defined in the file goes before the built-in meaning of its number. An index past
    // the list counts as no date.
    auto is_date = [&](uint16_t xf) {
        if (xf >= xf_formats.size()) return false;
        const int id = xf_formats[xf];
        const auto c = custom.find(id);
        return c != custom.end() ? c->second : is_date_format_id(id);
    };
    for (const SheetRef& ref : refs) {
        auto sheet = std::make_unique<XlSheet>();
        sheet->name = ref.name;
        size_t k = record_at(recs, stream, ref.pos);
        if (k >= recs.size() || recs[k].id != 0x0809 || recs[k].size < 4) return false;
        // Counts the substreams nested in the sheet, such as embedded charts. A nested start
        // raises it to 1 and its end record brings it back to 0; the next end record finds 0 and
        // closes the sheet. Records in between belong to the nested part and set no cells.
        int depth = 0;
        bool pending_string = false;
        int pending_row = 0, pending_col = 0;
        for (++k; k < recs.size(); ++k) {
            const Record& r = recs[k];
            if (!carried(r.id)) rewritable = false;
            if (r.id == 0x0809) {
                ++depth;
                rewritable = false;
                continue;
            }
            if (r.id == 0x000A) {
                if (depth-- == 0) break;
                continue;
            }
            if (depth) continue;
            const uint8_t* d = r.data;
            // A position outside the grid of the older format gives null, so that cell is left out
            // while the rest of the sheet is still read.
            auto cell = [&](int row, int col) -> Cell* {
                if (row >= OLD_ROWS || col >= OLD_COLS) return nullptr;
                return sheet->put(row, col);
            };
            Pieces pc;
            pc.parts.push_back({d, r.size});
            switch (r.id) {
            case 0x0203:
                if (r.size >= 14)
                    if (Cell* c = cell(u16(d), u16(d + 2))) {
                        c->type = XL_CELLTYPE_NUMBER;
                        c->num = f64(d + 6);
                        c->date = is_date(u16(d + 4));
                    }
                break;
            case 0x027E:
                if (r.size >= 10)
                    if (Cell* c = cell(u16(d), u16(d + 2))) {
                        c->type = XL_CELLTYPE_NUMBER;
                        c->num = rk_value(u32(d + 6));
                        c->date = is_date(u16(d + 4));
                    }
                break;
            case 0x00BD:
                if (r.size >= 6) {
                    const int row = u16(d), first = u16(d + 2);
                    // The record holds the row, the first column, 6 bytes per cell (format, then
                    // packed number) and the last column. Three cells make 4 + 18 + 2 = 24 bytes,
                    // and (24 - 6) / 6 = 3.
                    const int n = (r.size - 6) / 6;
                    for (int j = 0; j < n; ++j)
                        if (Cell* c = cell(row, first + j)) {
                            c->type = XL_CELLTYPE_NUMBER;
                            c->num = rk_value(u32(d + 4 + 6 * j + 2));
                            c->date = is_date(u16(d + 4 + 6 * j));
                        }
                }
                break;
            case 0x00FD:
                if (r.size >= 10)
                    if (Cell* c = cell(u16(d), u16(d + 2))) {
                        const uint32_t s = u32(d + 6);
                        c->type = XL_CELLTYPE_STRING;
                        // A number past the end of the table leaves the cell as an empty text and
                        // does not refuse the book.
                        c->text = s < strings.size() ? strings[s] : std::string();
                    }
                break;
            case 0x0204:
            case 0x00D6:
                if (r.size >= 9)
                    if (Cell* c = cell(u16(d), u16(d + 2))) {
                        // Passes the row, column and format index, which were read directly from
                        // d. These records carry their text inside them and not in the shared
                        // table.
                        pc.skip(6);
                        const uint16_t n = pc.word();
                        c->type = XL_CELLTYPE_STRING;
                        c->text = pc.text(n);
                    }
                break;
            case 0x0205:
                if (r.size >= 8)
                    if (Cell* c = cell(u16(d), u16(d + 2))) {
                        // Byte 7 tells the two kinds apart, and byte 6 is then either the truth
                        // value or the error code.
                        c->type = d[7] ? XL_CELLTYPE_ERROR : XL_CELLTYPE_BOOLEAN;
                        c->num = d[7] ? 0 : d[6] != 0;
                        if (d[7]) c->text = error_text(d[6]);
                    }
                break;
            case 0x0201:
                if (r.size >= 6)
                    if (Cell* c = cell(u16(d), u16(d + 2))) c->type = XL_CELLTYPE_BLANK;
                break;
            case 0x00BE:
                if (r.size >= 6) {
                    // Laid out like the run of numbers above but with only a 2-byte format per
                    // cell: three cells make 4 + 6 + 2 = 12 bytes, and (12 - 6) / 2 = 3.
                    const int row = u16(d), first = u16(d + 2), n = (r.size - 6) / 2;
                    for (int j = 0; j < n; ++j)
                        if (Cell* c = cell(row, first + j)) c->type = XL_CELLTYPE_BLANK;
                }
                break;
            case 0x0006:
                if (r.size >= 20)
                    if (Cell* c = cell(u16(d), u16(d + 2))) {
                        const uint8_t* v = d + 6;
                        // The 8 bytes of the cached result are a double unless the top two are
                        // both FF. Then the first byte gives the kind and the third the value;
                        // kinds other than 0, 1 and 2 become an empty text.
                        if (v[6] == 0xFF && v[7] == 0xFF) {
                            if (v[0] == 0) {
                                // The text follows in a STRING record.
                                pending_string = true;
                                pending_row = u16(d), pending_col = u16(d + 2);
                                c->type = XL_CELLTYPE_STRING;
                            } else if (v[0] == 1) {
                                c->type = XL_CELLTYPE_BOOLEAN;
                                c->num = v[2] != 0;
                            } else if (v[0] == 2) {
                                c->type = XL_CELLTYPE_ERROR;
                                c->text = error_text(v[2]);
                            } else {
                                c->type = XL_CELLTYPE_STRING;
                                c->text.clear();
                            }
                        } else {
                            c->type = XL_CELLTYPE_NUMBER;
                            c->num = f64(v);
                            c->date = is_date(u16(d + 4));
                        }
                    }
                break;
            case 0x0207:
                // The record names no cell, so the text goes to the last formula that announced
                // one. Other records may stand between the two, because the flag survives them.
                if (pending_string && r.size >= 3) {
                    for (size_t m = k + 1; m < recs.size() && recs[m].id == 0x003C; ++m)
                        pc.parts.push_back({recs[m].data, recs[m].size});
                    const uint16_t n = pc.word();
                    if (Cell* c = sheet->put(pending_row, pending_col)) c->text = pc.text(n);
                }
                // Cleared even when the record was too short, so that a further text record cannot
                // overwrite the same cell.
                pending_string = false;
                break;
            default:
                break;
            }
        }
        book.sheets.push_back(std::move(sheet));
    }
    if (book.sheets.empty()) return false;
    // Set at the end because a record in any sheet can still turn the flag off.
    book.rewritable = rewritable;
    return true;
}

// ---- writing

namespace {

// The writing counterpart of u16, u32 and f64 above: the low byte goes first on any host.
struct Out {
    std::string bytes;
    void u8(uint8_t x) { bytes += char(x); }
    void u16(uint16_t x) {
        u8(uint8_t(x));
        u8(uint8_t(x >> 8));
    }
    void u32(uint32_t x) {
        u16(uint16_t(x));
        u16(uint16_t(x >> 16));
    }
    void f64(double x) {
        uint64_t b;
        std::memcpy(&b, &x, 8);
        u32(uint32_t(b));
        u32(uint32_t(b >> 32));
    }
    // The length field has 16 bits, so longer data would get a wrapped length and shift every
    // record after it. Long content has to be split beforehand, as write_sst does.
    void record(uint16_t id, const std::string& data) {
        u16(id);
        u16(uint16_t(data.size()));
        bytes += data;
    }
};

// UTF-8 to UTF-16 code units; invalid bytes read as Latin-1.
std::vector<uint16_t> utf16(const std::string& s) {
    std::vector<uint16_t> out;
    for (uint32_t cp : code_points(s)) {
        if (cp >= 0x10000) {
            // The reverse of the joining in Pieces::text: U+1F600 less 0x10000 is 0xF600, which
            // gives D83D and DE00. The length limits checked in workbook_bytes count these units,
            // so such a character counts as two.
            cp -= 0x10000;
            out.push_back(uint16_t(0xD800 + (cp >> 10)));
            out.push_back(uint16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(uint16_t(cp));
        }
    }
    return out;
}

// One unit above 0xFF makes the whole text 16-bit: a text with é stays narrow, one with the euro
// sign (0x20AC) does not.
bool wide(const std::vector<uint16_t>& u) {
    for (uint16_t c : u)
        if (c > 0xFF) return true;
    return false;
}

// The narrow form drops the high byte, so is_wide may be false only where wide() returned false
// for the text.
void put_chars(Out& o, const std::vector<uint16_t>& u, bool is_wide) {
    for (uint16_t c : u) is_wide ? o.u16(c) : o.u8(uint8_t(c));
}

// A text with a 16-bit count, or an 8-bit one when short is set.
std::string unicode(const std::string& s, bool short_count) {
    const std::vector<uint16_t> u = utf16(s);
    Out o;
    // The count is in 16-bit units, not bytes, and is cut to the field's width. Sheet names are
    // held to 31 units before they get here, and the other texts are short constants.
    short_count ? o.u8(uint8_t(u.size())) : o.u16(uint16_t(u.size()));
    const bool w = wide(u);
    o.u8(w ? 1 : 0);
    put_chars(o, u, w);
    return o.bytes;
}

constexpr size_t MAX_RECORD = 8224;
// The first two are positions in the list of format records that workbook_bytes writes: 15 style
// formats take 0 to 14, then come the general and the date format. Changing that order means
// changing these numbers.
constexpr uint16_t XF_GENERAL = 15, XF_DATE = 16, DATE_FORMAT = 164;

// The shared-string table, split over CONTINUE records where it outgrows one.
void write_sst(Out& out, const std::vector<std::string>& strings, uint32_t total) {
    // Each chunk becomes the body of one record: the first is the table itself, the others are
    // CONTINUE records.
    std::vector<std::string> chunks(1);
    Out head;
    head.u32(total);
    head.u32(uint32_t(strings.size()));
    chunks[0] = head.bytes;
    for (const std::string& s : strings) {
        const std::vector<uint16_t> u = utf16(s);
        const bool w = wide(u);
        const size_t unit = w ? 2 : 1;
        // The count and option byte stay with at least one character.
        if (chunks.back().size() + 3 + unit > MAX_RECORD) chunks.emplace_back();
        Out h;
        h.u16(uint16_t(u.size()));
        h.u8(w ? 1 : 0);
        chunks.back() += h.bytes;
        size_t done = 0;
        while (done < u.size()) {
            size_t room = (MAX_RECORD - chunks.back().size()) / unit;
            // A record that continues a text must begin with an option byte, which costs one byte
            // of room. A narrow text of 10000 units put after the 8 header bytes gets 8224 - 11 =
            // 8213 units in the first record, and the other 1787 follow in the next.
            if (room == 0) {
                chunks.emplace_back(1, char(w ? 1 : 0));
                room = (MAX_RECORD - 1) / unit;
            }
            size_t k = std::min(room, u.size() - done);
            // A surrogate pair stays in one record: readers decode each
            // record's piece of the text on its own.
            if (done + k < u.size() && (u[done + k - 1] & 0xFC00) == 0xD800) --k;
            // Happens when the only unit that still fitted was the first half of a pair. A new
            // record is opened and the loop tries again with ample room, so it cannot get stuck.
            if (k == 0) {
                chunks.emplace_back(1, char(w ? 1 : 0));
                continue;
            }
            Out c;
            put_chars(c, std::vector<uint16_t>(u.begin() + long(done), u.begin() + long(done + k)),
                      w);
            chunks.back() += c.bytes;
            done += k;
        }
    }
    for (size_t i = 0; i < chunks.size(); ++i) out.record(i ? 0x003C : 0x00FC, chunks[i]);
}

std::string xf(uint16_t font, uint16_t format, bool style, uint8_t used) {
    Out o;
    o.u16(font);
    o.u16(format);
    o.u16(style ? 0xFFF5 : 0x0001);
    o.u8(0x20);
    o.u8(0);
    o.u8(0);
    o.u8(used);
    o.u32(0);
    o.u32(0);
    o.u16(0x20C0);
    return o.bytes;
}

// Sheet positions are written as zeros at first and filled in when each sheet starts, because the
// workbook-wide records come before the sheets. On false, which an empty or overlong sheet name or
// an overlong text causes, result is left as it was.
bool workbook_bytes(const XlBook& book, std::string& result) {
    Out out;
    Out bof;
    bof.u16(0x0600);
    bof.u16(0x0005);
    bof.u16(0x0DBB);
    bof.u16(0x07CC);
    bof.u32(0);
    bof.u32(0x06);
    out.record(0x0809, bof.bytes);
    Out cp;
    cp.u16(0x04B0);
    out.record(0x0042, cp.bytes);
    Out w1;
    for (uint16_t v : {0, 0, 0x4000, 0x2000, 0x38, 0, 0, 1, 0x258}) w1.u16(v);
    out.record(0x003D, w1.bytes);
    Out dm;
    dm.u16(book.date1904 ? 1 : 0);
    out.record(0x0022, dm.bytes);
    for (int i = 0; i < 5; ++i) {
        Out f;
        for (uint16_t v : {200, 0, 0x7FFF, 400, 0}) f.u16(v);
        f.u8(0), f.u8(0), f.u8(0), f.u8(0);
        f.bytes += unicode("Arial", true);
        out.record(0x0031, f.bytes);
    }
    Out fmt;
    fmt.u16(DATE_FORMAT);
    fmt.bytes += unicode("yyyy-mm-dd hh:mm:ss", false);
    out.record(0x041E, fmt.bytes);
    // These come first so that the two cell formats after them land at positions 15 and 16, as
    // XF_GENERAL and XF_DATE expect.
    for (int i = 0; i < 15; ++i) out.record(0x00E0, xf(0, 0, true, i ? 0xF4 : 0));
    out.record(0x00E0, xf(0, 0, false, 0));
    out.record(0x00E0, xf(0, DATE_FORMAT, false, 0x04));
    Out st;
    st.u16(0x8000);
    st.u8(0);
    st.u8(0xFF);
    out.record(0x0293, st.bytes);
    std::vector<size_t> sheet_pos;
    for (const auto& s : book.sheets) {
        if (s->name.empty() || utf16(s->name).size() > 31) return false;
        // The plus 4 passes the header of the record about to be written, so the saved place is
        // that of its position field.
        sheet_pos.push_back(out.bytes.size() + 4);
        Out b;
        b.u32(0);
        b.u8(0);
        b.u8(0);
        b.bytes += unicode(s->name, true);
        out.record(0x0085, b.bytes);
    }
    std::vector<std::string> strings;
    std::unordered_map<std::string, uint32_t> index;
    uint32_t total = 0;
    for (const auto& s : book.sheets)
        for (const auto& [row, cells] : s->rows)
            for (const XlSheet::Placed& p : cells)
                if (const Cell& c = p.cell; c.type == XL_CELLTYPE_STRING) {
                    if (utf16(c.text).size() > 32767) return false;
                    ++total;
                    // Equal texts share one entry, numbered by first appearance, while total
                    // counts every text cell. Cells "a", "b", "a" give a total of 3, two strings
                    // and the numbers 0, 1 and 0.
                    if (index.emplace(c.text, uint32_t(strings.size())).second)
                        strings.push_back(c.text);
                }
    write_sst(out, strings, total);
    out.record(0x000A, "");

    for (size_t k = 0; k < book.sheets.size(); ++k) {
        const XlSheet& s = *book.sheets[k];
        const uint32_t pos = uint32_t(out.bytes.size());
        // The position counts from the start of the stream and must name the sheet's start record,
        // which is written next; record_at looks for exactly that when the file is loaded. The
        // place is kept as an index since the string may move as it grows.
        std::memcpy(&out.bytes[sheet_pos[k]], &pos, 4);
        Out sb;
        sb.u16(0x0600);
        sb.u16(0x0010);
        sb.u16(0x0DBB);
        sb.u16(0x07CC);
        sb.u32(0);
        sb.u32(0x06);
        out.record(0x0809, sb.bytes);
        Out dim;
        dim.u32(0);
        dim.u32(uint32_t(s.last_row));
        dim.u16(0);
        dim.u16(uint16_t(s.last_col));
        dim.u16(0);
        out.record(0x0200, dim.bytes);
        for (const auto& [row, cells] : s.rows)
            for (const XlSheet::Placed& p : cells) {
                const Cell& c = p.cell;
                Out cell;
                cell.u16(uint16_t(row));
                cell.u16(uint16_t(p.col));
                // The date mark matters for numbers only. Every date is saved with the one date
                // format, whatever format it was loaded with.
                cell.u16(c.type == XL_CELLTYPE_NUMBER && c.date ? XF_DATE : XF_GENERAL);
                switch (c.type) {
                case XL_CELLTYPE_NUMBER:
                    cell.f64(c.num);
                    out.record(0x0203, cell.bytes);
                    break;
                case XL_CELLTYPE_STRING:
                    // The text is sure to be there because the earlier loop entered every cell of
                    // this type. Both loops must keep choosing the same cells: a missed text would
                    // silently get number 0.
                    cell.u32(index[c.text]);
                    out.record(0x00FD, cell.bytes);
                    break;
                case XL_CELLTYPE_BOOLEAN:
                case XL_CELLTYPE_ERROR:
                    cell.u8(c.type == XL_CELLTYPE_BOOLEAN ? uint8_t(c.num != 0)
                                                          : uint8_t(error_code(c.text)));
                    cell.u8(c.type == XL_CELLTYPE_ERROR);
                    out.record(0x0205, cell.bytes);
                    break;
                case XL_CELLTYPE_BLANK:
                    out.record(0x0201, cell.bytes);
                    break;
                default:
                    break;
                }
            }
        Out w2;
        w2.u16(k == 0 ? 0x06B6 : 0x00B6);
        for (uint16_t v : {0, 0, 0x40, 0, 0, 0, 0, 0}) w2.u16(v);
        out.record(0x023E, w2.bytes);
        out.record(0x000A, "");
    }
    result = std::move(out.bytes);
    return true;
}

// A compound file of one stream, "Workbook", with no mini stream: the stream
// is padded to the 4,096 bytes from which streams live in whole sectors.
std::string compound(std::string stream) {
    if (stream.size() < 4096) stream.resize(4096, '\0');
    // The recorded size includes the zeros added up to 4096 but not the rounding to whole sectors
    // that follows. The zeros lie after the last sheet's end record, where load_xls does not read.
    const uint32_t stream_size = uint32_t(stream.size());
    stream.resize((stream.size() + 511) / 512 * 512, '\0');
    const uint32_t nws = uint32_t(stream.size() / 512);
    uint32_t nfat = 1, ndifat = 0;
    // The FAT needs entries for its own sectors too, so its size is repeated until it settles.
    // With 127 stream sectors, one FAT sector makes a total of 129 and needs 2; with 2 the total
    // is 130, which still needs 2. Past 109 FAT sectors, extra list sectors of 127 numbers each
    // join the count.
    for (;;) {
        const uint32_t total = nws + 1 + nfat + ndifat;
        const uint32_t need = (total + 127) / 128;
        const uint32_t need_difat = need > 109 ? (need - 109 + 126) / 127 : 0;
        if (need == nfat && need_difat == ndifat) break;
        nfat = need, ndifat = need_difat;
    }
    // Sector numbers follow the order in the file: stream, directory, FAT, list of further FAT
    // sectors. The pieces appended to file below must keep this order, or the numbers point to the
    // wrong sectors.
    const uint32_t dir = nws, fat0 = nws + 1, difat0 = fat0 + nfat;
    std::vector<uint32_t> fat(size_t(nfat) * 128, FREE_SECT);
    for (uint32_t i = 0; i < nws; ++i) fat[i] = i + 1 < nws ? i + 1 : END_OF_CHAIN;
    fat[dir] = END_OF_CHAIN;
    for (uint32_t i = 0; i < nfat; ++i) fat[fat0 + i] = FAT_SECT;
    for (uint32_t i = 0; i < ndifat; ++i) fat[difat0 + i] = DIFAT_SECT;

    // The fields add up to 76 bytes and the 109 FAT sector numbers fill the rest, 512 in all. The
    // offsets are those workbook_stream reads, so a field added or resized here moves everything
    // behind it.
    Out h;
    for (uint8_t b : {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) h.u8(b);
    for (int i = 0; i < 16; ++i) h.u8(0);
    h.u16(0x003E);
    h.u16(0x0003);
    h.u16(0xFFFE);
    h.u16(9);
    h.u16(6);
    for (int i = 0; i < 6; ++i) h.u8(0);
    h.u32(0);
    h.u32(nfat);
    h.u32(dir);
    h.u32(0);
    h.u32(4096);
    h.u32(END_OF_CHAIN);
    h.u32(0);
    h.u32(ndifat ? difat0 : END_OF_CHAIN);
    h.u32(ndifat);
    for (uint32_t i = 0; i < 109; ++i) h.u32(i < nfat ? fat0 + i : FREE_SECT);

    // Appends one 128-byte directory entry: the name padded to 64 bytes, its length with the
    // closing zero unit, then the links, start and size. The resize calls do the padding, so a
    // name must stay below 32 units.
    auto entry = [](Out& d, const char* name, uint8_t type, uint32_t child, uint32_t start,
                    uint32_t size) {
        const size_t begin = d.bytes.size();
        const size_t n = std::strlen(name);
        for (size_t i = 0; i < n; ++i) d.u16(uint16_t(name[i]));
        d.bytes.resize(begin + 64, '\0');
        d.u16(uint16_t(n ? 2 * n + 2 : 0));
        d.u8(type);
        d.u8(1);
        d.u32(NO_STREAM);
        d.u32(NO_STREAM);
        d.u32(child);
        d.bytes.resize(begin + 116, '\0');
        d.u32(start);
        d.u32(size);
        d.u32(0);
    };
    Out d;
    // The child number 1 is the place of the "Workbook" entry. With the two unused ones there are
    // four entries, which fill the directory's single 512-byte sector exactly.
    entry(d, "Root Entry", 5, 1, END_OF_CHAIN, 0);
    entry(d, "Workbook", 2, NO_STREAM, 0, stream_size);
    entry(d, "", 0, NO_STREAM, 0, 0);
    entry(d, "", 0, NO_STREAM, 0, 0);

    std::string file = h.bytes;
    file += stream;
    file += d.bytes;
    Out f;
    for (uint32_t v : fat) f.u32(v);
    file += f.bytes;
    for (uint32_t i = 0; i < ndifat; ++i) {
        Out x;
        for (uint32_t j = 0; j < 127; ++j) {
            // The header already holds the first 109 numbers, so the first list sector continues
            // at 109 and the second at 236. The last slot of each links to the next.
            const uint32_t k = 109 + i * 127 + j;
            x.u32(k < nfat ? fat0 + k : FREE_SECT);
        }
        x.u32(i + 1 < ndifat ? difat0 + i + 1 : END_OF_CHAIN);
        file += x.bytes;
    }
    return file;
}

// Takes the finished file through the untyped context pointer of replace_file to write_bytes.
struct XlsJob {
    std::string bytes;
};

bool write_bytes(const void* context, const char* temp) {
    const auto* job = static_cast<const XlsJob*>(context);
    FILE* f = std::fopen(temp, "wb");
    if (!f) return false;
    const bool wrote = std::fwrite(job->bytes.data(), 1, job->bytes.size(), f) == job->bytes.size();
    // fflush hands the buffered bytes to the system, and only then can fsync push them to the
    // disk; the other way round fsync would miss them.
    const bool flushed = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    // fclose comes first in the expression so that the file is closed even when writing failed.
    // Its own result counts too, as a late write error may show only there.
    return (std::fclose(f) == 0) && wrote && flushed;
}

} // namespace

bool save_xls(const XlBook& book, const char* path) {
    // A book with content the writer cannot carry is refused here. The whole file is built in
    // memory before replace_file is called, so a refusal or a failed build does not touch the
    // path.
    if (!book.rewritable) return false;
    std::string stream;
    if (!workbook_bytes(book, stream)) return false;
    XlsJob job{compound(std::move(stream))};
    return replace_file(path, write_bytes, &job);
}

} // namespace xlbook
