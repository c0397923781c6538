// The sets area's handler list: X(opcode, handler, argument class) for the
// sorting-index, rank and set intrinsics. The executer's dispatch is
// generated from it (argument classes: executer/dispatch.h).
#pragma once

#include "sets/set_intrinsics.h"

// Applies a caller-supplied macro X to one row per opcode, so the list produces no code until it
// is expanded with a definition of X. The rows have no separators between them, so X must supply
// its own comma, semicolon or case syntax. TRIM and TRIMR both map to intrinsic_trim, so an
// expansion may key on the opcode, but one that defines something per handler name would define it
// twice. WithContext goes with the five-parameter handler signature that takes an ExecContext.
// Each row but the last must end in a backslash, and a // comment inside the list would swallow
// the rows after it, because lines are joined before comments are removed.
#define ORVIK_SETS_HANDLERS(X)                                                                     \
    X(SORTIND, intrinsic_sortind, WithContext)                                                     \
    X(SORTINDC, intrinsic_sortindc, WithContext)                                                   \
    X(RANKINDX, intrinsic_rankindx, WithContext)                                                   \
    X(UNIQINDX, intrinsic_uniqindx, WithContext)                                                   \
    X(SORTHC, intrinsic_sorthc, WithContext)                                                       \
    X(SORTHCC, intrinsic_sorthcc, WithContext)                                                     \
    X(UNIQUE, intrinsic_unique, WithContext)                                                       \
    X(UNION, intrinsic_union, WithContext)                                                         \
    X(INDCV, intrinsic_indcv, WithContext)                                                         \
    X(INDNV, intrinsic_indnv, WithContext)                                                         \
    X(FINDSEQUENCE, intrinsic_findsequence, WithContext)                                           \
    X(MODEC, intrinsic_modec, WithContext)                                                         \
    X(INTERNAL_AGGREGATE, intrinsic_internal_aggregate, WithContext)                               \
    X(TRIM, intrinsic_trim, WithContext)                                                           \
    X(TRIMR, intrinsic_trim, WithContext)                                                          \
    X(STRUPPER, intrinsic_upper, WithContext)                                                      \
    X(STRLOWER, intrinsic_lower, WithContext)                                                      \
    X(SORTINDMC, intrinsic_sortindmc, WithContext)                                                 \
    X(UNIQINDMC, intrinsic_uniqindmc, WithContext)                                                 \
    X(KEYMATCHMC, intrinsic_keymatchmc, WithContext)                                               \
    X(RECLASSIFY, intrinsic_reclassify, WithContext)                                               \
    X(PARSE, intrinsic_parse, WithContext)                                                         \
    X(TYPECV, intrinsic_typecv, WithContext)
