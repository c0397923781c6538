// The handlers of the files area: the load statements and dataload, the save
// statement and datasave, asciiload, the output and comlog statements, the user messages of
// the error channel.
#pragma once

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// Load statements; after the opcode the code holds a flag word (0: the path
// form) and, for an item, the text flag (1: a text file of numbers).
int op_load(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
            const char** pc, int top);
int op_loadm(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             const char** pc, int top);
int op_loadarray(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                 tbbAddressHash* holder, const char** pc, int top);
int op_loads(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             const char** pc, int top);
int op_loadf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             const char** pc, int top);
int op_loadp(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             const char** pc, int top);
int op_loadk(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             const char** pc, int top);
// The common handler of the load statements for a requested kind (5, 6, 8,
// 9, 13 or 17).
int load_symbol_value(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top, const char** pc, int kind);
int intrinsic_dataload(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);

// The save statement: flag word, format level, then for an item the operand
// kind and, 8-byte aligned, the variable's offset.
int op_save(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
            const char** pc, int top);
int intrinsic_datasave(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);

// errorlog, errorlogat (with the statement's file and line), warninglog and
// warninglogat: one string argument, posted in pieces of 2045 characters.
int intrinsic_errorlog(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);
int intrinsic_errorlogat(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top);
int intrinsic_warninglog(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top);
int intrinsic_warninglogat(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* holder, int top);

// The output statement (subcommands 1 OFF, 2 ON, 3 RESET, 4 show, 5 FILE =
// with the name operand after it) and the comlog statement (the same
// subcommands for the command log).
int op_output(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              const char** pc, int top);
int op_comlog(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              const char** pc, int top);
