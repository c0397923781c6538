// Variables by name: varget, varput (globals) and vargetl, varputl (locals of
// the running procedure). Each replaces its arguments by its result slot.
#pragma once

#include "exec_context.h"
#include "value.h"

// varget(name): the global's value ("&name" its record offset).
int intrinsic_varget(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
// varput(value, name): 1 once assigned, 0 when the symbol table is full.
int intrinsic_varput(ExecContext* ctx, WorkspaceInfo* ws, ValueDescriptor* stack,
                     tbbAddressHash* holder, const FrameBounds* fb, int top);
// vargetl(name): the running procedure's local.
int intrinsic_vargetl(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
// varputl(value, name): 1; a name that is no local changes nothing.
int intrinsic_varputl(ExecContext* ctx, WorkspaceInfo* ws, ValueDescriptor* stack,
                      tbbAddressHash* holder, const FrameBounds* fb, int top);
