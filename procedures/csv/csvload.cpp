// dlcsvload: a delimited text file, or standard input, read in one pass into
// a numeric matrix, a string array, the header names and a field table, with
// a report of up to twenty numbered errors.
//
// A record is one line. Each field position has a kind (-1 skipped, 0 text,
// 1 number, 2 number or short text) from the default kind and three lists;
// the output mode sends the selected fields to the string or the matrix
// result. Every selected field is copied once into one of four growing
// buffers (records, string entries, texts, matrix cells); the results are
// formed inside those buffers by one reallocation each.
#include <locale.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/procedures.h"
#include "csv/csv_coder.h"
#include "csv/csv_days.h"
#include "csv/csv_loader.h"
#include "csv/csv_lines.h"
#include "csv/csv_numbers.h"
#include "huge_pages.h"
#include "plain_decimal.h"
#include "utf16_text.h"

namespace csvload {
namespace {

const char* const CODE_NAMES[] = {"CSV_OK",
                                  "CSV_ERR_WRONG_NUMBER_FIELDS",
                                  "CSV_ERR_DIFF_NUMBER_FIELDS",
                                  "CSV_ERR_MALLOC_FAILED",
                                  "CSV_ERR_BAD_CHAR_FIELD",
                                  "CSV_ERR_BAD_RECORD",
                                  "CSV_ERR_BAD_NUMERIC_FIELD",
                                  "CSV_ERR_BAD_FIELD_SEPARATOR",
                                  "CSV_INTERR_BAD_FIELD_COUNT",
                                  "CSV_ERR_FGETS_FAILED",
                                  "CSV_ERR_UNEXPECTED_EOF",
                                  "CSV_ERR_NULL_ARG_PTR",
                                  "CSV_ERR_BAD_ARG_VAL",
                                  "CSV_ERR_FOPEN_FAILED",
                                  "CSV_ERR_NO_FIELDS_SELECTED",
                                  "CSV_ERR_BAD_FIELD_INDEX",
                                  "CSV_ERR_NOTHING_SELECTED",
                                  "CSV_ERR_SELECTION_COLLISION",
                                  "CSV_DECLINED"};

constexpr int MAX_REPORT_ROWS = 21;
constexpr int64_t TABLE_STEP = 1000;

// White space as the "C" locale has it, whatever the process locale.
inline bool c_space(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool c_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}

locale_t c_locale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

using csv::Coder;
using csv::plain_day;
using csv::plain_day_field;

bool in_order(const std::vector<uint32_t>& rank) {
    for (size_t i = 0; i < rank.size(); ++i)
        if (rank[i] != i) return false;
    return true;
}

} // namespace

// Appends one element to a string-array block of *count elements: a copy of
// text of *size bytes (its NUL included), or, with no text, *size zero bytes
// that the caller fills. On failure *size becomes 0 and the block stays.
int csv_sa_append(char** block, uint64_t* count, const char* text, uint64_t* size) {
    const uint64_t n = *count;
    auto* entries = reinterpret_cast<SaEntry*>(*block);
    const uint64_t used = n ? entries[n - 1].offset + entries[n - 1].size : 0;
    uint64_t text_bytes;
    if (__builtin_add_overflow(used, *size, &text_bytes)) {
        *size = 0;
        return CSV_ERR_MALLOC_FAILED;
    }
    const uint64_t bytes = procs::sa_block_bytes(n + 1, text_bytes);
    char* grown_block = bytes ? static_cast<char*>(std::realloc(*block, bytes)) : nullptr;
    if (!grown_block) {
        *size = 0;
        return CSV_ERR_MALLOC_FAILED;
    }
    // The texts move up by one entry; their offsets are from the text area.
    std::memmove(grown_block + (n + 1) * sizeof(SaEntry), grown_block + n * sizeof(SaEntry), used);
    entries = reinterpret_cast<SaEntry*>(grown_block);
    entries[n] = {used, *size};
    char* at = grown_block + (n + 1) * sizeof(SaEntry) + used;
    if (text && *size) {
        std::memcpy(at, text, *size - 1);
        at[*size - 1] = '\0';
    } else {
        std::memset(at, 0, *size);
    }
    const uint64_t end = (n + 1) * sizeof(SaEntry) + text_bytes;
    std::memset(grown_block + end, 0, bytes - end);
    *block = grown_block;
    *count = n + 1;
    return CSV_OK;
}

// Appends one report row and returns code (3 when the row cannot be made);
// the caller stores the result as the status. Beyond the report's 21 rows
// nothing is recorded.
int csv_record_error(void* code_cell, void* text_cell, void* count_cell, Report* report, int code,
                     int64_t line, int64_t position, int64_t record, int64_t field,
                     std::string_view line_text, int location) {
    if (report->rows >= MAX_REPORT_ROWS) return code;
    auto* codes = static_cast<double*>(resize(report->codes, (report->rows + 1) * 5, 8));
    if (!codes) return CSV_ERR_MALLOC_FAILED;
    report->codes = codes;
    char message[128];
    const char* name = code >= 0 && code <= 18 ? CODE_NAMES[code] : "CSV_ERR_UNKNOWN";
    const size_t line_length = line_text.size();
    if (position > 0 && uint64_t(position) <= line_length + 1)
        std::snprintf(message, sizeof message, "%s : '%.*s'   [%d]", name,
                      int(std::min<size_t>(25, line_length - size_t(position - 1))),
                      line_text.data() + position - 1, location);
    else
        std::snprintf(message, sizeof message, "%s   [%d]", name, location);
    uint64_t size = std::strlen(message) + 1;
    uint64_t elements = report->text_elements;
    if (csv_sa_append(&report->texts, &elements, message, &size) != CSV_OK)
        return CSV_ERR_MALLOC_FAILED;
    size = line_length + 1;
    if (csv_sa_append(&report->texts, &elements, line_text.data(), &size) != CSV_OK) {
        // The message stays as an element beyond the rows; the row count
        // decides what the report holds.
        report->text_elements = elements;
        return CSV_ERR_MALLOC_FAILED;
    }
    report->text_elements = elements;
    double* row = codes + report->rows * 5;
    row[0] = code;
    row[1] = double(line);
    row[2] = double(position);
    row[3] = double(record);
    row[4] = double(field);
    ++report->rows;
    procs::set_address(code_cell, report->codes);
    procs::set_address(text_cell, report->texts);
    procs::set_double(count_cell, double(report->rows));
    return code;
}

namespace {

FieldList read_list(void* elements, void* length) {
    FieldList list;
    if (!procs::cell_given(elements)) return list;
    const double* e = static_cast<const double*>(elements);
    if (e[0] == 0.0 || !procs::cell_given(length)) return list;
    const int64_t n = procs::to_count(*static_cast<const double*>(length));
    if (n <= 0) return list;
    list.elements = e;
    list.length = n;
    return list;
}

double number_or(void* cell, double fallback) {
    return procs::cell_given(cell) ? *static_cast<const double*>(cell) : fallback;
}

} // namespace

bool Loader::check_arguments() {
    if (!args_[A_FILE]) return argument_error(CSV_ERR_NULL_ARG_PTR, AT_FILE_NAME), false;
    if (!args_[A_MODE]) return argument_error(CSV_ERR_NULL_ARG_PTR, AT_MODE), false;
    const double mode = number_or(args_[A_MODE], 2);
    if (!(mode >= 0 && mode < (coded_ ? 6 : 3)))
        return argument_error(CSV_ERR_BAD_ARG_VAL, AT_MODE), false;
    mode_ = int(procs::to_count(mode));
    if (mode_ >= 4) {
        // Modes 2 and 3 whose kind 2 fields are days.
        mode_ -= 2;
        days_ = true;
    }
    if (mode_ == 3) {
        // Mode 2, given back where coding does not pay.
        mode_ = 2;
        declining_ = true;
    }
    if (!args_[A_DEFAULT_KIND]) return argument_error(CSV_ERR_NULL_ARG_PTR, AT_DEFAULT_KIND), false;
    const double kind = number_or(args_[A_DEFAULT_KIND], -1);
    if (!(kind > -2 && kind < 3))
        return argument_error(CSV_ERR_BAD_ARG_VAL, AT_DEFAULT_KIND), false;
    default_kind_ = int(procs::to_count(kind));
    const Where list_where[3] = {AT_LIST_0, AT_LIST_1, AT_LIST_2};
    for (int k = 0; k < 3; ++k) {
        void* elements = args_[A_LIST0 + 2 * k];
        void* length = args_[A_LIST0_N + 2 * k];
        if (!elements || !length) return argument_error(CSV_ERR_NULL_ARG_PTR, list_where[k]), false;
        lists_[k] = read_list(elements, length);
    }
    if (default_kind_ == -1 && !lists_[0].length && !lists_[1].length && !lists_[2].length)
        return argument_error(CSV_ERR_NO_FIELDS_SELECTED, AT_NO_FIELDS), false;
    // The first byte of the cell; a NUL or a cell not given takes the default.
    auto character = [&](Arg a, char fallback, char* out, int where) {
        if (!args_[a]) return argument_error(CSV_ERR_NULL_ARG_PTR, where), false;
        const char c = *static_cast<const char*>(args_[a]);
        if (!procs::cell_given(args_[a]) || c == '\0') {
            *out = fallback;
            return true;
        }
        if (c == '\r' || c == '\n') return argument_error(CSV_ERR_BAD_ARG_VAL, where), false;
        *out = c;
        return true;
    };
    if (!character(A_SEPARATOR, ',', &separator_, AT_SEPARATOR)) return false;
    if (!character(A_QUOTE, '"', &quote_, AT_QUOTE)) return false;
    if (separator_ == quote_)
        return argument_error(CSV_ERR_BAD_ARG_VAL, AT_SEPARATOR_IS_QUOTE), false;
    if (!args_[A_SKIP]) return argument_error(CSV_ERR_NULL_ARG_PTR, AT_SKIP), false;
    const double skip = number_or(args_[A_SKIP], 0);
    if (!(skip >= 0)) return argument_error(CSV_ERR_BAD_ARG_VAL, AT_SKIP), false;
    skip_ = procs::to_count(skip);
    if (!args_[A_HEADER_MODE]) return argument_error(CSV_ERR_NULL_ARG_PTR, AT_HEADER_MODE), false;
    const double header = number_or(args_[A_HEADER_MODE], 0);
    if (!(header > -2 && header < 2))
        return argument_error(CSV_ERR_BAD_ARG_VAL, AT_HEADER_MODE), false;
    header_mode_ = procs::to_count(header);
    if (!args_[A_FIRST_ROW]) return argument_error(CSV_ERR_NULL_ARG_PTR, AT_FIRST_ROW), false;
    if (!args_[A_ROW_COUNT]) return argument_error(CSV_ERR_NULL_ARG_PTR, AT_ROW_COUNT), false;
    const double first = number_or(args_[A_FIRST_ROW], 0);
    if (!(first >= 0)) return argument_error(CSV_ERR_BAD_ARG_VAL, AT_FIRST_ROW), false;
    first_row_ = procs::to_count(first);
    const double rows = number_or(args_[A_ROW_COUNT], -1);
    if (!(rows > -2)) return argument_error(CSV_ERR_BAD_ARG_VAL, AT_ROW_COUNT), false;
    row_count_ = procs::to_count(rows);
    if (header_mode_ < 1 && row_count_ == 0)
        return argument_error(CSV_ERR_NOTHING_SELECTED, AT_NOTHING), false;
    if (!args_[A_HEADER] || !args_[A_HEADER_N])
        return argument_error(CSV_ERR_NULL_ARG_PTR, AT_HEADER_CELLS), false;
    if (!args_[A_TABLE] || !args_[A_TABLE_N])
        return argument_error(CSV_ERR_NULL_ARG_PTR, AT_TABLE_CELLS), false;
    if (!args_[A_STRINGS] || !args_[A_STRINGS_ROWS] || !args_[A_STRINGS_COLS])
        return argument_error(CSV_ERR_NULL_ARG_PTR, AT_STRING_CELLS), false;
    if (!args_[A_MATRIX] || !args_[A_MATRIX_ROWS] || !args_[A_MATRIX_COLS])
        return argument_error(CSV_ERR_NULL_ARG_PTR, AT_MATRIX_CELLS), false;
    // A field number below 1 (or not a number) would index the kind table
    // below its start; one above 2^31 - 1 does not fit its entries.
    for (const FieldList& list : lists_)
        for (int64_t i = 0; i < list.length; ++i) {
            const double e = list.elements[i];
            if (!(e >= 1 && e < 2147483648.0))
                return argument_error(CSV_ERR_BAD_FIELD_INDEX, AT_LIST_ELEMENT), false;
        }
    return true;
}

bool Loader::grow_kind_table(int64_t need) {
    auto* k = static_cast<int32_t*>(resize(kinds_, uint64_t(need), sizeof(int32_t)));
    if (!k) return false;
    for (int64_t i = kind_count_; i < need; ++i) k[i] = default_kind_;
    kinds_ = k;
    kind_count_ = need;
    return true;
}

bool Loader::make_kind_table() {
    int64_t largest = 0;
    for (const FieldList& list : lists_)
        for (int64_t i = 0; i < list.length; ++i)
            largest = std::max(largest, procs::to_count(list.elements[i]));
    if (largest > 0) {
        if (!grow_kind_table(largest))
            return argument_error(CSV_ERR_MALLOC_FAILED, AT_KIND_TABLE), false;
        // A list whose kind is the default kind is neither applied nor
        // compared with the others.
        for (int k = 0; k < 3; ++k) {
            if (k == default_kind_) continue;
            const FieldList& list = lists_[k];
            for (int64_t i = 0; i < list.length; ++i) {
                const int64_t field = procs::to_count(list.elements[i]);
                kinds_[field - 1] = k;
                for (int other = k + 1; other < 3; ++other) {
                    if (other == default_kind_) continue;
                    const FieldList& o = lists_[other];
                    for (int64_t j = 0; j < o.length; ++j)
                        if (procs::to_count(o.elements[j]) == field)
                            return argument_error(CSV_ERR_SELECTION_COLLISION,
                                                  k == 1       ? AT_COLLISION_1_2
                                                  : other == 1 ? AT_COLLISION_0_1
                                                               : AT_COLLISION_0_2),
                                   false;
                }
            }
        }
        for (int64_t i = 0; i < kind_count_; ++i) {
            const int kind = kinds_[i];
            if (kind < 0) continue;
            coded_texts_ |= coded_ && kind == 0;
            ++(to_matrix(kind) ? max_cells_ : max_strings_);
            ++max_total_;
        }
    } else {
        ++(to_matrix(default_kind_) ? max_cells_ : max_strings_);
        max_total_ = 1;
    }
    coded_texts_ |= coded_ && default_kind_ == 0;
    return true;
}

// A file in UTF-16 with its byte-order mark is read as its UTF-8: the whole
// file is turned into UTF-8 in memory, and the lines are read from there.
bool Loader::open_utf16() {
    unsigned char mark[2];
    const int fd = fileno(stream_);
    if (pread(fd, mark, 2, 0) != 2) return true;
    const int order = utf16_text::byte_order_mark(mark, 2);
    if (order == 0) return true;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return true;
    try {
        std::string bytes(size_t(st.st_size), '\0');
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, off_t(got));
            if (n <= 0) break;
            got += size_t(n);
        }
        utf8_.clear();
        utf16_text::to_utf8(reinterpret_cast<const unsigned char*>(bytes.data()) + 2,
                            got < 2 ? 0 : got - 2, order, &utf8_);
    } catch (const std::bad_alloc&) {
        return argument_error(CSV_ERR_MALLOC_FAILED, AT_OPEN), false;
    }
    FILE* text = fmemopen(utf8_.data(), utf8_.size(), "r");
    if (!text) return argument_error(CSV_ERR_FOPEN_FAILED, AT_OPEN), false;
    fclose(stream_);
    stream_ = text;
    return true;
}

