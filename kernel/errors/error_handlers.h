// The handler list of the error and cleanup intrinsics: X(opcode, handler,
// argument class). The executer's dispatch is generated from it (argument
// classes: executer/dispatch.h).
#pragma once

#include "errors.h"
#include "globals.h"

#define ORVIK_ERROR_HANDLERS(X)                                                                    \
    X(GERROR, intrinsic_error, ShortChecked)                                                       \
    X(REGISTERCLEANUPHANDLER, intrinsic_registercleanuphandler, ShortChecked)
