// The data-archive area's handler list: X(opcode, handler, argument class)
// for the archive intrinsics. The executer's dispatch is generated from it
// (argument classes: executer/dispatch.h); a new intrinsic adds its row.
#pragma once

#include "datafns/datafns_intrinsics.h"

#define ORVIK_DATAFNS_HANDLERS(X)                                                                  \
    X(ODACREATE, intrinsic_odacreate, WithContext)                                                 \
    X(ODAWRITE, intrinsic_odawrite, WithContext)                                                   \
    X(ODAWRITE32, intrinsic_odawrite32, WithContext)                                               \
    X(ODAREAD, intrinsic_odaread, WithContext)                                                     \
    X(ODAREADBYINDEX, intrinsic_odareadbyindex, WithContext)                                       \
    X(ODAGETINDEX, intrinsic_odagetindex, WithContext)                                             \
    X(ODAGETNAME, intrinsic_odagetname, WithContext)                                               \
    X(ODAGETNAMES, intrinsic_odagetnames, WithContext)                                             \
    X(ODAGETORDERS, intrinsic_odagetorders, WithContext)                                           \
    X(ODAGETTYPE, intrinsic_odagettype, WithContext)                                               \
    X(ODAGETTYPES, intrinsic_odagettypes, WithContext)                                             \
    X(ODAISCPLX, intrinsic_odaiscplx, WithContext)                                                 \
    X(ODAREADSPARSE, intrinsic_odareadsparse, WithContext)                                         \
    X(ODAREADSTRUCT, intrinsic_odareadstruct, WithContext)                                         \
    X(ODAGETSTRUCTTYPE, intrinsic_odagetstructtype, WithContext)                                   \
    X(ODAUPDATE, intrinsic_odaupdate, WithContext)                                                 \
    X(ODAUPDATEANDPACK, intrinsic_odaupdateandpack, WithContext)                                   \
    X(ODAPACK, intrinsic_odapack, WithContext)                                                     \
    X(ODAAPPEND, intrinsic_odaappend, WithContext)                                                 \
    X(ODAREADSOME, intrinsic_odareadsome, WithContext)                                             \
    X(ODAWRITESOME, intrinsic_odawritesome, WithContext)                                           \
    X(ODASAVE, intrinsic_odasave, WithContext)                                                     \
    X(ODALOAD, intrinsic_odaload, WithContext)
