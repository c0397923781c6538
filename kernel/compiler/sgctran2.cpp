// Statement compilers' shared services: the control-statement stack with its
// block-mismatch report, the line and file markers, and the readers of
// statement text (names, file names, the assignment operator).
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <vector>

#include "compiler.h"
#include "compiler/sgcompil.h"
#include "compiler/sgctran2.h"
#include "errors.h"
#include "name_tables.h"
#include "source_files.h"
#include "workspace.h"
#include "source_files.h"

// Keeps the stack of open control statements, writes markers and small operands into the program
// buffer, and scans statement text. Block compilers push an entry when a statement opens, and look
// at the top entry before they close or extend the block. The checks here stop at proc_base, so a
// procedure body does not see blocks opened outside it. Success is not coded alike throughout: the
// push and the markers return 0, the readers and emit_string_operand return 1, and the on/off
// emitters return 1 or -1.
int control_stack_push(cpd* cp, uint32_t kind, char* position, uint32_t file_id, uint32_t line) {
    // mstp is the index of the top entry. With a size of 100, a push at mstp 98 fills entry 99,
    // and a push at 99 is refused with the stack unchanged.
    if (cp->mstp + 1 > CONTROL_STACK_SIZE - 1) return 1;
    ControlStackEntry& e = cp->ctl[++cp->mstp];
    e.kind = kind;
    e.file_id = file_id;
    e.line = line;
    // Closing statements patch a jump slot through this address or turn it into an offset from
    // cp->base, so it must point into the current program buffer.
    e.position = position;
    // Entries are reused. compile_endfor_statement undefines any counter name it finds, so a name
    // left by an earlier loop would be undefined a second time.
    e.counter[0] = 0;
    return 0;
}

bool control_stack_top_is(cpd* cp, std::initializer_list<uint32_t> kinds) {
    // With proc_base 2 and mstp 2 the procedure has no open block, whatever kind entry 2 holds.
    if (cp->mstp <= cp->proc_base) return false;
    for (uint32_t k : kinds)
        if (cp->ctl[cp->mstp].kind == k) return true;
    return false;
}

// compile_for_statement adds 1 to this for the new loop's level, so it must ask before it pushes
// its own entry. With a for, an if and a second for on the stack the count is 2, and the next loop
// gets level 3.
int count_open_for_loops(cpd* cp) {
    int n = 0;
    for (int i = cp->proc_base + 1; i <= cp->mstp; ++i)
        if (cp->ctl[i].kind == ITERINIT || cp->ctl[i].kind == THREADFOR) ++n;
    return n;
}

namespace {

// ITERATE stands for endfor because that is the opcode endfor is compiled with. The values -2 and
// -1 are no keywords but the codes for text that ended with a block still open.
const char* found_part(int found) {
    switch (found) {
    case ELSE:
        return "keyword 'ELSE' :";
    case ELSEIF:
        return "keyword 'ELSEIF' :";
    case ENDIF:
        return "keyword 'ENDIF' :";
    case ENDO:
        return "keyword 'ENDO' :";
    case ITERATE:
        return "keyword 'ENDFOR' :";
    case THREADEND:
        return "keyword 'THREADEND' :";
    case THREADENDFOR:
        return "'THREADENDFOR' :";
    case -2:
        return "End of Procedure :";
    case -1:
        return "'End of File' :";
    default:
        return "Internal ERROR ";
    }
}

} // namespace

