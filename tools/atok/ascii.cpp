// Delimited ASCII input: the input window and its refilling, missing values,
// the numeric and character field readers, the four delimited layouts, the
// storing of rows as 2-, 4- or 8-byte elements, and the bad-data reports.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "atok.h"

namespace atok {

// Converted rows gather here until no further row fits. make_output_buffer() sizes it to a whole
// number of rows, store_row() appends at `output_used`, flush_output_rows() writes that many bytes
// to `work_stream`, and finish_layout() writes the remainder and frees the memory.
std::vector<char> output_rows;
size_t output_used = 0;
// Size of one output row, set by make_output_buffer(); store_row() advances by it and uses it to
// test for room.
size_t row_bytes = 0;
FILE* work_stream = nullptr;

namespace {

// The reading position in the input window.
size_t pos = 0;
// Set when a short row has been filled up with missing values, so that convert_row_delimited()
// gives one warning for the whole input instead of one for each row.
bool partial_rows = false;

enum ReportKind { MISSING_DELIMITER = 1, END_OF_FILE = 2, BAD_DATA = 3, UNEXPECTED_DELIMITER = 4 };

// A refill moves the unread text to the front of the window, so a pointer taken from here no
// longer points at the same text afterwards and must be taken again.
char* data() {
    return input.data.data();
}

// True at the end of the input; refills the window when its text is used up.
bool at_end() {
    if (pos < input.length) return false;
    if (!input.more) return true;
    // The callers of refill_buffer() in this namespace set `pos` to 0 right after it, because the
    // byte that was at `pos` is now the first in the window.
    refill_buffer(pos);
    pos = 0;
    return pos >= input.length;
}

// The byte at the position, or -1 at the end of the input.
int current() {
    return at_end() ? -1 : (unsigned char)data()[pos];
}

// The byte after the position, refilling so that it can be seen; -1 when the
// input ends there.
int next_byte() {
    if (pos + 1 >= input.length && input.more) {
        refill_buffer(pos);
        pos = 0;
    }
    return pos + 1 < input.length ? (unsigned char)data()[pos + 1] : -1;
}

// A zero byte inside the text is no end of it: it is bad data.
bool zero_byte_here() {
    // The position must be inside the text, because refill_buffer() also puts a zero just behind
    // the last byte. This does not refill, so callers look at current() or at_end() first.
    return pos < input.length && data()[pos] == 0;
}

int64_t offset_here() {
    // A refill adds to `base` what it takes from `pos`, so the sum stays the same: base 0 with pos
    // 100 becomes base 100 with pos 0.
    return input.base + int64_t(pos);
}

// Bytes that end a text field or follow a missing-value symbol. The
// delimiter of hard-delimited input is one of them, as the comma is.
bool ends_field(int c) {
    return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r' ||
           ((settings.layout & LAYOUT_HARD) && c == (unsigned char)settings.delimiter);
}

// A symbol counts as missing only when it stands alone: in ".5" the next byte is a digit, so the
// field is read as a number. The symbol is not passed here; the callers step over it. Looking
// ahead may refill the window, but the position stays on the symbol.
bool is_missing(bool numeric) {
    int c = current();
    if (c < 0 || (c != '.' && c != (unsigned char)settings.missing_symbol)) return false;
    int n = next_byte();
    return n < 0 || ends_field(n) || (numeric && (n == 'I' || n == '}'));
}

// Packs the first eight bytes of the text into the slot, filled up with zeros, and passes over the
// whole field. "ABCDEFGHIJ" stores ABCDEFGH and moves ten bytes on. An empty field gives a zero
// slot and counts as success; only a zero byte at its start is a failure.
int read_character_field(uint64_t& slot, size_t field) {
    slot = 0;
    uint8_t& mark = character_marks[field / size_t(settings.values_per_variable)];
    // The variable's mark goes from 0 to 1 once it is read as text and to 255 once a value exceeds
    // eight bytes. Because only 0 is replaced here, a later short value does not take back the
    // 255.
    if (mark == 0) mark = 1;
    if (is_missing(false)) {
        slot = MISSING_BITS;
        ++pos;
        return 1;
    }
    if (zero_byte_here()) return 0;
    int c = current();
    if (c < 0 || c == ' ') return 1;
    char text[8] = {0};
    size_t n = 0;
    // A zero byte stops the loop too, since current() then returns 0; it is left in place for the
    // caller to report.
    while ((c = current()) > 0 && !ends_field(c)) {
        if (n < 8)
            text[n] = char(c);
        else
            mark = 255;
        ++n;
        ++pos;
    }
    memcpy(&slot, text, 8);
    return 1;
}

int read_numeric_field(uint64_t& slot, size_t field) {
    // Keeps 80 bytes in view where the input has them, so that a number of ordinary length is not
    // split at the window's edge.
    if (input.more && input.length - pos < 80) {
        refill_buffer(pos);
        pos = 0;
    }
    while (current() == ' ') ++pos;
    if (is_missing(true)) {
        slot = MISSING_BITS;
        ++pos;
        return 1;
    }
    int c = current();
    if (c < 0 || zero_byte_here()) return 0;
    // Text may turn up in a numeric variable; it is then stored as characters and marks the
    // variable as such.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')
        return read_character_field(slot, field);
    char* start = data() + pos;
    char* end = nullptr;
    double value = read_number(start, &end);
    // A number that touches the window's end may go on in the next block. "12" at the edge could
    // be the start of "125", so the rest is fetched and the number parsed again from its first
    // byte.
    if (end == data() + input.length && input.more) {
        refill_buffer(pos);
        pos = 0;
        start = data();
        value = read_number(start, &end);
    }
    // Nothing was parsed. The position has not moved, so the caller's report points at the
    // offending byte.
    if (end == start) return 0;
    memcpy(&slot, &value, 8);
    pos += size_t(end - start);
    return 1;
}

int read_field(uint64_t& slot, size_t field) {
    // Fields are counted value by value: with 3 values per variable, field 7 belongs to variable
    // 2.
    size_t variable = field / size_t(settings.values_per_variable);
    return inputs.types[variable] == 0 ? read_character_field(slot, field)
                                       : read_numeric_field(slot, field);
}

void report_data_error(int kind, int64_t offset, int64_t line) {
    const char* name = settings.input_file.c_str();
    if (kind == END_OF_FILE) {
        printf("End of file %s\n", name);
        printf("Last row incomplete - line %lld,  file offset %llx hex,  %lld decimal\n",
               (long long)line, (long long)offset, (long long)offset);
        return;
    }
    const char* what = kind == MISSING_DELIMITER      ? "Missing delimiter"
                       : kind == BAD_DATA             ? "Bad data"
                       : kind == UNEXPECTED_DELIMITER ? "Unexpected delimiter"
                                                      : nullptr;
    if (!what) fatal_exit("ATOK - Internal error 303\n");
    printf("%s - file %s,  line %lld,  file offset %llx hex,  %lld decimal:\n", what, name,
           (long long)line, (long long)offset, (long long)offset);
    // The window may have been refilled since the offset was noted, which leaves the offset before
    // `base`. The dump then starts at the window's first byte.
    int64_t at = offset - input.base;
    if (at < 0) at = 0;
    size_t from = std::min(size_t(at), input.length);
    dump_bytes(data() + from, std::min<size_t>(16, input.length - from));
}

// The end of the input inside a row: the row is dropped.
void report_end_of_file() {
    report_data_error(END_OF_FILE, input.base + int64_t(input.length), line_counter);
}

// Skips bytes of the set, counting line feeds.
template <typename Pred> void skip(Pred in_set) {
    int c;
    while ((c = current()) >= 0 && in_set(c)) {
        if (c == '\n') ++line_counter;
        ++pos;
    }
}

// The working memory of one conversion: a slot for each value of an input row, and the shared
// output buffer. Running out of memory is caught here, so a layout has only to test `ok`. It is
// also false when make_output_buffer() refuses the row size.
struct Rows {
    std::vector<uint64_t> slots;
    bool ok = false;
    Rows() {
        try {
            slots.assign(inputs.names.size() * size_t(settings.values_per_variable), 0);
            ok = make_output_buffer();
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
};

// Layouts leave through here once their buffer exists, also after bad data, so that the complete
// rows read before the error still reach the work file. A failed write takes precedence over the
// outcome passed in.
int finish_layout(int outcome) {
    int written = flush_output_rows();
    output_rows = std::vector<char>();
    return written != 0 ? OUTCOME_WRITE : outcome;
}

// Line ends mean nothing here: each run of separators counts as one, and every `fields` values
// make a row. Two commas in a row therefore do not give a missing value. With 3 fields and 7
// values, two rows are stored and the seventh value is dropped with a report.
int convert_soft_delimited() {
    Rows rows;
    if (!rows.ok) return OUTCOME_MEMORY;
    const size_t fields = rows.slots.size();
    auto separator = [](int c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
    };
    skip(separator);
    while (!at_end()) {
        for (size_t k = 0; k < fields; ++k) {
            if (!read_field(rows.slots[k], k)) {
                report_data_error(BAD_DATA, offset_here(), line_counter);
                return finish_layout(OUTCOME_DATA);
            }
            skip(separator);
            if (at_end() && k + 1 < fields) {
                report_end_of_file();
                return finish_layout(OUTCOME_DONE);
            }
        }
        if (store_row(rows.slots.data()) != 0) return finish_layout(OUTCOME_WRITE);
    }
    return finish_layout(OUTCOME_DONE);
}

// Hard-delimited input, by a byte or by line feeds: fields separated by the
// delimiter, every `fields` of them a row.
int convert_delimited_by(char delimiter) {
    Rows rows;
    if (!rows.ok) return OUTCOME_MEMORY;
    const size_t fields = rows.slots.size();
    // A line feed used as the delimiter must not be skipped as whitespace, or empty fields would
    // vanish; with another delimiter it is ordinary whitespace.
    const bool by_lines = delimiter == '\n';
    auto whitespace = [by_lines](int c) {
        return c == ' ' || c == '\t' || c == '\r' || (!by_lines && c == '\n');
    };
    const int delim = (unsigned char)delimiter;
    if (at_end()) return finish_layout(OUTCOME_DONE);
    for (;;) {
        for (size_t k = 0; k < fields; ++k) {
            bool ended = false;
            skip(whitespace);
            if (at_end()) {
                rows.slots[k] = MISSING_BITS;
                ended = true;
            } else if (current() == delim) {
                // An empty field is a missing value. The delimiter stays unread, since it is
                // passed in one place further down.
                rows.slots[k] = MISSING_BITS;
            } else {
                if (!read_field(rows.slots[k], k)) {
                    report_data_error(BAD_DATA, offset_here(), line_counter);
                    return finish_layout(OUTCOME_DATA);
                }
                skip(whitespace);
                if (at_end()) {
                    ended = true;
                } else if (zero_byte_here()) {
                    report_data_error(BAD_DATA, offset_here(), line_counter);
                    return finish_layout(OUTCOME_DATA);
                } else if (current() != delim) {
                    report_data_error(MISSING_DELIMITER, offset_here(), line_counter);
                    return finish_layout(OUTCOME_DATA);
                }
            }
            if (ended) {
                // The input may end without a delimiter only after the last field, and only if
                // rows need no closing one. With 2 fields, "1;2;3;4" gives two rows, while "1;2;3"
                // gives one row and an end-of-file report.
                if (k + 1 == fields && !settings.terminated_rows) {
                    if (store_row(rows.slots.data()) != 0) return finish_layout(OUTCOME_WRITE);
                } else {
                    report_end_of_file();
                }
                return finish_layout(OUTCOME_DONE);
            }
            // Pass the delimiter.
            const int64_t delimiter_offset = offset_here();
            if (by_lines) ++line_counter;
            ++pos;
            if (k + 1 < fields) continue;
            skip(whitespace);
            if (!at_end()) break; // more than whitespace follows: the row is complete
            // The input ended behind the delimiter of a last field. That is the normal end for
            // terminated rows; otherwise the delimiter promised another field, so "1;2;" with 2
            // fields is reported and its last row is not stored.
            if (settings.terminated_rows) {
                if (store_row(rows.slots.data()) != 0) return finish_layout(OUTCOME_WRITE);
                return finish_layout(OUTCOME_DONE);
            }
            report_data_error(UNEXPECTED_DELIMITER, delimiter_offset, line_counter);
            return finish_layout(OUTCOME_DATA);
        }
        if (store_row(rows.slots.data()) != 0) return finish_layout(OUTCOME_WRITE);
    }
}

// Comma-separated rows, each ended by a line feed; short rows are completed
// with missing values.
int convert_row_delimited() {
    Rows rows;
    if (!rows.ok) return OUTCOME_MEMORY;
    const size_t fields = rows.slots.size();
    // The line feed is left out because it ends a row in this layout.
    auto whitespace = [](int c) { return c == ' ' || c == '\t' || c == '\r'; };
    int outcome = OUTCOME_DONE;
    bool finished = false;
    while (!finished) {
        skip(whitespace);
        if (at_end()) break;
        for (size_t k = 0; k < fields; ++k) {
            skip(whitespace);
            if (at_end()) {
                for (size_t j = k; j < fields; ++j) rows.slots[j] = MISSING_BITS;
                // Only fields the row never reached make it partial. With 3 fields, an end after
                // "1,2," fills the third silently, while an end after "1," sets the warning.
                if (k + 1 < fields) partial_rows = true;
                finished = true;
                break;
            }
            int c = current();
            if (c == ',' || c == '\n') {
                rows.slots[k] = MISSING_BITS;
            } else {
                if (!read_field(rows.slots[k], k)) {
                    report_data_error(BAD_DATA, offset_here(), line_counter);
                    outcome = OUTCOME_DATA;
                    break;
                }
                skip(whitespace);
            }
            if (at_end()) {
                for (size_t j = k + 1; j < fields; ++j) rows.slots[j] = MISSING_BITS;
                if (k + 1 < fields) partial_rows = true;
                finished = true;
                break;
            }
            c = current();
            if (c == ',') {
                // A comma behind the last field would open one field too many; the row is
                // rejected, not cut.
                if (k + 1 == fields) {
                    report_data_error(UNEXPECTED_DELIMITER, offset_here(), line_counter);
                    outcome = OUTCOME_DATA;
                    break;
                }
                ++pos;
                continue;
            }
            if (c == '\n') {
                // The line feed ends the row early, so the remaining fields become missing: with 3
                // fields, "1,2" gives 1, 2 and missing. An empty line gives a row of missing
                // values.
                for (size_t j = k + 1; j < fields; ++j) rows.slots[j] = MISSING_BITS;
                if (k + 1 < fields) partial_rows = true;
                ++pos;
                ++line_counter;
                break;
            }
            report_data_error(c == 0 ? BAD_DATA : MISSING_DELIMITER, offset_here(), line_counter);
            outcome = OUTCOME_DATA;
            break;
        }
        if (outcome != OUTCOME_DONE) break;
        // A last row that has no line feed arrives here as well; `finished` only stops the loop
        // after it has been stored.
        if (store_row(rows.slots.data()) != 0) {
            outcome = OUTCOME_WRITE;
            break;
        }
    }
    if (partial_rows)
        fprintf(stderr, "WARNING:  Partial record(s) found, completed with missing values.\n");
    return finish_layout(outcome);
}

uint16_t to_int16_bits(double x) {
    // Values outside the 32-bit range convert to the integer indefinite
    // value, whose low 16 bits are 0.
    if (!(x > -2147483649.0 && x < 2147483648.0)) return 0;
    // Only the low 16 bits are kept, so larger values wrap: 70000 is 0x11170 and becomes 0x1170,
    // or 4464.
    return uint16_t(uint32_t(int32_t(x)) & 0xFFFF);
}

} // namespace

double read_number(const char* text, char** end) {
    // Decimal numbers of at most 19 digits whose value is an integer of at
    // most 2^53 times or divided by an exact power of ten up to 10^22: one
    // correctly rounded operation gives the same double as strtod. Anything
    // else (longer numbers, hexadecimal, inf and nan) goes to strtod, which
    // also decides where such a number ends.
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    if (*p == '0' && (p[1] == 'x' || p[1] == 'X')) return strtod(text, end);
    uint64_t mantissa = 0;
    int digits = 0;
    int scale = 0;
    bool any = false;
    while (*p >= '0' && *p <= '9') {
        // Leading zeros are not counted as digits. Nineteen digits are the limit because
        // 9999999999999999999 still fits in 64 bits.
        if (mantissa || *p != '0') {
            if (++digits > 19) return strtod(text, end);
            mantissa = mantissa * 10 + uint64_t(*p - '0');
        }
        any = true;
        ++p;
    }
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') {
            if (mantissa || *p != '0') {
                if (++digits > 19) return strtod(text, end);
                mantissa = mantissa * 10 + uint64_t(*p - '0');
            }
            // Zeros directly after the point lower the scale although they add no digit: "0.05"
            // gives mantissa 5 and scale -2, that is 5 / 100.
            --scale;
            any = true;
            ++p;
        }
    }
    // When strtod finds no number either, it sets `end` to `text`, which read_numeric_field()
    // takes as bad data.
    if (!any) return strtod(text, end);
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        bool negative_exponent = false;
        if (*q == '-' || *q == '+') negative_exponent = *q++ == '-';
        // Without a digit after the "e" the exponent is not taken, and the number ends in front of
        // the letter.
        if (*q >= '0' && *q <= '9') {
            int exponent = 0;
            while (*q >= '0' && *q <= '9') {
                // Stops the exponent long before it could overflow an int.
                if (exponent > 100000) return strtod(text, end);
                exponent = exponent * 10 + (*q++ - '0');
            }
            scale += negative_exponent ? -exponent : exponent;
            p = q;
        }
    }
    if (mantissa > (uint64_t(1) << 53) || scale < -22 || scale > 22) return strtod(text, end);
    double value = double(mantissa);
    if (scale < 0)
        value /= powers[-scale];
    else
        value *= powers[scale];
    *end = const_cast<char*>(p);
    // The sign is applied to the double, so that "-0" keeps its negative zero.
    return negative ? -value : value;
}

