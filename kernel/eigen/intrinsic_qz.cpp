// qz: the complex generalised Schur form A = Q AA Z', B = Q BB Z' (zgges).
#include "eigen_drivers.h"
#include "eigen_handlers.h"

int intrinsic_qz(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                 tbbAddressHash* holder, int top) {
    return generalized_schur_driver({ws, ctx, stack, holder, top}, true);
}
