// Constant declarations (let, matrix, string, sparse matrix, and assignments
// whose right side is a brace list): the constant is parsed at compile time
// and stored behind the statement's opcode as an inline constant block.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler.h"
#include "compiler/proctab.h"
#include "compiler/sgcompil.h"
#include "compiler/sgctran2.h"
#include "compiler/sgctrans_const.h"
#include "compiler/sgctrans_declare.h"
#include "compiler/sgcompil_auto.h"
#include "compiler/sgctrans_external.h"
#include "compiler/literals.h"
#include "errors.h"
#include "globals.h"
#include "library.h"
#include "name_tables.h"
#include "strucsup.h"

namespace {

// The inline constant block header.
struct ConstantBlockHeader {
    int64_t rows;
    int64_t cols;
    uint32_t complex;
    uint32_t empty;
    uint32_t type;
    uint32_t unused;
    int64_t words;
};
static_assert(sizeof(ConstantBlockHeader) == 40, "the inline constant header is 40 bytes");

struct Declared {
    uint32_t type;
    int code;
};

int post(cpd* cp, int number, const char* near, uint32_t file_id, uint32_t line) {
    return compiler_post_error(cp, number, near, file_id, line);
}

bool is_stringish(uint32_t t) {
    return t == STRING || t == STRARRAY;
}

void put_words(std::vector<uint64_t>& data, const std::vector<char>& bytes) {
    size_t n = (bytes.size() + 7) / 8;
    size_t at = data.size();
    data.resize(at + n, 0);
    std::memcpy(data.data() + at, bytes.data(), bytes.size());
}

void string_block(const std::vector<std::string>& texts, int64_t rows, int64_t cols,
                  ConstantBlockHeader* h, std::vector<uint64_t>& data) {
    std::vector<char> bytes;
    if (texts.size() == 1) {
        bytes.assign(texts[0].begin(), texts[0].end());
        bytes.push_back(0);
        h->type = STRING;
        h->rows = 1;
        h->cols = int64_t(texts[0].size() + 1);
    } else {
        size_t n = texts.size();
        bytes.resize(n * 16);
        uint64_t off = 0;
        for (size_t i = 0; i < n; ++i) {
            uint64_t size = texts[i].size() + 1;
            std::memcpy(&bytes[i * 16], &off, 8);
            std::memcpy(&bytes[i * 16 + 8], &size, 8);
            bytes.insert(bytes.end(), texts[i].begin(), texts[i].end());
            bytes.push_back(0);
            off += size;
        }
        h->type = STRARRAY;
        h->rows = rows;
        h->cols = cols;
    }
    put_words(data, bytes);
}

// "[n1, n2, ...]": the sizes of an array's dimensions.
bool read_dimension_list(char** cursor, std::vector<double>* dims) {
    char* p = *cursor;
    if (*p != '[') return false;
    ++p;
    while (true) {
        p = skip_blanks(p);
        char* end;
        long long v = std::strtoll(p, &end, 10);
        if (end == p || v < 0 || v > DEFAULT_MAXDECLET) return false;
        dims->push_back(double(v));
        p = skip_blanks(end);
        if (*p == ']') break;
        if (*p != ',') return false;
        ++p;
    }
    *cursor = p + 1;
    return true;
}

} // namespace

const char* value_type_word(uint32_t type) {
    switch (type) {
    case MAT:
        return "matrix";
    case STRING:
        return "string";
    case STRARRAY:
        return "string array";
    case ARRAY:
        return "array";
    case SPARSEMAT:
        return "sparse matrix";
    default:
        return nullptr;
    }
}

const char* symbol_type_word(uint32_t type) {
    switch (type) {
    case PROC:
        return "procedure";
    case FUN:
        return "function";
    case KEYWORD:
        return "keyword";
    default:
        return value_type_word(type);
    }
}

int read_matrix_dims(char** cursor, int64_t* rows, int64_t* cols) {
    *rows = *cols = 0;
    char* p = *cursor;
    if (*p != '[') return 1;
    char* end;
    p = skip_blanks(p + 1);
    long long r = std::strtoll(p, &end, 10);
    if (end == p || r < 0) return 0;
    p = skip_blanks(end);
    long long c = 1;
    if (*p == ',') {
        p = skip_blanks(p + 1);
        c = std::strtoll(p, &end, 10);
        if (end == p || c < 0) return 0;
        p = skip_blanks(end);
    }
    if (*p != ']') return 0;
    *rows = r;
    *cols = c;
    *cursor = p + 1;
    return 1;
}

