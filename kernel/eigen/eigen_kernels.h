// The engine's own dense eigenvalue and singular-value kernels: reductions to
// tridiagonal, Hessenberg and bidiagonal form and the QL/QR iterations on
// them, after the EISPACK and LINPACK algorithms.
//
// Storage: a matrix argument is an array of doubles with row stride nm,
// element (i, j), counted from 1, at (i - 1) * nm + (j - 1): the engine's
// row-major layout, so a caller passes a value's data with nm = n. A complex
// matrix is two arrays, the real and the imaginary block of the engine's split
// storage. Only dsvdc takes column-major arrays with leading dimensions.
//
// Every kernel allocates nothing, keeps no state, takes all workspace from its
// caller and never raises an engine error: failure is a status (ierr, info).
// For n < 1 a kernel sets its status to 0 and does nothing else.
//
// Where the published routines call their overflow-safe modulus, these
// kernels take sqrt(a * a + b * b) directly: data whose squares overflow
// (magnitudes above about 1e154) turn into infinities and NaNs and end in a
// status instead of a result.
//
// The trailing iteration-limit arguments exist for tests, which exhaust a
// reduced budget; callers leave them at their defaults.
#pragma once

#include <cstdint>

// --- Level-1 kernels --------------------------------------------------------

// A Givens rotation with c * a + s * b = r and -s * a + c * b = 0: *a becomes
// r, *b the one-number encoding z (s when |a| > |b|, else 1 / c, or 1 when
// c = 0), and *c, *s the cosine and the sine.
void plane_rotation_setup(double* a, double* b, double* c, double* s);
// dx[k * incx] *= da for k = 0 .. n-1; nothing when n <= 0 or incx <= 0.
void scale_vector(int64_t n, double da, double* dx, int64_t incx);
// Exchanges two strided vectors; a negative stride walks its vector from the
// far end, as in the reference BLAS. Nothing when n <= 0.
void swap_vectors(int64_t n, double* dx, int64_t incx, double* dy, int64_t incy);

// --- Real symmetric matrices ------------------------------------------------

// Householder reduction of the symmetric a (lower triangle read) to the
// tridiagonal d (diagonal), e (e(2..n) subdiagonal, e(1) = 0) and e2 = e^2.
// The strict lower triangle of a is overwritten with the Householder vectors.
void symmetric_tridiag(int64_t nm, int64_t n, double* a, double* d, double* e, double* e2);
// The same reduction keeping its orthogonal matrix: z = Q with Q' A Q = T.
// a is only read.
void symmetric_tridiag_accumulate(int64_t nm, int64_t n, const double* a, double* d, double* e,
                                  double* z);

// |x| * 2^-52, the spacing of doubles near x used by tridiag_ql_values.
double relative_epsilon(double x);
// Eigenvalues of the symmetric tridiagonal (d, e2), ascending in d, by the
// rational QL iteration. ierr: 0; l when eigenvalue l did not converge within
// max_iterations or met an infinite bound (d(1..l-1) are ascending then); -1
// when a NaN defeated the search for a negligible subdiagonal element.
void tridiag_ql_values(int64_t n, double* d, double* e2, int64_t* ierr,
                       int64_t max_iterations = 30);
// Eigenvalues (ascending in d) and eigenvectors: the rotations are applied to
// the columns of z (the reduction's Q, or the identity). ierr as above, except
// that after a failure at l nothing is sorted.
void tridiag_ql_vectors(int64_t nm, int64_t n, double* d, double* e, double* z, int64_t* ierr,
                        int64_t max_iterations = 30);

// --- Complex Hermitian matrices ---------------------------------------------

// Reduction of the Hermitian (ar, ai) (lower triangles read) to the real
// symmetric tridiagonal d, e, e2; tau holds n unit complex numbers as
// (re, im) pairs. The strict lower triangles and the diagonal of ai keep what
// hermitian_tridiag_back needs; the diagonal of ar is restored.
void hermitian_tridiag(int64_t nm, int64_t n, double* ar, double* ai, double* d, double* e,
                       double* e2, double* tau);
// Turns the first m columns of zr (eigenvectors of the tridiagonal matrix)
// into the eigenvectors (zr, zi) of the Hermitian matrix.
void hermitian_tridiag_back(int64_t nm, int64_t n, const double* ar, const double* ai,
                            const double* tau, int64_t m, double* zr, double* zi);

// --- Real general matrices --------------------------------------------------

// Reduction of rows and columns low..igh of a to upper Hessenberg form by
// stabilised elimination; the multipliers stay below the subdiagonal and
// pivot_rows(m), at position m - 1, records the row exchanged with row m.
void hessenberg_eliminate(int64_t nm, int64_t n, int64_t low, int64_t igh, double* a,
                          int64_t* pivot_rows);
