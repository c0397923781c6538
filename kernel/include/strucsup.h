// Structure definitions and structure values.
#pragma once

#include "conc.h"
#include "value.h"
#include "workspace.h"

// 1 when the value has no data, else 0 after freeing every member and the slot array.
int struct_value_free(WorkspaceInfo* ws, ValueDescriptor* v);
// struct_value_free for stack unwinding: every block goes through the
// freed-address table; nothing when the slot array was freed already.
int struct_value_free_tracked(WorkspaceInfo* ws, tbbAddressHash* holder, tbbAddressHash* table,
                              ValueDescriptor* v);
