// The preprocessor: the define table of a compile with whole-word text
// substitution, the directive dispatcher with conditional compilation, the
// source markers and #includedir.
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "compiler.h"
#include "compiler/sgcompil_pre.h"
#include "compiler/sgctran2.h"
#include "console.h"
#include "error_numbers.h"
#include "paths.h"
#include "library.h"
#include "source_files.h"

namespace {

// Caps the length, terminating zero included, that a replacement in substitute_defines may give a
// statement. The replacing is done in place, so the buffer a caller passes must hold this many
// bytes.
constexpr size_t SUBSTITUTION_LIMIT = 81886;

// Which side supplies the case flag matters: define_add passes that of the new define, undefine
// and is_defined that of each stored entry.
bool names_equal(const char* a, const char* b, bool case_sensitive) {
    return case_sensitive ? std::strcmp(a, b) == 0 : strcasecmp(a, b) == 0;
}

bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Letters, digits and the underscore of the engine's ASCII names. Asked at
// every character of every statement while defines are replaced, so no
// library call.
bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Reads the run of non-white characters at p into name (at most 31).
// Returns the position behind it, or null when it is empty or too long.
const char* read_define_name(const char* p, char* name) {
    size_t n = 0;
    while (p[n] && !is_white(p[n])) ++n;
    // The callers pass a 32-byte buffer, so 31 characters leave room for the terminating zero.
    // White space alone ends a name: "#define A(x) 1" gives the name "A(x)", not "A".
    if (n == 0 || n > 31) return nullptr;
    std::memcpy(name, p, n);
    name[n] = 0;
    return p + n;
}

// Skips "#" and the letters of the directive word, then white space.
const char* after_directive_word(const char* s) {
    const char* p = s;
    if (*p == '#') ++p;
    while (std::isalpha(static_cast<unsigned char>(*p))) ++p;
    while (is_white(*p)) ++p;
    return p;
}

// One skipped level anywhere on the stack skips the text, so a level whose own condition holds
// stays skipped inside an outer one that does not. It must run after every change of cond_stack or
// cond_depth, since the statement loops look at cp->skip alone.
void recompute_skip(cpd* cp) {
    cp->skip = 0;
    for (int i = 0; i <= cp->cond_depth && i < 500; ++i)
        if (cp->cond_stack[i]) cp->skip = 1;
}

// Levels count from 1, so slot 0 is not written here, and the deepest is 499. One more drops every
// open level back to depth 0 and is counted as an error. Levels are opened inside skipped text
// too, so that each #ENDIF there closes its own #IF.
int open_level(cpd* cp, uint8_t skipped) {
    if (++cp->cond_depth > 499) {
        ++cp->errors;
        cp->cond_depth = 0;
        recompute_skip(cp);
        return ERR_IF_NESTING;
    }
    // The slot is written even for 0: a reset of the depth to 0 leaves old values in the slots
    // above it.
    cp->cond_stack[cp->cond_depth] = skipped;
    recompute_skip(cp);
    return 0;
}

// Opens a level that is skipped when the version in the parentheses is 26.1.5 or higher. The
// parenthesis must follow the word directly. Parts left out count as the lowest: "26", "26.1" and
// "26.1.4" are compiled, "26.1.5", "26.2" and "27" are skipped.
int version_directive(cpd* cp, const char* s) {
    const char* p = s + std::strlen("#IFMINKERNELVERSION");
    if (*p != '(') {
        ++cp->errors;
        return ERR_SYNTAX;
    }
    ++p;
    char v[32];
    size_t n = 0;
    while (p[n] && p[n] != ')') {
        if (n >= 21) {
            ++cp->errors;
            return ERR_SYNTAX;
        }
        v[n] = p[n];
        ++n;
    }
    v[n] = 0;
    // The level is opened as not skipped before the version is parsed; the real verdict replaces
    // that 0 at the end. Errors found before this point leave the levels as they were, while
    // version_error closes all of them and counts in errors2.
    if (int e = open_level(cp, 0)) return e;
    auto version_error = [&]() {
        ++cp->errors2;
        cp->cond_depth = 0;
        recompute_skip(cp);
        return ERR_SYNTAX;
    };
    const char* q = v;
    if (!std::isdigit(static_cast<unsigned char>(*q))) return version_error();
    long major = 0, minor = 0, patch = 0;
    while (std::isdigit(static_cast<unsigned char>(*q))) major = major * 10 + (*q++ - '0');
    bool include;
    if (*q == 0) {
        include = major <= 26;
    } else {
        if (*q != '.' || !std::isdigit(static_cast<unsigned char>(q[1]))) return version_error();
        ++q;
        while (std::isdigit(static_cast<unsigned char>(*q))) minor = minor * 10 + (*q++ - '0');
        if (*q == 0) {
            // With two parts, 26.1 passes because minor 1 is below 2, and 26.2 does not.
            include = major < 26 || (major == 26 && minor < 2);
        } else {
            if (*q != '.' || !std::isdigit(static_cast<unsigned char>(q[1])))
                return version_error();
            ++q;
            while (std::isdigit(static_cast<unsigned char>(*q))) patch = patch * 10 + (*q++ - '0');
            if (*q != 0) return version_error();
            include = major < 26 || (major == 26 && (minor < 1 || (minor == 1 && patch < 5)));
        }
    }
    cp->cond_stack[cp->cond_depth] = include ? 0 : 1;
    recompute_skip(cp);
    return 0;
}

// The quotes make the value a string literal once it is substituted, so no define is replaced
// inside the path. "/src" becomes "/src/" in quotes. An empty text would become the root
// directory; the callers pass none.
std::string quoted_dir(const std::string& dir) {
    std::string d = dir;
    if (d.empty() || d.back() != '/') d += '/';
    return "\"" + d + "\"";
}

} // namespace

