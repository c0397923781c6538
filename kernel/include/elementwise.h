// The two-operand element-wise drivers (op_plus, op_minus, op_dotmult,
// op_dotdiv) and their N-dimensional and sparse forms, which the operators
// and the matrix product and division share.
//
// A driver takes the workspace, the left slot (second from the top) and the
// right slot (the top) and returns 0 or an engine error number; it raises
// nothing. On 0 the result is in the left slot and the right operand's owned
// block has been freed or taken over by the result, so the caller drops the
// right slot without releasing it. On an error both slots are valid values,
// at most converted in place (a string made its one-element matrix,
// dataframe metadata dropped), and the caller raises the number with
// raise_error.
#pragma once

#include "value.h"
#include "workspace.h"

int op_plus(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);    // PLUS
int op_minus(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);   // MINUS
int op_dotmult(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right); // DOTMULT
int op_dotdiv(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);  // DOTDIV

// The N-dimensional forms, reached from the drivers when either operand is an
// ARRAY: each returns 0 with the result of the broadcast shape in the left
// slot, or an engine error number for the caller to raise (the walk is
// kernel/ops/array_forms.cpp).
int plus_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int minus_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int dotmult_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int dotdiv_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);

// The sparse forms, reached once the drivers have refused an uninitialised
// sparse operand (152) and the types that no sparse form takes (71): each
// returns 0 with the result in the left slot, sparse or dense as the family
// and the operand pair decide, or an engine error number for the caller to
// raise (kernel/ops/sparse_arith.cpp).
int plus_sparse(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int minus_sparse(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int dotmult_sparse_sparse(ValueDescriptor* left, ValueDescriptor* right);
int dotmult_sparse_scalar(ValueDescriptor* left, ValueDescriptor* right);
int dotmult_scalar_sparse(ValueDescriptor* left, ValueDescriptor* right);
int dotmult_sparse_dense(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int dotmult_dense_sparse(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int dotdiv_sparse_sparse(ValueDescriptor* left, ValueDescriptor* right);
int dotdiv_sparse_scalar(ValueDescriptor* left, ValueDescriptor* right);
int dotdiv_scalar_sparse(ValueDescriptor* left, ValueDescriptor* right);
int dotdiv_sparse_dense(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int dotdiv_dense_sparse(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);

// maxv and minv with a sparse operand on either side: a dense result unless
// both are sparse.
int maxv_sparse(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int minv_sparse(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);

// XPRIMEY in the alternative executer loop when "*" has its element-wise
// meaning: -1, touching nothing.
int op_xprimey_unsupported(ValueDescriptor* slot);
