// The N-dimensional and sparse forms of the element-wise families are not
// built yet. The drivers route to them already, so that the type dispatch is
// final; until they exist each refuses its pair with "Not implemented yet"
// and leaves both operands as they are.
#include "linalg.h"
#include "ops/ops_common.h"

namespace {

int not_yet(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*) {
    return ERR_NOT_IMPLEMENTED;
}

} // namespace

int plus_array(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(ws, l, r);
}
int minus_array(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(ws, l, r);
}
int dotmult_array(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(ws, l, r);
}
int dotdiv_array(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(ws, l, r);
}
int plus_sparse(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(ws, l, r);
}
int minus_sparse(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(ws, l, r);
}
int dotmult_sparse_sparse(ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(nullptr, l, r);
}
int dotmult_sparse_scalar(ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(nullptr, l, r);
}
int dotmult_scalar_sparse(ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(nullptr, l, r);
}
int dotmult_sparse_dense(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(ws, l, r);
}
int dotmult_dense_sparse(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(ws, l, r);
}
int dotdiv_sparse_sparse(ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(nullptr, l, r);
}
int dotdiv_sparse_scalar(ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(nullptr, l, r);
}
int dotdiv_scalar_sparse(ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(nullptr, l, r);
}
int dotdiv_sparse_dense(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(ws, l, r);
}
int dotdiv_dense_sparse(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(ws, l, r);
}
int dotand_array(ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(nullptr, l, r);
}
int dotor_array(ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(nullptr, l, r);
}
int dotxor_array(ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(nullptr, l, r);
}
int doteqv_array(ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(nullptr, l, r);
}
int dotne_array(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(ws, l, r);
}
int dotne_sparse_dense(ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(nullptr, l, r);
}
int dotne_dense_sparse(ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(nullptr, l, r);
}
int dotne_sparse_sparse(ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(nullptr, l, r);
}
// The "/" form with an N-dimensional operand.
int arraydivide(ExecContext*, ValueDescriptor* l, ValueDescriptor* r) {
    return not_yet(nullptr, l, r);
}