bool Loader::open_input() {
    const char* name = static_cast<const char*>(args_[A_FILE]);
    if (std::strncmp(name, "__stdin__", 9) == 0) {
        stream_ = stdin;
        input_.by_line = true;
    } else {
        stream_ = fopen(name, "r");
        if (!stream_) return argument_error(CSV_ERR_FOPEN_FAILED, AT_OPEN), false;
        if (!open_utf16()) return false;
        // The line buffer does the buffering: blocks go straight into it.
        setvbuf(stream_, nullptr, _IONBF, 0);
    }
    input_.data = static_cast<char*>(std::malloc(LINE_BUFFER + 1));
    if (!input_.data) return argument_error(CSV_ERR_MALLOC_FAILED, AT_LINE_BUFFER), false;
    input_.capacity = LINE_BUFFER;
    return true;
}

// The next line; a UTF-8 byte-order mark at the start of the input is
// passed over, so that the input reads as it would without it.
//
// A line that holds a NUL byte is no line of text (a file in another
// encoding, UTF-16 without its mark, or no text at all): it is reported
// here, at the byte, and read no further, so that no field is cut at the
// NUL; the result is then 4, whose error is recorded already.
int Loader::read_line() {
    const int r = csv_read_line(&line_no_, &input_, stream_, &line_, &len_);
    if (r == CSV_OK && line_no_ == 1 && at_file_start_ && len_ >= 3 &&
        std::memcmp(line_, "\xEF\xBB\xBF", 3) == 0) {
        line_ += 3;
        len_ -= 3;
        if (len_ == 0) return csv_input_follows(&input_, stream_);
    }
    if (r != CSV_OK) return r;
    if (const void* nul = std::memchr(line_, '\0', len_)) {
        const int64_t at = int64_t(static_cast<const char*>(nul) - line_);
        error(CSV_ERR_BAD_CHAR_FIELD, line_no_, at + 1, int64_t(record_count_) + 1, 0,
              std::string_view(line_, size_t(at)), AT_NUL_BYTE);
        return CSV_ERR_BAD_CHAR_FIELD;
    }
    return CSV_OK;
}

