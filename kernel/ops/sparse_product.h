// The matrix product "*" when the left operand is sparse, or a dense matrix
// of more than one element meets a sparse right operand.
#pragma once

#include "value.h"
#include "workspace.h"

// The product into the left slot, the right consumed: 0, or an engine error
// with both slots unchanged.
int sparse_matrix_product(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
