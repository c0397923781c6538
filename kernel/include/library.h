// Libraries: index files (".lco") that name, for each source file, the global
// symbols it defines; the active library list of a workspace and the index
// read from it; the library and use statements; the lib command that writes
// index files; and the searches of files along ';'-separated path lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include <cstdio>
#include <string>

#include "conc.h"
#include "rwlock.h"

struct cpd;
struct WorkspaceInfo_struct;
struct GlobalSymbolRecord;
struct ExecContext_struct;
struct ValueDescriptor;
struct LibRebuild;

// One symbol (or structure definition) of the library index.
struct LibraryIndexEntry {
    char name[33];
    char type_name[33]; // structure type of kinds 19 and 23
    int8_t kind;        // 1 bare name, 5, 6, 8, 9, 13, 17, 19, 23, 38, 40 definition
    int32_t line;       // line of the definition, 1 when not given
    int32_t file;       // index into the descriptor's file list
    int8_t typed_returns;
    int8_t keywords;
};
static_assert(sizeof(LibraryIndexEntry) == 80, "LibraryIndexEntry is 80 bytes");

// One distinct file line over all active libraries.
struct LibraryFileEntry {
    char path[1024];
    int64_t mtime;   // 0 when not recorded or not found
    int32_t used;    // a compilation took a symbol from this file
    int32_t library; // position of its library in the active list
};
static_assert(sizeof(LibraryFileEntry) == 1040, "LibraryFileEntry is 1040 bytes");

constexpr int LIBRARY_PATH_SIZE = 1024;
constexpr int LIBRARY_NOT_FOUND = 290;

// The library descriptor of a workspace.
struct pLibd {
    char (*active)[LIBRARY_PATH_SIZE]; // normalised paths of the active index files
    int32_t active_count;
    int32_t active_capacity;
    double set_time; // hundredths since midnight when the list was last set
    LibraryFileEntry* files;
    int32_t file_count;
    int32_t file_capacity;
    LibraryIndexEntry* symbols; // sorted by name, case-insensitive
    int32_t symbol_count;
    int32_t symbol_capacity;
    LibraryIndexEntry* defs; // structure definitions, sorted the same way
    int32_t def_count;
    int32_t def_capacity;
    RWLock_struct lock;
    // While the lib command compiles a source file in this workspace: the
    // temporary library file its symbol lines go to, and the command's flags.
    char* writing_library;
    unsigned writing_flags;
    // What the lib statements of the running program share (lib_command.cpp);
    // null between runs.
    LibRebuild* rebuild;
};

// The workspace's descriptor, made on first use (null when memory runs out).
pLibd* workspace_libraries(WorkspaceInfo_struct* ws);
// Frees a workspace's descriptor with everything it holds, and its
// #includedir directories.
void workspace_libraries_free(WorkspaceInfo_struct* ws);
// Ends what the lib statements of a run share: the indexes they replaced are
// flushed to the disk, their private workspace freed. A run's end calls it
// from the thread that ran it (any_thread false: another thread's statements
// keep theirs); the workspace's end with any_thread true.
void library_rebuild_end(WorkspaceInfo_struct* ws, bool any_thread);

// ---- The active library list.
// Appends the normalised path when the file opens: 0, 290 "Library not
// found" (list unchanged) or 30 when the list cannot grow.
int AddLibToList(pLibd* libd, const char* path);
// Builds the list from a text of library names (up to its end or ";") with
// the user and standard libraries as the switches say, then reloads the
// index. Libraries that are not found are left out silently. The loader's
// result, or 30.
int set_active_libraries(const char* extra_lib_path, const char* lib_dir, int user_switch,
                         int standard_switch, int record_times, const char* source_path,
                         int declare_warn, pLibd* libd, char** cursor);
// set_active_libraries with the workspace's settings.
int load_active_libraries(WorkspaceInfo_struct* ws, pLibd* libd, char** cursor);
// The library statement: the names after the cursor replace the workspace's
// list; without names the list is shown. context and pos are null when the
// compile driver sets the default list (then no initialisation files are
// included). Returns 0 or 1 as statement compilers do, -1 when the
// compilation must stop.
int compile_library_statement(void* context, cpd* cp, WorkspaceInfo_struct* ws, char** cursor,
                              char** pos, int report_missing, uint32_t file_id, uint32_t line);
// use name: a compiled program file as the start of the program.
int compile_use_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
// Whether the code compiled up to pos holds only source markers.
bool only_source_markers(const cpd* cp, const char* pos);
// Compiles one "#include name" statement as a source file would (the
// include handler of the statement loop): 0 done, 1 failed, -1 skipped.
int compile_include_line(void* context, cpd* cp, const char* statement, uint32_t file_id,
                         uint32_t line, char** pos);
// Sets the default list of a compilation (the active list, else "user", else
// "orvik" as the workspace's switches say) and loads its index: 0, or 1.
int compile_load_libraries(cpd* cp);

// ---- The library index.
void library_index_clear(pLibd* libd);
// The entry named like entry->name (first 32 characters, no case), or null.
// With insert, a missing entry is inserted in sorted place (the caller
// guarantees capacity) and an existing one is kept; warn prints the
// "defined in more than one active library" message then.
LibraryIndexEntry* library_index_symbol(int warn, pLibd* libd, const LibraryIndexEntry* entry,
                                        int insert);
