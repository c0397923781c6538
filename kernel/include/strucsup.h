// Structure definitions and structure values: the definition tables of a
// workspace, the layout of structure values (rows x cols elements, each one
// member slot per member) and their construction, deep copy, release,
// comparison and re-linking.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conc.h"
#include "rwlock.h"
#include "value.h"
#include "workspace.h"

struct cpd;
struct pLibd;

// One member of a definition; written to structure files as it stands.
struct StructMemberDef {
    uint32_t type;  // MAT, STRING, STRARRAY, SCALAR, ARRAY, GSTRUCT or SPARSEMAT
    int32_t nested; // GSTRUCT members: index of the member's type in the same table
    char name[36];
};
static_assert(sizeof(StructMemberDef) == 44);
static_assert(offsetof(StructMemberDef, nested) == 4);
static_assert(offsetof(StructMemberDef, name) == 8);

// One structure type; written to structure files as it stands (the member
// pointer then meaningless).
struct StructDefinition {
    uint32_t count; // members
    uint32_t id;    // index in its table when it was added; values carry it
    char name[40];
    StructMemberDef* members; // count entries, owned
};
static_assert(sizeof(StructDefinition) == 56);
static_assert(offsetof(StructDefinition, id) == 4);
static_assert(offsetof(StructDefinition, name) == 8);
static_assert(offsetof(StructDefinition, members) == 48);

// A definition table: entries are only appended and the table is freed as a
// whole. Used for a workspace's working and published tables and for tables
// read from files and archives.
struct StructDefList {
    int32_t count;
    StructDefinition* defs; // owned
};

// One member of one element of a structure value. Member values carry the
// borrowed bit, so that a slot copied out of a structure never frees member
// data: only the routines here free it. A SCALAR member keeps its double in
// the inline word and readers go by the member type, not the value's type word.
struct StructMemberSlot {
    uint32_t type; // the member's type code
    char name[36];
    ValueDescriptor value;
};
static_assert(sizeof(StructMemberSlot) == 96);
static_assert(offsetof(StructMemberSlot, name) == 4);
static_assert(offsetof(StructMemberSlot, value) == 40);

constexpr uint64_t STRUCT_SLOT_WORDS = sizeof(StructMemberSlot) / 8;

// The workspace's structure definitions (behind WorkspaceInfo::structs): the
// working table, filled by the compiler and indexed by definition ids at run
// time, and the published copy that other threads read under the lock.
struct StructDefTable {
    StructDefList working;
    StructDefList published;
    RWLock_struct lock; // the definitions lock, guarding `published`
};

// Gives the workspace its empty definition record; 30 when out of memory.
int struct_defs_create(WorkspaceInfo* ws);
// Frees both tables and the record itself (the workspace is being freed).
void struct_defs_destroy(WorkspaceInfo* ws);
// The working table of the workspace, or null before struct_defs_create.
StructDefList* struct_defs_working(WorkspaceInfo* ws);

// Definitions.
int struct_def_find(const StructDefList* table, const char* name);     // index or -1
int struct_member_find(const StructDefinition* def, const char* name); // index or -1
// Adds a definition (the members are copied) or checks it against the
// existing one of that name: 0, 465 (member counts differ), 466 (a member's
// type differs), 467 (a member's name differs, compared exactly) or 30 when
// out of memory. The table is unchanged on every failure.
int struct_def_define_quiet(StructDefList* table, const char* name, uint32_t count,
                            const StructMemberDef* members);
// The compiler's form: a failure is posted as a compile error (text: the type
// name for 465 and 30, the new member's name for 466 and 467) at line of
// file_id, counted in *statement_errors; then 1. 0 when the definition was
// added or equals the existing one.
int struct_def_define(SourceFileList* files, const char* log_path, int* statement_errors,
                      StructDefList* table, const char* name, uint32_t count,
                      const StructMemberDef* members, uint32_t line, uint32_t file_id);
// 0 when b (in table B) describes the same type as a (in table A); b and
// every definition it reaches then carry A's ids. 1 otherwise.
int struct_defs_match(const StructDefList* A, const StructDefinition* a, StructDefList* B,
                      StructDefinition* b);
// Replaces the definition id of value and of every nested structure member by
// the id held by the B entry it indexes.
void struct_value_relink(const StructDefList* B, ValueDescriptor* value);
// Frees the member arrays of the first n entries, then the array; null is ignored.
void struct_def_array_free(StructDefinition* array, int64_t n);
void struct_def_table_free(StructDefList* table); // and empties it
void struct_defs_free(WorkspaceInfo* ws);         // the working table
// Deep copy of src into dst (dst's old contents are not freed). When memory
// runs out, dst holds the entries copied so far; 30 is returned.
int struct_def_table_copy(StructDefList* dst, const StructDefList* src);
// Steps run after the working table is freed; both do nothing and return 0.
int struct_defs_reset_noop(WorkspaceInfo* ws);
int struct_defs_compile_reset_noop(void* program);
// Replaces the published copy by a deep copy of table under the definitions lock.
int struct_defs_publish(WorkspaceInfo* ws, const StructDefList* table);

