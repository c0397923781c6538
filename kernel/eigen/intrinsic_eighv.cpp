// eighv(x): the eigenvalues and orthonormal eigenvectors of a symmetric or Hermitian matrix or
// array.
#include "eigen_drivers.h"
#include "eigen_handlers.h"

int intrinsic_eighv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    return symmetric_eigen_driver({ws, ctx, stack, holder, top}, true);
}
