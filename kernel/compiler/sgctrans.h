// The statement dispatcher and the statement compilers it keeps itself.
#pragma once

#include <cstdint>

#include "codeword.h"

int compile_statement(void* context, cpd* cp, char* statement, uint32_t file_id, uint32_t line,
                      char** pos, int origin);
int compile_command(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                    uint32_t line);
// setarray name, arguments: the target operand, then the arguments and SETARRAY.
int compile_setarray(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
