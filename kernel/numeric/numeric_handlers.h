// The numeric area's handler list: X(opcode, handler, argument class) for
// the transforms, solvers, recursions, bins, option prices and the
// triangulation. The executer's dispatch is generated from it (argument
// classes: executer/dispatch.h).
#pragma once

#include "numeric/numeric.h"

#define ORVIK_NUMERIC_HANDLERS(X)                                                                  \
    X(FFT, intrinsic_fft, WithContext)                                                             \
    X(FFTN, intrinsic_fftn, WithContext)                                                           \
    X(FFTI, intrinsic_ffti, WithContext)                                                           \
    X(RFFT, intrinsic_rfft, WithContext)                                                           \
    X(RFFTN, intrinsic_rfftn, WithContext)                                                         \
    X(RFFTP, intrinsic_rfftp, WithContext)                                                         \
    X(RFFTNP, intrinsic_rfftnp, WithContext)                                                       \
    X(RFFTI, intrinsic_rffti, WithContext)                                                         \
    X(RFFTIP, intrinsic_rfftip, WithContext)
