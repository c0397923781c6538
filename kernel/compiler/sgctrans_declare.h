// The declare statement.
#pragma once

#include <cstdint>

#include "codeword.h"
#include "globals.h"

// declare [matrix | string | array | sparse matrix | struct] name [dims]
// [?= | := | != | =] [initialiser], ...: the globals get their values while
// compiling; no code is emitted. 1, 0 after a posted error, -1 when the
// compilation must stop.
int compile_declare(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
// A global's empty value (`{}`) freed and cleared before a declaration
// retypes the global; any other value is left as it is.
void drop_empty_value(cpd* cp, GlobalSymbolRecord* rec);
