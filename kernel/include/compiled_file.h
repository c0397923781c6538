// Compiled program files (".ocg"): a program's code words together with the
// workspace it needs (global names, records and values, structure
// definitions, the source file names its file markers refer to). The file
// is an image of the engine's own records with every pointer replaced by an
// absolute file offset; see compiled_file.cpp for the layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conc.h"

struct cpd;
struct ExecContext_struct;
struct WorkspaceInfo_struct;
struct ValueDescriptor;

constexpr uint32_t COMPILED_FILE_MAGIC = 0xABCDEF05;
constexpr uint32_t COMPILED_FILE_VERSION = 26;
constexpr uint32_t COMPILED_FILE_OLDEST_VERSION = 15;
constexpr uint32_t COMPILED_FILE_SCRAMBLED = 0xABCD;
constexpr size_t COMPILED_FILE_HEAD = 40;
constexpr size_t COMPILED_FILE_HEADER_END = 128;
constexpr uint32_t COMPILED_FILE_TEXT_MAX = 1024; // a stored name with its NUL

// The header that follows the 40-byte head (bytes 40-127 of the file).
struct CompiledFileHeader {
    uint32_t version;
    uint32_t revision_a;
    uint32_t revision_b;
    uint32_t symbol_count;
    uint32_t name_table;
    uint32_t record_table;
    uint32_t code_size;
    uint32_t code_offset;
    uint32_t reserved1;
    uint32_t scrambled;
    uint32_t struct_count;
    uint32_t struct_table;
    uint32_t source_text;
    uint32_t source_text_size;
    uint32_t reserved2;
    uint32_t byte_sum;
    uint32_t time_written;
    uint32_t workspace_name;
    uint32_t workspace_name_size;
    uint32_t source_list;
    uint64_t reserved3;
};
static_assert(sizeof(CompiledFileHeader) == 88);
static_assert(offsetof(CompiledFileHeader, scrambled) == 76 - 40);
static_assert(offsetof(CompiledFileHeader, byte_sum) == 100 - 40);
static_assert(offsetof(CompiledFileHeader, source_list) == 116 - 40);

// Writes the workspace's globals, values, structure definitions and source
// file names with code_size bytes of code (0: a workspace-only file). The
// source text and workspace name are stored when given. 0, or 10 (cannot
// open), 30 (out of memory), 132 (write failed), posted as run-time errors
// of ctx when it is given.
int write_compiled_file(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, const char* code,
                        uint32_t code_size, const char* path, const char* source_text,
                        const char* workspace_name);

// Reads a compiled program file into the record's workspace and code. The
// file is checked whole before anything is replaced: a file that fails
// leaves the workspace and the code as they were. 0; else the number of the
// error posted (14, 18, 66, 85, 302, 439, 440, 7, 30). Errors are posted at
// ctx's position when ctx is given, else at file_id and line.
int load_compiled_file(cpd* program, ExecContext_struct* ctx, const char* path, uint32_t file_id,
                       uint32_t line);

// Whether loading the file at path now would move or drop what code
// compiled against the workspace names by its place: a global (its record,
// its name, whether it is a procedure, function or keyword) or a structure
// definition (its index, name and members). 1 with the first such name in
// name (COMPILED_MOVED_NAME bytes); 0 when the file keeps them all, and when
// it cannot be read (the load reports that itself).
constexpr size_t COMPILED_MOVED_NAME = 48;
int compiled_file_moves_globals(WorkspaceInfo_struct* ws, const char* path, char* name);

// The same from an image of the whole file held in memory, size bytes long:
// nothing outside them is read, and an image shorter than its header and
// records claim is refused. 0, or 85, 439, 440, 302, 30 or 496 (byte sum
// differs); nothing is posted.
int load_compiled_image(cpd* program, const void* image, size_t size);

// The length that an image's header, sections and value blocks claim, read
// within its first limit bytes (SIZE_MAX: the caller cannot tell and takes
// the image's own word); 0 when they claim more than limit or 4 GiB.
size_t compiled_image_length(const void* image, size_t limit);

// The stored workspace name and source file name (buffer of 1024 bytes, the
// empty text when absent): 0, or 14, 439, 440, 85, 302, 7, or -1 when the
// head cannot be read or is invalid. Nothing is posted.
int compiled_file_workspace_name(const char* path, char* buffer);
int compiled_file_source_name(const char* path, char* buffer);

// ---- The run, compile and saveall statements.
// Statement compilers (text after the keyword): 1, 0 after a posted error,
// -1 when the code could not be emitted.
int compile_run_statement(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                          uint32_t line);
int compile_saveall_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
// Run-time handlers of RUN, COMPILE and SAVEALL; *pc is past the opcode.
// They return the new stack top or a negative result (-1: the run ends).
int op_run(WorkspaceInfo_struct* ws, cpd* program, ExecContext_struct* ctx, ValueDescriptor* stack,
           tbbAddressHash* hash, int top, const char** pc);
int op_compile(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
               tbbAddressHash* hash, int top, const char** pc);
int op_saveall(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
               tbbAddressHash* hash, int top);
// Whether a compiled file at path may not replace the workspace's globals
// now, for code that waits for a run statement of this thread goes on after
// the load (a nested run's caller, or a program that a nested run started):
// a waiting procedure call, whose code the load frees, or a main level
// whose globals the file does not keep at their records. ERR_REDEFINITION
// with that procedure's or global's name in name (COMPILED_MOVED_NAME
// bytes), else 0.
int compiled_load_refused(WorkspaceInfo_struct* ws, const char* path, char* name);
// Whether a run statement of this thread waits for the program it started.
bool run_waiting_on_thread();
// Whether the procedure of the global record at offset record is running in
// a program of this thread whose run statement is compiling or running
// another program now (a definition must not free the code of a call that
// will go on in it).
bool procedure_running_under_run(uint64_t record);