bool Loader::read_leading_lines() {
    const int64_t lines = skip_ + (header_mode_ != 0 ? 1 : 0);
    for (int64_t i = 0; i < lines; ++i) {
        const int r = read_line();
        if (r != CSV_OK) {
            if (r != CSV_ERR_BAD_CHAR_FIELD)
                error(r, line_no_, 0, 0, 0, "", i < skip_ ? AT_SKIPPED_LINES : AT_HEADER_LINE);
            return false;
        }
    }
    if (header_mode_ == 1) {
        header_line_.assign(line_, len_);
        header_line_no_ = line_no_;
        has_header_record_ = true;
        if (!parse_record(true)) return false;
    }
    return true;
}

bool Loader::store_text(const char* text, uint64_t length, bool collapse, bool header) {
    if (header) {
        if (!header_entries_.reserve(header_entries_.count + 1)) return false;
        if (header_used_ + length + 1 > header_capacity_) {
            const uint64_t cap = header_used_ + length + 1 + header_capacity_ * 3 / 2 + 1000;
            char* t = static_cast<char*>(std::realloc(header_texts_, cap));
            if (!t) return false;
            header_texts_ = t;
            header_capacity_ = cap;
        }
        char* at = header_texts_ + header_used_;
        uint64_t n = 0;
        for (uint64_t i = 0; i < length; ++i) {
            at[n++] = text[i];
            if (collapse && text[i] == quote_) ++i;
        }
        at[n] = '\0';
        header_entries_.data[header_entries_.count++] = {header_used_, n + 1};
        header_used_ += n + 1;
        return true;
    }
    if (!string_entries_.reserve(string_entries_.count + 1) || !texts_.reserve_bytes(length + 1))
        return false;
    char* at = texts_.data + texts_.count;
    uint64_t n = length;
    if (collapse) {
        n = 0;
        for (uint64_t i = 0; i < length; ++i) {
            at[n++] = text[i];
            if (text[i] == quote_) ++i;
        }
    } else {
        std::memcpy(at, text, length);
    }
    at[n] = '\0';
    string_entries_.data[string_entries_.count++] = {texts_.count, n + 1};
    texts_.count += n + 1;
    return true;
}

// The first eight bytes of the field's text, the rest zero.
inline uint64_t Loader::char_element(const char* text, uint64_t length, bool collapse) const {
    char bytes[8] = {};
    int n = 0;
    for (uint64_t i = 0; i < length && n < 8; ++i) {
        bytes[n++] = text[i];
        if (collapse && text[i] == quote_) ++i;
    }
    uint64_t b;
    std::memcpy(&b, bytes, 8);
    return b;
}

// A field's text with each doubled quote made one, in scratch_.
void Loader::collapse_quotes(const char** text, uint64_t* length) {
    scratch_.clear();
    for (uint64_t i = 0; i < *length; ++i) {
        scratch_.push_back((*text)[i]);
        if ((*text)[i] == quote_) ++i;
    }
    *text = scratch_.data();
    *length = scratch_.size();
}

// A number as the C library's strtod in the "C" locale converts it: the
// short plain decimals exactly by plain_decimal, the other decimal forms
// through from_chars (the same correctly rounded
// double, several times faster), the rest (hexadecimal forms, values out of
// range) through strtod_l. False when the text is not a number.
bool Loader::convert(const char* text, uint64_t length, bool collapse, double* x) {
    if (collapse) collapse_quotes(&text, &length);
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    if (length == 0 || (length == 1 && t[0] == '.') ||
        (length == 2 && t[0] == 'N' && t[1] == 'A') ||
        (length == 3 && t[0] == 'N' && t[1] == '/' && t[2] == 'A')) {
        *x = procs::missing_value();
        return true;
    }
    uint64_t start = 0;
    if (c_digit(t[0])) {
    } else if (t[0] == '+' || t[0] == '-') {
        if (!(length > 1 && (c_digit(t[1]) || (t[1] == '.' && length > 2 && c_digit(t[2])))))
            return false;
        if (t[0] == '+') start = 1;
    } else if (!(t[0] == '.' && length > 1 && c_digit(t[1]))) {
        return false;
    }
    const char* begin = text + start;
    const char* end = text + length;
    const char* stop;
    const auto r = plain_decimal::parse(begin, end, end, x, &stop)
                       ? std::from_chars_result{stop, std::errc()}
                       : std::from_chars(begin, end, *x);
    if (r.ec == std::errc() && (r.ptr == end || (*r.ptr != 'x' && *r.ptr != 'X'))) {
        stop = r.ptr;
    } else {
        // strtod needs the text terminated where the field ends.
        if (!collapse) scratch_.assign(text, length);
        char* s;
        *x = strtod_l(scratch_.c_str() + start, &s, c_locale());
        stop = text + (s - scratch_.c_str());
    }
    while (stop < end && c_space(static_cast<unsigned char>(*stop))) ++stop;
    return stop == end;
}

// Stores a selected field by its kind and the output mode: 0 when it went
// to the string result (or the header names), 1 to the matrix, -1 when
// memory ran out.
inline int Loader::store_field(int kind, int64_t position, const char* text, uint64_t length,
                               bool collapse, bool numeric, bool header) {
    // A header name counts toward the result that its field's data goes to.
    if (header) {
        if (!store_text(text, length, collapse, true)) return -1;
        return to_matrix(kind) ? 1 : 0;
    }
    if (!to_matrix(kind)) return store_text(text, length, collapse, false) ? 0 : -1;
    if (!cells_.reserve(cells_.count + 1)) return -1;
    uint64_t bits;
    double x;
    if (kind == 0 && coded_) {
        if (!code_text(position, text, length, collapse, &bits)) return -1;
    } else if (kind == 2 && days_) {
        if (collapse) collapse_quotes(&text, &length);
        if (!plain_day_field(text, length, &x)) {
            // The field's texts are to be read again; nothing is lost.
            if (length > 0 && !note_other_text(position)) return -1;
            bits = procs::MISSING_BITS;
        } else {
            bits = procs::bits_of(x);
        }
    } else if (kind == 0) {
        bits = char_element(text, length, collapse);
    } else if (numeric && convert(text, length, collapse, &x)) {
        bits = procs::bits_of(x);
    } else {
        if (numeric && kind == 1 && !note_other_text(position)) return -1;
        bits = kind == 1 ? procs::MISSING_BITS : char_element(text, length, collapse);
    }
    cells_.data[cells_.count++] = bits;
    return 1;
}

// The code of a text field among its position's texts, as the bits of a
// double; an empty text is a missing value. A line with a NUL byte is
// refused before its fields are read (read_line), so a text holds none.
inline bool Loader::code_text(int64_t position, const char* text, uint64_t length, bool collapse,
                              uint64_t* bits) {
    if (collapse) collapse_quotes(&text, &length);
    return code_plain(position, text, length, bits);
}

