// eig(x): the eigenvalues of a general matrix or of every square slice of an array.
#include "eigen_drivers.h"
#include "eigen_handlers.h"

int intrinsic_eig(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top) {
    return general_eigen_driver({ws, ctx, stack, holder, top}, false);
}
