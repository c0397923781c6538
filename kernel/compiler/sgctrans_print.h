// Compilers of the print, lprint and format statements.
#pragma once

#include <cstdint>

#include "codeword.h"

// Print statements (print, lprint and expression statements): the "/"
// options, then per item its code, the opcode and the mask and value words;
// then the closing text (a newline, none after a ";") and its words.
int compile_print_statement(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                            uint32_t line);
// One option ("/" and a word) at the cursor into the mask and value words of
// a format override; *form_feed tells whether the flush option added a form
// feed. 1, or 0 after posting a syntax error for an unknown option.
int compile_format_option(cpd* cp, char** cursor, uint32_t* mask, uint32_t* value, int* form_feed,
                          uint32_t file_id, uint32_t line);
// format: options (matrices unless a target is named), then optional width
// and precision expressions, then FORMAT with its two words.
int compile_format_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
