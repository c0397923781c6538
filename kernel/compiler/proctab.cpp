// The local symbol table of the procedure being compiled, its cross-reference
// file, and the `local` statement.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "compiler.h"
#include "compiler/proctab.h"
#include "errors.h"
#include "name_tables.h"
#include "paths.h"
#include "strucsup.h"

namespace {

// The count sits in ten bits starting at bit 19, so it runs from 0 to 1023. A type word of
// 0x00180000 shifted right by 19 gives 3 parameters, whatever its lower bits hold.
uint32_t parameter_count(const cpd* cp) {
    return (cp->proc_type_word >> 19) & 0x3FF;
}

// A limit set in the compiler state wins over a positive workspace setting, and the built-in
// default serves when neither is given. Zero therefore means "not set" rather than "no locals".
uint32_t max_locals(const cpd* cp) {
    if (cp->max_proc_locals) return cp->max_proc_locals;
    if (cp->ws && cp->ws->maxproclocals > 0) return uint32_t(cp->ws->maxproclocals);
    return DEFAULT_MAX_PROC_LOCALS;
}

// Case is ignored and at most 32 bytes are compared, so a name that fills the field needs no
// terminator within those bytes. Two names that differ only after the 32nd character are the same
// local.
bool same_name(const ProcTableEntry& e, const char* name) {
    return strncasecmp(e.name, name, 32) == 0;
}

bool tracing_symbols(const cpd* cp) {
    return cp->ws && cp->ws->compiler_trace == 3;
}

} // namespace

// Scans the table from the front: the parameters take the first slots and the other locals follow,
// so `n` is both the number of entries in use and the index of the next free one. `kind` and
// `struct_index` may be null, and `struct_index` is written only for the two structure kinds, so a
// caller must set its own default first.
uint64_t local_symbol_lookup(cpd* cp, ProcTableEntry* table, const char* name, int flags,
                             uint32_t* kind, int32_t* struct_index, uint32_t file_id,
                             uint32_t line) {
    if (!table) return LOCAL_NOT_FOUND;
    uint32_t n = parameter_count(cp) + cp->other_locals;
    for (uint32_t i = 0; i < n; ++i) {
        ProcTableEntry& e = table[i];
        if (!same_name(e, name)) continue;
        if (kind) *kind = e.kind;
        if (struct_index && (e.kind == GSTRUCT || e.kind == PGSTRUCT)) *struct_index = e.struct_def;
        // LOCAL_ASSIGN is tested first, so it counts an assignment even together with
        // LOCAL_NO_COUNT. That flag holds back only the reference count here.
        if (flags & LOCAL_ASSIGN)
            ++e.set_count;
        else if (!(flags & LOCAL_NO_COUNT))
            ++e.ref_count;
        if (tracing_symbols(cp)) xref_write_line(cp, name, e.kind, file_id, line);
        return i + 1;
    }
    // LOCAL_NO_COUNT also overrules LOCAL_CREATE: a lookup that counts nothing does not add an
    // entry either.
    if (!(flags & LOCAL_CREATE) || (flags & LOCAL_NO_COUNT)) return LOCAL_NOT_FOUND;
    if (n >= max_locals(cp)) {
        compiler_post_error(cp, ERR_TOO_MANY_LOCALS, name, file_id, line);
        return LOCAL_NOT_FOUND;
    }
    ProcTableEntry& e = table[n];
    // Clearing the entry gives it kind 0, a local whose kind is not known yet, and pads a short
    // name with zeros. The copy below takes at most 32 bytes and adds no terminator of its own.
    std::memset(&e, 0, sizeof(e));
    std::memcpy(e.name, name, std::min<size_t>(std::strlen(name), 32));
    if (flags & LOCAL_ASSIGN) e.set_count = 1;
    // Raising the count makes the new slot part of the next scan. With 2 parameters and 3 other
    // locals the entry goes to index 5, the count becomes 4 and the returned slot is 6.
    ++cp->other_locals;
    if (kind) *kind = 0;
    if (tracing_symbols(cp)) xref_write_line(cp, name, 0, file_id, line);
    return n + 1;
}

void xref_write_line(cpd* cp, const char* name, uint32_t kind, uint32_t file_id, uint32_t line) {
    if (!cp->local_xref_path[0]) return;
    char dir[KPATH_BUFFER];
    char tmp[1024];
    const char* where = cp->ws && cp->ws->tmp_path[0] ? cp->ws->tmp_path : temp_dir(dir);
    if (make_temp_file_name(tmp, where, "loc2_") != 0) {
        // Without a temporary file the line cannot be merged; the old file
        // stays as it was.
        compiler_post_error(cp, ERR_TEMP_FILE_WRITE, nullptr, file_id, line);
        return;
    }
    // The name is padded to 32 characters and the line number right-aligned in five, so comparing
    // the lines as text also orders the numbers of one name: "    9" sorts before "   10".
    char new_line[128];
    std::snprintf(new_line, sizeof(new_line), "%-*.*s %5d %2d\n", 32, 32, name, int(line),
                  int(kind));
    FILE* out = std::fopen(tmp, "w");
    if (!out) {
        std::remove(tmp);
        compiler_post_error(cp, ERR_TEMP_FILE_WRITE, nullptr, file_id, line);
        return;
    }
    bool failed = false;
    auto put = [&](const char* text) {
        if (std::fputs(text, out) == EOF) failed = true;
    };
    // An old file that cannot be opened counts as an empty list, and the new line then becomes the
    // whole file.
    FILE* in = std::fopen(cp->local_xref_path, "r");
    bool written = false;
    if (in) {
        char old[232];
        while (std::fgets(old, sizeof(old), in)) {
            if (!written) {
                // Merges into a file that is already sorted. An identical old line is dropped, so
                // repeating an entry does not double it; the new line goes in front of the first
                // greater one, or at the end when there is none.
                int c = strcasecmp(old, new_line);
                if (c == 0) continue;
                if (c > 0) {
                    put(new_line);
                    written = true;
                }
            }
            put(old);
        }
        std::fclose(in);
    }
    if (!written) put(new_line);
    // Buffered text may reach the disk only at the close, so a failed write can first show here.
    if (std::fclose(out) != 0) failed = true;
    if (failed) compiler_post_error(cp, ERR_TEMP_FILE_WRITE, nullptr, file_id, line);
    if (std::rename(tmp, cp->local_xref_path) != 0) std::remove(tmp);
}

