// Compiler core: the program buffer with its growth, the code-word emitters,
// the operator and literal tokens of expressions and the record's release.
#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler.h"
#include "compiler/saveload_numscan.h"
#include "compiler/sgcompil.h"
#include "console.h"
#include "text_util.h"
#include "errors.h"
#include "executer/decoded.h"

namespace {

uint64_t low32_floor_mib(uint64_t over) {
    return (over & 0xFFFFFFFFu) & ~uint64_t(0xFFFFF);
}

char* align8(cpd* cp, char* pos) {
    if (!code_aligned8(pos)) {
        std::memset(pos, 0, 4);
        pos += 4;
    }
    (void)cp;
    return pos;
}

// Moves every saved code position by d after the buffer moved.
void relocate_positions(cpd* cp, ptrdiff_t d) {
    if (cp->last_tline_position) cp->last_tline_position += d;
    if (cp->proc_position) cp->proc_position += d;
    if (cp->mstp >= 0)
        for (int i = 0; i <= cp->mstp && i < CONTROL_STACK_SIZE; ++i)
            if (cp->ctl[i].position) cp->ctl[i].position += d;
    for (int i = 0; i < cp->label_count; ++i)
        if (cp->labels[i].target != LABEL_UNDEFINED && cp->labels[i].target)
            cp->labels[i].target += d;
    for (int i = 0; i < cp->label_ref_count; ++i)
        if (cp->label_refs[i].position) cp->label_refs[i].position += d;
}

// The emitters' common check: room for `need` bytes below end mark - slack.
bool ensure(cpd* cp, char** pos, int64_t need, int64_t slack = 0) {
    if (*pos + need <= cp->end_mark - slack) return true;
    char* p = program_buffer_grow(cp, *pos, need + slack);
    if (!p) return false;
    *pos = p;
    return true;
}

int fail(cpd* cp, char** pos) {
    cp->status = 1;
    *pos = nullptr;
    return 1;
}

} // namespace

char* program_buffer_grow(cpd* cp, char* pos, int64_t need) {
    if (pos + need <= cp->end_mark) return pos;
    uint64_t over = static_cast<uint64_t>(pos + need - cp->end_mark);
    uint64_t increment = low32_floor_mib(over) + PROGRAM_BUFFER_STEP;
    int64_t new_capacity = int64_t(cp->capacity) + int64_t(increment);
    if (new_capacity > INT32_MAX) {
        print_message("Failed to allocate more memory for program\n");
        cp->status = 1;
        return nullptr;
    }
    char* nb = static_cast<char*>(std::realloc(cp->base, size_t(new_capacity)));
    if (!nb) {
        print_message("Failed to allocate more memory for program\n");
        cp->status = 1;
        return nullptr;
    }
    std::memset(nb + cp->capacity, 0, size_t(increment));
    cp->capacity = int32_t(new_capacity);
    cp->end_mark = nb + cp->capacity - PROGRAM_BUFFER_MARGIN;
    if (nb != cp->base) {
        ptrdiff_t d = nb - cp->base;
        cp->base = nb;
        pos += d;
        relocate_positions(cp, d);
    }
    return pos;
}

int program_buffer_init(cpd* cp) {
    cp->base = static_cast<char*>(std::calloc(1, PROGRAM_BUFFER_INITIAL));
    if (!cp->base) return 1;
    cp->capacity = PROGRAM_BUFFER_INITIAL;
    cp->end_mark = cp->base + PROGRAM_BUFFER_INITIAL - PROGRAM_BUFFER_MARGIN;
    return 0;
}

