// The compiler core: messages, the code-word emitters beyond the shared ones,
// the operator and literal tokens of expressions, and the global table's
// compile-time view of a compilation.
#pragma once

#include <cstdint>

#include "codeword.h"
#include "globals.h"

// ---- Messages. A message of the given kind (3 note, 2 warning) without
// number.
void compiler_note(cpd* cp, int kind, const char* text);

// ---- Emitters (0 ok; 1 with status 1 on failure).
int emit_aligned_word(cpd* cp, char** pos, uint64_t word);
int emit_byte(cpd* cp, char** pos, uint8_t byte);
int emit_raw_word(cpd* cp, char** pos, uint64_t word);
int emit_raw_double(cpd* cp, char** pos, double value);
int emit_aligned_double(cpd* cp, char** pos, double value);
int emit_operand(cpd* cp, char** pos, const char* after_name, const char* name, uint32_t flags,
                 uint64_t offset, uint32_t type, uint32_t file_id, uint32_t line);
int emit_indexed_constant_operand(cpd* cp, char** pos, const char* name, uint64_t offset,
                                  uint32_t type, uint32_t index, uint32_t file_id, uint32_t line);
int record_symbol_reference(cpd* cp, const char* name, uint64_t offset, uint32_t code_word,
                            uint32_t file_id, uint32_t line, uint32_t extra, uint64_t code_pos,
                            uint64_t offset_pos);

// ---- Operator and literal tokens.
int compiler_read_operator(cpd* cp, char** cursor, char* token, uint32_t* word, int report,
                           uint32_t file_id, uint32_t line);
int operator_stack_push(cpd* cp, const char* text, int opcode, int precedence, uint32_t extra,
                        uint32_t file_id, uint32_t line);
double parse_hex_bit_pattern(const char* digits, const char** end);
bool numeric_literal_is_zero(WorkspaceInfo* ws, const char* text);
int emit_numeric_constant(WorkspaceInfo* ws, cpd* cp, char** cursor, char** pos);
char* statement_last_nonblank(cpd* cp, char* pos);

// What the global symbol table's compile-time lookup reads and changes of this
// compilation: its workspace, log, error counters, status and settings.
GlobalCompileState compile_global_state(cpd* cp);
