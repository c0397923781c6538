// The cross products behind the normal equations of the "/" operator: X'X
// and A'B of row-major engine values, and A^H B of interleaved column-major
// complex buffers. The row-major data go to the BLAS unchanged, read as
// their transposes; small operands use plain loops. Below them the
// column-order product wrappers of the decompositions.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "linalg.h"
#include "mkl_blas.h"

namespace {

// Operands of at most this many elements are multiplied by the own loops.
constexpr uint64_t OWN_LOOP_ELEMENTS = 99;

} // namespace

// A is r x a, B is r x b and out is a x b, all row-major. Each entry is summed completely before
// it is stored, in row order, so r = 0 yields zeros.
void matmul_at_b_dot(const double* A, const double* B, double* out, int64_t r, int64_t a,
                     int64_t b) {
    for (int64_t i = 0; i < a; ++i)
        for (int64_t j = 0; j < b; ++j) {
            double s = 0.0;
            for (int64_t k = 0; k < r; ++k) s = s + A[k * a + i] * B[k * b + j];
            out[i * b + j] = s;
        }
}

// Same product and shapes as matmul_at_b_dot, but each row k of A and B adds its outer product to
// the whole of out. The inner loop then walks B and out contiguously.
void matmul_at_b_rank1(const double* A, const double* B, double* out, int64_t r, int64_t a,
                       int64_t b) {
    // The sums accumulate in out itself, so it must start at zero and must not overlap A or B.
    std::memset(out, 0, static_cast<size_t>(a * b) * 8);
    for (int64_t k = 0; k < r; ++k)
        for (int64_t i = 0; i < a; ++i) {
            const double x = A[k * a + i];
            for (int64_t j = 0; j < b; ++j) out[i * b + j] = out[i * b + j] + x * B[k * b + j];
        }
}

void moment_real(const ValueDescriptor* x, double* out) {
    const int64_t r = x->rows, c = x->cols;
    const double* d = static_cast<const double*>(x->data);
    if (c == 1) {
        double s = 0.0;
        for (int64_t i = 0; i < r; ++i) s = s + d[i] * d[i];
        out[0] = s;
        return;
    }
    // The limit counts elements of X: 33 x 3 = 99 stays with the own loops, 34 x 3 = 102 goes to
    // the BLAS.
    if (static_cast<uint64_t>(r * c) > OWN_LOOP_ELEMENTS) {
        // Column-major, the row-major X is X' (c x r): X' (X')' = X'X.
        const mkl::MKL_INT m = c, k = r;
        const double one = 1.0, zero = 0.0;
        // X'X is symmetric, so the column-major result reads the same in row-major order. If the
        // BLAS refuses the counts, control falls through to the loops.
        if (mkl::dgemm("N", "T", &m, &m, &k, &one, d, &m, d, &m, &zero, out, &m) == mkl::BLAS_OK)
            return;
    }
    // With no rows the rank-1 form only clears out.
    if (r >= 1)
        matmul_at_b_dot(d, d, out, r, c, c);
    else
        matmul_at_b_rank1(d, d, out, r, c, c);
}

void crossprod_real(const ValueDescriptor* av, const ValueDescriptor* bv, double* out) {
    const int64_t r = av->rows, a = av->cols, b = bv->cols;
    const double* A = static_cast<const double*>(av->data);
    const double* B = static_cast<const double*>(bv->data);
    // The two vector cases come before the size test, so they use the plain loops at any length.
    // Here each row of A is scaled by the matching element of B and added up.
    if (b == 1) {
        std::memset(out, 0, static_cast<size_t>(a) * 8);
        for (int64_t i = 0; i < r; ++i)
            for (int64_t j = 0; j < a; ++j) out[j] = out[j] + A[i * a + j] * B[i];
        return;
    }
    // The mirror case: A is a single column and scales the rows of B.
    if (a == 1) {
        std::memset(out, 0, static_cast<size_t>(b) * 8);
        for (int64_t i = 0; i < r; ++i)
            for (int64_t j = 0; j < b; ++j) out[j] = out[j] + B[i * b + j] * A[i];
        return;
    }
    // Only the size of A decides, not that of B: r = 10 and a = 9 keep the loops however wide B
    // is. The size test runs first, so the BLAS is not called for small operands, and a refusal
    // ends in the same loop below.
    if (static_cast<uint64_t>(r * a) > OWN_LOOP_ELEMENTS &&
        mkl::cblas_dgemm(mkl::CblasRowMajor, mkl::CblasTrans, mkl::CblasNoTrans, a, b, r, 1.0, A, a,
                         B, b, 0.0, out, b) == mkl::BLAS_OK)
        return;
    matmul_at_b_rank1(A, B, out, r, a, b);
}

