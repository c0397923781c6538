// The sparse joins of the concatenations are not built yet. The drivers
// route to them already, so that their type dispatch is final; until they
// exist each refuses its pair with "Not implemented yet" and leaves both
// operands as they are.
#include "ops/ops_common.h"

namespace {

int not_yet(ValueDescriptor*, ValueDescriptor*) {
    return ERR_NOT_IMPLEMENTED;
}

} // namespace

int vcat_sparse(WorkspaceInfo*, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(l, r);
}
int hcat_sparse(WorkspaceInfo*, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(l, r);
}
