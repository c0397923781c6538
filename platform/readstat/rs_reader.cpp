// One ReadStat pass over a statistics file, with the reader chosen by the
// file name's extension, the row range handed to the library as a row
// offset and limit, the value labels gathered by set name, and dates
// recognised by their display formats and turned into POSIX seconds.
#include "rs_reader.h"

#include "rs_stata_tail.h"

#include <readstat.h>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace rs {

namespace {

// POSIX seconds of 1960-01-01 and of 1582-10-14, the SAS and Stata epoch and
// the SPSS one.
constexpr double EPOCH_1960 = -315619200.0;
constexpr double EPOCH_1582 = -12219379200.0;

enum class Family { Sas, Stata, Spss };

struct Format {
    Family family;
    readstat_error_t (*parse)(readstat_parser_t*, const char*, void*);
};

bool ends_with(const char* path, const char* ext) {
    const size_t n = std::strlen(path), m = std::strlen(ext);
    return n >= m && strcasecmp(path + n - m, ext) == 0;
}

// The reader of a file name, or false for a name of no known kind.
bool format_of(const char* path, Format* out) {
    if (ends_with(path, ".sas7bdat"))
        *out = {Family::Sas, readstat_parse_sas7bdat};
    else if (ends_with(path, ".xpt"))
        *out = {Family::Sas, readstat_parse_xport};
    else if (ends_with(path, ".dta"))
        *out = {Family::Stata, readstat_parse_dta};
    else if (ends_with(path, ".sav") || ends_with(path, ".zsav"))
        *out = {Family::Spss, readstat_parse_sav};
    else if (ends_with(path, ".por"))
        *out = {Family::Spss, readstat_parse_por};
    else
        return false;
    return true;
}

bool starts_with(const std::string& text, const char* prefix) {
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// The date kind a display format gives, and whether it has a time of day.
DateKind date_kind(Family family, const char* format_text, bool* datetime) {
    *datetime = false;
    if (!format_text || !*format_text) return DateKind::None;
    std::string f = format_text;
    if (family == Family::Stata) {
        // "%td", "%tdCCYY-NN-DD", the older "%d", "%tc" and "%tC", the
        // periods "%tw", "%tm", "%tq", "%th" and "%ty", with an optional "-"
        // for left alignment; business calendars ("%tb...") stay numbers.
        size_t i = f[0] == '%' ? 1 : 0;
        if (i < f.size() && f[i] == '-') ++i;
        const std::string rest = f.substr(i);
        if (rest.rfind("tC", 0) == 0) {
            *datetime = true;
            return DateKind::Stata1960LeapMilliseconds;
        }
        if (rest.rfind("tc", 0) == 0) {
            *datetime = true;
            return DateKind::Stata1960Milliseconds;
        }
        if (starts_with(rest, "td") || (!rest.empty() && rest[0] == 'd'))
            return DateKind::Sas1960Days;
        if (rest.rfind("tw", 0) == 0) return DateKind::Stata1960Weeks;
        if (rest.rfind("tm", 0) == 0) return DateKind::Stata1960Months;
        if (rest.rfind("tq", 0) == 0) return DateKind::Stata1960Quarters;
        if (rest.rfind("th", 0) == 0) return DateKind::Stata1960HalfYears;
        if (rest.rfind("ty", 0) == 0) return DateKind::StataYears;
        return DateKind::None;
    }
    if (family == Family::Spss) {
        static const char* const with_time[] = {"DATETIME", "YMDHMS"};
        for (const char* p : with_time)
            if (starts_with(f, p)) {
                *datetime = true;
                return DateKind::Spss1582Seconds;
            }
        static const char* const dates[] = {"DATE",  "ADATE", "EDATE", "SDATE",
                                            "JDATE", "MOYR",  "QYR",   "WKYR"};
        for (const char* p : dates)
            if (starts_with(f, p)) return DateKind::Spss1582Seconds;
        return DateKind::None;
    }
    static const char* const sas_with_time[] = {"DATETIME", "DATEAMPM", "E8601DT", "B8601DT",
                                                "MDYAMPM"};
    for (const char* p : sas_with_time)
        if (starts_with(f, p)) {
            *datetime = true;
            return DateKind::Sas1960Seconds;
        }
    static const char* const sas_dates[] = {"DATE",    "MMDDYY", "DDMMYY",   "YYMMDD",   "JULIAN",
                                            "MONYY",   "YYMON",  "WEEKDATE", "WORDDATE", "E8601DA",
                                            "B8601DA", "YYQ",    "MMYY",     "NLDATE"};
    for (const char* p : sas_dates)
        if (starts_with(f, p)) return DateKind::Sas1960Days;
    return DateKind::None;
}

// The POSIX times at which each leap second so far had ended (00:00:00 UTC
// of the day after the one that had 86401 seconds), from the IERS list.
constexpr double LEAP_SECONDS_END[] = {
    78796800,  94694400,   126230400,  157766400,  189302400,  220924800, 252460800,
    283996800, 315532800,  362793600,  394329600,  425865600,  489024000, 567993600,
    631152000, 662688000,  709948800,  741484800,  773020800,  820454400, 867715200,
    915148800, 1136073600, 1230768000, 1341100800, 1435708800, 1483228800};

// POSIX seconds of a time on a clock that counts leap seconds (from 1960):
// the leap seconds begun before it taken out, so that a time inside a leap
// second reads as the last second of its day.
double without_leap_seconds(double t) {
    int k = 0;
    for (const double end : LEAP_SECONDS_END) {
        // The (k+1)-th leap second begins at end + k - 1 on that clock.
        if (t < end + k - 1) break;
        ++k;
    }
    return t - k;
}

// Days from 1970-01-01 to the first of a month (proleptic Gregorian).
double days_from_civil(double y, int m) {
    y -= m <= 2;
    const double era = std::floor(y / 400);
    const double yoe = y - era * 400;
    const double doy = std::floor((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5.0);
    const double doe = yoe * 365 + std::floor(yoe / 4) - std::floor(yoe / 100) + doy;
    return era * 146097 + doe - 719468;
}

// POSIX seconds of the first day of a Stata period: week w of a year is its
// day 7 (w mod 52) + 1 (the 52nd week runs to the year's end), and a period
// number that is not whole counts from the whole one below it.
double period_start(DateKind kind, double x) {
    if (!std::isfinite(x)) return x;
    const double n = std::floor(x);
    // Past these the year no longer fits the calendar arithmetic.
    if (std::fabs(n) > 1e12) return x;
    double year, days = 0;
    int month = 1;
    switch (kind) {
    case DateKind::Stata1960Weeks:
        year = 1960 + std::floor(n / 52);
        days = 7 * (n - 52 * std::floor(n / 52));
        break;
    case DateKind::Stata1960Months:
        year = 1960 + std::floor(n / 12);
        month = 1 + int(n - 12 * std::floor(n / 12));
        break;
    case DateKind::Stata1960Quarters:
        year = 1960 + std::floor(n / 4);
        month = 1 + 3 * int(n - 4 * std::floor(n / 4));
        break;
    case DateKind::Stata1960HalfYears:
        year = 1960 + std::floor(n / 2);
        month = 1 + 6 * int(n - 2 * std::floor(n / 2));
        break;
    default:
        year = n;
        break;
    }
    return (days_from_civil(year, month) + days) * 86400.0;
}

// The engine's missing value.
double missing_value() {
    const uint64_t bits = 0x7FFFFFFF00000000ull;
    double x;
    std::memcpy(&x, &bits, 8);
    return x;
}

// The bytes of the library's last read that it asked for whole: a Stata
// file's row is read in one request, and its values are handed on before
// the next one.
struct LastRead {
    const char* data = nullptr;
    size_t size = 0;
};

// Where a Stata row holds each variable: the library gives a fixed-width
// text (str#) without the blanks at its end, which are the text's own there
// (the field is padded with zero bytes), so they are taken from the row.
struct StataRow {
    std::vector<size_t> offset; // by variable index
    std::vector<size_t> width;  // the field's bytes; 0 for all but str#
    std::vector<char> strl;     // 1 for a long text (strL), by variable index
    size_t bytes = 0;           // the row's bytes, as the fields add up
    // The long texts of a format 119 file (read_strls_119), and its byte
    // order.
    std::unordered_map<uint64_t, std::string> strls;
    bool big_endian = false;
};

// The state of one pass, handed to the library's callbacks.
struct Pass {
    Family family;
    const Request* request;
    Result* result;
    std::vector<std::vector<int>> slots_of;      // column number -> its positions in a row
    std::vector<std::vector<int>> text_slots_of; // the same for the texts of a mixed pass
    bool selection_checked = false;
    bool stopped = false;     // the progress function asked to stop
    bool refused = false;     // the pass stopped the parse itself, with its own message
    int64_t first_index = -1; // the library's index of the first row read
    int64_t file_size = -1;   // the bytes of the file, -1 when unknown
    bool values = false;      // the pass delivers cells (else it may count rows)
    bool ended_early = false; // the pass ended the parse once it had all it needs
    int64_t member_rows = -1; // the rows of a transport file's first member, -1 for all
    int open_errno = 0;       // why the file could not be opened
    // The bytes of a value-label set name's field in the file: the library
    // hands a Stata file's names on as they stand there, without a NUL
    // when the field is full.
    size_t label_name_bytes = SIZE_MAX;
    StataRow stata_row{};
    LastRead last_read{};
    bool strls_119 = false; // stata_row.strls holds the file's long texts
};

// The name of a value-label set, at most the bytes of its field.
std::string label_set_name(const Pass& p, const char* name) {
    return name ? std::string(name, strnlen(name, p.label_name_bytes)) : std::string();
}

// A Stata file's format release: the first byte of the older formats, the
// <release> element of 117 and later; 0 when the file says none.
int stata_release(const char* path) {
    char head[128] = {};
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const ssize_t n = ::pread(fd, head, sizeof head - 1, 0);
    ::close(fd);
    if (n <= 0) return 0;
    int release = uint8_t(head[0]);
    if (head[0] == '<') {
        const char* at = std::strstr(head, "<release>");
        release = 0;
        if (at) std::from_chars(at + 9, head + n, release);
    }
    return release;
}

// The bytes of the value-label name fields of a Stata file of a release:
// 9 before 110, 33 before 118, else 129.
size_t stata_label_name_bytes(int release) {
    return release < 110 ? 9 : release < 118 ? 33 : 129;
}

// The key of a long text (strL) of a format 119 file: its variable and its
// observation, as a row's 8-byte field holds them (3 and 5 bytes).
uint64_t strl_key(uint64_t v, uint64_t o) {
    return v << 40 | (o & ((uint64_t{1} << 40) - 1));
}

// The long texts (strL) of a Stata file of format 119, by key (strl_key),
// from its <strls> element, which the file's <map> locates. ReadStat 1.1.8
// takes a 119 row's references for those of 118 (2 and 6 bytes) and finds
// none of them: without this table every long text would read empty. False
// when the file cannot be read so.
bool read_strls_119(const char* path, std::unordered_map<uint64_t, std::string>* texts,
                    bool* big_endian) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    const uint64_t size = uint64_t(info.st_size);
    char head[1024] = {};
    const ssize_t n = ::pread(fd, head, sizeof head - 1, 0);
    if (n <= 0) return false;
    const std::string_view h(head, size_t(n));
    *big_endian = h.find("<byteorder>MSF") != std::string_view::npos;
    const size_t map = h.find("<map>");
    if (map == std::string_view::npos || map + 5 + 11 * 8 > size_t(n)) return false;
    const auto number = [&](const unsigned char* b, int bytes) {
        uint64_t x = 0;
        for (int i = 0; i < bytes; ++i)
            x |= uint64_t(b[*big_endian ? bytes - 1 - i : i]) << (8 * i);
        return x;
    };
    // The eleventh offset of the map is that of <strls>.
    const uint64_t at = number(reinterpret_cast<const unsigned char*>(head + map + 5 + 10 * 8), 8);
    if (at >= size) return false;
    std::vector<unsigned char> block(size_t(size - at));
    if (::pread(fd, block.data(), block.size(), off_t(at)) != ssize_t(block.size())) return false;
    const unsigned char* b = block.data();
    const size_t end = block.size();
    size_t i = 7; // past "<strls>"
    if (end < i || std::memcmp(b, "<strls>", 7) != 0) return false;
    // Each entry: "GSO", v (4 bytes), o (8), its type (1: 129 binary, 130 a
    // text with its NUL) and its length (4), then its bytes.
    while (i + 20 <= end && std::memcmp(b + i, "GSO", 3) == 0) {
        const uint64_t v = number(b + i + 3, 4), o = number(b + i + 7, 8);
        const int type = b[i + 15];
        const uint64_t length = number(b + i + 16, 4);
        i += 20;
        if (length > end - i) return false;
        size_t bytes = size_t(length);
        if (type == 130 && bytes > 0 && b[i + bytes - 1] == 0) --bytes;
        (*texts)[strl_key(v, o)] = std::string(reinterpret_cast<const char*>(b + i), bytes);
        i += size_t(length);
    }
    return true;
}

void add_message(Result& r, const char* text) {
    std::string m = text ? text : "";
    while (!m.empty() && (m.back() == '\n' || m.back() == '\r')) m.pop_back();
    if (!m.empty()) r.messages.push_back(m);
}

// One list of column numbers checked against the column count, and its row
// slots made; an empty list selects every column unless none_when_empty.
bool prepare_list(Pass& p, const std::vector<double>& sel, int64_t columns, bool none_when_empty,
                  std::vector<std::vector<int>>& slots, int64_t* selected) {
    slots.assign(size_t(columns > 0 ? columns : 0), {});
    if (sel.empty()) {
        if (none_when_empty) {
            *selected = 0;
            return true;
        }
        for (int64_t i = 0; i < columns; ++i) slots[size_t(i)].push_back(int(i));
        *selected = columns;
        return true;
    }
    for (size_t k = 0; k < sel.size(); ++k) {
        const double c = sel[k];
        if (!(c >= 0 && c < double(columns)) || c != std::trunc(c)) {
            char text[160];
            std::snprintf(text, sizeof text, "column %g is not a column of the file (0 to %lld)", c,
                          static_cast<long long>(columns - 1));
            add_message(*p.result, text);
            return false;
        }
        slots[size_t(c)].push_back(int(k));
    }
    *selected = int64_t(sel.size());
    return true;
}

// The selections checked against the column count, and the row slots made.
bool prepare_selection(Pass& p, int64_t columns) {
    p.selection_checked = true;
    const Request& q = *p.request;
    if (!prepare_list(p, q.selection, columns, q.mixed, p.slots_of, &p.result->selected))
        return false;
    if (!q.mixed) return true;
    return prepare_list(p, q.text_selection, columns, true, p.text_slots_of,
                        &p.result->text_selected);
}

// Room for the cells of the rows the metadata announces, so that the blocks
// do not grow row by row; a damaged count reserves no more cells than the
// file has bytes.
void reserve_cells(Pass& p) {
    const Request& q = *p.request;
    const Result& r = *p.result;
    if (r.rows <= 0 || p.file_size <= 0) return;
    double rows = double(r.rows) - (std::max(q.first_row, 1.0) - 1);
    if (q.last_row > 0) rows = std::min(rows, q.last_row - std::max(q.first_row, 1.0) + 1);
    if (!(rows > 0)) return;
    const auto cells = [&](int64_t columns) {
        return size_t(std::min(rows * double(columns), double(p.file_size)));
    };
    const bool numbers = q.mixed || !q.as_text;
    if (numbers) p.result->numbers.reserve(cells(r.selected));
    if (q.mixed)
        p.result->texts.reserve(cells(r.text_selected));
    else if (q.as_text)
        p.result->texts.reserve(cells(r.selected));
}

int on_metadata(readstat_metadata_t* metadata, void* ctx) {
    Pass& p = *static_cast<Pass*>(ctx);
    p.result->rows = p.member_rows >= 0 ? p.member_rows : readstat_get_row_count(metadata);
    const int columns = readstat_get_var_count(metadata);
    if (p.request->cells && columns >= 0 && !prepare_selection(p, columns)) {
        p.refused = true;
        return READSTAT_HANDLER_ABORT;
    }
    if (p.request->cells) reserve_cells(p);
    return READSTAT_HANDLER_OK;
}

int on_variable(int index, readstat_variable_t* variable, const char* val_labels, void* ctx) {
    Pass& p = *static_cast<Pass*>(ctx);
    Column c;
    const char* name = readstat_variable_get_name(variable);
    c.name = name ? name : "";
    if (readstat_variable_get_type_class(variable) == READSTAT_TYPE_CLASS_STRING) {
        c.type = TYPE_STRING;
    } else {
        c.date = date_kind(p.family, readstat_variable_get_format(variable), &c.datetime);
        c.type = c.date == DateKind::None ? TYPE_NUMBER : TYPE_DATE;
    }
    c.user_missing = readstat_variable_get_missing_ranges_count(variable) > 0;
    if (val_labels) {
        c.label_set = label_set_name(p, val_labels);
    } else if (p.family == Family::Sas) {
        // SAS data name their catalog's labels by the column's format.
        const char* f = readstat_variable_get_format(variable);
        if (f) c.label_set = f;
    }
    if (size_t(index) >= p.result->columns.size()) p.result->columns.resize(size_t(index) + 1);
    p.result->columns[size_t(index)] = c;
    if (p.family == Family::Stata && index >= 0) {
        // The variables come in their order: each field follows the last.
        // The library gives a number's bytes as its storage width, a str#'s
        // bytes plus one (room for a NUL), and 0 for a strL, whose field is
        // an 8-byte reference; the row's length checks this layout
        // (stata_trailing_blanks).
        StataRow& row = p.stata_row;
        const size_t storage = readstat_variable_get_storage_width(variable);
        const bool text = readstat_variable_get_type(variable) == READSTAT_TYPE_STRING;
        const size_t bytes = !text ? storage : storage > 0 ? storage - 1 : 8;
        if (row.offset.size() <= size_t(index)) {
            row.offset.resize(size_t(index) + 1, 0);
            row.width.resize(size_t(index) + 1, 0);
        }
        if (row.strl.size() <= size_t(index)) row.strl.resize(size_t(index) + 1, 0);
        row.offset[size_t(index)] = row.bytes;
        row.width[size_t(index)] = text && storage > 0 ? bytes : 0;
        row.strl[size_t(index)] = text && storage == 0;
        row.bytes += bytes;
    }
    // A Stata file counts its rows in its header: a pass without cells
    // needs none of its values, and the library converts none it skips.
    if (!p.values && p.family == Family::Stata && p.result->rows >= 0)
        return READSTAT_HANDLER_SKIP_VARIABLE;
    return READSTAT_HANDLER_OK;
}

// The text without the blanks that pad it to its column's width.
std::string_view unpadded(const char* text) {
    std::string_view s(text ? text : "");
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// A string cell among the texts its variable declares missing (SPSS's
// user-missing texts), which the library flags for numbers only.
bool is_missing_text(readstat_value_t value, const readstat_variable_t* variable) {
    const std::string_view s = unpadded(readstat_string_value(value));
    const int n = readstat_variable_get_missing_ranges_count(variable);
    for (int i = 0; i < n; ++i) {
        const readstat_value_t lo = readstat_variable_get_missing_range_lo(variable, i);
        const readstat_value_t hi = readstat_variable_get_missing_range_hi(variable, i);
        if (readstat_value_type_class(lo) != READSTAT_TYPE_CLASS_STRING ||
            readstat_value_type_class(hi) != READSTAT_TYPE_CLASS_STRING)
            continue;
        if (unpadded(readstat_string_value(lo)) <= s && s <= unpadded(readstat_string_value(hi)))
            return true;
    }
    return false;
}

// The blanks at the end of a Stata str# value in the row the library read
// last, 0 when that read was no row of the file's layout.
size_t stata_trailing_blanks(const Pass& p, int index) {
    const StataRow& row = p.stata_row;
    if (index < 0 || size_t(index) >= row.width.size() || row.width[size_t(index)] == 0 ||
        p.last_read.size != row.bytes || !p.last_read.data)
        return 0;
    const char* field = p.last_read.data + row.offset[size_t(index)];
    size_t n = strnlen(field, row.width[size_t(index)]);
    size_t blanks = 0;
    while (n > 0 && field[n - 1] == ' ') --n, ++blanks;
    return blanks;
}

// The long text (strL) of a format 119 file in the row the library read
// last, or null when that read was no row of the file's layout or the text
// is none of the file's.
const std::string* stata_strl_119(const Pass& p, int index) {
    const StataRow& row = p.stata_row;
    if (!p.strls_119 || index < 0 || size_t(index) >= row.strl.size() || !row.strl[size_t(index)] ||
        p.last_read.size != row.bytes || !p.last_read.data)
        return nullptr;
    const auto* field =
        reinterpret_cast<const unsigned char*>(p.last_read.data + row.offset[size_t(index)]);
    uint64_t x = 0;
    for (int i = 0; i < 8; ++i) x |= uint64_t(field[row.big_endian ? 7 - i : i]) << (8 * i);
    // Little-endian: v in the first 3 bytes, o in the next 5; big-endian the
    // same fields in the other order of bytes.
    const uint64_t v = row.big_endian ? x >> 40 : x & 0xFFFFFF;
    const uint64_t o = row.big_endian ? x & 0xFFFFFFFFFF : x >> 24;
    const auto it = row.strls.find(strl_key(v, o));
    return it == row.strls.end() ? nullptr : &it->second;
}

// A cell as text: a string as it stands, the missing text (for a missing
// number or a user-missing text), a date's text or a number's shortest text.
std::string cell_text(const Pass& p, const Column* column, readstat_value_t value, bool text,
                      bool missing, int index) {
    if (missing) return p.request->missing_text;
    if (text) {
        const char* s = readstat_string_value(value);
        std::string t = s ? s : "";
        if (p.family == Family::Stata && t.empty())
            if (const std::string* strl = stata_strl_119(p, index)) return *strl;
        if (p.family == Family::Stata && (t.empty() || t.back() != ' '))
            t.append(stata_trailing_blanks(p, index), ' ');
        return t;
    }
    if (column && column->date != DateKind::None)
        return date_text(posix_seconds(column->date, readstat_double_value(value)),
                         column->datetime);
    return number_text(readstat_double_value(value));
}

double cell_number(const Column* column, readstat_value_t value, bool text, bool missing) {
    if (text || missing) return missing_value();
    const double x = readstat_double_value(value);
    return column && column->date != DateKind::None ? posix_seconds(column->date, x) : x;
}

int on_value(int obs_index, readstat_variable_t* variable, readstat_value_t value, void* ctx) {
    Pass& p = *static_cast<Pass*>(ctx);
    Result& r = *p.result;
    if (!p.values && (r.rows >= 0 || !p.request->count_rows)) {
        // A pass without cells needs no row once the metadata counted them
        // (or when it counts none); an SPSS file's labels come before its
        // rows, so its parse ends here.
        if (p.family != Family::Spss) return READSTAT_HANDLER_OK;
        p.ended_early = true;
        return READSTAT_HANDLER_ABORT;
    }
    if (p.first_index < 0) p.first_index = obs_index;
    const int64_t row = int64_t(obs_index) - p.first_index;
    if (row + 1 > r.rows_read) {
        r.rows_read = row + 1;
        if (p.request->progress && row % 1000 == 0) {
            const double share = r.rows > 0 ? double(row) / double(r.rows) : 0;
            if (p.request->progress(share) != 0) {
                p.stopped = true;
                return READSTAT_HANDLER_ABORT;
            }
        }
    }
    if (!p.values) return READSTAT_HANDLER_OK;
    const int index = readstat_variable_get_index(variable);
    if (index < 0 || size_t(index) >= p.slots_of.size()) return READSTAT_HANDLER_OK;
    const Column* column = size_t(index) < r.columns.size() ? &r.columns[size_t(index)] : nullptr;
    const bool text = readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING;
    // The declared missing values are looked at only for a column that has
    // them: most columns of most files have none.
    const bool declared = !column || column->user_missing;
    // Stata stores no infinities: a number beyond its range (an infinity,
    // or a NaN that another writer left) is missing.
    const bool missing =
        text ? declared && is_missing_text(value, variable)
             : readstat_value_is_system_missing(value) || readstat_value_is_tagged_missing(value) ||
                   (declared && readstat_value_is_defined_missing(value, variable)) ||
                   (p.family == Family::Stata && !std::isfinite(readstat_double_value(value)));
    const bool mixed = p.request->mixed;
    const bool as_text = p.request->as_text && !mixed;
    const size_t row_cells = size_t((row + 1) * r.selected);
    for (const int slot : p.slots_of[size_t(index)]) {
        const size_t at = size_t(row * r.selected + slot);
        if (as_text) {
            if (r.texts.size() < row_cells) r.texts.resize(row_cells, p.request->missing_text);
            r.texts[at] = cell_text(p, column, value, text, missing, index);
        } else {
            if (r.numbers.size() < row_cells) r.numbers.resize(row_cells, missing_value());
            r.numbers[at] = cell_number(column, value, text, missing);
        }
    }
    if (mixed && size_t(index) < p.text_slots_of.size()) {
        const size_t text_cells = size_t((row + 1) * r.text_selected);
        for (const int slot : p.text_slots_of[size_t(index)]) {
            if (r.texts.size() < text_cells) r.texts.resize(text_cells, p.request->missing_text);
            r.texts[size_t(row * r.text_selected + slot)] =
                cell_text(p, column, value, text, missing, index);
        }
    }
    return READSTAT_HANDLER_OK;
}

int on_value_label(const char* set, readstat_value_t value, const char* label, void* ctx) {
    Pass& p = *static_cast<Pass*>(ctx);
    LabelSet& s = p.result->label_sets[label_set_name(p, set)];
    const double x = readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING ||
                             readstat_value_is_system_missing(value)
                         ? missing_value()
                         : readstat_double_value(value);
    s.values.push_back(x);
    s.labels.push_back(label ? label : "");
    return READSTAT_HANDLER_OK;
}

// The library's own messages are notes for its developers (some quote the
// bytes they stumbled on, past the end of the text they read): they never
// reach the user, who gets the file's name and the reason in words of this
// layer (refusal below).
void on_error(const char*, void*) {}

// What a file of a kind is called in a refusal.
const char* kind_name(const char* path) {
    if (ends_with(path, ".sas7bdat")) return "SAS data file";
    if (ends_with(path, ".sas7bcat")) return "SAS catalog file";
    if (ends_with(path, ".xpt")) return "SAS transport file";
    if (ends_with(path, ".dta")) return "Stata file";
    if (ends_with(path, ".por")) return "SPSS portable file";
    return "SPSS data file";
}

// Why the library could not read a file, in words a user can act on, after
// the file's name.
std::string refusal(const char* path, readstat_error_t e, int open_errno) {
    const std::string kind = kind_name(path);
    std::string why;
    switch (e) {
    case READSTAT_ERROR_OPEN:
        why = "it cannot be opened";
        if (open_errno) why += std::string(": ") + std::strerror(open_errno);
        break;
    case READSTAT_ERROR_READ:
    case READSTAT_ERROR_SEEK:
        why = "it is cut short, or reading it failed";
        break;
    case READSTAT_ERROR_MALLOC:
        why = "there is not enough memory to read it";
        break;
    case READSTAT_ERROR_PARSE:
        why = "it is no " + kind + ", or it is damaged or uses features that are not read";
        break;
    case READSTAT_ERROR_UNSUPPORTED_COMPRESSION:
        why = "it is compressed in a way that is not read";
        break;
    case READSTAT_ERROR_UNSUPPORTED_FILE_FORMAT_VERSION:
        why = "it is no " + kind + ", or of a version of the format that is not read";
        break;
    case READSTAT_ERROR_UNSUPPORTED_CHARSET:
    case READSTAT_ERROR_CONVERT:
    case READSTAT_ERROR_CONVERT_BAD_STRING:
    case READSTAT_ERROR_CONVERT_SHORT_STRING:
    case READSTAT_ERROR_CONVERT_LONG_STRING:
        why = "its texts are not in the encoding it names or that was given (give the "
              "encoding it was written in)";
        break;
    case READSTAT_ERROR_COLUMN_COUNT_MISMATCH:
    case READSTAT_ERROR_ROW_COUNT_MISMATCH:
    case READSTAT_ERROR_ROW_WIDTH_MISMATCH:
        why = "it is damaged: its data do not match the rows and columns its header counts";
        break;
    default:
        why = std::string("it is damaged or uses features that are not read (") +
              readstat_error_message(e) + ")";
        break;
    }
    return std::string("'") + path + "' cannot be read: " + why;
}

// The file under a parse, read through a buffer: the library asks for a
// row (or a few bytes of a header) at a time, and its own handlers make a
// system call of each request.
struct BufferedFile {
    static constexpr size_t kSize = 1 << 18;
    int fd = -1;
    int open_errno = 0; // why the last open failed
    std::vector<char> buffer;
    size_t at = 0;                 // the next byte to hand out
    size_t filled = 0;             // the bytes of the buffer read from the file
    readstat_off_t base = 0;       // the file offset of buffer[0]
    LastRead* last_read = nullptr; // told of every whole read, when set
};

int buffered_open(const char* path, void* io_ctx) {
    auto& f = *static_cast<BufferedFile*>(io_ctx);
    f.fd = ::open(path, O_RDONLY | O_CLOEXEC);
    f.open_errno = f.fd < 0 ? errno : 0;
    f.at = f.filled = 0;
    f.base = 0;
    if (f.fd >= 0 && f.buffer.empty()) f.buffer.resize(BufferedFile::kSize);
    return f.fd;
}

int buffered_close(void* io_ctx) {
    auto& f = *static_cast<BufferedFile*>(io_ctx);
    const int fd = std::exchange(f.fd, -1);
    return fd < 0 ? 0 : ::close(fd);
}

readstat_off_t buffered_seek(readstat_off_t offset, readstat_io_flags_t whence, void* io_ctx) {
    auto& f = *static_cast<BufferedFile*>(io_ctx);
    if (whence == READSTAT_SEEK_END) {
        // The descriptor moves: the buffered bytes no longer follow it.
        const readstat_off_t target = ::lseek(f.fd, offset, SEEK_END);
        if (target < 0) return -1;
        f.base = target;
        f.at = f.filled = 0;
        return target;
    }
    const readstat_off_t target =
        whence == READSTAT_SEEK_SET ? offset : f.base + readstat_off_t(f.at) + offset;
    if (target < 0) return -1;
    // A seek within the buffered bytes moves inside the buffer.
    if (target >= f.base && target <= f.base + readstat_off_t(f.filled)) {
        f.at = size_t(target - f.base);
        return target;
    }
    if (::lseek(f.fd, target, SEEK_SET) < 0) return -1;
    f.base = target;
    f.at = f.filled = 0;
    return target;
}

ssize_t buffered_read(void* buf, size_t nbyte, void* io_ctx) {
    auto& f = *static_cast<BufferedFile*>(io_ctx);
    auto* out = static_cast<char*>(buf);
    size_t done = 0;
    while (done < nbyte) {
        if (f.at == f.filled) {
            // The buffer's bytes are used up: it starts again where they end.
            f.base += readstat_off_t(f.filled);
            f.at = f.filled = 0;
            const size_t rest = nbyte - done;
            if (rest >= f.buffer.size()) {
                // A request larger than the buffer goes straight to the caller.
                const ssize_t n = ::read(f.fd, out + done, rest);
                if (n < 0) return done > 0 ? ssize_t(done) : -1;
                if (n == 0) break;
                f.base += n;
                done += size_t(n);
                continue;
            }
            const ssize_t n = ::read(f.fd, f.buffer.data(), f.buffer.size());
            if (n < 0) return done > 0 ? ssize_t(done) : -1;
            if (n == 0) break;
            f.filled = size_t(n);
        }
        const size_t n = std::min(nbyte - done, f.filled - f.at);
        std::memcpy(out + done, f.buffer.data() + f.at, n);
        f.at += n;
        done += n;
    }
    if (f.last_read) *f.last_read = done == nbyte ? LastRead{out, nbyte} : LastRead{};
    return ssize_t(done);
}

readstat_error_t buffered_update(long file_size, readstat_progress_handler progress, void* user_ctx,
                                 void* io_ctx) {
    if (!progress || file_size <= 0) return READSTAT_OK;
    const auto& f = *static_cast<const BufferedFile*>(io_ctx);
    const double position = double(f.base + readstat_off_t(f.at));
    return progress(position / double(file_size), user_ctx) ? READSTAT_ERROR_USER_ABORT
                                                            : READSTAT_OK;
}

// A parser that reads through the buffered file, which outlives it.
readstat_parser_t* new_parser(BufferedFile& file) {
    readstat_parser_t* parser = readstat_parser_init();
    if (!parser) return nullptr;
    readstat_set_open_handler(parser, buffered_open);
    readstat_set_close_handler(parser, buffered_close);
    readstat_set_seek_handler(parser, buffered_seek);
    readstat_set_read_handler(parser, buffered_read);
    readstat_set_update_handler(parser, buffered_update);
    readstat_set_io_ctx(parser, &file);
    readstat_set_error_handler(parser, on_error);
    return parser;
}

// One parse of path with the pass's handlers, the cells delivered when asked.
// 0 or the library's error. The value handler is set even for a pass
// without cells (which counts the rows where the metadata does not): on some
// damaged files ReadStat 1.1.8's SPSS reader follows a null pointer when
// there is none, or when it skips every column.
readstat_error_t run(readstat_error_t (*parse)(readstat_parser_t*, const char*, void*),
                     const char* path, const char* encoding, Pass& pass, bool values, long offset,
                     long limit) {
    BufferedFile file;
    readstat_parser_t* parser = new_parser(file);
    if (!parser) return READSTAT_ERROR_MALLOC;
    if (pass.family == Family::Stata) file.last_read = &pass.last_read;
    struct stat info {};
    pass.file_size = ::stat(path, &info) == 0 ? int64_t(info.st_size) : -1;
    readstat_set_metadata_handler(parser, on_metadata);
    readstat_set_variable_handler(parser, on_variable);
    readstat_set_value_label_handler(parser, on_value_label);
    readstat_set_value_handler(parser, on_value);
    pass.values = values;
    if (encoding && *encoding) readstat_set_file_character_encoding(parser, encoding);
    if (offset > 0) readstat_set_row_offset(parser, offset);
    if (limit > 0) readstat_set_row_limit(parser, limit);
    const readstat_error_t e = parse(parser, path, &pass);
    readstat_parser_free(parser);
    buffered_close(&file);
    pass.open_errno = file.open_errno;
    return pass.ended_early ? READSTAT_OK : e;
}

// The rows of the first member of a SAS transport file that holds several,
// or -1 for a file of one member (the library reads it whole) or one this
// scan does not follow. The library reads on past the first member's rows
// into the next member's headers as if they were data.
int64_t first_member_rows(const char* path) {
    constexpr size_t RECORD = 80;
    // The headers before the first member's data: more than this is no
    // transport file this scan follows.
    constexpr size_t MAX_HEADERS = size_t(1) << 24;
    const auto is_header = [](const char* r, const char* kind) {
        return std::memcmp(r, "HEADER RECORD*******", 20) == 0 &&
               std::memcmp(r + 20, kind, std::strlen(kind)) == 0;
    };
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The library, file, member, descriptor and column records, up to the
    // header of the first member's data.
    std::vector<char> head;
    size_t data_start = 0;
    for (char record[RECORD]; data_start == 0 && head.size() < MAX_HEADERS;) {
        if (::pread(fd, record, RECORD, off_t(head.size())) != ssize_t(RECORD)) return -1;
        head.insert(head.end(), record, record + RECORD);
        if (is_header(record, "OBS     HEADER RECORD")) data_start = head.size();
    }
    if (data_start == 0) return -1;
    // The column descriptors follow the NAMESTR header, each of the size the
    // member header (four records before it) gives: a row is as wide as the
    // last column ends.
    int64_t width = 0;
    for (size_t at = 0; at + RECORD <= data_start; at += RECORD) {
        if (!is_header(&head[at], "NAMESTR HEADER RECORD")) continue;
        int columns = 0, size = 140;
        std::from_chars(&head[at + 54], &head[at + 58], columns);
        if (at >= 4 * RECORD && is_header(&head[at - 4 * RECORD], "MEMBER  HEADER RECORD"))
            std::from_chars(&head[at - 4 * RECORD + 74], &head[at - 4 * RECORD + 78], size);
        if (size != 140 && size != 136) return -1;
        for (int c = 0; c < columns; ++c) {
            const size_t d = at + RECORD + size_t(c) * size_t(size);
            if (d + 88 > head.size()) break;
            const auto byte = [&](size_t i) { return int64_t(uint8_t(head[d + i])); };
            const int64_t length = byte(4) << 8 | byte(5);
            const int64_t position = byte(84) << 24 | byte(85) << 16 | byte(86) << 8 | byte(87);
            width = std::max(width, position + length);
        }
        break;
    }
    if (width <= 0) return -1;
    // The next member header lies on a record boundary after the data; the
    // record before it is kept for the padding below.
    constexpr size_t CHUNK = 1024 * RECORD;
    std::vector<char> chunk(CHUNK + RECORD, ' ');
    int64_t next = -1;
    for (off_t at = off_t(data_start); next < 0;) {
        const ssize_t n = ::pread(fd, chunk.data() + RECORD, CHUNK, at);
        if (n < ssize_t(RECORD)) return -1;
        for (size_t r = 0; r + RECORD <= size_t(n); r += RECORD)
            if (is_header(chunk.data() + RECORD + r, "MEMBER  HEADER RECORD")) {
                next = int64_t(at) + int64_t(r);
                // The last data record, now just before the header.
                if (r >= RECORD) std::memmove(chunk.data(), chunk.data() + r, RECORD);
                break;
            }
        if (next < 0) {
            const size_t whole = size_t(n) / RECORD * RECORD;
            std::memmove(chunk.data(), chunk.data() + whole, RECORD);
            at += off_t(whole);
        }
    }
    int64_t rows = (next - int64_t(data_start)) / width;
    // The data end in blanks up to a record boundary: a row of blanks that
    // starts within the last record before the header is that padding.
    const int64_t last_record = next - int64_t(RECORD);
    while (rows > 0) {
        const int64_t start = int64_t(data_start) + (rows - 1) * width;
        if (start < last_record || start < int64_t(data_start)) break;
        bool blank = true;
        for (int64_t i = start; i < next && blank; ++i)
            blank = chunk[size_t(i - last_record)] == ' ';
        if (!blank) break;
        --rows;
    }
    return rows;
}

} // namespace

double posix_seconds(DateKind kind, double x) {
    switch (kind) {
    case DateKind::Sas1960Days:
        return x * 86400.0 + EPOCH_1960;
    case DateKind::Sas1960Seconds:
        return x + EPOCH_1960;
    case DateKind::Stata1960Milliseconds:
        return x / 1000.0 + EPOCH_1960;
    case DateKind::Stata1960LeapMilliseconds:
        return without_leap_seconds(x / 1000.0 + EPOCH_1960);
    case DateKind::Stata1960Weeks:
    case DateKind::Stata1960Months:
    case DateKind::Stata1960Quarters:
    case DateKind::Stata1960HalfYears:
    case DateKind::StataYears:
        return period_start(kind, x);
    case DateKind::Spss1582Seconds:
        return x + EPOCH_1582;
    case DateKind::None:
        break;
    }
    return x;
}

std::string date_text(double seconds, bool with_time) {
    const time_t t = time_t(std::floor(seconds));
    struct tm broken {};
    char text[64];
    if (!std::isfinite(seconds) || !gmtime_r(&t, &broken)) return number_text(seconds);
    std::strftime(text, sizeof text, with_time ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d", &broken);
    return text;
}

std::string number_text(double x) {
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, x);
    return std::string(text, r.ptr);
}

int read_file(const char* path, const char* second_path, const char* encoding,
              const Request& request, Result& result) {
    Format format;
    if (!format_of(path, &format)) {
        add_message(result, (std::string("'") + path +
                             "' is not a SAS, Stata or SPSS file (.sas7bdat, .xpt, .dta, .sav, "
                             ".zsav, .por)")
                                .c_str());
        return 1;
    }
    Pass pass{format.family, &request, &result, {}, {}, false, false, false, -1};
    const int release = format.family == Family::Stata ? stata_release(path) : 0;
    if (format.family == Family::Stata) {
        pass.label_name_bytes = stata_label_name_bytes(release);
        pass.strls_119 = release == 119 &&
                         read_strls_119(path, &pass.stata_row.strls, &pass.stata_row.big_endian);
    }
    // The row range as the library's offset and limit.
    long offset = 0, limit = 0;
    bool no_rows = false;
    if (request.cells) {
        const double first = request.first_row, last = request.last_row;
        if (!std::isfinite(first) || !std::isfinite(last) || last < 0) {
            add_message(result, "the row range must hold two finite numbers, the last 0 or more");
            return 1;
        }
        const double f = first < 1 ? 1 : std::trunc(first);
        if (f > 2147483647.0) {
            no_rows = true;
        } else {
            offset = long(f) - 1;
            if (last != 0) {
                const double l = std::trunc(last);
                if (l < f)
                    no_rows = true;
                else
                    limit = long(std::fmin(l - f + 1, 2147483647.0));
            }
        }
    }
    // A transport file of several members: its first member's rows only.
    if (format.parse == readstat_parse_xport) pass.member_rows = first_member_rows(path);
    if (pass.member_rows >= 0) {
        const long rows = long(std::min<int64_t>(pass.member_rows, 2147483647));
        if (offset >= rows)
            no_rows = true;
        else
            limit = limit > 0 ? std::min(limit, rows - offset) : rows - offset;
    }
    if (second_path && *second_path && format.family == Family::Sas) {
        BufferedFile file;
        readstat_parser_t* parser = new_parser(file);
        if (!parser) return 1;
        readstat_set_value_label_handler(parser, on_value_label);
        if (encoding && *encoding) readstat_set_file_character_encoding(parser, encoding);
        const readstat_error_t e = readstat_parse_sas7bcat(parser, second_path, &pass);
        readstat_parser_free(parser);
        buffered_close(&file);
        if (e != READSTAT_OK) {
            add_message(result, refusal(second_path, e, file.open_errno).c_str());
            return 1;
        }
    }
    const readstat_error_t e =
        run(format.parse, path, encoding, pass, request.cells && !no_rows, offset, limit);
    if (e != READSTAT_OK) {
        if (pass.stopped)
            add_message(result, "the read was stopped");
        else if (!pass.refused)
            add_message(result, refusal(path, e, pass.open_errno).c_str());
        return 1;
    }
    // A transport file is whole 80-byte records, its rows padded with blanks
    // to the last one's end; the library reads the rows of a cut one up to
    // the cut.
    if (format.parse == readstat_parse_xport && pass.file_size >= 0 && pass.file_size % 80 != 0) {
        add_message(result, refusal(path, READSTAT_ERROR_READ, 0).c_str());
        return 1;
    }
    // The library ends its read of the value labels at the first read that
    // fails, so that a file cut short inside them would read whole.
    if (format.family == Family::Stata) {
        const StataTail tail = stata_value_labels(path, release);
        if (tail != StataTail::Whole) {
            add_message(result,
                        refusal(path,
                                tail == StataTail::Cut ? READSTAT_ERROR_READ : READSTAT_ERROR_PARSE,
                                0)
                            .c_str());
            return 1;
        }
    }
    if (request.cells && !pass.selection_checked &&
        !prepare_selection(pass, int64_t(result.columns.size())))
        return 1;
    if (!request.cells || no_rows) {
        // The rows of the file from the pass that counted them.
        if (result.rows < 0) result.rows = result.rows_read;
        result.rows_read = request.cells ? 0 : result.rows_read;
        if (request.cells) {
            result.numbers.clear();
            result.texts.clear();
        }
    } else {
        const size_t cells = size_t(result.rows_read * result.selected);
        if (request.mixed) {
            result.numbers.resize(cells, missing_value());
            result.texts.resize(size_t(result.rows_read * result.text_selected),
                                request.missing_text);
        } else if (request.as_text) {
            result.texts.resize(cells, request.missing_text);
        } else {
            result.numbers.resize(cells, missing_value());
        }
    }
    return 0;
}

} // namespace rs
