// Values between a host and a workspace: argument lists of typed entries,
// the four transfer records of single values with their builders, storing
// and reading globals by name, procedure calls with argument lists, and the
// host allocation and transposition helpers.
//
// Every record says whether it owns its data block. Forms named Put, Move,
// Take or Assign hand the block over (the giver is consumed or emptied);
// forms named Copy or Get leave each side with a block of its own. Complex
// values travel in split storage: all real parts, then all imaginary parts.
// Failures store their engine error number for the calling thread
// (get_thread_error) and return null, -1 or the number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "executer.h" // ArgEntry_s, which the executer's argument pushes read

struct WorkspaceHandle_struct;
struct ProgramHandle_struct;
struct ValueDescriptor;

// An ordered list of entries; allocated zeroed.
struct ArgList_s {
    int32_t count;
    ArgEntry_s* entries; // null while the list never held an entry
};

struct ArgMatrix_s {
    double* data; // row-major
    uint64_t rows;
    uint64_t cols;
    uint32_t complex;
    uint32_t freeable; // the record owns data
};
static_assert(sizeof(ArgMatrix_s) == 32, "a matrix record is 32 bytes");

// data: the dimension sizes as doubles, slowest first, then the elements.
struct ArgArray_s {
    double* data;
    uint64_t dims;
    uint64_t elements;
    uint32_t complex;
    uint32_t freeable;
};

struct ArgString_s {
    char* data;
    uint64_t length; // bytes including the NUL
    uint32_t freeable;
};

// data: rows x cols StringArrayEntry records, then the packed texts.
struct ArgStringArray_s {
    void* data;
    uint64_t rows;
    uint64_t cols;
    uint64_t words;  // 8-byte words of the whole block
    uint64_t header; // bytes of the offset table: rows x cols x 16
    uint32_t freeable;
};

struct MatrixInfo_s {
    uint64_t rows;
    uint64_t cols;
    uint32_t complex;
    double* data;
};

