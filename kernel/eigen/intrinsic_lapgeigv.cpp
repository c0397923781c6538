// lapgeigv: alpha, beta and the left and right eigenvectors of (A, B).
#include "eigen_drivers.h"
#include "eigen_handlers.h"

int intrinsic_lapgeigv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    return lapack_pair_driver({ws, ctx, stack, holder, top}, true);
}