// Posts two messages, what was found against what was expected and where the open block began, but
// leaves cp->errors to the caller, as mismatch() does. The return value is 0 whether or not
// anything was reported.
int report_block_mismatch(cpd* cp, int found, int in_file, uint32_t file_id, uint32_t line,
                          const char* file_name) {
    if (cp->stmt_errors) return 0;
    // Only a call that finds the guard at 0 goes on, so one unclosed block does not set off a
    // chain of reports.
    if (cp->block_report_guard++) return 0;
    char file[1024] = "";
    if (in_file) {
        if (file_id && cp->ws) source_file_name(cp->ws->source_files, int(file_id), file);
    } else if (file_name) {
        std::snprintf(file, sizeof(file), "%s", file_name);
    }
    char expected[96];
    uint32_t top_line = 0;
    // The open block's line is a line of the file it was opened in, which
    // an #include may make another than the one whose end finds it open.
    char top_file[1024];
    // The reporting file is the fallback when the entry has no file id or its name cannot be
    // looked up.
    std::snprintf(top_file, sizeof(top_file), "%s", file);
    if (cp->mstp > cp->proc_base) {
        const ControlStackEntry& e = cp->ctl[cp->mstp];
        top_line = e.line;
        char opened[1024];
        // The opened buffer is not initialised, so it is read only after the lookup has returned
        // 0.
        if (e.file_id && cp->ws &&
            source_file_name(cp->ws->source_files, int(e.file_id), opened) == 0 && opened[0])
            std::snprintf(top_file, sizeof(top_file), "%s", opened);
        switch (e.kind) {
        // A loop has two entries, DO below and WHILE or UNTIL above. DO is on top when the
        // condition did not compile and the second entry was never pushed.
        case WHILE:
        case UNTIL:
        case DO:
            std::strcpy(expected, "keyword 'ENDO' ");
            break;
        case IF:
        // Each elseif adds an entry above its if, and a single endif closes them all.
        case ELSEIF:
            std::strcpy(expected, "keyword 'ENDIF' ");
            break;
        case ITERINIT:
            std::strcpy(expected, "keyword 'ENDFOR' ");
            break;
        case THREADFOR:
            std::strcpy(expected, "THREADENDFOR ");
            break;
        case THREADBEGIN:
            std::strcpy(expected, "keyword 'THREADEND' ");
            break;
        default:
            std::snprintf(expected, sizeof(expected), "[%x] cpd->mstp=%d Internal ERROR ", e.kind,
                          cp->mstp);
        }
    } else {
        // No block of this procedure is open, so top_line stays 0 in the second message.
        std::strcpy(expected, "nothing ");
    }
    char text[256];
    std::snprintf(text, sizeof(text), "found %s Expected %s", found_part(found), expected);
    const char* log = cp->ws ? cp->ws->error_log_path : "";
    compile_error_message(log, text, "", file, line, 0, ERR_PARSE_EXPECTED);
    compile_error_message(log, "Possible start of statement:", "", top_file, top_line, 4, 0);
    return 0;
}

int emit_line_marker(cpd* cp, uint32_t line, char** pos) {
    if (emit_code_word(cp, pos, T_LINE) || emit_code_word(cp, pos, line)) return 1;
    return 0;
}

uint32_t translated_line(const cpd* cp, uint32_t file_id, uint32_t line) {
    return file_id != 0 && file_id == cp->srcfile_from && cp->srcline != 0 ? cp->srcline : line;
}

int emit_file_marker(cpd* cp, uint32_t file_id, uint32_t line, char** pos) {
    // Id 0 means there is no file to name; writing no marker counts as success.
    if (file_id == 0) return 0;
    // A file that the data-loop translator wrote names, with its #srcfile and
    // #srcline directives, the source it was read from: the run's positions
    // (run-time errors, tracebacks) name that source and its lines, as the
    // compile errors do, not the scratch file that is gone after the compile.
    if (file_id == cp->srcfile_from && cp->srcfile_name[0] && cp->ws) {
        // If the named source has no id, both the file and the line keep their own values, so the
        // pair still belongs together.
        if (const int source = source_file_id(cp->ws->source_files, cp->srcfile_name)) {
            // This must come before file_id is replaced, since translated_line compares it with
            // srcfile_from.
            line = translated_line(cp, file_id, line);
            file_id = uint32_t(source);
        }
    }
    if (emit_code_word(cp, pos, T_FILE) || emit_code_word(cp, pos, file_id) ||
        emit_code_word(cp, pos, line))
        return 1;
    return 0;
}

// ---- Statement text readers.

int compiler_read_name(cpd* cp, char** cursor, char* buffer, int max_len, uint32_t file_id,
                       uint32_t line) {
    // A larger limit is a mistake in the calling compiler, not in the user's program, hence the
    // internal error.
    if (max_len > 40) {
        internal_compiler_error(cp->ws ? cp->ws->error_log_path : "", 156);
        ++cp->errors;
        return 0;
    }
    // The buffer needs max_len + 1 bytes, because the terminator can land at buffer[max_len].
    // Clearing it first lets a caller test buffer[0] after a failure, as compile_do_statement
    // does.
    std::memset(buffer, 0, size_t(max_len));
    char* p = *cursor;
    unsigned char c = static_cast<unsigned char>(*p);
    // No message is posted here, so the caller words its own. The cursor moves only on success.
    if (!(std::isalpha(c) || c == '_')) return 0;
    int n = 0;
    while (std::isalnum(static_cast<unsigned char>(p[n])) || p[n] == '_') {
        // A name of exactly max_len characters passes. With a limit of 32, the 33rd name character
        // posts the error.
        if (n == max_len) {
            buffer[max_len] = 0;
            compiler_post_error(cp, ERR_SYMBOL_TOO_LONG, p, file_id, line);
            return 0;
        }
        buffer[n] = p[n];
        ++n;
    }
    buffer[n] = 0;
    *cursor = p + n;
    return 1;
}

