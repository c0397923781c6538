// The datetime area's handler list: X(opcode, handler, argument class) for
// the date intrinsics. The executer's dispatch is generated from it
// (argument classes: executer/dispatch.h); a new intrinsic of this area adds
// its row here.
#pragma once

#include "date_text.h"

#define ORVIK_DATETIME_HANDLERS(X)                                                                 \
    X(STRCTOPOSIX, intrinsic_strctoposix, WithContextOpcode)                                       \
    X(STRCTODT, intrinsic_strctoposix, WithContextOpcode)                                          \
    X(POSIXTOSTRC, intrinsic_posixtostrc, WithContextOpcode)                                       \
    X(DTTOSTRC, intrinsic_posixtostrc, WithContextOpcode)
