// Procedure and keyword headers, their end, and single-line function
// definitions. A header opens the procedure compilation context: the body is
// compiled into a buffer of its own, which endp turns into the compiled
// procedure held as the data of the procedure's global record.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "compiled_file.h"
#include "compiler.h"
#include "compiler/kwdefault.h"
#include "executer/decoded.h"
#include "compiler/opemit.h"
#include "compiler/scanproc_listing.h"
#include "compiler/sgcompil.h"
#include "compiler/sgctran2.h"
#include "compiler/sgctrans_thread.h"
#include "error_text.h"
#include "errors.h"
#include "flow.h"
#include "library.h"
#include "compiler/scanexpr.h"
#include "globals.h"
#include "name_tables.h"
#include "source_files.h"
#include "strucsup.h"
#include "text_util.h"

namespace {

constexpr size_t BODY_BUFFER_SIZE = 1 << 20;
constexpr uint32_t MAX_PARAMETERS = 1023;
constexpr size_t KEYWORD_DEFAULT_RECORD = 296;

// What a procedure header saves and decides until its endp.
struct ProcedureState {
    char* saved_base = nullptr;
    char* saved_end_mark = nullptr;
    int32_t saved_capacity = 0;
    char* saved_position = nullptr;
    CompilerLabel* saved_labels = nullptr;
    int32_t saved_label_count = 0;
    LabelReference* saved_refs = nullptr;
    int32_t saved_ref_count = 0;
    int32_t saved_depth = 0;
    int64_t record = -1;
    uint32_t kind = PROC;
    uint32_t error_baseline = 0;
    uint32_t file_id = 0;
    uint32_t line = 0;
    bool abandoned = false;
    // The types the header declares for the returned values.
    std::vector<TypedReturnEntry> typed;
    // Default texts of the keyword parameters, by parameter position.
    std::vector<std::string> defaults;
};

// One open procedure per compiled-program record, for the time between its
// header and its endp.
std::mutex state_mutex;
std::unordered_map<const cpd*, std::unique_ptr<ProcedureState>> open_states;

ProcedureState* state_of(const cpd* cp) {
    std::lock_guard<std::mutex> lock(state_mutex);
    auto it = open_states.find(cp);
    return it == open_states.end() ? nullptr : it->second.get();
}

ProcedureState* new_state(const cpd* cp) {
    std::lock_guard<std::mutex> lock(state_mutex);
    auto& slot = open_states[cp];
    slot = std::make_unique<ProcedureState>();
    return slot.get();
}

void drop_state(const cpd* cp) {
    std::lock_guard<std::mutex> lock(state_mutex);
    open_states.erase(cp);
}

const char* log_path(const cpd* cp) {
    return cp->ws ? cp->ws->error_log_path : "";
}

// `compiler_trace` = symbol: procedures are listed as they compile.
bool symbol_trace(const cpd* cp) {
    return cp->ws && cp->ws->compiler_trace == 3;
}

std::string file_name_of(const cpd* cp, uint32_t file_id) {
    char name[1024] = "";
    if (file_id && cp->ws) source_file_name(cp->ws->source_files, int(file_id), name);
    return name;
}

int post(cpd* cp, int number, const char* near, uint32_t file_id, uint32_t line) {
    return compiler_post_error(cp, number, near, file_id, line);
}

bool is_name_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

const char* kind_word(uint32_t kind, bool as_target) {
    switch (kind) {
    case KEYWORD:
        return as_target ? "KEYWORD" : "KEYWORD to ";
    case FUN:
        return as_target ? "FN" : "FN to ";
    default:
        return as_target ? "PROC" : "PROC to ";
    }
}

void redefinition_warning(cpd* cp, uint32_t old_kind, uint32_t new_kind, uint32_t file_id,
                          uint32_t line) {
    std::string text = std::string("Warning : Redefinition of ") + kind_word(old_kind, false) +
                       kind_word(new_kind, true);
    compile_error_message(log_path(cp), text.c_str(), "", file_name_of(cp, file_id).c_str(), line,
                          2, 0);
}

// The global record a procedure, keyword or function header defines: found
// or created, of a kind that may be redefined as kind. Its offset, or -1
// after a posted error.
int64_t take_record(cpd* cp, const char* name, uint32_t kind, uint32_t file_id, uint32_t line) {
    GlobalCompileState gs = compile_global_state(cp);
    int64_t off = compile_global_symbol(&gs, name, GLOBAL_FIND_ONLY, 0, file_id, line);
    GlobalSymbolRecord* rec = nullptr;
    if (off < 0) {
        off = compile_global_symbol(&gs, name, GLOBAL_FIND_OR_CREATE, 0, file_id, line);
        rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
        if (!rec) {
            compiler_post_error(cp, ERR_REDEFINITION, name, file_id, line, false);
            return -1;
        }
        rec->value = ValueDescriptor{};
        rec->value.type = tw::NOT_OWNED;
    } else {
        rec = global_symbol_record(cp->ws, off);
        const uint32_t old = rec->kind;
        if (kind == FUN && old != PROC && old != FUN) {
            post(cp, ERR_FUNCTION_REDEFINITION, name, file_id, line);
            return -1;
        }
        if (old != KEYWORD && old != PROC && old != FUN) {
            post(cp,
                 old == MAT || old == SCALAR ? ERR_MATRIX_REDEFINITION
                 : old == STRING             ? ERR_STRING_REDEFINITION
                                             : ERR_PROC_REDEFINITION,
                 name, file_id, line);
            return -1;
        }
        if (cp->ws && cp->ws->declare_warn && rec->value.rows != 0)
            redefinition_warning(cp, old, kind, file_id, line);
    }
    rec->kind = SymbolKind(kind);
    // An old body stays when the new one fails to compile, and it keeps its
    // mark of global references: the purge must not keep a body whose global
    // offsets may move. A stored new body takes its own mark.
    const uint32_t keep = rec->value.data ? 0u : tw::PROC_HAS_GLOBALS;
    rec->value.type = (rec->value.type & ~(tw::TYPE_MASK | keep)) | kind;
    return off;
}

// Stores a finished block as the data of the record: the old body goes.
int store_block(cpd* cp, int64_t record, const char* block, size_t length, uint32_t type_word) {
    GlobalSymbolRecord* rec = global_symbol_record(cp->ws, record);
    if (!rec) return ERR_NO_MEMORY;
    const uint64_t words = (length + 7) / 8;
    void* data = std::calloc(words ? words : 1, 8);
    if (!data) return ERR_NO_MEMORY;
    std::memcpy(data, block, length);
    // A code block always belongs to its record: in a procedure's type word
    // the bits that mark a data value borrowed hold the return count.
    // The executer's decoded form of the old block goes with it.
    if (rec->value.data) decoded::forget_all();
    std::free(rec->value.data);
    rec->value.data = data;
    rec->value.count = words;
    rec->value.rows = int64_t(length);
    rec->value.cols = 1;
    constexpr uint32_t from_header = 0x7FFFFF00; // bits 8-30
    rec->value.type = (rec->value.type & ~from_header & ~tw::NOT_OWNED) | (type_word & from_header);
    return 0;
}

// Gives the program its own code buffer and labels back.
void restore_program(cpd* cp, ProcedureState* st) {
    std::free(cp->base);
    cp->base = st->saved_base;
    cp->end_mark = st->saved_end_mark;
    cp->capacity = st->saved_capacity;
    std::free(cp->labels);
    std::free(cp->label_refs);
    cp->labels = st->saved_labels;
    cp->label_count = st->saved_label_count;
    cp->label_refs = st->saved_refs;
    cp->label_ref_count = st->saved_ref_count;
    // The body's line markers went into the procedure's own code: the
    // program's next statement marks its line again, even when it stands on
    // the line of the endp, so that its errors and the calls it makes name
    // that line and not the header's.
    cp->last_tline = 0;
    cp->last_tline_position = nullptr;
    std::free(cp->locals);
    cp->locals = nullptr;
    drop_reference_file(cp->global_xref_path);
    drop_reference_file(cp->local_xref_path);
    cp->proc_open = 0;
    cp->proc_base = 0;
    cp->local_star = 0;
    cp->other_locals = 0;
    cp->proc_name[0] = 0;
}

// Swaps a fresh body buffer in as the code buffer; the position after the
// block header, or null.
char* open_body(cpd* cp, ProcedureState* st, char* pos) {
    char* body = static_cast<char*>(std::calloc(1, BODY_BUFFER_SIZE));
    if (!body) return nullptr;
    st->saved_base = cp->base;
    st->saved_end_mark = cp->end_mark;
    st->saved_capacity = cp->capacity;
    st->saved_position = pos;
    st->saved_labels = cp->labels;
    st->saved_label_count = cp->label_count;
    st->saved_refs = cp->label_refs;
    st->saved_ref_count = cp->label_ref_count;
    cp->labels = nullptr;
    cp->label_count = 0;
    cp->label_refs = nullptr;
    cp->label_ref_count = 0;
    cp->base = body;
    cp->capacity = int32_t(BODY_BUFFER_SIZE);
    cp->end_mark = body + BODY_BUFFER_SIZE - PROGRAM_BUFFER_MARGIN;
    CompiledProcedure header{};
    header.magic = COMPILED_PROCEDURE_MAGIC;
    header.version_major = 26;
    header.version_minor = 1;
    header.version_revision = 4;
    std::memcpy(body, &header, sizeof header);
    return body + COMPILED_PROCEDURE_CODE;
}

uint32_t max_locals(const cpd* cp) {
    if (cp->max_proc_locals) return cp->max_proc_locals;
    if (cp->ws && cp->ws->maxproclocals > 0) return uint32_t(cp->ws->maxproclocals);
    return DEFAULT_MAX_PROC_LOCALS;
}

struct Parameter {
    std::string name;
    std::string default_text; // empty: none
    bool has_default = false;
    uint32_t kind = MAT; // GSTRUCT or PGSTRUCT for "struct type [*]name"
    int32_t struct_def = -1;
};

// "struct type name" or "struct type *name" at *cursor (on "struct"): the
// parameter's type into par and the cursor onto the name; 1, or 0 after a
// posted error.
int read_struct_parameter(cpd* cp, char** cursor, Parameter* par, uint32_t file_id, uint32_t line) {
    char* p = *cursor + 6;
    while (*p == ' ' || *p == '\t') ++p;
    char type[33];
    if (!is_name_start(*p) || !compiler_read_name(cp, &p, type, 32, file_id, line)) {
        if (!cp->stmt_errors) post(cp, ERR_SYNTAX, p, file_id, line);
        return 0;
    }
    StructDefList* table = cp->ws ? struct_defs_working(cp->ws) : nullptr;
    par->struct_def = table ? struct_def_find(table, type) : -1;
    if (par->struct_def < 0) return post(cp, ERR_UNDEFINED_STRUCT, type, file_id, line);
    while (*p == ' ' || *p == '\t') ++p;
    par->kind = GSTRUCT;
    if (*p == '*') {
        par->kind = PGSTRUCT;
        p = skip_blanks(p + 1);
    }
    *cursor = p;
    return 1;
}

// Reads "(a, b = 1, ...)" from p (on the "("); 1, or 0 after a posted error.
int read_parameters(cpd* cp, char** cursor, std::vector<Parameter>* params, bool* dots,
                    uint32_t file_id, uint32_t line) {
    char* p = skip_blanks(*cursor + 1);
    if (*p == ')') {
        *cursor = p + 1;
        return 1;
    }
    while (true) {
        while (*p == ' ' || *p == '\t' || *p == '&') ++p;
        if (std::strncmp(p, "...", 3) == 0) {
            *dots = true;
            p = skip_blanks(p + 3);
            if (*p != ')') return post(cp, ERR_SYNTAX, p, file_id, line);
            *cursor = p + 1;
            return 1;
        }
        Parameter par;
        if (strncasecmp(p, "struct", 6) == 0 && (p[6] == ' ' || p[6] == '\t') &&
            !read_struct_parameter(cp, &p, &par, file_id, line))
            return 0;
        if (!is_name_start(*p)) return post(cp, ERR_SYNTAX, p, file_id, line);
        char name[33];
        if (!compiler_read_name(cp, &p, name, 32, file_id, line)) return 0;
        // The body would read the name as the intrinsic or statement, never
        // as the parameter: it is refused here, as a procedure's own name is.
        if (find_intrinsic(name) >= 0 || find_statement_keyword(name) >= 0)
            return post(cp, ERR_RESERVED_WORD, loop_counter_shown(cp, name, p).c_str(), file_id,
                        line);
        par.name = name;
        while (*p == ' ' || *p == '\t') ++p;
        // A structure parameter takes no default: its value cannot be written
        // as a default text.
        if (*p == '=' && p[1] != '=' && par.kind == MAT) {
            ++p;
            while (*p == ' ' || *p == '\t') ++p;
            // Nothing before the list goes on: an empty default, near no text.
            if (*p == ',' || *p == ')' || *p == '\0')
                return report_invalid_keyword_default_in_file(cp, name, p, p, 1, "", line);
            const char *end = nullptr, *es = nullptr, *ee = nullptr;
            uint32_t reason = 0;
            int ok = check_keyword_default(p, 1, &end, &es, &ee, &reason);
            size_t len = ok && end ? size_t(end - p) : 0;
            while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == '\t')) --len;
            if (!ok || len == 0 || len > 255) {
                if (ok) reason = len == 0 ? 1 : 10;
                return report_invalid_keyword_default_in_file(cp, name, es, ee, reason, "", line);
            }
            par.default_text.assign(p, len);
            par.has_default = true;
            p = const_cast<char*>(end);
            while (*p == ' ' || *p == '\t') ++p;
        } else if (!params->empty() && params->back().has_default) {
            ++cp->errors;
            compile_error_message(log_path(cp),
                                  "Required parameters cannot follow keyword parameters with "
                                  "defaults",
                                  name, file_name_of(cp, file_id).c_str(), line, 0, 0);
            return 0;
        }
        params->push_back(par);
        if (params->size() > MAX_PARAMETERS)
            return post(cp, ERR_TOO_MANY_ARGS, nullptr, file_id, line);
        if (*p == ',') {
            ++p;
            continue;
        }
        if (*p == ')') {
            *cursor = p + 1;
            return 1;
        }
        return post(cp, ERR_SYNTAX, p, file_id, line);
    }
}