// The matrix of those transformations, into z.
void hessenberg_accumulate(int64_t nm, int64_t n, int64_t low, int64_t igh, const double* a,
                           const int64_t* pivot_rows, double* z);

// Eigenvalues (wr + i wi, in Schur-form order; a complex pair with its
// positive imaginary part first) of the upper Hessenberg h by the double-shift
// QR iteration; h is destroyed. ierr: 0, or the index en of the eigenvalue on
// which the budget of budget_per_order * n iterations ran out (wr, wi at
// en + 1 .. n and outside low..igh are final then); igh at once when h holds
// an infinity.
void hessenberg_qr_values(int64_t nm, int64_t n, int64_t low, int64_t igh, double* h, double* wr,
                          double* wi, int64_t* ierr, int64_t budget_per_order = 60);
// Also the eigenvectors: z enters as the reduction's transformations and
// leaves with column j the eigenvector of eigenvalue j (for a pair j, j + 1:
// real part in column j, imaginary part in column j + 1), unnormalised.
void hessenberg_qr_vectors(int64_t nm, int64_t n, int64_t low, int64_t igh, double* h, double* wr,
                           double* wi, double* z, int64_t* ierr, int64_t budget_per_order = 60);

// The real Schur form: the iteration of hessenberg_qr_vectors without its
// back substitution, so that h leaves as the quasi-triangular Schur form and
// z as the accumulated transformations (z h z' is the matrix z entered with
// times h as it entered); ierr as there.
void hessenberg_qr_schur(int64_t nm, int64_t n, int64_t low, int64_t igh, double* h, double* wr,
                         double* wi, double* z, int64_t* ierr, int64_t budget_per_order = 30);

// Reduction of rows and columns low..igh of the n x n a (row stride n) to
// upper Hessenberg form by Householder reflections; ort (n) keeps their data
// and a keeps it below the subdiagonal. The accumulation writes the
// orthogonal matrix of the reduction into z (n x n); ort is overwritten.
void hessenberg_reduce_real(int64_t n, int64_t low, int64_t igh, double* a, double* ort);
void hessenberg_accumulate_real(int64_t n, int64_t low, int64_t igh, const double* a, double* ort,
                                double* z);

// Real-form eigenvectors (as hessenberg_qr_vectors leaves them, row stride n)
// into split complex form: zr keeps the real parts, zi receives the imaginary
// parts; the second column of a pair becomes the conjugate of the first.
void unpack_complex_eigenvectors(const double* wi, double* zr, double* zi, int64_t n);

// --- Complex general matrices -----------------------------------------------

// Reduction of rows and columns low..igh of (ar, ai) to upper Hessenberg form
// by Householder reflections; the reflection data stay below the subdiagonal
// and in ortr, orti (igh entries each).
void complex_hessenberg_unitary(int64_t nm, int64_t n, int64_t low, int64_t igh, double* ar,
                                double* ai, double* ortr, double* orti);
// The principal square root (real part >= 0) of xr + i xi.
void complex_sqrt_principal(double* yr, double* yi, double xr, double xi);
// Eigenvalues of the complex upper Hessenberg (hr, hi) by the shifted QR
// iteration; ierr: 0, or the position en whose eigenvalue had not converged
// when the budget of budget_per_order * n steps ran out; igh at once when the
// active block holds an infinity.
void complex_qr_eigenvalues(int64_t nm, int64_t n, int64_t low, int64_t igh, double* hr, double* hi,
                            double* wr, double* wi, int64_t* ierr, int64_t budget_per_order = 60);
// Also the eigenvectors into (zr, zi), from a matrix that
// complex_hessenberg_unitary reduced (its ortr, orti are overwritten).
void complex_qr_eigenvectors(int64_t nm, int64_t n, int64_t low, int64_t igh, double* ortr,
                             double* orti, double* hr, double* hi, double* wr, double* wi,
                             double* zr, double* zi, int64_t* ierr, int64_t budget_per_order = 60);

// --- Singular value decomposition -------------------------------------------

// X = U diag(s) V' of the real n x p column-major x (destroyed). job: tens
// digit of job mod 100 for U (0 none, 1 all n columns, 2 the first min(n, p)),
// units digit for V (0 none, else all p). s has min(n + 1, p) elements, e p,
// work n. info: 0, or the order of the part still unreduced when a singular
// value took max_sweeps sweeps.
void dsvdc(double* x, int64_t ldx, int64_t n, int64_t p, double* s, double* e, double* u,
           int64_t ldu, double* v, int64_t ldv, double* work, int32_t job, int64_t* info,
           int64_t max_sweeps = 100);
