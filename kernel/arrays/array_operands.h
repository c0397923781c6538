// Readers of the small operands that the array operations share: index and
// orders vectors, scalar arguments such as a dimension, the step of an index
// vector to the next element in storage order, and the variable that an
// assignment-target operand names.
#pragma once

#include <cstdint>

#include "exec_context.h"
#include "globals.h"
#include "value.h"
#include "workspace.h"

namespace ndarray_detail {

// The entries of an index or orders vector: a SCALAR's inline word, or the
// one column of a MAT.
struct IndexVector {
    double* values = nullptr;
    int64_t n = 0;
};

// Reads v as an index or orders vector. 0, or 105 (an assignment target,
// when refuse_target), 71 (neither a SCALAR nor a MAT), 167 (a MAT of more
// than one column).
int read_index_vector(ValueDescriptor* v, bool refuse_target, IndexVector* out);

// A SCALAR, or a 1 x 1 MAT's first element. 0, or 105 (a MAT assignment
// target, when refuse_target), 41 (a MAT of another shape), 71 (any other
// type).
int read_scalar_argument(const ValueDescriptor* v, bool refuse_target, double* out);

// Steps idx (n entries) to the next element in storage order, the last index
// fastest: true when it stepped; false when the carry passed the first index
// (idx is then all ones) or met an index that equals no order (a NaN).
bool step_next_index(double* idx, const double* orders, int64_t n);

// The variable that an assignment-target operand names: a local (LMAT or
// LARRAY) at the running frame's base plus its rows word, or the value of
// the global record at the byte offset in its rows word (*record set).
// Null when the operand names neither.
ValueDescriptor* target_variable(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                 const ValueDescriptor* target, bool* local,
                                 GlobalSymbolRecord** record);

// The index end signal: the missing value with code 1 as a SCALAR.
void set_end_signal(ValueDescriptor* v);

} // namespace ndarray_detail
