// The procedure listing of the symbol trace (`compiler_trace` = symbol) and
// of bodies that use «local *». Every piece is a plain compile message.
#pragma once

#include <cstdint>

#include "codeword.h"
#include "executer.h"

// Creates the global- and local-reference files of a procedure ("glob1_" and
// "loc1_" in the workspace's temporary directory) into the given buffers of
// 1024 bytes (either may be null); a file that cannot be made leaves its
// name empty.
void proc_listing_create_files(cpd* cp, char* global_path, char* local_path);
// Deletes a cross-reference file and clears its name; nothing when empty.
void drop_reference_file(char* path);
// The box at a procedure or keyword header: name, argument and return
// counts from the type word, file and line.
void proc_listing_header(cpd* cp, const char* name, uint32_t kind, uint32_t type_word,
                         uint32_t file_id, uint32_t line);
// What the listing at endp reads of the procedure being compiled.
struct ProcListing {
    const char* name;
    uint32_t kind; // PROC or KEYWORD
    uint32_t file_id;
    uint32_t type_word;           // parameter count; bit 8: the body refers to globals
    const ProcTableEntry* locals; // parameters, then the other locals
    uint32_t other_locals;
    bool local_star;        // the reduced listing, after the one-time banner
    uint32_t* banner_shown; // set once the banner has been shown
    char* global_xref_path; // read, deleted and cleared (may be null)
    char* local_xref_path;
};
// The listing at endp: name lists of the parameters and other locals; then,
// unless «local *» was used, the global and local references and the locals
// never used or only set. Both reference files are deleted.
void proc_listing_print(cpd* cp, const ProcListing& listing);
