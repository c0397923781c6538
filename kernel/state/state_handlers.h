// The engine-state area's handler list: X(opcode, handler, argument class)
// for the missing-value intrinsics and the settings and run state of the
// engine. The executer's dispatch is generated from it (argument classes:
// executer/dispatch.h); a new intrinsic of this area adds its row.
#pragma once

#include "state/state_intrinsics.h"

// The includer defines X with three parameters and expands the list. The class must fit the
// handler's signature: the Standard handlers for missing values take a frame base, the Short ones
// do not, and op_misstrng, under WithContext, takes an ExecContext. Each row but the last ends in
// a backslash, so a row added at the end needs one on the row before it. Notes inside the list
// must use block comments, since a line comment would swallow the rows joined after it. A class
// containing a bare comma would split into two macro arguments.
#define ORVIK_STATE_HANDLERS(X)                                                                    \
    X(MISS, intrinsic_miss, Standard)                                                              \
    X(MISSR, intrinsic_missrv, Standard)                                                           \
    X(ISMISS, intrinsic_ismiss, Standard)                                                          \
    X(ISINFNANMISS, intrinsic_isinfnanmiss, Standard)                                              \
    X(ISDEN, intrinsic_isden, Standard)                                                            \
    X(DENTOZERO, intrinsic_dentozero, Standard)                                                    \
    X(SCALMISS, intrinsic_scalmiss, Short)                                                         \
    X(SCALINFNANMISS, intrinsic_scalinfnanmiss, Short)                                             \
    X(SCALERR, intrinsic_scalerr, Short)                                                           \
    X(MISSTRNG, op_misstrng, WithContext)                                                          \
    X(TRAP, stmt_trap, Statement)                                                                  \
    X(GTRACE, stmt_trace, Statement)                                                               \
    X(TRAPCHK, intrinsic_trapchk, WithContext)                                                     \
    X(DETL, intrinsic_detl, WithContext)                                                           \
    X(SYSSTATE, intrinsic_sysstate, WithContext)                                                   \
    X(DYNARGSCOUNT, intrinsic_dynargscount, WithContext)                                           \
    X(DYNARGSTYPES, intrinsic_dynargstypes, WithContext)                                           \
    X(DYNARGSGET, intrinsic_dynargsget, WithContext)                                               \
    X(TIMEUTC, intrinsic_timeutc, Standard)                                                        \
    X(DATE, intrinsic_date, Standard)                                                              \
    X(TIME, intrinsic_time, Standard)                                                              \
    X(THREADSELF, intrinsic_threadself, Standard)                                                  \
    X(ISEMPTY, intrinsic_isempty, Standard)                                                        \
    X(TEMPNAME, intrinsic_tempname, WithContext)                                                   \
    X(COMMANDEERM, intrinsic_commandeerm, Standard)                                                \
    X(COMMANDEERSA, intrinsic_commandeersa, Standard)                                              \
    X(TEST_FOR_MIN, intrinsic_test_for_min, WithContext)                                           \
    X(ROWSF, intrinsic_rowsf, Standard)                                                            \
    X(COLSF, intrinsic_colsf, Standard)                                                            \
    X(TYPEF, intrinsic_typef, Standard)                                                            \
    X(VARTYPEF, intrinsic_vartypef, Standard)                                                      \
    X(ISCPLXF, intrinsic_iscplxf, Standard)                                                        \
    X(SEEKR, intrinsic_seekr, Standard)                                                            \
    X(ISCPLX, intrinsic_iscplx, Standard)                                                          \
    X(HASIMAG, intrinsic_hasimag, WithContext)                                                     \
    /* A wait polls for interrupts when it ends. */                                                \
    X(SLEEP, intrinsic_sleep, Polled<Standard>)