// A type word of a typed return list at p: "matrix" or "struct name".
bool starts_type_word(const char* p) {
    if (strncasecmp(p, "matrix", 6) == 0 && !is_name_char(p[6])) return true;
    return strncasecmp(p, "struct", 6) == 0 && (p[6] == ' ' || p[6] == '\t');
}

// The return declaration before "=": "(n)", "n" or "(type, type ...)",
// where a type is "matrix" or "struct name"; the return count, or -1 after
// a posted error. Without one the count is dflt. The types of a typed list
// (the first 64) go to *typed.
int read_return_declaration(cpd* cp, char** cursor, int dflt, std::vector<TypedReturnEntry>* typed,
                            uint32_t file_id, uint32_t line) {
    char* p = skip_blanks(*cursor);
    char* start = p;
    bool paren = *p == '(';
    if (paren) p = skip_blanks(p + 1);
    int count = -1;
    if (std::isdigit(static_cast<unsigned char>(*p))) {
        count = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) count = count * 10 + (*p++ - '0');
        count &= 0x3FF;
        p = skip_blanks(p);
    } else if (starts_type_word(p)) {
        count = 0;
        while (*p && *p != ')' && *p != '=') {
            TypedReturnEntry entry{MAT, -1};
            if (strncasecmp(p, "matrix", 6) == 0 && !is_name_char(p[6])) {
                p += 6;
            } else if (strncasecmp(p, "struct", 6) == 0 && (p[6] == ' ' || p[6] == '\t')) {
                p += 6;
                while (*p == ' ' || *p == '\t') ++p;
                char type[33];
                if (!compiler_read_name(cp, &p, type, 32, file_id, line)) {
                    if (!cp->stmt_errors) post(cp, ERR_SYNTAX, p, file_id, line);
                    return -1;
                }
                StructDefList* table = cp->ws ? struct_defs_working(cp->ws) : nullptr;
                const int definition = table ? struct_def_find(table, type) : -1;
                if (definition < 0) {
                    post(cp, ERR_UNDEFINED_STRUCT, type, file_id, line);
                    return -1;
                }
                entry = {GSTRUCT, definition};
            } else {
                post(cp, ERR_SYNTAX, p, file_id, line);
                return -1;
            }
            if (count < RETURN_SIGNATURE_SIZE) typed->push_back(entry);
            ++count;
            // Items are separated by commas or blanks; a last comma is allowed.
            p = skip_blanks(p);
            if (*p == ',') p = skip_blanks(p + 1);
        }
        count &= 0x3FF;
    } else if (paren) {
        post(cp, ERR_SYNTAX, p, file_id, line);
        return -1;
    } else {
        return dflt;
    }
    if (*p == ')') p = skip_blanks(p + 1);
    if (*p != '=') {
        post(cp, ERR_SYNTAX, start, file_id, line);
        return -1;
    }
    *cursor = skip_blanks(p + 1);
    return count;
}

