// What the scanner and parser need from the rest of the engine: the workspace's
// global symbols and libraries, the compile state's open loops and the name
// tables. Every call is made under the parser mutex and only reads.
#pragma once

#include "scan.h"

// Type code of the workspace's global symbol of that name, -1 when absent.
int scan_global_symbol_type(WorkspaceInfo* ws, const char* name);

// Library descriptor snapshot of the workspace (null when it has none), a new
// empty descriptor, its release, and the names of its active libraries
// written as "library a, b;" (returned malloc'ed, null on exhausted memory).
pLibd* scan_library_snapshot(WorkspaceInfo* ws);
pLibd* scan_library_descriptor_new();
void scan_library_descriptor_free(pLibd* libraries);
char* scan_library_line_text(const pLibd* libraries);
// Loads the libraries a library statement names (text after the cursor) into it.
void scan_load_active_libraries(WorkspaceInfo* ws, pLibd* libraries, char** cursor);
// 1 when the library index of the descriptor holds a keyword of that name.
int scan_library_has_keyword(const pLibd* libraries, const char* name);

// The FOR and THREADFOR loops open in the compilation that asked for the
// parse (0 without one): at the end of a threadfor body, its loop's level.
int scan_compile_open_loops(void* compile_state);

// Name tables: built-in function names, statement keywords and operator opcodes.
bool scan_is_builtin_function(const char* name);
bool scan_is_statement_keyword(const char* name);
// Opcode of an operator text in the intrinsic table, -1 when it is not there.
int scan_operator_opcode(const char* text);
enum ScanOperatorClass { SCAN_OP_OTHER, SCAN_OP_TRANSPOSE, SCAN_OP_FACT, SCAN_OP_ARGLESS };
ScanOperatorClass scan_operator_class(int opcode);
