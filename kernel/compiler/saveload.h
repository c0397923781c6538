// The load and save statement compilers and the name and string resolvers
// that the statements naming files and variables share.
#pragma once

#include <cstdint>

#include "codeword.h"

// A file-name or string argument: a quoted text (escapes decoded), "^" and a
// variable holding the text, or a bare word up to a blank, ',' or '='. 1 when
// it was written, 0 after an error.
int compile_string_constant(cpd* cp, char** cursor, char** pos, bool in_proc, uint32_t file_id,
                            uint32_t line);
// A variable as an operand: MAT or LMAT plus addend, then its record offset
// or local slot. mode 0 finds a global (or takes it from a library), mode 1
// creates a missing one; kind, when not 0, is the kind a global target takes;
// check refuses procedures, functions and keywords; locals lets the
// procedure's locals be found first. Returns 6 (global), 7 (local) or 0
// after an error; word_at, when given, receives the emitted operand word.
int compile_target_name(cpd* cp, char** cursor, char** pos, int mode, uint32_t kind,
                        uint32_t addend, bool check, bool locals, uint32_t file_id, uint32_t line,
                        uint32_t** word_at = nullptr);
// The local slot or global record offset of a variable a statement names, 0
// after an error; opcode receives the local or the global opcode.
uint64_t resolve_statement_name(cpd* cp, const char* name, int mode, uint32_t* opcode,
                                uint32_t local_opcode, uint32_t global_opcode, uint32_t file_id,
                                uint32_t line);
uint64_t compile_string_name_ref(cpd* cp, const char* name, int mode, uint32_t* opcode,
                                 uint32_t file_id, uint32_t line);
uint64_t compile_matrix_name_ref(cpd* cp, const char* name, int mode, uint32_t* opcode,
                                 uint32_t file_id, uint32_t line);

// The load statements (opcode and kind per keyword) and save: 1, or 0 after
// an error.
int compile_load_statement(cpd* cp, char** cursor, char** pos, uint32_t opcode, uint32_t kind,
                           bool in_proc, uint32_t file_id, uint32_t line);
int compile_save_statement(cpd* cp, char** cursor, char** pos, bool in_proc, uint32_t file_id,
                           uint32_t line);
