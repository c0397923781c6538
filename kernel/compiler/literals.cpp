// Braced constant lists and their code-word forms.
#include "compiler/literals.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "compiler.h"
#include "compiler/saveload_numscan.h"
#include "compiler/sgcompil.h"
#include "error_numbers.h"
#include "text_util.h"

namespace {

// Reads constant lists from text into a BraceLiteral and writes such lists as code words. Numbers
// go to re and im, which grow together, and strings to texts, both row by row. The readers work on
// a local pointer and move the caller's cursor only on success, though the BraceLiteral may
// already hold items when one fails. compile_brace_literal joins the two halves: it reads the
// braces, grows the program buffer, then emits opcode, shape and data in the order in which
// list_program reads them.
const char* skip_sp(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// A quoted item (escapes decoded) or a bare word, upper-cased.
const char* read_string_item(const char* p, std::string* out, int* error) {
    out->clear();
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') {
            if (*p == '\\' && p[1]) {
                out->push_back(char(decode_escape_sequence(&p)));
            } else {
                out->push_back(*p++);
            }
        }
        if (*p != '"') {
            *error = ERR_STRING_NOT_CLOSED;
            return nullptr;
        }
        return p + 1;
    }
    while (*p && *p != ' ' && *p != '"' && *p != ',' && *p != '}') {
        out->push_back(char(std::toupper(static_cast<unsigned char>(*p))));
        ++p;
    }
    return p;
}

} // namespace

int read_brace_literal(const char** cursor, int64_t capacity, BraceLiteral* out, bool strings,
                       WorkspaceInfo* ws, bool quoted_strings) {
    const char* p = *cursor;
    if (*p != '{') return -1;
    // First pass: find the closing brace and learn whether an item is quoted. The kind has to be
    // known before the first item is read, since by default one quoted item makes the whole list
    // strings: {1 "a"} gives the texts 1 and a.
    const char* close = p + 1;
    bool in_string = false;
    for (; *close; ++close) {
        // Inside a string a backslash escapes the next character, an escaped
        // backslash included ("a\\" ends at its second quote).
        if (in_string && *close == '\\' && close[1]) {
            ++close;
            continue;
        }
        // Tracks quotes so that a brace inside a text, as in {"a}b"}, does not end the list.
        if (*close == '"') in_string = !in_string;
        if (*close == '"' && quoted_strings) out->strings = true;
        if (!in_string && *close == '}') break;
    }
    if (*close != '}') return ERR_MISSING_RIGHT_BRACE;
    if (strings) out->strings = true;
    p = skip_sp(p + 1);
    if (*p == '}') {
        // No element is stored although the shape says 1 x 1, so empty has to be tested before one
        // is read.
        out->rows = out->cols = 1;
        out->empty = true;
        *cursor = p + 1;
        return 0;
    }
    int64_t row_items = 0;
    while (true) {
        p = skip_sp(p);
        // A comma ends a row and the brace ends the last one. In {1 2,3 4} the first row sets cols
        // to 2 and the second has to match; {1 2,3} and the empty row in {1,,2} give -1. This
        // relies on cols being 0 on entry.
        if (*p == '}' || *p == ',') {
            if (row_items == 0) return -1;
            if (out->cols == 0)
                out->cols = row_items;
            else if (row_items != out->cols)
                return -1;
            ++out->rows;
            row_items = 0;
            if (*p == '}') break;
            ++p;
            continue;
        }
        if (!*p) return ERR_MISSING_RIGHT_BRACE;
        if (out->strings) {
            std::string item;
            int error = 0;
            const char* q = read_string_item(p, &item, &error);
            if (!q) return error;
            if (q == p) return -1;
            out->texts.push_back(item);
            p = q;
        } else {
            double re = 0, im = 0;
            int cm = 0;
            const char* q = scan_numeric_literal(ws, p, &re, &im, &cm);
            if (!q || q == p) return -1;
            // A bare word is character data that ends at the closing brace
            // too, as the list's items do ({abc def}).
            if (!cm && (std::isalpha(static_cast<unsigned char>(*p)) || *p == '_')) {
                // The scan may have run over the closing brace, so q is pulled back to it and the
                // value is rebuilt from the word alone: its first eight bytes at most,
                // zero-filled, taken as the bits of a double.
                if (const void* brace = std::memchr(p, '}', size_t(q - p))) {
                    q = static_cast<const char*>(brace);
                    const size_t word = std::strcspn(p, " \t,}@");
                    char bytes[8] = {};
                    std::memcpy(bytes, p, word < 8 ? word : 8);
                    std::memcpy(&re, bytes, 8);
                }
            }
            if (int64_t(out->re.size()) >= capacity) return ERR_INITIALIZER_TOO_LARGE;
            out->re.push_back(re);
            // Real items store a zero here, which keeps im in step with re if a later item turns
            // the list complex.
            out->im.push_back(cm ? im : 0.0);
            if (cm) out->complex = true;
            p = q;
        }
        ++row_items;
    }
    *cursor = p + 1;
    return 0;
}

