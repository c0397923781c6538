// spConjGradSol and spBiconjGradSol: iterative solves of a real sparse
// system (a, b, epsilon, maxit in the top four slots, a deepest). The
// solution of b's first column replaces a, b's other columns come back
// unchanged; a solve that does not converge is error 580, or under trap the
// missing value with code 60. Handlers return the new top or the negative
// result of raise_error.
#pragma once

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

int intrinsic_spconjgradsol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* holder, int top);
int intrinsic_spbiconjgradsol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                              tbbAddressHash* holder, int top);
