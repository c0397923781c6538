// The N-dimensional arrays' handler list: X(opcode, handler, argument class).
// The executer's dispatch is generated from it (argument classes:
// executer/dispatch.h); a new intrinsic of this area adds its row here.
#pragma once

#include "arrays/loopnextindex.h"
#include "ndarray.h"

#define ORVIK_ARRAY_HANDLERS(X)                                                                    \
    X(ARRAYINIT, intrinsic_arrayinit, WithFrame)                                                   \
    X(ARRAYALLOC, intrinsic_arrayalloc, WithFrame)                                                 \
    X(MATTOARRAY, intrinsic_mattoarray, WithFrame)                                                 \
    X(ARRAYTOMAT, intrinsic_arraytomat, WithFrame)                                                 \
    X(GETDIMS, intrinsic_getdims, WithFrame)                                                       \
    X(GETORDERS, intrinsic_getorders, WithFrame)                                                   \
    X(GETARRAY, intrinsic_getarray, WithFrame)                                                     \
    X(GETMATRIX, intrinsic_getmatrix, WithFrame)                                                   \
    X(GETSCALAR3D, intrinsic_getscalar3d, WithFrame)                                               \
    X(GETSCALAR4D, intrinsic_getscalar4d, WithFrame)                                               \
    X(GETMATRIX4D, intrinsic_getmatrix4d, WithFrame)                                               \
    X(LOOPNEXTINDEX, op_loopnextindex, ContextCode)
