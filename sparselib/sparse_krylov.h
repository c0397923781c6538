// The library's further iterative routines, beside the real CG and BiCG
// solvers: complex conjugate and biconjugate gradient solvers, power
// iteration with Hotelling deflation, and the real and complex Lanczos and
// Arnoldi processes. Complex
// vectors are 2n doubles (real parts, then imaginary parts); their products
// are bilinear (no conjugation), so the complex CG and Lanczos suit complex
// symmetric matrices (A' = A), not hermitian ones.
#pragma once

#include <cstdint>

#include "sparse_matrix.h"
#include "sparse_products.h"

// Fills x with rand() - 0x3fffffff per element (as a 32-bit integer), then
// divides it by its largest magnitude.
void sp_random_start_vector(uint64_t n, double* x);

// Complex conjugate gradient on b (2n doubles in, the solution out). It stops
// when both parts of r.r or of p.Ap are within eps in magnitude; after
// maxit + 1 iterations without that it gives up with 478 and leaves b as it
// was. Status 0, 1 (A null), 12 (b null), 25, 478 or a product status.
int sp_conjgrad_complex(sparseMatrix* A, double* b, int32_t maxit, double eps);
// Complex biconjugate gradient (transposed products without conjugation):
// stops when the 2n doubles of r pass vec_within_tol; 478 after maxit + 1
// iterations without that. Statuses as above.
int sp_biconjgrad_complex(sparseMatrix* A, double* b, int32_t maxit, double eps);

// lambda := y_i / x_i for the last i with x_i and y_i both nonzero; 1 (and
// *lambda stored) when lambda is not 0 and every |x_i lambda - y_i| is at
// most tol, else 0 with *lambda untouched.
int sp_eigen_ratio_test(double* lambda, const double* y, const double* x, uint64_t n, double tol);
// The dominant eigenvalue of a square A and its eigenvector (scaled to
// largest magnitude 1) by at most maxit power steps from a random start.
// Status 0, 7 (not square), 12 (x or lambda null), 25, 478 (no convergence
// within maxit steps; x and lambda untouched) or a product status.
int sp_power_iteration(sparseMatrix* A, int32_t maxit, double* x, double* lambda, double tol);

// *out := a new general matrix equal to A - lambda v v' (A real and ended,
// symmetric storage expanded), with the update formed over the entries of v
// of magnitude at least tol, in both triangles, so that a symmetric A stays
// symmetric; positions the update creates are added. v should have unit
// 2-norm: then v is an eigenvector of the result for 0, and every other
// eigenpair of a symmetric A is kept. Status 0, 1, 4, 7, 12, 13 or 25 (*out
// stays null on failure).
int sp_deflate_real(const sparseMatrix* A, const double* v, double lambda, double tol,
                    sparseMatrix** out);
// All n eigenvalues of a symmetric real A, largest magnitude first: power
// iteration (at most maxit steps each) on A, then on each deflated matrix.
// values[k] gets the k-th eigenvalue and column k of vectors (n x n
// row-major, may be null) its eigenvector of unit 2-norm. A is not changed.
// Status 0, 1, 4, 7 (not square), 12 (values null), 13, 25, 31 (a zero
// eigenvalue met; the others are still computed), 478 (a power iteration did
// not converge) or a product status.
int sp_eigen_deflation_dense(sparseMatrix* A, int32_t maxit, double* vectors, double* values,
                             double tol);
// As above, but vectors (an array of n pointers, may be null) gets each
// eigenvector in its own malloc'ed array of n doubles, owned by the caller;
// pointers past the last eigenvector found are null.
int sp_eigen_deflation_list(sparseMatrix* A, int32_t maxit, double** vectors, double* values,
                            double tol);

// m steps of Lanczos on a symmetric A (property 232) from a random unit
// start: T (m x m, real, row-major; T->data has room for m*m doubles) gets
// the alphas on the diagonal and the betas beside it. Status 0, 1, 7 (m of 0
// or above the column count), 12 (T or its data null), 23 (not symmetric), 25
// or a product status.
int sp_lanczos_real(sparseMatrix* A, uint64_t m, sparseDenseOperand* T);
// m - 1 Arnoldi steps with modified Gram-Schmidt: column j of H (m x m)
// holds the coefficients h_0 .. h_j of A v_{j-1}, so column 0 stays zero.
// Status 0, 1, 7, 12, 25 or a product status.
int sp_arnoldi_real(sparseMatrix* A, uint64_t m, sparseDenseOperand* H);
// The complex forms: T and H complex (real block then imaginary block, room
// for 2*m*m doubles), the betas and h_j the principal square roots of w.w.
int sp_lanczos_complex(sparseMatrix* A, uint64_t m, sparseDenseOperand* T);
int sp_arnoldi_complex(sparseMatrix* A, uint64_t m, sparseDenseOperand* H);
