// What the program's expression compiler and the single-line function
// compiler share: the state of one left-to-right operator-precedence pass
// over an expression text, and the steps that read and test that state the
// same way in both. Each compiler keeps its own emitters (the program buffer
// grows, a function's scratch block does not) and its own rules where they
// differ, as the hooks and traits that the shared steps call.
#pragma once

#include <cstdint>
#include <cstdio>

#include "codeword.h"
#include "compiler.h"
#include "compiler/opemit.h"
#include "compiler/sgcompil.h"
#include "compiler/sgctran2.h"
#include "executer.h"
#include "flow.h"
#include "error_numbers.h"
#include "name_tables.h"

namespace expr_scan {

enum Expect { START, AFTER_OPERATOR, AFTER_OPERAND };

// The binding strength of every intrinsic function.
constexpr int PREC_FUNCTION = 90;

// Flow of one step: keep going, or finish with a result.
constexpr int GO_ON = 0x7FFFFFF0;

struct ExprScan {
    cpd* cp = nullptr;
    char* cur = nullptr;
    char* pos = nullptr;
    int mode = 0;
    uint32_t in_proc = 0;
    uint32_t file_id = 0;
    uint32_t line = 0;
    Expect expect = START;
    int last_op = 0;
    bool operand_start = false;
    int round = 0;
    int square = 0;
    int op_base = 0;
    int br_base = 0;
    char last_name[33] = "";
    char token_text[40] = ""; // the token being handled, for messages
};

// Starts a pass at *cursor: the statement start of an outermost expression,
// fresh chains, and the stack depths this pass must not pop below.
void begin_pass(ExprScan& e, char** cursor);

BracketStackEntry& innermost(ExprScan& e);
bool in_index(ExprScan& e);
// The operator waiting on top of this pass's part of the stack, or null.
const OperatorStackEntry* top(ExprScan& e);

// A closing bracket or the end where the last operator still wants its operand.
bool operand_missing(const ExprScan& e);
// The text of error 64 where an operator arrives with no operand: the name
// of the last function or procedure read and its kind, or null.
const char* missing_operand_near(const ExprScan& e, char (&near)[64]);

bool is_word_char(char c);
// A truth-valued word operator (and, or, eq, ...) starts at p.
bool truth_valued_word_at(const char* p);

// Opens bracket c (already checked against the nesting limit): its stack
// entry and the round or square count.
void open_bracket_level(ExprScan& e, char c);
// Closes bracket c: 0 done, else the error number with *near its text.
int close_bracket_level(ExprScan& e, char c, const char** near);

// An operand directly after a transpose multiplies: x'y is XPRIMEY, any
// other transposed operand followed by an operand a product. E provides
// push(e, opcode, precedence), reduce(e, precedence) and emit_now(e, opcode,
// precedence), each GO_ON or the step's result.
template <class E> int implicit_multiply(E& e) {
    cpd* cp = e.cp;
    if (e.last_op == TRANSPOSE) {
        if (top(e) && top(e)->opcode == TRANSPOSE) --cp->opstack_depth;
        const OperatorStackEntry* t = top(e);
        if (!t || t->precedence != 80 || t->opcode == MULT) {
            if (int r = push(e, XPRIMEY, 80); r != GO_ON) return r;
            e.last_op = XPRIMEY;
        } else {
            if (int r = emit_now(e, TRANSPOSE, 90); r != GO_ON) return r;
            if (int r = reduce(e, 80); r != GO_ON) return r;
            if (int r = push(e, MULT, 80); r != GO_ON) return r;
            e.last_op = MULT;
        }
    } else {
        if (top(e) && top(e)->opcode == DTRANSPOSE) --cp->opstack_depth;
        if (int r = emit_now(e, DTRANSPOSE, 90); r != GO_ON) return r;
        if (int r = reduce(e, 80); r != GO_ON) return r;
        if (int r = push(e, MULT, 80); r != GO_ON) return r;
        e.last_op = MULT;
    }
    e.expect = AFTER_OPERATOR;
    return GO_ON;
}

// An operator in the general form: a waiting prefix operator, the product a
// transposed operand implies, postfix operators, the operand check and the
// argument marker of calls that take one. E provides push, reduce, post(e,
// number, near) and emit_arg_marker(e, opcode) (GO_ON or the step's result).
template <class E> int general_operator_step(E& e, int opcode, int prec) {
    cpd* cp = e.cp;
    // A prefix operator (a function name, not, a unary minus) arriving where
    // an operand is expected waits for that operand: reducing here would
    // write a waiting prefix operator before its own operand (- - x).
    bool prefix = opcode == NOT || opcode == DOTNOT ||
                  ((opcode == NEGATE || prec >= PREC_FUNCTION) && e.operand_start &&
                   e.expect != AFTER_OPERAND);
    if (!prefix)
        if (int r = reduce(e, prec); r != GO_ON) return r;
    if ((e.last_op == TRANSPOSE || e.last_op == DTRANSPOSE) && e.operand_start &&
        !is_truth_valued_opcode(opcode)) {
        if (int r = reduce(e, 80); r != GO_ON) return r;
        if (int r = push(e, MULT, 80); r != GO_ON) return r;
        e.last_op = MULT;
    }
    if (opcode == TRANSPOSE || opcode == DTRANSPOSE || opcode == FACT) {
        if (!(e.expect == AFTER_OPERAND || e.last_op == CALLUDF || e.last_op == CALLPROC ||
              e.last_op == ITERVAL))
            return post(e, ERR_SYNTAX, e.token_text);
        if (int r = push(e, opcode, prec); r != GO_ON) return r;
        e.last_op = opcode;
        e.expect = AFTER_OPERAND;
        e.operand_start = false;
        return GO_ON;
    }
    if (e.expect != AFTER_OPERAND && !e.operand_start && !is_argless_function_opcode(e.last_op)) {
        cp->fail_mark = 2;
        char near[64];
        return post(e, ERR_OPERAND_MISSING, missing_operand_near(e, near));
    }
    e.expect = AFTER_OPERATOR;
    e.operand_start = false;
    uint32_t extra = 0;
    if (opcode == ITERVAL) {
        // The loop level in parentheses: a number, with or without "$";
        // anything else is posted by the reader, which then leaves the
        // cursor where it was. Bare or with empty parentheses, vfor reads
        // the outermost loop, level 1.
        char* open = skip_blanks(e.cur);
        char* close = *open == '(' ? skip_blanks(open + 1) : nullptr;
        extra = 1;
        if (close && *close == ')') {
            e.cur = close + 1;
        } else if (close) {
            char* before = e.cur;
            extra = uint32_t(read_vfor_level(cp, &e.cur, e.file_id, e.line));
            if (e.cur == before) return 0;
        }
    }
    if (needs_arg_marker(opcode))
        if (int r = emit_arg_marker(e, opcode); r != GO_ON) return r;
    if (int r = push(e, opcode, prec, extra); r != GO_ON) return r;
    e.last_op = opcode;
    return GO_ON;
}

// A second ':' turns the waiting range of this bracket level into a range
// with a step; a first one is a range (an index range inside brackets).
template <class E> int colon_step(E& e, const char* token) {
    cpd* cp = e.cp;
    if (E::refuses_ranges_in_struct_index && e.mode == E::struct_index_mode && e.square == 1)
        return post(e, ERR_STRUCT_DEREF_INDEX, token);
    for (int i = cp->opstack_depth; i > e.op_base; --i) {
        OperatorStackEntry& op = cp->opstack[i];
        if (op.opcode == LPRN || op.opcode == LBRK) break;
        if (op.opcode == COLONSTEPVEC || op.opcode == COLONSTEPOP)
            return post(e, ERR_SYNTAX, token);
        if (op.opcode == COLONOP || op.opcode == COLONVEC) {
            op.opcode = uint16_t(op.opcode == COLONOP ? COLONSTEPOP : COLONSTEPVEC);
            // Pop what waits above the range, not the range itself.
            while (cp->opstack_depth > i) {
                OperatorStackEntry above = cp->opstack[cp->opstack_depth--];
                if (int r = pop_emit(e, above); r != GO_ON) return r;
            }
            e.last_op = op.opcode;
            e.expect = AFTER_OPERATOR;
            return GO_ON;
        }
    }
    int opcode = in_index(e) ? COLONOP : COLONVEC;
    if (e.square > 0 && *skip_blanks(e.cur) == ']') return post(e, ERR_OPERAND_MISSING, nullptr);
    return general_operator_step(e, opcode, 35);
}

// The precedence of an intrinsic that waits on the operator stack for its
// argument list.
constexpr int INTRINSIC_CALL_PRECEDENCE = 90;

// One operator token: the checks of its place in the expression, then the
// operator's own step or the general form. An operator waits for its right
// operand where the text ends or a bracket closes. Beside what
// general_operator_step needs, E provides pop_emit(e, op), flush_chains(e)
// and put(e, word) (GO_ON or the step's result); the hooks assign_operator(e,
// opcode, prec, token) for "=" and dereference(e, star) for a "*" where an
// operand is expected; and the traits struct_index_mode and arguments_mode
// (its modes of a structure index and of an argument list),
// refuses_ranges_in_struct_index (':' and '.' directly inside a structure
// index are error 522) and checks_extra_args ("..." only inside a procedure
// that takes extra arguments).
template <class E> int operator_token_step(E& e, int opcode, int prec, const char* token) {
    cpd* cp = e.cp;
    switch (opcode) {
    case COMMAOP:
        // An index element may not be empty: the comma would take one
        // operand only.
        if (e.expect != AFTER_OPERAND && e.last_op != DOT &&
            !is_argless_function_opcode(e.last_op)) {
            cp->fail_mark = 2;
            return post(e, ERR_OPERAND_MISSING, token);
        }
        if (e.mode == E::struct_index_mode && e.square == 1)
            return general_operator_step(e, SICOMMAOP, 30);
        if (e.square > 0 && *skip_blanks(e.cur) == ']') {
            e.cur = skip_blanks(e.cur) + 1;
            return post(e, ERR_OPERAND_MISSING, token);
        }
        return general_operator_step(e, opcode, prec);
    case ASSIGN:
        return assign_operator(e, opcode, prec, token);
    case MINUS: {
        if (e.expect == AFTER_OPERAND) return general_operator_step(e, MINUS, prec);
        char* before = const_cast<char*>(token) - 1;
        char c = 0;
        if (cp->stmt_start && before >= cp->stmt_start) c = *statement_last_nonblank(cp, before);
        bool negate = true;
        if (e.expect == AFTER_OPERATOR && e.last_op != SPACE) {
            // An intrinsic that may be called without arguments is an operand
            // of its own, unless its argument list opens right before.
            if (c == ')' || c == ']' || (c != '(' && is_argless_function_opcode(e.last_op)) ||
                e.last_op == TRANSPOSE || e.last_op == DTRANSPOSE)
                negate = false;
        }
        if (!negate) return general_operator_step(e, MINUS, prec);
        int p = (c != '(' && (e.last_op == POWER || e.last_op == DOTPOWER)) ? 87 : 83;
        e.operand_start = true;
        return general_operator_step(e, NEGATE, p);
    }
    case MULT:
        if (e.expect != AFTER_OPERAND && !e.operand_start && !is_argless_function_opcode(e.last_op))
            return dereference(e, const_cast<char*>(token));
        return general_operator_step(e, opcode, prec);
    case NOT:
    case DOTNOT:
        e.operand_start = true;
        return general_operator_step(e, opcode, prec);
    case COLONOP:
        return colon_step(e, token);
    case DOT:
        if (!in_index(e) || e.square == 0)
            return post(e, ERR_DOT_OPERATOR_OUTSIDE_BRACKETS, e.token_text);
        if (E::refuses_ranges_in_struct_index && e.mode == E::struct_index_mode && e.square == 1)
            return post(e, ERR_STRUCT_DEREF_INDEX, e.token_text);
        if (e.last_op == COLONOP) return post(e, ERR_ILLEGAL_INDEX, e.token_text);
        return general_operator_step(e, opcode, prec);
    case DOTS:
        // Only a procedure that accepts more arguments than parameters has them.
        if (E::checks_extra_args && (!cp->proc_open || !(cp->proc_type_word & proctw::EXTRA_ARGS)))
            return post(e, ERR_DOTS_OUTSIDE_DYNARGS, e.token_text);
        return general_operator_step(e, opcode, prec);
    case LPRN:
        if (e.last_op == TRANSPOSE || e.last_op == DTRANSPOSE) {
            if (int r = implicit_multiply(e); r != GO_ON) return r;
        }
        if (e.expect == AFTER_OPERAND) return post(e, ERR_OPERATOR_EXPECTED, token);
        if (int r = push(e, LPRN, 20); r != GO_ON) return r;
        // The chains inside the parentheses are their own: the closing one
        // writes them and leaves those outside pending (f(a) ~ g(b) ~ h(c)).
        chain_level_open(cp);
        e.expect = AFTER_OPERATOR;
        return GO_ON;
    case LBRK:
        // An index follows its operand; only a structure index stands alone.
        if (e.expect == AFTER_OPERATOR || (e.expect == START && e.mode != E::struct_index_mode)) {
            cp->fail_mark = 2;
            return post(e, ERR_OPERAND_MISSING, nullptr);
        }
        if (token > cp->stmt_start && token[-1] == ')' && top(e) &&
            top(e)->precedence == INTRINSIC_CALL_PRECEDENCE && top(e)->opcode != TRANSPOSE &&
            top(e)->opcode != DTRANSPOSE) {
            // A subscript right after an intrinsic's argument list indexes
            // the call's result: the call is emitted first, else the index
            // would apply to its last argument.
            OperatorStackEntry call = cp->opstack[cp->opstack_depth--];
            if (int r = pop_emit(e, call); r != GO_ON) return r;
        }
        if (token > cp->stmt_start && token[-1] == ']') {
            if (int r = push(e, RBRK, 20); r != GO_ON) return r;
        } else if (*skip_blanks(e.cur) == ',') {
            return post(e, ERR_COMMA_EXPECTING_INDEX, nullptr);
        } else if (int r = push(e, LBRK, 20); r != GO_ON) {
            return r;
        } else {
            chain_level_open(cp);
        }
        e.last_op = LBRK;
        e.expect = AFTER_OPERATOR;
        return GO_ON;
    case RPRN: {
        if (operand_missing(e)) return post(e, ERR_OPERAND_MISSING, token);
        if (int r = reduce(e, 25); r != GO_ON) return r;
        if (!top(e) || top(e)->opcode != LPRN) return post(e, ERR_MISSING_LEFT_PAREN, nullptr);
        if (e.last_op == TRANSPOSE || e.last_op == DTRANSPOSE) e.last_op = 0;
        if (e.mode == E::arguments_mode && e.round == 0) {
            --cp->opstack_depth;
            chain_level_close(cp);
            while (cp->opstack_depth > e.op_base && top(e)->opcode != ASSIGN) {
                OperatorStackEntry op = cp->opstack[cp->opstack_depth--];
                if (int r = pop_emit(e, op); r != GO_ON) return r;
            }
            if (cp->opstack_depth == 0)
                if (int r = flush_chains(e); r != GO_ON) return r;
            return 2; // finish without the final reduction
        }
        if (int r = flush_chains(e); r != GO_ON) return r;
        chain_level_close(cp);
        --cp->opstack_depth;
        e.expect = AFTER_OPERAND;
        return GO_ON;
    }
    case RBRK: {
        if (operand_missing(e)) return post(e, ERR_OPERAND_MISSING, token);
        if (int r = reduce(e, 25); r != GO_ON) return r;
        if (e.last_op == TRANSPOSE || e.last_op == DTRANSPOSE) e.last_op = 0;
        const OperatorStackEntry* t = top(e);
        if (t && t->opcode == LBRK) {
            if (*e.cur == '[') return post(e, ERR_ILLEGAL_INDEX, e.token_text);
            --cp->opstack_depth;
            if (int r = flush_chains(e); r != GO_ON) return r;
            chain_level_close(cp);
            if (e.mode == E::struct_index_mode && e.square == 0) {
                if (int r = put(e, SIRBRK); r != GO_ON) return r;
                return 2;
            }
            if (int r = put(e, RBRK); r != GO_ON) return r;
            e.expect = AFTER_OPERAND;
            return GO_ON;
        }
        if (t && t->opcode == RBRK) return post(e, ERR_ILLEGAL_INDEX, e.token_text);
        return post(e, ERR_MISSING_RIGHT_BRACKET, nullptr);
    }
    default:
        return general_operator_step(e, opcode, prec);
    }
}

// A bracket opens its level and goes on the operator stack; E::bracket_reserve
// levels of the bracket stack stay free behind it.
template <class E> int open_bracket_step(E& e, char c) {
    if (e.cp->bracket_depth >= BRACKET_STACK_SIZE - E::bracket_reserve)
        return post(e, ERR_NESTING_TOO_DEEP, c == '(' ? "( " : "[ ");
    open_bracket_level(e, c);
    char* token = e.cur++;
    return operator_token_step(e, c == '(' ? LPRN : LBRK, 20, token);
}

template <class E> int close_bracket_step(E& e, char c) {
    const char* near;
    if (int number = close_bracket_level(e, c, &near)) return post(e, number, near);
    char* token = e.cur++;
    return operator_token_step(e, c == ')' ? RPRN : RBRK, 25, token);
}

// An operator spelled with signs or a word from the operator table. A word
// operator that starts an operand (".", and "..." where E::dots_start_operand)
// marks the operand's start.
template <class E> int other_token_step(E& e) {
    char tok[40];
    uint32_t word = 0;
    char* start = e.cur;
    if (compiler_read_operator(e.cp, &e.cur, tok, &word, 1, e.file_id, e.line)) return 0;
    int i = find_intrinsic(tok);
    if (i < 0) return post(e, ERR_SYNTAX, tok);
    std::snprintf(e.token_text, sizeof(e.token_text), "%s", tok);
    int opcode = intrinsic_opcode(IntrinsicTable[i]);
    int prec = intrinsic_strength(IntrinsicTable[i]);
    if (word && (opcode == DOT || (E::dots_start_operand && opcode == DOTS)))
        e.operand_start = true;
    if constexpr (requires { e.last_token; }) e.last_token = opcode;
    return operator_token_step(e, opcode, prec, start);
}

} // namespace expr_scan