// The code of a text, as code_text.
bool Loader::code_plain(int64_t position, const char* text, uint64_t length, uint64_t* bits) {
    if (length == 0) {
        *bits = procs::MISSING_BITS;
        return true;
    }
    try {
        if (uint64_t(position) >= coders_.size()) coders_.resize(uint64_t(position) + 1);
        if (!coders_[size_t(position)]) coders_[size_t(position)] = std::make_unique<Coder>();
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint32_t code;
    if (!coders_[size_t(position)]->code(std::string_view(text, length), &code)) return false;
    *bits = procs::bits_of(double(code));
    return true;
}

// A data line of plain numbers and coded texts that all go to the matrix,
// read straight from the input buffer, without a search for its end first:
// taken only when it ends in the input's line end (a line feed, a carriage
// return and a line feed, or a lone carriage return in a file of them) inside
// the buffer and makes a record equal to the one before it, as
// parse_record would read it; otherwise the line is read as any other
// (texts it coded before it gave up are among those parse_record stores).
// Such a line has no error to report.
inline bool Loader::fast_record() {
    if (records_.count == 0 || separator_ == ' ' || mode_ == 0) return false;
    RecordRun& last = records_.data[records_.count - 1];
    const RecordEntry& prev = last.entry;
    const int64_t fields = prev.cells;
    if (prev.strings != 0 || prev.trailing != 0 || prev.total != fields || fields == 0 ||
        cells_.capacity - cells_.count < uint64_t(fields))
        return false;
    const char* s = input_.data + input_.begin;
    const char* const end = input_.data + input_.end;
    const char* const readable = input_.data + input_.capacity + 1;
    uint64_t* out = cells_.data + cells_.count;
    const char sep = separator_, quote = quote_;
    const bool long_numbers = csv::separates_numbers(sep);
    for (int64_t position = 0; position < fields; ++position) {
        const int kind = kind_at(position);
        if (kind < 0 || (kind == 0 && !coded_) || s == end || *s == quote) return false;
        const bool last_field = position + 1 == fields;
        if (kind == 0) {
            // A coded text without quotes, carriage returns or NULs, which ends
            // where parse_record would end it; the last one is not empty,
            // so that no trailing separator is in question.
            const char* t = s;
            if (readable - s >= 16) {
                // The first of those bytes among the sixteen at s, in one
                // compare of each; a longer text goes on byte by byte.
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
                const __m128i stops =
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(sep)),
                                              _mm_cmpeq_epi8(b, _mm_set1_epi8(quote))),
                                 _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('\n')),
                                                           _mm_cmpeq_epi8(b, _mm_set1_epi8('\r'))),
                                              _mm_cmpeq_epi8(b, _mm_setzero_si128())));
                const uint32_t mask = uint32_t(_mm_movemask_epi8(stops));
                t = mask ? s + __builtin_ctz(mask) : s + 16;
                if (t > end) t = end;
            }
            while (t < end && *t != sep && *t != quote && *t != '\n' && *t != '\r' && *t != '\0')
                ++t;
            if (t == end || *t == quote || *t == '\0' ||
                (last_field ? *t == sep || t == s : *t != sep))
                return false;
            // The field's table once made, straight; its first text through
            // code_plain, which makes it.
            Coder* coder =
                uint64_t(position) < coders_.size() ? coders_[size_t(position)].get() : nullptr;
            if (coder && t > s) {
                uint32_t code;
                if (!coder->find_short(s, uint64_t(t - s), &code) &&
                    !coder->code(std::string_view(s, uint64_t(t - s)), &code))
                    return false;
                out[position] = procs::bits_of(double(code));
            } else if (!code_plain(position, s, uint64_t(t - s), &out[position])) {
                return false;
            }
            s = last_field ? t : t + 1;
            continue;
        }
        if (kind == 2 && days_) {
            // A plain day, or an empty field that is not the last.
            if (!last_field && *s == sep) {
                out[position] = procs::MISSING_BITS;
                ++s;
                continue;
            }
            double x;
            if (end - s <= 10 || !plain_day(s, &x)) return false;
            s += 10;
            if (last_field ? *s != '\n' && *s != '\r' : *s != sep) return false;
            out[position] = procs::bits_of(x);
            if (!last_field) ++s;
            continue;
        }
        double x;
        const char* stop;
        if (const int quick = csv::quick_number(s, end, readable, &x, &stop); quick != 1) {
            // An empty field is a missing value; the last one only where no
            // record was wider (else the line ends in a trailing separator).
            const int r = csv::other_number(s, end, readable, quick, sep, last_field,
                                            max_total_ == fields, long_numbers, &x, &stop);
            if (r == 0) return false;
            if (r == 2) {
                out[position] = procs::MISSING_BITS;
                if (!last_field) ++s;
                continue;
            }
        }
        if (stop == end) return false;
        out[position] = procs::bits_of(x);
        if (!last_field && *stop != sep) return false;
        s = last_field ? stop : stop + 1;
    }
    // s is at the last number's end, inside the buffer.
    const char line_end = input_.line_end;
    if (*s == '\r' && line_end == '\n') ++s;
    if (s == end || *s != line_end) return false;
    cells_.count += uint64_t(fields);
    ++last.count;
    ++record_count_;
    ++line_no_;
    input_.begin = uint64_t(s + 1 - input_.data);
    return true;
}

