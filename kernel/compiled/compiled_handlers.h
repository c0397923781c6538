// The compiled-program area's handler list: X(opcode, handler, argument
// class) for the run, compile and saveall statements. The executer's
// dispatch is generated from it (argument classes: executer/dispatch.h).
#pragma once

#include "compiled_file.h"

#define ORVIK_COMPILED_HANDLERS(X)                                                                 \
    X(RUN, op_run, ProgramCode)                                                                    \
    X(COMPILE, op_compile, ContextTopCode)                                                         \
    X(SAVEALL, op_saveall, WithContext)
