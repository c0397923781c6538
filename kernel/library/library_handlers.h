// The library area's handler list: X(opcode, handler, argument class) for the
// lib command and the source-path intrinsic. The executer's dispatch is
// generated from it (argument classes: executer/dispatch.h).
#pragma once

#include "library.h"

#define ORVIK_LIBRARY_HANDLERS(X)                                                                  \
    X(LIB, op_lib, ContextCode)                                                                    \
    X(RESETSOURCEPATHS, intrinsic_resetsourcepaths, Short)
