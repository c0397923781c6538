// The mathematical functions' handler list: X(opcode, handler, argument
// class) for the element-wise intrinsics of one and two arguments and norm.
// The executer's dispatch is generated from it (argument classes:
// executer/dispatch.h); a new intrinsic of this area adds its row here.
#pragma once

#include "mathfns/mathfns.h"

// X is a macro supplied by the user of the list and is expanded once per row, so one list can
// generate several tables or switches. The argument class has to agree with the handler's
// signature in mathfns.h: Standard rows take the stack floor, WithContext rows take the execution
// context, and WithContextOpcode adds the opcode after top. A mismatch would make the generated
// call pass the wrong arguments. An opcode should have one row, while a handler may have several,
// as FIX and TRUNC show. Every row but the last needs its trailing backslash, and notes inside
// must be block comments, since a line comment would swallow the rows joined after it.
#define ORVIK_MATHFNS_HANDLERS(X)                                                                  \
    X(SIN, intrinsic_sin, Standard)                                                                \
    X(COS, intrinsic_cos, Standard)                                                                \
    X(TAN, intrinsic_tan, Standard)                                                                \
    X(ATAN, intrinsic_atan, Standard)                                                              \
    X(EXP, intrinsic_exp, Standard)                                                                \
    /* Each rounding handler serves its two names. */                                              \
    X(TRUNC, intrinsic_trunc, Standard)                                                            \
    X(FIX, intrinsic_trunc, Standard)                                                              \
    X(FLOOR, intrinsic_floor, Standard)                                                            \
    X(INTEGER, intrinsic_floor, Standard)                                                          \
    X(ROUND, intrinsic_round, Standard)                                                            \
    X(CINT, intrinsic_round, Standard)                                                             \
    X(CEIL, intrinsic_ceil, Standard)                                                              \
    X(ARCSIN, intrinsic_asin, Standard)                                                            \
    X(ARCCOS, intrinsic_acos, Standard)                                                            \
    X(LN, intrinsic_ln, Standard)                                                                  \
    X(LOG, intrinsic_log, Standard)                                                                \
    X(SQRT, intrinsic_sqrt, Standard)                                                              \
    X(CONJ, intrinsic_conj, Standard)                                                              \
    X(REAL, intrinsic_real, Standard)                                                              \
    X(IMAG, intrinsic_imag, Standard)                                                              \
    X(ABS, intrinsic_abs, Standard)                                                                \
    X(NORM, intrinsic_norm, WithContextOpcode)                                                     \
    /* Two arguments: the frame checks its operands itself. */                                     \
    X(ATAN2, intrinsic_atan2, WithContext)                                                         \
    X(FMOD, intrinsic_fmod, WithContext)                                                           \
    X(BESSELJ, intrinsic_besselj, WithContext)                                                     \
    X(BESSELY, intrinsic_bessely, WithContext)                                                     \
    X(BESSELK, intrinsic_besselk, WithContext)