// Defining a name again with the same value is accepted and adds nothing; another value is an
// error until #UNDEF removes the entry. Values are compared with case even when names are not. The
// lookup uses the new define's flag, so a case-sensitive "abc" can stand beside an earlier "ABC".
int define_add(cpd* cp, const char* name, const char* value, bool case_sensitive) {
    if (!cp->defines) return ERR_NO_MEMORY;
    for (int i = 0; i < cp->define_count; ++i) {
        DefineEntry& e = cp->defines[i];
        if (names_equal(e.name, name, case_sensitive)) {
            if (std::strcmp(e.value, value) == 0) return 0;
            ++cp->errors;
            return ERR_DUPLICATE_DEFINE;
        }
    }
    if (cp->define_count > DEFINE_TABLE_SIZE - 1) {
        ++cp->errors;
        return ERR_TOO_MANY_DEFINES;
    }
    DefineEntry& e = cp->defines[cp->define_count++];
    // undefine shifts entries down and leaves old bytes in the slot behind the last one, so a slot
    // is cleared before it is used again.
    std::memset(&e, 0, sizeof(e));
    std::snprintf(e.name, sizeof(e.name), "%s", name);
    std::snprintf(e.value, sizeof(e.value), "%s", value);
    e.case_sensitive = case_sensitive ? 1 : 0;
    // A define whose value is its own name serves #IFDEF but is not substituted: sweep would
    // replace it by itself and find it again at the same place without end. An empty value is
    // active and removes the word from the text.
    e.active = names_equal(name, value, case_sensitive) ? 0 : 1;
    return 0;
}

int define_number(cpd* cp, const char* name, uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(value));
    int e = define_add(cp, name, text, false);
    if (e) {
        char message[96];
        std::snprintf(message, sizeof(message), "Couldn't create %s define\n", name);
        print_message(message);
    }
    return e;
}

// The value is the rest of the statement, inner blanks included, and may be empty. Name and length
// are checked before cp->skip is looked at, so a malformed #DEFINE is an error in skipped text as
// well.
int parse_define_directive(cpd* cp, const char* statement, bool case_sensitive) {
    const char* p = after_directive_word(statement);
    char name[32];
    p = read_define_name(p, name);
    if (!p) {
        ++cp->errors;
        return ERR_SYNTAX;
    }
    while (is_white(*p)) ++p;
    if (std::strlen(p) > 1023) {
        ++cp->errors;
        return ERR_SYNTAX;
    }
    if (cp->skip) return 0;
    return define_add(cp, name, p, case_sensitive);
}