bool Loader::parse_record(bool header) {
    const char* s = line_;
    const uint64_t len = len_;
    const std::string_view line(s, len);
    // The bytes that can be read past the line's NUL, for reading eight at
    // a time.
    const char* readable = input_.data + input_.capacity + 1;
    const char sep = separator_, quote = quote_;
    const int64_t record_no = int64_t(record_count_) + 1;
    // What this record stored, taken back when it cannot be kept.
    const uint64_t strings_before = string_entries_.count, texts_before = texts_.count,
                   cells_before = cells_.count, names_before = header_entries_.count,
                   name_bytes_before = header_used_;
    auto drop = [&] {
        string_entries_.count = strings_before;
        texts_.count = texts_before;
        cells_.count = cells_before;
        header_entries_.count = names_before;
        header_used_ = name_bytes_before;
        return false;
    };
    // The loop works on locals: a store into the cells would otherwise make
    // the compiler reload every count of the loader.
    int64_t strings = 0, cells = 0, total = 0, largest = largest_position_;
    int32_t trailing = 0;
    bool bad = false;
    const int64_t one_short = max_total_ - 1;
    const int mode = mode_;
    const int32_t* kinds = kinds_;
    int64_t kind_count = kind_count_;
    uint64_t* cell_data = cells_.data;
    uint64_t cell_count = cells_.count, cell_capacity = cells_.capacity;
    auto reload_cells = [&] {
        cell_data = cells_.data;
        cell_count = cells_.count;
        cell_capacity = cells_.capacity;
    };
    uint64_t p = 0;
    if (sep == ' ')
        while (p < len && s[p] == ' ') ++p;
    for (int64_t position = 0;; ++position) {
        if (position >= kind_count) {
            if (default_kind_ == -1) break;
            if (position >= INT32_MAX || !grow_kind_table(position + TABLE_STEP)) {
                error(CSV_ERR_MALLOC_FAILED, line_no_, 0, record_no, total + 1, line,
                      AT_TABLE_GROWTH);
                return drop();
            }
            kinds = kinds_;
            kind_count = kind_count_;
        }
        const int kind = kinds[position];
        // The header's fields are all read in the text form, and so are
        // days.
        const bool numeric = !header && kind >= 1 && !(kind == 2 && days_);
        const bool to_cells = kind == 0 ? mode == 1 : mode != 0;
        uint64_t q = p;
        while (q < len && c_space(static_cast<unsigned char>(s[q])) && s[q] != sep) ++q;
        double number;
        const char* stop;
        if (numeric && to_cells && (q >= len || s[q] != quote) &&
            plain_decimal::parse(s + q, s + len, readable, &number, &stop) &&
            (stop == s + len || *stop == sep)) {
            // The common case: a plain number straight into the matrix.
            if (cell_count == cell_capacity) {
                cells_.count = cell_count;
                if (!cells_.reserve(cell_count + 1)) {
                    error(CSV_ERR_MALLOC_FAILED, line_no_, 0, record_no, total + 1, line,
                          AT_FIELD_STORE);
                    return drop();
                }
                reload_cells();
            }
            cell_data[cell_count++] = procs::bits_of(number);
            ++cells;
            ++total;
            q = uint64_t(stop - s);
        } else {
            const int bad_code = numeric ? CSV_ERR_BAD_NUMERIC_FIELD : CSV_ERR_BAD_CHAR_FIELD;
            const int64_t field_no = total + (kind >= 0 ? 1 : 0);
            uint64_t begin, end;
            bool collapse = false;
            if (q < len && s[q] == quote) {
                begin = q + 1;
                if (numeric)
                    while (begin < len && c_space(static_cast<unsigned char>(s[begin]))) ++begin;
                uint64_t i = begin;
                for (;;) {
                    const void* hit = std::memchr(s + i, quote, len - i);
                    if (!hit) {
                        i = len;
                        break;
                    }
                    i = uint64_t(static_cast<const char*>(hit) - s);
                    if (i + 1 < len && s[i + 1] == quote) {
                        collapse = true;
                        i += 2;
                        continue;
                    }
                    break;
                }
                end = i;
                if (i >= len) {
                    // No closing quote: the field is the rest of the line.
                    error(bad_code, line_no_, int64_t(q) + 2, record_no, field_no, line,
                          numeric ? AT_UNCLOSED_NUMBER : AT_UNCLOSED_TEXT);
                    bad = true;
                    q = len;
                } else {
                    q = i + 1;
                }
            } else {
                begin = numeric ? q : p;
                uint64_t i = begin;
                while (i < len && s[i] != sep && s[i] != quote) ++i;
                end = i;
                q = i;
            }
            if (q < len && s[q] != sep) {
                error(bad_code, line_no_, int64_t(q) + 1, record_no, field_no, line,
                      numeric ? AT_AFTER_NUMBER : AT_AFTER_TEXT);
                bad = true;
                break;
            }
            if (kind >= 0) {
                cells_.count = cell_count;
                const int where =
                    store_field(kind, position, s + begin, end - begin, collapse, numeric, header);
                reload_cells();
                if (where < 0) {
                    error(CSV_ERR_MALLOC_FAILED, line_no_, 0, record_no, field_no, line,
                          AT_FIELD_STORE);
                    return drop();
                }
                ++(where ? cells : strings);
                ++total;
            }
        }
        largest = std::max(largest, position + 1);
        if (q >= len) break;
        p = q + 1;
        if (sep == ' ')
            while (p < len && s[p] == ' ') ++p;
        if (p >= len && total != one_short) {
            trailing = 1;
            break;
        }
    }
    cells_.count = cell_count;
    largest_position_ = largest;
    const RecordEntry current{strings, cells, total, trailing, 0};
    RecordRun* last = records_.count ? &records_.data[records_.count - 1] : nullptr;
    if (!bad && last) {
        const RecordEntry& prev = last->entry;
        if (current.total > prev.total + prev.trailing ||
            current.total < prev.total - current.trailing)
            error(CSV_ERR_DIFF_NUMBER_FIELDS, line_no_, 0, record_no, 0, line, AT_PREVIOUS_RECORD);
    }
    if (last && last->entry.strings == current.strings && last->entry.cells == current.cells &&
        last->entry.total == current.total && last->entry.trailing == current.trailing) {
        ++last->count;
    } else {
        if (!records_.reserve(records_.count + 1)) {
            error(CSV_ERR_MALLOC_FAILED, line_no_, 0, record_no, 0, line, AT_RECORD_STORE);
            return drop();
        }
        records_.data[records_.count++] = {current, 1};
    }
    ++record_count_;
    max_strings_ = std::max(max_strings_, current.strings);
    max_cells_ = std::max(max_cells_, current.cells);
    max_total_ = std::max(max_total_, current.total);
    min_total_ = std::min(min_total_, current.total);
    return true;
}

// After the fifth data line: the buffers sized for the lines to come, from
// the bytes left in a regular file or from a fixed row count.
void Loader::size_ahead() {
    double lines;
    if (row_count_ > 0) {
        lines = double(row_count_);
    } else if (bytes_left_ >= 0) {
        const double average = std::max(1.0, double(five_bytes_) / 5);
        lines = bytes_left_ / average * 1.1;
    } else {
        return;
    }
    const double more = row_count_ > 5 ? 1.1 : 1.0;
    // Only data fields are in these buffers, and only five lines so far.
    string_entries_.enlarge_to(double(string_entries_.count) / 5 * lines * more);
    const uint64_t had = cells_.capacity;
    cells_.enlarge_to(double(cells_.count) / 5 * lines * more);
    if (cells_.capacity > had)
        huge_cells_ = advise_cells(cells_.data, cells_.capacity * sizeof(uint64_t));
    texts_.enlarge_to((double(texts_.count) / 5 + 1) * lines * more);
}

// A coded field whose texts have all come early (no new one over the last
// half of the lines read, at lines 65,536, 131,072, ...) has them put in byte
// order now and the cells read so far recoded, a pass over a part of the
// matrix: where no new text follows, build_labels finds the codes in order
// and makes no pass over the whole matrix, which reads and writes every row
// of it. Taken while every record read so far is a row of the same fields,
// all of them cells (the field's cells are a column of the rows); a file
// read in parts leaves it to build_labels.
void Loader::sort_settled_labels() {
    sort_check_ = sort_check_ > INT64_MAX / 2 ? INT64_MAX : sort_check_ * 2;
    if (shared_ || records_.count != 1) return;
    const RecordEntry& e = records_.data[0].entry;
    const uint64_t k = uint64_t(e.cells), rows = records_.data[0].count;
    if (e.strings != 0 || e.total != e.cells || k == 0 || cells_.count != rows * k) return;
    try {
        if (checked_sizes_.size() < coders_.size()) checked_sizes_.resize(coders_.size(), 0);
        for (size_t position = 0; position < coders_.size() && position < k; ++position) {
            Coder* c = coders_[position].get();
            if (!c) continue;
            const size_t before = checked_sizes_[position];
            checked_sizes_[position] = c->size();
            if (c->sorted() || c->size() != before) continue;
            const std::vector<uint32_t> rank = c->sort_labels();
            uint64_t* cell = cells_.data + position;
            for (uint64_t r = 0; r < rows; ++r, cell += k)
                if (*cell != procs::MISSING_BITS)
                    *cell = procs::bits_of(double(rank[uint32_t(procs::from_bits(*cell))]));
        }
    } catch (const std::bad_alloc&) {
        // The texts stay in the order met; build_labels sorts them.
    }
}

// The next pages of a large matrix buffer, 4 MB beyond what is written, are
// made present in one call, instead of one page fault per page as the
// loader first writes each of them: the faults of a matrix of tens of
// megabytes cost about a tenth of its load. Present pages that the load does
// not reach are at most those 4 MB; a buffer under 16 MB is left to fault
// page by page, unless it is a part's window of a larger block. Where the kernel cannot (before
// Linux 5.14), nothing changes. The whole pages of a block about to be written made present in one
// call (see populate_ahead).
void populate(void* p, uint64_t bytes) {
    const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
    const uint64_t start = (reinterpret_cast<uint64_t>(p) + page - 1) & ~(page - 1);
    const uint64_t stop = (reinterpret_cast<uint64_t>(p) + bytes) & ~(page - 1);
    if (stop > start + (uint64_t{1} << 20))
        madvise(reinterpret_cast<void*>(start), stop - start, MADV_POPULATE_WRITE);
}

// A fresh cell buffer of 16 MB or more, which populate_ahead makes present
// step by step, asks for 2 MiB pages where the zone that faults take them
// from holds enough free ones (with free blocks in DMA32 alone, a fault here
// compacts the Normal zone first, a few milliseconds a page): its pages
// then cost about a tenth of the 4 KiB pages' faults, which take a fifth of a
// load of a few numbers and texts a line. True when it asked.
bool advise_cells(void* p, uint64_t bytes) {
    if (bytes < uint64_t{16} << 20 || !huge_pages_on_advice() || !top_zone_blocks_cover(bytes))
        return false;
    advise_huge_pages(p, bytes);
    return true;
}

namespace {
double seconds_now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
} // namespace

