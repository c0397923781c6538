// The "/" form with a sparse coefficient matrix is not built yet. The
// division routes to it already, so that its type dispatch is final; until
// it exists it refuses its pair with "Not implemented yet" and leaves both
// operands as they are.
#include "linalg.h"
#include "ops/ops_common.h"

int div_dense_sparse(ExecContext*, ValueDescriptor*, ValueDescriptor*) {
    return ERR_NOT_IMPLEMENTED;
}
