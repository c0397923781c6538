// The sparse-matrix services that the engine core calls on SPARSEMAT values.
#pragma once

#include <cstdint>

#include "conc.h"
#include "value.h"
#include "workspace.h"

// 1 when there is no data; else frees it (plain free for an empty-flagged value,
// else the sparse library's destroy) and returns 0 or the destroy's failure.
int sparse_value_free(ValueDescriptor* v);
// As sparse_value_free, through the freed-address table of stack unwinding;
// nothing when the data was freed already.
int sparse_value_free_tracked(WorkspaceInfo* ws, tbbAddressHash* holder, tbbAddressHash* table,
                              ValueDescriptor* v);
// Gives the slot its own deep copy; 0, or 1 when there is no data or memory runs out.
int sparse_value_copy(ValueDescriptor* v);
// Storage estimate of a sparse value in bytes.
int64_t sparse_value_size(const ValueDescriptor* v);
// Sparse-library status to engine error number.
int sparse_status_to_error(int status);
