// What the program's expression compiler and the single-line function
// compiler share: the state of one left-to-right operator-precedence pass
// over an expression text, and the steps that read and test that state the
// same way in both. Each compiler keeps its own emitters (the program buffer
// grows, a function's scratch block does not) and its own rules where they
// differ.
#pragma once

#include <cstdint>

#include "codeword.h"
#include "compiler/sgcompil.h"
#include "compiler/sgctran2.h"

namespace expr_scan {

enum Expect { START, AFTER_OPERATOR, AFTER_OPERAND };

// Opcodes above the named range that both compilers write.
constexpr int OP_SEQRANGE = 2096;         // a:b outside an index
constexpr int OP_SEQRANGE_STEP = 2097;    // a:s:b outside an index
constexpr int OP_INDEX_RANGE_STEP = 2098; // a:s:b inside an index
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
// Reads "(n)" or "($n)" after vfor: the loop level (0 when there is none).
uint32_t read_iterval_count(char** cursor);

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
            return post(e, 8, e.token_text);
        if (int r = push(e, opcode, prec); r != GO_ON) return r;
        e.last_op = opcode;
        e.expect = AFTER_OPERAND;
        e.operand_start = false;
        return GO_ON;
    }
    if (e.expect != AFTER_OPERAND && !e.operand_start && !is_argless_function_opcode(e.last_op)) {
        cp->fail_mark = 2;
        char near[64];
        return post(e, 64, missing_operand_near(e, near));
    }
    e.expect = AFTER_OPERATOR;
    e.operand_start = false;
    uint32_t extra = 0;
    if (opcode == ITERVAL) extra = read_iterval_count(&e.cur);
    if (needs_arg_marker(opcode))
        if (int r = emit_arg_marker(e, opcode); r != GO_ON) return r;
    if (int r = push(e, opcode, prec, extra); r != GO_ON) return r;
    e.last_op = opcode;
    return GO_ON;
}

} // namespace expr_scan
