// spEigv: a few eigenvalues and eigenvectors of a real square sparse matrix
// (a, nev, which, tol, maxit, ncv in the top six slots, a deepest). The
// eigenvalues (complex, nev x 1) replace a, the eigenvectors (complex,
// n x nev) the nev slot, whose index is returned; or the negative result of
// raise_error.
#pragma once

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

int intrinsic_speigv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