// The typed returns a finished procedure stores: the types its header
// declares, unless its retp lists return others; without declared types,
// those of its retp lists when they all agree with each other and with the
// declared number of returns. None when the lists disagree.
std::vector<TypedReturnEntry> returned_types(const cpd* cp, const ProcedureState* st) {
    if (cp->retp_mismatch) return {};
    const uint32_t n = cp->retp_signature_count;
    const uint32_t returns = (cp->proc_type_word >> proctw::RETURNS_SHIFT) & proctw::COUNT_MASK;
    if (!st->typed.empty()) {
        if (n == 0) return st->typed;
        if (n != st->typed.size() ||
            std::memcmp(cp->retp_signature, st->typed.data(), n * sizeof(TypedReturnEntry)))
            return {};
        return st->typed;
    }
    if (n == 0 || n != returns || n > RETURN_SIGNATURE_SIZE) return {};
    for (uint32_t i = 0; i < n; ++i)
        if (cp->retp_signature[i].type == 0xFFFFFFFFu) return {};
    return std::vector<TypedReturnEntry>(cp->retp_signature, cp->retp_signature + n);
}

// Stops a header after it opened the context: the body up to endp is
// compiled and thrown away, and the compilation fails.
int abandon_header(cpd* cp, ProcedureState* st, char** cursor, char* rest) {
    st->abandoned = true;
    cp->proc_open = 1;
    cp->fail_mark = 2;
    ++cp->errors2;
    *cursor = rest;
    return 0;
}

} // namespace

