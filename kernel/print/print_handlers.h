// The print area's handler list: X(opcode, handler, argument class) for
// print, format and the width statements and the console statements. The
// executer's dispatch is generated from it (argument classes:
// executer/dispatch.h); a new statement of this area adds its row here.
#pragma once

#include "console.h"
#include "print.h"
#include "print/printfm.h"

#define ORVIK_PRINT_HANDLERS(X)                                                                    \
    X(PRINT, op_print, StatementCode)                                                              \
    X(LPRINT, op_lprint, StatementCode)                                                            \
    X(FORMAT, op_format, StatementCode)                                                            \
    X(OTWIDTH, op_otwidth, Statement)                                                              \
    X(LPWIDTH, op_lpwidth, Statement)                                                              \
    X(PRECSET, op_precset, Statement)                                                              \
    X(PRINTFM, intrinsic_printfm, WithContext)                                                     \
    X(GSCROLL, op_scroll, Standard)                                                                \
    X(INKEY, op_key, Short)                                                                        \
    X(INKEYW, op_keyw, Short)                                                                      \
    X(KEYAV, op_keyav, Short)                                                                      \
    X(ENDIT, op_end, WithContext)                                                                  \
    X(BEGWINPRINT, op_winprint, WithContext)
