// The N-dimensional arrays' handler list: X(opcode, handler, argument class).
// The executer's dispatch is generated from it (argument classes:
// executer/dispatch.h); a new intrinsic of this area adds its row here.
#pragma once

#include "arrays/array_ops.h"
#include "arrays/loopnextindex.h"
#include "ndarray.h"

// Expands to one X(...) call per row, so the list yields nothing until a user defines X and picks
// the columns it needs. The class must fit the handler's parameters: each WithFrame handler takes
// a const CallFrame* before top, while op_setarray and the two Checked<2> handlers take an
// ExecContext* after ws. Those three share one parameter list, so the signature alone doesn't tell
// WithContext from Checked<2>; op_scalvcat and intrinsic_amult work on the operands at top - 1 and
// top. The handlers return a stack index, such as top - 1 after a two-operand product. A row added
// before the last needs its trailing backslash, or the list ends there.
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
    X(LOOPNEXTINDEX, op_loopnextindex, ContextCode)                                                \
    X(PUTARRAY, intrinsic_putarray, WithFrame)                                                     \
    X(SETARRAY, op_setarray, WithContext)                                                          \
    X(SINGLEINDEX, intrinsic_singleindex, WithFrame)                                               \
    X(ARRAYINDEX, intrinsic_arrayindex, WithFrame)                                                 \
    X(NEXTINDEX, intrinsic_nextindex, WithFrame)                                                   \
    X(PREVIOUSINDEX, intrinsic_previousindex, WithFrame)                                           \
    X(WALKINDEX, intrinsic_walkindex, WithFrame)                                                   \
    X(ARESHAPE, intrinsic_areshape, WithFrame)                                                     \
    X(ATRANSPOSE, intrinsic_atranspose, WithFrame)                                                 \
    X(ACONCAT, intrinsic_aconcat, WithFrame)                                                       \
    X(SCALVCAT, op_scalvcat, Checked<2>)                                                           \
    X(ASUM, intrinsic_asum, WithFrame)                                                             \
    X(AMEAN, intrinsic_amean, WithFrame)                                                           \
    X(ASTD, intrinsic_astd, WithFrame)                                                             \
    X(ASTDS, intrinsic_astds, WithFrame)                                                           \
    X(AMIN, intrinsic_amin, WithFrame)                                                             \
    X(AMAX, intrinsic_amax, WithFrame)                                                             \
    X(AMULT, intrinsic_amult, Checked<2>)