void cpd_release(cpd* cp) {
    // A later program may be given the same memory for its code: the decoded
    // form made of this code (a worker thread's table keeps it by address)
    // must not be taken for the new code's.
    if (cp->base) decoded::forget_block(cp->base);
    std::free(cp->base);
    std::free(cp->xrefs);
    std::free(cp->threadfor_locals);
    std::free(cp->labels);
    std::free(cp->label_refs);
    std::free(cp->extfiles);
    std::free(cp->defines);
    std::free(cp->undeftab);
    std::free(cp->stmt_buffer);
    std::free(cp->matlit_buffer);
    std::free(cp->chains);
    for (int i = 0; i < cp->threadfor_count; ++i) std::free(cp->threadfor_body[i].text);
    std::free(cp->threadfor_body);
    std::memset(cp, 0, sizeof(*cp));
}

int emit_code_word(cpd* cp, char** pos, uint32_t word) {
    if (!*pos || !ensure(cp, pos, 4)) return fail(cp, pos);
    std::memcpy(*pos, &word, 4);
    *pos += 4;
    return 0;
}

int emit_aligned_word(cpd* cp, char** pos, uint64_t word) {
    if (!*pos || !ensure(cp, pos, 0)) return fail(cp, pos);
    *pos = align8(cp, *pos);
    std::memcpy(*pos, &word, 8);
    *pos += 8;
    return 0;
}

int emit_aligned_double(cpd* cp, char** pos, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return emit_aligned_word(cp, pos, bits);
}

int emit_byte(cpd* cp, char** pos, uint8_t byte) {
    if (!*pos || !ensure(cp, pos, 0)) return fail(cp, pos);
    **pos = char(byte);
    *pos += 1;
    return 0;
}

int emit_raw_word(cpd* cp, char** pos, uint64_t word) {
    if (!*pos || !ensure(cp, pos, 8)) return fail(cp, pos);
    std::memcpy(*pos, &word, 8);
    *pos += 8;
    return 0;
}

int emit_raw_double(cpd* cp, char** pos, double value) {
    if (!*pos || !ensure(cp, pos, 0)) return fail(cp, pos);
    std::memcpy(*pos, &value, 8);
    *pos += 8;
    return 0;
}

int emit_operand(cpd* cp, char** pos, const char* after_name, const char* name, uint32_t flags,
                 uint64_t offset, uint32_t type, uint32_t file_id, uint32_t line) {
    if (!*pos || !ensure(cp, pos, 16, 32)) {
        cp->status = 1;
        return 1;
    }
    uint32_t word = (type == SCALAR) ? uint32_t(MAT) : type;
    if (flags & 1) word |= OP_TARGET;
    if (after_name && *after_name == '[') word |= OP_INDEXED;
    char* code_at = *pos;
    std::memcpy(*pos, &word, 4);
    *pos += 4;
    *pos = align8(cp, *pos);
    char* off_at = *pos;
    std::memcpy(*pos, &offset, 8);
    *pos += 8;
    record_symbol_reference(cp, name, offset, word, file_id, line, 0xFFFFFFFFu,
                            uint64_t(code_at - cp->base), uint64_t(off_at - cp->base));
    return 0;
}

int emit_indexed_constant_operand(cpd* cp, char** pos, const char* name, uint64_t offset,
                                  uint32_t type, uint32_t index, uint32_t file_id, uint32_t line) {
    if (!*pos || !ensure(cp, pos, 28, 32)) {
        cp->status = 1;
        return 1;
    }
    uint32_t words[3] = {CONSTINDEX, type == SCALAR ? uint32_t(MAT) : type, index};
    std::memcpy(*pos, words, 12);
    char* type_at = *pos + 4;
    *pos += 12;
    *pos = align8(cp, *pos);
    char* off_at = *pos;
    std::memcpy(*pos, &offset, 8);
    *pos += 8;
    record_symbol_reference(cp, name, offset, words[1], file_id, line, 0xFFFFFFFFu,
                            uint64_t(type_at - cp->base), uint64_t(off_at - cp->base));
    return 0;
}