// An empty table gives ERR_NOT_DEFINED, not counted here, while a name missing from a table with
// entries gives 0. The shift keeps the order of the entries, which is the order in which
// substitute_defines applies them.
int undefine(cpd* cp, const char* name) {
    if (cp->define_count == 0) return ERR_NOT_DEFINED;
    for (int i = 0; i < cp->define_count; ++i) {
        if (names_equal(cp->defines[i].name, name, cp->defines[i].case_sensitive)) {
            std::memmove(&cp->defines[i], &cp->defines[i + 1],
                         size_t(cp->define_count - i - 1) * sizeof(DefineEntry));
            --cp->define_count;
            break;
        }
    }
    return 0;
}

// *error is written only on failure, so the caller must set it to 0 first. Inactive defines count
// as defined, and text behind the name is ignored.
int is_defined(cpd* cp, const char* statement, int* error) {
    const char* p = after_directive_word(statement);
    char name[32];
    if (!read_define_name(p, name)) {
        ++cp->errors;
        *error = ERR_SYNTAX;
        return 0;
    }
    for (int i = 0; i < cp->define_count; ++i)
        if (names_equal(cp->defines[i].name, name, cp->defines[i].case_sensitive)) return 1;
    return 0;
}

void substitute_defines(cpd* cp, char* statement) {
    if (cp->define_count == 0 || !cp->defines) return;
    // The string state (inside or outside a literal) at every position the
    // scans have passed. Text before a replacement never changes, so after a
    // replacement the scan resumes just before it, where a new match could
    // begin, with the state recorded there; the result is that of scanning
    // again from the start, without the cost.
    // Every position is written before it is read, so the buffer is kept
    // from statement to statement instead of being cleared for each one.
    static thread_local std::vector<uint8_t> state(SUBSTITUTION_LIMIT + 2);
    // Replaces one define throughout the statement, outside string literals, and tells whether
    // another round is due. Inserted text is scanned too, so a value that brings in a string
    // literal changes the string state for what follows.
    auto sweep = [&](const DefineEntry& e) {
        bool changed = false;
        size_t nlen = std::strlen(e.name);
        size_t vlen = std::strlen(e.value);
        if (nlen == 0) return false;
        size_t len = std::strlen(statement);
        size_t i = 0;
        // 0 outside strings, 1 inside one, 2 inside one right after a
        // backslash (the next character is escaped, a backslash included).
        uint8_t in_string = 0;
        for (; statement[i]; ++i) {
            // Recorded before the character is looked at: this is the state on arrival at i, which
            // a rewind to i needs.
            state[i] = in_string;
            char c = statement[i];
            if (in_string) {
                if (in_string == 2)
                    in_string = 1;
                else if (c == '\\')
                    in_string = 2;
                else if (c == '"')
                    in_string = 0;
                continue;
            }
            if (c == '"') {
                in_string = 1;
                continue;
            }
            char* p = statement + i;
            // A name starts a word and begins with its own first letter: the
            // cheap tests go first, the whole comparison last.
            if (i > 0 && is_word_char(p[-1])) continue;
            if (e.case_sensitive ? c != e.name[0] : ascii_lower(c) != ascii_lower(e.name[0]))
                continue;
            bool match = e.case_sensitive ? std::strncmp(p, e.name, nlen) == 0
                                          : strncasecmp(p, e.name, nlen) == 0;
            if (!match) continue;
            if (is_word_char(p[nlen])) continue;
            if (len + vlen + 1 - nlen > SUBSTITUTION_LIMIT) return true;
            // The tail moves first, its terminating zero included, or a longer value would
            // overwrite it. With NN defined as 100, "x=NN+1" has i = 2 and len = 6: 6 - 2 - 2 + 1
            // = 3 bytes go from offset 4 to 5, giving "x=100+1".
            std::memmove(p + vlen, p + nlen, len - i - nlen + 1);
            std::memcpy(p, e.value, vlen);
            len = len + vlen - nlen;
            changed = true;
            // A new match that uses the inserted text can start at most nlen - 1 characters
            // earlier. For i = 2 and a name of two characters the scan goes on at 1.
            size_t from = i - std::min(i, nlen - 1);
            in_string = state[from];
            i = from - 1; // the loop's step brings it back to `from` (wrapping at 0)
        }
        return changed;
    };
    bool changed = false;
    for (int i = 0; i < cp->define_count; ++i)
        if (cp->defines[i].active && sweep(cp->defines[i])) changed = true;
    // Later rounds catch names that an earlier entry's turn had already passed. With B defined as
    // C and then A as B, the first pass turns "A" into "B" and the next round gives "C". The bound
    // on the rounds ends a cycle such as A to B and B to A.
    for (int round = 0; changed && round < cp->define_count; ++round) {
        changed = false;
        for (int i = 0; i < cp->define_count; ++i)
            if (cp->defines[i].active && sweep(cp->defines[i])) changed = true;
    }
    cp->subst_in_string = 0;
}