extern "C" {
// ---- Argument lists. Positions are 1-based.
ArgList_s* ORVIK_CreateArgList();
void ORVIK_FreeArgList(ArgList_s* list);
int ORVIK_InsertArg(ArgList_s* list, int position);
int ORVIK_DeleteArg(ArgList_s* list, int position);
int ORVIK_GetArgType(ArgList_s* list, int position);
int ORVIK_MoveArg(ArgList_s* dst, int dpos, ArgList_s* src, int spos);
int ORVIK_CopyArg(ArgList_s* dst, int dpos, ArgList_s* src, int spos);

int ORVIK_PutScalarArg(ArgList_s* list, double value, int position);
int ORVIK_PutMatrixArg(ArgList_s* list, ArgMatrix_s* m, int position);
int ORVIK_PutMatrixArgCopy(ArgList_s* list, const ArgMatrix_s* m, int position);
int ORVIK_PutArrayArg(ArgList_s* list, ArgArray_s* a, int position);
int ORVIK_PutArrayArgCopy(ArgList_s* list, const ArgArray_s* a, int position);
int ORVIK_PutStringArg(ArgList_s* list, ArgString_s* s, int position);
int ORVIK_PutStringArgCopy(ArgList_s* list, const ArgString_s* s, int position);
int ORVIK_PutStringArrayArg(ArgList_s* list, ArgStringArray_s* sa, int position);
int ORVIK_PutStringArrayArgCopy(ArgList_s* list, const ArgStringArray_s* sa, int position);

ArgMatrix_s* ORVIK_TakeMatrixArg(ArgList_s* list, int position);
ArgMatrix_s* ORVIK_GetMatrixArg(ArgList_s* list, int position);
ArgArray_s* ORVIK_TakeArrayArg(ArgList_s* list, int position);
ArgArray_s* ORVIK_GetArrayArg(ArgList_s* list, int position);
ArgString_s* ORVIK_TakeStringArg(ArgList_s* list, int position);
ArgString_s* ORVIK_GetStringArg(ArgList_s* list, int position);
ArgStringArray_s* ORVIK_TakeStringArrayArg(ArgList_s* list, int position);
ArgStringArray_s* ORVIK_GetStringArrayArg(ArgList_s* list, int position);

// ---- Transfer records.
ArgMatrix_s* ORVIK_MakeMatrix(uint64_t rows, uint64_t cols, const double* data);
ArgMatrix_s* ORVIK_MakeComplexMatrix(uint64_t rows, uint64_t cols, const double* real,
                                     const double* imag);
ArgMatrix_s* ORVIK_WrapMatrix(uint64_t rows, uint64_t cols, double* data);
ArgMatrix_s* ORVIK_WrapComplexMatrix(uint64_t rows, uint64_t cols, double* data);
ArgArray_s* ORVIK_MakeArray(uint64_t dims, const double* sizes, const double* data);
ArgArray_s* ORVIK_MakeComplexArray(uint64_t dims, const double* sizes, const double* real,
                                   const double* imag);
ArgArray_s* ORVIK_WrapArray(uint64_t dims, double* data);
ArgArray_s* ORVIK_WrapComplexArray(uint64_t dims, double* data);
ArgString_s* ORVIK_MakeStringN(const char* text, uint64_t length);
ArgString_s* ORVIK_MakeString(const char* text);
ArgString_s* ORVIK_WrapStringN(char* text, uint64_t length);
ArgString_s* ORVIK_WrapString(char* text);
ArgStringArray_s* ORVIK_MakeStringArray(uint64_t rows, uint64_t cols, const char** texts);
ArgStringArray_s* ORVIK_MakeStringArrayN(uint64_t rows, uint64_t cols, const char** texts,
                                         const uint64_t* sizes);
void ORVIK_FreeMatrix(ArgMatrix_s* m);
void ORVIK_FreeArray(ArgArray_s* a);
void ORVIK_FreeString(ArgString_s* s);
void ORVIK_FreeStringArray(ArgStringArray_s* sa);

// The text of engine error number (0-744) into dst, which holds 120 bytes.
char* copy_error_text(char* dst, int number);

// ---- Globals by name (names of at most 32 characters, any case).
int ORVIK_MoveMatrixToGlobal(WorkspaceHandle_struct* wh, ArgMatrix_s* m, const char* name);
int ORVIK_CopyMatrixToGlobal(WorkspaceHandle_struct* wh, ArgMatrix_s* m, const char* name);
int ORVIK_MoveArrayToGlobal(WorkspaceHandle_struct* wh, ArgArray_s* a, const char* name);
int ORVIK_CopyArrayToGlobal(WorkspaceHandle_struct* wh, ArgArray_s* a, const char* name);
int ORVIK_MoveStringArrayToGlobal(WorkspaceHandle_struct* wh, ArgStringArray_s* sa,
                                  const char* name);
int ORVIK_CopyStringArrayToGlobal(WorkspaceHandle_struct* wh, ArgStringArray_s* sa,
                                  const char* name);
int ORVIK_MoveStringToGlobal(WorkspaceHandle_struct* wh, ArgString_s* s, const char* name);
int ORVIK_CopyStringToGlobal(WorkspaceHandle_struct* wh, ArgString_s* s, const char* name);
// The workspace takes over data, a heap block the host must not touch again;
// a store refused before the assignment (any error but 481) leaves it to the
// host.
int ORVIK_AssignFreeableMatrix(WorkspaceHandle_struct* wh, uint64_t rows, uint64_t cols,
                               uint32_t complex, double* data, const char* name);
int ORVIK_AssignFreeableArray(WorkspaceHandle_struct* wh, uint64_t dims, uint32_t complex,
                              double* data, const char* name);
int ORVIK_PutDouble(WorkspaceHandle_struct* wh, const char* name, double value);

int ORVIK_GetSymbolType(WorkspaceHandle_struct* wh, const char* name);
int ORVIK_GetDouble(WorkspaceHandle_struct* wh, double* out, const char* name);
int ORVIK_GetMatrixInfo(WorkspaceHandle_struct* wh, MatrixInfo_s* out, const char* name);
ArgMatrix_s* ORVIK_GetMatrix(WorkspaceHandle_struct* wh, const char* name);
ArgMatrix_s* ORVIK_GetMatrixAndClear(WorkspaceHandle_struct* wh, const char* name);
ArgArray_s* ORVIK_GetArray(WorkspaceHandle_struct* wh, const char* name);
ArgArray_s* ORVIK_GetArrayAndClear(WorkspaceHandle_struct* wh, const char* name);
ArgString_s* ORVIK_GetString(WorkspaceHandle_struct* wh, const char* name);
ArgStringArray_s* ORVIK_GetStringArray(WorkspaceHandle_struct* wh, const char* name);
int ORVIK_CopyGlobal(WorkspaceHandle_struct* dst, const char* dname, WorkspaceHandle_struct* src,
                     const char* sname);

// ---- Procedure calls and expression results. The returned list is the
// host's (ORVIK_FreeArgList). A call holds the program's lock and, unless the
// program runs read-only, its workspace's write lock. ORVIK_CallProcFreeArgs
// frees the argument list once the procedure ran, whatever the outcome; a
// call refused before it ran leaves the list to the host.
ArgList_s* ORVIK_CallProc(ProgramHandle_struct* ph, const char* name, ArgList_s* args);
ArgList_s* ORVIK_CallProcFreeArgs(ProgramHandle_struct* ph, const char* name, ArgList_s* args);
ArgList_s* ORVIK_ExecuteExpression(ProgramHandle_struct* ph);
// The call of code that runs on the engine's thread inside a program run
// (a foreign function called by the run): the procedure whose global record
// lies at offset is called in the run's own context above its operands, the
// running procedure's extra arguments forwarded after the entries when
// forward is set. The list is freed once the procedure ran; a call refused
// before it leaves the list to the caller: 493 outside a run, 25 for an
// offset that names no global, 171 for a global that is no procedure, 537,
// 30. A run that ended is 493, 530, 540 or 539 as for ORVIK_CallProc.
ArgList_s* CallProc(uint64_t offset, ArgList_s* args, int32_t forward);
// Entries for n engine values; 0 or 30.
int GetReturns(ArgList_s* list, ValueDescriptor* values, uint32_t n);

// ---- Host memory the engine may take over or hand back.
void* engine_malloc(size_t n);
void* engine_realloc(void* p, size_t n);
void engine_free(void* p);
ArgMatrix_s* alloc_arg_matrix();
void* alloc_block24();
void* alloc_block48();
}

// Row-major transposes into a separate destination (rows x cols source).
void transpose_pairs(const void* src, int64_t rows, int64_t cols, void* dst);
void transpose_scaled(const double* src, int64_t rows, int64_t cols, double* dst, double factor);
void transpose_with_max(const double* src, int64_t rows, int64_t cols, double* dst, double* max);

// The storing routines behind the locked operations; the caller holds the
// workspace's write lock. copy 0 hands the record's block over and frees
// the record shell.
int MatrixToGlobal(WorkspaceHandle_struct* wh, ArgMatrix_s* m, const char* name, uint32_t copy);
int ArrayToGlobal(WorkspaceHandle_struct* wh, ArgArray_s* a, const char* name, uint32_t copy);
int StringToGlobal(WorkspaceHandle_struct* wh, ArgString_s* s, const char* name, uint32_t copy);
int StringArrayToGlobal(WorkspaceHandle_struct* wh, ArgStringArray_s* sa, const char* name,
                        uint32_t copy);
