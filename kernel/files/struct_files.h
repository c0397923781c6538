// Structure files (".fsr"): one structure value with the writing workspace's
// whole definition table, so that a reader can check that its own definition
// of the type has the same shape before it trusts the data. The file name
// rule and the reader and writer that loadstruct and savestruct share.
#pragma once

#include <string>

#include "conc.h"
#include "exec_context.h"
#include "strucsup.h"
#include "value.h"
#include "workspace.h"

// The file name held by v: a STRING, or with allow_array the first element of
// a STRARRAY. ".fsr" is appended unless the text from its last '.' on is
// exactly ".fsr". 0, 165 (another type), 277 (empty) or 13 (too long).
int struct_file_name(const ValueDescriptor* v, bool allow_array, std::string* path);

// Writes value (a structure of the workspace's working table, left as it
// is) to path: 0, 1 when the file cannot be created, 132 when a write fails,
// 30 when memory runs out.
int struct_file_write(WorkspaceInfo* ws, const ValueDescriptor* value, const char* path);

// Reads path into out as an owned structure of the workspace's type def_index:
// 0 read; 1 not read (no such file, another kind or byte order, a short or
// damaged file, a stored type of another shape), out untouched; 30 when
// memory runs out reading the stored definitions.
int struct_file_read(WorkspaceInfo* ws, const char* path, int def_index, ValueDescriptor* out);

int intrinsic_loadstruct(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top);
int intrinsic_savestruct(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top);
