// The handlers of the engine-state area: the missing-value conversions and
// tests, the missing-value text, and the settings and run state that
// programs read and change (sysstate, trap and trace, detl). Shapes are those
// of the matrix intrinsic frame (matrix_intrinsics.h); the short shape
// (workspace, stack, freed table, top) makes no operand check at all.
#pragma once

#include <cstdint>

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// MISS (0, 1 or 2 arguments after an argument-list marker) and MISSR (x, v).
int intrinsic_miss(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top);
int intrinsic_missrv(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const uint32_t* frame_base, int top);

// ISMISS, ISINFNANMISS, ISDEN: 1 when any element passes the test; DENTOZERO.
int intrinsic_ismiss(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const uint32_t* frame_base, int top);
int intrinsic_isinfnanmiss(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                           const uint32_t* frame_base, int top);
int intrinsic_isden(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top);
int intrinsic_dentozero(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                        const uint32_t* frame_base, int top);
// SCALMISS, SCALINFNANMISS, SCALERR (short shape).
int intrinsic_scalmiss(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top);
int intrinsic_scalinfnanmiss(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                             int top);
int intrinsic_scalerr(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top);

// MISSTRNG, the msym statement: one operand; returns the frame base index.
// Refused in a thread task (error 576): the other tasks read the text as
// they print.
int op_misstrng(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                tbbAddressHash* holder, int top);

// TRAP and GTRACE statements: value [, mask]; the frame base index returned.
int stmt_trap(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top);
int stmt_trace(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top);
// TRAPCHK (mask) and DETL (no operand, pushes).
int intrinsic_trapchk(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
int intrinsic_detl(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top);

// SYSSTATE (case, argument): the setting's old value; most cases set it.
int intrinsic_sysstate(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);
// The dynamic arguments of the running procedure: DYNARGSCOUNT and
// DYNARGSTYPES push one slot; DYNARGSGET (index or range, then defaults,
// after an argument-list marker) leaves one result per requested index.
int intrinsic_dynargscount(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* holder, int top);
int intrinsic_dynargstypes(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* holder, int top);
int intrinsic_dynargsget(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top);
// The sysstate cases 9991 to 9998 (number), with the case at top - 1 and
// the argument at top.
int sysstate_dynamic_args(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* holder, int top, int number);

// TIMEUTC, DATE, TIME and THREADSELF push one slot; ISEMPTY and SLEEP take
// one operand.
int intrinsic_timeutc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top);
int intrinsic_date(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top);
int intrinsic_time(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top);
int intrinsic_threadself(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                         const uint32_t* frame_base, int top);
int intrinsic_isempty(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top);
int intrinsic_sleep(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top);

// TEMPNAME (path, prefix, suffix): the name as a string in path's slot.
int intrinsic_tempname(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);

// COMMANDEERM and COMMANDEERSA (r, c, source matrix): the source's buffer as
// an r x c matrix or string array; __test_for_min (x, d): the largest step.
int intrinsic_commandeerm(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                          const uint32_t* frame_base, int top);
int intrinsic_commandeersa(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                           const uint32_t* frame_base, int top);
int intrinsic_test_for_min(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* holder, int top);

// ROWSF, COLSF, TYPEF, VARTYPEF, ISCPLXF (handle), SEEKR (handle, row),
// ISCPLX (value) and HASIMAG (value, against the run's tolerance).
int intrinsic_rowsf(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top);
int intrinsic_colsf(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top);
int intrinsic_typef(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top);
int intrinsic_vartypef(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       const uint32_t* frame_base, int top);
int intrinsic_iscplxf(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top);
int intrinsic_seekr(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top);
int intrinsic_iscplx(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const uint32_t* frame_base, int top);
int intrinsic_hasimag(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
// The sysstate cases 8881 to 8884 and 92340 to 92349 (number).
int sysstate_diagnostics(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top, int number);
// The scanner and parser probes 92340, 92342, 92343 and 92346 to 92349 of
// the text (or string array) arg: result receives the case's value; 0 or an
// engine error number.
int sysstate_scanner_probe(WorkspaceInfo* ws, const ValueDescriptor* arg, int number,
                           ValueDescriptor* result);
