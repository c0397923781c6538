// The sparse-matrix services that the engine core calls on SPARSEMAT values.
// A SPARSEMAT slot holds a sparseMatrix handle in its data word, or, with the
// empty-matrix flag, a plain block of word-count x 8 bytes.
#pragma once

#include <cstdint>

#include "conc.h"
#include "sparse_api.h"
#include "value.h"
#include "workspace.h"

// 1 when there is no data; else frees it (plain free for an empty-flagged value,
// else the sparse library's destroy) and returns 0, or 1 when the destroy fails.
// The slot's fields are left as they are.
int sparse_value_free(ValueDescriptor* v);
// As sparse_value_free during stack unwinding: the address is recorded in the
// freed-address table *table, and nothing is freed (result 1) when it was
// recorded already. holder is the run's table holder: when it holds this
// table, the table is shared with other unwindings.
int sparse_value_free_tracked(WorkspaceInfo* ws, tbbAddressHash* holder, tbbAddressHash* table,
                              ValueDescriptor* v);
// Gives the slot its own deep copy and clears its not-owned flags; 0, or 1 when
// there is no data, the record has no row table or memory runs out (the slot
// is then unchanged).
int sparse_value_copy(ValueDescriptor* v);
// Releases a sparse value's data when the value owns it, then marks the
// value as owning none; a value that owns nothing is left as it is.
void value_release_data(ValueDescriptor* v);
// Storage estimate of a sparse value in bytes: 0 when flagged empty, 100
// without a row table, else 132 plus 40 (real) or 48 (complex) per row and 16
// or 24 per stored entry.
int64_t sparse_value_size(const ValueDescriptor* v);
// Sparse-library status to engine error number (declared with the library).
int sparse_status_to_error(int status);
// Ends the construction of a matrix the engine made: a complex matrix that
// received no entry (a read of unstored positions, a difference of equals,
// the transpose of an empty matrix) is still new, which the library's
// complex end refuses, so it is opened first; a real one may end new. A
// library status.
int sparse_end_result(sparseMatrix* A);
// The stored entries of A (sp_get_nonzeros_complex when complex, else
// sp_get_nonzeros_real) into the caller's lists of n entries; a matrix that
// stores none gives 0 at once, as its lists may be empty vectors, whose
// arrays can be null, which the library refuses.
int sparse_entries(const sparseMatrix* A, bool complex, int base, uint64_t n, double* values,
                   double* rows, double* cols);
