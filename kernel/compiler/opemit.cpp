// The operator emitter: writes an operator taken from the operator stack, or
// folds runs of like operators (a ~ b ~ c) into one n-ary operation; and the
// text helpers the expression compiler uses to look ahead in argument lists.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler.h"
#include "compiler/kwdefault.h"
#include "compiler/opemit.h"
#include "compiler/scanexpr.h"
#include "errors.h"

namespace {

struct OperatorChain {
    uint32_t opcode;
    int32_t precedence;
    int32_t member_count;
    uint32_t members[10];
    uint32_t active;
};

// The chains in order of falling precedence; the first is active only with
// the workspace's `chained_plus_minus` setting.
const OperatorChain kChains[CHAIN_COUNT] = {
    {PLUSMINUS_CHAIN, 70, 2, {PLUS, MINUS}, 0},
    {HCAT_CHAIN, 68, 1, {HCAT}, 1},
    {VCAT_CHAIN, 67, 1, {VCAT}, 1},
};

bool is_member(const OperatorChain& c, int opcode) {
    for (int i = 0; i < c.member_count; ++i)
        if (int(c.members[i]) == opcode) return true;
    return false;
}

ChainLevel* level(cpd* cp) {
    if (!cp->chains) {
        cp->chains = static_cast<ChainLevel*>(std::calloc(BRACKET_STACK_SIZE, sizeof(ChainLevel)));
        if (!cp->chains) return nullptr;
    }
    int l = cp->chain_level;
    if (l < 0) l = 0;
    if (l >= BRACKET_STACK_SIZE) l = BRACKET_STACK_SIZE - 1;
    return &cp->chains[l];
}

// One code word: into the growable program buffer, or, with an end of room
// (a function's scratch block), only where it fits in front of that end.
// 0 written, 1 not.
int write_word(cpd* cp, char** pos, uint32_t word, const char* end_of_room) {
    if (end_of_room) return put_bounded_word(pos, word, end_of_room) ? 0 : 1;
    return emit_code_word(cp, pos, word);
}

int flush_chain(cpd* cp, char** pos, int chain, ChainLevel* lv, const char* end_of_room) {
    const OperatorChain& c = kChains[chain];
    if (write_word(cp, pos, c.opcode, end_of_room) ||
        write_word(cp, pos, uint32_t(lv->count[chain] + 1), end_of_room))
        return 1;
    if (c.member_count > 1)
        for (int i = 0; i < lv->count[chain]; ++i)
            if (write_word(cp, pos, lv->members[i], end_of_room)) return 1;
    lv->count[chain] = 0;
    return 0;
}

// The emitter of both compilers; end_of_room is null for the program buffer.
int emit_through_chains(cpd* cp, char** pos, int opcode, int precedence, const char* end_of_room) {
    ChainLevel* lv = level(cp);
    if (!lv) {
        cp->status = 1;
        return 1;
    }
    for (int i = 0; i < CHAIN_COUNT; ++i) {
        const OperatorChain& c = kChains[i];
        // Chaining + and - is the workspace's `chained_plus_minus` setting.
        bool active = i == 0 ? cp->ws && cp->ws->chained_plus_minus : c.active != 0;
        if (!active) continue;
        if (c.precedence < precedence) break;
        if (opcode && is_member(c, opcode)) {
            if (c.member_count > 1) lv->members[lv->count[i]] = uint16_t(opcode);
            ++lv->count[i];
            // A run's operands wait on the operand stack until its chain is
            // written, so a run of a thousand is written out at once: the
            // operator's right operand is the chain's last one, and the run
            // goes on as a new chain whose first operand is this one's result.
            if (lv->count[i] >= CHAIN_PENDING_LIMIT)
                return flush_chain(cp, pos, i, lv, end_of_room);
            return 0;
        }
        if (lv->count[i] > 0 && flush_chain(cp, pos, i, lv, end_of_room)) return 1;
    }
    if (opcode && write_word(cp, pos, uint32_t(opcode), end_of_room)) return 1;
    return 0;
}

} // namespace

void chain_level_open(cpd* cp) {
    ++cp->chain_level;
    if (ChainLevel* lv = level(cp)) std::memset(lv->count, 0, sizeof(lv->count));
}

void chain_level_close(cpd* cp) {
    if (cp->chain_level > 0) --cp->chain_level;
}

int emit_operator(cpd* cp, char** pos, int opcode, int precedence) {
    return emit_through_chains(cp, pos, opcode, precedence, nullptr);
}

int emit_operator_bounded(cpd* cp, char** pos, int opcode, int precedence,
                          const char* end_of_room) {
    return emit_through_chains(cp, pos, opcode, precedence, end_of_room);
}

char* emit_pi_constant(char* pos) {
    if (reinterpret_cast<uintptr_t>(pos) & 7) {
        std::memset(pos, 0, 4);
        pos += 4;
    }
    uint64_t bits = 0x400921FB54442D18ull;
    std::memcpy(pos, &bits, 8);
    return pos + 8;
}

