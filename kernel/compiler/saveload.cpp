// The load and save statements (`load`, `loadm`, `loads`, `loadf`, `loadp`,
// `loadk`, `loadarray`, `save`) and the resolvers that statements naming
// files and variables share: a file-name or string argument, a variable as
// an operand, and a string or matrix variable named in a statement.
#include "compiler/saveload.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "compiler.h"
#include "compiler/proctab.h"
#include "compiler/sgcompil.h"
#include "compiler/sgcompil_auto.h"
#include "compiler/sgctran2.h"
#include "error_numbers.h"
#include "globals.h"
#include "library.h"
#include "name_tables.h"
#include "opcodes.h"
#include "text_util.h"
#include "value.h"
#include "workspace.h"

namespace {

// Returns 0, the failure result of the statement compilers here, so that a caller can report and
// leave in one `return`.
int post(cpd* cp, int number, const char* near, uint32_t file_id, uint32_t line,
         bool counted = true) {
    compiler_post_error(cp, number, near, file_id, line, counted);
    return 0;
}

bool is_code_kind(uint32_t kind) {
    return kind == PROC || kind == FUN || kind == KEYWORD;
}

// This tests a prefix only: "PATHS" also starts with "PATH". A caller that needs a whole word must
// check what follows.
bool starts_with_word(const char* p, const char* word) {
    return strncasecmp(p, word, std::strlen(word)) == 0;
}

// "path = dir": the directory the statement's files are read from or written
// to. A variable whose name begins with "path" is an ordinary item.
bool path_form(char* p) {
    // The equals sign settles it: in "paths = x" the character after the first four is `s`, so the
    // text is read as an ordinary item.
    return starts_with_word(p, "PATH") && *skip_blanks(p + 4) == '=';
}

// A statement's bare name written as its file name: a string constant.
int emit_name_as_file(cpd* cp, char** pos, const char* name, uint32_t file_id, uint32_t line) {
    // The operand writer returns nonzero on success. Its failure is treated as lack of program
    // memory, and the status is set along with the message.
    if (emit_string_operand(cp, pos, STRCON_ORVIK, 0, name, file_id, line)) return 1;
    cp->status = 1;
    return post(cp, ERR_PROGRAM_MEMORY, nullptr, file_id, line);
}

// Gives a global the kind that a load of that kind assigns to it. A scalar
// becomes an owned 1x1 matrix first. A value that holds data of another
// type keeps its type word: its data would be read as the other type.
void give_kind(GlobalSymbolRecord* rec, uint32_t kind) {
    ValueDescriptor* v = &rec->value;
    const uint32_t code = type_code(v);
    if (code == SCALAR) {
        // A scalar can stand as a matrix unchanged. For other kinds it is converted first, and
        // when the conversion fails the record keeps its old kind.
        if (kind == MAT) return;
        if (value_scalar_to_matrix(v)) return;
        rec->kind = SymbolKind(kind);
        v->type = (v->type & ~(tw::TYPE_MASK | tw::NOT_OWNED)) | tw::BORROWED | kind;
        return;
    }
    // Leaving before either assignment keeps the record's kind and its type word in step. A value
    // without data has nothing to misread and can take the new kind.
    if (code != kind && v->data) return;
    rec->kind = SymbolKind(kind);
    v->type = (v->type & ~tw::TYPE_MASK) | kind;
}

// The operand word and reference of a variable, with the reference list
// entry.
int emit_variable(cpd* cp, char** pos, const char* name, uint32_t word, uint64_t value,
                  uint32_t** word_at, uint32_t file_id, uint32_t line) {
    // The position is saved before the operand is written, because writing moves `*pos` on. The
    // load statement uses this address to change the operand word afterwards.
    char* at = *pos;
    if (emit_operand(cp, pos, nullptr, name, 0, value, word, file_id, line)) return 1;
    if (word_at) *word_at = reinterpret_cast<uint32_t*>(at);
    return 0;
}

} // namespace

