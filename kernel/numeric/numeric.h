// The numeric procedures' intrinsics, all handlers with context: (ws, ctx,
// operand stack, freed table, top); each leaves its result in its first
// argument's slot (several results: in consecutive slots from there) and
// returns the index of its last result, or the negative result of
// raise_error.
#pragma once

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

#define ORVIK_NUMERIC_HANDLER(name)                                                                \
    int name(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,  \
             int top)

// fft(x), fftn(x), ffti(x): the complex 2-D or vector transforms.
ORVIK_NUMERIC_HANDLER(intrinsic_fft);
ORVIK_NUMERIC_HANDLER(intrinsic_fftn);
ORVIK_NUMERIC_HANDLER(intrinsic_ffti);
// The real transforms: forward unpacked and packed, by powers of two or
// smooth lengths, and the two inverses.
ORVIK_NUMERIC_HANDLER(intrinsic_rfft);
ORVIK_NUMERIC_HANDLER(intrinsic_rfftn);
ORVIK_NUMERIC_HANDLER(intrinsic_rfftp);
ORVIK_NUMERIC_HANDLER(intrinsic_rfftnp);
ORVIK_NUMERIC_HANDLER(intrinsic_rffti);
ORVIK_NUMERIC_HANDLER(intrinsic_rfftip);
