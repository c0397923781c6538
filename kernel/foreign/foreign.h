// Foreign function calls: the `dlibrary` and `dllcall` statements, their
// compiled forms and their run-time handlers.
#pragma once

#include <cstdint>

#include "codeword.h"
#include "exec_context.h"
#include "value.h"

constexpr int DLLCALL_MAX_ARRAY_ARGUMENTS = 1000;

// dlibrary modes (the third code word of the statement).
enum DlibraryMode : uint32_t {
    DLIBRARY_REPLACE = 0,
    DLIBRARY_LIST = 1,
    DLIBRARY_ADD = 2,
    DLIBRARY_CLOSE = 3,
};

// The statement compilers: cursor is the text after the keyword; 1 when
// compiled, else 0 after a posted error or -1 when the program buffer failed.
int compile_dlibrary(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
int compile_dllcall(cpd* cp, char** cursor, char** pos, int in_proc, uint32_t file_id,
                    uint32_t line);

// The run-time handlers; cursor is the code position after the opcode.
int op_dlibrary(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top,
                const char** cursor);
int op_dllcall(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top,
               const char** cursor);

// Empties the call-site cache under the dynamic-library mutex, so that every
// `dllcall` site resolves its function again: run by `new`.
void dll_cache_forget();
