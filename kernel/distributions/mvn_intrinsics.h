// The handlers of the multivariate normal and t probability intrinsics:
// _cdfme001 (rectangles of up to 100 variables, floor argument list),
// cdftvn and _interim_cdftvn_v806 (the trivariate normal cdf), cdfbvn2e and
// lncdfbvn2 (bivariate normal rectangles with error bounds, and their logs).
// Each returns the new top or the value of raise_error.
#pragma once

#include <cstdint>

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

int intrinsic_internal_cdfme001(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                                const uint32_t* stack_floor, int top);
int intrinsic_cdftvn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
int intrinsic_internal_interim_cdftvn_v806(WorkspaceInfo* ws, ExecContext* ctx,
                                           ValueDescriptor* stack, tbbAddressHash* holder, int top);
int intrinsic_cdfbvn2e(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);
int intrinsic_lncdfbvn2(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top);
