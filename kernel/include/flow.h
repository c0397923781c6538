// Control flow, procedures, single-line functions and keywords: the
// statement compilers of the block statements, jumps and procedure headers,
// and the executer handlers of branches, counted loops, gosub and stop.
#pragma once

#include <cstdint>

#include "codeword.h"
#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// ---- Statement compilers (results as every statement compiler: 1 compiled,
// 0 an error was posted, -1 a code word could not be emitted).
int compile_if_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
int compile_elseif_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
int compile_else_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
int compile_endif_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
int compile_do_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
int compile_endo_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
int compile_for_statement(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                          uint32_t line);
int compile_endfor_statement(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                             uint32_t line);
int compile_break_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
int compile_continue_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
// The level written in the argument of vfor: "(n)" or "($n)"; 0 after error 8.
int read_vfor_level(cpd* cp, char** cursor, uint32_t file_id, uint32_t line);
// return (opcode RET) and retp (opcode PROCRET), with an optional value list.
int compile_return_statement(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                             uint32_t line);
int compile_pop_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
int compile_stop_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);

// Labels, goto and gosub. A label is defined at the current code position;
// jumps to labels not yet defined wait in the reference list.
int compile_label(cpd* cp, char** cursor, char** pos, const char* name, int xref, uint32_t file_id,
                  uint32_t line);
int compile_goto_ref(cpd* cp, char** cursor, char** pos, int opcode, int xref, uint32_t file_id,
                     uint32_t line);
// loopnextindex label, index, arguments: steps the index vector through the
// arguments' shape and jumps to the label while it has not run out.
int compile_loopnextindex(cpd* cp, char** cursor, char** pos, int opcode, int xref,
                          uint32_t file_id, uint32_t line);
// The label tables of a statement that jumps: allocated, with room for one
// more label and reference. 0 (with the failure flag set) when not.
int label_tables_ready(cpd* cp);
// Fills the 8-byte jump slot with the distance to the label, or leaves it
// waiting for the label's definition. file_id and line are the jump's.
void resolve_label_slot(cpd* cp, const char* name, char* slot, uint32_t file_id, uint32_t line);
// The cross-reference line of a jump to a label, when symbols are traced.
void label_cross_reference(cpd* cp, int xref, const char* name, uint32_t file_id, uint32_t line);

// Procedure headers (proc, opcode CALLPROC; keyword, opcode CALLKEY), their
// end and single-line function definitions.
int compile_proc_header(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                        uint32_t line);
int compile_endp(cpd* cp, char** pos, uint32_t file_id, uint32_t line);
int compile_fn_statement(cpd* cp, char** cursor, uint32_t file_id, uint32_t line);
// Starts the return signature of a procedure: no retp list recorded yet.
void return_signature_reset(cpd* cp);

// One symbol line of a library index file, without its line feed, into out
// (size bytes): four blanks, then in the strong form the name padded to 32
// columns, " : ", the kind text and " : " with the line (and, for a
// procedure, " : typed_returns" and " : keywords" as the marks say); in the
// weak form (flags bit 5) the bare name. Kind 40 is a structure
// definition; kinds 19 and 23 name their structure type in type_name.
// Returns the length of the line.
constexpr uint32_t LIBRARY_ENTRY_WEAK = 0x20;
constexpr uint32_t LIBRARY_ENTRY_TYPED_RETURNS = 1;
constexpr uint32_t LIBRARY_ENTRY_KEYWORDS = 2;
uint32_t library_writing_flags(const cpd* cp);
size_t library_entry_line(char* out, size_t size, uint32_t flags, const char* name, uint32_t kind,
                          const char* type_name, uint32_t line, uint32_t marks);
// Appends that line and a line feed to the library index file at path:
// 0, or 1 after error 294, 295 or 126 was posted.
int append_library_entry(cpd* cp, const char* path, uint32_t flags, const char* name, uint32_t kind,
                         const char* type_name, uint32_t line, uint32_t marks, uint32_t file_id);

// A statement that calls the keyword of the global record at offset record.
int compile_keyword_call(cpd* cp, char** cursor, char** pos, int64_t record, uint32_t file_id,
                         uint32_t line);
// Drops a procedure whose endp never came (the end of a text): its body,
// tables and the program's code buffer come back. Posts the open-procedure
// report when `report` is set.
void abandon_procedure(cpd* cp, int report);
// Frees the procedure compilation state a record may still hold.
void procedure_state_free(cpd* cp);

// Keyword-argument binding: the argument list of a call of a procedure whose
// last parameters have defaults, rewritten into parameter order. Results: 1
// (*text is the new list, or null; *end is behind the call's ")"), 0 (an
// error was posted and counted), -1 (compile the list as written).
int bind_keyword_arguments(cpd* cp, uint32_t file_id, uint32_t line, const char* cursor,
                           const void* block, uint32_t type_word, uint64_t block_length,
                           char** text, const char** end);

// The argument list at *cursor (on its "(") of a call of the procedure at
// record, bound to its keyword parameters and compiled: 1 (the cursor is
// behind the call), 0 (an error was posted), -1 (a code word was not
// emitted) or 2 (the list is to be compiled as written).
int compile_bound_arguments(cpd* cp, int64_t record, char** cursor, char** pos, uint32_t in_proc,
                            uint32_t file_id, uint32_t line);

// The argument list at *cursor of a call of a procedure not compiled yet,
// bound to the keyword defaults read from the procedure's source header.
// Results as compile_bound_arguments.
int scan_keyword_defaults(cpd* cp, const char* name, uint32_t type_word, char** cursor, char** pos,
                          uint32_t in_proc, uint32_t file_id, uint32_t line);

// What the source of a procedure not compiled yet says of the values it
// returns: entries {19, definition} for a structure, {6, -1} for a matrix,
// {-1, -1} for an unknown structure type. A type the workspace does not know
// yet is loaded from the active libraries when cp is given. The count of
// entries (at most 64), 0 when the source gives no types.
struct ReturnTypeEntry {
    int32_t type;
    int32_t definition;
};
int scan_return_types(WorkspaceInfo* ws, const char* path, const char* name,
                      ReturnTypeEntry* entries, cpd* cp = nullptr);
// Gives the recorded assignment targets of a call of name, a procedure the
// library index lists but that is not compiled yet, the structure types its
// source declares.
void apply_scanned_return_types(cpd* cp, const char* name);

// ---- Executer handlers. Branches and loops move the code position
// themselves; they return the new stack top or a negative value.
int branch_if(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
              const CallFrame* frame, const char** code, int top);
int branch_while(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                 const CallFrame* frame, const char** code, int top);
int branch_until(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                 const CallFrame* frame, const char** code, int top);
int op_gosub(WorkspaceInfo* ws, ExecContext* ctx, const char** code);
int op_return(WorkspaceInfo* ws, ExecContext* ctx, const char** code);
int op_stop(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
            const char** code, int top);
// A loop operand's value: a scalar's inline double, else the first data
// word; data the slot owns is released.
double for_loop_operand(WorkspaceInfo* ws, ValueDescriptor* v);
int op_iterinit(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                int top, const char** code);
const char* op_iterate(ExecContext* ctx, const char* code);
const char* op_enditer(ExecContext* ctx, const char* code);
const char* op_iterbreak(ExecContext* ctx, const char* code);
int op_iterval(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
               const char** code, int top);
// Frees the loop tables a finished run leaves in its context.
void release_loop_tables(ExecContext* ctx);
