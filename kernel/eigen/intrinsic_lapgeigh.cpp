// lapgeigh: the eigenvalues of A x = lambda B x, B positive definite (dsygv, zhegv).
#include "eigen_drivers.h"
#include "eigen_handlers.h"

int intrinsic_lapgeigh(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    return lapack_definite_driver({ws, ctx, stack, holder, top}, false);
}
