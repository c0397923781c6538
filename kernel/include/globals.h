// The workspace's global symbol table: a name index kept sorted for binary
// search (names compared ignoring case over 32 characters) and a record array
// in creation order, whose byte offsets are the handles that compiled code, the
// debugger and the embedding interface keep.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conc.h"
#include "value.h"
#include "workspace.h"

constexpr int GLOBAL_NAME_LENGTH = 32;
constexpr int32_t DEFAULT_MAX_GLOBALS = 1501;

// The kind of a global: the TypeCode of the data it holds (MAT for new
// symbols), or KEYWORD, PROC, FUN for code symbols.
using SymbolKind = uint16_t;

// One entry of the name index; written as it is into compiled program files.
struct GlobalNameEntry {
    char name[GLOBAL_NAME_LENGTH]; // NUL-padded; a 32-character name has no NUL
    uint64_t reserved;             // never set by the table
    uint64_t record_offset;        // byte offset of the record: index * 64
};
static_assert(sizeof(GlobalNameEntry) == 48, "global name entry is 48 bytes");
static_assert(offsetof(GlobalNameEntry, reserved) == 32);
static_assert(offsetof(GlobalNameEntry, record_offset) == 40);

// One symbol; written as it is into compiled program files.
struct GlobalSymbolRecord {
    SymbolKind kind;
    // How many threads run a procedure whose argument may borrow the value's
    // block (borrowed_blocks.cpp): an element store then gives the global a
    // block of its own first. Read and written atomically; zero on creation.
    uint16_t lent;
    // The context whose thread marked it last (lender_tag), for its calls
    // that lend it again; zero on creation.
    uint32_t lender;
    ValueDescriptor value;
};
static_assert(sizeof(GlobalSymbolRecord) == 64, "global symbol record is 64 bytes");
static_assert(offsetof(GlobalSymbolRecord, value) == 8);

// Whether a running procedure's argument of some thread may borrow the
// global's block (GlobalSymbolRecord::lent).
inline bool global_lent(const GlobalSymbolRecord* rec) {
    return __atomic_load_n(&rec->lent, __ATOMIC_RELAXED) != 0;
}

// Entry 0 of the index and record 0 are the sentinel (empty name, offset 0).
struct GlobalSymbolTable {
    int32_t maximum; // capacity of both arrays
    uint32_t count;  // entries in use, the sentinel included
    GlobalNameEntry* names;
    GlobalSymbolRecord* records;
    // Compiled procedures whose records were given data values while they
    // might be running (varput over a procedure's name): kept until the
    // workspace's values are released.
    void** retired;
    uint32_t retired_count, retired_capacity;
    // For the words' call that lends a global's block to an argument
    // (lend_argument_globals): by the block's address, the index of the
    // record that held it last; a hint, checked before use.
    static constexpr uint32_t LENT_HINTS = 64;
    uint32_t lent_hints[LENT_HINTS];
};

// Creates the table (capacity ws->maxglobals, or 1501 when it is not positive)
// and the cleanup-handler set: 0, or 30 when out of memory (nothing kept).
int global_symbol_table_init(WorkspaceInfo* ws);
// Frees the arrays and the cleanup-handler set (values are released by
// workspace_new first).
void global_symbol_table_free(WorkspaceInfo* ws);

// Before a data value is stored into a code symbol's record: the record's
// compiled procedure, which may be running, is kept aside until the next
// workspace_new and the record left empty. 0, or 30 when out of memory (the
// record then unchanged). Records of data symbols are left as they are.
int global_retire_code(WorkspaceInfo* ws, GlobalSymbolRecord* rec);

// Binary search: 1 and the entry's index when found, else 0 and the insertion
// position.
int global_symbol_search(const GlobalSymbolTable* table, const char* name, uint32_t* position);
// Record offset of name, or -1 (also for the empty name). With create, a missing name becomes a new
// MAT symbol (all-zero value); -1 when the table is full.
int64_t global_symbol_lookup(WorkspaceInfo* ws, const char* name, int create);
// The record at a byte offset, or null when the offset names no record in use.
GlobalSymbolRecord* global_symbol_record(WorkspaceInfo* ws, int64_t offset);

// Removes the symbol of index entry `entry` whose record is record index
// `record`, releasing its value: 0, or 25 when they name no symbol.
int remove_global_symbol(WorkspaceInfo* ws, uint32_t entry, uint32_t record);
// remove set: drops undefined symbols and procedures that hold global
// references, returning how many went. remove 0: lists the procedures without
// code through the output hook, returning how many there are.
int purge_undefined_symbols(WorkspaceInfo* ws, int remove);

// The reset steps of `new`: plot layout, database, dataframe metadata, and the
// registered cleanup handlers (each called with 0, then forgotten).
void workspace_clear_state(WorkspaceInfo* ws);
// workspace_clear_state, then every global, the structure definitions and the
// source-file list go; the table keeps its sentinel. Returns -1 (quiet stop).
int workspace_new(WorkspaceInfo* ws);
// As workspace_new, but the source-file list stays: a `new` that opens a
// file being compiled keeps the ids of the files its statements name.
int workspace_new_keep_files(WorkspaceInfo* ws);
// The number by which a program registers handler as a cleanup handler, for
// the engine's libraries to hand to Orvik code; 0 when it cannot be given.
// Hosts register their handlers directly in the workspace's handler set.
double cleanup_handler_handle(void (*handler)(void*));
// The `registercleanuphandler` intrinsic: the top operand, a number that
// cleanup_handler_handle handed out, names the handler to call at the next
// reset; any other number is refused with 71. Returns top - 1 or a raised
// error.
int intrinsic_registercleanuphandler(WorkspaceInfo* ws, ValueDescriptor* stack,
                                     tbbAddressHash* holder, int top);

// ---- Compile-time lookup ----

// What the compile-time lookup reads and changes of the compilation that
// calls it (fields of the compiled-program record, passed by the compiler).
struct GlobalCompileState {
    WorkspaceInfo* ws;
    const char* log_path;         // the compile log (normally the workspace error log)
    uint32_t no_new_globals;      // the compilation may not create globals
    uint32_t index_variables;     // VARINDXI: index variables beginning with I may be made
    uint32_t collects_references; // the undefined-symbol resolver has started
    uint32_t use_src;             // the main-file flag passed with posted errors
    const char* src_file;         // #SRCFILE name
    uint32_t src_line;            // #SRCLINE line
    uint32_t* statement_errors;   // messages posted for the statement
    uint32_t* error_count;        // the compilation's error count
    uint32_t* status;             // failure status (2: table full)
    uint32_t* stop_flag;          // set when the table is full
    const char* xref_path;        // the cross-reference file, or null
    const char* temp_dir;         // where xref_add makes its new file; null: beside it
};

enum GlobalCompileMode : int {
    GLOBAL_INDEX_VARIABLE = 0,
    GLOBAL_FIND_OR_CREATE = 1,
    GLOBAL_CREATE_ONLY = 2,
    GLOBAL_FIND_ONLY = 3,
};

// Record offset of name, or -1 after posting or counting the error.
int64_t compile_global_symbol(GlobalCompileState* cs, const char* name, int mode, int xref,
                              uint32_t file_id, uint32_t line);
// Adds "name line" to the sorted cross-reference file (a line already there
// is kept once). 0, or 295 after a failed write (posted).
int xref_add(GlobalCompileState* cs, const char* name, uint32_t file_id, uint32_t line,
             const char* temp_dir);
