// svdcusv(x): the compact singular value decomposition, u m x min(m, n) and s min(m, n) x n.
#include "eigen_handlers.h"
#include "svd_wrappers.h"

int intrinsic_svdcusv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    return svd_driver({ws, ctx, stack, holder, top}, 21);
}
