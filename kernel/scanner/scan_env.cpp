// The scanner's view of the rest of the engine. The workspace's global symbol
// table, its library descriptors and the compile state's loop count are read
// through these calls only, so the scanner does not depend on their layout.
#include "scan_env.h"

#include <cstdlib>
#include <cstring>

// The workspace record carries no global-symbol or library section the
// scanner can read yet: a workspace then has no globals and no libraries.
int scan_global_symbol_type(WorkspaceInfo*, const char*) { return -1; }

pLibd* scan_library_snapshot(WorkspaceInfo*) { return nullptr; }
pLibd* scan_library_descriptor_new() { return nullptr; }
void scan_library_descriptor_free(pLibd*) {}
char* scan_library_line_text(const pLibd*) { return strdup("library;"); }
void scan_load_active_libraries(WorkspaceInfo*, pLibd*, char**) {}
int scan_library_has_keyword(const pLibd*, const char*) { return 0; }

int scan_compile_open_loops(void*) { return 0; }

bool scan_is_builtin_function(const char*) { return false; }
bool scan_is_statement_keyword(const char*) { return false; }
int scan_operator_opcode(const char*) { return -1; }
ScanOperatorClass scan_operator_class(int) { return SCAN_OP_OTHER; }
