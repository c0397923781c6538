// lapgeig: the generalised eigenvalues of (A, B) as alpha and beta (dggev, zggev).
#include "eigen_drivers.h"
#include "eigen_handlers.h"

int intrinsic_lapgeig(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    return lapack_pair_driver({ws, ctx, stack, holder, top}, false);
}
