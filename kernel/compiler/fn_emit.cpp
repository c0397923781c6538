// Code-word routines of the single-line function compiler: the operator
// emitter and the operator reduction with an end-of-room test on every word,
// the operand writer and the identifier reader.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "compiler.h"
#include "fn_compile.h"

namespace {

struct Chain {
    uint32_t opcode;
    int32_t precedence;
    int32_t member_count;
    uint32_t members[2];
};

// The operator chains in order of falling precedence, as the program
// compiler folds them; the first is active only with `chained_plus_minus`.
const Chain kFnChains[CHAIN_COUNT] = {
    {1999, 70, 2, {PLUS, MINUS}},
    {1998, 68, 1, {HCAT, 0}},
    {1997, 67, 1, {VCAT, 0}},
};

bool chain_active(const cpd* cp, int i) {
    return i == 0 ? cp->ws && cp->ws->chained_plus_minus : true;
}

bool is_member(const Chain& c, int opcode) {
    for (int i = 0; i < c.member_count; ++i)
        if (int(c.members[i]) == opcode) return true;
    return false;
}

ChainLevel* chain_level(cpd* cp) {
    if (!cp->chains) {
        cp->chains = static_cast<ChainLevel*>(std::calloc(BRACKET_STACK_SIZE, sizeof(ChainLevel)));
        if (!cp->chains) return nullptr;
    }
    int l = cp->chain_level;
    if (l < 0) l = 0;
    if (l >= BRACKET_STACK_SIZE) l = BRACKET_STACK_SIZE - 1;
    return &cp->chains[l];
}

// One 32-bit word at the next 4-byte boundary, when it fits before end.
bool put_word(char** pos, uint32_t word, const char* end) {
    char* p = *pos;
    while (reinterpret_cast<uintptr_t>(p) & 3) ++p;
    if (p + 4 > end) return false;
    std::memcpy(p, &word, 4);
    *pos = p + 4;
    return true;
}

bool flush_chain(char** pos, int chain, ChainLevel* lv, const char* end) {
    const Chain& c = kFnChains[chain];
    if (!put_word(pos, c.opcode, end) || !put_word(pos, uint32_t(lv->count[chain] + 1), end))
        return false;
    if (c.member_count > 1)
        for (int i = 0; i < lv->count[chain]; ++i)
            if (!put_word(pos, lv->members[i], end)) return false;
    lv->count[chain] = 0;
    return true;
}

} // namespace

int emit_operator_bounded(cpd* cp, char** pos, int opcode, int precedence,
                          const char* end_of_room) {
    ChainLevel* lv = chain_level(cp);
    if (!lv) {
        cp->status = 1;
        return 1;
    }
    for (int i = 0; i < CHAIN_COUNT; ++i) {
        const Chain& c = kFnChains[i];
        if (!chain_active(cp, i)) continue;
        if (c.precedence < precedence) break;
        if (opcode && is_member(c, opcode)) {
            if (c.member_count > 1 && lv->count[i] >= CHAIN_PENDING_LIMIT) {
                // A full list is written out; the run goes on as a new chain.
                if (!flush_chain(pos, i, lv, end_of_room)) return 1;
                return put_word(pos, uint32_t(opcode), end_of_room) ? 0 : 1;
            }
            if (c.member_count > 1) lv->members[lv->count[i]] = uint16_t(opcode);
            ++lv->count[i];
            return 0;
        }
        if (lv->count[i] > 0 && !flush_chain(pos, i, lv, end_of_room)) return 1;
    }
    if (opcode && !put_word(pos, uint32_t(opcode), end_of_room)) return 1;
    return 0;
}

int reduce_operators_bounded(cpd* cp, char** pos, int lowest, const char* end_of_room,
                             uint32_t file_id, uint32_t line, int base) {
    char* start = *pos;
    bool popped = false;
    auto stop = [&] {
        if (!popped) *pos = start;
        return 0;
    };
    while (cp->opstack_depth > base && cp->opstack[cp->opstack_depth].precedence >= lowest) {
        const OperatorStackEntry op = cp->opstack[cp->opstack_depth--];
        popped = true;
        if (emit_operator_bounded(cp, pos, op.opcode, op.precedence, end_of_room)) return stop();
        if ((op.opcode == CALLPROC || op.opcode == CALLUDF) && cp->line_markers && file_id)
            if (!put_word(pos, T_FILE, end_of_room) || !put_word(pos, file_id, end_of_room) ||
                !put_word(pos, line, end_of_room))
                return stop();
        if (op.opcode == ITERVAL && !put_word(pos, op.extra, end_of_room)) return stop();
    }
    if (emit_operator_bounded(cp, pos, 0, lowest + 1, end_of_room)) return stop();
    return 1;
}

int emit_operand_constant(cpd* cp, char** pos, const char* text, uint32_t type, uint64_t value,
                          const char* end_of_room, uint32_t file_id, uint32_t line) {
    uint32_t word = type == SCALAR ? uint32_t(MAT) : type;
    if (text && *text == '[') word += OP_INDEXED;
    char* p = *pos;
    if (!put_word(&p, word, end_of_room)) {
        compiler_post_error(cp, 50, nullptr, file_id, line);
        return 0;
    }
    if (reinterpret_cast<uintptr_t>(p) & 7) {
        std::memset(p, 0, 4);
        p += 4;
    }
    if (p + 8 > end_of_room) {
        compiler_post_error(cp, 32, nullptr, file_id, line);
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
