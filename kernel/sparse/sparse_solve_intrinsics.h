// spsol and spsolpd: the direct solve of A X = B for a square sparse A
// (second argument, top slot) and a scalar, dense or sparse B (first
// argument), through the direct sparse solver. X, dense with B's shape,
// replaces B; the handler returns the new top or the negative result of
// raise_error. The opcode selects the matrix type: general for spsol,
// symmetric (upper triangle read) for spsolpd; complex operands always solve
// as general complex systems.
#pragma once

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

int intrinsic_spsol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top, int opcode);
