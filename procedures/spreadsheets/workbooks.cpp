// Spreadsheet workbooks: counting sheets, measuring a sheet, the cell types
// of a row, reading a range as numbers or strings, writing a matrix, a string
// or a string array at a start cell, and range texts from row and column
// numbers, over the workbook layer (libxl). The kinds of a range's cells
// (booleans and errors among them) serve the standard library's loader,
// which reads them as the import previews show them.
//
// Every procedure reports through a status cell (0 success; the codes below).
// Books opened under a handle are recorded in one process-wide table; a
// handle that is not in the table is refused with 16 rather than used as an
// address, and the cleanup entry releases whatever is still open.
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/procedures.h"
#include "conc.h"
#include "xlbook.h"

extern "C" {
#include "dynarray.h"
}

namespace {

enum Status {
    OK = 0,
    CREATE_FAILED = 1,
    LOAD_FAILED = 2,
    NO_SHEET = 4,
    RANGE_TOO_LONG = 5,
    ADD_SHEET_FAILED = 6,
    BAD_TYPE = 8,
    COLUMN_LIMIT = 9,
    ROW_LIMIT = 10,
    BAD_EXTENSION = 13,
    NEW_BOOK = 14,
    SAVE_FAILED = 15,
    BAD_ADDRESS = 16,
    NO_MEMORY = 30,
};

constexpr int XLS_ROWS = 65535, XLS_READ_COLS = 256, XLS_WRITE_COLS = 255;
constexpr int XML_ROWS = 1048575, XML_COLS = 16383;

constexpr double MATRIX_TYPE = 6, STRING_TYPE = 13, STRING_ARRAY_TYPE = 15;

enum class Kind { None, Old, Xml };

Kind kind_of(const char* file) {
    const char* dot = file ? std::strrchr(file, '.') : nullptr;
    if (!dot) return Kind::None;
    if (strcasecmp(dot, ".xls") == 0) return Kind::Old;
    if (strcasecmp(dot, ".xlsx") == 0 || strcasecmp(dot, ".xlsm") == 0) return Kind::Xml;
    return Kind::None;
}

void read_limits(const char* file, int& rows, int& cols) {
    switch (kind_of(file)) {
    case Kind::Old:
        rows = XLS_ROWS, cols = XLS_READ_COLS;
        break;
    case Kind::Xml:
        rows = XML_ROWS, cols = XML_COLS;
        break;
    default:
        rows = cols = 0;
    }
}

void set_status(void* cell, int status) {
    procs::set_double(cell, double(status));
}

double get(const void* cell) {
    double x;
    std::memcpy(&x, cell, sizeof x);
    return x;
}

void release_entry(void* book, void*) {
    xlBookReleaseA(static_cast<BookHandle*>(book));
}

// The handle table, made once on first use by any procedure. It goes when
// the library is unloaded, with any book still open in it.
struct HandleTable {
    tbbAddressHash table = tbbAddressHashCreate();
    ~HandleTable() {
        if (!table) return;
        tbbAddressHashIterate(table, release_entry, nullptr);
        tbbAddressHashFree(table);
    }
};

tbbAddressHash handles() {
    static HandleTable handles;
    return handles.table;
}

// The book behind a handle, or null when the number is not a live handle.
BookHandle* book_of(const void* cell) {
    const double x = get(cell);
    const tbbAddressHash table = handles();
    if (!table || !(x > 0) || x >= 9007199254740992.0) return nullptr;
    auto* book = reinterpret_cast<BookHandle*>(static_cast<uintptr_t>(x));
    return tbbAddressHashExists(table, book) ? book : nullptr;
}

// The sheet of a number from 1: NO_SHEET when below 1 or past the book's
// sheets, LOAD_FAILED when the sheet's part (parsed when first asked for)
// is damaged.
int sheet_of(BookHandle* book, const void* cell, SheetHandle*& sheet) {
    const double s = std::trunc(get(cell));
    sheet = nullptr;
    if (!(s >= 1) || s > double(xlBookSheetCountA(book))) return NO_SHEET;
    sheet = xlBookGetSheetA(book, int(s) - 1);
    return sheet ? OK : LOAD_FAILED;
}

// Parses an upper-cased address and checks it against the limits.
int parse_cell(SheetHandle* sheet, const std::string& text, int row_limit, int col_limit, int& row,
               int& col) {
    std::string upper = text;
    for (char& c : upper) c = char(std::toupper((unsigned char)c));
    int rrel, crel;
    xlSheetAddrToRowColA(sheet, upper.c_str(), &row, &col, &rrel, &crel);
    if (row < 0 || col < 0) return BAD_ADDRESS;
    if (row >= row_limit) return ROW_LIMIT;
    if (col >= col_limit) return COLUMN_LIMIT;
    return OK;
}

// False when n cells (8 bytes each as numbers, 24 or more as strings) could
// not be held at all: more than the machine's memory is refused up front
// rather than left to an allocation that may succeed on paper and fail when
// the pages are touched.
bool fits_in_memory(uint64_t n) {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return n <= UINT64_MAX / 64;
    const uint64_t memory = uint64_t(pages) * uint64_t(page);
    return n <= memory / 24;
}

// The range's cells as the caller receives them: a block of rows x cols.
bool cell_count(int r0, int c0, int r1, int c1, uint64_t& rows, uint64_t& cols, uint64_t& n) {
    rows = uint64_t(r1 - r0) + 1;
    cols = uint64_t(c1 - c0) + 1;
    return !__builtin_mul_overflow(rows, cols, &n);
}

// The last row and column (from 0) of the cells that hold values, blank
// cells with only a style left out: BAD_ADDRESS for a sheet without one, the
// limit's status when values lie past the rows or columns a read reaches.
int used_extent(SheetHandle* sheet, int row_limit, int col_limit, int& row, int& col) {
    row = col = -1;
    const int lr = xlSheetLastRowA(sheet) - 1, lc = xlSheetLastColA(sheet) - 1;
    if (lr < 0 || lc < 0) return BAD_ADDRESS;
    int tr, tc;
    xlSheetFilledExtentA(sheet, lr, lc, &tr, &tc);
    if (tr == 0 && tc == 0) {
        const int t = xlSheetCellTypeA(sheet, 0, 0);
        if (t == XL_CELLTYPE_EMPTY || t == XL_CELLTYPE_BLANK) return BAD_ADDRESS;
    }
    row = tr, col = tc;
    if (tr >= row_limit) return ROW_LIMIT;
    if (tc >= col_limit) return COLUMN_LIMIT;
    return OK;
}

// Why the last book this thread could not load was refused (for
// __xlsCpLoadRefusal).
std::string& load_refusal() {
    thread_local std::string text;
    return text;
}

} // namespace