// Instances.
// A fresh 1 x 1 instance of def in value, built with the member array given
// (the definition's own or an identical one). 0; when memory runs out the
// message goes to the error-output hook, nothing half-built is kept (value
// is a 0 x 0 instance without data) and 30 is returned.
int initialize_strucdesc(WorkspaceInfo* ws, ValueDescriptor* value, const StructDefinition* def,
                         const StructMemberDef* members);
// Fill one member slot from its definition; 0, or 30 after the message.
int gstructCreateEmptyMatrix(StructMemberSlot* slot, const StructMemberDef* member);
int gstructCreateEmptySparseMatrix(StructMemberSlot* slot, const StructMemberDef* member);
int gstructCreateNullString(StructMemberSlot* slot, const StructMemberDef* member);
// Turns value, which shares its data with another holder, into an independent
// deep copy that it owns; 0, or 1 when memory runs out (value unchanged).
int struct_value_copy(WorkspaceInfo* ws, ValueDescriptor* value);
// Deep-copies the data of n member slots in place, type words untouched; 0,
// or 1 when memory runs out (slots unchanged).
int struct_members_copy(WorkspaceInfo* ws, StructMemberSlot* members, int64_t n);
// 1 when the value has no data, else 0 after freeing every member and the slot array.
int struct_value_free(WorkspaceInfo* ws, ValueDescriptor* v);
// Frees the data of n member slots (not the array); 1 when slots is null.
int struct_members_free(WorkspaceInfo* ws, StructMemberSlot* members, int64_t n);
// struct_members_free that also releases the column metadata of dataframe
// members, as struct_value_free does: for members that are overwritten in
// place while the structure lives on.
int struct_members_release(WorkspaceInfo* ws, StructMemberSlot* members, int64_t n);
// struct_value_free for stack unwinding: every block goes through the
// freed-address table; nothing when the slot array was freed already.
int struct_value_free_tracked(WorkspaceInfo* ws, tbbAddressHash* holder, tbbAddressHash* table,
                              ValueDescriptor* v);

// The struct statement, from the text after the keyword: a definition, a
// list of declarators (name or *name) of a defined type, or struct -l.
// 1 compiled, 0 after posting an error, -1 when the compilation must stop.
int compile_struct_statement(cpd* cp, char** cursor, uint32_t line, uint32_t file_id);
// Declares the structure variable named at the cursor, of type type_name; with
// member_count 0 the definition's own members are used for its instance.
int compile_struct_variable_decl(cpd* cp, char** cursor, const char* type_name,
                                 uint32_t member_count, const StructMemberDef* members,
                                 uint32_t line, uint32_t file_id);

// A definition text on its own (text starts after "struct "): the definition
// is added to table or found equal to the one there, nested types the table
// lacks being loaded from the active libraries. 1, or 0 after an error, which
// is posted for cp at line of file_id only when report is set; *errors
// (may be null) counts every failure.
int struct_def_parse(cpd* cp, StructDefList* table, const char* text, uint32_t file_id,
                     uint32_t line, int* errors, int report);
// Finds the definition of name (no case) among the library index's structure
// definitions, reads the statement "struct name {" from its source file and
// parses it into table (errors at their place in that file): 0, or -1 when
// the name is not listed, the file cannot be read or the text does not parse.
int struct_def_load_from_library(cpd* cp, pLibd* libd, StructDefList* table, const char* name,
                                 uint32_t file_id, uint32_t line, int* errors, int report);

// Structure references in expressions: the member path after a structure
// variable's name (.member, [index], and -> for pointers) compiled into one
// operand word with its path. 0 done (the cursor stops at a final '[' that
// indexes the operand itself), 1 after posting an error, 2 when a code word
// could not be emitted. leaf_type, when given, receives the type of the
// member the path ends on, which must then be MAT or STRARRAY.
int compile_global_struct_ref(cpd* cp, char** cursor, char** pos, uint64_t offset,
                              uint32_t* leaf_type, const char* name, uint32_t target,
                              uint32_t expr_flags, uint32_t line, uint32_t file_id);
int compile_local_struct_ref(cpd* cp, char** cursor, char** pos, uint64_t slot, int definition,
                             uint32_t* leaf_type, const char* name, uint32_t target,
                             uint32_t expr_flags, uint32_t line, uint32_t file_id);
int compile_global_struct_ptr_ref(cpd* cp, char** cursor, char** pos, uint64_t offset,
                                  uint32_t* leaf_type, const char* name, uint32_t target,
                                  uint32_t expr_flags, uint32_t line, uint32_t file_id);
int compile_local_struct_ptr_ref(cpd* cp, char** cursor, char** pos, uint64_t slot, int definition,
                                 uint32_t* leaf_type, const char* name, uint32_t target,
                                 uint32_t expr_flags, uint32_t line, uint32_t file_id);
// The bracket group at the cursor ('[', '(' or '{'): 0 with the cursor after
// its closing bracket, else the depth left open and the cursor unchanged.
int skip_bracket_group(char** cursor);
// A member name at the cursor: 0 read, 1 none starts here, 2 longer than max.
int read_member_name(char** cursor, char* buffer, int max);