// 1000000 pages of 4096 bytes give 4096000000 and a chunk of a fifth, 819200000. When sysconf
// cannot tell, both are 0. A failure here makes compile_program return 1 without running a pass.
int define_system_memory(cpd* cp) {
    long pages = sysconf(_SC_PHYS_PAGES);
    long size = sysconf(_SC_PAGESIZE);
    uint64_t mem = (pages > 0 && size > 0) ? uint64_t(pages) * uint64_t(size) : 0;
    if (int e = define_number(cp, "SYSTEM_MEMORY", mem)) return e;
    return define_number(cp, "DEFAULT_MEMORY_CHUNK", uint64_t(double(mem) * 0.2));
}

namespace {

// The value is overwritten in place, because define_add would refuse a second value as a
// duplicate. It is called only when the name is not in the table, at first use or after an #UNDEF.
void set_file_dir(cpd* cp, const std::string& value) {
    for (int i = 0; i < cp->define_count; ++i) {
        if (std::strcmp(cp->defines[i].name, "__FILE_DIR") == 0) {
            std::snprintf(cp->defines[i].value, sizeof(cp->defines[i].value), "%s", value.c_str());
            return;
        }
    }
    define_add(cp, "__FILE_DIR", value.c_str(), false);
}

// The slash is kept: "/a/b.g" gives "/a/", and a bare "b.g" gives an empty text.
std::string directory_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (!slash) return "";
    return std::string(path, size_t(slash - path + 1));
}

} // namespace

void update_file_dir_define(cpd* cp, uint32_t file_id) {
    // read_file_statements calls this before each statement, so an unchanged file must cost
    // little. After an #include the outer file's id differs again, and its next statement brings
    // its own directory back.
    if (file_id == cp->file_dir_id || !cp->defines) return;
    // Remembered before the lookup, so that a file without a known directory is not looked up
    // again at every statement; the previous value then stays.
    cp->file_dir_id = file_id;
    char name[1024] = "";
    if (!cp->ws || source_file_name(cp->ws->source_files, int(file_id), name) != 0) return;
    std::string dir = directory_of(name);
    if (dir.empty()) return;
    set_file_dir(cp, quoted_dir(dir));
}

// The string pass's __FILE_DIR: the source directory when the compile has
// one, else the current directory, quoted.
void set_working_dir_define(cpd* cp) {
    if (!cp->defines) return;
    if (cp->source_dir && cp->source_dir[0]) {
        set_file_dir(cp, quoted_dir(cp->source_dir));
        return;
    }
    char cwd[1024];
    if (!getcwd(cwd, sizeof(cwd))) return;
    set_file_dir(cp, quoted_dir(cwd));
}

