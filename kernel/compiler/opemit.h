// The operator emitter and the expression-text helpers that look ahead in
// argument lists.
#pragma once

#include <cstdint>

#include "codeword.h"

// Writes a popped operator, or folds it into a pending chain; opcode 0 only
// flushes the chains whose precedence is at least `precedence`. 0, or 1 when
// a word could not be emitted.
int emit_operator(cpd* cp, char** pos, int opcode, int precedence);
void chain_level_open(cpd* cp);
void chain_level_close(cpd* cp);
// The 8-byte aligned constants behind SCAL (pi) and MARKER; they return the
// position after the constant.
char* emit_pi_constant(char* pos);
char* emit_marker_constant(char* pos, uint32_t opcode);
const char* find_argument_end(const char* text);
const char* find_closing_paren(const char* text);
int match_named_argument(const char* text, char* name, const char** value);
int has_named_argument(const char* text);
void blank_comments_in_line(char* line, int* block_depth, int* in_at, int* in_string);
// Counts and posts "Invalid keyword default for '<name>': <reason> near
// '<text>'" (at most 95 characters of the text from start to end) as a
// message without number, naming the source file and line. Returns 0.
int report_invalid_keyword_default_in_file(cpd* cp, const char* name, const char* start,
                                           const char* end, uint32_t reason, const char* file_name,
                                           uint32_t line);
