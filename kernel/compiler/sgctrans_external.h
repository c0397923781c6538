// The external statement, sparse matrix declarations and the reports of
// redefined symbols.
#pragma once

#include <cstdint>

#include "codeword.h"

struct StructDefinition;

// external kind names: declares globals, procedures, keywords, functions or
// structures defined elsewhere; no code is emitted.
int compile_external_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
// The text behind "sparse": "matrix" and a list of names, declared as sparse
// locals inside a procedure, else as globals holding the empty 1 x 1
// placeholder. No code is emitted.
int compile_sparse_declaration(cpd* cp, char** cursor, uint32_t file_id, uint32_t line);
// The word of a symbol kind in redefinition messages ("matrix", "proc", ...).
const char* symbol_kind_name(uint32_t kind);
// Counts and posts "redefinition of <old> '<name>' being declared as <new>";
// returns 0.
int report_redefinition(cpd* cp, const char* name, uint32_t old_kind, uint32_t new_kind,
                        uint32_t file_id, uint32_t line);
// Counts and prints the two lines of an external structure whose type differs
// from the existing global's (pointer set: the pointer form); returns 0.
int report_external_struct_mismatch(cpd* cp, const char* name, const StructDefinition* old_def,
                                    const StructDefinition* new_def, uint32_t file_id,
                                    uint32_t line, int pointer);