// Returns LMAT for a local, MAT for a global and 0 after a failure. These tell only where the
// variable lives: a local string also yields LMAT, and the caller adjusts the word when the kind
// matters. The operand's value is a 1-based slot for a local and a byte offset for a global.
int compile_target_name(cpd* cp, char** cursor, char** pos, int mode, uint32_t kind,
                        uint32_t addend, bool check, bool locals, uint32_t file_id, uint32_t line,
                        uint32_t** word_at) {
    char name[40];
    char* p = skip_blanks(*cursor);
    if (!compiler_read_name(cp, &p, name, 32, file_id, line)) {
        if (name_error_posted(cp)) return 0;
        return post(cp, ERR_SYNTAX, p, file_id, line);
    }
    *cursor = p;
    if (find_intrinsic(name) >= 0 || find_statement_keyword(name) >= 0)
        return post(cp, ERR_RESERVED_WORD, loop_counter_shown(cp, name, p).c_str(), file_id, line);
    uint32_t found_kind = 0;
    uint64_t value = 0;
    int base = 0;
    // Locals are searched first, so a local hides a global of the same name. The lookup does not
    // create: a name missing from the table is taken as global.
    if (locals && cp->locals) {
        uint64_t slot =
            local_symbol_lookup(cp, cp->locals, name, 0, &found_kind, nullptr, file_id, line);
        if (slot != LOCAL_NOT_FOUND) {
            base = LMAT;
            value = slot;
        }
    }
    if (!base) {
        GlobalCompileState gs = compile_global_state(cp);
        int64_t off = -1;
        // Mode 0 asks for a symbol that exists already or that a library can supply. Other modes
        // go straight to the global lookup, which decides whether a missing name may be created.
        if (mode == 0) {
            off = compile_global_symbol(&gs, name, GLOBAL_FIND_ONLY, 0, file_id, line);
            if (off < 0) {
                // Not in the workspace: a library may list it.
                const int autoload = cp->ws ? cp->ws->autoload : 0;
                if (!autoload) return post(cp, ERR_UNDEFINED_SYMBOL, name, file_id, line);
                // A result of 0 means that no library lists the name. It is then counted as
                // unresolved as well as reported.
                if (library_symbol_file(cp, name, nullptr, nullptr) == 0) {
                    ++cp->unresolved_count;
                    return post(cp, ERR_UNDEFINED_SYMBOL, name, file_id, line);
                }
                // A listed name first needs a record in the workspace, which the library fallback
                // then works on; a negative result from it ends the statement.
                off = compile_global_symbol(&gs, name, GLOBAL_FIND_OR_CREATE, 0, file_id, line);
                GlobalSymbolRecord* rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
                if (!rec) {
                    ++cp->errors;
                    return 0;
                }
                if (library_fallback_symbol(cp, rec, name, file_id, line) < 0) return 0;
            } else {
                GlobalSymbolRecord* rec = global_symbol_record(cp->ws, off);
                if (rec && (rec->kind == GSTRUCT || type_code(&rec->value) == GSTRUCT))
                    return post(cp, ERR_STRUCT_UNSUPPORTED, "SAVE", file_id, line);
            }
        } else {
            off = compile_global_symbol(&gs, name, mode, 0, file_id, line);
            if (off < 0) {
                ++cp->errors;
                return 0;
            }
        }
        GlobalSymbolRecord* rec = global_symbol_record(cp->ws, off);
        if (!rec) return post(cp, ERR_UNDEFINED_SYMBOL, name, file_id, line);
        // The kind is applied to globals only. A local's table entry is left as it is.
        if (kind) give_kind(rec, kind);
        // `locals` is set when a procedure is being compiled, so reaching this line means that the
        // procedure depends on a global.
        if (locals) cp->proc_type_word |= tw::PROC_HAS_GLOBALS;
        found_kind = rec->kind;
        base = MAT;
        value = uint64_t(off);
    }
    // Procedures, functions and keywords have no value to use as an operand. Callers that may name
    // them, such as load and save, pass `check` as false.
    if (check && is_code_kind(found_kind))
        return post(cp, ERR_INVALID_ARGUMENT, name, file_id, line);
    if (emit_variable(cp, pos, name, uint32_t(base) + addend, value, word_at, file_id, line))
        return 0;
    return base;
}

