// lapeighvi: those eigenvalues and their orthonormal vectors.
#include "eigen_drivers.h"
#include "eigen_handlers.h"

int intrinsic_lapeighvi(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    return lapack_bounded_driver({ws, ctx, stack, holder, top}, true, true);
}
