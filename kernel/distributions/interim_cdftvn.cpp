// _interim_cdftvn_v806(x1, x2, x3, rho12, rho23, rho13): the standard
// trivariate normal distribution function element by element, by product
// quadrature; a missing value where the quadrature cannot give it.
#include "distributions/column_arguments.h"
#include "distributions/mvn_intrinsics.h"
#include "distributions/tvn.h"

int intrinsic_internal_interim_cdftvn_v806(WorkspaceInfo* ws, ExecContext* ctx,
                                           ValueDescriptor* stack, tbbAddressHash* holder,
                                           int top) {
    return trivariate_frame(tvn_quadrature_kernel, ws, ctx, stack, holder, top);
}
