// The show and lshow statements: option letters after "/" or "-" (all groups
// together give the listing flags) and a name pattern, compiled into the
// opcode, the flags word and a 36-byte name field.
#include <cctype>
#include <cstring>

#include "compiler.h"
#include "globals.h"
#include "error_numbers.h"
#include "executer.h"
#include "opcodes.h"

namespace {

constexpr size_t MAX_OPTION_LETTERS = 17;
constexpr size_t NAME_FIELD_BYTES = 36;

} // namespace

uint32_t show_flags(const char* letters) {
    bool g = false, l = false;
    uint32_t flags = 7;
    for (const char* p = letters; *p; ++p) {
        switch (*p) {
        case 'n':
            flags &= ~1u;
            break;
        case 'm':
            flags |= SHOW_MATRICES;
            break;
        case 'f':
            flags |= SHOW_FUNCTIONS;
            break;
        case 'k':
            flags |= SHOW_KEYWORDS;
            break;
        case 'p':
            flags |= SHOW_PROCEDURES;
            break;
        case 's':
            flags |= SHOW_STRINGS;
            break;
        case 't':
            flags |= SHOW_STRUCTURES;
            break;
        case 'a':
            flags |= SHOW_ARRAYS;
            break;
        case 'g':
            g = true;
            break;
        case 'l':
            l = true;
            break;
        default:
            break;
        }
    }
    // l wins over g when both are given.
    if (g) flags = (flags & ~SHOW_LOCAL_REFS) | SHOW_GLOBAL_REFS;
    if (l) flags = (flags & ~SHOW_GLOBAL_REFS) | SHOW_LOCAL_REFS;
    if (!(flags & SHOW_ALL_KINDS)) flags |= SHOW_ALL_KINDS;
    return flags;
}

int compile_show(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id, uint32_t line) {
    if (emit_code_word(cp, pos, uint32_t(opcode))) return -1;
    char letters[MAX_OPTION_LETTERS + 1] = {};
    size_t n = 0;
    bool any_option = false;
    char* p = skip_blanks(*cursor);
    while ((*p == '/' || *p == '-') && n < MAX_OPTION_LETTERS) {
        any_option = true;
        ++p;
        while (std::isalpha(static_cast<unsigned char>(*p)) && n < MAX_OPTION_LETTERS)
            letters[n++] = *p++;
        p = skip_blanks(p);
    }
    const uint32_t flags = any_option ? show_flags(letters) : SHOW_WITHOUT_OPTIONS;
    // The pattern runs to the next blank; text after it is not read.
    char* end = p;
    while (*end && *end != ' ') ++end;
    const size_t length = size_t(end - p);
    if (length > GLOBAL_NAME_LENGTH) {
        *cursor = end;
        return compiler_post_error(cp, ERR_SYNTAX, std::string(p, length).c_str(), file_id, line);
    }
    char field[NAME_FIELD_BYTES] = {};
    std::memcpy(field, p, length);
    if (emit_code_word(cp, pos, flags)) return -1;
    for (size_t at = 0; at < NAME_FIELD_BYTES; at += 4) {
        uint32_t word;
        std::memcpy(&word, field + at, 4);
        if (emit_code_word(cp, pos, word)) return -1;
    }
    *cursor = end;
    return 1;
}