// A is r x a and B is r x b, column-major with interleaved pairs; P receives a x b in the same
// layout.
void crossprod_complex_conj(const double* A, int64_t a, int64_t r, const double* B, int64_t b,
                            double* P) {
    const mkl::MKL_Complex16 one{1.0, 0.0}, zero{0.0, 0.0};
    // The BLAS demands leading dimensions of at least 1 even for empty operands.
    const mkl::MKL_INT m = a, n = b, k = r, ld = r > 0 ? r : 1, ldc = a > 0 ? a : 1;
    const auto* ac = reinterpret_cast<const mkl::MKL_Complex16*>(A);
    const auto* bc = reinterpret_cast<const mkl::MKL_Complex16*>(B);
    auto* pc = reinterpret_cast<mkl::MKL_Complex16*>(P);
    if (mkl::zgemm("C", "N", &m, &n, &k, &one, ac, &ld, bc, &ld, &zero, pc, &ldc) == mkl::BLAS_OK)
        return;
    // Counts beyond the BLAS: the same product by plain loops.
    for (int64_t i = 0; i < a; ++i)
        for (int64_t j = 0; j < b; ++j) {
            double re = 0.0, im = 0.0;
            for (int64_t t = 0; t < r; ++t) {
                const mkl::MKL_Complex16 x = ac[i * r + t], y = bc[j * r + t];
                // This adds conj(x) * y: x = 1 + 2i and y = 3 + 4i contribute 11 - 2i.
                re = re + (x.real * y.real + x.imag * y.imag);
                im = im + (x.real * y.imag - x.imag * y.real);
            }
            pc[i + j * a] = {re, im};
        }
}

// The column-order product wrappers: P = alpha op(A) op(B) with m = p2,
// k = p3, n = p4, beta 0 and ldc = p2.
void dgemm_tn(const double* A, const double* B, int64_t p2, int64_t p3, int64_t p4, double* P) {
    const double one = 1.0, zero = 0.0;
    // Under "T" the stored A is p3 x p2 and B is p3 x p4, yet both have column stride p2. So p3
    // must not exceed p2, and only the first p3 entries of each column are read.
    const mkl::MKL_INT m = p2, k = p3, n = p4, lda = p2, ldb = p2, ldc = p2;
    mkl::dgemm("T", "N", &m, &n, &k, &one, A, &lda, B, &ldb, &zero, P, &ldc);
}

void dgemm_nn(const double* A, const double* B, int64_t p2, int64_t p3, int64_t p4, double* P) {
    const double one = 1.0, zero = 0.0;
    // Here B has p3 rows, so its stride is p3; both operands are packed.
    const mkl::MKL_INT m = p2, k = p3, n = p4, lda = p2, ldb = p3, ldc = p2;
    mkl::dgemm("N", "N", &m, &n, &k, &one, A, &lda, B, &ldb, &zero, P, &ldc);
}

void dgemm_nt_scaled(const double* A, const double* B, int64_t p2, int64_t p3, int64_t p4,
                     double* P, double alpha) {
    const double zero = 0.0;
    // B is stored as p4 x p3 and transposed by the call, hence the stride p4.
    const mkl::MKL_INT m = p2, k = p3, n = p4, lda = p2, ldb = p4, ldc = p2;
    mkl::dgemm("N", "T", &m, &n, &k, &alpha, A, &lda, B, &ldb, &zero, P, &ldc);
}

// Returns 1 with P untouched when the scratch block cannot be had. The product is formed in that
// block first because the reordering into P reads it as a separate source.
int dgemm_nt_transposed(const double* A, const double* B, int64_t p2, int64_t p3, int64_t p4,
                        double* P) {
    const uint64_t count = uint64_t(p2) * uint64_t(p4);
    // malloc may return null for zero bytes, which would look like a failure, so at least one
    // element is requested.
    auto* tmp = static_cast<double*>(std::malloc(size_t(count ? count : 1) * sizeof(double)));
    if (!tmp) return 1;
    dgemm_nt_scaled(A, B, p2, p3, p4, tmp, 1.0);
    transpose_real(tmp, p2, p4, P);
    std::free(tmp);
    return 0;
}

