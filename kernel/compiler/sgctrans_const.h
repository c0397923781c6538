// Constant declarations (let, matrix, string, sparse matrix) and the words
// that name value and symbol types.
#pragma once

#include <cstdint>

#include "codeword.h"

// The word that names a value type in declarations and listings ("matrix",
// "string", "string array", "array", "sparse matrix"); null for other types.
const char* value_type_word(uint32_t type);
// value_type_word, and "procedure", "function" and "keyword" for the code
// symbols; null for other types.
const char* symbol_type_word(uint32_t type);
// "[r,c]", "[n]" (one column) or no bracket (both 0): 1; 0 when a number or
// the "]" is missing.
int read_matrix_dims(char** cursor, int64_t* rows, int64_t* cols);
// Upper-cases text outside double-quoted strings, in place: the letters of
// the bare words of a constant declaration are stored in capitals.
void upcase_outside_quotes(char* text);
int compile_declaration(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                        uint32_t line);
