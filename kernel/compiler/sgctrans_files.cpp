// The create and open statements of data sets: their keyword syntax becomes
// a short fixed sequence of the file-name operands, the opcode (CREATF or
// OPENF) with its option words, and the assignment of the new file handle to
// the handle variable. The run-time handler of the opcode puts the handle
// number in place of the placeholder constant 100 of that assignment.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "compiler.h"
#include "compiler/cursor.h"
#include "compiler/proctab.h"
#include "compiler/sgcompil.h"
#include "compiler/sgctran2.h"
#include "compiler/sgctrans_files.h"
#include "error_numbers.h"
#include "globals.h"

namespace {

// The placeholder for the file handle in the handle assignment.
constexpr uint32_t HANDLE_PLACEHOLDER = 100;

int post(cpd* cp, int number, const char* near, uint32_t file_id, uint32_t line) {
    return compiler_post_error(cp, number, near, file_id, line);
}

// An operand of the statement: an inline string constant, or a variable
// (operand code and its symbol offset or frame slot).
struct Operand {
    uint32_t code = STRCON_ORVIK;
    uint64_t reference = 0;
    char text[1024] = "";
};

bool is_code_kind(uint32_t kind) {
    return kind == PROC || kind == FUN || kind == KEYWORD || kind == GSTRUCT || kind == PGSTRUCT;
}

// A variable named behind "^": a local of the procedure or a global that
// exists. `local_code` and `global_code` are the operand codes for the two.
int resolve_variable(cpd* cp, char** cursor, uint32_t local_code, uint32_t global_code,
                     Operand* out, uint32_t file_id, uint32_t line) {
    char* p = skip_blanks(*cursor);
    if (!compiler_read_name(cp, &p, out->text, 32, file_id, line)) {
        if (name_error_posted(cp)) return 0;
        return post(cp, ERR_SYNTAX, p, file_id, line);
    }
    *cursor = p;
    if (cp->proc_open && cp->locals) {
        uint32_t kind = 0;
        uint64_t slot =
            local_symbol_lookup(cp, cp->locals, out->text, 0, &kind, nullptr, file_id, line);
        if (slot != LOCAL_NOT_FOUND) {
            if (is_code_kind(kind)) return post(cp, ERR_TYPE_MISMATCH, out->text, file_id, line);
            out->code = local_code;
            out->reference = slot;
            return 1;
        }
    }
    GlobalCompileState gs = compile_global_state(cp);
    int64_t off = compile_global_symbol(&gs, out->text, GLOBAL_FIND_ONLY, 0, file_id, line);
    GlobalSymbolRecord* rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
    if (!rec) {
        if (cp->stmt_errors) return 0;
        return post(cp, ERR_UNDEFINED_SYMBOL, out->text, file_id, line);
    }
    if (is_code_kind(rec->kind)) return post(cp, ERR_TYPE_MISMATCH, out->text, file_id, line);
    if (cp->proc_open) cp->proc_flags |= 1;
    out->code = global_code;
    out->reference = uint64_t(off);
    return 1;
}

// A file name: "^" and a string variable, or a file-name token that gets
// `extension` when it has none. `report_syntax` adds error 8 behind the
// token reader's own error.
int read_file_operand(cpd* cp, char** cursor, const char* extension, bool report_syntax,
                      Operand* out, uint32_t file_id, uint32_t line) {
    char* p = skip_blanks(*cursor);
    if (*p == '^') {
        ++p;
        int r = resolve_variable(cp, &p, LSTR, STRING, out, file_id, line);
        *cursor = p;
        return r;
    }
    if (!read_file_name_token(cp, &p, out->text, file_id, line)) {
        *cursor = p;
        if (report_syntax) post(cp, ERR_SYNTAX, p, file_id, line);
        return 0;
    }
    *cursor = p;
    if (!has_file_extension(out->text)) {
        const size_t n = std::strlen(out->text);
        std::snprintf(out->text + n, sizeof(out->text) - n, "%s", extension);
    }
    return 1;
}

int emit_operand_of(cpd* cp, char** pos, const Operand& op, uint32_t file_id, uint32_t line) {
    if (emit_string_operand(cp, pos, op.code, op.reference, op.text, file_id, line)) return 1;
    post(cp, ERR_PROGRAM_MEMORY, nullptr, file_id, line);
    return 0;
}

// The handle variable as an assignment target: a local of the procedure, or
// a global (created outside procedures, only found inside them).
struct Handle {
    uint32_t code = MAT;
    uint64_t reference = 0;
};

int resolve_handle(cpd* cp, const char* name, Handle* out, uint32_t file_id, uint32_t line) {
    if (cp->proc_open && cp->locals) {
        uint32_t kind = 0;
        uint64_t slot =
            local_symbol_lookup(cp, cp->locals, name, LOCAL_ASSIGN, &kind, nullptr, file_id, line);
        if (slot != LOCAL_NOT_FOUND) {
            out->code = LMAT;
            out->reference = slot;
            return 1;
        }
    }
    GlobalCompileState gs = compile_global_state(cp);
    const int mode = cp->proc_open ? GLOBAL_FIND_ONLY : GLOBAL_FIND_OR_CREATE;
    int64_t off = compile_global_symbol(&gs, name, mode, 0, file_id, line);
    GlobalSymbolRecord* rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
    if (!rec) {
        if (cp->stmt_errors) return 0;
        return post(cp, ERR_UNDEFINED_SYMBOL, name, file_id, line);
    }
    if (cp->proc_open) cp->proc_flags |= 1;
    if (cp->no_global_assign) return post(cp, ERR_GLOBAL_ASSIGNMENT, name, file_id, line);
    out->code = MAT;
    out->reference = uint64_t(off);
    return 1;
}

// The handle target, INTSCAL 100 and ASSIGN; 1, or -1 when a word was not
// emitted.
int emit_handle_tail(cpd* cp, char** pos, const char* name, const Handle& h, uint32_t file_id,
                     uint32_t line) {
    if (emit_operand(cp, pos, nullptr, name, 1, h.reference, h.code, file_id, line) ||
        emit_code_word(cp, pos, INTSCAL) || emit_code_word(cp, pos, HANDLE_PLACEHOLDER) ||
        emit_code_word(cp, pos, ASSIGN))
        return -1;
    return 1;
}

int read_handle_name(cpd* cp, char** cursor, char* name, uint32_t file_id, uint32_t line) {
    if (compiler_read_name(cp, cursor, name, 32, file_id, line)) return 1;
    if (name_error_posted(cp)) return 0;
    return post(cp, ERR_SYNTAX, *cursor, file_id, line);
}

} // namespace

