// Services of the system and shell statements and of the name lists: a global
// symbol's name by its record offset, name comparisons, the run-time steps of
// `system` (end the run with an exit code) and of `dos`/`ed` (run a shell
// command or an editor).
#pragma once

#include <cstdint>
#include <string>

#include "exec_context.h"
#include "value.h"

// Copies the name of the global whose record has that offset into buffer
// (33 bytes); leaves the buffer as it was when no global has it.
void global_name_by_offset(WorkspaceInfo* ws, uint64_t record_offset, char* buffer);
// The byte-wise order of key and the name at the start of a name-list entry.
int compare_name_entry(const char* key, const void* entry);
// 1 when a and b are equal ignoring the case of A-Z, else 0.
int names_equal_nocase(const char* a, const char* b);

// The exit code of `system x`: x truncated toward zero, INT32_MIN for NaN and
// for values outside the 32-bit range.
int32_t system_exit_code(double x);
// SYSTEM: takes the optional code above the frame's base, frees the
// statement's temporaries, resets the workspace as `new` does and records
// the exit request. Returns the new stack top 0; the executer ends the run.
int op_system(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
              const CallFrame* frame, int top);

// The text of a dos, ed or exec operand: a STRING's text, or the first
// element of a SCALAR or MAT read as up to 8 characters. 0; 1 for a STRING
// longer than max_length; 2 for a type that carries no text.
int command_operand_text(const ValueDescriptor* v, size_t max_length, std::string* out);
// Looks name up in the directories of PATH; the executable's path in out
// (1024 bytes), or null.
char* find_on_path(const char* name, char* out);
// The program to run for name: name itself when it holds a '/' and is a
// regular file with an execute bit, else its path on PATH (in out, 1024
// bytes); null when neither.
const char* resolve_program(const char* name, char* out);
// Runs command through the workspace's shell (`unix_shell`, else SHELL) and
// waits; an empty command starts the shell interactively. Problems are
// reported as messages; the program goes on.
void run_shell_command(WorkspaceInfo* ws, ExecContext* ctx, const char* command);
// DOS and EDEX: the optional text operand, then the mode word at *code
// (0 interactive shell, 1 shell command, 2 edit a file, 3 set the editor,
// 4 show the editor). Returns the new stack top or a negative error.
int op_edex(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
            const CallFrame* frame, const char** code, int top);
