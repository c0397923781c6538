// cdftvn(x1, x2, x3, rho12, rho23, rho13): the standard trivariate normal
// distribution function element by element, in closed form.
#include "distributions/column_arguments.h"
#include "distributions/mvn_intrinsics.h"
#include "distributions/tvn.h"

int intrinsic_cdftvn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    return trivariate_frame(tvn_kernel, ws, ctx, stack, holder, top);
}