int record_symbol_reference(cpd* cp, const char* name, uint64_t offset, uint32_t code_word,
                            uint32_t file_id, uint32_t line, uint32_t extra, uint64_t code_pos,
                            uint64_t offset_pos) {
    if (!cp->xref_on) return 0;
    if (cp->xref_error) return int(cp->xref_error);
    switch (code_word & 0xFF) {
    case LSTRARRAY:
    case MAT:
    case LMAT:
    case LSTR:
    case STRING:
    case STRARRAY:
    case SCALAR:
    case ARRAY:
    case LARRAY:
    case GSTRUCT:
    case LGSTRUCT:
    case GSTRUCTELEM:
    case LGSTRUCTELEM:
    case DRIXGSTRUCT:
    case LDRIXGSTRUCT:
    case SPARSEMAT:
    case LSPARSEMAT:
        break;
    default:
        return 0;
    }
    if (cp->xref_count >= cp->xref_capacity) {
        int32_t cap = cp->xref_capacity + cp->xref_capacity / 5 + 10;
        auto* n = static_cast<SymbolReference*>(
            std::realloc(cp->xrefs, size_t(cap) * sizeof(SymbolReference)));
        if (!n) {
            compiler_post_error(cp, ERR_NO_MEMORY, nullptr, file_id, line, false);
            cp->xref_error = 30;
            cp->status = 1;
            return ERR_NO_MEMORY;
        }
        cp->xrefs = n;
        cp->xref_capacity = cap;
    }
    SymbolReference& r = cp->xrefs[cp->xref_count++];
    std::memset(&r, 0, sizeof(r));
    if (name) std::snprintf(r.name, sizeof(r.name), "%s", name);
    r.offset = offset;
    r.code_word = code_word;
    r.file_id = file_id;
    r.line = line;
    r.extra = extra;
    r.counter = cp->xref_counter;
    r.code_position = code_pos;
    r.offset_position = offset_pos;
    return 0;
}

// ---- Operator and literal tokens.

namespace {

bool in_set(char c, const char* set) {
    return c && std::strchr(set, c);
}

// Reads a dotted operator at p (p points at the dot); returns its length.
size_t dotted_operator(const char* p) {
    size_t n = 1;
    if (std::isalpha(static_cast<unsigned char>(p[1]))) {
        while (n < 32 && std::isalpha(static_cast<unsigned char>(p[n]))) ++n;
        return n;
    }
    while (n < 5 && in_set(p[n], "$.!'*/<=>^")) {
        char c = p[n++];
        if (c == '\'' || c == '.') break;
    }
    return n;
}

// The word ".not" at p (and no longer word).
bool is_dot_not(const char* p) {
    const size_t n = dotted_operator(p);
    return n == 4 && strncasecmp(p, ".not", 4) == 0;
}

} // namespace

int compiler_read_operator(cpd* cp, char** cursor, char* token, uint32_t* word, int report,
                           uint32_t file_id, uint32_t line) {
    char* p = *cursor;
    char c = *p;
    char next = c ? p[1] : 0;
    size_t n = 0;
    bool is_word = false;
    char* resume = nullptr;
    token[0] = 0;
    switch (c) {
    case '$':
        n = 1;
        while (n < 5 && in_set(p[n], "!+/<=>|~")) ++n;
        break;
    case '-':
        n = next == '>' ? 2 : 1;
        break;
    case '*':
        n = next == '~' ? 2 : 1;
        break;
    case ' ':
    case '#':
    case '%':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '+':
    case ',':
    case '"':
    case ':':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '{':
    case '}':
    case '~':
        n = 1;
        break;
    case '<':
    case '=':
    case '>':
    case '/':
        n = next == '=' ? 2 : 1;
        break;
    case '!':
        n = (next == '=' && p[2] != '=') ? 2 : 1;
        break;
    case '|':
        n = next == '|' ? 2 : 1;
        break;
    case '.': {
        if (p[1] == '.' && p[2] == '.') {
            n = 3;
            is_word = true;
            break;
        }
        // The character before the dot (or the one before a blank there)
        // decides whether this is the "all" index dot.
        const char* start = cp->stmt_start;
        char before = 0;
        if (start && p > start) {
            before = p[-1];
            if (before == ' ' && p - 1 > start) before = p[-2];
        }
        // The unary ".not" (".not x" as an argument after a comma) is the
        // operator there too.
        if ((before == ',' || before == '[') && !is_dot_not(p)) {
            char* q = p + 1;
            while (*q == ' ') ++q;
            bool ok = (before == '[') ? *q == ',' : (*q == ',' || *q == ']');
            if (!ok) {
                n = 0;
                break;
            }
            n = 1;
            is_word = true;
            resume = q;
            break;
        }
        n = dotted_operator(p);
        break;
    }
    default:
        if (std::isalpha(static_cast<unsigned char>(c))) {
            while (std::isalpha(static_cast<unsigned char>(p[n]))) ++n;
            if (n > 33) n = 0;
            is_word = n > 0;
        }
        break;
    }
    if (n == 0) {
        if (report) compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
        return 1;
    }
    std::memcpy(token, p, n);
    token[n] = 0;
    if (word) *word = is_word ? 1 : 0;
    *cursor = resume ? resume : p + n;
    return 0;
}