// The same for the complex n x p x in the engine's split row-major storage;
// u is n x ncu, v p x p, s, e and work complex vectors of min(n + 1, p), p and
// n elements, each array its real parts followed by its imaginary parts. The
// tens digit of job is job / 10.
void zsvdc(double* x, int64_t n, int64_t p, double* s, double* e, double* u, double* v,
           double* work, int32_t job, int64_t* info, int64_t max_sweeps = 100);

// --- The names the decomposition intrinsics use -----------------------------
// The same kernels under the names of their callers (the balancing, Schur,
// Hessenberg, eigenvalue, singular-value and Cholesky-inverse code); statuses
// are written through code as above.

// x := alpha * x over n elements with stride incx; nothing when n <= 0.
inline void blas_dscal(int64_t n, double* x, int64_t incx, double alpha) {
    scale_vector(n, alpha, x, incx);
}
inline void hessenberg_elmhes(int64_t nm, int64_t n, int64_t low, int64_t igh, double* a,
                              int64_t* work) {
    hessenberg_eliminate(nm, n, low, igh, a, work);
}
inline void hessenberg_eltran(int64_t nm, int64_t n, int64_t low, int64_t igh, const double* a,
                              const int64_t* work, double* z) {
    hessenberg_accumulate(nm, n, low, igh, a, work, z);
}
inline void hessenberg_corth(int64_t nm, int64_t n, int64_t low, int64_t igh, double* ar,
                             double* ai, double* ortr, double* orti) {
    complex_hessenberg_unitary(nm, n, low, igh, ar, ai, ortr, orti);
}
inline void hqr_values(int64_t nm, int64_t n, int64_t low, int64_t igh, double* h, double* wr,
                       double* wi, int64_t* code) {
    hessenberg_qr_values(nm, n, low, igh, h, wr, wi, code);
}
inline void hqr_vectors(int64_t nm, int64_t n, int64_t low, int64_t igh, double* h, double* wr,
                        double* wi, double* z, int64_t* code) {
    hessenberg_qr_vectors(nm, n, low, igh, h, wr, wi, z, code);
}
inline void complex_eigvec_unpack(const double* wi, double* z, double* zi, int64_t n) {
    unpack_complex_eigenvectors(wi, z, zi, n);
}
inline void comqr_values(int64_t nm, int64_t n, int64_t low, int64_t igh, double* hr, double* hi,
                         double* wr, double* wi, int64_t* code) {
    complex_qr_eigenvalues(nm, n, low, igh, hr, hi, wr, wi, code);
}
inline void comqr_vectors(int64_t nm, int64_t n, int64_t low, int64_t igh, double* ortr,
                          double* orti, double* hr, double* hi, double* wr, double* wi, double* zr,
                          double* zi, int64_t* code) {
    complex_qr_eigenvectors(nm, n, low, igh, ortr, orti, hr, hi, wr, wi, zr, zi, code);
}
inline void tridiag_tred1(int64_t nm, int64_t n, double* a, double* d, double* e, double* e2) {
    symmetric_tridiag(nm, n, a, d, e, e2);
}
inline void tridiag_tred2(int64_t nm, int64_t n, const double* a, double* d, double* e, double* z) {
    symmetric_tridiag_accumulate(nm, n, a, d, e, z);
}
inline void tridiag_tqlrat(int64_t n, double* d, double* e2, int64_t* code) {
    tridiag_ql_values(n, d, e2, code);
}
inline void tridiag_tql2(int64_t nm, int64_t n, double* d, double* e, double* z, int64_t* code) {
    tridiag_ql_vectors(nm, n, d, e, z, code);
}
inline void hermitian_htridi(int64_t nm, int64_t n, double* ar, double* ai, double* d, double* e,
                             double* e2, double* tau) {
    hermitian_tridiag(nm, n, ar, ai, d, e, e2, tau);
}
inline void hermitian_htribk(int64_t nm, int64_t n, const double* ar, const double* ai,
                             const double* tau, int64_t m, double* zr, double* zi) {
    hermitian_tridiag_back(nm, n, ar, ai, tau, m, zr, zi);
}
inline void dsvdc_real(double* x, int64_t ldx, int64_t n, int64_t p, double* s, double* e,
                       double* u, int64_t ldu, double* v, int64_t ldv, double* work, int32_t job,
                       int64_t* info) {
    dsvdc(x, ldx, n, p, s, e, u, ldu, v, ldv, work, job, info);
}
// The complex kernel is zsvdc above: its s holds 2 * min(n + 1, p) doubles
// (real parts, then imaginary parts, which the kernel needs while it works),
// not min(n + 1, p).