// Words are matched as prefixes, so a longer word must be tested before a shorter one it begins
// with: "#DEFINECS" would otherwise be taken for "#DEFINE". The callers send directives here from
// skipped text too, which keeps the conditional levels paired; those that must not act there test
// cp->skip themselves.
int dispatch_directive(cpd* cp, const char* s) {
    if (starts_with_nocase(s, "#IFMINKERNELVERSION")) return version_directive(cp, s);
    if (starts_with_nocase(s, "#DEFINECS")) return parse_define_directive(cp, s, true);
    if (starts_with_nocase(s, "#DEFINE")) return parse_define_directive(cp, s, false);
    if (starts_with_nocase(s, "#UNDEF")) {
        char name[32];
        if (!read_define_name(after_directive_word(s), name)) {
            ++cp->errors;
            return ERR_SYNTAX;
        }
        if (cp->skip) return 0;
        // undefine returns the same number for an empty table but does not count it, so the error
        // is counted here.
        if (cp->define_count == 0) {
            ++cp->errors;
            return ERR_NOT_DEFINED;
        }
        return undefine(cp, name);
    }
    bool ifdef = starts_with_nocase(s, "#IFDEF");
    if (ifdef || starts_with_nocase(s, "#IFNDEF")) {
        if (int e = open_level(cp, 0)) return e;
        int error = 0;
        int defined = is_defined(cp, s, &error);
        if (error) return error;
        // The slot holds 1 for skipped, the reverse of the condition: #IFDEF of an unknown name
        // stores 1, #IFNDEF of it stores 0.
        cp->cond_stack[cp->cond_depth] = uint8_t(ifdef ? !defined : defined);
        recompute_skip(cp);
        return 0;
    }
    if (starts_with_nocase(s, "#PROFILE")) {
        cp->profile = 1;
        return 0;
    }
    if (starts_with_nocase(s, "#LINESON")) {
        if (!cp->skip) cp->line_markers = 1;
        return 0;
    }
    if (starts_with_nocase(s, "#FILTERON") || starts_with_nocase(s, "#FILTEROFF")) return 0;
    if (starts_with_nocase(s, "#LINESOFF")) {
        if (!cp->skip) cp->line_markers = 0;
        return 0;
    }
    // These conditions are fixed: skipped 1 passes over the text up to #ELSE or #ENDIF, 0 compiles
    // it. Whatever follows the word is not read.
    static const struct {
        const char* word;
        uint8_t skipped;
    } platform_levels[] = {
        {"#IFCPLX", 0}, {"#IFDOS", 1},     {"#IFOS2WIN", 1}, {"#IFUNIX", 0},
        {"#IFMAC", 1},  {"#IFDLLCALL", 0}, {"#IFX", 1},      {"#IFREAL", 1},
    };
    for (const auto& lv : platform_levels)
        if (starts_with_nocase(s, lv.word)) return open_level(cp, lv.skipped);
    if (starts_with_nocase(s, "#ELSE")) {
        if (cp->cond_depth == 0) {
            ++cp->errors;
            return ERR_ELSE_WITHOUT_IF;
        }
        // Flips the innermost level alone. Inside a skipped outer level the inner one may go from
        // 1 to 0, yet recompute_skip keeps the text skipped.
        cp->cond_stack[cp->cond_depth] ^= 1;
        recompute_skip(cp);
        return 0;
    }
    if (starts_with_nocase(s, "#ENDIF")) {
        // The slot is cleared while cond_depth still points at it. An #ENDIF at depth 0 takes the
        // depth to -1, which is then set back to 0 so that later levels start at 1 again.
        if (cp->cond_depth > 0 && cp->cond_depth < 500) cp->cond_stack[cp->cond_depth] = 0;
        if (--cp->cond_depth < 0) {
            ++cp->errors;
            cp->cond_depth = 0;
            recompute_skip(cp);
            return ERR_ENDIF_WITHOUT_IF;
        }
        recompute_skip(cp);
        return 0;
    }
    // An unknown word is an error even in skipped text, and goes to the second count.
    ++cp->errors2;
    return ERR_SYNTAX;
}

