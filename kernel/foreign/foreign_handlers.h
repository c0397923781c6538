// The foreign-call area's handler list: X(opcode, handler, argument class) for
// `dlibrary` and `dllcall` (argument classes: executer/dispatch.h).
#pragma once

#include "foreign/foreign.h"

#define ORVIK_FOREIGN_HANDLERS(X)                                                                  \
    X(DLLCALL, op_dllcall, StatementCode)                                                          \
    X(DLIBRARY, op_dlibrary, StatementCode)
