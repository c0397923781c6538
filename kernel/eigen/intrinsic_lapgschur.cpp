// lapgschur: the generalised Schur form, real for real A and B (dgges, zgges).
#include "eigen_drivers.h"
#include "eigen_handlers.h"

int intrinsic_lapgschur(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    return generalized_schur_driver({ws, ctx, stack, holder, top}, false);
}
