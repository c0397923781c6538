// Constant initialisers: numeric and string lists read into a caller's work
// buffer, with the shape and type written into a symbol record; and the
// shape readers of declarations.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "compiler.h"
#include "compiler/sgctrans_init.h"
#include "compiler/literals.h"
#include "error_numbers.h"
#include "globals.h"
#include "text_util.h"

namespace {

// Returns 0 itself, so a caller can report and fail in one return statement.
int post(cpd* cp, int number, const char* near, uint32_t file_id, uint32_t line) {
    compiler_post_error(cp, number, near, file_id, line);
    return 0;
}

// A braced numeric list checked against a declared shape.
int read_numbers(WorkspaceInfo* ws, const char** cursor, int64_t capacity, int64_t rows,
                 int64_t cols, BraceLiteral* lit) {
    // The unbraced reader is handed the declared shape. The braced reader is not, so its result is
    // compared with the shape below.
    if (**cursor != '{') return read_number_list(cursor, rows, cols, lit, ws);
    int err = read_brace_literal(cursor, capacity, lit, false, ws, false);
    if (err == ERR_INITIALIZER_TOO_LARGE || err) return err;
    // An empty literal leaves before the shape checks, so it fits whatever shape was declared.
    if (lit->empty) return 0;
    // A declared size of 0 means undeclared and is not checked.
    if (cols && lit->cols != cols) return ERR_COLUMNS_MISMATCH;
    if (rows && lit->rows != rows) return ERR_ROWS_MISMATCH;
    if (lit->re.empty()) return ERR_INSUFFICIENT_INIT_DATA;
    return 0;
}

} // namespace

// The list is parsed through the copy c, so on an error the cursor, the work buffer, the target
// and *rows and *cols all stay as they were. On success *rows and *cols change from the declared
// shape to the one found.
int parse_numeric_constant(cpd* cp, char** cursor, double* work, GlobalSymbolRecord* target,
                           int64_t capacity, int64_t* rows, int64_t* cols, uint32_t file_id,
                           uint32_t line) {
    BraceLiteral lit;
    const char* c = *cursor;
    int err = read_numbers(cp->ws, &c, capacity, *rows, *cols, &lit);
    if (err == 0 && int64_t(lit.re.size()) > capacity) err = **cursor == '{' ? 565 : 291;
    // A positive err is posted as it is, without text. A negative one becomes error 8 with the
    // text at the cursor.
    if (err) return post(cp, err > 0 ? err : 8, err > 0 ? nullptr : *cursor, file_id, line);
    ValueDescriptor& v = target->value;
    if (lit.empty) {
        uint64_t missing = MISSING_DEFAULT_BITS;
        // Copies the 64-bit pattern unchanged; an assignment would convert the integer to a
        // number.
        std::memcpy(work, &missing, 8);
        v.type = MAT | tw::EMPTY;
        v.rows = v.cols = 1;
        v.count = 1;
    } else {
        size_t n = lit.re.size();
        std::memcpy(work, lit.re.data(), n * 8);
        // Imaginary parts start at work[capacity], not behind the last real part, so work needs
        // room for twice capacity doubles. With capacity 100, three complex values fill work[0..2]
        // and work[100..102], and count is 6.
        if (lit.complex) std::memcpy(work + capacity, lit.im.data(), n * 8);
        v.type = MAT | (lit.complex ? tw::COMPLEX : 0);
        v.rows = lit.rows;
        v.cols = lit.cols;
        v.count = uint64_t(n) * (lit.complex ? 2 : 1);
    }
    *rows = v.rows;
    *cols = v.cols;
    *cursor += c - *cursor;
    return 1;
}

// The cursor must stand on the opening quote, which is skipped unchecked. room includes the
// terminator and must be at least 1: a room of 4 takes three characters.
int read_quoted_string_item(cpd* cp, char** cursor, int64_t* length, char* dest, int64_t room,
                            uint32_t file_id, uint32_t line) {
    const char* p = *cursor + 1;
    int64_t n = 0;
    while (*p && *p != '"') {
        char ch;
        // Decoding the pair here keeps an escaped quote from ending the loop. A backslash at the
        // very end of the text is taken as a plain character, and the missing quote is then
        // reported.
        if (*p == '\\' && p[1])
            ch = char(decode_escape_sequence(&p));
        else
            ch = *p++;
        if (n + 1 >= room) return post(cp, ERR_CONSTANT_TOO_LARGE, *cursor, file_id, line);
        dest[n++] = ch;
    }
    if (*p != '"') return post(cp, ERR_STRING_NOT_CLOSED, nullptr, file_id, line);
    dest[n] = 0;
    *length = n;
    *cursor += (p + 1) - *cursor;
    return 1;
}

// Succeeds with length 0 and an unmoved cursor when it already stands on a delimiter, so a looping
// caller must step over delimiters itself.
int read_bare_string_item(cpd* cp, char** cursor, int64_t* length, char* dest, int64_t room,
                          uint32_t file_id, uint32_t line) {
    char* p = *cursor;
    int64_t n = 0;
    while (*p && *p != ' ' && *p != '"' && *p != ',' && *p != '}') {
        if (n + 1 >= room) return post(cp, ERR_CONSTANT_TOO_LARGE, *cursor, file_id, line);
        dest[n++] = char(std::toupper(static_cast<unsigned char>(*p++)));
    }
    dest[n] = 0;
    *length = n;
    *cursor = p;
    return 1;
}

