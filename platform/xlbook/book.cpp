// The flat interface over the in-memory book, cell addresses, dates and the
// safe replacement of a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>
#include <string>

#include "book.h"

using xlbook::Cell;

namespace {

// The first of a row's cells whose column is not below col.
template <class Cells> auto first_not_below(Cells& cells, int col) {
    // A binary search, which holds only while each row's cells stay sorted by column; put() keeps
    // that order.
    return std::lower_bound(cells.begin(), cells.end(), col,
                            [](const XlSheet::Placed& e, int x) { return e.col < x; });
}

} // namespace

namespace {

// Stamps are never given twice, so that a sheet made where another lay is
// no sheet a thread's last row belongs to.
std::atomic<uint64_t> g_stamps{1};

// The row of a sheet that this thread's last read found.
struct FoundRow {
    // Stamps given to sheets start at 1, so 0 matches no sheet and the null row of a new thread is
    // not followed.
    uint64_t stamp = 0;
    const std::pair<const int, std::vector<XlSheet::Placed>>* row = nullptr;
};
// One per thread, so that readers sharing a sheet need no lock for it.
thread_local FoundRow t_found;

} // namespace

XlSheet::XlSheet() : stamp(g_stamps.fetch_add(1)) {}

// A new stamp makes the row remembered by each thread stop matching, without reaching into the
// other threads.
void XlSheet::rows_replaced() {
    stamp = g_stamps.fetch_add(1);
}

// Looks first at the row this thread found last, so a read along a row searches the map once. A
// map's nodes stay in place when other rows are added, so the remembered pointer outlives inserts
// but not the removal of its row. The returned cell lies in a vector: a later put() into the same
// row may move it.
const Cell* XlSheet::at(int row, int col) const {
    FoundRow& found = t_found;
    // The stamp is compared first: only when it matches is found.row known to point at a live row.
    if (found.stamp != stamp || found.row->first != row) {
        const auto r = rows.find(row);
        // A missing row is not remembered; the last found row stays in place for the next read.
        if (r == rows.end()) return nullptr;
        found = {stamp, &*r};
    }
    const auto& cells = found.row->second;
    const auto c = first_not_below(cells, col);
    return c != cells.end() && c->col == col ? &c->cell : nullptr;
}

// Finds or makes the cell while keeping rows and columns in order. An existing cell comes back
// with its content, so a place is not held twice. In a row with columns 0, 2 and 5, column 3 goes
// in before 5. The pointer is good until the next insert into that row.
Cell* XlSheet::put(int row, int col) {
    if (row < 0 || col < 0 || row >= xlbook::XML_ROWS || col >= xlbook::XML_COLS) return nullptr;
    // Readers and writers meet rows and a row's cells in order, so the place
    // is usually in the last row, at its end.
    auto r = rows.empty() ? rows.end() : std::prev(rows.end());
    // Three cases: a row past the last one is appended, the last row is used as it is, and an
    // earlier row is looked up or made.
    if (r == rows.end() || r->first < row)
        r = rows.emplace_hint(rows.end(), row, std::vector<Placed>{});
    else if (r->first != row)
        r = rows.try_emplace(row).first;
    auto& cells = r->second;
    auto c = !cells.empty() && cells.back().col < col ? cells.end() : first_not_below(cells, col);
    if (c == cells.end() || c->col != col) c = cells.insert(c, Placed{col, Cell{}});
    // The extents only grow here: a cell in row 4 makes last_row 5, and a later one in row 2
    // leaves it.
    if (row >= last_row) last_row = row + 1;
    if (col >= last_col) last_col = col + 1;
    return &c->cell;
}