// Accepts three forms: `^name` takes the text from a variable at run time, a quoted string is
// decoded, and a bare word ends at a space, comma or equals sign. From `data.fmt, x` it takes
// "data.fmt" and leaves the cursor on the comma. Returns 1 when an operand was written and 0
// otherwise.
int compile_string_constant(cpd* cp, char** cursor, char** pos, bool in_proc, uint32_t file_id,
                            uint32_t line) {
    char* p = *cursor;
    std::string text;
    if (*p == '^') {
        ++p;
        int r = compile_target_name(cp, &p, pos, 0, 0, 0, true, in_proc, file_id, line);
        *cursor = p;
        return r ? 1 : 0;
    }
    if (*p == '"') {
        // The decoder returns the position of the closing quote, so reading resumes one character
        // further on. Null means that the quote was not closed.
        const char* q = decode_quoted_text(p, &text);
        if (!q) return post(cp, ERR_STRING_NOT_CLOSED, *cursor, file_id, line);
        p = const_cast<char*>(q) + 1;
    } else {
        while (*p && *p != ' ' && *p != ',' && *p != '=') text += *p++;
    }
    if (!emit_string_operand(cp, pos, STRCON_ORVIK, 0, text.c_str(), file_id, line)) {
        cp->status = 1;
        return 0;
    }
    *cursor = p;
    return 1;
}

// Resolves a name without writing code. `*opcode` is set only on success and tells the caller how
// to read the result: as a local's slot or as a global's byte offset.
uint64_t resolve_statement_name(cpd* cp, const char* name, int mode, uint32_t* opcode,
                                uint32_t local_opcode, uint32_t global_opcode, uint32_t file_id,
                                uint32_t line) {
    // The local table is consulted only while a procedure is open; outside one the name is global
    // at once.
    if (cp->proc_open && cp->locals) {
        uint32_t kind = 0;
        uint64_t slot = local_symbol_lookup(cp, cp->locals, name, 0, &kind, nullptr, file_id, line);
        if (slot != LOCAL_NOT_FOUND) {
            *opcode = local_opcode;
            return slot;
        }
    }
    GlobalCompileState gs = compile_global_state(cp);
    int64_t off = compile_global_symbol(&gs, name, mode, 0, file_id, line);
    GlobalSymbolRecord* rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
    if (!rec && mode == GLOBAL_FIND_ONLY) {
        const int autoload = cp->ws ? cp->ws->autoload : 0;
        if (!autoload) return post(cp, ERR_UNDEFINED_SYMBOL, name, file_id, line);
        char file[LIBRARY_PATH_SIZE] = "";
        const int listed = library_symbol_file(cp, name, file, nullptr);
        // Only a name that the library lists as a string gets a record here. A name listed with
        // another kind is a type mismatch. An unlisted one is reported the same way under autoload
        // setting 1, and as undefined under the other settings.
        if (listed == STRING) {
            off = compile_global_symbol(&gs, name, GLOBAL_FIND_OR_CREATE, 0, file_id, line);
            rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
            if (rec && library_fallback_symbol(cp, rec, name, file_id, line) < 0) return 0;
        } else {
            ++cp->unresolved_count;
            return post(cp, listed != 0 || autoload == 1 ? ERR_TYPE_MISMATCH : ERR_UNDEFINED_SYMBOL,
                        name, file_id, line);
        }
    }
    if (!rec) return post(cp, ERR_UNDEFINED_SYMBOL, name, file_id, line, false);
    if (is_code_kind(rec->kind)) return post(cp, ERR_INVALID_ARGUMENT, name, file_id, line, false);
    // The mark is set only after the symbol has been accepted, so a rejected name does not flag
    // the procedure.
    if (cp->proc_open) cp->proc_type_word |= tw::PROC_HAS_GLOBALS;
    *opcode = global_opcode;
    return uint64_t(off);
}

uint64_t compile_string_name_ref(cpd* cp, const char* name, int mode, uint32_t* opcode,
                                 uint32_t file_id, uint32_t line) {
    return resolve_statement_name(cp, name, mode, opcode, LSTR, STRING, file_id, line);
}

uint64_t compile_matrix_name_ref(cpd* cp, const char* name, int mode, uint32_t* opcode,
                                 uint32_t file_id, uint32_t line) {
    return resolve_statement_name(cp, name, mode, opcode, LMAT, MAT, file_id, line);
}

