// Compiling `dlibrary` (counted library names and a mode) and `dllcall` (the
// function name, the call-site cache words, the flags and the argument
// operands, last argument first).
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler.h"
#include "compiler/proctab.h"
#include "compiler/sgcompil.h"
#include "compiler/sgcompil_auto.h"
#include "compiler/sgctran2.h"
#include "error_numbers.h"
#include "foreign/dllcall_trampoline.h"
#include "foreign/foreign.h"
#include "globals.h"
#include "library.h"
#include "opcodes.h"
#include "workspace.h"

namespace {

bool is_separator(char c) {
    return c == ' ' || c == '\t' || c == ',';
}

char* skip_separators(char* p) {
    while (is_separator(*p)) ++p;
    return p;
}

// Emits bytes as whole code words, the last one filled up with zeros.
int emit_padded_bytes(cpd* cp, char** pos, const char* bytes, size_t n) {
    for (size_t i = 0; i < n; i += 4) {
        uint32_t word = 0;
        std::memcpy(&word, bytes + i, n - i < 4 ? n - i : 4);
        if (emit_code_word(cp, pos, word)) return -1;
    }
    return 0;
}

struct Argument {
    uint64_t code;
    uint64_t address;
    char name[33];
};

// Resolves one argument variable: a local of the procedure first, then a
// global. 1, or 0 after a posted error.
int resolve_argument(cpd* cp, const char* name, int in_proc, Argument* out, uint32_t file_id,
                     uint32_t line) {
    if (in_proc && cp->locals) {
        uint32_t kind = 0;
        const uint64_t slot =
            local_symbol_lookup(cp, cp->locals, name, 0, &kind, nullptr, file_id, line);
        if (slot != LOCAL_NOT_FOUND) {
            if (kind != 0 && kind != MAT && kind != STRING)
                return compiler_post_error(cp, ERR_TYPE_OR_ARGS, name, file_id, line);
            out->code = LMAT;
            out->address = slot;
            return 1;
        }
    }
    GlobalCompileState gs = compile_global_state(cp);
    int64_t off = compile_global_symbol(&gs, name, GLOBAL_FIND_ONLY, 0, file_id, line);
    GlobalSymbolRecord* rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
    if (!rec && cp->ws && cp->ws->autoload) {
        // A matrix or string that an active library declares becomes a global.
        char file[LIBRARY_PATH_SIZE] = "";
        const int listed = library_symbol_file(cp, name, file, nullptr);
        if (listed != MAT && listed != STRING) {
            ++cp->unresolved_count;
            return compiler_post_error(cp, listed ? ERR_TYPE_MISMATCH : ERR_UNDEFINED_SYMBOL, name,
                                       file_id, line);
        }
        off = compile_global_symbol(&gs, name, GLOBAL_FIND_OR_CREATE, 0, file_id, line);
        rec = off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
        if (rec && library_fallback_symbol(cp, rec, name, file_id, line) < 0) return 0;
    }
    if (!rec) return compiler_post_error(cp, ERR_UNDEFINED_SYMBOL, name, file_id, line);
    if (rec->kind == PROC || rec->kind == FUN || rec->kind == KEYWORD)
        return compiler_post_error(cp, ERR_TYPE_MISMATCH, name, file_id, line);
    if (cp->proc_open) cp->proc_type_word |= tw::PROC_HAS_GLOBALS;
    out->code = rec->kind == STRING ? uint64_t(STRING) : uint64_t(MAT);
    out->address = uint64_t(off);
    return 1;
}

} // namespace

int compile_dlibrary(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    char* p = skip_separators(*cursor);
    uint32_t mode = DLIBRARY_REPLACE;
    std::vector<std::string> names;
    if (!*p) {
        mode = DLIBRARY_LIST;
    } else {
        size_t n = 0;
        while (p[n] && !is_separator(p[n])) ++n;
        if (n == 2 && p[0] == '-' && (p[1] == 'a' || p[1] == 'A')) {
            mode = DLIBRARY_ADD;
            p = skip_separators(p + 2);
            if (!*p) return compiler_post_error(cp, ERR_MISSING_ARGUMENT, nullptr, file_id, line);
        } else if (n == 2 && p[0] == '-' && (p[1] == 'd' || p[1] == 'D')) {
            mode = DLIBRARY_CLOSE;
            p = skip_separators(p + 2);
            if (*p) return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
        }
        while (*p) {
            char* start = p;
            while (*p && !is_separator(*p)) ++p;
            names.emplace_back(start, size_t(p - start));
            p = skip_separators(p);
        }
    }
    if (emit_code_word(cp, pos, DLIBRARY) || emit_code_word(cp, pos, uint32_t(names.size())) ||
        emit_code_word(cp, pos, mode))
        return -1;
    for (const std::string& name : names) {
        if (emit_code_word(cp, pos, uint32_t(name.size())) ||
            emit_padded_bytes(cp, pos, name.data(), name.size()))
            return -1;
    }
    *cursor = p;
    return 1;
}