char* emit_marker_constant(char* pos, uint32_t opcode) {
    if (reinterpret_cast<uintptr_t>(pos) & 7) {
        std::memset(pos, 0, 4);
        pos += 4;
    }
    uint64_t bits = (uint64_t(0x7FFFFFFF) << 32) | opcode;
    std::memcpy(pos, &bits, 8);
    return pos + 8;
}

// The closing quote of the string whose opening quote is at p, passing over
// the characters that a backslash escapes (as in "a\"b"); null when the text
// ends first.
namespace {
const char* closing_quote(const char* p) {
    for (++p; *p; ++p) {
        if (*p == '\\' && p[1])
            ++p;
        else if (*p == '"')
            return p;
    }
    return nullptr;
}
} // namespace

const char* find_argument_end(const char* text) {
    int depth = 0;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (c == '"') {
            const char* q = closing_quote(p);
            if (!q) return p + std::strlen(p);
            p = q;
            continue;
        }
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if (c == ')' || c == ']' || c == '}') {
            if (depth == 0) return p;
            --depth;
        } else if (c == ',' && depth == 0) {
            return p;
        }
    }
    return text + std::strlen(text);
}

const char* find_closing_paren(const char* text) {
    int depth = 1;
    bool in_string = false;
    for (const char* p = text + 1; *p; ++p) {
        if (in_string) {
            if (*p == '\\' && p[1])
                ++p;
            else if (*p == '"' && p[1] == '"')
                ++p;
            else if (*p == '"')
                in_string = false;
            continue;
        }
        if (*p == '"')
            in_string = true;
        else if (*p == '(')
            ++depth;
        else if (*p == ')' && --depth == 0)
            return p;
    }
    return nullptr;
}

int match_named_argument(const char* text, char* name, const char** value) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (!(std::isalpha(static_cast<unsigned char>(*p)) || *p == '_')) return 0;
    int n = 0;
    while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') {
        if (n < 32) name[n++] = *p;
        ++p;
    }
    name[n] = 0;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != '=' || p[1] == '=') return 0;
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    if (value) *value = p;
    return 1;
}

int has_named_argument(const char* text) {
    int depth = 0;
    char name[33];
    for (const char* p = text + 1; *p; ++p) {
        char c = *p;
        if (c == '"') {
            const char* q = closing_quote(p);
            if (!q) return 0;
            p = q;
            continue;
        }
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
            continue;
        }
        if (c == ')' || c == ']' || c == '}') {
            if (depth == 0) return 0;
            --depth;
            continue;
        }
        if (depth == 0 &&
            (p == text + 1 || !(std::isalnum(static_cast<unsigned char>(p[-1])) || p[-1] == '_')))
            if (match_named_argument(p, name, nullptr)) return 1;
    }
    return 0;
}

void blank_comments_in_line(char* line, int* block_depth, int* in_at, int* in_string) {
    for (char* p = line; *p; ++p) {
        if (*in_string) {
            if (*p == '\\' && p[1])
                ++p;
            else if (*p == '"' && p[1] == '"')
                ++p;
            else if (*p == '"')
                *in_string = 0;
            continue;
        }
        if (*block_depth > 0) {
            if (p[0] == '/' && p[1] == '*') {
                ++*block_depth;
                p[0] = p[1] = ' ';
                ++p;
            } else if (p[0] == '*' && p[1] == '/') {
                --*block_depth;
                p[0] = p[1] = ' ';
                ++p;
            } else if (*p != '\r' && *p != '\n') {
                *p = ' ';
            }
            continue;
        }
        if (*in_at) {
            if (*p == '@') *in_at = 0;
            if (*p != '\r' && *p != '\n') *p = ' ';
            continue;
        }
        if (*p == '"') {
            *in_string = 1;
        } else if (p[0] == '/' && p[1] == '*') {
            *block_depth = 1;
            p[0] = p[1] = ' ';
            ++p;
        } else if (p[0] == '/' && p[1] == '/') {
            while (*p && *p != '\r' && *p != '\n') *p++ = ' ';
            if (!*p) return;
        } else if (*p == '@') {
            *in_at = 1;
            *p = ' ';
        }
    }
}

int report_invalid_keyword_default_in_file(cpd* cp, const char* name, const char* start,
                                           const char* end, uint32_t reason, const char* file_name,
                                           uint32_t line) {
    // At most 95 characters of the offending text are shown.
    size_t near = start && end && start < end ? size_t(end - start) : 0;
    if (near > 95) near = 95;
    char text[256];
    std::snprintf(text, sizeof text, "Invalid keyword default for '%s': %s near '%.*s'",
                  name ? name : "", keyword_default_reason_text(reason), int(near),
                  near ? start : "");
    ++cp->stmt_errors;
    ++cp->errors;
    compile_error_message(cp->ws ? cp->ws->error_log_path : "", text, "",
                          file_name ? file_name : "", line, 0, 0);
    return 0;
}