int read_shaped_brace_strings(const char** cursor, int64_t rows, int64_t cols, BraceLiteral* out) {
    const char* p = *cursor;
    if (*p != '{') return -1;
    ++p;
    out->strings = true;
    if (*skip_sp(p) == '}') {
        // Empty braces: the empty text in every element.
        out->texts.assign(size_t(rows * cols), std::string());
        out->rows = rows;
        out->cols = cols;
        *cursor = skip_sp(p) + 1;
        return 0;
    }
    for (int64_t r = 0; r < rows; ++r) {
        for (int64_t c = 0; c < cols; ++c) {
            p = skip_sp(p);
            if (!*p) return ERR_END_OF_STATEMENT;
            if (*p == '}') return ERR_NOT_ENOUGH_DATA;
            // A row that ends before it has the shape's columns.
            if (*p == ',') return -1;
            std::string item;
            int error = 0;
            const char* q = read_string_item(p, &item, &error);
            if (!q) return error;
            out->texts.push_back(std::move(item));
            p = q;
        }
        p = skip_sp(p);
        // No comma is expected behind the last row, so what follows is judged after the loop: {a
        // b} read as 1 x 1 stops at b with ERR_TOO_MANY_DATA.
        if (r + 1 == rows) break;
        if (!*p) return ERR_END_OF_STATEMENT;
        if (*p == '}') return ERR_NOT_ENOUGH_DATA;
        // A row with more items than the shape's columns.
        if (*p != ',') return -1;
        ++p;
    }
    if (!*p) return ERR_MISSING_RIGHT_BRACE;
    if (*p != '}') return ERR_TOO_MANY_DATA;
    out->rows = rows;
    out->cols = cols;
    *cursor = p + 1;
    return 0;
}

// Numbers without braces: a column, or the declared shape.
int read_number_list(const char** cursor, int64_t rows, int64_t cols, BraceLiteral* out,
                     WorkspaceInfo* ws) {
    const char* p = *cursor;
    // A declared shape without columns counts as one column; -1 means that no shape was declared
    // and the list runs on.
    int64_t want = rows > 0 ? rows * (cols > 0 ? cols : 1) : -1;
    while (true) {
        p = skip_blanks_and_commas(const_cast<char*>(p));
        if (!*p) break;
        double re = 0, im = 0;
        int cm = 0;
        const char* q = scan_numeric_literal(ws, p, &re, &im, &cm);
        if (!q || q == p) break;
        if (int64_t(out->re.size()) >= DEFAULT_MAXDECLET) return ERR_CONSTANT_TOO_LARGE;
        out->re.push_back(re);
        out->im.push_back(cm ? im : 0.0);
        if (cm) out->complex = true;
        p = q;
        if (want > 0 && int64_t(out->re.size()) == want) break;
    }
    if (out->re.empty()) return -1;
    if (want > 0) {
        if (out->re.size() == 1) {
            // The loop counted numbers read, not elements filled, so the limit is tested again:
            // one number for a 2 x 3 shape becomes six.
            if (want > DEFAULT_MAXDECLET) return ERR_CONSTANT_TOO_LARGE;
            out->re.assign(size_t(want), out->re[0]);
            out->im.assign(size_t(want), out->im[0]);
        } else if (int64_t(out->re.size()) < want) {
            return ERR_NOT_ENOUGH_DATA;
        }
        out->rows = rows;
        out->cols = cols > 0 ? cols : 1;
    } else {
        out->rows = int64_t(out->re.size());
        out->cols = 1;
    }
    *cursor = p;
    return 0;
}

// Strings without braces: the items up to the end, a column.
int read_string_list(const char** cursor, BraceLiteral* out, int64_t limit) {
    const char* p = *cursor;
    // A limit of 0 or less means no limit. With one, the loop can stop right before a "}": reading
    // a} with limit 1 gives A, while without a limit the next turn meets the brace and returns -1.
    while (limit <= 0 || int64_t(out->texts.size()) < limit) {
        while (*p == ' ' || *p == ',') ++p;
        if (!*p) break;
        if (*p == '}') return -1;
        std::string item;
        if (*p == '"') {
            ++p;
            while (*p && *p != '"') {
                if (*p == '\\' && p[1])
                    item.push_back(char(decode_escape_sequence(&p)));
                else
                    item.push_back(*p++);
            }
            if (*p != '"') return ERR_STRING_NOT_CLOSED;
            ++p;
        } else {
            while (*p && *p != ' ' && *p != '"' && *p != ',' && *p != '}')
                item.push_back(char(std::toupper(static_cast<unsigned char>(*p++))));
        }
        out->texts.push_back(item);
    }
    if (out->texts.empty()) return -1;
    out->rows = int64_t(out->texts.size());
    out->cols = 1;
    out->strings = true;
    *cursor = p;
    return 0;
}

