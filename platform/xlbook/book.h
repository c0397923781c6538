// The in-memory book behind the flat interface, and the format readers and
// writers that fill and save it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "xlbook.h"

namespace xlbook {

struct Cell {
    uint8_t type = XL_CELLTYPE_EMPTY;
    bool date = false;
    // The number, the boolean (0 or 1) or the error code.
    double num = 0;
    std::string text;
};

// Limits of the XML format (counts).
constexpr int XML_ROWS = 1048576;
constexpr int XML_COLS = 16384;
constexpr int OLD_ROWS = 65536;
constexpr int OLD_COLS = 256;

// What the sheet parts of a loaded XML book refer to: the shared strings and
// which cell formats show dates.
struct XmlShared {
    std::vector<std::string> strings;
    std::vector<bool> date_styles;
};

} // namespace xlbook

struct XlSheet {
    // A row's cells that hold something, by column.
    struct Placed {
        int col;
        xlbook::Cell cell;
    };

    XlBook* book = nullptr;
    std::string name;
    // The rows that hold cells, by row number, each with its cells by
    // column: memory goes with the cells a book has, not with how far apart
    // they lie.
    std::map<int, std::vector<Placed>> rows;
    // One past the last used row and column.
    int last_row = 0, last_col = 0;
    // XML books: the sheet's part in the package ("xl/worksheets/sheet1.xml"),
    // empty for a sheet added since the load.
    std::string part;
    // A loaded XML sheet whose part is parsed only when the sheet is first
    // asked for: a book may list many sheets (or one part many times).
    // Threads may share a book: the parse runs under one lock, and this flag
    // is read without it.
    std::atomic<bool> pending{false};
    // Cells written since the load, by (row, column).
    std::map<std::pair<int, int>, xlbook::Cell> written;
    std::string scratch;

    const xlbook::Cell* at(int row, int col) const;
    // Whoever empties or replaces the rows calls this: at() keeps, for each
    // thread, the row it found last (reads go along a row), known by the
    // sheet's stamp.
    void rows_replaced();
    uint64_t stamp;
    XlSheet();
    // The cell at (row, column), made when it does not exist; null when the
    // place lies outside every format's sheet. Readers and writers check
    // their own format's limits too: this is the last guard before memory.
    xlbook::Cell* put(int row, int col);
};

struct XlBook {
    bool xml = false;
    // Why the last load failed, "ok" after one that did not.
    std::string error = "ok";
    bool date1904 = false;
    // False when the loaded older-format file holds content that saving would
    // drop.
    bool rewritable = true;
    std::vector<std::unique_ptr<XlSheet>> sheets;
    // XML books loaded from a file: the package to copy untouched parts from
    // and to parse pending sheets from, and what those sheets refer to.
    std::string source;
    std::shared_ptr<const xlbook::XmlShared> shared;
};

namespace xlbook {

// Date serial <-> calendar, in the 1900 system (with its 29 February 1900)
// or the 1904 system; milliseconds rounded.
bool unpack_date(double serial, bool date1904, int& year, int& month, int& day, int& hour, int& min,
                 int& sec, int& msec);
// The serial of a calendar day at midnight, the inverse of unpack_date;
// false for a day that is no day of the calendar or lies outside the system
// (before 1 January 1900, or 1904, and after the year 9999).
bool pack_date(int year, int month, int day, bool date1904, double& serial);

// True when a number format code shows a date or a time: d, m, y, h or s
// outside quoted texts, bracketed parts and escaped characters.
bool is_date_format_code(const std::string& code);
// True for the built-in date and time formats.
bool is_date_format_id(int id);

// Loads the book's list of sheets, each pending; load_xlsx_sheet parses a
// pending sheet's part (a copy of another sheet of the same part when that
// one is parsed and unchanged).
bool load_xlsx(XlBook& book, const char* path);
bool load_xlsx_sheet(const XlBook& book, XlSheet& sheet);
bool save_xlsx(const XlBook& book, const char* path);
bool load_xls(XlBook& book, const char* path);
// Why a file that load_xls (or, with xml, load_xlsx) could not load is
// refused, in words for the user that follow the file's name: an Excel 95
// book, an older one, a book of the other format than its name says, a
// book protected by a password, or one that is no workbook or is damaged.
std::string load_refusal(const char* path, bool xml);
bool save_xls(const XlBook& book, const char* path);

// The characters of a text as code points: each well-formed UTF-8 sequence
// gives its character, any other byte (a Latin-1 text, a broken or overlong
// sequence, an encoded surrogate) the Latin-1 character of that byte, so
// that every text can be written.
std::vector<uint32_t> code_points(const std::string& text);
// Appends a character's UTF-8 bytes.
void append_utf8(std::string& out, uint32_t c);

// Writes a file through a temporary beside it, with the old file's
// permission bits (or the umask's default), and renames it over path; fill
// writes the new file's bytes to the temporary path. False (and the old file
// untouched, the temporary removed) on any failure.
bool replace_file(const char* path, bool (*fill)(const void* context, const char* temp_path),
                  const void* context);

} // namespace xlbook
