// The scanner's view of the rest of the engine. The workspace's global symbol
// table, its library descriptors and the compile state's loop count are read
// through these calls only, so the scanner does not depend on their layout.
#include "scanner/scan_env.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/sgctran2.h"
#include "globals.h"
#include "lib_descriptor.h"
#include "name_tables.h"
#include "opcodes.h"

int scan_global_symbol_type(WorkspaceInfo* ws, const char* name) {
    if (!ws || !ws->globals || !name || !name[0]) return -1;
    uint32_t position = 0;
    if (!global_symbol_search(ws->globals, name, &position)) return -1;
    const uint64_t offset = ws->globals->names[position].record_offset;
    return ws->globals->records[offset / sizeof(GlobalSymbolRecord)].kind;
}

// The scanner works on private copies of the workspace's library descriptor,
// so a compilation on the engine thread may reload the live one meanwhile.

pLibd* scan_library_snapshot(WorkspaceInfo* ws) {
    return lib_descriptor_snapshot(ws);
}
pLibd* scan_library_descriptor_new() {
    return lib_descriptor_create();
}
void scan_library_descriptor_free(pLibd* libraries) {
    lib_descriptor_free(libraries);
}
char* scan_library_line_text(const pLibd* libraries) {
    std::string line = "library";
    for (int32_t i = 0; libraries && i < libraries->active_count; ++i) {
        const std::string path = libraries->active[i];
        line += i == 0 ? " " : ", ";
        // A path with a blank is quoted, as the library statement reads it.
        line += path.find_first_of(" \t") == std::string::npos ? path : '"' + path + '"';
    }
    line += ";";
    return strdup(line.c_str());
}
void scan_load_active_libraries(WorkspaceInfo* ws, pLibd* libraries, char** cursor) {
    if (!cursor || !*cursor) return;
    // The statement's text starts with its keyword; the names follow it.
    char* p = *cursor;
    while (*p == ' ' || *p == '\t') ++p;
    if (strncasecmp(p, "library", 7) == 0 && !isalnum(static_cast<unsigned char>(p[7])) &&
        p[7] != '_')
        p += 7;
    load_active_libraries(ws, libraries, &p);
    *cursor = p;
}
int scan_library_has_keyword(const pLibd* libraries, const char* name) {
    if (!libraries || !name || !name[0]) return 0;
    LibraryIndexEntry key{};
    snprintf(key.name, sizeof key.name, "%s", name);
    // The lookup does not change the descriptor; it takes a mutable one.
    pLibd* d = const_cast<pLibd*>(libraries);
    rwlock_read_lock(&d->lock);
    const LibraryIndexEntry* e = library_index_symbol(0, d, &key, 0);
    const int keyword = e && e->kind == 5;
    rwlock_unlock(&d->lock);
    return keyword;
}

int scan_compile_open_loops(void* compile_state) {
    return compile_state ? count_open_for_loops(static_cast<cpd*>(compile_state)) : 0;
}

namespace {

bool in_list(const char* const* list, const char* name) {
    for (; *list; list++)
        if (!strcasecmp(*list, name)) return true;
    return false;
}

// Intrinsic names that are not offered as built-in functions: the word
// operators and intrinsics that programs reach only under other names.
const char* const NOT_BUILTIN[] = {"and",
                                   "eq",
                                   "eqv",
                                   "ge",
                                   "gt",
                                   "le",
                                   "lt",
                                   "ne",
                                   "not",
                                   "or",
                                   "xor",
                                   "__httpget",
                                   "__jsondump",
                                   "__jsonparse",
                                   "__lbfgsbsolve",
                                   "__plotaddhbar",
                                   "__plotaddhline",
                                   "__plotaddvbar",
                                   "__plotaddvline",
                                   "__reshape",
                                   "__sniffdata",
                                   "__strsplit",
                                   "asdate",
                                   "asdf",
                                   "csvguessdialect",
                                   "csvguessdialectf",
                                   "currentprocname",
                                   "dfappend",
                                   "dfname",
                                   "dftype",
                                   "findsequence",
                                   "guessdateformat",
                                   "isrowduplicate",
                                   "isrowunique",
                                   "isunique",
                                   "normalizecollabels",
                                   "outerjoin",
                                   "prodr",
                                   "registercleanuphandler",
                                   "resetsourcepaths",
                                   "shiftc",
                                   "urlencode",
                                   "where",
                                   nullptr};
const char* const EXTRA_BUILTIN[] = {"__rsheadertypes", "strsplit", "...", nullptr};

// Statement keywords the scanner does not treat as keywords, and the words it
// adds: the print mark, the member type words and the data-loop brackets.
const char* const NOT_KEYWORD[] = {"--",      "mpiBroadcastSym", "mpiGatherSym", "mpiScatterSym",
                                   "mpiSpmd", "mpiSpmdEnd",      "warninglog",   "warninglogat",
                                   nullptr};
const char* const EXTRA_KEYWORD[] = {"?", "array", "dataloop", "endata", "scalar", nullptr};

} // namespace

bool scan_is_builtin_function(const char* name) {
    if (in_list(EXTRA_BUILTIN, name)) return true;
    if (!(isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    return find_intrinsic(name) >= 0 && !in_list(NOT_BUILTIN, name);
}

bool scan_is_statement_keyword(const char* name) {
    if (in_list(EXTRA_KEYWORD, name)) return true;
    return find_statement_keyword(name) >= 0 && !in_list(NOT_KEYWORD, name);
}

int scan_operator_opcode(const char* text) {
    int i = find_intrinsic(text);
    return i < 0 ? -1 : intrinsic_opcode(IntrinsicTable[i]);
}

ScanOperatorClass scan_operator_class(int opcode) {
    switch (opcode) {
    case TRANSPOSE:
    case DTRANSPOSE:
        return SCAN_OP_TRANSPOSE;
    case FACT:
        return SCAN_OP_FACT;
    default:
        return is_argless_function_opcode(opcode) ? SCAN_OP_ARGLESS : SCAN_OP_OTHER;
    }
}
