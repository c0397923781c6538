// Private copies of a workspace's library descriptor (active libraries, file
// list and both index arrays) for threads that work beside the engine, and
// the structure lists made from such a copy for the IDE's completions.
#pragma once

#include "library.h"
#include "strucsup.h"

// A descriptor copy with the workspace's published structure definitions; it
// starts with the descriptor, so it serves wherever one is asked for.
struct StructDefListRecord {
    pLibd libraries;
    StructDefList defs;       // owned deep copy
    WorkspaceInfo_struct* ws; // error context and library settings
};

// ---- Descriptor copies.
// A new empty descriptor with its lock, or null.
pLibd* lib_descriptor_create();
// Empties the index and frees the active list.
void lib_descriptor_clear(pLibd* desc);
// Replaces desc's contents by a copy of the workspace's, taken under its
// library lock: 0, or 30 when a part could not be copied (it is then empty).
int lib_descriptor_copy_from_workspace(pLibd* desc, WorkspaceInfo_struct* ws);
// Replaces the workspace's library state by a copy of desc's, under its
// library lock held for writing: 0 or 30.
int lib_descriptor_copy_to_workspace(WorkspaceInfo_struct* ws, const pLibd* desc);
void lib_descriptor_free(pLibd* desc);
// A copy of the workspace's descriptor with its index loaded: from the active
// list when the workspace has one but no index yet, else the default list.
pLibd* lib_descriptor_snapshot(WorkspaceInfo_struct* ws);

// ---- Structure lists.
// A snapshot as above with a copy of the published definitions, or null.
StructDefListRecord* struct_def_list_create(WorkspaceInfo_struct* ws);
int struct_def_list_record_free(StructDefListRecord* record); // 0
// The member paths of a type (".x", ".b", ".b.s"; "->x" ... for "*type"),
// nested structures expanded; a type missing from the record is loaded from
// its libraries. A null-terminated list (string_list_free), or null when the
// type is not found.
char** struct_def_member_names(StructDefListRecord* record, const char* type_text);
// A definition text "struct name { ... }" of editor text: 0 parsed into the
// record, 1 not a definition of name, 2 name defined already, 3 not parsed.
int struct_def_parse_text(StructDefListRecord* record, const char* name, const char* text);
// A "library ..." text applied to the record's active list: 1 for any other
// text, else the result of setting the list.
int lib_descriptor_apply_library_text(StructDefListRecord* record, const char* text);
void string_list_free(char** list);

// ---- Procedure argument texts.
// For each entry of desc's symbol index, the argument text of the procedure
// or function it lists, as its header in its source file gives it on one line
// ("y, x, &f"), or null for other entries and headers not found; null when
// the index is empty. Freed by string_array_free with the entry count.
char** proc_argument_texts(const pLibd* desc);
void string_array_free(char** array, int64_t n);
