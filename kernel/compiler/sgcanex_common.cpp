// The steps that the program's expression compiler and the single-line
// function compiler share over one operator-precedence pass.
#include "compiler/sgcanex_common.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "compiler.h"
#include "compiler/sgcompil.h"
#include "name_tables.h"

namespace expr_scan {

// Resets statement-wide state only at nesting 0, so a nested pass keeps the outer statement start
// and pending chains.
void begin_pass(ExprScan& e, char** cursor) {
    cpd* cp = e.cp;
    if (!cp->stmt_start || cp->expr_nesting == 0) cp->stmt_start = *cursor;
    if (cp->expr_nesting == 0) {
        cp->chain_level = 0;
        if (cp->chains) std::memset(cp->chains[0].count, 0, sizeof(cp->chains[0].count));
    }
    // Nested passes share both stacks; entries at or below these bases belong to the enclosing
    // pass.
    e.op_base = cp->opstack_depth;
    e.br_base = cp->bracket_depth;
    ++cp->expr_nesting;
}

BracketStackEntry& innermost(ExprScan& e) {
    return e.cp->brackets[e.cp->bracket_depth];
}

bool in_index(ExprScan& e) {
    return e.cp->bracket_depth > 0 && innermost(e).bracket == '[';
}

// The depth is itself the index of the top entry, so a depth equal to op_base means this pass has
// nothing waiting.
const OperatorStackEntry* top(ExprScan& e) {
    return e.cp->opstack_depth > e.op_base ? &e.cp->opstack[e.cp->opstack_depth] : nullptr;
}

bool operand_missing(const ExprScan& e) {
    return e.expect == AFTER_OPERATOR && e.last_op != 0 && e.last_op != LBRK && e.last_op != DOT &&
           !is_argless_function_opcode(e.last_op);
}

// The result points into the caller's buffer, so it is valid only as long as near is.
const char* missing_operand_near(const ExprScan& e, char (&near)[64]) {
    if (!e.last_name[0]) return nullptr;
    const char* what = e.last_op == CALLPROC  ? "procedure"
                       : e.last_op == CALLUDF ? "function"
                                              : "built-in function";
    std::snprintf(near, sizeof(near), "%s (%s)", e.last_name, what);
    return near;
}

bool is_word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool truth_valued_word_at(const char* p) {
    char word[34];
    int n = 0;
    // At most 33 letters are copied, leaving word[33] for the terminator; a 34th letter then fails
    // the whole-word test, as does the digit in "eq1".
    while (std::isalpha(static_cast<unsigned char>(p[n])) && n < 33) {
        word[n] = p[n];
        ++n;
    }
    if (n == 0 || is_word_char(p[n])) return false;
    word[n] = 0;
    int i = find_intrinsic(word);
    return i >= 0 && is_truth_valued_opcode(intrinsic_opcode(IntrinsicTable[i]));
}

void open_bracket_level(ExprScan& e, char c) {
    e.token_text[0] = c;
    e.token_text[1] = 0;
    // Incrementing first leaves slot 0 unused, so depth 0 means no open bracket.
    BracketStackEntry& b = e.cp->brackets[++e.cp->bracket_depth];
    b.bracket = c;
    b.commas = 0;
    if (c == '(')
        ++e.round;
    else
        ++e.square;
}

int close_bracket_level(ExprScan& e, char c, const char** near) {
    cpd* cp = e.cp;
    e.token_text[0] = c;
    e.token_text[1] = 0;
    *near = nullptr;
    // Must come before innermost(), which does not check for an empty stack.
    if (cp->bracket_depth <= 0) return c == ')' ? 29 : 108;
    const char open = innermost(e).bracket;
    if ((c == ')' && open == '[') || (c == ']' && open == '(')) {
        *near = e.cur - 3 >= cp->stmt_start ? e.cur - 3 : e.cur;
        return c == ')' ? 110 : 111;
    }
    // With br_base 2 and depth 2, a matching ')' would close the enclosing pass's bracket, so it
    // returns 29 and leaves depth and counts unchanged.
    if (cp->bracket_depth <= e.br_base) return c == ')' ? 29 : 108;
    --cp->bracket_depth;
    if (c == ')')
        --e.round;
    else
        --e.square;
    return 0;
}

} // namespace expr_scan
