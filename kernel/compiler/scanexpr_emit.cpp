// Code-word routines of the single-line function compiler: the bounded word
// writer, the operator reduction with an end-of-room test on every word, the
// operand writer and the identifier reader.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "compiler.h"
#include "error_numbers.h"
#include "compiler/scanexpr.h"

bool put_bounded_word(char** pos, uint32_t word, const char* end) {
    char* p = *pos;
    while (reinterpret_cast<uintptr_t>(p) & 3) ++p;
    // The limit itself is allowed: from offset 6 the word goes to 8-11 and fits when the end is at
    // 12. The bytes skipped for alignment aren't written and keep what the buffer held.
    if (p + 4 > end) return false;
    std::memcpy(p, &word, 4);
    *pos = p + 4;
    return true;
}

int reduce_operators_bounded(cpd* cp, char** pos, int lowest, const char* end_of_room,
                             uint32_t file_id, uint32_t line, int base) {
    char* start = *pos;
    bool popped = false;
    // A failed flush with nothing popped puts the position back, so the caller sees stack and code
    // unchanged. After a pop the operator is gone from the stack, so the position stays.
    auto stop = [&] {
        if (!popped) *pos = start;
        return 0;
    };
    // The stack counts from 1, its top entry at opstack_depth. Entries up to base stay, whatever
    // their precedence.
    while (cp->opstack_depth > base && cp->opstack[cp->opstack_depth].precedence >= lowest) {
        const OperatorStackEntry op = cp->opstack[cp->opstack_depth--];
        popped = true;
        if (emit_operator_bounded(cp, pos, op.opcode, op.precedence, end_of_room)) return stop();
        // The marker is three words, T_FILE, file and line, each tested for room by itself. File 0
        // gets none.
        if ((op.opcode == CALLPROC || op.opcode == CALLUDF) && cp->line_markers && file_id)
            if (!put_bounded_word(pos, T_FILE, end_of_room) ||
                !put_bounded_word(pos, file_id, end_of_room) ||
                !put_bounded_word(pos, line, end_of_room))
                return stop();
        if (op.opcode == ITERVAL && !put_bounded_word(pos, op.extra, end_of_room)) return stop();
    }
    if (emit_operator_bounded(cp, pos, 0, lowest + 1, end_of_room)) return stop();
    return 1;
}

int emit_operand_constant(cpd* cp, char** pos, const char* text, uint32_t type, uint64_t value,
                          const char* end_of_room, uint32_t file_id, uint32_t line) {
    uint32_t word = type == SCALAR ? uint32_t(MAT) : type;
    if (text && *text == '[') word += OP_INDEXED;
    char* p = *pos;
    if (!put_bounded_word(&p, word, end_of_room)) {
        compiler_post_error(cp, ERR_PROGRAM_MEMORY, nullptr, file_id, line);
        return 0;
    }
    // The word ended on a 4-byte boundary, so the gap is 0 or 4 bytes: a word at 8-11 puts the
    // value at 16, one at 4-7 puts it at 8.
    if (reinterpret_cast<uintptr_t>(p) & 7) {
        std::memset(p, 0, 4);
        p += 4;
    }
    if (p + 8 > end_of_room) {
        compiler_post_error(cp, ERR_FN_TOO_LARGE, nullptr, file_id, line);
        return 1;
    }
    std::memcpy(p, &value, 8);
    *pos = p + 8;
    return 0;
}

int scan_identifier(char** cursor, char* name) {
    name[0] = 0;
    const char* p = *cursor;
    if (!(std::isalpha(static_cast<unsigned char>(*p)) || *p == '_')) return 1;
    int n = 0;
    while (std::isalnum(static_cast<unsigned char>(p[n])) || p[n] == '_') {
        // Tested before storing, so a 32-character name still passes and name[32] is left for the
        // terminator.
        if (n == 32) {
            name[32] = 0;
            return 2;
        }
        name[n] = p[n];
        ++n;
    }
    name[n] = 0;
    *cursor += n;
    return 0;
}