int operator_stack_push(cpd* cp, const char* text, int opcode, int precedence, uint32_t extra,
                        uint32_t file_id, uint32_t line) {
    if (cp->opstack_depth >= OPERATOR_STACK_SIZE - 1) {
        compiler_post_error(cp, ERR_COMPILER_STACK_OVERFLOW, text, file_id, line);
        return 1;
    }
    OperatorStackEntry& e = cp->opstack[++cp->opstack_depth];
    e.opcode = uint16_t(opcode);
    e.precedence = uint16_t(precedence);
    e.extra = extra;
    return 0;
}

double parse_hex_bit_pattern(const char* digits, const char** end) {
    uint64_t bits = 0;
    int n = 0;
    const char* p = digits;
    while (n < 16 && std::isxdigit(static_cast<unsigned char>(*p))) {
        int c = std::tolower(static_cast<unsigned char>(*p));
        bits = (bits << 4) | uint64_t(c <= '9' ? c - '0' : c - 'a' + 10);
        ++p;
        ++n;
    }
    if (end) *end = p;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

namespace {

// Reads a literal with its radix prefix; null when no number starts there.
const char* read_literal(WorkspaceInfo* ws, const char* text, double* value, bool* raw) {
    *raw = false;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X' || text[1] == 'b' || text[1] == 'B')) {
        int base = (text[1] == 'x' || text[1] == 'X') ? 16 : 2;
        const char* p = text + 2;
        uint64_t v = 0;
        bool any = false;
        while (true) {
            int c = std::tolower(static_cast<unsigned char>(*p));
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            if (d < 0 || d >= base) break;
            v = v * uint64_t(base) + uint64_t(d);
            any = true;
            ++p;
        }
        if (!any) return nullptr;
        *value = double(v);
        return p;
    }
    if (text[0] == '0' && (text[1] == 'v' || text[1] == 'V')) {
        const char* end;
        *value = parse_hex_bit_pattern(text + 2, &end);
        *raw = true;
        return end;
    }
    if (!std::isdigit(static_cast<unsigned char>(text[0])) && text[0] != '.') return nullptr;
    return scan_number_or_chars(ws, text, value);
}

} // namespace

bool numeric_literal_is_zero(WorkspaceInfo* ws, const char* text) {
    double v;
    bool raw;
    if (!read_literal(ws, text, &v, &raw)) return false;
    if (!std::isfinite(v) || std::fabs(v) >= 2147483648.0) return false;
    return int32_t(v) == 0;
}

