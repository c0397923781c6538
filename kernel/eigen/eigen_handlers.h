// The decomposition handler list: X(opcode, handler, argument class) for the
// eigenvalue, singular-value, Schur, Hessenberg and balancing intrinsics.
// The executer's dispatch is generated from it (argument classes:
// executer/dispatch.h); a new intrinsic of this area adds its row here.
#pragma once

#include "errors.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// eig(x), eigv(x): eigenvalues (a complex column) and right eigenvectors of
// a general matrix or of every square slice of an array.
int intrinsic_eig(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top);
int intrinsic_eigv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top);
// eigh(x), eighv(x): the ascending real eigenvalues and orthonormal
// eigenvectors of a symmetric or Hermitian matrix or array.
int intrinsic_eigh(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top);
int intrinsic_eighv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);

// svds(x), svdusv(x), svdcusv(x): the singular values, and the full and
// compact decompositions x = u s v' of a matrix or of every array slice.
int intrinsic_svds(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top);
int intrinsic_svdusv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
int intrinsic_svdcusv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
// lapsvdcusv(x): the compact decomposition straight through LAPACK.
int intrinsic_lapsvdcusv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top);
// balance(x): B = Z^-1 x Z balanced, in x's slot, and the real Z above it.
int intrinsic_balance(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
// hess(x): x = Z H Z', H in x's slot and Z above it.
int intrinsic_hess(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top);
// schur(x [, flag [, select]]): x = Z S Z', S and Z from the marker's slot.
int intrinsic_schur(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);

// lapeighi, lapeighvi, lapeighb, lapeighvb: selected eigenvalues (and
// vectors) of a symmetric or Hermitian matrix; lapgeigh, lapgeighv: the
// symmetric-definite pair; lapgeig, lapgeigv: the general pair as (alpha,
// beta) with vectors; qz, lapgschur: the generalised Schur form.
int intrinsic_lapeighi(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);
int intrinsic_lapeighvi(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top);
int intrinsic_lapeighb(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);
int intrinsic_lapeighvb(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top);
int intrinsic_lapgeigh(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);
int intrinsic_lapgeighv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top);
int intrinsic_lapgeig(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
int intrinsic_lapgeigv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);
int intrinsic_qz(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                 tbbAddressHash* holder, int top);
int intrinsic_lapgschur(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top);
// sylvester(A, B, C): X of A X + X B = C, in A's slot.
int intrinsic_sylvester(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top);
// rescale(x [, method]), rescale(x, location, scale): (x - location) / scale
// per column, with the method's location and scale beside the result.
int intrinsic_rescale(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
// The column minima and maxima of the row-major rows x cols data: the first
// row seeds them, a later value replaces one only when strictly beyond it.
void column_min_max(const double* data, int64_t rows, int64_t cols, double* minimum,
                    double* maximum);
// xhessp(&f, x): the Hessian of the procedure f at x by forward differences.
int hessp(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
          int top);
// __lbfgsbsolve(&f, x0, data..., lower, upper, control, n): the bounded
// minimiser behind minimize.
int lbfgsbSolve(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
                int top);

#define ORVIK_EIGEN_HANDLERS(X)                                                                    \
    X(EIG, intrinsic_eig, WithContext)                                                             \
    X(EIGV, intrinsic_eigv, WithContext)                                                           \
    X(EIGH, intrinsic_eigh, WithContext)                                                           \
    X(EIGHV, intrinsic_eighv, WithContext)                                                         \
    X(SVDS, intrinsic_svds, WithContext)                                                           \
    X(SVDUSV, intrinsic_svdusv, WithContext)                                                       \
    X(SVDCUSV, intrinsic_svdcusv, WithContext)                                                     \
    X(LAPSVDCUSV, intrinsic_lapsvdcusv, WithContext)                                               \
    X(BALANCE, intrinsic_balance, WithContext)                                                     \
    X(HESS, intrinsic_hess, WithContext)                                                           \
    X(SCHUR, intrinsic_schur, WithContext)                                                         \
    X(LAPEIGHI, intrinsic_lapeighi, WithContext)                                                   \
    X(LAPEIGHVI, intrinsic_lapeighvi, WithContext)                                                 \
    X(LAPEIGHB, intrinsic_lapeighb, WithContext)                                                   \
    X(LAPEIGHVB, intrinsic_lapeighvb, WithContext)                                                 \
    X(LAPGEIGH, intrinsic_lapgeigh, WithContext)                                                   \
    X(LAPGEIGHV, intrinsic_lapgeighv, WithContext)                                                 \
    X(LAPGEIG, intrinsic_lapgeig, WithContext)                                                     \
    X(LAPGEIGV, intrinsic_lapgeigv, WithContext)                                                   \
    X(QZ, intrinsic_qz, WithContext)                                                               \
    X(LAPGSCHUR, intrinsic_lapgschur, WithContext)                                                 \
    X(SYLVESTER, intrinsic_sylvester, WithContext)                                                 \
    X(RESCALE, intrinsic_rescale, WithContext)                                                     \
    X(HESSP, hessp, WithContext)                                                                   \
    X(LBFGSBSOLVE, lbfgsbSolve, WithContext)
