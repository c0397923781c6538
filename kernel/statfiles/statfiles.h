// Statistics-package files (SAS, Stata, SPSS) through the platform's
// rs_orvik_ layer: __rsheaders, __rsreadm and __rsreadsa read a file in one
// call; __rsopen keeps its columns and value labels in a handle slot of
// kind 4 for __rslookupf, __rslookupindicesf, getnamef and close.
#pragma once

#include "exec_context.h"
#include "files.h"
#include "value.h"
#include "workspace.h"

// getnamef on a kind-4 handle: the column names as an n x 1 STRARRAY (or
// the empty string array) in v. 0, 80, 85, or -1 when memory for the empty
// result cannot be had.
int statfile_column_names(WorkspaceInfo* ws, ValueDescriptor* v);

int intrinsic_rsopen(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
int intrinsic_rsheaders(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top);
// __rsreadm and __rsreadsa: the opcode chooses numbers or texts.
int intrinsic_rsread(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top, int opcode);
// __rsreadms: number and text columns in one pass, as two results.
int intrinsic_rsreadms(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);
int intrinsic_rslookupf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top);
int intrinsic_rslookupindicesf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* holder, int top);