inline void Loader::populate_ahead() {
    // Steps of 2 MiB while the buffer asks for huge pages (a step then takes
    // a tenth of a millisecond), else of 4 MB.
    const uint64_t step = (uint64_t{huge_cells_ ? 2u : 4u} << 20) / sizeof(uint64_t);
    if (cells_.capacity < (uint64_t{16} << 20) / sizeof(uint64_t) && !cells_.borrowed) {
        // Asked again when the buffer is full or has grown.
        populated_ = std::max(cells_.capacity, cells_.count + 1);
        return;
    }
    const uint64_t from = std::max(populated_, cells_.count);
    const uint64_t to = std::min(cells_.capacity, cells_.count + step);
    populated_ = to + (to == cells_.capacity);
    if (to <= from) return;
    const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
    const uint64_t start =
        (reinterpret_cast<uint64_t>(cells_.data + from) + page - 1) & ~(page - 1);
    const uint64_t stop = reinterpret_cast<uint64_t>(cells_.data + to) & ~(page - 1);
    if (stop <= start) return;
    if (!huge_cells_) {
        madvise(reinterpret_cast<void*>(start), stop - start, MADV_POPULATE_WRITE);
        return;
    }
    // A huge page the kernel has to compact memory for takes milliseconds,
    // several times its 4 KiB pages: the first step that takes longer than
    // 4 KiB pages would take gives the rest of the buffer back to them.
    const double began = seconds_now();
    madvise(reinterpret_cast<void*>(start), stop - start, MADV_POPULATE_WRITE);
    if (seconds_now() - began > 1e-3) {
        huge_cells_ = false;
        const uint64_t last =
            reinterpret_cast<uint64_t>(cells_.data + cells_.capacity) & ~(page - 1);
        if (last > stop) madvise(reinterpret_cast<void*>(stop), last - stop, MADV_NOHUGEPAGE);
    }
}

void Loader::read_rows() {
    if (row_count_ == 0) return;
    for (int64_t i = 1; i < first_row_; ++i) {
        const int r = read_line();
        if (r != CSV_OK) {
            if (r != CSV_ERR_BAD_CHAR_FIELD) error(r, line_no_, 0, 0, 0, "", AT_FIRST_ROWS);
            return;
        }
    }
    // The bytes left for the data, known only for a regular file whose
    // position can be told; on a pipe the difference means nothing.
    struct stat st;
    if (row_count_ < 0 && fstat(fileno(stream_), &st) == 0 && S_ISREG(st.st_mode)) {
        // The stream stands past the bytes read ahead into the line buffer.
        const long at = ftell(stream_) - long(input_.end - input_.begin);
        if (at >= 0 && st.st_size >= at) bytes_left_ = double(st.st_size - at);
    }
    if (!read_in_parts()) read_data();
}

void Loader::read_data() {
    while (row_count_ < 0 || data_lines_ < row_count_) {
        if (declining_ && texts_hardly_repeat()) {
            declined_ = true;
            set_status(CSV_DECLINED);
            break;
        }
        // The first lines size the buffers ahead and fix the record's shape.
        if (cells_.count >= populated_) populate_ahead();
        if (data_lines_ == sort_check_) sort_settled_labels();
        if (data_lines_ >= 5 && fast_record()) {
            ++data_lines_;
            continue;
        }
        const int r = read_line();
        if (r == CSV_ERR_UNEXPECTED_EOF) break;
        if (r != CSV_OK) {
            if (r != CSV_ERR_BAD_CHAR_FIELD) error(r, line_no_, 0, 0, 0, "", AT_DATA_LINE);
            break;
        }
        if (!parse_record(false)) break;
        ++data_lines_;
        if (data_lines_ == 1 && shared_) take_window();
        if (data_lines_ <= 5) five_bytes_ += len_ + 1;
        if (data_lines_ == 5 && (row_count_ < 0 || row_count_ > 5)) size_ahead();
    }
}

void Loader::build_field_table(uint64_t string_cols, uint64_t matrix_cols, int64_t* matrix_kinds) {
    const uint64_t n = string_cols + matrix_cols;
    auto* table = static_cast<double*>(std::calloc(3 * n, sizeof(double)));
    if (!table) {
        error(CSV_ERR_MALLOC_FAILED, 0, 0, 0, 0, "", AT_RESULTS);
        return;
    }
    uint64_t s = 0, m = 0;
    try {
        matrix_positions_.assign(matrix_cols, 0);
    } catch (const std::bad_alloc&) {
        std::free(table);
        error(CSV_ERR_MALLOC_FAILED, 0, 0, 0, 0, "", AT_RESULTS);
        return;
    }
    // The widest record is a run of field positions from the first; it holds
    // both result widths, within the positions read or the kind table.
    const int64_t limit = std::max(largest_position_, kind_count_);
    for (int64_t position = 0; s + m < n && position < limit; ++position) {
        const int kind = kind_at(position);
        if (kind < 0) continue;
        uint64_t column;
        if (to_matrix(kind)) {
            if (m == matrix_cols) continue;
            matrix_kinds[m] = kind;
            matrix_positions_[m] = position;
            column = ++m;
        } else {
            if (s == string_cols) continue;
            column = ++s;
        }
        const uint64_t j = s + m - 1;
        table[j] = kind;
        const bool other =
            uint64_t(position) < other_texts_.size() && other_texts_[size_t(position)];
        if (coded_ && kind == 1 && other) table[j] = 3;
        if (days_ && kind == 2 && other) table[j] = 4;
        table[n + j] = double(column);
        table[2 * n + j] = double(position + 1);
    }
    procs::set_address(args_[A_TABLE], table);
    field_table_ = table;
    field_count_ = n;
    made(table, 3 * n * sizeof(double));
    procs::set_double(args_[A_TABLE_N], double(n));
}

// A field of days that holds no day at all (only empty texts) has the kind
// 4 in the field table too: its texts say what it is. The search ends at the
// first day, most often in the first row.
void Loader::mark_dayless(uint64_t rows, uint64_t cols, const int64_t* matrix_kinds) {
    double* table = field_table_;
    if (!table) return;
    const uint64_t n = field_count_;
    for (uint64_t j = 0; j < n; ++j) {
        const uint64_t c = uint64_t(table[n + j]) - 1;
        if (table[j] != 2 || matrix_kinds[c] != 2) continue;
        uint64_t r = 0;
        while (r < rows && matrix_[r * cols + c] == procs::MISSING_BITS) ++r;
        if (r == rows) table[j] = 4;
    }
}

// The texts move behind the element entries inside the text buffer, from
// the last record backwards, with an empty string after each record for
// every field it lacks; then the entries are written in front of them.
void Loader::build_strings(uint64_t rows, uint64_t cols) {
    const uint64_t first = has_header_record_ ? 1 : 0;
    uint64_t elements;
    if (__builtin_mul_overflow(rows, cols, &elements)) {
        error(CSV_ERR_MALLOC_FAILED, 0, 0, 0, 0, "", AT_RESULTS);
        return;
    }
    const uint64_t pads = elements - string_entries_.count;
    const uint64_t table = elements * sizeof(SaEntry);
    const uint64_t bytes = procs::sa_block_bytes(elements, texts_.count + pads);
    char* block = bytes ? static_cast<char*>(std::realloc(texts_.data, bytes)) : nullptr;
    if (!block) {
        error(CSV_ERR_MALLOC_FAILED, 0, 0, 0, 0, "", AT_RESULTS);
        return;
    }
    texts_.data = nullptr;
    texts_.capacity = 0;
    SaEntry* entries = string_entries_.data;
    uint64_t e = string_entries_.count;
    uint64_t text_end = texts_.count;
    uint64_t r = rows;
    for (uint64_t run = records_.count; run-- > 0 && r > 0;) {
        const RecordRun& rr = records_.data[run];
        const uint64_t k = uint64_t(rr.entry.strings);
        uint64_t n = std::min<uint64_t>(rr.count, r);
        if (k == cols) {
            // Full records keep their texts together: one move for the run.
            e -= k * n;
            r -= n;
            const uint64_t text_begin = k ? entries[e].offset : text_end;
            const uint64_t shift = r * cols - e;
            std::memmove(block + table + text_begin + shift, block + text_begin,
                         text_end - text_begin);
            for (uint64_t i = e; i < e + k * n; ++i) entries[i].offset += shift;
            text_end = text_begin;
            continue;
        }
        for (; n > 0; --n) {
            --r;
            e -= k;
            const uint64_t text_begin = k ? entries[e].offset : text_end;
            const uint64_t shift = r * cols - e; // empty strings before this record
            std::memmove(block + table + text_begin + shift, block + text_begin,
                         text_end - text_begin);
            std::memset(block + table + text_end + shift, 0, cols - k);
            for (uint64_t i = e; i < e + k; ++i) entries[i].offset += shift;
            text_end = text_begin;
        }
    }
    // Every text is in place: the entries go in front, padded likewise.
    auto* out = reinterpret_cast<SaEntry*>(block);
    e = 0;
    r = 0;
    uint64_t used = 0;
    for (uint64_t run = 0; run < records_.count; ++run) {
        const RecordRun& rr = records_.data[run];
        const uint64_t k = uint64_t(rr.entry.strings);
        for (uint64_t n = run == 0 ? rr.count - first : rr.count; n > 0; --n, ++r) {
            for (uint64_t j = 0; j < k; ++j, ++e) {
                out[r * cols + j] = entries[e];
                used = entries[e].offset + entries[e].size;
            }
            for (uint64_t j = k; j < cols; ++j) out[r * cols + j] = {used++, 1};
        }
    }
    const uint64_t end = table + texts_.count + pads;
    std::memset(block + end, 0, bytes - end);
    procs::set_address(args_[A_STRINGS], block);
    made(block, bytes);
    procs::set_double(args_[A_STRINGS_ROWS], double(rows));
    procs::set_double(args_[A_STRINGS_COLS], double(cols));
}

