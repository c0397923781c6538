// The sparse forms of the comparisons and the sparse joins of the
// concatenations are not built yet. The drivers route to them already,
// so that their type dispatch is final; until they exist each refuses its
// pair with "Not implemented yet" and leaves both operands as they are.
#include "ops/ops_common.h"

namespace {

int not_yet(ValueDescriptor*, ValueDescriptor*) {
    return ERR_NOT_IMPLEMENTED;
}

} // namespace

#define ORVIK_PENDING_SPARSE_COMPARE_FORMS(name)                                                   \
    int name##_sparse_dense(ValueDescriptor* l, ValueDescriptor* r) {                              \
        return not_yet(l, r);                                                                      \
    }                                                                                              \
    int name##_dense_sparse(ValueDescriptor* l, ValueDescriptor* r) {                              \
        return not_yet(l, r);                                                                      \
    }                                                                                              \
    int name##_sparse_sparse(ValueDescriptor* l, ValueDescriptor* r) {                             \
        return not_yet(l, r);                                                                      \
    }

ORVIK_PENDING_SPARSE_COMPARE_FORMS(doteq)
ORVIK_PENDING_SPARSE_COMPARE_FORMS(dotlte)
ORVIK_PENDING_SPARSE_COMPARE_FORMS(dotlt)
ORVIK_PENDING_SPARSE_COMPARE_FORMS(dotgte)
ORVIK_PENDING_SPARSE_COMPARE_FORMS(dotgt)
ORVIK_PENDING_SPARSE_COMPARE_FORMS(eq)
ORVIK_PENDING_SPARSE_COMPARE_FORMS(ne)
ORVIK_PENDING_SPARSE_COMPARE_FORMS(lte)
ORVIK_PENDING_SPARSE_COMPARE_FORMS(lt)
ORVIK_PENDING_SPARSE_COMPARE_FORMS(gte)
ORVIK_PENDING_SPARSE_COMPARE_FORMS(gt)

int vcat_sparse(WorkspaceInfo*, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(l, r);
}
int hcat_sparse(WorkspaceInfo*, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(l, r);
}