void zgemm_nn(const double* A, const double* B, int64_t p2, int64_t p3, int64_t p4, double* P) {
    const mkl::MKL_Complex16 one{1.0, 0.0}, zero{0.0, 0.0};
    // Dimensions and strides count complex elements, not doubles, so they match those of dgemm_nn.
    const mkl::MKL_INT m = p2, k = p3, n = p4, lda = p2, ldb = p3, ldc = p2;
    mkl::zgemm("N", "N", &m, &n, &k, &one, reinterpret_cast<const mkl::MKL_Complex16*>(A), &lda,
               reinterpret_cast<const mkl::MKL_Complex16*>(B), &ldb, &zero,
               reinterpret_cast<mkl::MKL_Complex16*>(P), &ldc);
}

void zgemm_cn(const double* A, const double* B, int64_t p2, int64_t p3, int64_t p4, double* P) {
    const mkl::MKL_Complex16 one{1.0, 0.0}, zero{0.0, 0.0};
    // The conjugate-transpose twin of dgemm_tn, with the same shared stride p2 and the same bound
    // on p3.
    const mkl::MKL_INT m = p2, k = p3, n = p4, lda = p2, ldb = p2, ldc = p2;
    mkl::zgemm("C", "N", &m, &n, &k, &one, reinterpret_cast<const mkl::MKL_Complex16*>(A), &lda,
               reinterpret_cast<const mkl::MKL_Complex16*>(B), &ldb, &zero,
               reinterpret_cast<mkl::MKL_Complex16*>(P), &ldc);
}

void zgemm_nc_scaled(const double* A, const double* B, int64_t p2, int64_t p3, int64_t p4,
                     double* P, double alpha_re, double alpha_im) {
    const mkl::MKL_Complex16 alpha{alpha_re, alpha_im}, zero{0.0, 0.0};
    // B is stored as p4 x p3; the call conjugates and transposes it, then scales the product by
    // the complex alpha.
    const mkl::MKL_INT m = p2, k = p3, n = p4, lda = p2, ldb = p4, ldc = p2;
    mkl::zgemm("N", "C", &m, &n, &k, &alpha, reinterpret_cast<const mkl::MKL_Complex16*>(A), &lda,
               reinterpret_cast<const mkl::MKL_Complex16*>(B), &ldb, &zero,
               reinterpret_cast<mkl::MKL_Complex16*>(P), &ldc);
}

// Takes the layout of crossprod_complex_conj but does not conjugate A: x = 1 + 2i and y = 3 + 4i
// contribute -5 + 10i.
void crossprod_complex_trans(const double* A, int64_t a, int64_t r, const double* B, int64_t b,
                             double* P) {
    const mkl::MKL_Complex16 one{1.0, 0.0}, zero{0.0, 0.0};
    const mkl::MKL_INT m = a, n = b, k = r, ld = r > 0 ? r : 1, ldc = a > 0 ? a : 1;
    mkl::zgemm("T", "N", &m, &n, &k, &one, reinterpret_cast<const mkl::MKL_Complex16*>(A), &ld,
               reinterpret_cast<const mkl::MKL_Complex16*>(B), &ld, &zero,
               reinterpret_cast<mkl::MKL_Complex16*>(P), &ldc);
}

// count must cover the r * a elements of A, since the transposed copy is written into a block of
// that size. Returns 1 before touching P when memory runs out.
int crossprod_real_kernel(const double* A, const double* B, uint64_t count, int64_t r, int64_t a,
                          int64_t b, double* P) {
    // The gather kernel reads its first operand from a 128-byte aligned
    // block.
    auto* raw = static_cast<double*>(std::malloc(size_t(count + 16) * sizeof(double)));
    if (!raw) return 1;
    const auto address = reinterpret_cast<uintptr_t>(raw);
    // Rounding up moves the start by at most 127 bytes, which the 16 spare doubles (128 bytes)
    // absorb; an address ending in 0x10 moves to 0x80. raw is kept because free needs the original
    // pointer.
    auto* at = reinterpret_cast<double*>((address + 127) & ~uintptr_t(127));
    transpose_real(A, r, a, at);
    matmul_kernel_gather(at, B, P, uint64_t(a), uint64_t(r), uint64_t(b));
    std::free(raw);
    return 0;
}