bool starts_with_nocase(const char* p, const char* word) {
    // Only a prefix is compared: "format" starts with "for". A caller that needs a whole word must
    // check the next character itself.
    return strncasecmp(p, word, std::strlen(word)) == 0;
}

bool name_error_posted(cpd* cp) {
    if (!cp->stmt_errors) return false;
    ++cp->errors;
    return true;
}

int read_file_name_token(cpd* cp, char** cursor, char* buffer, uint32_t file_id, uint32_t line) {
    char* p = *cursor;
    char term = ' ';
    if (*p == '"') {
        term = '"';
        ++p;
    }
    char* start = p;
    size_t n = 0;
    while (*p && *p != term && *p != ',' && *p != '=') {
        // Counting goes on after storing stops, so an overlong name is passed over whole and then
        // recognised by n. The buffer must hold 1002 bytes: 1001 characters and the terminator.
        if (n < 1001) buffer[n] = *p;
        ++n;
        ++p;
    }
    buffer[n < 1001 ? n : 1001] = 0;
    // The closing quote or one blank is consumed; a comma or equals sign is left for the caller.
    if (*p == term) ++p;
    *cursor = p;
    if (n == 0) return compiler_post_error(cp, ERR_INVALID_FILENAME, nullptr, file_id, line);
    if (n > 1001) return compiler_post_error(cp, ERR_INVALID_FILENAME, start, file_id, line);
    return 1;
}

int emit_string_operand(cpd* cp, char** pos, uint32_t code, uint64_t reference, const char* text,
                        uint32_t file_id, uint32_t line) {
    if (code == STRCON_ORVIK) {
        size_t len = std::strlen(text);
        // The extra 33 bytes cover the terminator, the words written before the text and the
        // padding around them.
        char* p = program_buffer_grow(cp, *pos, int64_t(len) + 33);
        if (!p) {
            cp->status = 1;
            return 0;
        }
        *pos = p;
        // The text's length follows twice, in 8-byte words rounded up and in bytes, both with the
        // terminator. "abc" gives 1 and 4; eight letters give 2 and 9.
        if (emit_code_word(cp, pos, STRCON_ORVIK) ||
            emit_aligned_word(cp, pos, (len + 1 + 7) / 8) || emit_aligned_word(cp, pos, len + 1))
            return 0;
        // The terminator is copied too, then zero bytes bring *pos to a 4-byte boundary for the
        // next code word.
        std::memcpy(*pos, text, len + 1);
        *pos += len + 1;
        while (reinterpret_cast<uintptr_t>(*pos) & 3) *(*pos)++ = 0;
        return 1;
    }
    char* code_at = *pos;
    if (emit_code_word(cp, pos, code)) return 0;
    if (emit_aligned_word(cp, pos, reference)) return 0;
    // Both places are recorded as offsets from cp->base: the code word, and the 8-byte reference
    // that ends at *pos whatever alignment padding came before it.
    record_symbol_reference(cp, text, reference, code, file_id, line, 0xFFFFFFFFu,
                            uint64_t(code_at - cp->base), uint64_t(*pos - 8 - cp->base));
    return 1;
}

bool has_file_extension(const char* path) {
    // Only the last path component counts: "lib.d/file" has no extension, "lib/file.e" has one.
    const char* slash = std::strrchr(path, '/');
    return std::strchr(slash ? slash : path, '.') != nullptr;
}

bool is_assignment_equals(const char* eq) {
    // There must be a character before eq, so a caller at the start of the text has to test that
    // case itself.
    char b = eq[-1];
    if (b == '!' || b == '/' || b == '<' || b == '=' || b == '>') return false;
    // In "==" the first sign fails here and the second fails on the character before it.
    return eq[1] != '=';
}

// Finds the first assignment sign outside strings, parentheses and square brackets. In a[b==c] = 2
// the signs inside the brackets are passed over at depth 1, and the one before the 2 is returned.
char* find_assignment_operator(char* text) {
    int depth = 0;
    bool in_string = false;
    for (char* p = text; *p; ++p) {
        if (in_string) {
            if (*p == '\\' && p[1])
                ++p; // an escaped character, an escaped backslash included
            else if (*p == '"')
                in_string = false;
            continue;
        }
        switch (*p) {
        case '"':
            in_string = true;
            break;
        case '(':
        case '[':
            ++depth;
            break;
        case ')':
        case ']':
            // An unmatched closing bracket leaves the depth at 0; a negative depth would hide
            // every later assignment sign.
            if (depth > 0) --depth;
            break;
        case '=':
            // The first character has nothing before it to look at.
            if (depth == 0 && (p == text ? p[1] != '=' : is_assignment_equals(p))) return p;
            break;
        default:
            break;
        }
    }
    return nullptr;
}

