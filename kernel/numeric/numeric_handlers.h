// The numeric area's handler list: X(opcode, handler, argument class) for
// the transforms, solvers, recursions, bins, option prices and the
// triangulation. The executer's dispatch is generated from it (argument
// classes: executer/dispatch.h).
#pragma once

#include "numeric/numeric.h"

// Pairs the opcode of each numeric intrinsic with the function that carries it out and the
// argument class it is called with, as an X-macro. The list generates nothing by itself: a user
// defines a three-argument macro, passes it as X, and the expansion yields one use of that macro
// per row. Dispatch cases, tables or declarations made this way draw on the same rows and cannot
// drift apart. Every row names a handler declared in numeric/numeric.h, and all carry WithContext
// because those handlers share one signature that takes the execution context.
#define ORVIK_NUMERIC_HANDLERS(X)                                                                  \
    X(FFT, intrinsic_fft, WithContext)                                                             \
    X(FFTN, intrinsic_fftn, WithContext)                                                           \
    X(FFTI, intrinsic_ffti, WithContext)                                                           \
    X(RFFT, intrinsic_rfft, WithContext)                                                           \
    X(RFFTN, intrinsic_rfftn, WithContext)                                                         \
    X(RFFTP, intrinsic_rfftp, WithContext)                                                         \
    X(RFFTNP, intrinsic_rfftnp, WithContext)                                                       \
    X(RFFTI, intrinsic_rffti, WithContext)                                                         \
    X(RFFTIP, intrinsic_rfftip, WithContext)                                                       \
    X(LTRISOL, intrinsic_ltrisol, WithContext)                                                     \
    X(UTRISOL, intrinsic_utrisol, WithContext)                                                     \
    X(LUSOL, intrinsic_lusol, WithContext)                                                         \
    X(CONV, intrinsic_conv, WithContext)                                                           \
    X(RECSCP, intrinsic_recsercp, WithContext)                                                     \
    X(RECS01, intrinsic_recserar, WithContext)                                                     \
    X(RECSERVAR, intrinsic_recservar, WithContext)                                                 \
    X(COUNTS, intrinsic_counts, WithContext)                                                       \
    X(COUNTWTS, intrinsic_countwts, WithContext)                                                   \
    X(SUBSCAT, intrinsic_subscat, WithContext)                                                     \
    X(EUROPEANBINOMCALL, intrinsic_europeanbinomcall, WithContext)                                 \
    X(EUROPEANBINOMPUT, intrinsic_europeanbinomput, WithContext)                                   \
    X(AMERICANBINOMCALL, intrinsic_americanbinomcall, WithContext)                                 \
    X(AMERICANBINOMPUT, intrinsic_americanbinomput, WithContext)                                   \
    X(EUROPEANBSCALL, intrinsic_europeanbscall, WithContext)                                       \
    X(EUROPEANBSPUT, intrinsic_europeanbsput, WithContext)                                         \
    X(_SCALL_, intrinsic_internal_scall, WithContext)                                              \
    X(_SPUT_, intrinsic_internal_sput, WithContext)                                                \
    X(_INTQPSOLVFCN01, intrinsic_internal_intqpsolvfcn01, WithContext)                             \
    X(PVGETPARVECTOR, intrinsic_pvgetparvector, WithContext)                                       \
    X(PVPUTPARVECTOR, intrinsic_pvputparvector, WithContext)                                       \
    X(PVUNPACK, intrinsic_pvunpack, WithContext)                                                   \
    X(PVGETINDEX, intrinsic_pvgetindex, WithContext)                                               \
    X(PVGETPARNAMES, intrinsic_pvgetparnames, WithContext)                                         \
    X(PVTEST, intrinsic_pvtest, WithContext)                                                       \
    X(PVOFFSETS, intrinsic_pvoffsets, WithContext)                                                 \
    X(PVNUMOFFSETS, intrinsic_pvnumoffsets, WithContext)                                           \
    X(DELAUNAY, intrinsic_delaunay, WithContext)