int compile_proc_header(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                        uint32_t line) {
    if (cp->no_new_globals) return post(cp, ERR_GLOBAL_CREATION, nullptr, file_id, line);
    const uint32_t kind = opcode == CALLPROC ? uint32_t(PROC) : uint32_t(KEYWORD);
    char* p = *cursor;
    std::vector<TypedReturnEntry> typed;
    int returns = read_return_declaration(cp, &p, kind == PROC ? 1 : 0, &typed, file_id, line);
    if (returns < 0) return 0;
    // A procedure cannot be defined inside a threadfor body: the body's
    // statements are being recorded for the localisation of its globals.
    if (cp->xref_on) {
        threadfor_state_clear(cp);
        compiler_post_error(cp, ERR_PROC_IN_THREADFOR, nullptr, file_id, line);
        cp->fail_mark = 2;
        return 0;
    }
    if (cp->proc_open) {
        compiler_post_error(cp, ERR_NESTED_PROC, nullptr, file_id, line);
        cp->fail_mark = 2;
        return 0;
    }
    ProcedureState* st = new_state(cp);
    st->error_baseline = cp->errors + cp->errors2;
    if (symbol_trace(cp)) proc_listing_create_files(cp, cp->global_xref_path, cp->local_xref_path);
    st->file_id = file_id;
    st->line = line;
    st->kind = kind;
    st->saved_depth = cp->mstp;
    st->typed = std::move(typed);
    return_signature_reset(cp);
    char* body = open_body(cp, st, *pos);
    if (!body) {
        drop_state(cp);
        return post(cp, ERR_NO_MEMORY, nullptr, file_id, line);
    }
    cp->locals = static_cast<ProcTableEntry*>(std::calloc(max_locals(cp), sizeof(ProcTableEntry)));
    cp->proc_type_word = 0;
    cp->other_locals = 0;
    cp->local_star = 0;
    cp->proc_base = cp->mstp;
    *pos = body;
    if (!cp->locals) {
        post(cp, ERR_NO_MEMORY, nullptr, file_id, line);
        return abandon_header(cp, st, cursor, p);
    }
    char name[33];
    p = skip_blanks(p);
    if (!compiler_read_name(cp, &p, name, 32, file_id, line)) {
        if (!cp->stmt_errors) post(cp, ERR_SYNTAX, p, file_id, line);
        return abandon_header(cp, st, cursor, p);
    }
    if (find_intrinsic(name) >= 0 || find_statement_keyword(name) >= 0) {
        post(cp, ERR_RESERVED_WORD, loop_counter_shown(cp, name, p).c_str(), file_id, line);
        return abandon_header(cp, st, cursor, p);
    }
    if (kind == KEYWORD && returns != 0) {
        post(cp, ERR_KEYWORD_RETURNS, name, file_id, line);
        return abandon_header(cp, st, cursor, p);
    }
    st->record = take_record(cp, name, kind, file_id, line);
    if (st->record < 0) return abandon_header(cp, st, cursor, p);
    std::vector<Parameter> params;
    bool dots = false;
    p = skip_blanks(p);
    if (*p == '(' && !read_parameters(cp, &p, &params, &dots, file_id, line))
        return abandon_header(cp, st, cursor, p);
    bool defaults = false;
    for (const Parameter& par : params) defaults = defaults || par.has_default;
    if (kind == KEYWORD && (params.size() != 1 || dots)) {
        post(cp, ERR_KEYWORD_ONE_ARG, name, file_id, line);
        return abandon_header(cp, st, cursor, p);
    }
    if (dots && defaults) {
        post(cp, ERR_KEYWORDS_WITH_DOTS, nullptr, file_id, line);
        return abandon_header(cp, st, cursor, p);
    }
    for (size_t i = 0; i < params.size(); ++i) {
        ProcTableEntry& e = cp->locals[i];
        std::memcpy(e.name, params[i].name.data(), std::min(params[i].name.size(), sizeof e.name));
        e.kind = params[i].kind;
        if (e.kind != MAT) {
            // A declared structure type: the call checks the argument's.
            e.struct_def = params[i].struct_def;
            e.type_declared = 1;
        }
        if (params[i].has_default) e.reserved2 = 3; // keyword parameter flags
    }
    st->defaults.clear();
    for (const Parameter& par : params) st->defaults.push_back(par.default_text);
    cp->proc_type_word = (uint32_t(params.size()) << proctw::ARGS_SHIFT) |
                         (uint32_t(returns) << proctw::RETURNS_SHIFT) |
                         (dots ? proctw::EXTRA_ARGS : 0u) | (defaults ? 0x40000000u : 0u);
    if (cp->lib_index_file) {
        // Building a library index: the header's symbol line goes into it.
        const uint32_t marks = (st->typed.empty() ? 0u : LIBRARY_ENTRY_TYPED_RETURNS) |
                               (defaults ? LIBRARY_ENTRY_KEYWORDS : 0u);
        if (append_library_entry(cp, static_cast<const char*>(cp->lib_index_file),
                                 library_writing_flags(cp), name, kind, nullptr, line, marks,
                                 file_id) != 0)
            return abandon_header(cp, st, cursor, p);
    }
    if (cp->line_markers && emit_file_marker(cp, file_id, line, pos))
        return abandon_header(cp, st, cursor, p);
    std::snprintf(cp->proc_name, sizeof cp->proc_name, "%s", name);
    if (symbol_trace(cp)) proc_listing_header(cp, name, kind, cp->proc_type_word, file_id, line);
    cp->proc_open = 1;
    p = skip_blanks(p);
    if (*p) {
        post(cp, ERR_SYNTAX, p, file_id, line);
        return abandon_header(cp, st, cursor, p);
    }
    *cursor = p;
    return 1;
}