namespace xlbook {

namespace {

// Days from 1 January 1970 to a civil date, and back (proleptic Gregorian).
int64_t days_from_civil(int64_t y, int m, int d) {
    // The year is counted from March, which puts the leap day at its end; January and February
    // belong to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days. For 1 January 1970 the era is 4 and doe is 135080, so
    // 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. For doe 135080 that is (135080 - 92 + 3 - 0)
    // / 365 = 369, the year of the era.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March as 0, so 10 is January; the line below moves January and
    // February into the next calendar year.
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

} // namespace

bool unpack_date(double serial, bool date1904, int& year, int& month, int& day, int& hour, int& min,
                 int& sec, int& msec) {
    // Serials past year 9999 are not dates in either system.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) return false;
    // Rounding comes before the split into day and time, so a time that rounds up to midnight
    // moves to the next day: 1.99999999999 becomes day 2 at 00:00, not day 1 at 24:00.
    int64_t ms = std::llround(serial * 86400000.0);
    int64_t days = ms / 86400000;
    ms %= 86400000;
    if (!date1904 && days == 60) {
        // The 1900 system counts a 29 February 1900 that never was.
        year = 1900, month = 2, day = 29;
    } else {
        int64_t base;
        if (date1904)
            base = days_from_civil(1904, 1, 1);
        else
            base = days_from_civil(1899, 12, days < 60 ? 31 : 30);
        civil_from_days(base + days, year, month, day);
        // A serial below 1 is a bare time and is given as day 0 of January 1900, so callers must
        // expect a day of 0.
        if (!date1904 && days == 0) year = 1900, month = 1, day = 0;
    }
    // The rest of the day in milliseconds: 0.75 is 64800000 and gives hour 18.
    hour = int(ms / 3600000);
    min = int(ms / 60000 % 60);
    sec = int(ms / 1000 % 60);
    msec = int(ms % 1000);
    return true;
}

bool pack_date(int year, int month, int day, bool date1904, double& serial) {
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    const int64_t z = days_from_civil(year, month, day);
    int y, m, d;
    // The way back shows whether the day exists: 30 February 2023 returns as 2 March and is
    // refused. So is 29 February 1900, hence serial 60 is not produced here.
    civil_from_days(z, y, m, d);
    if (y != year || m != month || d != day) return false;
    int64_t days;
    if (date1904) {
        days = z - days_from_civil(1904, 1, 1);
        if (days < 0) return false;
    } else {
        // Before 1 March 1900 the 1900 system has not yet counted its
        // 29 February: day 1 is 1 January 1900.
        days = z - days_from_civil(1899, 12, 30);
        // 1 January 1900 lies 2 days after the base and becomes 1, 28 February goes from 60 to 59,
        // and 1 March keeps 61.
        if (days < 61) --days;
    }
    serial = double(days);
    return true;
}

bool is_date_format_id(int id) {
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

// Scans once and stops at the first date letter that would be shown. "yyyy-mm-dd" is a date at its
// first letter, while "[Red]0.00" is not, because the d stands in brackets.
bool is_date_format_code(const std::string& code) {
    bool quoted = false;
    int bracket = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            if (c == '"') quoted = false;
            continue;
        }
        if (bracket) {
            // Brackets do not nest: a second '[' inside is passed over, so the count is 0 or 1.
            if (c == ']') --bracket;
            continue;
        }
        switch (c) {
        case '"':
            quoted = true;
            break;
        case '[':
            ++bracket;
            break;
        case '\\':
        case '_':
        case '*':
            // These three take the next character with them, so the d in "0_d" does not count. At
            // the end of the code the index just passes the size and the loop ends.
            ++i;
            break;
        default: {
            const char k = char(std::tolower((unsigned char)c));
            if (k == 'd' || k == 'm' || k == 'y' || k == 'h' || k == 's') return true;
            // "General" holds none of the letters above but says plain number.
        }
        }
    }
    return false;
}

// The path goes through four steps: find the mode, make the temporary, fill it, then swap it in.
// Whatever fails before the rename leaves the target as it was.
bool replace_file(const char* path, bool (*fill)(const void*, const char*), const void* context) {
    std::string dir = ".", base = path;
    // The temporary must lie in the target's own directory, since rename does not work across file
    // systems. A bare name uses "." and "/a.xls" uses "/".
    if (const char* slash = std::strrchr(path, '/')) {
        dir.assign(path, size_t(slash - path));
        if (dir.empty()) dir = "/";
        base = slash + 1;
    }
    mode_t mode;
    struct stat st;
    if (::stat(path, &st) == 0) {
        // A directory or a device is refused, as the rename must only replace an ordinary file.
        if (!S_ISREG(st.st_mode)) return false;
        mode = st.st_mode & 07777;
    } else {
        // The umask can be read only by setting it, so it is set and then put back.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    std::string temp = dir + "/." + base + ".XXXXXX";
    // mkstemp picks an unused name and creates the file; only the name is needed, since fill is
    // given a path and not a descriptor.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    ::close(fd);
    bool ok = false;
    try {
        ok = fill(context, temp.c_str());
    } catch (const std::bad_alloc&) {
        // Caught here so that the temporary is still removed below.
        ok = false;
    }
    // mkstemp's file is open to its owner alone, so the mode is set before the rename; the new
    // file then appears under its name with the right bits. A failed fill skips both calls.
    ok = ok && ::chmod(temp.c_str(), mode) == 0 && ::rename(temp.c_str(), path) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// Splits the number into six-bit groups behind a lead byte that tells the length: U+20AC becomes
// E2 82 AC. The value is not checked, so the caller must pass a real character.
void append_utf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::vector<uint32_t> code_points(const std::string& text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const auto byte = [&](size_t i) { return uint32_t(uint8_t(text[i])); };
    // The bounds test comes first, so a sequence cut off by the end of the text counts as broken
    // and is not read past.
    const auto follows = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    for (size_t i = 0; i < text.size();) {
        const uint32_t c = byte(i);
        // The lead byte gives the length. C0 and C1 could begin only overlong forms and stray 80
        // to BF bytes begin nothing, so they stand alone; the next line does the same for F5 and
        // above.
        size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
        if (c >= 0xF5) n = 1;
        uint32_t cp = c;
        if (n > 1) {
            bool ok = true;
            for (size_t k = 1; k < n && ok; ++k) ok = follows(i + k);
            if (ok) {
                // Keeps the payload bits of the lead byte: 1F, 0F or 07 for 2, 3 or 4 bytes. C3 A9
                // gives 3 << 6 | 29 hex = E9.
                cp = c & (0xFFu >> (n + 1));
                for (size_t k = 1; k < n; ++k) cp = cp << 6 | (byte(i + k) & 0x3F);
                // Overlong forms, surrogates and values past the last
                // character are no characters of UTF-8.
                const uint32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
                ok = cp >= least && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
            }
            if (!ok) {
                // Only the lead byte is used up; the bytes behind it are looked at again, so a
                // good character after a broken one is kept.
                n = 1;
                cp = c;
            }
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

} // namespace xlbook

namespace {

XlBook* make_book(bool xml) {
    // Callers come through a C interface, so running out of memory must give null and not an
    // exception.
    auto* b = new (std::nothrow) XlBook;
    if (b) b->xml = xml;
    return b;
}

// put() checks only the larger XML limits, so the older format is held to its own here: row 65536
// is refused there but fits an XML book.
bool bad_cell(const XlSheet* s, int row, int col) {
    if (!s || row < 0 || col < 0) return true;
    return s->book->xml ? row >= xlbook::XML_ROWS || col >= xlbook::XML_COLS
                        : row >= xlbook::OLD_ROWS || col >= xlbook::OLD_COLS;
}

// Records a written cell: in the sheet, and among the written cells that an
// XML save puts into the loaded sheet part.
bool write_cell(XlSheet* s, int row, int col, const Cell& c) {
    if (bad_cell(s, row, col)) return false;
    try {
        Cell* at = s->put(row, col);
        if (!at) return false;
        *at = c;
        // Only a sheet that has a part in the loaded package needs this list; one added since the
        // load has an empty part.
        if (s->book->xml && !s->part.empty()) s->written[{row, col}] = c;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" {

BookHandle* xlCreateBookCA(void) {
    return make_book(false);
}
BookHandle* xlCreateXMLBookCA(void) {
    return make_book(true);
}
BookHandle* xlCreateBookA(void) {
    return make_book(false);
}
BookHandle* xlCreateXMLBookA(void) {
    return make_book(true);
}

int xlBookLoadA(BookHandle* book, const char* path) {
    if (!book || !path) return 0;
    // The file is read into a separate book, so a failed load leaves the caller's sheets and
    // handles as they were.
    XlBook fresh;
    fresh.xml = book->xml;
    bool ok;
    try {
        ok = book->xml ? xlbook::load_xlsx(fresh, path) : xlbook::load_xls(fresh, path);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        try {
            book->error = xlbook::load_refusal(path, book->xml);
        } catch (const std::bad_alloc&) {
            // An empty error text marks the case where memory ran out even for the reason;
            // xlBookErrorMessageA turns it into a fixed message.
            book->error.clear();
        }
        return 0;
    }
    // The sheets keep their addresses when the book is moved, but their back pointers may not go
    // on naming the local one. The move also destroys the old sheets, so handles taken before a
    // successful load are dead.
    for (auto& s : fresh.sheets) s->book = book;
    *book = std::move(fresh);
    return 1;
}

const char* xlBookErrorMessageA(BookHandle* book) {
    if (!book) return "no book";
    return book->error.empty() ? "there is not enough memory to read it" : book->error.c_str();
}

int xlBookSaveA(BookHandle* book, const char* path) {
    if (!book || !path || book->sheets.empty()) return 0;
    try {
        return book->xml ? xlbook::save_xlsx(*book, path) : xlbook::save_xls(*book, path);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void xlBookReleaseA(BookHandle* book) {
    // The book owns its sheets: their handles, and the texts read from them, end here. Null is
    // allowed.
    delete book;
}

int xlBookRewritableA(BookHandle* book) {
    return book && book->rewritable;
}

int xlBookSheetCountA(BookHandle* book) {
    return book ? int(book->sheets.size()) : 0;
}

SheetHandle* xlBookGetSheetA(BookHandle* book, int index) {
    if (!book || index < 0 || index >= int(book->sheets.size())) return nullptr;
    XlSheet* sheet = book->sheets[size_t(index)].get();
    // A parsed sheet is returned without the lock, which keeps the common case cheap.
    if (!sheet->pending) return sheet;
    // One lock for all books, so only one sheet is parsed at a time.
    static std::mutex parsing;
    const std::lock_guard<std::mutex> lock(parsing);
    try {
        // The flag is read again under the lock, as another thread may have parsed the sheet while
        // this one waited.
        if (sheet->pending && !xlbook::load_xlsx_sheet(*book, *sheet)) return nullptr;
    } catch (const std::bad_alloc&) {
        // Drops the half-read rows and, through the new stamp, whatever a thread remembers of
        // them.
        sheet->rows.clear();
        sheet->rows_replaced();
        return nullptr;
    }
    return sheet;
}

SheetHandle* xlBookInsertSheetA(BookHandle* book, int index, const char* name,
                                SheetHandle* initSheet) {
    // An index equal to the sheet count is allowed and appends.
    if (!book || !name || !*name || initSheet || index < 0 || index > int(book->sheets.size()))
        return nullptr;
    // Names that differ only in case count as the same: "DATA" is refused beside "Data".
    for (const auto& s : book->sheets)
        if (strcasecmp(s->name.c_str(), name) == 0) return nullptr;
    try {
        auto sheet = std::make_unique<XlSheet>();
        sheet->book = book;
        sheet->name = name;
        XlSheet* raw = sheet.get();
        // The vector holds pointers, so handles of the other sheets stay valid when their places
        // shift.
        book->sheets.insert(book->sheets.begin() + index, std::move(sheet));
        return raw;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

SheetHandle* xlBookAddSheetA(BookHandle* book, const char* name, SheetHandle* initSheet) {
    return book ? xlBookInsertSheetA(book, int(book->sheets.size()), name, initSheet) : nullptr;
}

const char* xlSheetNameA(SheetHandle* sheet) {
    return sheet ? sheet->name.c_str() : nullptr;
}

// Reads an optional '$', letters, an optional '$' and digits, and accepts the address only if
// nothing is left over. "$B$2" gives row 1, column 1 and both flags 0. The sheet is not used and
// its limits are not checked, so a place outside it can come back.
void xlSheetAddrToRowColA(SheetHandle*, const char* addr, int* row, int* col, int* rowRelative,
                          int* colRelative) {
    int r = -1, c = -1, rrel = 1, crel = 1;
    const char* p = addr ? addr : "";
    if (*p == '$') crel = 0, ++p;
    long letters = 0;
    int nletters = 0;
    while (std::isalpha((unsigned char)*p) && nletters < 4) {
        // Base 26 with digits 1 to 26 and no zero: "AB" is 1 * 26 + 2 = 28, which is column 27.
        letters = letters * 26 + (std::toupper((unsigned char)*p) - 'A' + 1);
        ++p, ++nletters;
    }
    if (*p == '$') rrel = 0, ++p;
    long digits = 0;
    int ndigits = 0;
    // Nine digits fit an int. Any further digit, like a fifth letter above, stays unread and makes
    // the address invalid.
    while (std::isdigit((unsigned char)*p) && ndigits < 9) {
        digits = digits * 10 + (*p - '0');
        ++p, ++ndigits;
    }
    // Row numbers start at 1 in an address, so "A0" is refused.
    if (nletters && ndigits && !*p && digits >= 1) {
        r = int(digits - 1);
        c = int(letters - 1);
    }
    if (row) *row = r;
    if (col) *col = c;
    if (rowRelative) *rowRelative = rrel;
    if (colRelative) *colRelative = crel;
}

const char* xlSheetRowColToAddrA(SheetHandle* sheet, int row, int col, int rowRelative,
                                 int colRelative) {
    if (!sheet || row < 0 || col < 0) return nullptr;
    char letters[8];
    int n = 0;
    // Gives the last letter first, hence the backward copy below: column 27 starts with c = 28,
    // yields 'B', then c = 1 yields 'A', which makes "AB".
    for (int c = col + 1; c > 0 && n < 7; c = (c - 1) / 26) letters[n++] = char('A' + (c - 1) % 26);
    char text[32];
    int at = 0;
    if (!colRelative) text[at++] = '$';
    while (n) text[at++] = letters[--n];
    if (!rowRelative) text[at++] = '$';
    std::snprintf(text + at, sizeof text - size_t(at), "%d", row + 1);
    // The text lives in the sheet, so the caller frees nothing and the next call on that sheet
    // overwrites it.
    sheet->scratch = text;
    return sheet->scratch.c_str();
}

int xlSheetLastRowA(SheetHandle* sheet) {
    return sheet ? sheet->last_row : 0;
}
int xlSheetLastColA(SheetHandle* sheet) {
    return sheet ? sheet->last_col : 0;
}

int xlSheetCellTypeA(SheetHandle* sheet, int row, int col) {
    const Cell* c = sheet ? sheet->at(row, col) : nullptr;
    // A place without a cell reads as empty; a blank is a cell that exists and has its own type.
    return c ? int(c->type) : int(XL_CELLTYPE_EMPTY);
}

// The first pass finds the last column, the second the last row. With values at (0, 3) and (5, 1)
// and a blank at (7, 2), a wide enough area gives column 3 and row 5.
void xlSheetFilledExtentA(SheetHandle* sheet, int lastRow, int lastCol, int* row, int* col) {
    auto filled = [](const Cell& c) {
        return c.type != XL_CELLTYPE_EMPTY && c.type != XL_CELLTYPE_BLANK;
    };
    int r = 0, c = 0;
    if (sheet) {
        for (const auto& [index, cells] : sheet->rows) {
            // Rows and cells are sorted, so the first one past the limit ends its loop.
            if (index > lastRow) break;
            for (const XlSheet::Placed& p : cells) {
                if (p.col > lastCol) break;
                if (filled(p.cell)) c = std::max(c, p.col);
            }
        }
        for (const auto& [index, cells] : sheet->rows) {
            if (index > lastRow) break;
            for (const XlSheet::Placed& p : cells) {
                if (p.col > c) break;
                // Rows come in rising order, so the last assignment is the greatest row.
                if (filled(p.cell)) r = index;
            }
        }
    }
    if (row) *row = r;
    if (col) *col = c;
}

int xlSheetIsDateA(SheetHandle* sheet, int row, int col) {
    const Cell* c = sheet ? sheet->at(row, col) : nullptr;
    return c && c->type == XL_CELLTYPE_NUMBER && c->date;
}

double xlSheetReadNumA(SheetHandle* sheet, int row, int col, FormatHandle** format) {
    if (format) *format = nullptr;
    const Cell* c = sheet ? sheet->at(row, col) : nullptr;
    if (!c) return 0;
    if (c->type == XL_CELLTYPE_NUMBER || c->type == XL_CELLTYPE_BOOLEAN) return c->num;
    // Text gives its leading number: "12 kg" reads as 12 and "abc" as 0. A 0 can therefore also
    // mean no cell, plain text or an error, which only the cell type tells apart.
    if (c->type == XL_CELLTYPE_STRING) return std::strtod(c->text.c_str(), nullptr);
    return 0;
}

const char* xlSheetReadStrA(SheetHandle* sheet, int row, int col, FormatHandle** format) {
    if (format) *format = nullptr;
    const Cell* c = sheet ? sheet->at(row, col) : nullptr;
    // Numbers are not turned into text. The pointer leads into the stored cell, so a write to the
    // same row may end it.
    if (!c || c->type != XL_CELLTYPE_STRING) return nullptr;
    return c->text.c_str();
}

int xlSheetReadBoolA(SheetHandle* sheet, int row, int col, FormatHandle** format) {
    if (format) *format = nullptr;
    const Cell* c = sheet ? sheet->at(row, col) : nullptr;
    return c && c->type == XL_CELLTYPE_BOOLEAN && c->num != 0;
}

int xlBookDateUnpackA(BookHandle* book, double value, int* year, int* month, int* day, int* hour,
                      int* min, int* sec, int* msec) {
    int y, mo, d, h, mi, s, ms;
    // Unpacks into locals, so the caller's variables stay untouched on failure; a null output is
    // skipped.
    if (!book || !xlbook::unpack_date(value, book->date1904, y, mo, d, h, mi, s, ms)) return 0;
    if (year) *year = y;
    if (month) *month = mo;
    if (day) *day = d;
    if (hour) *hour = h;
    if (min) *min = mi;
    if (sec) *sec = s;
    if (msec) *msec = ms;
    return 1;
}

int xlSheetWriteNumA(SheetHandle* sheet, int row, int col, double value, FormatHandle* format) {
    if (format) return 0;
    // A new cell replaces the old one whole, so a number written over a date loses its date mark.
    Cell c;
    c.type = XL_CELLTYPE_NUMBER;
    c.num = value;
    return write_cell(sheet, row, col, c);
}

int xlSheetWriteStrA(SheetHandle* sheet, int row, int col, const char* value,
                     FormatHandle* format) {
    if (format || !value) return 0;
    Cell c;
    c.type = XL_CELLTYPE_STRING;
    try {
        // The copy can run out of memory, and the exception must not leave the C interface.
        c.text = value;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return write_cell(sheet, row, col, c);
}

} // extern "C"
