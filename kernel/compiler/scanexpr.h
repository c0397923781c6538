// The compiler of single-line function expressions (fn name(args) = expr;)
// and its code-word routines. The function's code goes into a fixed scratch
// block with an end-of-room mark instead of the growable program buffer, so
// every word written is tested against that mark.
#pragma once

#include <cstdint>

#include "codeword.h"
#include "executer.h"
#include "globals.h"

// The modes of compile_fn_expression.
constexpr int FN_EXPR_WHOLE = 0;     // up to the end of the text
constexpr int FN_EXPR_ARGUMENTS = 2; // an argument list from its "(" to the ")" closing it
constexpr int FN_EXPR_INDEX = 8;     // a structure array's index from its "[" to its "]"

// Compiles the expression at *cursor into code words at *pos, in front of
// end_of_room. params holds the function's parameters (count in bits 19-28
// of type_word); in_proc says the function is defined inside a procedure,
// whose locals (cp->locals) the expression may name. Sets bit 8 of the
// function's record when the expression refers to a global or to a local
// of the enclosing procedure. 1 when the statement has no errors at the
// end, 0 after a posted error, -1 when a code word did not fit.
int compile_fn_expression(cpd* cp, char** pos, char** cursor, const ProcTableEntry* params,
                          int mode, GlobalSymbolRecord* function, const char* end_of_room,
                          uint32_t type_word, uint32_t in_proc, uint32_t file_id, uint32_t line);

// The operator emitter bounded by end_of_room: opcode (0 flushes the chains
// of precedence above precedence), as emit_operator. 0 done, 1 a word did
// not fit.
int emit_operator_bounded(cpd* cp, char** pos, int opcode, int precedence, const char* end_of_room);
// One 32-bit word at the next 4-byte boundary of *pos when it fits before end
// (pos moves behind it); false when it does not (pos stays).
bool put_bounded_word(char** pos, uint32_t word, const char* end);
// Pops and writes the waiting operators above base of precedence lowest or
// more, then flushes the chains above lowest. A popped call is followed by
// its file marker (when markers are on), a loop-counter read by its count.
// 1 done; 0 a word did not fit (the position stays where writing stopped
// when an operator was popped, else where it was).
int reduce_operators_bounded(cpd* cp, char** pos, int lowest, const char* end_of_room,
                             uint32_t file_id, uint32_t line, int base = 0);
// An operand word (type code, SCALAR written as MAT, plus OP_INDEXED when
// text starts with "[") and its 64-bit value at the next 8-byte boundary.
// 0, also after error 50 when the word does not fit (the position is then
// unchanged); 1 after error 32 when the value does not fit.
int emit_operand_constant(cpd* cp, char** pos, const char* text, uint32_t type, uint64_t value,
                          const char* end_of_room, uint32_t file_id, uint32_t line);
// Reads an identifier (a letter or "_", then letters, digits and "_") into
// name (33 bytes). 0 read (cursor behind it); 1 no identifier; 2 longer than
// 32 characters (the first 32 are in name; the cursor stays).
int scan_identifier(char** cursor, char* name);
