// The clear and clearg statements.
#pragma once

#include <cstdint>

#include "codeword.h"

// clear (global 0) and clearg (global 1) name, ...: each target is assigned
// 0, or spzeros(1, 1) when it is a sparse matrix.
int compile_clear_statement(cpd* cp, char** cursor, char** pos, int global, uint32_t file_id,
                            uint32_t line);