// Each record's cells move to their row, from the last record backwards;
// the cells a record lacks hold the missing value (eight zero bytes in a
// column of text).
void Loader::build_matrix(uint64_t rows, uint64_t cols, const int64_t* matrix_kinds) {
    uint64_t elements;
    if (__builtin_mul_overflow(rows, cols, &elements) || !cells_.reserve(elements)) {
        error(CSV_ERR_MALLOC_FAILED, 0, 0, 0, 0, "", AT_RESULTS);
        return;
    }
    uint64_t* cells = cells_.data;
    uint64_t c = cells_.count;
    uint64_t r = rows;
    for (uint64_t run = records_.count; run-- > 0 && r > 0;) {
        const RecordRun& rr = records_.data[run];
        const uint64_t k = uint64_t(rr.entry.cells);
        uint64_t n = std::min<uint64_t>(rr.count, r);
        if (k == cols) {
            // Full records move together (not at all while none before
            // them was short).
            c -= k * n;
            r -= n;
            if (c != r * cols) std::memmove(cells + r * cols, cells + c, k * n * sizeof(uint64_t));
            continue;
        }
        for (; n > 0; --n) {
            --r;
            c -= k;
            std::memmove(cells + r * cols, cells + c, k * sizeof(uint64_t));
            for (uint64_t j = k; j < cols; ++j)
                cells[r * cols + j] = matrix_kinds[j] == 0 && !coded_ ? 0 : procs::MISSING_BITS;
        }
    }
    void* block = resize(cells, elements, sizeof(uint64_t));
    if (!block) block = cells; // a shrink that fails leaves the larger block
    cells_.data = nullptr;
    cells_.capacity = 0;
    matrix_ = static_cast<uint64_t*>(block);
    procs::set_address(args_[A_MATRIX], block);
    made(block, elements * sizeof(uint64_t));
    procs::set_double(args_[A_MATRIX_ROWS], double(rows));
    procs::set_double(args_[A_MATRIX_COLS], double(cols));
}

// The coded fields' texts sorted in byte order, their cells recoded to
// their places (from 0) where they were out of order, and the string result
// a column of them for each text field in the matrix's order, the shorter
// columns padded with empty texts.
void Loader::build_labels(uint64_t rows, uint64_t cols, const int64_t* matrix_kinds) {
    if (!matrix_ || matrix_positions_.size() != cols) return;
    std::vector<const Coder*> coders;
    std::vector<std::pair<uint64_t, std::vector<uint32_t>>> moved;
    uint64_t longest = 0, text_bytes = 0;
    try {
        for (uint64_t j = 0; j < cols; ++j) {
            if (matrix_kinds[j] != 0) continue;
            const uint64_t position = uint64_t(matrix_positions_[j]);
            Coder* c = position < coders_.size() ? coders_[position].get() : nullptr;
            coders.push_back(c);
            if (!c) continue;
            std::vector<uint32_t> rank = c->sort_labels();
            if (!in_order(rank)) moved.emplace_back(j, std::move(rank));
            for (size_t i = 0; i < c->size(); ++i) text_bytes += c->label(i).size() + 1;
            longest = std::max<uint64_t>(longest, c->size());
        }
    } catch (const std::bad_alloc&) {
        error(CSV_ERR_MALLOC_FAILED, 0, 0, 0, 0, "", AT_RESULTS);
        return;
    }
    if (!moved.empty())
        for (uint64_t r = 0; r < rows; ++r) {
            uint64_t* row = matrix_ + r * cols;
            for (const auto& [j, rank] : moved) {
                uint64_t& cell = row[j];
                if (cell != procs::MISSING_BITS)
                    cell = procs::bits_of(double(rank[uint32_t(procs::from_bits(cell))]));
            }
        }
    const uint64_t k = coders.size();
    if (k == 0 || longest == 0) return;
    const uint64_t elements = longest * k;
    // An empty text (its NUL) for each pad.
    uint64_t total_text = text_bytes;
    for (const Coder* c : coders) total_text += longest - (c ? c->size() : 0);
    const uint64_t table = elements * sizeof(SaEntry);
    const uint64_t bytes = procs::sa_block_bytes(elements, total_text);
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block) {
        error(CSV_ERR_MALLOC_FAILED, 0, 0, 0, 0, "", AT_RESULTS);
        return;
    }
    auto* entries = reinterpret_cast<SaEntry*>(block);
    char* texts = block + table;
    uint64_t used = 0;
    for (uint64_t r = 0; r < longest; ++r)
        for (uint64_t q = 0; q < k; ++q) {
            const bool has = coders[q] && r < coders[q]->size();
            const std::string_view t = has ? coders[q]->label(r) : std::string_view();
            const uint64_t size = t.size() + 1;
            if (!t.empty()) std::memcpy(texts + used, t.data(), t.size());
            texts[used + size - 1] = '\0';
            entries[r * k + q] = {used, size};
            used += size;
        }
    std::memset(block + table + used, 0, bytes - table - used);
    procs::set_address(args_[A_STRINGS], block);
    made(block, bytes);
    procs::set_double(args_[A_STRINGS_ROWS], double(longest));
    procs::set_double(args_[A_STRINGS_COLS], double(k));
}

void Loader::build_header() {
    const uint64_t names = header_entries_.count;
    if (!has_header_record_ || names == 0) return;
    const uint64_t n = uint64_t(max_total_);
    const uint64_t pads = n > names ? n - names : 0;
    const uint64_t total = names + pads;
    const uint64_t table = total * sizeof(SaEntry);
    const uint64_t bytes = procs::sa_block_bytes(total, header_used_ + pads);
    char* block = bytes ? static_cast<char*>(std::malloc(bytes)) : nullptr;
    if (!block) {
        error(CSV_ERR_MALLOC_FAILED, header_line_no_, 0, 1, 0, header_line_.c_str(), AT_RESULTS);
        return;
    }
    std::memcpy(block, header_entries_.data, names * sizeof(SaEntry));
    std::memcpy(block + table, header_texts_, header_used_);
    auto* entries = reinterpret_cast<SaEntry*>(block);
    for (uint64_t j = 0; j < pads; ++j) entries[names + j] = {header_used_ + j, 1};
    std::memset(block + table + header_used_, 0, bytes - table - header_used_);
    procs::set_address(args_[A_HEADER], block);
    made(block, bytes);
    procs::set_double(args_[A_HEADER_N], double(total));
    const RecordEntry& h = records_.data[0].entry;
    if (names < n && !(names + 1 == n && h.trailing))
        error(CSV_ERR_WRONG_NUMBER_FIELDS, header_line_no_, 0, 1, 0, header_line_.c_str(),
              AT_HEADER_NAMES);
}