void abandon_procedure(cpd* cp, int report) {
    ProcedureState* st = state_of(cp);
    if (!st) return;
    if (report && !st->abandoned) {
        // The header's statement opened a procedure that no endp closed: a
        // file names it with its header's place, a text by its name alone.
        if (st->file_id) {
            const std::string text =
                std::string(error_text(ERR_PROC_WITHOUT_ENDP)) + " in proc '" + cp->proc_name + "'";
            compile_error_message(log_path(cp), text.c_str(), "",
                                  file_name_of(cp, st->file_id).c_str(), st->line, 0,
                                  ERR_PROC_WITHOUT_ENDP);
        } else {
            compiler_post_error(cp, ERR_PROC_WITHOUT_ENDP, cp->proc_name, 0, 0, false);
        }
        ++cp->errors;
    }
    cp->mstp = st->saved_depth;
    restore_program(cp, st);
    drop_state(cp);
}

void procedure_state_free(cpd* cp) {
    if (state_of(cp)) abandon_procedure(cp, 0);
}

int compile_endp(cpd* cp, char** pos, uint32_t file_id, uint32_t line) {
    ProcedureState* st = state_of(cp);
    if (!cp->proc_open || !st) return post(cp, ERR_ENDP_WITHOUT_PROC, nullptr, file_id, line);
    if (cp->locals && (cp->local_star || symbol_trace(cp))) {
        const ProcListing listing{
            cp->proc_name,        st->kind,           st->file_id,         cp->proc_type_word,
            cp->locals,           cp->other_locals,   cp->local_star != 0, &cp->local_star_banner,
            cp->global_xref_path, cp->local_xref_path};
        proc_listing_print(cp, listing);
    }
    // A procedure that a waiting run is in goes on in its code after the run
    // statement: its definition is refused, as an error of the statement.
    if (!st->abandoned && st->record >= 0 && procedure_running_under_run(uint64_t(st->record)))
        post(cp, ERR_REDEFINITION, cp->proc_name, file_id, line);
    if (st->abandoned || cp->errors + cp->errors2 != st->error_baseline) {
        // Errors in the body: the procedure is not stored; its old body stays.
        cp->mstp = st->saved_depth;
        restore_program(cp, st);
        *pos = st->saved_position;
        drop_state(cp);
        return 0;
    }
    if (emit_code_word(cp, pos, PROCRET) || emit_aligned_word(cp, pos, 0)) {
        abandon_procedure(cp, 0);
        return -1;
    }
    *pos -= 8;
    // The tables behind the code, each at an 8-byte boundary.
    const uint32_t params = (cp->proc_type_word >> proctw::ARGS_SHIFT) & proctw::COUNT_MASK;
    const uint32_t entries = params + cp->other_locals;
    std::vector<uint32_t> keyword_params;
    if (cp->proc_type_word & 0x40000000u)
        for (uint32_t i = 0; i < params; ++i)
            if (cp->locals[i].reserved2 & 1) keyword_params.push_back(i);
    const std::vector<TypedReturnEntry> typed = returned_types(cp, st);
    const int64_t need = int64_t(entries) * int64_t(sizeof(ProcTableEntry)) + 24 +
                         int64_t(typed.size() * sizeof(TypedReturnEntry)) +
                         int64_t(keyword_params.size() * KEYWORD_DEFAULT_RECORD);
    char* grown = program_buffer_grow(cp, *pos, need);
    if (!grown) {
        abandon_procedure(cp, 0);
        return -1;
    }
    *pos = grown;
    auto* header = reinterpret_cast<CompiledProcedure*>(cp->base);
    const size_t table = size_t(*pos - cp->base);
    for (uint32_t i = 0; i < entries; ++i) {
        ProcTableEntry e = cp->locals[i];
        e.set_count = e.ref_count = 0;
        std::memcpy(*pos, &e, sizeof e);
        *pos += sizeof e;
    }
    header->other_locals = cp->other_locals;
    header->table_entries = entries;
    header->table_offset = table;
    if (!typed.empty()) {
        while ((*pos - cp->base) & 7) *(*pos)++ = 0;
        header->typed_returns = uint32_t(typed.size());
        header->typed_return_offset = uint64_t(*pos - cp->base);
        std::memcpy(*pos, typed.data(), typed.size() * sizeof(TypedReturnEntry));
        *pos += typed.size() * sizeof(TypedReturnEntry);
    }
    if (!keyword_params.empty()) {
        while ((*pos - cp->base) & 7) *(*pos)++ = 0;
        header->keyword_defaults = uint32_t(keyword_params.size());
        header->keyword_default_offset = uint64_t(*pos - cp->base);
        for (uint32_t i : keyword_params) {
            char record[KEYWORD_DEFAULT_RECORD] = {};
            std::memcpy(record, cp->locals[i].name, 32);
            const std::string& text = st->defaults[i];
            const uint32_t len = uint32_t(text.size());
            std::memcpy(record + 36, &len, 4);
            std::memcpy(record + 40, text.data(), text.size());
            std::memcpy(*pos, record, sizeof record);
            *pos += sizeof record;
        }
    }
    const size_t length = size_t(*pos - cp->base);
    if (store_block(cp, st->record, cp->base, length, cp->proc_type_word)) {
        post(cp, ERR_NO_MEMORY, nullptr, file_id, line);
        abandon_procedure(cp, 0);
        return -1;
    }
    for (int i = 0; i < cp->label_count; ++i)
        if (cp->labels[i].target == LABEL_UNDEFINED)
            post(cp, ERR_LABEL_UNDEFINED, cp->labels[i].name, file_id, line);
    if (cp->mstp != st->saved_depth) {
        cp->block_report_guard = 0;
        report_block_mismatch(cp, -2, 1, file_id, line, nullptr);
        ++cp->errors;
        cp->mstp = st->saved_depth;
    }
    restore_program(cp, st);
    *pos = st->saved_position;
    drop_state(cp);
    return 1;
}

