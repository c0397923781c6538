// The handlers of the element-wise mathematical intrinsics. The one-argument
// members take the floor list (ws, stack, freed table, stack floor, top) and
// replace the top slot; norm takes the context list with its opcode and
// leaves its scalar in its argument marker's slot; the two-argument members
// (ws, ctx, stack, freed table, top) leave their result in slot top - 1.
// Each returns the new top or the value of raise_error.
#pragma once

#include <cstdint>

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

#define ORVIK_MATHFNS_FLOOR_HANDLER(name)                                                          \
    int name(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,                    \
             const uint32_t* stack_floor, int top);

ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_sin)
ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_cos)
ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_tan)
ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_atan)
ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_exp)
ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_trunc) // also fix
ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_floor) // also int
ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_round) // also cint
ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_ceil)
ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_asin)
ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_acos)
ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_ln)
ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_log)
ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_sqrt)
ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_conj)
ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_real)
ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_imag)
ORVIK_MATHFNS_FLOOR_HANDLER(intrinsic_abs)

#undef ORVIK_MATHFNS_FLOOR_HANDLER

int intrinsic_norm(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top, int opcode);

int intrinsic_atan2(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
int intrinsic_fmod(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top);
int intrinsic_besselj(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
int intrinsic_bessely(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
int intrinsic_besselk(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
