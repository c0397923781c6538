// The datetime area's handler list: X(opcode, handler, argument class) for
// the date intrinsics. The executer's dispatch is generated from it
// (argument classes: executer/dispatch.h); a new intrinsic of this area adds
// its row here.
#pragma once

#include "date_text.h"
#include "datetime/date_intrinsics.h"

// Expands to one X(...) per row, so whoever defines X decides what the list becomes, and opcode,
// handler and argument class stay together in one place. Handlers that serve two opcodes, such as
// intrinsic_strctoposix for STRCTOPOSIX and STRCTODT, stand in rows of class WithContextOpcode,
// while handlers with a single opcode use WithContext. The names of opcode and handler need not
// agree, as UTCTODV with intrinsic_utctodtv shows. Each row but the last ends in a backslash, so a
// row added at the bottom needs one put on the row before it.
#define ORVIK_DATETIME_HANDLERS(X)                                                                 \
    X(STRCTOPOSIX, intrinsic_strctoposix, WithContextOpcode)                                       \
    X(STRCTODT, intrinsic_strctoposix, WithContextOpcode)                                          \
    X(POSIXTOSTRC, intrinsic_posixtostrc, WithContextOpcode)                                       \
    X(DTTOSTRC, intrinsic_posixtostrc, WithContextOpcode)                                          \
    X(TIMEDELTADT, intrinsic_timedeltadt, WithContextOpcode)                                       \
    X(TIMEDELTAPOSIX, intrinsic_timedeltadt, WithContextOpcode)                                    \
    X(SEQADT, intrinsic_seqadt, WithContextOpcode)                                                 \
    X(SEQAPOSIX, intrinsic_seqadt, WithContextOpcode)                                              \
    X(TIMEDIFFDT, intrinsic_timediffdt, WithContextOpcode)                                         \
    X(TIMEDIFFPOSIX, intrinsic_timediffdt, WithContextOpcode)                                      \
    X(DTTOPOSIX, intrinsic_dttoposix, WithContext)                                                 \
    X(UTCTODV, intrinsic_utctodtv, WithContext)                                                    \
    X(DTVTOUTC, intrinsic_dtvtoutc, WithContext)                                                   \
    X(DTVNORMAL, intrinsic_dtvnormal, WithContext)                                                 \
    X(DTTOSTR, intrinsic_dttostr, WithContext)                                                     \
    X(STRTODT, intrinsic_strtodt, WithContext)                                                     \
    X(STRTODTD, intrinsic_strtodtd, WithContext)
