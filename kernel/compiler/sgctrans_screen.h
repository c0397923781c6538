// Compilers of the screen, closeall, dos, ed and msym statements.
#pragma once

#include <cstdint>

#include "codeword.h"

// screen [on | off | out]: SCREEN and its mode word (the query without an
// option). closeall: CLOSEA; handle variables after it are cleared as by
// clear.
int compile_screen_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
// output and comlog [file [= name]] [on | off | reset] ...: the opcode and an
// option word for every option (off 1, on 2, reset 3, show 4, file = name 5
// with the file as a string operand); no option shows the state.
int compile_output_statement(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                             uint32_t line);
int compile_closeall_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
// dos [command] and ed [file | = editor]: the operand (the rest of the
// statement as a string constant, or "^" and an expression), the opcode (DOS
// or EDEX) and its mode word. `dos` alone is DOS 0; `ed` alone edits the file
// the last `ed` named.
int compile_ed_dos_statement(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                             uint32_t line);
// msym text: the text (a quoted literal, a bare word, or "^" and a string
// expression) as a string operand, then MISSTRNG.
int compile_msym_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
