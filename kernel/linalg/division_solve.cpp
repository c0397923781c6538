// The square solves of the "/" operator: the scratch result, the real driver
// for several right-hand sides (own Crout kernels or LAPACK dgesv) and the
// LAPACK wrappers for complex systems.

#include <cstdlib>
#include <new>

#include "errors.h"
#include "la_frame.h"
#include "linalg.h"
#include "mkl_lapack.h"

namespace {

// Both operands of at least this many elements go to LAPACK.
constexpr uint64_t MULTI_RHS_LAPACK_ELEMENTS = 400;
// A result of 2^53 doubles takes 2^56 bytes, so any accepted word count still converts to bytes
// within 64 bits.
constexpr uint64_t MAX_RESULT_WORDS = uint64_t{1} << 53;

using la::alloc_doubles;

} // namespace

// The pivot of row i stays in column perm[i], since the factor's columns are not moved. With n = 3
// and perm = {2, 0, 1} the elements tested are 2, 3 and 7. Only an exact zero counts, and an order
// of 0 has none.
bool crout_has_zero_pivot(const double* factor, const uint64_t* perm, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        if (factor[i * n + perm[i]] == 0.0) return true;
    return false;
}

// The result takes the shape of the left operand and is complex if either operand is: a 3 x 2 left
// with a complex right needs 12 words. scratch is written only after the allocation succeeds, so a
// failure leaves it as it was.
int div_alloc_result(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const ValueDescriptor* left, const ValueDescriptor* right,
                     ValueDescriptor* scratch, int left_index) {
    const bool complex = value_is_complex(left) || value_is_complex(right);
    uint64_t words;
    if (__builtin_mul_overflow(static_cast<uint64_t>(left->rows), static_cast<uint64_t>(left->cols),
                               &words) ||
        (complex && __builtin_mul_overflow(words, uint64_t{2}, &words)) || words > MAX_RESULT_WORDS)
        return raise_error(ws, stack, holder, left_index + 1, ERR_TOO_LARGE);
    double* data = alloc_doubles(words);
    if (!data) return raise_error(ws, stack, holder, left_index + 1, ERR_NO_MEMORY);
    *scratch = ValueDescriptor{};
    scratch->type = MAT | (complex ? tw::COMPLEX : 0);
    scratch->rows = left->rows;
    scratch->cols = left->cols;
    scratch->count = words;
    scratch->data = data;
    return 0;
}

// Solves A X = B for real operands and puts X in b's slot. Errors come back as bare codes, not
// raised here. scratch must be sized like b, because its buffer serves as workspace and its count
// becomes b's.
int div_solve_multi_real(ExecContext* ctx, ValueDescriptor* b, ValueDescriptor* a,
                         ValueDescriptor* scratch) {
    WorkspaceInfo* ws = ctx->ws;
    const int64_t n = a->rows, m = b->cols;
    const uint64_t nm = static_cast<uint64_t>(n) * static_cast<uint64_t>(m);
    double* sc = static_cast<double*>(scratch->data);

    // A into column order, in a buffer A's slot owns.
    if (!value_owns_data(a)) {
        double* t = alloc_doubles(static_cast<uint64_t>(n) * n);
        if (!t) return ERR_NO_MEMORY;
        transpose_real(static_cast<const double*>(a->data), n, n, t);
        a->data = t;
        // The slot now holds a private copy, so the flag must stop marking the data as borrowed.
        a->type &= ~tw::NOT_OWNED;
    } else {
        transpose_square_inplace(static_cast<double*>(a->data), n);
    }
    double* ad = static_cast<double*>(a->data);
    // Each right-hand side becomes contiguous: with n = 2 and m = 3, element (0, 2) moves from
    // index 2 to index 4.
    transpose_real(static_cast<const double*>(b->data), n, m, sc);
    double* sol = alloc_doubles(nm);
    if (!sol) return ERR_NO_MEMORY;

    double* result;
    // Either operand below the limit selects the own kernels: 20 x 20 with m = 20 goes to LAPACK,
    // with m = 19 (380 elements) it does not. An order of 0 also lands here.
    if (nm < MULTI_RHS_LAPACK_ELEMENTS ||
        static_cast<uint64_t>(n) * n < MULTI_RHS_LAPACK_ELEMENTS) {
        auto* perm = static_cast<uint64_t*>(malloc((n ? n : 1) * sizeof(uint64_t)));
        if (!perm) {
            free(sol);
            return ERR_NO_MEMORY;
        }
        // The determinant goes straight into last_determinant, before singularity is tested.
        const int st = crout_lu(ad, perm, n, 1, &ctx->last_determinant.real,
                                &ctx->last_determinant.is_complex, ctx->crout_tol);
        if (st != 0 || crout_has_zero_pivot(ad, perm, n)) {
            free(perm);
            free(sol);
            value_free_data(ws, a, 0);
            return ERR_SINGULAR;
        }
        crout_solve(ad, sc, sol, perm, n, m);
        transpose_real(sol, m, n, sc);
        free(sol);
        free(perm);
        result = sc;
        // The buffer now belongs to b, and clearing the pointer keeps scratch from owning it too.
        scratch->data = nullptr;
    } else {
        auto* piv = static_cast<mkl::MKL_INT*>(malloc(n * sizeof(mkl::MKL_INT)));
        if (!piv) {
            free(sol);
            return ERR_NO_MEMORY;
        }
        const mkl::MKL_INT nn = n, mm = m;
        mkl::MKL_INT info = 0;
        const int st = mkl::dgesv(&nn, &mm, ad, &nn, piv, sc, &nn, &info);
        // This must precede the determinant loop, because a refused call leaves no factor in ad.
        if (st == mkl::BLAS_COUNT_TOO_LARGE) {
            free(piv);
            free(sol);
            return ERR_NO_MEMORY;
        }
        double det = 1.0;
        // Pivots are 1-based, and each real row swap flips the sign: diagonal {3, 4} with piv {2,
        // 2} gives -12.
        for (int64_t i = 0; i < n; ++i) {
            det = det * ad[i * n + i];
            if (piv[i] != i + 1) det = -det;
        }
        free(piv);
        value_free_data(ws, a, 0);
        // An exactly zero diagonal of U is what dgesv reports in info; a
        // determinant that underflows to zero is no sign of singularity.
        if (st != mkl::BLAS_OK || info != 0) {
            free(sol);
            return ERR_SINGULAR;
        }
        // Stored only on success, so a singular system on this path keeps the previous
        // determinant.
        ctx->last_determinant.is_complex = 0;
        ctx->last_determinant.real = det;
        transpose_real(sc, m, n, sol);
        result = sol;
    }
    value_free_data(ws, a, 0);
    value_free_data(ws, b, 0);
    b->data = result;
    b->rows = n;
    b->cols = m;
    b->count = scratch->count;
    b->type = (b->type & ~(tw::TYPE_MASK | tw::COMPLEX | tw::EMPTY | tw::NOT_OWNED)) | MAT;
    return 0;
}

