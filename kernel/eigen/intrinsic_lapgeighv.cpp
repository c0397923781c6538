// lapgeighv: those eigenvalues and their B-orthonormal vectors.
#include "eigen_drivers.h"
#include "eigen_handlers.h"

int intrinsic_lapgeighv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    return lapack_definite_driver({ws, ctx, stack, holder, top}, true);
}
