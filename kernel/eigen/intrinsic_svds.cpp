// svds(x): the singular values of a matrix, descending, or of every slice of an array.
#include "eigen_handlers.h"
#include "svd_wrappers.h"

int intrinsic_svds(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    return svd_driver({ws, ctx, stack, holder, top}, 0);
}