int compile_create_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    char* p = skip_blanks(*cursor);
    uint32_t version = cp->ws && cp->ws->dat_fmt_version == 92 ? 92 : 96;
    if (starts_with_nocase(p, "-v92 ")) {
        version = 92;
        p = skip_blanks(p + 5);
    }
    if (starts_with_nocase(p, "-v96 ")) {
        version = 96;
        p = skip_blanks(p + 5);
    }
    // Accepted for older programs; it changes nothing.
    if (starts_with_nocase(p, "-w32")) p = skip_blanks(p + 4);

    char handle[33];
    if (!read_handle_name(cp, &p, handle, file_id, line)) return 0;
    bool complex = false;
    if (strcasecmp(handle, "COMPLEX") == 0) {
        complex = true;
        p = skip_blanks(p);
        if (!read_handle_name(cp, &p, handle, file_id, line)) return 0;
    }
    if (!skip_blanks_match_char(&p, '=')) return post(cp, ERR_SYNTAX, p, file_id, line);

    Operand file;
    if (!read_file_operand(cp, &p, ".dat", true, &file, file_id, line)) return 0;
    p = skip_blanks(p);

    Operand second;
    uint32_t mode;
    if (starts_with_nocase(p, "WITH ")) {
        p = skip_blanks(p + 5);
        if (*p == '^') {
            ++p;
            if (!resolve_variable(cp, &p, LMAT, MAT, &second, file_id, line)) return 0;
        } else {
            // A bare prefix of the variable names: a letter, then letters,
            // digits and underscores, at most 9 of them, upper-cased.
            if (!std::isalpha(static_cast<unsigned char>(*p)))
                return post(cp, ERR_SYNTAX, p, file_id, line);
            size_t n = 0;
            while (n < 9 && (std::isalnum(static_cast<unsigned char>(p[n])) || p[n] == '_')) {
                second.text[n] = char(std::toupper(static_cast<unsigned char>(p[n])));
                ++n;
            }
            second.text[n] = 0;
            p += n;
        }
        if (!skip_blanks_match_char(&p, ',')) return post(cp, ERR_SYNTAX, p, file_id, line);
        cp->assign_state = 2;
        int r = compile_expression(cp, &p, pos, EXPR_PLAIN, cp->proc_open, file_id, line);
        if (r != 1) return r;
        mode = complex ? 6 : 2;
    } else if (starts_with_nocase(p, "USING ")) {
        p = skip_blanks(p + 6);
        if (!read_file_operand(cp, &p, ".ocf", true, &second, file_id, line)) return 0;
        mode = complex ? 5 : 1;
    } else {
        return post(cp, ERR_MISSING_ARGUMENT, nullptr, file_id, line);
    }
    if (!emit_operand_of(cp, pos, file, file_id, line) ||
        !emit_operand_of(cp, pos, second, file_id, line))
        return -1;
    if (emit_code_word(cp, pos, CREATF) || emit_code_word(cp, pos, mode) ||
        emit_code_word(cp, pos, version))
        return -1;

    Handle h;
    if (!resolve_handle(cp, handle, &h, file_id, line)) return 0;
    if (emit_handle_tail(cp, pos, handle, h, file_id, line) < 0) return -1;
    p = skip_blanks(p);
    *cursor = p;
    if (*p) return post(cp, ERR_SYNTAX, p, file_id, line);
    return 1;
}