// Gives 1 or -1, the success and failure values that the statement compilers return.
int emit_on_word(cpd* cp, char** pos, uint32_t value) {
    return (emit_code_word(cp, pos, ON) || emit_code_word(cp, pos, value)) ? -1 : 1;
}

int emit_off_word(cpd* cp, char** pos, uint32_t value) {
    return (emit_code_word(cp, pos, OFF) || emit_code_word(cp, pos, value)) ? -1 : 1;
}

namespace {

// The order of the names does not matter, since their opcodes are sorted before any search.
const char* const kArgMarkerNames[] = {
    "miss",
    "pdfn",
    "counts",
    "cdfn",
    "reshape",
    "strindx",
    "strsect",
    "indnv",
    "schur",
    "strrindx",
    "unique",
    "rndi",
    "__strsplit",
    "olsqr",
    "lapgschur",
    "rndn",
    "rndgamma",
    "rndpoisson",
    "rndgeo",
    "rndweibull",
    "rndexp",
    "rndmvn",
    "rndlaplace",
    "rndcauchy",
    "rndgumbel",
    "rndrayleigh",
    "rndbeta",
    "rndlognorm",
    "rndbinomial",
    "rndnegbinomial",
    "rndbernoulli",
    "rndmvt",
    "plotsurface",
    "__plotxy",
    "__plotbar",
    "plothist",
    "plothistf",
    "plothistp",
    "plotpolar",
    "plotcontour",
    "plotloglog",
    "plotlogx",
    "plotlogy",
    "__plotscatter",
    "rndwishart",
    "rndu",
    "__plotbox",
    "plotsave",
    "plotsetlegend",
    "plotaddxy",
    "plotaddbar",
    "plotaddbox",
    "plotaddhist",
    "plotaddhistf",
    "plotaddhistp",
    "plotaddpolar",
    "plotaddscatter",
    "plotts",
    "plotaddts",
    "dbcreatequery",
    "dbopen",
    "dbexecquery",
    "dbqueryfetchallm",
    "dbqueryfetchallsa",
    "dbgettables",
    "plotarea",
    "dbqueryseek",
    "dbqueryfetchonem",
    "dbqueryfetchonesa",
    "ntos",
    "plotaddshape",
    "plotaddarrow",
    "plotaddtextbox",
    "rndchisquare",
    "plotaddarea",
    "sampledata",
    "rescale",
    "rndhypergeo",
    "qz",
    "plotaddsurface",
    "ploterrorbar",
    "plotadderrorbar",
    "h5create",
    "h5read",
    "eval",
    "plotcanvassize",
    "getcolorpalette",
    "listcolorpalettes",
    "gethslpalette",
    "gethsluvpalette",
    "pdflognorm",
    "plottslog",
    "plotaddtslog",
    "plottshf",
    "plotaddtshf",
    "strctoposix",
    "strctodt",
    "posixtostrc",
    "dttostrc",
    "norm",
    "__aggregate",
    "dynargsget",
    "plotxyfill",
    "sprintf",
    "__formatstr",
    "plotbarh",
    "plotaddbarh",
    "dbexecqueries",
    "setcolnames",
    "getcolnames",
    "setcoltypes",
    "__getcoltypes",
    "setcollabels",
    "getcollabelvalues",
    "setcolmetadata",
    "setcoldateformats",
    "copymetadata",
    "getcoldateformats",
    "plotaddxyfill",
    "asdf",
    "__plotaddvbar",
    "__plotaddhbar",
    "normalizecollabels",
    "dfname",
    "dftype",
    "asdate",
    "isunique",
    "isrowunique",
    "isrowduplicate",
    "currentprocname",
    "findsequence",
    "__plotaddvline",
    "__plotaddhline",
    "outerjoin",
    "__httpget",
    "csvguessdialectf",
    "__sniffdata",
    "__jsonparse",
    "__jsondump",
};

} // namespace

bool needs_arg_marker(int opcode) {
    // The table is named by intrinsic names; their opcodes come from the
    // intrinsic table once, on first use.
    static const auto codes = [] {
        std::vector<int> v;
        for (const char* n : kArgMarkerNames) {
            int i = find_intrinsic(n);
            // A name that the intrinsic table lacks is skipped, so its entry here has no effect.
            if (i >= 0) v.push_back(intrinsic_opcode(IntrinsicTable[i]));
        }
        // Asked for every call the compiler emits: sorted once, searched by
        // halving.
        std::sort(v.begin(), v.end());
        return v;
    }();
    return std::binary_search(codes.begin(), codes.end(), opcode);
}
