// eigv(x): the eigenvalues and right eigenvectors of a general matrix or array.
#include "eigen_drivers.h"
#include "eigen_handlers.h"

int intrinsic_eigv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    return general_eigen_driver({ws, ctx, stack, holder, top}, true);
}
