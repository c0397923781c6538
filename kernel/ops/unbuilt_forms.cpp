// The "/" forms with an N-dimensional operand or a sparse coefficient matrix
// are not built yet. The drivers route to them
// already, so that the type dispatch is final; until they exist each refuses
// its pair with "Not implemented yet" and leaves both operands as they are.
#include "linalg.h"
#include "ops/ops_common.h"

namespace {

int not_yet(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*) {
    return ERR_NOT_IMPLEMENTED;
}

} // namespace

// The "/" forms with an N-dimensional operand and with a sparse coefficient
// matrix.
int arraydivide(ExecContext*, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(nullptr, l, r);
}
int div_dense_sparse(ExecContext*, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(nullptr, l, r);
}