// Moves the unread bytes from `rest_pos` to the front of the window and reads more behind them.
// Callers must restart their position at 0. The storage needs one byte more than `fill_size`, for
// the closing zero.
char* refill_buffer(size_t rest_pos) {
    char* d = input.data.data();
    size_t rest = rest_pos < input.length ? input.length - rest_pos : 0;
    if (rest) memmove(d, d + rest_pos, rest);
    input.base += int64_t(std::min(rest_pos, input.length));
    size_t want = input.fill_size > rest ? input.fill_size - rest : 0;
    size_t got = want && input_stream ? fread(d + rest, 1, want, input_stream) : 0;
    // A short read means that the stream has ended or failed. When no bytes were wanted, `more`
    // stays as it is.
    if (got < want) input.more = false;
    input.length = rest + got;
    // Number parsing relies on this zero to stop at the end of the text.
    d[input.length] = 0;
    return d;
}

void dump_bytes(const char* bytes, size_t count) {
    printf("   Hex:    ");
    for (size_t i = 0; i < count; ++i) printf("%02x ", (unsigned char)bytes[i]);
    printf("\n   ASCII: \"");
    for (size_t i = 0; i < count; ++i) {
        unsigned char c = (unsigned char)bytes[i];
        // Bytes outside 0x20 to 0x7e are replaced by 0x04, so the text still shows one byte for
        // each byte dumped.
        putchar(c >= 0x20 && c < 0x7f ? c : 0x04);
    }
    printf("\"\n");
}

