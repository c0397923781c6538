// The external statement and sparse matrix declarations: both work on the
// global symbol table (and the procedure's locals) at compile time and emit
// no code. A name already known with another kind is reported as a
// redefinition.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler.h"
#include "compiler/proctab.h"
#include "compiler/sgcompil.h"
#include "compiler/sgcompil_auto.h"
#include "compiler/sgctran2.h"
#include "compiler/sgctrans_external.h"
#include "errors.h"
#include "error_text.h"
#include "executer.h"
#include "globals.h"
#include "source_files.h"
#include "sparse_value.h"
#include "strucsup.h"

namespace {

// Leaves an empty string when there is no workspace, no source file table, a file id of 0 or a
// failed lookup, so callers can print the buffer without a test of their own. Both callers pass
// 1024 bytes.
void statement_file_name(cpd* cp, uint32_t file_id, char* buffer) {
    buffer[0] = 0;
    // A failed lookup may have written part of a name, so the buffer is cleared again.
    if (cp->ws && cp->ws->source_files && file_id > 0 &&
        source_file_name(cp->ws->source_files, int(file_id), buffer) != 0)
        buffer[0] = 0;
}

// Reads a name; a name that is too long has been posted by the reader and is
// counted here.
int read_name_counted(cpd* cp, char** cursor, char* name, uint32_t file_id, uint32_t line) {
    if (compiler_read_name(cp, cursor, name, 32, file_id, line)) return 1;
    if (cp->stmt_errors) ++cp->errors;
    // A missing name and a rejected one both give 0; the caller tells them apart by
    // cp->stmt_errors.
    return 0;
}

// The kind words of `external`, longest first where one is a prefix of
// another.
struct ExternalKind {
    // The trailing blank is part of the match: it keeps a longer word such as "MATRIXES" from
    // being taken as the kind, and the statement skips the word and the blank together by strlen.
    const char* word;
    uint16_t kind;
};
constexpr ExternalKind external_kinds[] = {
    {"MATRIX ", MAT},
    {"STRING ", STRING},
    {"PROC ", PROC},
    {"KEYWORD ", KEYWORD},
    {"FN ", FUN},
    {"ARRAY ", ARRAY},
    {"SPARSE MATRIX ", SPARSEMAT},
    {"STRUCT ", GSTRUCT},
};

// Searches by the id field, since an id is not an index into the table. The result points into the
// table itself; null means no table or no such id, which report_external_struct_mismatch prints as
// an empty name.
const StructDefinition* definition_by_id(cpd* cp, uint32_t id) {
    const StructDefList* defs = struct_defs_working(cp->ws);
    if (!defs) return nullptr;
    for (int32_t i = 0; i < defs->count; ++i)
        if (defs->defs[i].id == id) return &defs->defs[i];
    return nullptr;
}

// Checks an existing global of kind `old` against the declared kind and
// adjusts it where the declaration allows; 1 accepted, 0 reported.
int check_existing(cpd* cp, GlobalSymbolRecord* rec, const char* name, uint16_t declared,
                   int32_t definition, uint32_t file_id, uint32_t line) {
    // The decision depends first on what the symbol already is. Code symbols and structures are
    // settled inside the switch and their records stay as they are; data symbols leave through the
    // default case and are handled below it.
    const uint16_t old = rec->kind;
    switch (old) {
    case PROC:
    case FUN:
        if (declared != old) return report_redefinition(cp, name, old, declared, file_id, line);
        return 1;
    case KEYWORD:
        // This is a test on the numeric order of the kind codes, not on equality: any declared
        // kind with a code up to KEYWORD is accepted. Renumbering the codes would change what is
        // let through.
        if (declared > KEYWORD) return report_redefinition(cp, name, old, declared, file_id, line);
        return 1;
    case GSTRUCT:
    case PGSTRUCT:
        if (declared != GSTRUCT && declared != PGSTRUCT)
            return report_redefinition(cp, name, old, declared, file_id, line);
        // Both the pointer form and the definition id must agree. A symbol held as GSTRUCT with id
        // 3 is refused when declared as PGSTRUCT with id 3, and also as GSTRUCT with id 4.
        if (declared != old || int32_t(rec->value.inl.st.def_id) != definition)
            return report_external_struct_mismatch(
                cp, name, definition_by_id(cp, rec->value.inl.st.def_id),
                definition_by_id(cp, uint32_t(definition)), file_id, line, old == PGSTRUCT ? 1 : 0);
        return 1;
    default:
        break;
    }
    // A data symbol.
    if (declared == STRING) {
        // A string declaration over a matrix, string or string array is accepted without touching
        // the record, so a matrix stays a matrix with its value.
        if (old != STRING && old != STRARRAY && old != MAT)
            return report_redefinition(cp, name, old, declared, file_id, line);
        return 1;
    }
    // A scalar counts as a matrix here and keeps its value; other data kinds are converted to a
    // matrix without a value.
    if (declared == MAT && old != SCALAR && old != MAT) {
        // The value of another type cannot be read as a matrix: it is
        // released rather than reinterpreted.
        if (rec->value.data && (rec->value.type & tw::NOT_OWNED) != tw::NOT_OWNED) {
            // A sparse value has its own release function; the other kinds are freed as one malloc
            // block. This must come before the descriptor is reset, which drops the pointer.
            if (old == SPARSEMAT)
                sparse_value_free(&rec->value);
            else
                std::free(rec->value.data);
        }
        // The whole descriptor is reset, so no dimension, count or flag of the old type remains
        // beside the new MAT type.
        rec->value = ValueDescriptor{};
        rec->kind = MAT;
        rec->value.type = MAT;
    }
    return 1;
}

} // namespace