int compile_dllcall(cpd* cp, char** cursor, char** pos, int in_proc, uint32_t file_id,
                    uint32_t line) {
    char* p = skip_blanks(*cursor);
    uint32_t flag_r = 0, flag_v = 0, flag_o = 0;
    while (*p == '-' || *p == '/') {
        ++p;
        for (;; ++p) {
            const char c = *p;
            if (c == 'r' || c == 'R')
                flag_r = 1;
            else if (c == 'v' || c == 'V')
                flag_v = 1;
            else if (c == 'o' || c == 'O')
                flag_o = 1;
            else
                break;
        }
        if (*p != ' ' && *p != '\t') return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
        p = skip_blanks(p);
    }
    char name[33];
    if (!compiler_read_name(cp, &p, name, 32, file_id, line)) {
        if (name_error_posted(cp)) return 0;
        return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
    }
    const size_t limit = flag_v ? DLLCALL_MAX_ARRAY_ARGUMENTS : DLLCALL_MAX_PARAMETERS;
    std::vector<Argument> args;
    p = skip_blanks(p);
    if (*p == '(') {
        p = skip_blanks(p + 1);
        for (;;) {
            char arg[33];
            if (!compiler_read_name(cp, &p, arg, 32, file_id, line)) {
                if (name_error_posted(cp)) return 0;
                return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
            }
            // Inside a loop a for counter reads "vfor($k)": it names no
            // variable that the function could write into. The error names
            // the counter as the source wrote it.
            if (strcasecmp(arg, "vfor") == 0 && *p == '(') {
                const char* close = std::strchr(p, ')');
                const char* end = close ? close + 1 : p;
                const std::string text = std::string(arg) + std::string(p, size_t(end - p));
                const char* shown = arg;
                for (int32_t d = 0; d < cp->define_count; ++d)
                    if (strcasecmp(cp->defines[d].value, text.c_str()) == 0) {
                        shown = cp->defines[d].name;
                        break;
                    }
                return compiler_post_error(cp, ERR_TYPE_MISMATCH, shown, file_id, line);
            }
            if (args.size() == limit)
                return compiler_post_error(cp, ERR_TOO_MANY_ARGS, arg, file_id, line);
            Argument a;
            if (resolve_argument(cp, arg, in_proc, &a, file_id, line) != 1) return 0;
            std::memcpy(a.name, arg, sizeof a.name);
            args.push_back(a);
            p = skip_blanks(p);
            if (*p == ',') {
                p = skip_blanks(p + 1);
                continue;
            }
            if (*p != ')') return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
            p = skip_blanks(p + 1);
            break;
        }
    }
    if (*p) return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);

    const size_t name_length = std::strlen(name) + 1;
    if (emit_code_word(cp, pos, DLLCALL) || emit_code_word(cp, pos, uint32_t(-1)) ||
        emit_aligned_word(cp, pos, 0) || emit_raw_word(cp, pos, 0) ||
        emit_code_word(cp, pos, uint32_t(name_length)) ||
        emit_padded_bytes(cp, pos, name, name_length) || emit_code_word(cp, pos, flag_r) ||
        emit_code_word(cp, pos, flag_v) || emit_code_word(cp, pos, flag_o) ||
        emit_code_word(cp, pos, uint32_t(args.size())))
        return -1;
    if (!code_aligned8(*pos) && emit_code_word(cp, pos, 0)) return -1;
    for (size_t i = args.size(); i-- > 0;) {
        if (emit_raw_word(cp, pos, args[i].code) || emit_raw_word(cp, pos, args[i].address))
            return -1;
        // The cross-reference list keeps where the operand's code and address lie.
        const uint64_t at = uint64_t(*pos - cp->base);
        if (record_symbol_reference(cp, args[i].name, args[i].address, uint32_t(args[i].code),
                                    file_id, line, 0xFFFFFFFFu, at - 16, at - 8))
            return -1;
    }
    *cursor = p;
    return 1;
}