// The source file of the structure definition name (no case) among the
// index's definitions, into path: false when none is listed. With mark_used
// the file is marked used, so that the make list records it as it records
// the files of other library symbols.
bool library_definition_file(pLibd* libd, const char* name, bool mark_used, std::string* path);
// Reads one open index file (closing it): 0 at its end, -1 after a syntax
// error or exhausted memory.
int library_index_read_file(FILE* f, int record_times, const char* source_path, const char* log,
                            int warn, pLibd* libd, const char* library_path, int library_number);
// Reloads the index from the active list; libraries that do not open are
// dropped (error 290, posted for cp when given). 0, or 1 when one could not
// be read.
int library_index_load(cpd* cp, int record_times, const char* source_path, int warn, pLibd* libd,
                       uint32_t file_id, uint32_t line);
// While one lives on a thread, the index reads of that thread print no syntax
// errors: a copy of the index loaded again for the editor or the IDE's lists
// does not report what the load of the compilation has reported already.
struct LibraryIndexQuiet {
    LibraryIndexQuiet();
    ~LibraryIndexQuiet();
    LibraryIndexQuiet(const LibraryIndexQuiet&) = delete;
    LibraryIndexQuiet& operator=(const LibraryIndexQuiet&) = delete;
};
// library_index_load for a caller that holds the descriptor's lock for writing.
int library_index_reload(cpd* cp, int record_times, const char* source_path, int warn, pLibd* libd,
                         uint32_t file_id, uint32_t line);
// The library fallback of the expression compiler, for a global record just
// made for a name nothing defines yet: when the active libraries list the
// name, the record takes the listed kind (a bare name becomes a procedure),
// its keyword and typed-return marks and, for a structure, its definition,
// and the defining file is queued for compilation. 1 when listed, 0 when not
// (the record is untouched), -1 after a posted error (507 for a structure
// type that is not defined, or the queue could not grow).
int library_fallback_symbol(cpd* cp, GlobalSymbolRecord* rec, const char* name, uint32_t file_id,
                            uint32_t line);

// ---- Writing index files and the make list.
// One symbol line of the library being written for cp: 0, or 1 after a
// posted error. flags bit 5 selects bare names; for a procedure the two
// marks below add its flags.
constexpr unsigned LIB_ENTRY_TYPED_RETURNS = 0x100;
constexpr unsigned LIB_ENTRY_KEYWORDS = 0x200;
int write_library_entry(cpd* cp, unsigned flags, const char* name, int kind, const char* type_name,
                        uint32_t file_id, uint32_t line);
// The make list: a file made once per workspace (mode 0600, a name chosen by
// mkstemp in the temporary directory, kept in the record and removed with the
// workspace), written after and read before each compilation.
void used_files_list_create(WorkspaceInfo_struct* ws);
void used_files_list_write(WorkspaceInfo_struct* ws);
void used_files_list_check(cpd* cp);

// ---- The lib command. compile_lib emits the library name, the optional
// source file, LIB and the flags word; op_lib runs it with the arguments on
// the operand stack above the running frame and returns the new stack top
// (the arguments popped), or a negative result after raising an error.
int compile_lib(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
int compile_lib_flags(cpd* cp, char** cursor, unsigned* flags, uint32_t file_id, uint32_t line);
void print_lib_switches(int show_type, unsigned flags);
int op_lib(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
           tbbAddressHash* hash, const char** pc, uint32_t top);

// ---- Paths and file search.
// The name as given, then by its base name in each element of list: the
// file's modification time and the name replaced by its normalised path, or
// 0 when no regular file is found. Names up to 1023 characters.
int64_t find_file_on_path(const char* list, char* name);
// Only by base name, along the workspace's effective source path.
int64_t find_file_in_source_path(WorkspaceInfo_struct* ws, char* name);
int64_t find_file_in_path_list(const char* list, char* name);
// The next element of list (runs of ";" skipped) with "/" and the base name
// that path held: the rest after it (possibly empty), or null (path emptied)
// when no element is left.
const char* path_list_next(char* path, const char* list);
bool has_slash(const char* text);
const char* path_base_name(const char* path);

// A new list with directory (normalised against base, one trailing '/'
// dropped) in front of list, or null when the list holds it already (in any
// case) or memory runs out; the caller frees the old list.
char* path_list_prepend(const char* list, const char* directory, const char* base);
// #includedir: the directory goes in front of the workspace's added
// directories and of its effective source path. 1 when either changed.
int source_path_add_directory(WorkspaceInfo_struct* ws, const char* directory, const char* base);
// The effective source path: the added directories, then the configured
// `src_path` with relative elements taken against the home directory and
// wildcard elements expanded. 0, or 30.
int rebuild_source_path(WorkspaceInfo_struct* ws);
// The effective extra library path from the configured `extra_lib_path`.
int rebuild_extra_library_path(WorkspaceInfo_struct* ws);
// An element of a configured path list with a leading "~" (alone or before
// "/") standing for $HOME, so that one configuration serves every user;
// other elements, and all when $HOME is unset or empty, come back as they are.
std::string home_expanded_element(const std::string& element);
// Wildcard expansion: every element with '*' is replaced by the directories
// below root whose path matches it ('*' matches within one path component);
// an element matching nothing disappears. 0, 1 (a bad pattern), 2 or 3 (a
// directory too deep, or one that could not be read).
int expand_path_list_patterns(const char* root, std::string* list);
int expand_path_pattern(const char* root, const char* expression, std::string* result);
// resetsourcepaths: drops the #includedir directories and rebuilds the
// effective source path; the stack top as it was, or the raised error 30.
int intrinsic_resetsourcepaths(WorkspaceInfo_struct* ws, ValueDescriptor* stack,
                               tbbAddressHash* hash, int top);