int shape_string_list(BraceLiteral* lit, int64_t rows, int64_t cols) {
    const int64_t want = rows * cols;
    const int64_t n = int64_t(lit->texts.size());
    // One text fills the shape, so a 2 x 2 shape gets four copies; otherwise the count has to
    // match exactly, and three texts are too few.
    if (n == 1 && want > 1)
        lit->texts.assign(size_t(want), lit->texts[0]);
    else if (n < want)
        return ERR_NOT_ENOUGH_DATA;
    else if (n > want)
        return ERR_TOO_MANY_DATA;
    lit->rows = rows;
    lit->cols = cols;
    return 0;
}

int emit_complex_scalar(cpd* cp, char** pos, double re, double im) {
    // Opcode, 1 row, 1 column and flag 2 for complex, then the aligned real part with the
    // imaginary part directly behind it. A nonzero result of an emitter ends the chain at once.
    if (emit_code_word(cp, pos, MATRIX_LITERAL) || emit_code_word(cp, pos, 1) ||
        emit_code_word(cp, pos, 1) || emit_code_word(cp, pos, 2) ||
        emit_aligned_double(cp, pos, re) || emit_raw_double(cp, pos, im))
        return -1;
    return 1;
}

int compile_brace_literal(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    BraceLiteral lit;
    const char* c = *cursor;
    int error = read_brace_literal(&c, literal_capacity(cp), &lit, false, cp->ws);
    if (error) {
        compiler_post_error(cp, error > 0 ? error : 8, *cursor, file_id, line);
        return 0;
    }
    if (lit.strings) {
        size_t n = lit.texts.size();
        std::vector<char> bytes;
        uint32_t type = n == 1 ? STRING : STRARRAY;
        if (n == 1) {
            bytes.assign(lit.texts[0].begin(), lit.texts[0].end());
            bytes.push_back(0);
        } else {
            bytes.resize(n * 16);
            uint64_t off = 0;
            for (size_t i = 0; i < n; ++i) {
                // The size counts the closing zero, and offsets count from the first text, not
                // from the start of the table.
                uint64_t size = lit.texts[i].size() + 1;
                std::memcpy(&bytes[i * 16], &off, 8);
                std::memcpy(&bytes[i * 16 + 8], &size, 8);
                bytes.insert(bytes.end(), lit.texts[i].begin(), lit.texts[i].end());
                bytes.push_back(0);
                off += size;
            }
        }
        // The stored length includes this padding, and list_program skips by that length: for ab
        // and c, 32 + 5 = 37 bytes become 40.
        bytes.resize((bytes.size() + 7) & ~size_t(7), 0);
        int64_t rows = n == 1 ? 1 : lit.rows;
        // A single text is shaped as one row of characters with the closing zero counted, so ab is
        // 1 x 3.
        int64_t cols = n == 1 ? int64_t(lit.texts[0].size() + 1) : lit.cols;
        // The 32 extra bytes cover the five words in front and a possible padding word, 24 bytes
        // together. *pos takes the returned position before anything is written.
        char* p = program_buffer_grow(cp, *pos, int64_t(bytes.size()) + 32);
        if (!p) return -1;
        *pos = p;
        if (emit_code_word(cp, pos, STRING_ARRAY_LITERAL) ||
            emit_code_word(cp, pos, uint32_t(rows)) || emit_code_word(cp, pos, uint32_t(cols)) ||
            emit_code_word(cp, pos, type) || emit_code_word(cp, pos, uint32_t(bytes.size())))
            return -1;
        if (!code_aligned8(*pos)) {
            std::memset(*pos, 0, 4);
            *pos += 4;
        }
        std::memcpy(*pos, bytes.data(), bytes.size());
        *pos += bytes.size();
    } else {
        uint32_t flags = (lit.empty ? 1u : 0u) | (lit.complex ? 2u : 0u);
        size_t count = lit.empty ? 0 : lit.re.size();
        // 16 bytes a number make room for both parts, even when the list is real.
        char* p = program_buffer_grow(cp, *pos, int64_t(count) * 16 + 32);
        if (!p) return -1;
        *pos = p;
        if (emit_code_word(cp, pos, MATRIX_LITERAL) ||
            emit_code_word(cp, pos, uint32_t(lit.rows)) ||
            emit_code_word(cp, pos, uint32_t(lit.cols)) || emit_code_word(cp, pos, flags))
            return -1;
        // Without numbers no padding word may be written either, because list_program does not
        // align for an empty literal.
        if (count) {
            if (!code_aligned8(*pos)) {
                std::memset(*pos, 0, 4);
                *pos += 4;
            }
            std::memcpy(*pos, lit.re.data(), count * 8);
            *pos += count * 8;
            if (lit.complex) {
                std::memcpy(*pos, lit.im.data(), count * 8);
                *pos += count * 8;
            }
        }
    }
    *cursor += c - *cursor;
    return 1;
}