// ---- fn name(parameters) = expression: compiled at once into a block of
// its own, the function's compiled procedure; its locals are its parameters.

namespace {

// The program's (or the enclosing procedure's) code buffer, kept aside
// while a function's scratch block is the code buffer.
struct SavedBuffer {
    char* base;
    char* end_mark;
    int32_t capacity;
};

char* open_fn_block(cpd* cp, SavedBuffer* saved) {
    char* block = static_cast<char*>(std::calloc(1, BODY_BUFFER_SIZE));
    if (!block) return nullptr;
    *saved = {cp->base, cp->end_mark, cp->capacity};
    cp->base = block;
    cp->capacity = int32_t(BODY_BUFFER_SIZE);
    cp->end_mark = block + BODY_BUFFER_SIZE - PROGRAM_BUFFER_MARGIN;
    CompiledProcedure header{};
    header.magic = COMPILED_PROCEDURE_MAGIC;
    header.version_major = 26;
    header.version_minor = 1;
    header.version_revision = 4;
    std::memcpy(block, &header, sizeof header);
    return block + COMPILED_PROCEDURE_CODE;
}

void close_fn_block(cpd* cp, const SavedBuffer& saved) {
    std::free(cp->base);
    cp->base = saved.base;
    cp->end_mark = saved.end_mark;
    cp->capacity = saved.capacity;
}

} // namespace