// The result is never null, so it can go straight into a %s. Kinds that print alike share a word:
// a scalar reads as "matrix" and a string array as "string".
const char* symbol_kind_name(uint32_t kind) {
    switch (kind) {
    case KEYWORD:
        return "keyword";
    case MAT:
    case SCALAR:
        return "matrix";
    case PROC:
        return "proc";
    case FUN:
        return "fn";
    case STRING:
    case STRARRAY:
        return "string";
    case GSTRUCT:
        return "structure";
    case SPARSEMAT:
        return "sparse matrix";
    default:
        return "unknown";
    }
}

int report_redefinition(cpd* cp, const char* name, uint32_t old_kind, uint32_t new_kind,
                        uint32_t file_id, uint32_t line) {
    // The error is counted here because compile_error_message is not given cp. The function
    // returns 0 so that a caller can report and fail in one return statement.
    ++cp->errors;
    char text[256];
    // For a sparse matrix x declared as a matrix the text is "redefinition of sparse matrix 'x'
    // being declared as matrix". The precision of 32 matches the longest name the reader accepts
    // and keeps the text well inside its buffer.
    std::snprintf(text, sizeof text, "redefinition of %s '%.32s' being declared as %s",
                  symbol_kind_name(old_kind), name, symbol_kind_name(new_kind));
    char file[1024];
    statement_file_name(cp, file_id, file);
    compile_error_message(cp->ws ? cp->ws->error_log_path : "", text, "", file, line,
                          ERROR_KIND_ERROR, ERR_REDEFINITION);
    return 0;
}

int report_external_struct_mismatch(cpd* cp, const char* name, const StructDefinition* old_def,
                                    const StructDefinition* new_def, uint32_t file_id,
                                    uint32_t line, int pointer) {
    // Two messages are logged below, the redefinition and then the two structure types, but they
    // count as one error.
    ++cp->errors;
    char file[1024];
    statement_file_name(cp, file_id, file);
    const char* log = cp->ws ? cp->ws->error_log_path : "";
    compile_errorf(log, ERROR_KIND_ERROR, "%s(%d) : %s '%s'\n", file, int(line),
                   error_text(ERR_REDEFINITION), name);
    const char* was = old_def ? old_def->name : "";
    const char* now = new_def ? new_def->name : "";
    if (pointer)
        compile_errorf(log, ERROR_KIND_ERROR,
                       "     (struct *%s)%s being declared external struct *%s\n", was, name, now);
    else
        compile_errorf(log, ERROR_KIND_ERROR,
                       "     (struct %s)%s being declared external struct %s\n", was, name, now);
    return 0;
}