// A record narrower than the widest, found from the first record on: code 2
// at line 0, the status only when nothing else set it.
void Loader::final_check() {
    if (!(min_total_ < max_total_)) return;
    uint64_t r = 0;
    for (uint64_t run = 0; run < records_.count; r += records_.data[run++].count) {
        const RecordEntry& e = records_.data[run].entry;
        if (e.total + e.trailing < max_total_) {
            const int code = record_error(CSV_ERR_DIFF_NUMBER_FIELDS, 0, 0, int64_t(r) + 1, 0, "",
                                          AT_FINAL_CHECK);
            if (status() == CSV_OK || code == CSV_ERR_MALLOC_FAILED) set_status(code);
            return;
        }
    }
}

// A separator at the end of a record is taken for a trailing separator
// while the widest record seen has no field there. When every record of the
// widest width ends with one, no record tells so: the separator then ends
// an empty last field, as other programs read it (a column empty in every
// record), and that field is the missing value or empty text that the
// shorter records are padded with. Blanks at the ends of lines of a
// blank-separated file separate nothing.
void Loader::take_last_empty_field() {
    if (separator_ == ' ' || records_.count == 0) return;
    bool widest = false;
    for (uint64_t run = 0; run < records_.count; ++run) {
        const RecordEntry& e = records_.data[run].entry;
        if (e.total != max_total_) continue;
        if (!e.trailing) return;
        widest = true;
    }
    if (!widest || largest_position_ >= INT32_MAX) return;
    const int kind = kind_at(largest_position_);
    if (kind < 0) return;
    ++(to_matrix(kind) ? max_cells_ : max_strings_);
    ++max_total_;
    ++largest_position_;
}

void Loader::finish_results() {
    for (Arg a :
         {A_HEADER_N, A_TABLE_N, A_STRINGS_ROWS, A_STRINGS_COLS, A_MATRIX_ROWS, A_MATRIX_COLS})
        procs::set_double(args_[a], 0);
    if (stream_ && stream_ != stdin) fclose(stream_);
    stream_ = nullptr;
    release_input();
    line_ = nullptr;
    const uint64_t first = has_header_record_ ? 1 : 0;
    const uint64_t rows = record_count_ - first;
    take_last_empty_field();
    if (rows > 0) {
        const uint64_t string_cols = uint64_t(max_strings_), matrix_cols = uint64_t(max_cells_);
        int64_t* matrix_kinds =
            static_cast<int64_t*>(std::calloc(matrix_cols ? matrix_cols : 1, sizeof(int64_t)));
        if (!matrix_kinds) {
            error(CSV_ERR_MALLOC_FAILED, 0, 0, 0, 0, "", AT_RESULTS);
        } else {
            if (string_cols + matrix_cols > 0)
                build_field_table(string_cols, matrix_cols, matrix_kinds);
            if (string_cols > 0) build_strings(rows, string_cols);
            if (matrix_cols > 0) build_matrix(rows, matrix_cols, matrix_kinds);
            if (days_ && matrix_) mark_dayless(rows, matrix_cols, matrix_kinds);
            if (coded_texts_) build_labels(rows, matrix_cols, matrix_kinds);
            std::free(matrix_kinds);
        }
    }
    build_header();
    final_check();
}

// The blocks in the output cells go to the caller; the report only when it
// holds an error.
void Loader::publish() {
    if (report_.rows <= 1) {
        std::free(report_.codes);
        std::free(report_.texts);
        procs::set_address(args_[A_REPORT_CODES], nullptr);
        procs::set_address(args_[A_REPORT_TEXTS], nullptr);
        procs::set_double(args_[A_REPORT_ROWS], 0);
    } else {
        procs::hand_out(report_.codes, report_.rows * 5 * sizeof(double));
        // The text block's size: its entries and the texts of its rows.
        const auto* e = reinterpret_cast<const SaEntry*>(report_.texts);
        const uint64_t n = report_.text_elements;
        procs::hand_out(report_.texts, procs::sa_block_bytes(n, e[n - 1].offset + e[n - 1].size));
    }
    // The results, with the sizes they were built with (a cell the caller
    // left out holds nothing).
    for (const Made& m : made_) procs::hand_out(m.block, m.bytes);
}

void Loader::run() {
    // The input row of the report: five zeros and the file name twice.
    const char* name = args_[A_FILE] ? static_cast<const char*>(args_[A_FILE]) : nullptr;
    const char* shown = name ? name : "NO FILE SPECIFIED";
    report_.codes = static_cast<double*>(std::calloc(5, sizeof(double)));
    uint64_t size = std::strlen(shown) + 1;
    if (!report_.codes || csv_sa_append(&report_.texts, &report_.text_elements, shown, &size) ||
        csv_sa_append(&report_.texts, &report_.text_elements, shown, &size)) {
        std::free(report_.codes);
        std::free(report_.texts);
        set_status(CSV_ERR_MALLOC_FAILED);
        return;
    }
    report_.rows = 1;
    if (check_arguments() && make_kind_table() && open_input()) {
        if (read_leading_lines()) {
            read_rows();
            if (!declined_) finish_results();
        }
    }
    publish();
}

} // namespace csvload

namespace {
using namespace csvload;
int load(void** args, bool coded) {
    for (Arg a :
         {A_REPORT_CODES, A_REPORT_TEXTS, A_REPORT_ROWS, A_HEADER, A_TABLE, A_STRINGS, A_MATRIX})
        if (args[a]) procs::set_double(args[a], 0);
    if (!args[A_STATUS]) return CSV_ERR_NULL_ARG_PTR;
    procs::set_double(args[A_STATUS], CSV_OK);
    if (!args[A_REPORT_CODES] || !args[A_REPORT_TEXTS] || !args[A_REPORT_ROWS]) {
        procs::set_double(args[A_STATUS], CSV_ERR_NULL_ARG_PTR);
        return CSV_OK;
    }
    Loader loader(args, coded);
    loader.run();
    return CSV_OK;
}
} // namespace

ORVIK_PROCEDURE int dlcsvload(void* a1, void* a2, void* a3, void* a4, void* a5, void* a6, void* a7,
                              void* a8, void* a9, void* a10, void* a11, void* a12, void* a13,
                              void* a14, void* a15, void* a16, void* a17, void* a18, void* a19,
                              void* a20, void* a21, void* a22, void* a23, void* a24, void* a25,
                              void* a26, void* a27, void* a28, void* a29) {
    void* args[ARG_COUNT] = {a1,  a2,  a3,  a4,  a5,  a6,  a7,  a8,  a9,  a10,
                             a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                             a21, a22, a23, a24, a25, a26, a27, a28, a29};
    return load(args, false);
}

// dlcsvload with its texts coded: every selected field goes to the matrix,
// a text field as the code of its text among the distinct texts of its
// field (sorted in byte order, from 0; an empty text is a missing value),
// and the string result holds those texts, a column for each text field in
// the matrix's order, the shorter columns padded with empty texts. The
// loader builds a dataframe's category columns so in the same pass. In the
// field table, a number field that held a text that is no number and no
// missing value somewhere has the kind 3. Mode 3 is mode 2 that gives the
// file back (CSV_DECLINED, no result) where a text field has more distinct
// texts than seven eighths of the first 4,096 data lines or half of the
// first 20,000. Modes 4 and 5 are modes 2 and 3 whose kind 2 fields are days
// "YYYY-MM-DD" (blanks may follow), each cell its day's seconds since 1970
// and an empty field missing; a field that held any other text, or no day,
// has the kind 4 in the field table (its other cells missing), for the
// caller to read its texts.
ORVIK_PROCEDURE int __dlcsvloadcoded(void* a1, void* a2, void* a3, void* a4, void* a5, void* a6,
                                     void* a7, void* a8, void* a9, void* a10, void* a11, void* a12,
                                     void* a13, void* a14, void* a15, void* a16, void* a17,
                                     void* a18, void* a19, void* a20, void* a21, void* a22,
                                     void* a23, void* a24, void* a25, void* a26, void* a27,
                                     void* a28, void* a29) {
    void* args[ARG_COUNT] = {a1,  a2,  a3,  a4,  a5,  a6,  a7,  a8,  a9,  a10,
                             a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                             a21, a22, a23, a24, a25, a26, a27, a28, a29};
    return load(args, true);
}