int parse_string_array_constant(cpd* cp, char** cursor, GlobalSymbolRecord* target, char* work,
                                int64_t capacity, int64_t* rows, int64_t* cols, uint32_t file_id,
                                uint32_t line) {
    BraceLiteral lit;
    const char* c = *cursor;
    const bool braced = **cursor == '{';
    // Rows declared without columns mean a single column.
    const int64_t shape_cols = *cols > 0 ? *cols : 1;
    // Dividing the capacity avoids the overflow that multiplying a huge row count could cause.
    // With 1700 bytes and 2 columns, 1700 / 17 / 2 allows 50 rows.
    int err;
    // Each element of a declared shape takes a 16-byte table entry and at
    // least its text's terminator.
    if (*rows > 0 && *rows > capacity / 17 / shape_cols)
        err = ERR_CONSTANT_TOO_LARGE;
    else if (braced && *rows > 0)
        err = read_shaped_brace_strings(&c, *rows, shape_cols, &lit);
    else
        err = braced ? read_brace_literal(&c, capacity, &lit, true, cp->ws)
                     : read_string_list(&c, &lit);
    // An empty list becomes one empty text and so ends up as a STRING of one byte.
    if (err == 0 && lit.empty) {
        lit.texts = {""};
        lit.rows = lit.cols = 1;
    }
    if (err == 0 && *rows > 0 && !braced) err = shape_string_list(&lit, *rows, shape_cols);
    if (err) return post(cp, err > 0 ? err : 8, err > 0 ? nullptr : *cursor, file_id, line);
    size_t n = lit.texts.size();
    int64_t need = 0;
    for (const auto& t : lit.texts) need += int64_t(t.size()) + 1;
    ValueDescriptor& v = target->value;
    // Saved now because the assignments to v.type below overwrite the whole word.
    uint32_t keep = v.type & tw::KEEP_BIT7;
    // A single text is stored without a table, and cols is its byte length with the terminator:
    // "abc" gives cols 4 and count (4 + 7) / 8 = 1.
    if (n == 1) {
        if (need > capacity) return post(cp, ERR_CONSTANT_TOO_LARGE, nullptr, file_id, line);
        std::memcpy(work, lit.texts[0].c_str(), size_t(need));
        v.type = STRING | keep;
        v.rows = 1;
        v.cols = need;
        v.count = uint64_t(need + 7) / 8;
        target->kind = STRING;
    } else {
        if (int64_t(n) * 16 + need > capacity)
            return post(cp, ERR_CONSTANT_TOO_LARGE, nullptr, file_id, line);
        uint64_t off = 0;
        // Offsets in the table count from here, not from work. For "ab" and "c" the entries are
        // (0, 3) and (3, 2), and count is (32 + 5 + 7) / 8 = 5 words.
        char* texts = work + n * 16;
        for (size_t i = 0; i < n; ++i) {
            uint64_t size = lit.texts[i].size() + 1;
            std::memcpy(work + i * 16, &off, 8);
            std::memcpy(work + i * 16 + 8, &size, 8);
            std::memcpy(texts + off, lit.texts[i].c_str(), size);
            off += size;
        }
        v.type = STRARRAY | keep;
        v.rows = lit.rows;
        v.cols = lit.cols;
        v.count = (uint64_t(n) * 16 + off + 7) / 8;
        target->kind = STRARRAY;
    }
    *rows = v.rows;
    *cols = v.cols;
    *cursor += c - *cursor;
    return 1;
}

// Both records point to the same block afterwards and the source is left unchanged, so that block
// must outlive the target's use of it. The target must not already own the source's block, since
// it is freed first. The target's kind is not touched.
int move_constant_value(GlobalSymbolRecord* target, GlobalSymbolRecord* source) {
    ValueDescriptor& t = target->value;
    const ValueDescriptor& s = source->value;
    // Must run before t.data and t.type are overwritten, as it needs the old pointer and the old
    // ownership bits.
    if ((t.type & tw::NOT_OWNED) != tw::NOT_OWNED) std::free(t.data);
    t.data = s.data;
    t.rows = s.rows;
    t.cols = s.cols;
    t.count = s.count;
    t.type = (s.type & (tw::TYPE_MASK | tw::COMPLEX | tw::EMPTY)) | tw::BORROWED;
    return 1;
}

// On failure neither *cursor nor *array is changed; on success the caller must free the array.
// "[3, 4]" returns 2 with 3.0 and 4.0. The sizes are not checked for sign or fraction.
int read_array_dims(char** cursor, double** array) {
    char* p = *cursor;
    if (*p != '[') return -1;
    int capacity = 10, n = 0;
    double* dims = static_cast<double*>(std::malloc(sizeof(double) * size_t(capacity)));
    if (!dims) return -1;
    ++p;
    while (true) {
        p = skip_blanks(p);
        char* end;
        double v = std::strtod(p, &end);
        // No number was read, which rejects "[]" as well as a trailing comma such as "[3,]".
        if (end == p) {
            std::free(dims);
            return -1;
        }
        if (n == capacity) {
            capacity *= 2;
            // Kept in a separate pointer because a failed realloc leaves the old block allocated,
            // and it still has to be freed.
            auto* grown =
                static_cast<double*>(std::realloc(dims, sizeof(double) * size_t(capacity)));
            if (!grown) {
                std::free(dims);
                return -1;
            }
            dims = grown;
        }
        dims[n++] = v;
        p = skip_blanks(end);
        if (*p == ']') break;
        if (*p != ',') {
            std::free(dims);
            return -1;
        }
        ++p;
    }
    *array = dims;
    *cursor = p + 1;
    return n;
}