int compile_external_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id,
                               uint32_t line) {
    (void)pos;
    // Work is done on a copy of the cursor, which is written back only on success. Names handled
    // before a failing one stay declared.
    char* p = skip_blanks(*cursor);
    const ExternalKind* kind = nullptr;
    for (const auto& k : external_kinds)
        if (starts_with_nocase(p, k.word)) {
            kind = &k;
            break;
        }
    if (!kind) return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
    p = skip_blanks(p + std::strlen(kind->word));
    if (!*p) return compiler_post_error(cp, ERR_SYNTAX, *cursor, file_id, line);

    int32_t definition = -1;
    if (kind->kind == GSTRUCT) {
        char type_name[64];
        // In "point *a, b" the type name ends at the first blank, giving "point", and p moves on
        // to the star. At most 63 characters are copied, but p skips the full word.
        size_t n = std::strcspn(p, " \t");
        std::snprintf(type_name, sizeof type_name, "%.*s", int(n < 63 ? n : 63), p);
        p = skip_blanks(p + n);
        StructDefList* defs = struct_defs_working(cp->ws);
        int32_t index = defs ? struct_def_find(defs, type_name) : -1;
        if (index < 0) return compiler_post_error(cp, ERR_UNDEFINED_STRUCT, p, file_id, line);
        // The id is kept rather than the index, because check_existing compares ids with the one
        // stored in the record.
        definition = int32_t(defs->defs[index].id);
    }
    bool pointer = false;
    if (*p == '*') {
        pointer = true;
        p = skip_blanks(p + 1);
    }
    while (true) {
        char name[33];
        // Running out of names is the normal end of the list, so a failed read without a posted
        // error leaves the loop and the statement succeeds.
        if (!compiler_read_name(cp, &p, name, 32, file_id, line)) {
            // A name that is too long was posted by the reader.
            if (name_error_posted(cp)) return 0;
            break;
        }
        uint16_t declared = kind->kind;
        // A star belongs to the one name after it: "*a, b" makes a PGSTRUCT and b GSTRUCT. Hence
        // the flag is cleared after each name.
        if (declared == GSTRUCT && pointer) declared = PGSTRUCT;
        GlobalCompileState gs = compile_global_state(cp);
        // The lookup does not create, so that a known symbol goes to check_existing instead of
        // being overwritten as new.
        int64_t off = compile_global_symbol(&gs, name, GLOBAL_FIND_ONLY, 0, file_id, line);
        if (off < 0) {
            // A negative offset can mean a failed lookup as well as an unknown name; a posted
            // error rules out creating the symbol.
            if (cp->stmt_errors) return 0;
            off = compile_global_symbol(&gs, name, GLOBAL_FIND_OR_CREATE, 0, file_id, line);
            GlobalSymbolRecord* rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
            if (!rec) return -1;
            // With autoloading the definition is looked for in the libraries.
            if (cp->ws->autoload && add_undefined_symbol(cp, name, file_id, line)) return -1;
            // The kind is held twice, in the record and in the type bits of its value, and both
            // must change together. The flags outside TYPE_MASK are preserved.
            rec->kind = declared;
            rec->value.type = (rec->value.type & ~tw::TYPE_MASK) | declared;
            if (declared == GSTRUCT || declared == PGSTRUCT)
                rec->value.inl.u = uint32_t(definition);
            // A declared data symbol is one the compilation references: the
            // pass over undefined globals after the main file then finds it
            // and, with declare_warn on, says that the library's definition
            // may be the one used.
            if (cp->ws->autoload && declared != PROC && declared != FUN && declared != KEYWORD &&
                declared != GSTRUCT && declared != PGSTRUCT)
                rec->value.type |= tw::REFERENCED;
        } else {
            GlobalSymbolRecord* rec = global_symbol_record(cp->ws, off);
            if (!rec) return compiler_post_error(cp, ERR_UNDEFINED_SYMBOL, name, file_id, line);
            if (!check_existing(cp, rec, name, declared, definition, file_id, line)) return 0;
        }
        p = skip_blanks_and_commas(p);
        pointer = false;
        if (*p == '*') {
            pointer = true;
            p = skip_blanks(p + 1);
        }
    }
    *cursor = p;
    return 1;
}

