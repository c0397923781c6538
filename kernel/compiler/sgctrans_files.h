// The create and open statements of data sets.
#pragma once

#include <cstdint>

#include "codeword.h"

// create [-v92 | -v96] [complex] handle = file (with names, columns, type |
// using commandfile) and open handle = file [for read | append | update]
// [varindx [expr] | varindxi [expr]]: the operands, CREATF or OPENF with its
// option words, then the handle assignment whose constant 100 the run-time
// handler replaces by the new file handle.
int compile_create_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
int compile_open_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
