// The local symbol table of the procedure being compiled, its
// cross-reference file, and the `local` statement.
#pragma once

#include <cstdint>

#include "codeword.h"
#include "executer.h"

// Flags: 1 create a missing name, 2 count an assignment, 4 count nothing.
constexpr int LOCAL_CREATE = 1;
constexpr int LOCAL_ASSIGN = 2;
constexpr int LOCAL_NO_COUNT = 4;
constexpr uint64_t LOCAL_NOT_FOUND = ~uint64_t(0);
// The 1-based slot of name, or LOCAL_NOT_FOUND.
uint64_t local_symbol_lookup(cpd* cp, ProcTableEntry* table, const char* name, int flags,
                             uint32_t* kind, int32_t* struct_index, uint32_t file_id,
                             uint32_t line);
void xref_write_line(cpd* cp, const char* name, uint32_t kind, uint32_t file_id, uint32_t line);
int compile_local_statement(cpd* cp, char** cursor, uint32_t file_id, uint32_t line);
