// lapeighi: the eigenvalues of a symmetric or Hermitian x with ascending indices il..iu (dsyevx,
// zheevx).
#include "eigen_drivers.h"
#include "eigen_handlers.h"

int intrinsic_lapeighi(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    return lapack_bounded_driver({ws, ctx, stack, holder, top}, true, false);
}