int emit_numeric_constant(WorkspaceInfo* ws, cpd* cp, char** cursor, char** pos) {
    double v;
    bool raw;
    const char* end = read_literal(ws, *cursor, &v, &raw);
    if (!end || end == *cursor) return 0;
    char* p = *pos;
    if (!raw && is_int32_value(v)) {
        if (emit_code_word(cp, &p, INTSCAL) || emit_code_word(cp, &p, uint32_t(int32_t(v))))
            return -1;
    } else {
        if (emit_code_word(cp, &p, SCAL) || emit_aligned_double(cp, &p, v)) return -1;
    }
    *pos = p;
    *cursor += end - *cursor;
    return 1;
}

char* statement_last_nonblank(cpd* cp, char* pos) {
    char* start = cp->stmt_start;
    if (start && pos <= start) return start;
    while ((!start || pos > start) && *pos == ' ') --pos;
    return pos;
}

// ---- Messages.

namespace {

// The counter whose define reads "vfor($k)" for the k of call (that text
// exactly); empty when no define does.
std::string counter_of_call(const cpd* cp, const std::string& call) {
    for (int32_t d = 0; d < cp->define_count; ++d) {
        const DefineEntry& def = cp->defines[d];
        if (call == def.value) return std::string(def.name, strnlen(def.name, sizeof def.name));
    }
    return {};
}

// The length of a "vfor($k)" call at text, or 0.
size_t counter_call_length(const char* text) {
    if (std::strncmp(text, "vfor($", 6) != 0) return 0;
    size_t n = 6;
    while (std::isdigit(static_cast<unsigned char>(text[n]))) ++n;
    return n > 6 && text[n] == ')' ? n + 1 : 0;
}

} // namespace

std::string loop_counter_shown(const cpd* cp, const char* name, const char* after) {
    if (strcasecmp(name, "vfor") == 0 && after) {
        const std::string call = std::string("vfor") + after;
        const size_t n = counter_call_length(call.c_str());
        if (n > 0) {
            std::string counter = counter_of_call(cp, call.substr(0, n));
            if (!counter.empty()) return counter;
        }
    }
    return name;
}

void show_loop_counter_names(const cpd* cp, std::string* text) {
    for (size_t at = text->find("vfor($"); at != std::string::npos; at = text->find("vfor($", at)) {
        const size_t n = counter_call_length(text->c_str() + at);
        const std::string counter = n ? counter_of_call(cp, text->substr(at, n)) : std::string();
        if (counter.empty()) {
            at += 6;
            continue;
        }
        text->replace(at, n, counter);
        at += counter.size();
    }
}

int compiler_post_error(cpd* cp, int number, const char* name, uint32_t file_id, uint32_t line,
                        bool counted) {
    WorkspaceInfo* ws = cp->ws;
    // A near text out of a loop's body names its counter as the user wrote it.
    std::string shown;
    if (name && std::strstr(name, "vfor($")) {
        shown = name;
        show_loop_counter_names(cp, &shown);
        name = shown.c_str();
    }
    post_compile_error(ws ? ws->source_files : nullptr, ws ? ws->error_log_path : "", number, name,
                       file_id, line, cp->srcfile_name, cp->srcline, &cp->stmt_errors,
                       int(cp->main_file));
    if (counted) ++cp->errors;
    return 0;
}

void compiler_note(cpd* cp, int kind, const char* text) {
    compile_errorf(cp->ws ? cp->ws->error_log_path : "", uint32_t(kind), "%s", text);
}

GlobalCompileState compile_global_state(cpd* cp) {
    GlobalCompileState s{};
    s.ws = cp->ws;
    s.log_path = cp->ws ? cp->ws->error_log_path : "";
    s.no_new_globals = cp->no_new_globals;
    s.collects_references = cp->resolution_started;
    s.use_src = cp->main_file;
    s.src_file = cp->srcfile_name;
    s.src_line = cp->srcline;
    s.statement_errors = &cp->stmt_errors;
    s.error_count = &cp->errors;
    s.status = &cp->status;
    s.stop_flag = &cp->stop_compile;
    // The symbol trace's global references of the procedure being compiled;
    // the name is empty outside procedures and without the trace.
    s.xref_path = cp->global_xref_path;
    return s;
}