extern "C" {

BookHandle* __oxlBookReadInit(const char* file, int* status);
BookHandle* __oxlBookWriteInit(const char* file, int* status, int* row_limit, int* col_limit);
int __oxlRangeToRowCol(SheetHandle* sheet, const char* range, int row_limit, int col_limit,
                       int* first_row, int* first_col, int* last_row, int* last_col);
void __oxlTrimEmptyRowsCols(SheetHandle* sheet, int last_row, int last_col, int* trimmed_row,
                            int* trimmed_col);
void __xlsDoCleanup(void*);

ORVIK_PROCEDURE const char XLS_DATE_FORMAT[] = "%02d/%02d/%04d %02d:%02d:%02d.%03d";
ORVIK_PROCEDURE const int64_t XLS_DATE_FORMAT_LEN = 23;

ORVIK_PROCEDURE BookHandle* __oxlBookReadInit(const char* file, int* status) {
    const Kind kind = kind_of(file);
    if (kind == Kind::None) {
        *status = BAD_EXTENSION;
        return nullptr;
    }
    BookHandle* book = kind == Kind::Old ? xlCreateBookCA() : xlCreateXMLBookCA();
    if (!book) {
        *status = CREATE_FAILED;
        return nullptr;
    }
    if (!xlBookLoadA(book, file)) {
        load_refusal() = xlBookErrorMessageA(book);
        xlBookReleaseA(book);
        *status = LOAD_FAILED;
        return nullptr;
    }
    return book;
}

ORVIK_PROCEDURE BookHandle* __oxlBookWriteInit(const char* file, int* status, int* row_limit,
                                               int* col_limit) {
    *status = OK;
    *row_limit = *col_limit = 0;
    const Kind kind = kind_of(file);
    if (kind == Kind::None) {
        *status = BAD_EXTENSION;
        return nullptr;
    }
    *row_limit = kind == Kind::Old ? XLS_ROWS : XML_ROWS;
    *col_limit = kind == Kind::Old ? XLS_WRITE_COLS : XML_COLS;
    BookHandle* book = kind == Kind::Old ? xlCreateBookCA() : xlCreateXMLBookCA();
    if (!book) {
        *status = CREATE_FAILED;
        return nullptr;
    }
    if (access(file, F_OK) != 0) {
        *status = NEW_BOOK;
        return book;
    }
    // A book whose content the layer cannot save again is refused before
    // anything is written.
    if (!xlBookLoadA(book, file) || !xlBookRewritableA(book)) {
        xlBookReleaseA(book);
        *status = LOAD_FAILED;
        return nullptr;
    }
    return book;
}

ORVIK_PROCEDURE void __oxlTrimEmptyRowsCols(SheetHandle* sheet, int last_row, int last_col,
                                            int* trimmed_row, int* trimmed_col) {
    // Trailing columns first, over every row, then trailing rows over the
    // columns left, never past the first of either: what probing each cell
    // of the area would find, but a blank cell far out on a sheet costs
    // nothing.
    xlSheetFilledExtentA(sheet, last_row, last_col, trimmed_row, trimmed_col);
}

ORVIK_PROCEDURE int __oxlRangeToRowCol(SheetHandle* sheet, const char* range, int row_limit,
                                       int col_limit, int* first_row, int* first_col, int* last_row,
                                       int* last_col) {
    const std::string text = range ? range : "";
    const size_t colon = text.find(':');
    int r0, c0, r1, c1, status;
    if (colon != std::string::npos) {
        const std::string first = text.substr(0, colon), last = text.substr(colon + 1);
        if (first.size() > 12 || last.size() > 12) return RANGE_TOO_LONG;
        if ((status = parse_cell(sheet, last, row_limit, col_limit, r1, c1)) != OK) return status;
        if ((status = parse_cell(sheet, first, row_limit, col_limit, r0, c0)) != OK) return status;
    } else {
        if (text.size() > 11) return RANGE_TOO_LONG;
        if ((status = used_extent(sheet, row_limit, col_limit, r1, c1)) != OK) return status;
        if ((status = parse_cell(sheet, text, row_limit, col_limit, r0, c0)) != OK) return status;
    }
    if (r0 > r1) std::swap(r0, r1);
    if (c0 > c1) std::swap(c0, c1);
    *first_row = r0, *first_col = c0, *last_row = r1, *last_col = c1;
    return OK;
}

ORVIK_PROCEDURE void __xlsBookCleanup(void* book) {
    if (book) xlBookReleaseA(static_cast<BookHandle*>(book));
}

namespace {
void collect(void* p, void* user) {
    static_cast<std::vector<void*>*>(user)->push_back(p);
}
} // namespace

ORVIK_PROCEDURE void __xlsDoCleanup(void*) {
    const tbbAddressHash table = handles();
    if (!table) return;
    std::vector<void*> books;
    try {
        tbbAddressHashIterate(table, collect, &books);
    } catch (...) {
        return;
    }
    // Whoever removes a book from the table releases it, so a handle closed
    // at the same time is released once.
    for (void* book : books)
        if (tbbAddressHashRemove(table, book) == 1) __xlsBookCleanup(book);
}

ORVIK_PROCEDURE int32_t __xlsGetCleanupFnAddress(void* address) {
    handles();
    if (address) procs::set_double(address, double(reinterpret_cast<uintptr_t>(&__xlsDoCleanup)));
    return 0;
}

ORVIK_PROCEDURE int32_t __xlsCpOpenHandle(const char* file, void* handle, void* status) {
    procs::set_double(handle, 0);
    const tbbAddressHash table = handles();
    if (!table) {
        set_status(status, NO_MEMORY);
        return 0;
    }
    int code = OK;
    BookHandle* book = __oxlBookReadInit(file, &code);
    if (!book) {
        set_status(status, code);
        return 0;
    }
    const auto address = reinterpret_cast<uintptr_t>(book);
    if (double(address) >= 9007199254740992.0 || tbbAddressHashInsert(table, book) != 1) {
        xlBookReleaseA(book);
        set_status(status, NO_MEMORY);
        return 0;
    }
    procs::set_double(handle, double(address));
    return 0;
}

// Why the last book that this thread could not load (status 2) was
// refused, as a 1 x 1 string array block in data ("it is no workbook, or it
// is damaged" when the layer gave no reason): "Excel 95 workbooks are not
// read ...". Status 30 when memory runs out.
ORVIK_PROCEDURE int32_t __xlsCpLoadRefusal(void* data, void* status) {
    procs::set_address(data, nullptr);
    const std::string& why = load_refusal().empty()
                                 ? std::string("it is no workbook, or it is damaged")
                                 : load_refusal();
    const char* texts[] = {why.c_str()};
    const size_t lengths[] = {why.size()};
    uint64_t bytes = 0;
    void* block = procs::make_string_array_block(texts, lengths, 1, &bytes);
    if (!block) {
        set_status(status, NO_MEMORY);
        return 0;
    }
    procs::hand_out(block, bytes);
    procs::set_address(data, block);
    set_status(status, OK);
    return 0;
}

ORVIK_PROCEDURE int32_t __xlsCpCloseHandle(void* handle) {
    BookHandle* book = book_of(handle);
    if (book && tbbAddressHashRemove(handles(), book) == 1) xlBookReleaseA(book);
    return 0;
}

ORVIK_PROCEDURE int32_t __xlsCpGetSheetCount(const char* file, void* count, void* status) {
    int code = OK;
    BookHandle* book = __oxlBookReadInit(file, &code);
    if (!book) {
        set_status(status, code);
        return 0;
    }
    procs::set_double(count, xlBookSheetCountA(book));
    xlBookReleaseA(book);
    return 0;
}

ORVIK_PROCEDURE int32_t __xlsCpGetSheetCountF(void* handle, void* count) {
    BookHandle* book = book_of(handle);
    procs::set_double(count, book ? xlBookSheetCountA(book) : 0);
    return 0;
}

namespace {

int measure(BookHandle* book, const char* file, const void* sheet_cell, void* rows, void* cols) {
    SheetHandle* sheet;
    if (const int status = sheet_of(book, sheet_cell, sheet); status != OK) return status;
    int row_limit, col_limit;
    read_limits(file, row_limit, col_limit);
    int tr, tc;
    const int status = used_extent(sheet, row_limit, col_limit, tr, tc);
    // A sheet without values measures -1 by -1.
    const int add = status == BAD_ADDRESS ? 0 : 1;
    procs::set_double(rows, tr + add);
    procs::set_double(cols, tc + add);
    return status;
}

int row_types(BookHandle* book, const char* file, const void* sheet_cell, const void* row_cell,
              void* count, void* types) {
    SheetHandle* sheet;
    if (const int status = sheet_of(book, sheet_cell, sheet); status != OK) return status;
    int row_limit, col_limit;
    read_limits(file, row_limit, col_limit);
    int tr, tc;
    if (const int status = used_extent(sheet, row_limit, col_limit, tr, tc); status != OK)
        return status;
    const double row = std::trunc(get(row_cell));
    if (!(row >= 1) || row > double(xlSheetLastRowA(sheet))) return ROW_LIMIT;
    const size_t n = size_t(tc) + 1;
    auto* block = static_cast<double*>(std::malloc(n * sizeof(double)));
    if (!block) return NO_MEMORY;
    for (size_t c = 0; c < n; ++c) {
        const int r = int(row) - 1;
        const int t = xlSheetCellTypeA(sheet, r, int(c));
        block[c] = t == XL_CELLTYPE_STRING ? 0 : xlSheetIsDateA(sheet, r, int(c)) ? 2 : 1;
    }
    procs::hand_out(block, n * sizeof(double));
    procs::set_address(types, block);
    procs::set_double(count, double(n));
    return OK;
}

// Selects the sheet and parses the range; the shape goes to the out cells.
int read_setup(BookHandle* book, const char* file, const char* range, const void* sheet_cell,
               void* rows, void* cols, SheetHandle*& sheet, int& r0, int& c0, uint64_t& nr,
               uint64_t& nc, uint64_t& n) {
    if (const int status = sheet_of(book, sheet_cell, sheet); status != OK) return status;
    int row_limit, col_limit;
    read_limits(file, row_limit, col_limit);
    int r1, c1;
    const int status = __oxlRangeToRowCol(sheet, range, row_limit, col_limit, &r0, &c0, &r1, &c1);
    if (status != OK) return status;
    if (!cell_count(r0, c0, r1, c1, nr, nc, n) || !fits_in_memory(n)) return NO_MEMORY;
    procs::set_double(rows, double(nr));
    procs::set_double(cols, double(nc));
    return OK;
}

double date_number(BookHandle* book, double serial, bool& ok) {
    int y, mo, d, h, mi, s, ms;
    ok = xlBookDateUnpackA(book, serial, &y, &mo, &d, &h, &mi, &s, &ms) != 0;
    // A serial outside the calendar leaves the parts unset.
    if (!ok) return serial;
    return double(y) * 1e10 + mo * 1e8 + d * 1e6 + h * 1e4 + mi * 100 + s;
}

// Reads the range into a block of rows x columns doubles, each
// value(sheet, row, column), whose address goes to the data out cell.
extern "C++" {
template <class Value>
int read_block(BookHandle* book, const char* file, const char* range, const void* sheet_cell,
               void* data, void* rows, void* cols, Value value) {
    SheetHandle* sheet;
    int r0, c0;
    uint64_t nr, nc, n;
    const int status =
        read_setup(book, file, range, sheet_cell, rows, cols, sheet, r0, c0, nr, nc, n);
    if (status != OK) return status;
    auto* block = static_cast<double*>(std::malloc(size_t(n ? n : 1) * sizeof(double)));
    if (!block) return NO_MEMORY;
    for (uint64_t i = 0; i < nr; ++i)
        for (uint64_t j = 0; j < nc; ++j)
            block[i * nc + j] = value(sheet, r0 + int(i), c0 + int(j));
    procs::hand_out(block, n * sizeof(double));
    procs::set_address(data, block);
    return OK;
}
}

int read_numbers(BookHandle* book, const char* file, const char* range, const void* sheet_cell,
                 void* data, void* rows, void* cols) {
    const double missing = procs::missing_value();
    return read_block(
        book, file, range, sheet_cell, data, rows, cols, [&](SheetHandle* sheet, int r, int c) {
            switch (xlSheetCellTypeA(sheet, r, c)) {
            case XL_CELLTYPE_NUMBER: {
                const double v = xlSheetReadNumA(sheet, r, c, nullptr);
                // A date serial outside the calendar stays a number.
                bool ok = false;
                const double date = xlSheetIsDateA(sheet, r, c) ? date_number(book, v, ok) : 0;
                return ok ? date : v;
            }
            case XL_CELLTYPE_STRING: {
                const char* text = xlSheetReadStrA(sheet, r, c, nullptr);
                uint64_t bits = 0;
                if (text) std::memcpy(&bits, text, strnlen(text, 8));
                double out;
                std::memcpy(&out, &bits, 8);
                return out;
            }
            default:
                return missing;
            }
        });
}

int read_strings(BookHandle* book, const char* file, const char* range, const void* sheet_cell,
                 void* data, void* rows, void* cols) {
    SheetHandle* sheet;
    int r0, c0;
    uint64_t nr, nc, n;
    const int status =
        read_setup(book, file, range, sheet_cell, rows, cols, sheet, r0, c0, nr, nc, n);
    if (status != OK) return status;
    DynamicStringArray sa{};
    int code = dynamic_sa_init_ex(&sa, n, n * 8);
    if (code != 0) {
        dynamic_sa_free(&sa);
        return code;
    }
    char buffer[64];
    for (uint64_t i = 0; i < nr && code == 0; ++i)
        for (uint64_t j = 0; j < nc && code == 0; ++j) {
            const int r = r0 + int(i), c = c0 + int(j);
            const char* text = "";
            switch (xlSheetCellTypeA(sheet, r, c)) {
            case XL_CELLTYPE_NUMBER: {
                const double v = xlSheetReadNumA(sheet, r, c, nullptr);
                int y, mo, d, h, mi, s, ms;
                if (xlSheetIsDateA(sheet, r, c) &&
                    xlBookDateUnpackA(book, v, &y, &mo, &d, &h, &mi, &s, &ms)) {
                    // The 1900 date system's day 0 (a serial below 1) is
                    // no day: such a cell holds a time of day without a
                    // date and reads as that time. In the 1904 system the
                    // same serial is 1 January 1904.
                    if (d == 0)
                        std::snprintf(buffer, 63, ms ? "%02d:%02d:%02d.%03d" : "%02d:%02d:%02d", h,
                                      mi, s, ms);
                    else
                        std::snprintf(buffer, 63, XLS_DATE_FORMAT, mo, d, y, h, mi, s, ms);
                } else
                    std::snprintf(buffer, 63, "%1.15lg", v);
                text = buffer;
                break;
            }
            case XL_CELLTYPE_STRING:
                if (const char* t = xlSheetReadStrA(sheet, r, c, nullptr)) text = t;
                break;
            default:
                break;
            }
            code = dynamic_sa_add(&sa, text);
        }
    if (code != 0) {
        dynamic_sa_free(&sa);
        return code;
    }
    // The growable array's entries and texts become one string-array block.
    const uint64_t bytes = procs::sa_block_bytes(sa.count, sa.used);
    char* block = bytes ? static_cast<char*>(std::calloc(1, size_t(bytes))) : nullptr;
    if (!block) {
        dynamic_sa_free(&sa);
        return NO_MEMORY;
    }
    std::memcpy(block, sa.entries, size_t(sa.count) * sizeof(procs::SaEntry));
    std::memcpy(block + sa.count * sizeof(procs::SaEntry), sa.text, size_t(sa.used));
    dynamic_sa_free(&sa);
    procs::hand_out(block, bytes);
    procs::set_address(data, block);
    return OK;
}

// The kind of each cell of the range, as the import previews tell them
// apart: 0 nothing (empty or blank), 1 a number (a date too), 2 a text, 3 a
// false and 4 a true boolean, 5 an error.
int read_kinds(BookHandle* book, const char* file, const char* range, const void* sheet_cell,
               void* data, void* rows, void* cols) {
    return read_block(book, file, range, sheet_cell, data, rows, cols,
                      [](SheetHandle* sheet, int r, int c) {
                          switch (xlSheetCellTypeA(sheet, r, c)) {
                          case XL_CELLTYPE_NUMBER:
                              return 1.0;
                          case XL_CELLTYPE_STRING:
                              return 2.0;
                          case XL_CELLTYPE_BOOLEAN:
                              return xlSheetReadBoolA(sheet, r, c, nullptr) ? 4.0 : 3.0;
                          case XL_CELLTYPE_ERROR:
                              return 5.0;
                          default:
                              return 0.0;
                          }
                      });
}

} // namespace

// Opens the book of a file for one read, runs `read` on it and releases it:
// the read's status, or the opening's when the book cannot be opened.
extern "C++" {
template <class Read> int with_book_read_once(const char* file, Read read) {
    int code = OK;
    BookHandle* book = __oxlBookReadInit(file, &code);
    if (!book) return code;
    code = read(book);
    xlBookReleaseA(book);
    return code;
}
}

ORVIK_PROCEDURE int32_t __xlsCpGetSheetSize(const char* file, void* sheet, void* rows, void* cols,
                                            void* status) {
    set_status(status, OK);
    set_status(status, with_book_read_once(file, [&](BookHandle* book) {
                   return measure(book, file, sheet, rows, cols);
               }));
    return 0;
}

ORVIK_PROCEDURE int32_t __xlsCpGetSheetSizeF(void* handle, const char* file, void* sheet,
                                             void* rows, void* cols, void* status) {
    BookHandle* book = book_of(handle);
    set_status(status, book ? measure(book, file, sheet, rows, cols) : BAD_ADDRESS);
    return 0;
}

ORVIK_PROCEDURE int32_t __xlsCpGetSheetTypes(const char* file, void* sheet, void* row, void* count,
                                             void* types, void* status) {
    set_status(status, OK);
    set_status(status, with_book_read_once(file, [&](BookHandle* book) {
                   return row_types(book, file, sheet, row, count, types);
               }));
    return 0;
}

ORVIK_PROCEDURE int32_t __xlsCpGetSheetTypesF(void* handle, const char* file, void* sheet,
                                              void* row, void* count, void* types, void* status) {
    BookHandle* book = book_of(handle);
    set_status(status, book ? row_types(book, file, sheet, row, count, types) : BAD_ADDRESS);
    return 0;
}

ORVIK_PROCEDURE int32_t __xlsCpReadM(const char* file, const char* range, void* sheet, void* data,
                                     void* rows, void* cols, void* status) {
    set_status(status, OK);
    set_status(status, with_book_read_once(file, [&](BookHandle* book) {
                   return read_numbers(book, file, range, sheet, data, rows, cols);
               }));
    return 0;
}

ORVIK_PROCEDURE int32_t __xlsCpReadMF(void* handle, const char* file, const char* range,
                                      void* sheet, void* data, void* rows, void* cols,
                                      void* status) {
    BookHandle* book = book_of(handle);
    set_status(status,
               book ? read_numbers(book, file, range, sheet, data, rows, cols) : BAD_ADDRESS);
    return 0;
}

ORVIK_PROCEDURE int32_t __xlsCpReadSA(const char* file, const char* range, void* sheet, void* data,
                                      void* rows, void* cols, void* status) {
    set_status(status, OK);
    set_status(status, with_book_read_once(file, [&](BookHandle* book) {
                   return read_strings(book, file, range, sheet, data, rows, cols);
               }));
    return 0;
}

ORVIK_PROCEDURE int32_t __xlsCpReadSAF(void* handle, const char* file, const char* range,
                                       void* sheet, void* data, void* rows, void* cols,
                                       void* status) {
    BookHandle* book = book_of(handle);
    set_status(status,
               book ? read_strings(book, file, range, sheet, data, rows, cols) : BAD_ADDRESS);
    return 0;
}

ORVIK_PROCEDURE int32_t __xlsCpReadKindsF(void* handle, const char* file, const char* range,
                                          void* sheet, void* data, void* rows, void* cols,
                                          void* status) {
    BookHandle* book = book_of(handle);
    set_status(status, book ? read_kinds(book, file, range, sheet, data, rows, cols) : BAD_ADDRESS);
    return 0;
}

namespace {

int write_book(const char* file, const void* data, const char* start, double rows, double cols,
               const void* sheet_cell, double type) {
    if (type != MATRIX_TYPE && type != STRING_TYPE && type != STRING_ARRAY_TYPE) return BAD_TYPE;
    if (!(rows >= 1) || !(cols >= 1)) return OK;
    const double sheet_number = std::trunc(get(sheet_cell));
    if (!(sheet_number >= 1)) return NO_SHEET;
    int status, row_limit, col_limit;
    BookHandle* book = __oxlBookWriteInit(file, &status, &row_limit, &col_limit);
    if (!book) return status;
    struct Release {
        BookHandle* book;
        ~Release() { xlBookReleaseA(book); }
    } release{book};
    const int count = xlBookSheetCountA(book);
    SheetHandle* sheet = nullptr;
    if (sheet_number <= count) {
        sheet = xlBookGetSheetA(book, int(sheet_number) - 1);
        if (!sheet) return LOAD_FAILED;
    } else {
        if (sheet_number > double(count) + 65536) return ADD_SHEET_FAILED;
        for (int k = count + 1; k <= int(sheet_number); ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "Sheet %d", k);
            sheet = xlBookAddSheetA(book, name, nullptr);
            if (!sheet) return ADD_SHEET_FAILED;
        }
    }
    int r0, c0;
    status = parse_cell(sheet, start ? start : "", row_limit, col_limit, r0, c0);
    if (status != OK) return status;
    const double nr = std::trunc(rows), nc = std::trunc(cols);
    if (double(r0) + nr > row_limit) return ROW_LIMIT;
    if (double(c0) + nc > col_limit) return COLUMN_LIMIT;
    const auto R = uint64_t(nr), C = uint64_t(nc);
    uint64_t n;
    if (__builtin_mul_overflow(R, C, &n)) return NO_MEMORY;
    if (type == MATRIX_TYPE) {
        const auto* x = static_cast<const double*>(data);
        for (uint64_t i = 0; i < R; ++i)
            for (uint64_t j = 0; j < C; ++j)
                if (!xlSheetWriteNumA(sheet, r0 + int(i), c0 + int(j), x[i * C + j], nullptr))
                    return NO_MEMORY;
    } else if (type == STRING_ARRAY_TYPE) {
        const auto* entries = static_cast<const procs::SaEntry*>(data);
        const char* texts = static_cast<const char*>(data) + n * sizeof(procs::SaEntry);
        std::string text;
        for (uint64_t i = 0; i < R; ++i)
            for (uint64_t j = 0; j < C; ++j) {
                const procs::SaEntry& e = entries[i * C + j];
                text.assign(texts + e.offset, e.size ? size_t(e.size) - 1 : 0);
                if (!xlSheetWriteStrA(sheet, r0 + int(i), c0 + int(j), text.c_str(), nullptr))
                    return NO_MEMORY;
            }
    } else if (!xlSheetWriteStrA(sheet, r0, c0, static_cast<const char*>(data), nullptr)) {
        return NO_MEMORY;
    }
    return xlBookSaveA(book, file) ? OK : SAVE_FAILED;
}

} // namespace

