// Packed ASCII input: records of a fixed length, every variable in fixed
// columns, numbers with implied decimals.
#include <cstdlib>
#include <cstring>

#include "atok.h"

namespace atok {

namespace {

int byte_at(FILE* f, long offset) {
    if (fseek(f, offset, SEEK_SET) != 0) return 0;
    int c = getc(f);
    return c == EOF ? 0 : c;
}

// Raises the record length when the records are separated by line ends.
void test_record_ends() {
    const size_t length = settings.record_length;
    int at_l = byte_at(input_stream, long(length));
    int at_2l = byte_at(input_stream, long(2 * length));
    rewind(input_stream);
    if (at_l == '\r') {
        if (settings.no_check) {
            printf("ATOK WARNING: some records begin with CR/LF\n");
        } else {
            printf("Records beginning with CR/LF... Setting record length to %d\n",
                   int(length + 2));
            settings.record_length = length + 2;
        }
    } else if (at_l == '\n' || at_2l == '\n' || at_2l == '\r') {
        if (settings.no_check) {
            printf("ATOK WARNING: some records begin with newlines\n");
        } else {
            printf("Records beginning with newline... Setting record length to %d\n",
                   int(length + 1));
            settings.record_length = length + 1;
        }
    }
}

bool is_missing_text(const char* text, size_t at, bool numeric) {
    char c = text[at];
    if (c != '.' && c != settings.missing_symbol) return false;
    char n = text[at + 1];
    return n == 0 || n == ' ' || n == ',' || n == '\t' || n == '\n' || n == '\r' ||
           (numeric && (n == 'I' || n == '}'));
}

// Up to 8 bytes of text from a zero-terminated field text.
int parse_packed_text(const char* text, uint64_t& slot, size_t variable) {
    slot = 0;
    uint8_t& mark = character_marks[variable];
    if (mark == 0) mark = 1;
    if (is_missing_text(text, 0, false)) {
        slot = MISSING_BITS;
        return 1;
    }
    if (text[0] == 0 || text[0] == ' ') return 1;
    char out[8] = {0};
    size_t n = 0;
    for (const char* p = text;
         *p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != ','; ++p, ++n) {
        if (n < 8)
            out[n] = *p;
        else
            mark = 255;
    }
    memcpy(&slot, out, 8);
    return 1;
}

int parse_packed_number(const char* text, uint64_t& slot, size_t variable) {
    size_t p = 0;
    while (text[p] == ' ') ++p;
    if (is_missing_text(text, p, true)) {
        slot = MISSING_BITS;
        return 1;
    }
    char c = text[p];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')
        return parse_packed_text(text, slot, variable);
    char* end = nullptr;
    double value = read_number(text + p, &end);
    if (end == text + p) return 0;
    memcpy(&slot, &value, 8);
    return 1;
}

// The text of a numeric field with implied decimals. A field that holds its
// own decimal point is read as written. Otherwise the point goes before the
// field's last `decimals` bytes; a number that begins among them (a short one,
// padded with blanks in front) keeps its sign in front of the point and gets
// zeros for the blanks between the point and its first digit, so that
// "    1" with 2 decimals reads 0.01. Returns the text's length.
size_t number_text(const char* field, size_t width, size_t decimals, char* text) {
    if (decimals == 0 || memchr(field, '.', width)) {
        memcpy(text, field, width);
        text[width] = 0;
        return width;
    }
    const size_t whole = width - decimals;
    size_t first = 0;
    while (first < width && field[first] == ' ') ++first;
    size_t n = 0;
    if (first < whole || first == width) {
        memcpy(text, field, whole);
        n = whole;
        text[n++] = '.';
        memcpy(text + n, field + whole, decimals);
        n += decimals;
    } else {
        size_t digits = first;
        if (field[digits] == '-' || field[digits] == '+') text[n++] = field[digits++];
        text[n++] = '.';
        for (size_t c = whole; c < digits; ++c) text[n++] = '0';
        memcpy(text + n, field + digits, width - digits);
        n += width - digits;
    }
    text[n] = 0;
    return n;
}

[[noreturn]] void packed_bad_data(uint64_t record, int64_t offset, const char* text,
                                  size_t length) {
    printf("Bad data - file %s,  line %llu,  file offset %llx hex, %lld decimal:\n",
           settings.input_file.c_str(), (unsigned long long)record, (long long)offset,
           (long long)offset);
    dump_bytes(text, std::min<size_t>(16, length));
    fatal_exit("%s", "");
}

} // namespace

int convert_packed() {
    test_record_ends();
    const size_t length = settings.record_length;
    const size_t fill = std::max(length, BUFFER_SIZE) / length * length;
    // The file's size, by seeking to its end (a stream in memory has no
    // descriptor to ask).
    long file_size = 0;
    if (fseek(input_stream, 0, SEEK_END) == 0) file_size = std::max(0L, ftell(input_stream));
    rewind(input_stream);
    const uint64_t size_bytes = uint64_t(file_size);
    const uint64_t records = size_bytes / length;
    const size_t size = size_t(settings.element_size);
    if (!make_output_buffer()) return OUTCOME_MEMORY;
    try {
        if (input.data.size() < fill + 1) input.data.resize(fill + 1);
    } catch (const std::bad_alloc&) {
        return OUTCOME_MEMORY;
    }
    input.fill_size = fill;
    input.length = 0;
    input.base = 0;
    input.more = true;
    refill_buffer(0);
    size_t pos = 0;
    char text[FIELD_TEXT_SIZE];
    int outcome = OUTCOME_DONE;
    for (uint64_t r = 0; r < records; ++r) {
        if (pos + length > input.length) {
            refill_buffer(pos);
            pos = 0;
            if (length > input.length) break; // the file shrank while it was read
        }
        const char* record = input.data.data() + pos;
        char* out = output_rows.data() + output_used;
        for (size_t j = 0; j < inputs.fields.size(); ++j, out += size) {
            const PackedField& f = inputs.fields[j];
            const char* field = record + f.start;
            const size_t keep = std::min<size_t>(f.width, size);
            const bool numeric = f.type == 1;
            if (!numeric) {
                memcpy(out, field, keep);
                continue;
            }
            const bool has_zero = memchr(field, 0, f.width) != nullptr;
            const int64_t offset = input.base + int64_t(pos) + int64_t(f.start);
            if (!has_zero && f.width > 0 &&
                ((field[0] >= 'a' && field[0] <= 'z') || (field[0] >= 'A' && field[0] <= 'Z') ||
                 field[0] == '_')) {
                memcpy(text, field, f.width);
                text[f.width] = 0;
                uint64_t slot = 0;
                parse_packed_text(text, slot, j);
                memcpy(out, &slot, keep);
                continue;
            }
            const size_t n = number_text(field, f.width, f.decimals, text);
            // A zero byte would cut the field's text short unseen.
            if (has_zero) packed_bad_data(r + 1, offset, text, n);
            uint64_t slot = 0;
            if (!parse_packed_number(text, slot, j)) {
                if (strspn(text, " ") != n) packed_bad_data(r + 1, offset, text, n);
                slot = MISSING_BITS;
            }
            put_element(out, slot, int(size), true);
        }
        output_used += row_bytes;
        ++row_count;
        pos += length;
        if (output_used + row_bytes > output_rows.size()) {
            if (flush_output_rows() != 0) {
                outcome = OUTCOME_WRITE;
                break;
            }
        }
    }
    if (flush_output_rows() != 0) outcome = OUTCOME_WRITE;
    output_rows = std::vector<char>();
    if (outcome == OUTCOME_DONE && size_bytes % length != 0) {
        const uint64_t extra = size_bytes - records * length;
        char bytes[16];
        size_t got = 0;
        if (fseek(input_stream, long(records * length), SEEK_SET) == 0)
            got = fread(bytes, 1, std::min<uint64_t>(16, extra), input_stream);
        if (got > 0 && bytes[0] != '\n' && bytes[0] != '\r') {
            printf("%u extra bytes at end of file %s:\n", unsigned(extra),
                   settings.input_file.c_str());
            dump_bytes(bytes, got);
        }
    }
    input.fill_size = BUFFER_SIZE;
    return outcome;
}

} // namespace atok
