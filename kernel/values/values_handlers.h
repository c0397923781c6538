// The values area's handler list: X(opcode, handler, argument class) for the
// intrinsics that reach variables by name. The executer's dispatch is
// generated from it (argument classes: executer/dispatch.h).
#pragma once

#include "values/var_by_name.h"

#define ORVIK_VALUES_HANDLERS(X)                                                                   \
    X(VARGET, intrinsic_varget, WithContext)                                                       \
    X(VARPUT, intrinsic_varput, StatementBounds)                                                   \
    X(VARGETL, intrinsic_vargetl, WithContext)                                                     \
    X(VARPUTL, intrinsic_varputl, StatementBounds)