// For each item the code is written in a fixed order: target operand, file name, the load
// operation with its two flag words, an optional reshape, then the assignment. Returns 1 when the
// list is used up and 0 on an error, except that a failed dimension expression passes on its own
// result.
int compile_load_statement(cpd* cp, char** cursor, char** pos, uint32_t opcode, uint32_t kind,
                           bool in_proc, uint32_t file_id, uint32_t line) {
    char* p = skip_blanks(*cursor);
    if (path_form(p)) {
        // Steps over the four letters of "path", blanks, the equals sign and blanks again, which
        // `path_form` has just confirmed to be there.
        p = skip_blanks(skip_blanks(p + 4) + 1);
        if (!compile_string_constant(cp, &p, pos, in_proc, file_id, line)) {
            *cursor = p;
            return 0;
        }
        // The word after the opcode separates the forms: 0 sets the directory and 1, further down,
        // loads an item. The path form has no bracket word after it.
        if (emit_code_word(cp, pos, opcode) || emit_code_word(cp, pos, 0)) return 0;
    }
    const bool creates = kind == MAT || kind == STRING || kind == ARRAY;
    for (;;) {
        p = skip_blanks_and_commas(p);
        *cursor = p;
        if (!*p) return 1;
        // Room is secured before the item's first word, and the returned position replaces `*pos`.
        // The address of the target word is kept while later words are written, so a change here
        // must keep that address valid until it has been patched.
        char* room = program_buffer_grow(cp, *pos, 1024);
        if (!room) {
            cp->status = 1;
            return 0;
        }
        *pos = room;
        if (creates && cp->no_global_assign)
            return post(cp, ERR_GLOBAL_ASSIGNMENT, p, file_id, line);
        // Only data loads outside a procedure may create the target. Inside one, and for
        // functions, keywords and procedures, the name must exist or be supplied by a library.
        const int mode = creates && !in_proc ? GLOBAL_FIND_OR_CREATE : 0;
        char* item = p;
        uint32_t* word = nullptr;
        const int base = compile_target_name(cp, &p, pos, mode, kind, OP_TARGET, false, in_proc,
                                             file_id, line, &word);
        if (!base) {
            *cursor = p;
            return 0;
        }
        // The target's operand word takes the statement's kind. Functions,
        // keywords and procedures share the procedure target form: the
        // executer knows no other target word for compiled code, and the
        // assignment finds the symbol by its record alone.
        uint32_t target = is_code_kind(kind) ? uint32_t(PROC) : kind;
        // A local can receive a matrix, string or array. The other kinds map to 0, which is
        // refused: a local has no target word for them.
        if (base == LMAT) {
            target = kind == MAT      ? uint32_t(LMAT)
                     : kind == STRING ? uint32_t(LSTR)
                     : kind == ARRAY  ? uint32_t(LARRAY)
                                      : 0u;
            if (!target) return post(cp, ERR_ILLEGAL_ASSIGNMENT, item, file_id, line);
        }
        // In a threadfor body the target becomes a local of each task as
        // the word that names it was recorded; a load that gives the target
        // another kind has no such local.
        if (cp->xref_on && *word != target + OP_TARGET) {
            std::string name(item, size_t(p - item));
            return post(cp, ERR_THREADFOR_TEMPORARY, name.data(), file_id, line);
        }
        *word = target + OP_TARGET;
        // An index bracket gives the shape the loaded value is reshaped to;
        // empty brackets read a text file of numbers into a column.
        std::string dims;
        bool bracket = false;
        if (*p == '[') {
            // Only a matrix load can take a shape; a bracket after any other target is a syntax
            // error.
            if (kind != MAT) return post(cp, ERR_SYNTAX, p, file_id, line);
            bracket = true;
            char* q = p + 1;
            // Spaces are dropped while the bracket is copied, so `[ 100, 3 ]` becomes "100,3".
            // Reaching the end of the text without a closing bracket is caught by the test that
            // follows.
            while (*q && *q != ']') {
                if (*q != ' ') dims += *q;
                ++q;
            }
            if (*q != ']' || dims.size() > 191 || dims.find('=') != std::string::npos)
                return post(cp, ERR_SYNTAX, p, file_id, line);
            p = q + 1;
        }
        p = skip_blanks(p);
        if (*p == '=') {
            p = skip_blanks(p + 1);
            if (!compile_string_constant(cp, &p, pos, in_proc, file_id, line)) {
                *cursor = p;
                return 0;
            }
        } else {
            // Without "= file" the file is named after the item: its first
            // name, inside the bracket when the target has one.
            char name[40];
            char* q = item;
            // The search finds a bracket, because `bracket` is set only after one was seen behind
            // the item's name.
            if (bracket) q = std::strchr(item, '[') + 1;
            if (!compiler_read_name(cp, &q, name, 32, file_id, line)) {
                if (name_error_posted(cp)) return 0;
                return post(cp, ERR_SYNTAX, item, file_id, line);
            }
            if (!emit_name_as_file(cp, pos, name, file_id, line)) return 0;
        }
        if (emit_code_word(cp, pos, opcode) || emit_code_word(cp, pos, 1) ||
            emit_code_word(cp, pos, bracket ? 1 : 0))
            return 0;
        // Empty brackets leave `dims` empty: the bracket flag has been written, but no reshape
        // follows.
        if (!dims.empty()) {
            const size_t comma = dims.find(',');
            // There must be exactly one comma with something after it. For "100,3" the comma is at
            // index 3 and the length is 5, so it passes; "100," has length 4 and fails.
            if (comma == std::string::npos || dims.find(',', comma + 1) != std::string::npos ||
                comma + 1 >= dims.size())
                return post(cp, ERR_SYNTAX, item, file_id, line);
            // Each part is a string of its own, so the expression compiler stops at its end and
            // does not run into the other dimension. `assign_state` is set again for each part
            // before its expression is compiled.
            for (std::string part : {dims.substr(0, comma), dims.substr(comma + 1)}) {
                char* e = part.data();
                cp->assign_state = 2;
                const int r =
                    compile_expression(cp, &e, pos, EXPR_PLAIN, cp->proc_open, file_id, line);
                if (r != 1) return r;
            }
            // Both dimensions are written before this operation, and the assignment comes after
            // it, so the target receives the reshaped value.
            if (emit_code_word(cp, pos, RESHAPE_TO)) return 0;
        }
        if (emit_code_word(cp, pos, ASSIGN)) return 0;
    }
}

