// svdusv(x): the full singular value decomposition x = u s v', v holding the right singular vectors
// as columns.
#include "eigen_handlers.h"
#include "svd_wrappers.h"

int intrinsic_svdusv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    return svd_driver({ws, ctx, stack, holder, top}, 11);
}