bool make_output_buffer() {
    row_bytes = (settings.layout & LAYOUT_ALL_OUTPUT || settings.input_mode == MODE_PACKED
                     ? inputs.names.size()
                     : outputs.names.size()) *
                size_t(settings.values_per_variable) * size_t(settings.element_size);
    // A zero size has to be caught before the division below, and a row larger than the buffer
    // could never be stored.
    if (row_bytes == 0 || row_bytes > BUFFER_SIZE) return false;
    size_t rows = BUFFER_SIZE / row_bytes;
    // If memory is short, the buffer is tried again with one row less until an allocation succeeds
    // or no row is left.
    for (; rows > 0; --rows) {
        try {
            output_rows.assign(rows * row_bytes, 0);
            break;
        } catch (const std::bad_alloc&) {
        }
    }
    output_used = 0;
    return rows > 0;
}

int flush_output_rows() {
    if (output_used == 0) return 0;
    size_t n = fwrite(output_rows.data(), 1, output_used, work_stream);
    // Flushing the stream at once makes a write error show up here and not at some later call.
    int rc = (n != output_used || fflush(work_stream) != 0) ? 1 : 0;
    std::fill(output_rows.begin(), output_rows.begin() + std::ptrdiff_t(output_used), 0);
    // Reset even after a failure, so the call from finish_layout() does not write the same rows
    // again.
    output_used = 0;
    return rc;
}