// Each item is written as file name, save operation, then variable, the reverse of a load, where
// the target comes first. This matches the source form `file = variable`.
int compile_save_statement(cpd* cp, char** cursor, char** pos, bool in_proc, uint32_t file_id,
                           uint32_t line) {
    char* p = skip_blanks(*cursor);
    uint32_t version = cp->ws && cp->ws->dat_fmt_version == 92 ? 92 : 96;
    if (starts_with_word(p, "-v92 ") || starts_with_word(p, "-v96 ")) {
        // The fourth character is the last digit of the option, so `-v92 ` gives 92 and `-v96 `
        // gives 96. The choice overrides the workspace setting for this statement only.
        version = p[3] == '2' ? 92 : 96;
        p = skip_blanks(p + 5);
    }
    if (path_form(p)) {
        p = skip_blanks(skip_blanks(p + 4) + 1);
        if (!compile_string_constant(cp, &p, pos, in_proc, file_id, line)) {
            *cursor = p;
            return 0;
        }
        if (emit_code_word(cp, pos, SAVE) || emit_code_word(cp, pos, 0) ||
            emit_code_word(cp, pos, version))
            return 0;
    }
    for (;;) {
        p = skip_blanks_and_commas(p);
        *cursor = p;
        if (!*p) return 1;
        const char* comma = std::strchr(p, ',');
        const char* eq = std::strchr(p, '=');
        // The equals sign belongs to this item only if it comes before the next comma. In `x, f =
        // y` the first item is the bare name `x`, and the sign is left for the second.
        if (eq && (!comma || eq < comma)) {
            if (compile_string_constant(cp, &p, pos, in_proc, file_id, line) != 1) {
                *cursor = p;
                return 0;
            }
            p = skip_blanks(p);
            if (*p != '=') return post(cp, ERR_SYNTAX, p, file_id, line);
            p = skip_blanks(p + 1);
        } else {
            char name[40];
            // The name is read through a copy of the cursor, because it serves twice: here as the
            // file name, and again from `p` as the variable to save.
            char* q = p;
            if (!compiler_read_name(cp, &q, name, 32, file_id, line)) {
                if (name_error_posted(cp)) return 0;
                return post(cp, ERR_SYNTAX, p, file_id, line);
            }
            if (!emit_name_as_file(cp, pos, name, file_id, line)) return 0;
        }
        if (emit_code_word(cp, pos, SAVE) || emit_code_word(cp, pos, 1) ||
            emit_code_word(cp, pos, version))
            return 0;
        // Mode 0 and kind 0 mean that saving neither creates a plain missing name nor changes a
        // symbol's kind. With the check off, procedures and functions can be saved too.
        if (!compile_target_name(cp, &p, pos, 0, 0, 0, false, in_proc, file_id, line)) {
            *cursor = p;
            return 0;
        }
    }
}
