// The handlers of the distribution and special-function intrinsics. The
// context members (cdfchic and pdfpoisson among them, two-argument members
// leaving their result in slot top - 1) take (ws, ctx, stack, freed table, top), the floor members
// (ws, stack, freed table, stack floor, top); erf's handler also receives its
// opcode. Each returns the new top or the value of raise_error.
#pragma once

#include <cstdint>

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

#define ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(name)                                                  \
    int name(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,  \
             int top);
#define ORVIK_DISTRIBUTIONS_FLOOR_HANDLER(name)                                                    \
    int name(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,                    \
             const uint32_t* stack_floor, int top);

ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfn)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfnc)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfni)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_pdfn)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_pdflognorm)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_gamma)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfchic)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_pdfpoisson)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdftc)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdftci)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfgam)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfpoisson)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfpoissoninv)
// Three and four broadcast arguments; the result is left in the first
// argument's slot.
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfbvn)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfchinc)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdflaplace)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdflaplaceinv)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_pdfbinomial)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfgenpareto)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_pdfhypergeo)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfhypergeo)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfbeta)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfbetainv)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfbinomial)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfbinomialinv)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfnegbinomial)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfnegbinomialinv)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdfchincinv)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdftnc)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdffc)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdffnc)
ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER(intrinsic_cdffncinv)
ORVIK_DISTRIBUTIONS_FLOOR_HANDLER(intrinsic_lngamma)
ORVIK_DISTRIBUTIONS_FLOOR_HANDLER(intrinsic_digamma)
ORVIK_DISTRIBUTIONS_FLOOR_HANDLER(intrinsic_trigamma)

#undef ORVIK_DISTRIBUTIONS_CONTEXT_HANDLER
#undef ORVIK_DISTRIBUTIONS_FLOOR_HANDLER

// erf, erfc, erfinv and erfcinv: the opcode selects the function.
int intrinsic_erf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top, int opcode);
