// Compilers of the screen and closeall statements: an opcode and, for screen,
// its mode word.
#include <strings.h>

#include <cstring>

#include "compiler.h"
#include "executer.h"
#include "opcodes.h"

namespace {

constexpr int ERR_SYNTAX = 8;
constexpr int ERR_NOT_IMPLEMENTED = 20;

} // namespace

int compile_screen_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    if (emit_code_word(cp, pos, SCREEN)) return -1;
    char* p = skip_blanks(*cursor);
    // The options are matched as prefixes, without regard to case.
    static const struct {
        const char* word;
        uint32_t mode;
    } options[] = {{"ON", SCREEN_MODE_ON}, {"OFF", SCREEN_MODE_OFF}, {"OUT", SCREEN_MODE_OUT}};
    uint32_t mode = SCREEN_MODE_QUERY;
    if (*p) {
        bool known = false;
        for (const auto& o : options) {
            const size_t n = std::strlen(o.word);
            if (strncasecmp(p, o.word, n) == 0) {
                mode = o.mode;
                p += n;
                known = true;
                break;
            }
        }
        if (!known) return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
    }
    if (emit_code_word(cp, pos, mode)) return -1;
    p = skip_blanks(p);
    *cursor = p;
    if (*p) return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
    return 1;
}

int compile_closeall_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id,
                               uint32_t line) {
    if (emit_code_word(cp, pos, CLOSEA)) return -1;
    char* p = skip_blanks(*cursor);
    *cursor = p;
    // The handle variables that may follow are cleared as by clear, which
    // this compiler does not have yet.
    if (*p) return compiler_post_error(cp, ERR_NOT_IMPLEMENTED, p, file_id, line);
    return 1;
}