// Returns 0 on success, -1 when memory runs out or the call is refused, and a positive value when
// the solve fails. The inputs stay intact, and *result is set only on success, to a split buffer
// the caller must free.
int div_zgesv(const double* ar, const double* br, const double* ai, const double* bi, int64_t n,
              int64_t m, double** result) {
    const uint64_t nn2 = 2 * static_cast<uint64_t>(n) * n, nm2 = 2 * static_cast<uint64_t>(n) * m;
    double* ac = alloc_doubles(nn2);
    double* bc = alloc_doubles(nm2);
    auto* piv = static_cast<mkl::MKL_INT*>(malloc((n ? n : 1) * sizeof(mkl::MKL_INT)));
    if (!ac || !bc || !piv) {
        free(ac);
        free(bc);
        free(piv);
        return -1;
    }
    complex_split_to_interleaved('T', ar, ai, ac, n, n);
    complex_split_to_interleaved('T', br, bi, bc, n, m);
    // LAPACK requires a leading dimension of at least 1, even for order 0.
    const mkl::MKL_INT nn = n, mm = m, ld = n > 0 ? n : 1;
    mkl::MKL_INT info = 0;
    const int st = mkl::zgesv(&nn, &mm, reinterpret_cast<mkl::MKL_Complex16*>(ac), &ld, piv,
                              reinterpret_cast<mkl::MKL_Complex16*>(bc), &ld, &info);
    free(piv);
    free(ac);
    if (st != mkl::BLAS_OK || info != 0) {
        free(bc);
        // A layer refusal (counts beyond 32 bits) is a size the process
        // cannot hold anyway.
        return st != mkl::BLAS_OK ? -1 : static_cast<int>(info > 0 ? info : 1);
    }
    double* out = alloc_doubles(nm2);
    if (!out) {
        free(bc);
        return -1;
    }
    complex_interleaved_to_split('T', out, bc, m, n);
    free(bc);
    *result = out;
    return 0;
}

// Works in place on interleaved data: b receives the solution and a is overwritten, so a caller
// that wants to try another solver needs its own copies. A matrix that is not positive definite
// and a refused call both give -1.
int div_zposv(double* a, int64_t n, double* b, int64_t m) {
    const mkl::MKL_INT nn = n, mm = m, ld = n > 0 ? n : 1;
    mkl::MKL_INT info = 0;
    const int st = mkl::zposv("U", &nn, &mm, reinterpret_cast<mkl::MKL_Complex16*>(a), &ld,
                              reinterpret_cast<mkl::MKL_Complex16*>(b), &ld, &info);
    return st == mkl::BLAS_OK && info == 0 ? 0 : -1;
}