// Expects the cursor just after the word "sparse". Unlike the external statement it needs a comma
// between names and a name after each comma.
int compile_sparse_declaration(cpd* cp, char** cursor, uint32_t file_id, uint32_t line) {
    char* p = skip_blanks(*cursor);
    if (!starts_with_nocase(p, "MATRIX "))
        return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
    p = skip_blanks(p + 7);
    while (true) {
        char name[33];
        if (!read_name_counted(cp, &p, name, file_id, line)) {
            if (cp->stmt_errors) return 0;
            return compiler_post_error(cp, ERR_SYNTAX, *cursor, file_id, line);
        }
        // Inside a procedure the name becomes a local, elsewhere a global. A local that already
        // exists is refused whatever its kind, while a global that is already sparse is accepted
        // again and keeps its value.
        if (cp->proc_open && cp->locals) {
            uint32_t kind = 0;
            if (local_symbol_lookup(cp, cp->locals, name, LOCAL_NO_COUNT, &kind, nullptr, file_id,
                                    line) != LOCAL_NOT_FOUND)
                return compiler_post_error(cp, ERR_REDEFINITION, name, file_id, line);
            uint64_t slot = local_symbol_lookup(cp, cp->locals, name, LOCAL_CREATE, &kind, nullptr,
                                                file_id, line);
            if (slot == LOCAL_NOT_FOUND) return 0;
            // Slots count from 1 because the table index is one less: slot 1 is locals[0].
            ProcTableEntry& e = cp->locals[slot - 1];
            e.kind = SPARSEMAT;
            e.type_declared = 1;
        } else {
            GlobalCompileState gs = compile_global_state(cp);
            int64_t off = compile_global_symbol(&gs, name, GLOBAL_FIND_ONLY, 0, file_id, line);
            GlobalSymbolRecord* rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
            if (rec) {
                if (rec->kind != SPARSEMAT)
                    return report_redefinition(cp, name, rec->kind, SPARSEMAT, file_id, line);
            } else {
                if (cp->stmt_errors) return 0;
                off = compile_global_symbol(&gs, name, GLOBAL_FIND_OR_CREATE, 0, file_id, line);
                rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
                if (!rec) return 0;
                // The block is obtained before the record is changed, so running out of memory
                // leaves the record's old data pointer intact.
                auto* block = static_cast<uint64_t*>(std::malloc(sizeof(uint64_t)));
                if (!block) return compiler_post_error(cp, ERR_NO_MEMORY, nullptr, file_id, line);
                *block = MISSING_DEFAULT_BITS;
                // Any block the new record already owns is freed before its pointer is replaced
                // below, or it would leak.
                if ((rec->value.type & tw::NOT_OWNED) != tw::NOT_OWNED) std::free(rec->value.data);
                // The empty 1 x 1 placeholder a sparse global starts as.
                rec->kind = SPARSEMAT;
                // With one row and one column the dimensions alone look like a real value; the
                // EMPTY flag is what marks it as holding none.
                rec->value.type = SPARSEMAT | tw::EMPTY | tw::BORROWED;
                rec->value.count = 1;
                rec->value.rows = 1;
                rec->value.cols = 1;
                rec->value.data = block;
            }
        }
        p = skip_blanks(p);
        if (*p == ',') {
            p = skip_blanks(p + 1);
            continue;
        }
        // An initialiser is refused only after its name has been declared, so that symbol remains.
        // Any other text ends the list and is left at the cursor for the caller.
        if (*p == '=') return compiler_post_error(cp, ERR_NOT_IMPLEMENTED, *cursor, file_id, line);
        break;
    }
    *cursor = p;
    return 1;
}
