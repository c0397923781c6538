// The linear-algebra handler list: X(opcode, handler, argument class) for the
// matrix product and division, the transposes and the product's kernel
// choice. The executer's dispatch is generated from it (argument classes:
// executer/dispatch.h); a new intrinsic of this area adds its row here.
#pragma once

#include <functional>

#include "linalg.h"

// x'y, which the compiler fuses into one word: (x') * y.
int op_xprimey(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
               int top);

// dot: the dot products of corresponding columns of two matrices with the
// same rows, a single column pairing with every column of the other.
int intrinsic_dot(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top);

// inv, det: inverse and determinant of a scalar, a square matrix or every
// square slice of an array, in the operand's slot.
int intrinsic_inv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top);
int intrinsic_det(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top);

// chol, invpd: the Cholesky factor and the positive-definite inverse.
int intrinsic_chol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top);
int intrinsic_invpd(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
// solpd(b, A): A x = b for a positive definite A; x in b's slot.
int intrinsic_solpd(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);

// linsolve(b, A): inverse(A) b; x in b's slot.
int intrinsic_linsolve(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);

// vech, xpnd, vecr, invswp: triangle to column and back, row-order column,
// and the sweep inverse, each in the operand's slot.
int intrinsic_vech(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top);
int intrinsic_xpnd(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top);
int intrinsic_vecr(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top);
int intrinsic_invswp(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
// The n x n a swept in place; pivots under tol have their rows and columns
// zeroed.
void sweep_inverse(double* a, int64_t n, double tol);

// cholup(R, X), choldn(R, X): the factor of R'R + X'X or R'R - X'X;
// cholsol(b, R): x of R'R x = b. The result replaces the first operand.
int intrinsic_cholup(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
int intrinsic_choldn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
int intrinsic_cholsol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
// The kernels behind them, on row-major n x n factors; c and s hold n
// doubles each. The downdate returns 1, or -1 when A - X'X would not be
// positive definite.
void givens_generate(double* a, double* c, double* s, double b);
void chol_update_kernel(double* r, const double* x, double* c, double* s, int64_t n, int64_t k);
int chol_downdate_kernel(double* r, const double* x, double* c, double* s, int64_t n, int64_t k);
// x := (L U)^-1 x with L the lower and U the upper triangle of m.
void chol_solve_kernel(double* x, const double* m, int64_t n);

// qr_new(x): the R of x = Q R.
// olsqr(y, x [, flag]), olsqr2(y, x), svdsol(y, x): least-squares fits.
int intrinsic_olsqr(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
int intrinsic_olsqr2(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
int intrinsic_svdsol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
int intrinsic_qr_new(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);

// lu(x): L in x's slot, U above it; crout(x), croutp(x): the packed Crout
// factor, croutp with the row order appended.
int intrinsic_lu(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                 tbbAddressHash* holder, int top);
int intrinsic_crout(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
int intrinsic_croutp(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);

// band(A, b), bandrv(B): full and compact band forms; bandchol(A),
// bandcholsol(B, L), bandsolpd(B, A), bandltsol(B, L): the band Cholesky
// factor and the solves. The result replaces the first operand.
int intrinsic_band(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top);
int intrinsic_bandrv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
int intrinsic_bandchol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);
int intrinsic_bandcholsol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* holder, int top);
int intrinsic_bandsolpd(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top);
int intrinsic_bandltsol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top);
// The kernels on n x w compact bands: the factor L (corner preset to 0) with
// 0, or 1 at a zero pivot, 2 at a negative one (det written on success); the
// solve of L L' x = v; the solve of L X = B in place for n x q X.
int band_cholesky(const double* a, int64_t n, int64_t w, double* l, double* det);
void band_cholesky_solve(double* x, const double* v, const double* l, int64_t n, int64_t w);
void band_lower_solve(double* x, const double* l, int64_t n, int64_t q, int64_t w);

// ldlp(A): the packed Bunch-Kaufman factorisation with its pivot row;
// ldlsol(b, P): x of A x = b from it; ldl(A): the factors L and D.
int intrinsic_ldlp(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top);
int intrinsic_ldl(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top);
int intrinsic_ldlsol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);

#define ORVIK_LINALG_HANDLERS(X)                                                                   \
    X(MULT, op_mult, CheckedScalar<std::multiplies<double>>)                                       \
    X(DIV, op_div, Checked<2>)                                                                     \
    X(XPRIMEY, op_xprimey, WithContext)                                                            \
    X(TRANSPOSE, intrinsic_transpose, Standard)                                                    \
    X(DTRANSPOSE, intrinsic_dtranspose, Standard)                                                  \
    X(MULMETHOD, intrinsic_mulmethod, Standard)                                                    \
    X(COLUMN_DOT, intrinsic_dot, WithContext)                                                      \
    X(INV, intrinsic_inv, WithContext)                                                             \
    X(DET, intrinsic_det, WithContext)                                                             \
    X(CHOL, intrinsic_chol, WithContext)                                                           \
    X(INVPD, intrinsic_invpd, WithContext)                                                         \
    X(SOLPD, intrinsic_solpd, WithContext)                                                         \
    X(LINSOLVE, intrinsic_linsolve, WithContext)                                                   \
    X(VECH, intrinsic_vech, WithContext)                                                           \
    X(XPND, intrinsic_xpnd, WithContext)                                                           \
    X(VECR, intrinsic_vecr, WithContext)                                                           \
    X(INVSWP, intrinsic_invswp, WithContext)                                                       \
    X(CHOLUP, intrinsic_cholup, WithContext)                                                       \
    X(CHOLDN, intrinsic_choldn, WithContext)                                                       \
    X(CHOLSOL, intrinsic_cholsol, WithContext)                                                     \
    X(QR_NEW, intrinsic_qr_new, WithContext)                                                       \
    X(OLSQR, intrinsic_olsqr, WithContext)                                                         \
    X(OLSQR2, intrinsic_olsqr2, WithContext)                                                       \
    X(SVDSOL, intrinsic_svdsol, WithContext)                                                       \
    X(LU, intrinsic_lu, WithContext)                                                               \
    X(CROUTFUN, intrinsic_crout, WithContext)                                                      \
    X(CROUTFP, intrinsic_croutp, WithContext)                                                      \
    X(BAND, intrinsic_band, WithContext)                                                           \
    X(BANDRV, intrinsic_bandrv, WithContext)                                                       \
    X(BANDCHOL, intrinsic_bandchol, WithContext)                                                   \
    X(BANDCHOLSOL, intrinsic_bandcholsol, WithContext)                                             \
    X(BANDSOLPD, intrinsic_bandsolpd, WithContext)                                                 \
    X(BANDLTSOL, intrinsic_bandltsol, WithContext)                                                 \
    X(LDL, intrinsic_ldlp, WithContext)                                                            \
    X(LDLSOL, intrinsic_ldlsol, WithContext)                                                       \
    X(LDL_FACTORS, intrinsic_ldl, WithContext)