void put_element(char* out, uint64_t bits, int size, bool truncate) {
    // The sign bit is masked off. Infinity, with exactly 0x7FF0 in these bits, is not special; NaN
    // patterns with a higher value there are, and get a fixed code in the 4-byte and 2-byte forms.
    const bool special = ((bits >> 48) & 0x7FFF) > 0x7FF0;
    double x;
    memcpy(&x, &bits, 8);
    if (size == 8) {
        // The bits are copied untouched, so character values and missing values keep their exact
        // pattern.
        memcpy(out, &bits, 8);
    } else if (size == 4) {
        uint32_t v = 0x7FFFFFF8;
        if (!special) {
            float f = float(x);
            memcpy(&v, &f, 4);
        }
        memcpy(out, &v, 4);
    } else {
        uint16_t v = 0x8000;
        // Rounds halves upwards: 2.5 becomes 3 and -2.5 becomes -2.
        if (!special) v = to_int16_bits(truncate ? x : std::floor(x + 0.5));
        memcpy(out, &v, 2);
    }
}

int store_row(const uint64_t* slots) {
    const int vpv = settings.values_per_variable;
    const int size = settings.element_size;
    // There is always room for this row, because the call before it emptied the buffer when no
    // further row would fit.
    char* out = output_rows.data() + output_used;
    const bool all = settings.layout & LAYOUT_ALL_OUTPUT;
    const size_t count = all ? inputs.names.size() : outputs.names.size();
    for (size_t i = 0; i < count; ++i) {
        // Without the all-output flag, outputs.index gives the input variable behind each output
        // variable, so the output can have its own selection and order.
        size_t var = all ? i : outputs.index[i];
        for (int v = 0; v < vpv; ++v) {
            put_element(out, slots[var * size_t(vpv) + size_t(v)], size, false);
            out += size;
        }
    }
    output_used += row_bytes;
    ++row_count;
    if (output_used + row_bytes > output_rows.size()) return flush_output_rows();
    return 0;
}

int convert_delimited() {
    pos = 0;
    partial_rows = false;
    const int layout = settings.layout;
    // The flags are compared as whole combinations, so an unforeseen mixture ends in the internal
    // error below instead of being read in some nearby layout.
    if (layout == 0 || layout == LAYOUT_ALL_OUTPUT) return convert_soft_delimited();
    if (layout == LAYOUT_HARD || layout == (LAYOUT_HARD | LAYOUT_ALL_OUTPUT))
        return convert_delimited_by(settings.delimiter);
    if ((layout == (LAYOUT_HARD | LAYOUT_ROWS) ||
         layout == (LAYOUT_HARD | LAYOUT_ROWS | LAYOUT_ALL_OUTPUT)) &&
        settings.delimiter == ',')
        return convert_row_delimited();
    fatal_exit("ATOK - Internal error 301\n");
}

} // namespace atok