// Takes the directives that begin with "#S"; words other than the two below are accepted without
// effect. The name or number is recorded even in skipped text, but code words are written only
// outside it and with line markers on.
int source_marker_directive(cpd* cp, const char* s, char** pos) {
    size_t len = std::strlen(s);
    if (starts_with_nocase(s, "#SRCFILE")) {
        // Nine characters are passed over, the word and the one separator behind it:
        // "#srcfile(a.g)" leaves "a.g)", from which the parenthesis is then cut.
        const char* name = len > 9 ? s + 9 : "";
        std::snprintf(cp->srcfile_name, sizeof(cp->srcfile_name), "%s", name);
        // "#srcfile(name)": the closing parenthesis is not part of the name.
        if (char* close = std::strrchr(cp->srcfile_name, ')')) *close = '\0';
        if (!cp->skip && cp->line_markers) {
            size_t nl = std::strlen(cp->srcfile_name);
            // Length with its terminating zero, rounded up to a multiple of 4: "abc.g" has 5
            // characters, and (5 + 1 + 3) with the low two bits cleared is 8. The 16 bytes added
            // below are for the four words around the name.
            uint32_t n = uint32_t((nl + 1 + 3) & ~size_t(3));
            char* room = program_buffer_grow(cp, *pos, int64_t(n) + 16);
            if (!room) {
                cp->status = 1;
                return ERR_PROGRAM_MEMORY;
            }
            *pos = room;
            if (emit_code_word(cp, pos, T_SRCFILE) || emit_code_word(cp, pos, n))
                return ERR_PROGRAM_MEMORY;
            // Clearing first gives the name its terminating zero and zero padding. The size and
            // T_SRCFILE follow again in reverse order, so the block reads the same from both ends.
            std::memset(*pos, 0, n);
            std::memcpy(*pos, cp->srcfile_name, nl);
            *pos += n;
            if (emit_code_word(cp, pos, n) || emit_code_word(cp, pos, T_SRCFILE))
                return ERR_PROGRAM_MEMORY;
        }
        return 0;
    }
    if (starts_with_nocase(s, "#SRCLINE")) {
        cp->srcline = uint32_t(std::strtoul(len > 9 ? s + 9 : "", nullptr, 10));
        // The pending flag is cleared below in any case, so of several #SRCLINE in a row only the
        // first can write a marker.
        if (!cp->skip && cp->line_markers && cp->srcline_pending) {
            if (emit_code_word(cp, pos, T_SRCLINE) || emit_code_word(cp, pos, cp->srcline))
                return ERR_PROGRAM_MEMORY;
        }
        cp->srcline_pending = 0;
        return 0;
    }
    return 0;
}

// Returns 1 when the statement was an #includedir, even if it was skipped or its path could not be
// resolved, so that directive looks no further; 0 passes the statement on.
int includedir_directive(cpd* cp, const char* s, uint32_t file_id) {
    if (!starts_with_nocase(s, "#includedir")) return 0;
    if (cp->skip || !cp->ws) return 1;
    // The base: the directory of the file being read, else the compile's
    // source directory, else the current directory.
    char base[KPATH_BUFFER] = "";
    char name[1024] = "";
    if (file_id && source_file_name(cp->ws->source_files, int(file_id), name) == 0 && name[0]) {
        std::string dir = directory_of(name);
        std::snprintf(base, sizeof(base), "%s", dir.c_str());
    } else if (cp->source_dir && cp->source_dir[0]) {
        std::snprintf(base, sizeof(base), "%s", cp->source_dir);
    } else {
        get_current_dir(base, sizeof(base));
    }
    const char* arg = std::strlen(s) > 11 ? s + 11 : "";
    while (*arg == ' ' || *arg == '\t') ++arg;
    char dir[KPATH_BUFFER];
    // Without an argument the base directory itself is added.
    std::snprintf(dir, sizeof(dir), "%s", *arg ? arg : base);
    size_t n = std::strlen(dir);
    // Needs two characters, since a lone quote is both first and last and n - 2 would wrap. For
    // "lib" in quotes n is 5: three characters move down and dir[3] ends them.
    if (n >= 2 && dir[0] == '"' && dir[n - 1] == '"') {
        std::memmove(dir, dir + 1, n - 2);
        dir[n - 2] = 0;
    }
    if (normalize_path_from(dir, base) != 0) return 1;
    // The configured `src_path` stays as written: the directory joins the
    // added directories, which resetsourcepaths drops again.
    source_path_add_directory(cp->ws, dir, nullptr);
    return 1;
}