// Escape pairs inside strings (\" and \\) do not end them; outside a string a
// backslash pair is passed over and \" opens a string at the quote.
void upcase_outside_quotes(char* text) {
    bool in_string = false;
    for (char* p = text; *p; ++p) {
        if (in_string) {
            if (*p == '\\' && (p[1] == '"' || p[1] == '\\'))
                ++p;
            else if (*p == '"')
                in_string = false;
        } else if (*p == '\\' && p[1] == '\\') {
            ++p;
        } else if (*p == '\\' && p[1] == '"') {
            ++p;
            in_string = true;
        } else if (*p == '"') {
            in_string = true;
        } else {
            *p = char(std::toupper(static_cast<unsigned char>(*p)));
        }
    }
}

int compile_declaration(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                        uint32_t line) {
    char* p = skip_blanks(*cursor);
    Declared d{MAT, opcode};
    if (opcode == LET) {
        if (starts_with_nocase(p, "MATRIX "))
            p += 7;
        else if (starts_with_nocase(p, "ARRAY ")) {
            d.type = ARRAY;
            p += 6;
        } else if (starts_with_nocase(p, "STRING ")) {
            d.type = STRARRAY;
            p += 7;
        } else if (starts_with_nocase(p, "SPARSE MATRIX ")) {
            d = {SPARSEMAT, SPARSEMATLET};
            p += 14;
        } else if (starts_with_nocase(p, "PROC ") || starts_with_nocase(p, "FN ") ||
                   starts_with_nocase(p, "KEYWORD ")) {
            return post(cp, ERR_SYNTAX, p, file_id, line);
        }
    } else if (opcode == STRINGLET) {
        d.type = STRARRAY;
    } else if (opcode == SPARSEMATLET) {
        // Inside a procedure the names become sparse locals; nothing is
        // compiled.
        if (cp->proc_open && cp->locals) {
            *cursor = p;
            return compile_sparse_declaration(cp, cursor, file_id, line);
        }
        if (!starts_with_nocase(p, "MATRIX ")) return post(cp, ERR_SYNTAX, p, file_id, line);
        p += 7;
        d.type = SPARSEMAT;
        // A list of names declares each of them as a declaration of that name
        // alone would.
        const char* eq = std::strchr(p, '=');
        const char* comma = std::strchr(p, ',');
        if (comma && (!eq || comma < eq)) {
            for (char* name = p;;) {
                char* end = std::strchr(name, ',');
                if (skip_blanks(name) == end || !*skip_blanks(name))
                    return post(cp, ERR_SYNTAX, name, file_id, line);
                std::string one =
                    "MATRIX " + std::string(name, end ? size_t(end - name) : std::strlen(name));
                char* text = one.data();
                const int r = compile_declaration(cp, &text, pos, opcode, file_id, line);
                if (r != 1) return r;
                if (!end) break;
                name = end + 1;
            }
            *cursor = p + std::strlen(p);
            return 1;
        }
    }
    p = skip_blanks(p);
    if (!*p) return post(cp, ERR_SYNTAX, *cursor, file_id, line);
    char name[33];
    if (!compiler_read_name(cp, &p, name, 32, file_id, line)) {
        if (name_error_posted(cp)) return 0;
        return post(cp, ERR_SYNTAX, p, file_id, line);
    }
    if (find_intrinsic(name) >= 0 || find_statement_keyword(name) >= 0)
        return post(cp, ERR_RESERVED_WORD, loop_counter_shown(cp, name, p).c_str(), file_id, line);

    // A member of a structure variable, or of the structure a pointer points
    // to, as the target: its path is compiled first, as the target operand.
    // The paths are those of expressions: ".", "[" (an element, of the
    // structure or of the one a pointer points to) and, after a pointer, "->".
    bool member = false;
    const bool arrow = p[0] == '-' && p[1] == '>';
    const bool path_follows = *p == '.' || *p == '[' || arrow;
    const auto errors_before = cp->errors;
    auto path_of = [&](uint32_t kind) { return kind == PGSTRUCT || (kind == GSTRUCT && !arrow); };
    if (path_follows && cp->proc_open && cp->locals) {
        uint32_t kind = 0;
        int32_t sidx = -1;
        uint64_t slot =
            local_symbol_lookup(cp, cp->locals, name, LOCAL_ASSIGN, &kind, &sidx, file_id, line);
        if (slot != LOCAL_NOT_FOUND && path_of(kind)) {
            uint32_t leaf = 0;
            int r = kind == PGSTRUCT
                        ? compile_local_struct_ptr_ref(cp, &p, pos, slot, sidx, &leaf, name, 1,
                                                       cp->proc_open, line, file_id)
                        : compile_local_struct_ref(cp, &p, pos, slot, sidx, &leaf, name, 1,
                                                   cp->proc_open, line, file_id);
            // 1: the path's own error is posted (a member of another type);
            // with none posted the name has no structure definition.
            if (r == 1)
                return cp->errors != errors_before
                           ? 0
                           : post(cp, ERR_UNDEFINED_SYMBOL, name, file_id, line);
            if (r == 2) return -1;
            member = true;
        }
    }
    GlobalSymbolRecord* rec = nullptr;
    int64_t off = -1;
    uint32_t current = d.type;
    // Inside a procedure a local of the name is the target; any other name
    // must be a global that exists already.
    uint64_t local_slot = LOCAL_NOT_FOUND;
    if (!member && cp->proc_open && cp->locals) {
        uint32_t kind = 0;
        int32_t sidx = -1;
        local_slot =
            local_symbol_lookup(cp, cp->locals, name, LOCAL_ASSIGN, &kind, &sidx, file_id, line);
        if (local_slot != LOCAL_NOT_FOUND) {
            // A local holds no value while it compiles: a matrix local may
            // still be declared a string array, as an empty global may.
            const bool compatible = kind == 0 || kind == d.type || kind == SCALAR ||
                                    (is_stringish(kind) && is_stringish(d.type)) ||
                                    (kind == MAT && is_stringish(d.type));
            if (!compatible) return report_redefinition(cp, name, kind, d.type, file_id, line);
        }
    }
    const bool local = local_slot != LOCAL_NOT_FOUND;
    if (!member && !local) {
        GlobalCompileState gs = compile_global_state(cp);
        const int mode = cp->proc_open ? GLOBAL_FIND_ONLY : GLOBAL_FIND_OR_CREATE;
        off = compile_global_symbol(&gs, name, mode, 0, file_id, line);
        // Inside a procedure a global that an active library lists with the
        // declared kind (a string for a string array) is created here and its
        // file compiled later.
        if (off < 0 && cp->proc_open && !cp->status && cp->ws && cp->ws->autoload) {
            const int listed = library_symbol_file(cp, name, nullptr, nullptr);
            if (listed > 0 && (uint32_t(listed) == d.type ||
                               (d.type == STRARRAY && uint32_t(listed) == STRING))) {
                off = compile_global_symbol(&gs, name, GLOBAL_FIND_OR_CREATE, 0, file_id, line);
                GlobalSymbolRecord* created =
                    off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
                if (created && library_fallback_symbol(cp, created, name, file_id, line) < 0)
                    return cp->status ? -1 : 0;
            }
        }
        if (off < 0 && cp->proc_open && !cp->status)
            return post(cp, ERR_UNDEFINED_SYMBOL, name, file_id, line);
        if (off < 0) return cp->status ? -1 : 0;
        rec = global_symbol_record(cp->ws, off);
        if (!rec) return post(cp, ERR_UNDEFINED_SYMBOL, name, file_id, line);
        current = rec->kind;
        if (path_follows && path_of(current)) {
            if (cp->no_global_assign) return post(cp, ERR_GLOBAL_ASSIGNMENT, name, file_id, line);
            uint32_t leaf = 0;
            int r = current == PGSTRUCT
                        ? compile_global_struct_ptr_ref(cp, &p, pos, uint64_t(off), &leaf, name, 1,
                                                        cp->proc_open, line, file_id)
                        : compile_global_struct_ref(cp, &p, pos, uint64_t(off), &leaf, name, 1,
                                                    cp->proc_open, line, file_id);
            // 1: the path's own error is posted (a member of another type);
            // with none posted the name has no structure definition.
            if (r == 1)
                return cp->errors != errors_before
                           ? 0
                           : post(cp, ERR_UNDEFINED_SYMBOL, name, file_id, line);
            if (r == 2) return -1;
            member = true;
            current = d.type;
        }
    }
    // The empty matrix `{}` is a 1 x 1 block flagged empty: it holds no value
    // either, so a string declaration may retype it.
    bool value_empty =
        !rec || rec->value.rows == 0 || rec->value.cols == 0 || (rec->value.type & tw::EMPTY) != 0;
    bool mat_and_string =
        (current == MAT && is_stringish(d.type)) || (is_stringish(current) && d.type == MAT);
    // A global that never held a value takes any declared type.
    bool fresh = current == MAT && value_empty && (!rec || rec->value.data == nullptr);
    bool accepted = current == d.type || current == SCALAR || fresh ||
                    (is_stringish(current) && is_stringish(d.type)) ||
                    (mat_and_string && value_empty);
    if (!accepted) return report_redefinition(cp, name, current, d.type, file_id, line);
    if (!member && !local && cp->no_global_assign)
        return post(cp, ERR_GLOBAL_ASSIGNMENT, name, file_id, line);

    // The rest of the statement in capitals outside quotes (the name keeps
    // its letters as written): bare words of the initialiser are stored in
    // upper case.
    upcase_outside_quotes(p);

    // Dimensions and initialiser.
    int64_t rows = 0, cols = 0;
    bool has_dims = false;
    std::vector<double> dims;
    if (*p == '[') {
        if (d.type == ARRAY) {
            if (!read_dimension_list(&p, &dims)) return post(cp, ERR_SYNTAX, p, file_id, line);
            rows = 1;
            for (double v : dims) rows *= int64_t(v);
            cols = 1;
        } else if (!read_matrix_dims(&p, &rows, &cols)) {
            return post(cp, ERR_SYNTAX, p, file_id, line);
        }
        has_dims = true;
    }
    p = skip_blanks(p);
    bool init = false;
    if (*p == '=') {
        init = true;
        ++p;
    } else if (p[0] == '$' && p[1] == '=') {
        init = true;
        p += 2;
    }
    p = skip_blanks(p);
    if (*p == '!' || *p == '?') return post(cp, ERR_SYNTAX, p, file_id, line);
    if (!init && *p == '{') return post(cp, ERR_SYNTAX, p, file_id, line);

    ConstantBlockHeader h{};
    std::vector<uint64_t> data;
    BraceLiteral lit;
    const char* q = p;
    if (d.type == SPARSEMAT) {
        if (init) return post(cp, ERR_NOT_IMPLEMENTED, *cursor, file_id, line);
        h = {1, 1, 0, 0, SPARSEMAT, 0, 1};
        data.push_back(0);
    } else if (init) {
        int err;
        bool braced = *q == '{';
        // With the `policy_string_literal_type` setting a matrix declared
        // from a brace list holding a quoted text becomes a string array.
        if (braced && d.type == MAT && cp->ws && (cp->ws->policy_word & 16)) {
            const char* close = std::strchr(q, '}');
            const char* quote = std::strchr(q, '"');
            if (quote && close && quote < close) d.type = STRARRAY;
        }
        bool strings = d.type == STRARRAY;
        const bool shaped = strings && has_dims && rows > 0;
        const int64_t shape_cols = cols > 0 ? cols : 1;
        // A string constant is built in room for the statement's text and
        // 32 KiB more; each element of a shape takes a 16-byte table entry
        // and at least its terminator there.
        const int64_t room = int64_t(std::strlen(q)) + 32768;
        if (shaped && rows > room / 17 / shape_cols) {
            err = ERR_CONSTANT_TOO_LARGE;
        } else if (braced && shaped) {
            err = read_shaped_brace_strings(&q, rows, shape_cols, &lit);
        } else if (braced) {
            err = read_brace_literal(&q, literal_capacity(cp), &lit, strings, cp->ws, strings);
            if (err == 0 && !strings && lit.strings) err = ERR_SYNTAX;
            if (err == 0 && has_dims) {
                if (!lit.empty && cols && lit.cols != cols)
                    err = ERR_COLUMNS_MISMATCH;
                else if (!lit.empty && rows && lit.rows != rows)
                    err = ERR_ROWS_MISMATCH;
            }
        } else if (shaped) {
            // The shape's items, one filling them all; text after them is
            // left over.
            err = read_string_list(&q, &lit, rows * shape_cols);
            if (err == 0) err = shape_string_list(&lit, rows, shape_cols);
        } else if (strings) {
            err = read_string_list(&q, &lit);
        } else {
            err = read_number_list(&q, rows, cols, &lit, cp->ws);
        }
        if (err == 0 && strings && !lit.strings && !lit.empty) {
            // A numeric list for a string declaration: the items are words.
            lit = BraceLiteral{};
            q = p;
            err = read_string_list(&q, &lit);
        }
        // A malformed list has no message of its own; it is a syntax error
        // at the initialiser.
        if (err == -1) err = ERR_SYNTAX;
        if (err) return post(cp, err, err == ERR_SYNTAX ? p : nullptr, file_id, line);
        if (strings) {
            if (lit.empty) lit.texts = {""};
            string_block(lit.texts, lit.rows, lit.cols, &h, data);
        } else if (d.type == ARRAY) {
            size_t n = lit.empty ? 0 : lit.re.size();
            if (dims.empty()) dims.push_back(lit.empty ? 1.0 : double(n));
            h = {int64_t(dims.size()), 1, 0, lit.empty ? 1u : 0u, ARRAY, 0, 0};
            for (double v : dims) {
                uint64_t b;
                std::memcpy(&b, &v, 8);
                data.push_back(b);
            }
            for (size_t i = 0; i < n; ++i) {
                uint64_t b;
                std::memcpy(&b, &lit.re[i], 8);
                data.push_back(b);
            }
        } else {
            h = {lit.rows, lit.cols, lit.complex ? 1u : 0u, lit.empty ? 1u : 0u, MAT, 0, 0};
            if (lit.empty) {
                data.push_back(MISSING_DEFAULT_BITS);
            } else {
                for (const std::vector<double>* half : {&lit.re, &lit.im}) {
                    if (half == &lit.im && !lit.complex) break;
                    for (double v : *half) {
                        uint64_t b;
                        std::memcpy(&b, &v, 8);
                        data.push_back(b);
                    }
                }
            }
        }
    } else {
        int64_t r = has_dims ? rows : 1, c = has_dims ? cols : 1;
        if (d.type == STRARRAY) {
            if (r * c == 1) {
                string_block({""}, 1, 1, &h, data);
            } else {
                if (r * c > literal_capacity(cp))
                    return post(cp, ERR_CONSTANT_TOO_LARGE, nullptr, file_id, line);
                // Empty elements: offset i and size 1, each text a single NUL.
                std::vector<char> bytes(size_t(r * c) * 17, 0);
                for (int64_t i = 0; i < r * c; ++i) {
                    uint64_t off_i = uint64_t(i), size = 1;
                    std::memcpy(&bytes[size_t(i) * 16], &off_i, 8);
                    std::memcpy(&bytes[size_t(i) * 16 + 8], &size, 8);
                }
                put_words(data, bytes);
                h = {r, c, 0, 0, STRARRAY, 0, 0};
            }
        } else {
            if (r * c > literal_capacity(cp))
                return post(cp, ERR_CONSTANT_TOO_LARGE, nullptr, file_id, line);
            if (d.type == ARRAY) {
                if (dims.empty()) dims.push_back(1.0);
                h = {int64_t(dims.size()), 1, 0, 0, ARRAY, 0, 0};
                for (double v : dims) {
                    uint64_t b;
                    std::memcpy(&b, &v, 8);
                    data.push_back(b);
                }
                data.resize(data.size() + size_t(r * c), 0);
            } else {
                h = {r, c, 0, 0, MAT, 0, 0};
                data.assign(size_t(r * c), 0);
            }
        }
    }
    h.words = int64_t(data.size());

    // Emit: target operand, statement code, header and data, ASSIGN.
    uint32_t target_type = h.type == STRING ? uint32_t(STRARRAY) : d.type;
    if (is_stringish(d.type)) target_type = STRARRAY;
    char* at = program_buffer_grow(cp, *pos, int64_t(data.size()) * 8 + 96);
    if (!at) return -1;
    *pos = at;
    if (local) target_type = d.type == MAT ? uint32_t(LMAT) : uint32_t(LSTRARRAY);
    const uint64_t target_at = local ? local_slot : uint64_t(off);
    if ((!member &&
         emit_operand(cp, pos, nullptr, name, 1, target_at, target_type, file_id, line)) ||
        emit_code_word(cp, pos, uint32_t(d.code)))
        return -1;
    if (!code_aligned8(*pos)) {
        std::memset(*pos, 0, 4);
        *pos += 4;
    }
    std::memcpy(*pos, &h, sizeof(h));
    *pos += sizeof(h);
    if (!data.empty()) std::memcpy(*pos, data.data(), data.size() * 8);
    *pos += data.size() * 8;
    if (emit_code_word(cp, pos, ASSIGN)) return -1;
    if (rec && !member && current != d.type) {
        if (mat_and_string) drop_empty_value(cp, rec);
        rec->kind = uint16_t(h.type == STRING ? STRING : d.type);
    }
    q = skip_blanks(const_cast<char*>(q));
    if (*q) return post(cp, ERR_SYNTAX, q, file_id, line);
    *cursor = const_cast<char*>(q);
    return 1;
}