ORVIK_PROCEDURE int32_t __xlsCpWrite(const char* file, const void* data, const char* start,
                                     void* rows, void* cols, void* sheet, void* type,
                                     void* status) {
    set_status(status, write_book(file, data, start, get(rows), get(cols), sheet, get(type)));
    return 0;
}

ORVIK_PROCEDURE int32_t __xlsCpMakeRange(void* rows, void* cols, void* count, char* text,
                                         void* length, void* status) {
    set_status(status, OK);
    const auto* r = static_cast<const double*>(rows);
    const auto* c = static_cast<const double*>(cols);
    const int cells = get(count) == 2 ? 2 : 1;
    for (int k = 0; k < cells; ++k) {
        const double row = std::trunc(r[k]), col = std::trunc(c[k]);
        int code = OK;
        if (!(row >= 1) || !(col >= 1))
            code = BAD_ADDRESS;
        else if (row > XML_ROWS)
            code = ROW_LIMIT;
        else if (col > XML_COLS)
            code = COLUMN_LIMIT;
        if (code != OK) {
            set_status(status, code);
            return 0;
        }
    }
    BookHandle* book = xlCreateXMLBookCA();
    if (!book) {
        set_status(status, CREATE_FAILED);
        return 0;
    }
    SheetHandle* sheet = xlBookAddSheetA(book, "Sheet 1", nullptr);
    if (!sheet) {
        xlBookReleaseA(book);
        set_status(status, ADD_SHEET_FAILED);
        return 0;
    }
    std::string out = xlSheetRowColToAddrA(sheet, int(r[0]) - 1, int(c[0]) - 1, 1, 1);
    if (cells == 2) {
        out += ':';
        out += xlSheetRowColToAddrA(sheet, int(r[1]) - 1, int(c[1]) - 1, 1, 1);
    }
    xlBookReleaseA(book);
    std::memcpy(text, out.c_str(), out.size() + 1);
    procs::set_double(length, double(out.size()));
    return 0;
}

} // extern "C"