int compile_fn_statement(cpd* cp, char** cursor, uint32_t file_id, uint32_t line) {
    if (cp->no_new_globals) return 0;
    char* p = *cursor;
    std::vector<TypedReturnEntry> typed;
    int returns = read_return_declaration(cp, &p, 1, &typed, file_id, line);
    if (returns < 0) return 0;
    char name[33];
    p = skip_blanks(p);
    if (!compiler_read_name(cp, &p, name, 32, file_id, line)) {
        if (cp->stmt_errors) return 0;
        return post(cp, ERR_SYNTAX, p, file_id, line);
    }
    if (find_intrinsic(name) >= 0 || find_statement_keyword(name) >= 0)
        return post(cp, ERR_RESERVED_WORD, loop_counter_shown(cp, name, p).c_str(), file_id, line);
    const int64_t record = take_record(cp, name, FUN, file_id, line);
    if (record < 0) return 0;
    if (cp->lib_index_file &&
        append_library_entry(cp, static_cast<const char*>(cp->lib_index_file),
                             library_writing_flags(cp), name, FUN, nullptr, line, 0, file_id))
        return 0;
    std::vector<std::string> params;
    p = skip_blanks(p);
    if (*p == '(') {
        p = skip_blanks(p + 1);
        while (*p != ')') {
            while (*p == ' ' || *p == '&') ++p;
            char pname[33];
            if (!compiler_read_name(cp, &p, pname, 32, file_id, line)) {
                if (cp->stmt_errors) return 0;
                return post(cp, ERR_SYNTAX, p, file_id, line);
            }
            // The expression would read the name as the intrinsic or
            // statement, never as the parameter.
            if (find_intrinsic(pname) >= 0 || find_statement_keyword(pname) >= 0)
                return post(cp, ERR_RESERVED_WORD, loop_counter_shown(cp, pname, p).c_str(),
                            file_id, line);
            params.push_back(pname);
            if (params.size() > MAX_PARAMETERS)
                return post(cp, ERR_TOO_MANY_ARGS, nullptr, file_id, line);
            p = skip_blanks(p);
            if (*p == ',') {
                p = skip_blanks(p + 1);
                continue;
            }
            if (*p != ')') return post(cp, ERR_SYNTAX, p, file_id, line);
        }
        p = skip_blanks(p + 1);
    }
    if (*p != '=') return post(cp, ERR_SYNTAX, p, file_id, line);
    p = skip_blanks(p + 1);

    // An fn inside a procedure body leaves the procedure's code buffer and
    // locals as they are: only the code buffer is swapped for the block.
    SavedBuffer saved;
    char* code = open_fn_block(cp, &saved);
    if (!code) return post(cp, ERR_NO_MEMORY, nullptr, file_id, line);
    std::vector<ProcTableEntry> table(params.size() + 1);
    for (size_t i = 0; i < params.size(); ++i) {
        std::memcpy(table[i].name, params[i].data(),
                    std::min(params[i].size(), sizeof table[i].name));
        table[i].kind = MAT;
    }
    uint32_t type_word = (uint32_t(params.size()) << proctw::ARGS_SHIFT) |
                         (uint32_t(returns) << proctw::RETURNS_SHIFT);
    int r = 1;
    if (cp->line_markers && emit_file_marker(cp, file_id, line, &code)) r = -1;
    if (r == 1) {
        GlobalSymbolRecord* rec = global_symbol_record(cp->ws, record);
        r = compile_fn_expression(cp, &code, &p, table.data(), FN_EXPR_WHOLE, rec, cp->end_mark,
                                  type_word, cp->proc_open, file_id, line);
        if (rec) type_word |= rec->value.type & tw::PROC_HAS_GLOBALS;
    }
    if (r == 1) {
        if (code + 4 > cp->end_mark) {
            r = -1;
        } else {
            const uint32_t fret = FRET;
            std::memcpy(code, &fret, 4);
            code += 4;
        }
    }
    if (r == 1) {
        auto* header = reinterpret_cast<CompiledProcedure*>(cp->base);
        const size_t offset = size_t(code - cp->base);
        const size_t length = offset + params.size() * sizeof(ProcTableEntry);
        header->table_entries = uint32_t(params.size());
        header->table_offset = offset;
        // The procedure whose locals the function may read: the executer
        // finds that procedure's frame by it.
        const ProcedureState* st = cp->proc_open ? state_of(cp) : nullptr;
        if (st && st->record > 0 && st->record % int64_t(sizeof(GlobalSymbolRecord)) == 0 &&
            st->record / int64_t(sizeof(GlobalSymbolRecord)) <= INT32_MAX)
            header->fn_definer = uint32_t(st->record / int64_t(sizeof(GlobalSymbolRecord)));
        if (length > 65535) {
            r = post(cp, ERR_FN_TOO_LARGE, name, file_id, line);
        } else if (record >= 0 && procedure_running_under_run(uint64_t(record))) {
            // A function that a waiting run is in goes on in its code.
            r = post(cp, ERR_REDEFINITION, name, file_id, line);
        } else {
            std::memcpy(code, table.data(), params.size() * sizeof(ProcTableEntry));
            if (store_block(cp, record, cp->base, length, type_word)) r = -1;
        }
    }
    if (r != 1) ++cp->errors;
    close_fn_block(cp, saved);
    *cursor = p;
    return r < 0 ? -1 : r;
}