int compile_open_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    char* p = skip_blanks(*cursor);
    char handle[33];
    if (!read_handle_name(cp, &p, handle, file_id, line)) return 0;
    char* grown = program_buffer_grow(cp, *pos, 1024);
    if (!grown) {
        cp->status = 1;
        post(cp, ERR_PROGRAM_MEMORY, nullptr, file_id, line);
        return -1;
    }
    *pos = grown;
    if (!skip_blanks_match_char(&p, '=')) return post(cp, ERR_SYNTAX, p, file_id, line);
    Operand file;
    if (!read_file_operand(cp, &p, ".dat", false, &file, file_id, line)) return 0;

    Handle h;
    if (!resolve_handle(cp, handle, &h, file_id, line)) return 0;

    // The file-name operand follows the code of a VARINDX expression, so the
    // options are read before anything is emitted.
    uint32_t access = 0;
    uint32_t indexed = 0;
    while (*(p = skip_blanks(p))) {
        if (starts_with_nocase(p, "FOR ")) {
            p = skip_blanks(p + 4);
            if (starts_with_nocase(p, "READ")) {
                p += 4;
            } else if (starts_with_nocase(p, "APPEND")) {
                access = 1;
                p += 6;
            } else if (starts_with_nocase(p, "UPDATE")) {
                access = 2;
                p += 6;
            } else {
                return post(cp, ERR_SYNTAX, p, file_id, line);
            }
        } else if (starts_with_nocase(p, "VARINDXI") || starts_with_nocase(p, "VARINDX")) {
            p += starts_with_nocase(p, "VARINDXI") ? 8 : 7;
            p = skip_blanks(p);
            if (*p) {
                cp->assign_state = 2;
                int r = compile_expression(cp, &p, pos, EXPR_PLAIN, cp->proc_open, file_id, line);
                if (r != 1) return r;
            }
            indexed = 1;
            break;
        } else if (starts_with_nocase(p, "-w32")) {
            p += 4;
        } else {
            return post(cp, ERR_SYNTAX, p, file_id, line);
        }
    }
    if (!emit_operand_of(cp, pos, file, file_id, line)) return -1;
    if (emit_code_word(cp, pos, OPENF) || emit_code_word(cp, pos, access) ||
        emit_code_word(cp, pos, indexed))
        return -1;
    if (emit_handle_tail(cp, pos, handle, h, file_id, line) < 0) return -1;
    p = skip_blanks(p);
    *cursor = p;
    if (*p) return post(cp, ERR_SYNTAX, p, file_id, line);
    return 1;
}
