// The declare statement: gives globals their value while compiling, so that
// a library's globals exist with a default as soon as it is compiled. No code
// is emitted. The operators ?=, := and != (or =) say what happens to a
// global that already holds a value.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler.h"
#include "compiler/sgcompil.h"
#include "compiler/sgctran2.h"
#include "compiler/sgctrans_const.h"
#include "compiler/sgctrans_declare.h"
#include "compiler/sgctrans_external.h"
#include "compiler/sgctrans_init.h"
#include "compiler/literals.h"
#include "errors.h"
#include "error_text.h"
#include "globals.h"
#include "name_tables.h"
#include "source_files.h"
#include "strucsup.h"

namespace {

constexpr int MSG_NOT_REINITIALIZING = 351;
constexpr int MSG_REINITIALIZING = 352;

// What a declaration does to a global that already holds a value.
enum class Form { Replace, Keep, Refuse };

int post(cpd* cp, int number, const char* near, uint32_t file_id, uint32_t line) {
    return compiler_post_error(cp, number, near, file_id, line);
}

// The comma that ends the initialiser at p: the first one outside quotes and
// braces that is followed by a name (with optional dimensions) and an
// assignment operator. A list reader would otherwise take the next
// declaration's name as character data. Null when the initialiser runs to
// the end of the statement.
char* next_declarator_comma(char* p) {
    bool in_string = false;
    int depth = 0;
    for (; *p; ++p) {
        if (in_string) {
            if (*p == '\\' && p[1])
                ++p;
            else if (*p == '"')
                in_string = false;
            continue;
        }
        if (*p == '"') {
            in_string = true;
        } else if (*p == '{') {
            ++depth;
        } else if (*p == '}') {
            if (depth > 0) --depth;
        } else if (*p == ',' && depth == 0) {
            const char* q = skip_blanks(p + 1);
            if (!std::isalpha(static_cast<unsigned char>(*q)) && *q != '_') continue;
            while (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_') ++q;
            q = skip_blanks(q);
            if (*q == '[') {
                const char* close = std::strchr(q, ']');
                if (!close) continue;
                q = skip_blanks(close + 1);
            }
            if (*q == '?' || *q == ':' || *q == '!') ++q;
            if (*q == '=' && q[1] != '=') return p;
        }
    }
    return nullptr;
}

bool is_stringish(uint32_t t) {
    return t == STRING || t == STRARRAY;
}

bool is_data_kind(uint32_t t) {
    return t == MAT || t == STRING || t == STRARRAY || t == ARRAY;
}

bool has_value(const GlobalSymbolRecord* rec) {
    return (rec->value.type & tw::TYPE_MASK) == SCALAR ||
           (rec->value.rows != 0 && rec->value.cols != 0);
}

void warn_existing(cpd* cp, int message, const char* name, uint32_t file_id, uint32_t line) {
    if (!cp->ws || !cp->ws->declare_warn) return;
    char file[1024] = "";
    if (cp->ws->source_files && file_id > 0 &&
        source_file_name(cp->ws->source_files, int(file_id), file) != 0)
        file[0] = 0;
    compile_errorf(cp->ws->error_log_path, ERROR_KIND_WARNING, "%s(%d) : %s '%s'\n", file,
                   int(line), error_text(message), name);
}

// The work buffer of constant lists: `capacity` doubles of real parts, then
// as many of imaginary parts (or 16 bytes per number of strings).
double* work_buffer(cpd* cp, int64_t* capacity) {
    *capacity = literal_capacity(cp);
    if (!cp->matlit_buffer || cp->matlit_capacity != *capacity) {
        std::free(cp->matlit_buffer);
        cp->matlit_buffer =
            static_cast<double*>(std::malloc(size_t(*capacity) * 2 * sizeof(double)));
        cp->matlit_capacity = cp->matlit_buffer ? int32_t(*capacity) : 0;
    }
    return cp->matlit_buffer;
}

// Takes the global to the declared type where the rules allow; false after
// the redefinition is reported.
bool settle_type(cpd* cp, GlobalSymbolRecord* rec, const char* name, uint32_t declared,
                 uint32_t file_id, uint32_t line) {
    const uint32_t current = rec->kind;
    if (current == SCALAR) {
        if (declared != MAT) {
            rec->value.data = nullptr;
            rec->value.rows = rec->value.cols = 0;
            rec->value.count = 0;
            rec->value.type = (rec->value.type & tw::KEEP_BIT7) | declared;
            rec->kind = uint16_t(declared);
        }
        return true;
    }
    if (current == declared || (is_stringish(current) && is_stringish(declared))) return true;
    const bool mixed = is_data_kind(current) && (current == MAT || declared == MAT);
    // The empty matrix `{}` (1 x 1, flagged empty) holds no value either.
    const bool empty =
        rec->value.rows == 0 || rec->value.cols == 0 || (rec->value.type & tw::EMPTY) != 0;
    if (mixed && empty) {
        // An empty value holds nothing to keep: the retyped global has no
        // value, so no block of the old type stays under the new one.
        drop_empty_value(cp, rec);
        rec->kind = uint16_t(declared);
        rec->value.type = (rec->value.type & ~tw::TYPE_MASK) | declared;
        return true;
    }
    report_redefinition(cp, name, current, declared, file_id, line);
    return false;
}

// The value of one declaration, built into `value` (a scratch record whose
// data block the caller moves into the global). 1, or 0 after a posted error.
int build_value(cpd* cp, char** cursor, uint32_t declared, bool initialiser, bool dims_given,
                int64_t rows, int64_t cols, const double* sizes, int dim_count,
                GlobalSymbolRecord* value, uint32_t file_id, uint32_t line) {
    ValueDescriptor& v = value->value;
    if (initialiser) {
        int64_t capacity;
        double* work = work_buffer(cp, &capacity);
        if (!work) return post(cp, ERR_NO_MEMORY, nullptr, file_id, line);
        if (declared == STRARRAY) {
            int64_t r = dims_given ? rows : 0, c = dims_given ? cols : 0;
            if (!parse_string_array_constant(cp, cursor, value, reinterpret_cast<char*>(work),
                                             capacity * 16, &r, &c, file_id, line))
                return 0;
            void* block = std::malloc(size_t(v.count ? v.count : 1) * 8);
            if (!block) return post(cp, ERR_NO_MEMORY, nullptr, file_id, line);
            std::memcpy(block, work, size_t(v.count) * 8);
            v.data = block;
            return 1;
        }
        const int64_t dims_words = declared == ARRAY ? (dim_count > 0 ? dim_count : 1) : 0;
        int64_t r = 0, c = 0;
        if (dims_given) {
            r = rows;
            c = declared == ARRAY ? 1 : cols;
        }
        if (!parse_numeric_constant(cp, cursor, work, value, capacity, &r, &c, file_id, line))
            return 0;
        const bool complex = (v.type & tw::COMPLEX) != 0;
        const int64_t n = v.rows * v.cols;
        const bool empty = (v.type & tw::EMPTY) != 0;
        if (declared == ARRAY) {
            const int64_t elements = empty ? 0 : n;
            auto* block = static_cast<double*>(std::malloc(size_t(dims_words + elements + 1) * 8));
            if (!block) return post(cp, ERR_NO_MEMORY, nullptr, file_id, line);
            if (empty)
                block[0] = 1.0;
            else if (dim_count == 0)
                block[0] = double(n);
            else
                std::memcpy(block, sizes, size_t(dim_count) * 8);
            if (elements) std::memcpy(block + dims_words, work, size_t(elements) * 8);
            v.type = ARRAY | (empty ? tw::EMPTY : 0);
            v.rows = dims_words;
            v.cols = 1;
            v.count = uint64_t(dims_words + elements);
            v.data = block;
            return 1;
        }
        auto* block = static_cast<double*>(std::malloc(size_t(v.count ? v.count : 1) * 8));
        if (!block) return post(cp, ERR_NO_MEMORY, nullptr, file_id, line);
        if (empty) {
            std::memcpy(block, work, 8);
        } else {
            std::memcpy(block, work, size_t(n) * 8);
            if (complex) std::memcpy(block + n, work + capacity, size_t(n) * 8);
        }
        v.data = block;
        return 1;
    }

    // No initialiser: zeros, empty strings or a zero array.
    const int64_t r = dims_given ? rows : 1, c = dims_given ? cols : 1;
    if (declared == ARRAY) {
        const int64_t dims_words = dim_count > 0 ? dim_count : 1;
        int64_t elements = 1;
        for (int i = 0; i < dim_count; ++i) elements *= int64_t(sizes[i]);
        auto* block =
            static_cast<double*>(std::calloc(size_t(dims_words + elements), sizeof(double)));
        if (!block) return post(cp, ERR_NO_MEMORY, nullptr, file_id, line);
        if (dim_count > 0)
            std::memcpy(block, sizes, size_t(dim_count) * 8);
        else
            block[0] = 1.0;
        v.type = ARRAY;
        v.rows = dims_words;
        v.cols = 1;
        v.count = uint64_t(dims_words + elements);
        v.data = block;
        return 1;
    }
    if (declared == STRARRAY) {
        if (r * c == 1) {
            auto* block = static_cast<char*>(std::calloc(1, 8));
            if (!block) return post(cp, ERR_NO_MEMORY, nullptr, file_id, line);
            v.type = STRING;
            v.rows = 1;
            v.cols = 1;
            v.count = 1;
            v.data = block;
            return 1;
        }
        // Entry i of an empty string array has offset i and size 1; its
        // text is a single NUL.
        const uint64_t n = uint64_t(r * c);
        const uint64_t words = words_for_bytes(n * 17);
        auto* block = static_cast<char*>(std::calloc(size_t(words), 8));
        if (!block) return post(cp, ERR_NO_MEMORY, nullptr, file_id, line);
        auto* entries = reinterpret_cast<StringArrayEntry*>(block);
        for (uint64_t i = 0; i < n; ++i) entries[i] = {i, 1};
        v.type = STRARRAY;
        v.rows = r;
        v.cols = c;
        v.count = words;
        v.data = block;
        return 1;
    }
    auto* block = static_cast<double*>(std::calloc(size_t(r * c > 0 ? r * c : 1), sizeof(double)));
    if (!block) return post(cp, ERR_NO_MEMORY, nullptr, file_id, line);
    v.type = MAT;
    v.rows = r;
    v.cols = c;
    v.count = uint64_t(r * c);
    v.data = block;
    return 1;
}

} // namespace

int compile_declare(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    (void)pos;
    char* statement = *cursor;
    char* p = skip_blanks(statement);
    uint32_t declared = MAT;
    if (starts_with_nocase(p, "MATRIX ")) {
        p += 7;
    } else if (starts_with_nocase(p, "STRING ")) {
        declared = STRARRAY;
        p += 7;
    } else if (starts_with_nocase(p, "ARRAY ")) {
        declared = ARRAY;
        p += 6;
    } else if (starts_with_nocase(p, "SPARSE ")) {
        char* rest = p + 7;
        int r = compile_sparse_declaration(cp, &rest, file_id, line);
        *cursor = rest;
        return r;
    } else if (starts_with_nocase(p, "STRUCT ")) {
        char* rest = p + 7;
        int r = compile_struct_statement(cp, &rest, line, file_id);
        *cursor = rest;
        return r;
    } else if (starts_with_nocase(p, "PROC ") || starts_with_nocase(p, "FN ")) {
        return post(cp, ERR_SYNTAX, statement, file_id, line);
    }
    p = skip_blanks(p);
    if (!*p || std::strchr("?!:=", *p)) return post(cp, ERR_SYNTAX, statement, file_id, line);

    // The form carries over to a later name that gives none; once ?= is
    // given it stays for the rest of the statement.
    Form form = Form::Replace;
    bool keep_for_rest = false;
    while (true) {
        char name[33];
        if (!compiler_read_name(cp, &p, name, 32, file_id, line)) {
            if (name_error_posted(cp)) return 0;
            if (!*skip_blanks(p)) break;
            return post(cp, ERR_SYNTAX, p, file_id, line);
        }
        if (find_intrinsic(name) >= 0 || find_statement_keyword(name) >= 0)
            return post(cp, ERR_RESERVED_WORD, loop_counter_shown(cp, name, p).c_str(), file_id,
                        line);

        int64_t rows = 0, cols = 0;
        bool dims_given = false;
        double* sizes = nullptr;
        int dim_count = 0;
        p = skip_blanks(p);
        if (*p == '[') {
            dims_given = true;
            if (declared == ARRAY) {
                dim_count = read_array_dims(&p, &sizes);
                bool bad = dim_count <= 0, too_large = false;
                rows = 1;
                for (int i = 0; !bad && !too_large && i < dim_count; ++i) {
                    if (sizes[i] < 1 || sizes[i] != double(int64_t(sizes[i])))
                        bad = true;
                    else if (rows > literal_capacity(cp) / int64_t(sizes[i]))
                        too_large = true;
                    else
                        rows *= int64_t(sizes[i]);
                }
                if (bad || too_large) {
                    std::free(sizes);
                    return bad ? post(cp, ERR_SYNTAX, p, file_id, line)
                               : post(cp, ERR_CONSTANT_TOO_LARGE, nullptr, file_id, line);
                }
                cols = 1;
            } else if (!read_matrix_dims(&p, &rows, &cols) || rows <= 0 || cols <= 0) {
                return post(cp, ERR_SYNTAX, p, file_id, line);
            } else if (rows > literal_capacity(cp) / cols) {
                // More elements than a constant may hold, whether one
                // value fills them or none is given.
                return post(cp, ERR_CONSTANT_TOO_LARGE, nullptr, file_id, line);
            }
        }
        // From here the dimension sizes are freed on every path.
        struct Sizes {
            double* d;
            ~Sizes() { std::free(d); }
        } owned{sizes};

        p = skip_blanks(p);
        bool initialiser = false;
        if (*p == '?' || *p == ':' || *p == '!') {
            const char op = *p++;
            form = op == '?' ? Form::Keep : op == ':' ? Form::Refuse : Form::Replace;
            if (op == '?') keep_for_rest = true;
            if (*p == '=') {
                ++p;
                initialiser = true;
            }
            if (*p == '!' || *p == '?' || *p == ':') return post(cp, ERR_SYNTAX, p, file_id, line);
        } else if (*p == '=') {
            ++p;
            initialiser = true;
            form = Form::Replace;
        }
        if (keep_for_rest) form = Form::Keep;
        p = skip_blanks(p);
        if (!initialiser && *p == '{') return post(cp, ERR_SYNTAX, p, file_id, line);

        GlobalCompileState gs = compile_global_state(cp);
        int64_t off = compile_global_symbol(&gs, name, GLOBAL_FIND_ONLY, 0, file_id, line);
        GlobalSymbolRecord* rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
        if (!rec) {
            if (cp->stmt_errors) return 0;
            off = compile_global_symbol(&gs, name, GLOBAL_FIND_OR_CREATE, 0, file_id, line);
            rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
            if (!rec) return cp->status == 1 ? -1 : 0;
            rec->kind = uint16_t(declared);
            rec->value.type = (rec->value.type & ~tw::TYPE_MASK) | declared;
        } else if (!settle_type(cp, rec, name, declared, file_id, line)) {
            return 0;
        }

        bool store = true;
        if (has_value(rec)) {
            if (form == Form::Refuse) return post(cp, ERR_REDEFINITION, name, file_id, line);
            if (form == Form::Keep) {
                warn_existing(cp, MSG_NOT_REINITIALIZING, name, file_id, line);
                store = false;
            } else {
                warn_existing(cp, MSG_REINITIALIZING, name, file_id, line);
            }
        }

        GlobalSymbolRecord value{};
        char* cut = initialiser ? next_declarator_comma(p) : nullptr;
        if (cut) *cut = 0;
        // Only this initialiser: the names of later declarations keep their
        // letters as written.
        if (initialiser) upcase_outside_quotes(p);
        int built = build_value(cp, &p, declared, initialiser, dims_given, rows, cols, owned.d,
                                dim_count, &value, file_id, line);
        if (cut) {
            *cut = ',';
            // Text between the initialiser and the next declaration.
            if (built && skip_blanks(p) != cut) {
                std::free(value.value.data);
                return post(cp, ERR_SYNTAX, p, file_id, line);
            }
        }
        if (!built) return 0;
        if (store) {
            const uint32_t type = value.value.type & tw::TYPE_MASK;
            move_constant_value(rec, &value);
            rec->kind = uint16_t(type);
        } else {
            std::free(value.value.data);
        }
        p = skip_blanks(p);
        if (*p == ',') p = skip_blanks(p + 1);
        if (!*p) break;
    }
    *cursor = p;
    return 1;
}

// An empty value (`{}`, 1 x 1 and flagged empty) holds nothing to keep: a
// global retyped by a declaration is left without a value, so that no block
// of the old type stays under the new type, where nothing would free it.
void drop_empty_value(cpd* cp, GlobalSymbolRecord* rec) {
    if (!(rec->value.type & tw::EMPTY)) return;
    // A global's own block carries the owner mark 0x8000 (tw::BORROWED),
    // which value_free_data reads as a holder's other than the slot's.
    if ((rec->value.type & tw::NOT_OWNED) == tw::BORROWED) {
        free(rec->value.data);
    } else {
        value_free_data(cp->ws, &rec->value, 1);
    }
    rec->value.data = nullptr;
    rec->value.rows = rec->value.cols = 0;
    rec->value.count = 0;
    rec->value.type &= ~(tw::EMPTY | tw::COMPLEX);
}