// ---- Library index lines.

// The form of symbol lines the lib command asked for (bit 0x20: bare names).
uint32_t library_writing_flags(const cpd* cp) {
    const pLibd* d = cp && cp->ws ? cp->ws->libraries : nullptr;
    return d ? (d->writing_flags & LIBRARY_ENTRY_WEAK) : 0u;
}

size_t library_entry_line(char* out, size_t size, uint32_t flags, const char* name, uint32_t kind,
                          const char* type_name, uint32_t line, uint32_t marks) {
    if (size == 0) return 0;
    std::string text = "    ";
    const std::string cut(name, strnlen(name, 32));
    if (flags & LIBRARY_ENTRY_WEAK) {
        if (kind == 40) text += "struct ";
        text += cut;
    } else {
        char padded[40];
        std::snprintf(padded, sizeof padded, "%-32s", cut.c_str());
        const std::string type = type_name ? std::string(type_name, strnlen(type_name, 32)) : "";
        std::string kind_text;
        switch (kind) {
        case 40:
            text += "struct ";
            kind_text = "definition";
            break;
        case 5:
            kind_text = "keyword";
            break;
        case 6:
            kind_text = "matrix";
            break;
        case 8:
            kind_text = "proc";
            break;
        case 9:
            kind_text = "fn";
            break;
        case 13:
        case 15:
            kind_text = "string"; // a string array is entered as a string
            break;
        case 17:
            kind_text = "array";
            break;
        case 19:
            kind_text = "struct " + type;
            break;
        case 23:
            kind_text = "struct " + type + " *";
            break;
        case 38:
            kind_text = "sparse matrix";
            break;
        default:
            kind_text = "matrix";
            break;
        }
        text += padded;
        text += " : " + kind_text + " : " + std::to_string(line);
        if (kind == 8 && (marks & LIBRARY_ENTRY_TYPED_RETURNS)) text += " : typed_returns";
        if (kind == 8 && (marks & LIBRARY_ENTRY_KEYWORDS)) text += " : keywords";
    }
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return n;
}

int append_library_entry(cpd* cp, const char* path, uint32_t flags, const char* name, uint32_t kind,
                         const char* type_name, uint32_t line, uint32_t marks, uint32_t file_id) {
    char text[256];
    const size_t n =
        library_entry_line(text, sizeof text - 1, flags, name, kind, type_name, line, marks);
    text[n] = '\n';
    FILE* f = path && path[0] ? std::fopen(path, "a") : nullptr;
    if (!f) {
        post(cp, ERR_TEMP_FILE_OPEN, nullptr, file_id, line);
        return 1;
    }
    const bool written = std::fwrite(text, 1, n + 1, f) == n + 1;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        post(cp, written ? ERR_FILE_CLOSE : ERR_TEMP_FILE_WRITE, nullptr, file_id, line);
        return 1;
    }
    return 0;
}

int compile_keyword_call(cpd* cp, char** cursor, char** pos, int64_t record, uint32_t file_id,
                         uint32_t line) {
    // The rest of the statement is the keyword's one string argument: a
    // quoted text (its quotes taken off, its escapes decoded), the string
    // variable named after "^", or else the whole text, trimmed.
    char* p = skip_blanks(*cursor);
    if (emit_code_word(cp, pos, PROC) || emit_aligned_word(cp, pos, uint64_t(record))) return -1;
    char* rest = nullptr;
    if (*p == '^') {
        // Only the name is compiled, so that text after it is reported as such.
        char* e = p + 1;
        char* end = e;
        while (std::isalnum(static_cast<unsigned char>(*end)) || *end == '_') ++end;
        if (end == e) return post(cp, ERR_SYNTAX, p, file_id, line);
        const char kept = *end;
        *end = 0;
        int r = compile_expression(cp, &e, pos, EXPR_PLAIN, cp->proc_open, file_id, line);
        *end = kept;
        if (r != 1) return r;
        rest = end;
    } else {
        std::string text;
        if (*p == '"') {
            const char* q = decode_quoted_text(p, &text);
            if (!q) return post(cp, ERR_STRING_NOT_CLOSED, p, file_id, line);
            rest = const_cast<char*>(q) + 1;
        } else {
            for (const char* q = p; *q; ++q)
                if (*q != '\r') text += *q == '\n' ? ' ' : *q;
            while (!text.empty() && text.back() == ' ') text.pop_back();
        }
        if (!emit_string_operand(cp, pos, STRCON_ORVIK, 0, text.c_str(), file_id, line)) return -1;
    }
    if (rest) {
        rest = skip_blanks(rest);
        if (*rest) {
            *cursor = rest;
            return post(cp, ERR_SYNTAX, rest, file_id, line);
        }
    }
    if (emit_code_word(cp, pos, CALLKEY)) return -1;
    if (cp->line_markers && emit_file_marker(cp, file_id, line, pos)) return -1;
    *cursor = p + std::strlen(p);
    return 1;
}
