// The sparse factorisation and solve intrinsics: splu, spldl and spchol (LU
// through SuperLU, the own LDL' and Cholesky). Handlers take (workspace,
// execution context, operand stack, freed-address table holder, top index);
// the argument is the top slot and receives the first result, the slot above
// the second. They return the new top, or the negative result of raise_error.
#pragma once

#include <cstdint>

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

#define ORVIK_SPARSE_FACTOR_HANDLER(name)                                                          \
    int name(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,  \
             int top)

ORVIK_SPARSE_FACTOR_HANDLER(intrinsic_splu);
ORVIK_SPARSE_FACTOR_HANDLER(intrinsic_spldl);
ORVIK_SPARSE_FACTOR_HANDLER(intrinsic_spchol);

#undef ORVIK_SPARSE_FACTOR_HANDLER

// With trapping on, slot becomes the 1 x 1 sparse matrix holding the missing
// value with code (its old data freed when owned) and top is returned; with
// trapping off, error is raised at top.
int sparse_raise_or_trap_error(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* holder, int top, ValueDescriptor* slot,
                               uint32_t code, int error);