// Returns 1 when the whole list was accepted and 0 after an error, with the cursor left where
// reading stopped. For `local *` the cursor stays on the star.
int compile_local_statement(cpd* cp, char** cursor, uint32_t file_id, uint32_t line) {
    char* p = skip_blanks(*cursor);
    if (*p == '*') {
        cp->local_star = 1;
        *cursor = p;
        return 1;
    }
    cp->local_star = 0;
    int32_t saved_trace = cp->ws ? cp->ws->compiler_trace : 0;
    // The symbol trace is off while declarations are read, because the lookup below would
    // otherwise write cross-reference lines for them. Each exit from here on must go through
    // `restore`, or the workspace would keep the trace switched off.
    if (cp->ws) cp->ws->compiler_trace = 0;
    auto restore = [&](int result) {
        if (cp->ws) cp->ws->compiler_trace = saved_trace;
        *cursor = p;
        return result;
    };
    auto syntax_error = [&]() {
        compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
        return restore(0);
    };
    while (true) {
        p = skip_blanks(p);
        char name[33];
        if (!compiler_read_name(cp, &p, name, 32, file_id, line)) {
            // A name reader that has already reported its error leaves `stmt_errors` set; a second
            // message for the same text is not added.
            if (cp->stmt_errors) return restore(0);
            return syntax_error();
        }
        // The procedure's statements would read the name as the intrinsic or
        // statement, never as the local: it is refused here, as a parameter
        // of that name is.
        if (find_intrinsic(name) >= 0 || find_statement_keyword(name) >= 0) {
            compiler_post_error(cp, ERR_RESERVED_WORD, loop_counter_shown(cp, name, p).c_str(),
                                file_id, line);
            return restore(0);
        }
        uint32_t kind = 0;
        int32_t sidx = -1;
        // The lookup also finds parameters and earlier locals, so declaring a name again reuses
        // its slot and overwrites its kind further down.
        uint64_t slot =
            local_symbol_lookup(cp, cp->locals, name, LOCAL_CREATE, &kind, &sidx, file_id, line);
        if (slot == LOCAL_NOT_FOUND) return restore(0);
        ProcTableEntry& e = cp->locals[slot - 1];
        uint32_t declared = MAT;
        int32_t struct_index = -1;
        p = skip_blanks(p);
        if (*p == ':') {
            p = skip_blanks(p + 1);
            // The words are matched as prefixes without regard to case. Leftover characters, as in
            // "MATRIXX", fail the end-of-text test at the bottom of the loop. The space in "STRUCT
            // " separates it from the structure name that must follow.
            static const struct {
                const char* word;
                uint32_t kind;
            } words[] = {{"PROC", PROC},       {"FN", FUN},          {"KEYWORD", KEYWORD},
                         {"STRUCT ", GSTRUCT}, {"STRING", STRARRAY}, {"MATRIX", MAT}};
            bool matched = false;
            for (const auto& w : words) {
                if (strncasecmp(p, w.word, std::strlen(w.word)) == 0) {
                    p += std::strlen(w.word);
                    declared = w.kind;
                    matched = true;
                    break;
                }
            }
            if (!matched) return syntax_error();
            if (declared == GSTRUCT) {
                p = skip_blanks(p);
                char sname[33];
                if (!compiler_read_name(cp, &p, sname, 32, file_id, line)) return syntax_error();
                StructDefList* defs = cp->ws ? struct_defs_working(cp->ws) : nullptr;
                struct_index = defs ? struct_def_find(defs, sname) : -1;
                if (struct_index < 0) return syntax_error();
            }
        }
        // A fresh entry still has kind 0. Only a repeat with the same kind draws the warning; a
        // different kind replaces the old one silently. A string array also counts as a repeat of
        // an entry already known as a string.
        bool duplicate =
            declared == STRARRAY ? (e.kind == STRING || e.kind == STRARRAY) : e.kind == declared;
        if (duplicate) {
            // A warning: it neither uses up the statement's three messages
            // nor fails the compilation.
            if (cp->stmt_errors) --cp->stmt_errors;
            compiler_post_error(cp, ERR_DUPLICATE_LOCAL, name, file_id, line, false);
        }
        e.kind = declared;
        if (declared == GSTRUCT) {
            e.struct_def = struct_index;
            e.type_declared = 1;
        }
        p = skip_blanks(p);
        if (*p == ',') {
            ++p;
            continue;
        }
        if (*p) return syntax_error();
        return restore(1);
    }
}
