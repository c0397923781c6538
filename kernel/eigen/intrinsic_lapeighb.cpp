// lapeighb: the eigenvalues of a symmetric or Hermitian x in (vl, vu].
#include "eigen_drivers.h"
#include "eigen_handlers.h"

int intrinsic_lapeighb(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    return lapack_bounded_driver({ws, ctx, stack, holder, top}, false, false);
}
